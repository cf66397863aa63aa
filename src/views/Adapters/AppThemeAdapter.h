#pragma once

#include "src/data/Settings/UiTypes.h"
#include "src/views/Adapters/AdapterBase.h"
#include "src/views/Adapters/IAppThemeListener.h"

#include <vector>

class QApplication;

namespace orvale {

// Owns the look of the whole application: registers the built-in Montserrat fonts,
// sets the application font and the style sheet of the current theme on the
// application, and tells every registered listener (not owned, in registration order)
// which theme is in force. Follows UiSettings::themeChanged once configured.
// A process-wide singleton; UI thread only. Listeners must remove themselves before
// they are destroyed.
class AppThemeAdapter : public AdapterBase
{
    Q_OBJECT

public:
    static AppThemeAdapter* instance();
    ~AppThemeAdapter() override;

    // Keeps the application, follows the theme setting, applies the style sheet and
    // notifies every listener. A null application is logged and thrown (logic error).
    // Configuring again keeps one connection to the setting.
    void configure(QApplication* application);
    void unconfigure();

    UiTypes::UiTheme currentTheme() const { return m_theme; }

    // Null and already registered pointers are ignored.
    void addListener(IAppThemeListener* listener);
    void removeListener(IAppThemeListener* listener);
    // Repeats the stored theme to the listeners; the style sheet is left as it is.
    void fireEventListener();

    // The application style sheet of a theme.
    static QString styleSheet(UiTypes::UiTheme theme);

public slots:
    void handleThemeChanged();

private:
    AppThemeAdapter();
    void setupAppStyles();
    void notifyListeners();

    QApplication* m_application = nullptr;
    UiTypes::UiTheme m_theme = UiTypes::Day;
    std::vector<IAppThemeListener*> m_listeners;
};

} // namespace orvale
