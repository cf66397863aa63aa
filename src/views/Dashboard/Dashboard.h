#pragma once

#include "src/views/Adapters/IAppThemeListener.h"
#include "src/views/Dashboard/OpenFileButton.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

namespace orvale {

class ApplicationSettingsControl;
class ProjectPreferencesControl;

// The start page, page 0 of the main window: a "Create New Project" area whose two
// frames take the project preferences and the application settings panels, with a
// "Continue" button, and an "Open Existing Project" row of five tiles: OPEN and the four
// newest projects. Keeps no project state: it reports the user's choice through its two
// signals and gets the recent-file list from the main window. Owned by the main window;
// UI thread only. Construction failures are logged and rethrown as a plain
// std::exception.
class Dashboard : public QWidget, public IAppThemeListener
{
    Q_OBJECT

public:
    explicit Dashboard(QWidget* parent = nullptr);
    ~Dashboard() override;

    // Fills the four recent tiles from the list, newest first; tiles beyond the list's
    // length are blanked.
    void setRecentFileList(QStringList const& files);

    // The five tiles in layout order: OPEN, then the recent tiles left to right.
    const std::vector<OpenFileButton*>& tiles() const { return m_tiles; }

    // The two settings panels, for the main window's adapters.
    ApplicationSettingsControl* getAppControl() const { return m_appControl.get(); }
    ProjectPreferencesControl* getProjectControl() const { return m_projectControl.get(); }

    // Shows or hides the page; then, once the event loop runs, the venue field takes the
    // keyboard focus.
    void setVisible(bool visible) override;

    // Restyles the page, then passes the theme to both panels and the five tiles.
    void onAppThemeChanged(UiTypes::UiTheme const& theme) override;

signals:
    void onContinueButtonClicked();
    // Empty for the OPEN tile, the file's absolute path for a recent tile.
    void onOpenFileClicked(QString filename);

private:
    struct Form;
    std::unique_ptr<Form> m_form;
    std::vector<OpenFileButton*> m_tiles;
    std::unique_ptr<ApplicationSettingsControl> m_appControl;
    std::unique_ptr<ProjectPreferencesControl> m_projectControl;
};

} // namespace orvale
