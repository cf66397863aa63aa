#pragma once

#include <QString>

namespace orvale {

// The one modal warning of the application: a message box with the warning icon,
// the text, the window title and a single Ok button. Returns when the user closed it.
void showWarningMessageBox(const QString& text, const QString& title);

} // namespace orvale
