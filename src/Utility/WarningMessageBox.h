#pragma once

#include <QString>

#include <functional>

namespace orvale {

// The one modal warning of the application: a message box with the warning icon,
// the text, the window title and a single Ok button. Returns when the user closed it.
// A splash screen still up is closed first: it stays above every other window and
// would hide the box, leaving the program waiting for an answer nobody can see.
void showWarningMessageBox(const QString& text, const QString& title);

// Opens a local file (the help page, the licence, the report preview) in the program
// the desktop has for it. When nothing opens it, logs that and warns through warn,
// under title, with a text that names the file. Returns whether it was handed over.
bool openLocalFileOrWarn(const QString& path, const QString& title,
                         const std::function<void(const QString&, const QString&)>& warn = showWarningMessageBox);

} // namespace orvale
