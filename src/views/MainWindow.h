#pragma once

#include "src/data/Settings/UiTypes.h"
#include "src/views/Adapters/IAppThemeListener.h"
#include "src/views/GridControl/IBindablePropertyEventListener.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QCloseEvent;
class QFrame;
class QMenu;
class QStackedWidget;
class QToolBar;

namespace orvale {

class AboutDialog;
class AppSettingsAdapter;
class BillOfMaterialsTab;
class Dashboard;
class DiagnosticDialog;
class ProjectDefinitionAdapter;
class ProjectSettingsAdapter;
class SettingsPage;
class SpeakerAnalysisTab;
class SplAdapter;
class TabToolBarWidget;
class VenueTab;

// The program's single top-level window. It owns the start page (page 0), the venue,
// speakers/analysis and report tabs (pages 1 to 3), the tab bar with the drop-down menu,
// the settings dialog with its adapters, the SPL map adapter and the automation object;
// it wires the editing adapters to each other and to the SPL adapter, starts the
// engine-side message thread and stops it again first thing in its destructor. The
// project commands (new, open, save, save as, EASE export, recent files, help, about,
// settings, exit), the save question and the title live here too. UI thread only.
class MainWindow : public QMainWindow, public IAppThemeListener, public IBindablePropertyEventListener
{
    Q_OBJECT

public:
    // The modal questions of the window. Each is null by default (the real dialog is
    // shown); a test sets them to answer without a person at the screen.
    struct Choosers
    {
        // (caption, filter, directory, file name, mode 1 open / else save) -> path or "".
        std::function<QString(const QString&, const QString&, const QString&, const QString&, int)> projectFile;
        // (caption, directory) -> folder or "".
        std::function<QString(const QString&, const QString&)> folder;
        // The save question: Save, Discard or Cancel.
        std::function<QMessageBox::StandardButton()> saveQuestion;
        // (text, title) of a warning.
        std::function<void(const QString&, const QString&)> warning;
    };
    static Choosers& choosers();

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    void setTabIndex(int index);
    // The current page; -1 without stacked widget.
    int getTabIndex() const;
    bool onDashboardPage() const;

    void openDashBoard();
    void openVenueTab();
    void openSpeakerTab();
    void openBomTab();

    void onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value) override;
    void onAppThemeChanged(const UiTypes::UiTheme& theme) override;

    void setVisible(bool visible) override;
    QSize sizeHint() const override;

    // Project commands.
    void fileNew();
    void fileOpen();
    // False only when writing failed (shown through the warning).
    static bool fileSave();
    static bool fileSaveAs();
    static bool exportEaseData();
    void openRecentFileAtIndex(int index);
    void updateRecentFileActions();
    // True: go on; false: the user cancelled, cancelled the file dialog of Save, or
    // saving failed.
    static bool promptToSaveChanges();
    // True when the project was loaded.
    bool loadFile(const QString& path);
    void updateTitleText();
    void launchHelp();
    void helpAbout();
    void openSettingsDialog();
    void exit();

    static QString showProjectFileDialog(const QString& caption, const QString& filter, const QString& directory,
                                         const QString& fileName, int mode);
    static QString showFolderDialog(const QString& caption, const QString& directory);

    // The pages, for the start-up code and for tests.
    Dashboard* dashboard() const { return m_dashboard; }
    VenueTab* venueTab() const { return m_venueTab; }
    SpeakerAnalysisTab* speakerTab() const { return m_speakerTab; }
    BillOfMaterialsTab* bomTab() const { return m_bomTab; }
    TabToolBarWidget* tabBar() const { return m_tabBar; }
    SettingsPage* settingsPage() const { return m_settingsPage; }
    SplAdapter* splAdapter() const { return m_splAdapter; }
    QMenu* dropDownMenu() const { return m_menu; }

signals:
    void tabIndexChanged(int newValue);

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void showLoggingWindow();
    void clearProject(bool markDirty);
    void clearProject();
    void openRecentFile();

private:
    struct Form;

    void initialize();
    void setupForm();
    void setupDashboard();
    void setupSettingsPage();
    void setupVenueTab();
    void setupSpeakerAnalysisTab();
    void setupBomTab();
    void setUpStackedWidget();
    void setupMainToolBar();
    void createActions();
    QAction* createAction(const QString& text, const QString& statusTip, const QKeySequence& shortcut);
    void updateAction(QAction& action, const QString& statusTip, const QString& iconPath,
                      const QKeySequence& shortcut);
    void fillMenu();
    void onContinueClicked();
    void onOpenFileClicked(const QString& filename);
    void stopEngineThread();
    // Reloads the report while its page is shown: it lists the bill of the project in
    // force after every load, new project, undo and redo.
    void refreshReport();

    bool m_closeApproved = false;
    UiTypes::UiTheme m_theme = UiTypes::Night;
    Form* m_form = nullptr;
    TabToolBarWidget* m_tabBar = nullptr;
    Dashboard* m_dashboard = nullptr;
    SettingsPage* m_settingsPage = nullptr;
    VenueTab* m_venueTab = nullptr;
    SpeakerAnalysisTab* m_speakerTab = nullptr;
    BillOfMaterialsTab* m_bomTab = nullptr;
    DiagnosticDialog* m_diagnostics = nullptr;
    QPointer<AboutDialog> m_about;
    ProjectDefinitionAdapter* m_projectAdapter = nullptr;
    SplAdapter* m_splAdapter = nullptr;
    AppSettingsAdapter* m_dashAppAdapter = nullptr;
    ProjectSettingsAdapter* m_dashProjectAdapter = nullptr;
    AppSettingsAdapter* m_settingsAppAdapter = nullptr;
    ProjectSettingsAdapter* m_settingsProjectAdapter = nullptr;
    QMenu* m_menu = nullptr;

    QAction* m_actionNew = nullptr;
    QAction* m_actionSave = nullptr;
    QAction* m_actionOpen = nullptr;
    QAction* m_actionSaveAs = nullptr;
    QAction* m_actionExport = nullptr;
    QAction* m_actionExit = nullptr;
    QAction* m_actionSettings = nullptr;
    QAction* m_actionHelp = nullptr;
    QAction* m_actionAbout = nullptr;
    QAction* m_recentSeparator = nullptr;
    std::array<QAction*, 4> m_recentActions{};
};

} // namespace orvale
