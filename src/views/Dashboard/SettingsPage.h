#pragma once

#include "src/views/Adapters/IAppThemeListener.h"

#include <QDialog>

#include <memory>

namespace orvale {

class ApplicationSettingsControl;
class BoundPropertiesGrid;
class ProjectPreferencesControl;

// The non-modal, fixed-size "Settings" dialog: the project preferences panel on the left,
// the application settings panel on the right and a "Close" button. Stores nothing
// itself: the main window's adapters bind the panels, and every edit takes effect at
// once. Remembers its placement under its object name. UI thread only. Construction
// failures are logged and rethrown as a plain std::exception.
class SettingsPage : public QDialog, public IAppThemeListener
{
    Q_OBJECT

public:
    explicit SettingsPage(QWidget* parent = nullptr);
    ~SettingsPage() override;

    ApplicationSettingsControl* getAppControl() const { return m_appControl.get(); }
    BoundPropertiesGrid* getProjectControl() const;

    // Shows or hides, stores or restores the placement, and on showing gives the venue
    // field the keyboard focus.
    void setVisible(bool visible) override;
    QSize sizeHint() const override;
    void onAppThemeChanged(const UiTypes::UiTheme& theme) override;

protected:
    // Return, Enter and Space stop at the dialog (they would close it); other keys get
    // the standard handling, so Escape closes.
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Form;
    std::unique_ptr<Form> m_form;
    std::unique_ptr<ApplicationSettingsControl> m_appControl;
    std::unique_ptr<ProjectPreferencesControl> m_projectControl;
};

} // namespace orvale
