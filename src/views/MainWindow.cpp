/*
 * Builds the application's main window and routes its commands between the current project, the
 * four stacked pages and the adapters behind them. The constructor creates the pages, lays out the
 * window, wires the adapters together and then starts the engine's message thread; the destructor
 * undoes this in a fixed order. Menu actions, page buttons and the close event end in a few
 * project commands, which first commit typing in progress and may ask about unsaved changes. The
 * project, the undo stack and the theme are process-wide singletons, so the static save and export
 * commands need no window.
 */
#include "src/views/MainWindow.h"

#include "src/Utility/ApiChecker.h"
#include "src/Utility/BaseFileName.h"
#include "src/Utility/WarningMessageBox.h"
#include "src/automation/SquishCommandProcessor.h"
#include "src/data/App/OrvaleApp.h"
#include "src/data/Commands/CommandProcessor.h"
#include "src/data/Field/AudioEngineHandler.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/data/Nodes/LoudspeakerClusterNode.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/views/AboutDialog.h"
#include "src/views/Adapters/AppSettingsAdapter.h"
#include "src/views/Adapters/AppThemeAdapter.h"
#include "src/views/Adapters/BillOfMaterialsAdapter.h"
#include "src/views/Adapters/ProjectDefinitionAdapter.h"
#include "src/views/Adapters/ProjectSettingsAdapter.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Adapters/ToolbarPositionAdapter.h"
#include "src/views/Adapters/VenueTabAdapter.h"
#include "src/views/Dashboard/ApplicationSettingsControl.h"
#include "src/views/Dashboard/Dashboard.h"
#include "src/views/Dashboard/ProjectPreferencesControl.h"
#include "src/views/Dashboard/SettingsPage.h"
#include "src/views/DiagnosticDialog.h"
#include "src/views/GridControl/AppStyleFormatter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/IBindablePropertyImpl.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"
#include "src/views/TabToolBarWidget.h"
#include "src/views/Tabs/BOM/BillOfMaterialsTab.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTab.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"
#include "src/views/Tabs/TabUtil.h"
#include "src/views/Tabs/Venue/VenueTab.h"
#include "src/views/WindowLocationUtil.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStandardPaths>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

#include <thread>

namespace orvale {

namespace {

// The free functions of this namespace have no tr() of their own. They look their texts up in the
// context of the class, so one set of translations serves both them and the window's methods.
QString Tr(const char* text)
{
    return QCoreApplication::translate("orvale::MainWindow", text);
}

// The documents folder where there is one, else the home folder: a file dialog asked
// to start in a folder that does not exist starts in the working folder instead.
QString DocumentsLocation()
{
    for (const QString& location : QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation))
        if (QFileInfo(location).isDir())
            return location;
    return QDir::homePath();
}

// The folder the project's file dialogs start in: that of its file, or, for a project
// not saved yet or one whose folder has since been removed, the documents folder.
QString ProjectFolder(const QString& fileName)
{
    if (!fileName.isEmpty()) {
        // The test is on the folder and not on the file: a project file that was deleted still
        // leads back to its folder as long as that folder exists.
        const QFileInfo folder(QFileInfo(fileName).absolutePath());
        if (folder.isDir())
            return folder.filePath();
    }
    return DocumentsLocation();
}

// Typing not yet committed in the focused editor belongs to the project before a command
// saves it or asks whether to: a field commits it as Return would (text it cannot read
// commits nothing) and keeps the focus; a name typed in an item list is committed as
// Return commits it there.
void CommitFocusedField()
{
    // Keyboard focus often sits on an inner widget of an editor, so the search climbs the parents
    // until it meets an item list or a bound editor. The innermost match ends the walk; with no
    // focused widget, or no match up to the top, nothing is committed.
    for (QWidget* widget = QApplication::focusWidget(); widget != nullptr; widget = widget->parentWidget()) {
        if (auto* list = qobject_cast<EntitySelectionControl*>(widget)) {
            list->commitNameEdit();
            return;
        }
        // A dynamic_cast is needed because an editor gets this interface as a second base beside
        // its widget class, as ToggleSwitchPropertyImpl does, and the pointer at hand is only a
        // QWidget.
        auto* editor = dynamic_cast<IBindablePropertyImpl*>(widget);
        if (editor == nullptr)
            continue;
        // Only the two text editors are made to commit here. Any other bound editor still ends the
        // walk, so that an editor further out is not disturbed.
        const BindablePropertyType type = editor->boundType();
        if (type == BindablePropertyType::LineEdit || type == BindablePropertyType::MultiLineEdit) {
            // Taking the focus away is what makes the field commit its text; giving it back at
            // once lets the user go on typing after the command.
            editor->setBoundPropertyFocus(false);
            editor->setBoundPropertyFocus(true);
        }
        return;
    }
}

// Reaches push buttons at any depth of the dialog and leaves other kinds of button, such as tool
// buttons, as they are. The minimum size is requested for the save question but not for the file
// dialogs, which keep their own button sizes.
void PointingHandOnButtons(QWidget* dialog, bool minimumSize)
{
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (qobject_cast<QPushButton*>(button) == nullptr)
            continue;
        button->setCursor(Qt::PointingHandCursor);
        if (minimumSize)
            button->setMinimumSize(80, 24);
    }
}

void Warn(const QString& text, const QString& title)
{
    // The log holds every warning the user was shown, at the default level too.
    DuskwingLogger::instance()->log(LogLevel::Error, QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    // A warning function set in choosers() replaces the message box, so that no modal box waits
    // for a click. The log line above is written in both cases.
    if (MainWindow::choosers().warning)
        MainWindow::choosers().warning(text, title);
    else
        showWarningMessageBox(text, title);
}

// Why writing into the folder may have failed, as far as can be told afterwards.
QString FolderReason(const QString& folder)
{
    // An empty result means that the folder exists and looks writable, so the caller has to find
    // another reason. Existence is tested first because a missing folder would also fail the
    // second test and get the less helpful text.
    const QFileInfo info(folder);
    if (!info.exists())
        return Tr("The folder \"%1\" does not exist.").arg(QDir::toNativeSeparators(folder));
    if (!info.isDir() || !info.isWritable())
        return Tr("The folder \"%1\" is not writable.").arg(QDir::toNativeSeparators(folder));
    return QString();
}

// Picks the first reason that fits: the folder, then a read-only file, then a pointer to the log.
// For "D:/Shows/Hall.at" with no folder "D:/Shows", the user reads that the folder does not exist,
// and the file itself is not looked at.
void ReportSaveFailure(const QString& path)
{
    DuskwingLogger::instance()->log(LogLevel::Error, "File failed to save");
    QString reason = FolderReason(QFileInfo(path).absolutePath());
    // A file that does not exist also counts as not writable in QFileInfo. Without the exists()
    // test, a first save that failed for some other reason would be reported as a read-only file.
    if (reason.isEmpty() && QFileInfo(path).exists() && !QFileInfo(path).isWritable())
        reason = Tr("The file is read-only.");
    if (reason.isEmpty())
        reason = Tr("The file could not be written; the log holds the details.");
    Warn(Tr("The project could not be saved to \"%1\".\n%2").arg(QDir::toNativeSeparators(path), reason),
         Tr("File Save Error"));
}

} // namespace

// Holds the fixed skeleton of the window as plain pointers and owns none of it: the widgets belong
// to their Qt parents, up to the window. Deleting the struct therefore frees no widget.
struct MainWindow::Form
{
    QWidget* centralWidget = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QFrame* toolbarFrame = nullptr;
    QGridLayout* gridLayout = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QFrame* frameBottomBorder = nullptr;
    QToolBar* mainToolBar = nullptr;

    void setupUi(QMainWindow* window)
    {
        if (window->objectName().isEmpty())
            window->setObjectName(QStringLiteral("orvale__MainWindow"));
        window->resize(1366, 768);
        window->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
        window->setMinimumSize(1366, 768);
        window->setWindowIcon(QIcon(QStringLiteral(":/Resources/Icons/HalvardApp.ico")));
        window->setStyleSheet(QStringLiteral(
            "QSplitter::handle:horizontal {background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #eee, "
            "stop:1 #ccc); border: 1px solid #777; width: 13px; margin-top: 2px; margin-bottom: 2px; "
            "border-radius: 4px;}"));

        centralWidget = new QWidget(window);
        centralWidget->setObjectName(QStringLiteral("centralWidget"));
        verticalLayout = new QVBoxLayout(centralWidget);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        toolbarFrame = new QFrame(centralWidget);
        toolbarFrame->setObjectName(QStringLiteral("toolbarFrame"));
        toolbarFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        toolbarFrame->setMinimumSize(0, 60);
        toolbarFrame->setMaximumSize(QWIDGETSIZE_MAX, 60);
        toolbarFrame->setFrameShape(QFrame::Box);
        toolbarFrame->setFrameShadow(QFrame::Plain);
        verticalLayout->addWidget(toolbarFrame);

        gridLayout = new QGridLayout();
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setSpacing(6);
        // Only the top margin follows the current style; the sides are fixed at 10 pixels and the
        // bottom at 0, so that the page area meets the bottom border frame.
        const int top = window->style()->pixelMetric(QStyle::PM_LayoutTopMargin);
        gridLayout->setContentsMargins(10, top, 10, 0);
        stackedWidget = new QStackedWidget(centralWidget);
        stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
        stackedWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        stackedWidget->setFrameShape(QFrame::Box);
        gridLayout->addWidget(stackedWidget, 0, 0, 1, 1);
        verticalLayout->addLayout(gridLayout);

        frameBottomBorder = new QFrame(centralWidget);
        frameBottomBorder->setObjectName(QStringLiteral("frameBottomBorder"));
        frameBottomBorder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        frameBottomBorder->setMinimumSize(0, 8);
        frameBottomBorder->setMaximumSize(QWIDGETSIZE_MAX, 8);
        frameBottomBorder->setFrameShape(QFrame::Box);
        frameBottomBorder->setFrameShadow(QFrame::Plain);
        verticalLayout->addWidget(frameBottomBorder);
        window->setCentralWidget(centralWidget);

        mainToolBar = new QToolBar(window);
        mainToolBar->setObjectName(QStringLiteral("mainToolBar"));
        mainToolBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        QFont font;
        font.setPointSize(16);
        mainToolBar->setFont(font);
        mainToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
        mainToolBar->setMovable(false);
        mainToolBar->setFloatable(false);
        mainToolBar->setAllowedAreas(Qt::TopToolBarArea | Qt::RightToolBarArea);
        window->addToolBar(Qt::TopToolBarArea, mainToolBar);
        mainToolBar->addSeparator();

        window->setWindowTitle(Tr("Halvard"));
        QMetaObject::connectSlotsByName(window);
    }
};

// One set of replaceable dialogs, made on first use and shared by the whole process. A function
// left empty means that the real dialog is shown; one that is set stays in force for later calls
// until it is replaced.
MainWindow::Choosers& MainWindow::choosers()
{
    static Choosers instance;
    return instance;
}

// The order matters. The pages exist before initialize() puts them in the stack, the form is laid
// out before anything reaches for its frames, and the SPL adapter comes after both tabs because it
// is built on the speaker tab's panel. clearProject() runs last, when everything it resets is
// there.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    m_form = new Form();
    m_tabBar = new TabToolBarWidget(nullptr);
    m_dashboard = new Dashboard();
    m_settingsPage = new SettingsPage(this);
    m_venueTab = new VenueTab(nullptr);
    m_speakerTab = new SpeakerAnalysisTab(nullptr);
    m_bomTab = new BillOfMaterialsTab();
    m_projectAdapter = new ProjectDefinitionAdapter(this, nullptr);
    m_menu = new QMenu(this);

    CheckAlloc(m_form);
    CheckAlloc(m_projectAdapter);
    m_form->setupUi(this);

    setWindowIcon(QIcon(QStringLiteral(":/Resources/Icons/HalvardApp.png")));
    m_form->mainToolBar->setMinimumWidth(100);
    m_form->mainToolBar->setMinimumHeight(40);

    new SquishCommandProcessor(this);

    initialize();

    CheckAlloc(m_venueTab->adapter());
    CheckAlloc(m_speakerTab->adapter());
    CheckAlloc(m_speakerTab->splPanel());
    VenueTabAdapter* venueAdapter = m_venueTab->adapter();
    SpeakerTabAdapter* speakerAdapter = m_speakerTab->adapter();

    // The two tabs keep each other current: a change of the venue's entities is passed to the
    // speaker adapter, and a change of the speakers to the venue adapter.
    connect(venueAdapter, &ModelAdapter::entitiesChanged, speakerAdapter, &SpeakerTabAdapter::handleSurfacesChanged);
    connect(speakerAdapter, &ModelAdapter::entitiesChanged, venueAdapter, &VenueTabAdapter::handleSpeakersChanged);

    m_splAdapter = new SplAdapter(m_speakerTab->splPanel(), this);
    venueAdapter->setSplAdapter(m_splAdapter);
    speakerAdapter->setSplAdapter(m_splAdapter);
    m_speakerTab->splPanel()->setPropertyEventListener(m_splAdapter);
    connect(m_splAdapter, &SplAdapter::EntityUpdate, speakerAdapter, &SpeakerTabAdapter::SplEntityUpdate);
    // The function below is stored in the SPL adapter, which the destructor deletes after the
    // speaker tab. The guarded pointer turns null if the speaker adapter has gone, and the caller
    // then gets four zero-initialised points instead of a call through a dangling pointer.
    QPointer<SpeakerTabAdapter> guardedSpeakerAdapter(speakerAdapter);
    m_splAdapter->setMedialPlaneFunction([guardedSpeakerAdapter](std::shared_ptr<LoudspeakerClusterNode> node) {
        SplAdapter::QuadPoints points{};
        if (guardedSpeakerAdapter)
            guardedSpeakerAdapter->GetMedialPlane(std::move(node), points.p1, points.p2, points.p3, points.p4);
        return points;
    });

    // Starting the engine has to wait for the SPL adapter, whose messenger it is given. Without an
    // application object or a handler the window still works, only with no engine started from
    // here.
    if (OrvaleApp* app = OrvaleApp::Get(); app != nullptr && app->engineHandler)
        app->engineHandler->Start(m_splAdapter->engineMessenger());

    // Undo and redo change the project under a shown report as much as a load does.
    connect(CommandProcessor::Instance()->GetUndoStack(), &QUndoStack::indexChanged, this,
            &MainWindow::refreshReport);

    setMinimumSize(1366, 768);
    setTabIndex(0);
    // The stacked widget already shows page 0, so setTabIndex changed nothing: the start
    // page shows neither the tab bar frame nor the bottom border.
    m_form->toolbarFrame->hide();
    m_form->frameBottomBorder->hide();
    clearProject(false);
}

// Counterpart of the Start() call in the constructor. It does nothing where there is no
// application object or no engine handler.
void MainWindow::stopEngineThread()
{
    OrvaleApp* app = OrvaleApp::Get();
    if (app == nullptr || !app->engineHandler)
        return;
    // The message thread reads the SPL adapter's messenger: it must have ended, and
    // the handler must have forgotten the messenger, before the adapter goes.
    app->engineHandler->Stop();
    app->engineHandler->DetachMessenger();
}

// Cuts the ties to the outside first: the engine thread, the undo stack's signal and the two
// listener lists. Only then are the objects deleted, so that nothing can call into a page that is
// already half gone.
MainWindow::~MainWindow()
{
    stopEngineThread();
    // The undo stack outlives the window; the pages go below.
    disconnect(CommandProcessor::Instance()->GetUndoStack(), nullptr, this, nullptr);

    // Each addListener() of the setup methods has its removeListener() here. A listener added
    // there needs a line here too, or a later theme or toolbar change would reach a deleted
    // object.
    AppThemeAdapter* theme = AppThemeAdapter::instance();
    ToolbarPositionAdapter* position = ToolbarPositionAdapter::instance();
    theme->removeListener(this);
    theme->removeListener(m_dashboard);
    theme->removeListener(m_settingsPage);
    if (m_venueTab != nullptr) {
        theme->removeListener(m_venueTab);
        if (m_venueTab->adapter() != nullptr)
            theme->removeListener(m_venueTab->adapter());
        position->removeListener(m_venueTab);
    }
    if (m_speakerTab != nullptr) {
        theme->removeListener(m_speakerTab);
        if (m_speakerTab->adapter() != nullptr)
            theme->removeListener(m_speakerTab->adapter());
        position->removeListener(m_speakerTab);
    }
    theme->removeListener(m_bomTab);

    // The editing adapters still point at the SPL adapter; they go with their tabs,
    // before it.
    delete m_tabBar;
    delete m_dashboard;
    delete m_settingsPage;
    delete m_venueTab;
    delete m_speakerTab;
    delete m_bomTab;
    delete m_projectAdapter;
    delete m_splAdapter;
    delete m_dashAppAdapter;
    delete m_dashProjectAdapter;
    delete m_settingsAppAdapter;
    delete m_settingsProjectAdapter;
    // Frees only the struct of pointers. The frames, the stack and the tool bar are children of
    // the window and go with its base class afterwards.
    delete m_form;
    delete m_about;
    delete m_diagnostics;
}

// The actions come first because the menu, filled in setupMainToolBar(), is made of them. The
// window joins the theme listeners only after that, since its own handler styles the two frames
// and passes the theme on to the tab bar.
void MainWindow::initialize()
{
    createActions();
    setupDashboard();
    setupSettingsPage();
    setupVenueTab();
    setupSpeakerAnalysisTab();
    setupBomTab();
    setUpStackedWidget();
    setupMainToolBar();
    AppThemeAdapter::instance()->addListener(this);
    TabUtil::flattenBorder(m_form->frameBottomBorder);
    TabUtil::flattenBorder(m_form->toolbarFrame);
    TabUtil::flattenBorder(m_form->stackedWidget);
}

void MainWindow::setupDashboard()
{
    CheckAlloc(m_dashboard);
    m_dashAppAdapter = new AppSettingsAdapter(m_dashboard->getAppControl(), this);
    m_dashProjectAdapter = new ProjectSettingsAdapter(m_dashboard->getProjectControl(), this);
    AppThemeAdapter::instance()->addListener(m_dashboard);
    connect(m_dashboard, &Dashboard::onContinueButtonClicked, this, &MainWindow::onContinueClicked);
    connect(m_dashboard, &Dashboard::onOpenFileClicked, this, &MainWindow::onOpenFileClicked);
}

void MainWindow::setupSettingsPage()
{
    CheckAlloc(m_settingsPage);
    m_settingsAppAdapter = new AppSettingsAdapter(m_settingsPage->getAppControl(), this);
    m_settingsProjectAdapter = new ProjectSettingsAdapter(m_settingsPage->getProjectControl(), this);
    AppThemeAdapter::instance()->addListener(m_settingsPage);
}

void MainWindow::setupVenueTab()
{
    CheckAlloc(m_venueTab);
    AppThemeAdapter::instance()->addListener(m_venueTab);
    // The adapter listens to the theme separately from its tab, so both are registered here and
    // both are removed in the destructor.
    if (m_venueTab->adapter() != nullptr)
        AppThemeAdapter::instance()->addListener(m_venueTab->adapter());
    ToolbarPositionAdapter::instance()->addListener(m_venueTab);
}

void MainWindow::setupSpeakerAnalysisTab()
{
    CheckAlloc(m_speakerTab);
    AppThemeAdapter::instance()->addListener(m_speakerTab);
    if (m_speakerTab->adapter() != nullptr)
        AppThemeAdapter::instance()->addListener(m_speakerTab->adapter());
    ToolbarPositionAdapter::instance()->addListener(m_speakerTab);
}

void MainWindow::setupBomTab()
{
    CheckAlloc(m_bomTab);
    AppThemeAdapter::instance()->addListener(m_bomTab);
}

void MainWindow::setUpStackedWidget()
{
    CheckAlloc(m_form);
    CheckAlloc(m_form->stackedWidget);
    // These positions are the page numbers used throughout the class: 0 is the dashboard, 1 the
    // venue, 2 the speakers and 3 the bill of materials. Changing the order here means changing
    // every setTabIndex() call and the tests for page 0 and page 3.
    m_form->stackedWidget->insertWidget(0, m_dashboard);
    m_form->stackedWidget->insertWidget(1, m_venueTab);
    m_form->stackedWidget->insertWidget(2, m_speakerTab);
    m_form->stackedWidget->insertWidget(3, m_bomTab);
    // The tool bar itself stays hidden. The visible bar is the frame above the pages, which takes
    // its minimum size from this tool bar in setupMainToolBar().
    m_form->mainToolBar->hide();
    m_form->stackedWidget->setCurrentIndex(0);
}

void MainWindow::setupMainToolBar()
{
    CheckAlloc(m_form);
    CheckAlloc(m_form->mainToolBar);
    CheckAlloc(m_tabBar);
    CheckAlloc(m_menu);
    auto* layout = new QHBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabBar->getWidget());

    // The menu button is found by its name in the tab bar and has to be a push button, because the
    // drop-down menu is attached with QPushButton::setMenu().
    BindableProperty* menuProperty = m_tabBar->findProperty(QStringLiteral("buttonMainMenu"));
    CheckAlloc(menuProperty);
    auto* menuButton = qobject_cast<QPushButton*>(menuProperty->getWidget());
    CheckAlloc(menuButton);

    m_menu->setObjectName(QStringLiteral("menuDropDown"));
    fillMenu();
    // Has to follow createActions(), which makes the recent file slots, and also hands the list to
    // the dashboard, so the start page offers the recent files from the beginning.
    updateRecentFileActions();
    menuButton->setMenu(m_menu);

    QFrame* frame = m_form->toolbarFrame;
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    frame->setMinimumWidth(m_form->mainToolBar->width());
    frame->setMinimumHeight(m_form->mainToolBar->height());
    // Setting the layout makes the tab bar's widget a child of the frame, so hiding or showing the
    // frame takes the whole bar with it.
    frame->setLayout(layout);
    frame->setContentsMargins(0, 0, 0, 8);
    frame->hide();
    m_tabBar->setPropertyEventListener(this);
}

// ---- pages ----

void MainWindow::setTabIndex(int index)
{
    // Safe to call with any index: one outside the stack, or that of the page already shown,
    // changes nothing and emits nothing. tabIndexChanged therefore reports real page changes only,
    // and a listener may set the same index again without starting a loop.
    if (m_form == nullptr || m_form->stackedWidget == nullptr)
        return;
    QStackedWidget* stack = m_form->stackedWidget;
    if (index < 0 || index >= stack->count() || index == stack->currentIndex())
        return;
    stack->setCurrentIndex(index);
    // Page 0 is the only one without the tab bar and the bottom border. Going from 0 to 1 shows
    // both, going from 1 to 2 leaves them visible, and going back to 0 hides them.
    const bool framed = index != 0;
    m_form->frameBottomBorder->setVisible(framed);
    m_form->toolbarFrame->setVisible(framed);
    refreshReport();
    emit tabIndexChanged(index);
}

int MainWindow::getTabIndex() const
{
    // The result is -1 as long as there is no stack, which no real page number can be.
    if (m_form == nullptr || m_form->stackedWidget == nullptr)
        return -1;
    return m_form->stackedWidget->currentIndex();
}

bool MainWindow::onDashboardPage() const
{
    return m_form != nullptr && m_form->stackedWidget != nullptr && m_form->stackedWidget->currentIndex() == 0;
}

void MainWindow::openDashBoard()
{
    // Drops the project without asking, so a caller has to settle unsaved changes first. The page
    // is left before the project is emptied, so a report that was on show is not loaded again for
    // nothing.
    setTabIndex(0);
    clearProject(false);
}

void MainWindow::openVenueTab()
{
    setTabIndex(1);
}

void MainWindow::openSpeakerTab()
{
    setTabIndex(2);
}

void MainWindow::openBomTab()
{
    // Showing the page loads the report; opening it again reloads it.
    if (getTabIndex() == 3)
        refreshReport();
    else
        setTabIndex(3);
}

void MainWindow::refreshReport()
{
    // Loads the report only while its page is on show. Changes made on another page cost nothing
    // here, because setTabIndex() calls this again when the report page comes up.
    if (m_bomTab != nullptr && m_bomTab->adapter() != nullptr && m_form != nullptr &&
        m_form->stackedWidget != nullptr && m_form->stackedWidget->currentWidget() == m_bomTab)
        m_bomTab->adapter()->load();
}

void MainWindow::onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& /*value*/)
{
    if (event != BoundPropertyEvent::ValueChanged)
        return;
    // The tab bar identifies its buttons by name alone. The bill of materials goes through
    // openBomTab(), so that pressing its button again reloads the report, while the other two do
    // nothing when their page is already shown.
    if (name == QLatin1String("buttonVenueTab"))
        setTabIndex(1);
    else if (name == QLatin1String("buttonSpeakerTab"))
        setTabIndex(2);
    else if (name == QLatin1String("buttonBomTab"))
        openBomTab();
}

void MainWindow::onAppThemeChanged(const UiTypes::UiTheme& theme)
{
    // Whatever is not Day is treated as Night, so m_theme holds one of these two values. It is
    // kept because the About dialog is given the theme each time it is opened.
    m_theme = theme == UiTypes::Day ? UiTypes::Day : UiTypes::Night;
    const QString colour = m_theme == UiTypes::Day ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");
    const QString sheet = AppStyleFormatter::create(QStringLiteral("QFrame"), {{QStringLiteral("background-color"), colour}});
    m_form->frameBottomBorder->setStyleSheet(sheet);
    m_form->toolbarFrame->setStyleSheet(sheet);
    m_tabBar->onAppThemeChanged(m_theme);
}

void MainWindow::setVisible(bool visible)
{
    // The base class acts first, so the location helper is called when the window's visibility has
    // already changed.
    QMainWindow::setVisible(visible);
    WindowLocationUtil::onSetVisible(this, visible);
}

QSize MainWindow::sizeHint() const
{
    return QSize(1366, 768);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A window can receive more than one close event while the application shuts down. Once the
    // user has agreed, later events are accepted without repeating the question.
    if (m_closeApproved) {
        event->accept();
        return;
    }
    if (promptToSaveChanges()) {
        m_closeApproved = true;
        event->accept();
    } else {
        event->ignore();
    }
}

// ---- actions and menu ----

QAction* MainWindow::createAction(const QString& text, const QString& statusTip, const QKeySequence& shortcut)
{
    auto* action = new QAction(text, this);
    action->setShortcut(shortcut);
    action->setStatusTip(statusTip);
    // Adding the action to the window as well as to the menu lets its shortcut work while the menu
    // is closed.
    addAction(action);
    return action;
}

void MainWindow::updateAction(QAction& action, const QString& statusTip, const QString& iconPath,
                              const QKeySequence& shortcut)
{
    action.setIcon(QIcon(iconPath));
    action.setShortcut(shortcut);
    action.setStatusTip(statusTip);
}

void MainWindow::createActions()
{
    m_actionNew = createAction(Tr("New Project"), Tr("Create a new project"), QKeySequence::New);
    m_actionNew->setObjectName(QStringLiteral("actionNew"));
    connect(m_actionNew, &QAction::triggered, this, &MainWindow::fileNew);

    m_actionOpen = createAction(Tr("Open Project"), Tr("Open an existing project"), QKeySequence::Open);
    m_actionOpen->setObjectName(QStringLiteral("actionOpen"));
    connect(m_actionOpen, &QAction::triggered, this, &MainWindow::fileOpen);

    m_actionSave = createAction(Tr("Save Project"), Tr("Save the current project"), QKeySequence::Save);
    m_actionSave->setObjectName(QStringLiteral("actionSave"));
    // Saving and exporting are static and also return a result, so a small lambda calls them and
    // drops the bool; any failure has been shown to the user by then.
    connect(m_actionSave, &QAction::triggered, this, [] { fileSave(); });

    m_actionSaveAs = createAction(Tr("Save Project As..."), Tr("Save the current project as a different project"),
                                  QKeySequence::SaveAs);
    m_actionSaveAs->setObjectName(QStringLiteral("actionSaveAs"));
    connect(m_actionSaveAs, &QAction::triggered, this, [] { fileSaveAs(); });

    m_actionExport = createAction(
        Tr("Export EASE &Data..."),
        Tr("Export the current project's loudspeaker properties such as beam forming to XGLC for EASE import"),
        QKeySequence());
    m_actionExport->setShortcut(QKeySequence(Qt::META | Qt::Key_E));
    m_actionExport->setObjectName(QStringLiteral("actionExportEaseData"));
    connect(m_actionExport, &QAction::triggered, this, [] { exportEaseData(); });

    // The slots for recent files are made once, empty and invisible. updateRecentFileActions()
    // later fills and shows as many as there are files, so the menu never has to be rebuilt.
    for (QAction*& recent : m_recentActions) {
        recent = new QAction(this);
        recent->setVisible(false);
        connect(recent, &QAction::triggered, this, &MainWindow::openRecentFile);
    }

    m_actionExit = createAction(Tr("Exit"), Tr("Close the application"), QKeySequence::Close);
    m_actionExit->setObjectName(QStringLiteral("actionExit"));
    connect(m_actionExit, &QAction::triggered, this, &MainWindow::exit);

    m_actionHelp = createAction(Tr("Launch Help"), Tr("Launch the Halvard help documentation"),
                                QKeySequence::HelpContents);
    // Replaces the platform's help key passed to createAction() just above, so only this
    // combination opens the help.
    m_actionHelp->setShortcut(QKeySequence(Qt::META | Qt::Key_H));
    m_actionHelp->setObjectName(QStringLiteral("actionHelp"));
    connect(m_actionHelp, &QAction::triggered, this, &MainWindow::launchHelp);

    m_actionAbout = createAction(Tr("About Halvard"), Tr("Application information about Halvard"), QKeySequence());
    m_actionAbout->setObjectName(QStringLiteral("actionAbout"));
    connect(m_actionAbout, &QAction::triggered, this, &MainWindow::helpAbout);

    m_actionSettings = createAction(Tr("Settings"), Tr("Open up the settings"), QKeySequence::Preferences);
    m_actionSettings->setObjectName(QStringLiteral("actionSettings"));
    connect(m_actionSettings, &QAction::triggered, this, &MainWindow::openSettingsDialog);
}

void MainWindow::fillMenu()
{
    m_menu->addAction(m_actionNew);
    m_menu->addAction(m_actionOpen);
    m_menu->addAction(m_actionSave);
    m_menu->addAction(m_actionSaveAs);
    m_menu->addAction(m_actionExport);
    // Kept in a member so that it can be hidden together with the recent files; otherwise an empty
    // list would leave two separators next to each other.
    m_recentSeparator = m_menu->addSeparator();
    for (QAction* recent : m_recentActions)
        m_menu->addAction(recent);
    m_menu->addSeparator();
    m_menu->addAction(m_actionSettings);
    m_menu->addSeparator();
    QMenu* help = m_menu->addMenu(Tr("Help"));
    help->addAction(m_actionHelp);
    help->addAction(m_actionAbout);
    m_menu->addSeparator();
    m_menu->addAction(m_actionExit);
}

// ---- project commands ----

bool MainWindow::promptToSaveChanges()
{
    // The commit has to come before the modified test, because the text just typed may be the only
    // change. True means that the pending command may go on, false that it must stop and leave the
    // project alone.
    CommitFocusedField();
    ProjectDefinition* project = ProjectDefinition::instance();
    if (!project->fileModified())
        return true;

    // Cancel is the starting value, so an answer that is neither Save nor Discard stops the
    // pending command. Closing the box with Escape counts as its Cancel button and ends the same
    // way.
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    if (choosers().saveQuestion) {
        answer = choosers().saveQuestion();
    } else {
        QMessageBox box(QMessageBox::NoIcon, Tr("Save changes?"),
                        Tr("The file has been modified. Do you want to save the changes before closing?"),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Save);
        PointingHandOnButtons(&box, true);
        box.exec();
        answer = box.standardButton(box.clickedButton());
    }

    if (answer == QMessageBox::Save) {
        if (!fileSave())
            return false;
        // A file dialog closed without a choice saved nothing: the pending command
        // must not drop the unsaved project.
        return !project->fileModified();
    }
    return answer == QMessageBox::Discard;
}

void MainWindow::fileNew()
{
    // The start page has no open project to leave, so the command does nothing there and asks
    // nothing.
    if (onDashboardPage())
        return;
    if (!promptToSaveChanges())
        return;
    setTabIndex(0);
    clearProject(false);
}

void MainWindow::fileOpen()
{
    if (!promptToSaveChanges())
        return;
    // The last argument, 1, asks for an open dialog. The current project is not touched until a
    // file has been chosen, so cancelling here leaves it as it was.
    const QString path = showProjectFileDialog(Tr("Open Project"), Tr("Project File (*.at)"), DocumentsLocation(),
                                               QString(), 1);
    if (!path.isEmpty())
        loadFile(path);
}

bool MainWindow::fileSave()
{
    CommitFocusedField();
    ProjectDefinition* project = ProjectDefinition::instance();
    // A project that has no file yet is passed on to fileSaveAs(). The result is false only when
    // writing failed; a dialog closed without a choice gives true, which is why
    // promptToSaveChanges() looks at the modified flag again.
    if (project->fileName().isEmpty())
        return fileSaveAs();
    if (!project->Save()) {
        ReportSaveFailure(project->fileName());
        return false;
    }
    return true;
}

bool MainWindow::fileSaveAs()
{
    CommitFocusedField();
    ProjectDefinition* project = ProjectDefinition::instance();
    // The project's own name is proposed; a new project is proposed as "UntitledProject.at".
    const QString name = project->fileName().isEmpty() ? Tr("UntitledProject") + Tr(".at")
                                                       : QFileInfo(project->fileName()).fileName();
    const QString path = showProjectFileDialog(Tr("Save Project"), Tr("Project File (*.at)"),
                                               ProjectFolder(project->fileName()), name, 0);
    // Cancelling is not a failure and shows no warning, hence true although nothing was written.
    if (path.isEmpty())
        return true;
    if (!project->Save(path)) {
        ReportSaveFailure(path);
        return false;
    }
    return true;
}

bool MainWindow::exportEaseData()
{
    CommitFocusedField();
    ProjectDefinition* project = ProjectDefinition::instance();
    // The name is cut at the first dot, not the last: "Hall.v2.at" gives "Hall". A project without
    // a file exports under the proposed name of a new project.
    const QString baseName = project->fileName().isEmpty()
                                 ? Tr("UntitledProject")
                                 : QFileInfo(project->fileName()).fileName().section(QLatin1Char('.'), 0, 0);
    const QString folder = showFolderDialog(Tr("Export EASE Configuration Files"), ProjectFolder(project->fileName()));
    if (folder.isEmpty())
        return true;
    if (!project->ExportEaseData(folder, baseName)) {
        DuskwingLogger::instance()->log(LogLevel::Error, "Export of configuration data failed");
        // The folder is examined only after the export has failed. If it looks usable, the text
        // names the other causes, a project without a beam-steering array among them.
        QString reason = FolderReason(folder);
        if (reason.isEmpty())
            reason = Tr("The project holds no beam-steering array, or a file could not be written; the log holds "
                        "the details.");
        Warn(Tr("The EASE configuration files could not be exported to \"%1\".\n%2")
                 .arg(QDir::toNativeSeparators(folder), reason),
             Tr("Export Error"));
        return false;
    }
    return true;
}

QString MainWindow::showProjectFileDialog(const QString& caption, const QString& filter, const QString& directory,
                                          const QString& fileName, int mode)
{
    // A function set in choosers() gets the same arguments and its answer is returned unchanged.
    // Both ways an empty string stands for no choice, and callers test only for that.
    if (choosers().projectFile)
        return choosers().projectFile(caption, filter, directory, fileName, mode);
    QFileDialog dialog(nullptr);
    dialog.setWindowTitle(caption);
    dialog.setNameFilter(filter);
    dialog.setDirectory(directory);
    // Completes a name typed without an extension: "Hall" is returned as "Hall.at". Qt drops the
    // leading dot of the suffix itself.
    dialog.setDefaultSuffix(Tr(".at"));
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Mode 1 opens; any other value saves. fileOpen() passes 1 and fileSaveAs() passes 0.
    dialog.setAcceptMode(mode == 1 ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    PointingHandOnButtons(&dialog, false);
    dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

QString MainWindow::showFolderDialog(const QString& caption, const QString& directory)
{
    if (choosers().folder)
        return choosers().folder(caption, directory);
    QFileDialog dialog(nullptr);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // In this mode the dialog's selection is a folder and not a file, so the first selected entry
    // is the result.
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setWindowTitle(caption);
    dialog.setDirectory(directory);
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    PointingHandOnButtons(&dialog, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

bool MainWindow::loadFile(const QString& path)
{
    // Does not ask about unsaved changes; the callers that may hold some ask first. Clearing
    // before reading also means that a failed load leaves an empty project and not a mixture of
    // the old and the new.
    clearProject(false);
    ProjectDefinition* project = ProjectDefinition::instance();
    if (project->Load(path)) {
        // Qt keeps override cursors on a stack, so each one set needs exactly one restore. An
        // early return added between these two calls would leave the wait cursor on for the whole
        // application.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        setTabIndex(1);
        // The SPL adapter is told of the replaced venue before the two tabs load theirs, and its
        // panel is filled last, when both tabs hold the new project.
        m_splAdapter->VenueChanged(VenueReplaced, nullptr);
        m_venueTab->adapter()->LoadVenue();
        m_speakerTab->adapter()->LoadVenue();
        m_splAdapter->FillUIPanel();
        QApplication::restoreOverrideCursor();
        // The page was changed from code, so the tab bar is told separately which of its buttons
        // is now the active one.
        m_tabBar->updateBoundPropertyValue(QStringLiteral("buttonVenueTab"), true);
        setTabIndex(1);
        refreshReport();
        return true;
    }
    refreshReport();
    Warn(Tr("The project \"%1\" could not be loaded.\n%2")
             .arg(QDir::toNativeSeparators(path), project->loadFailureReason()),
         Tr("File Load Error"));
    // The emptied project holds nothing of the user's: it stays clean, so that the
    // next command does not ask to save a project nobody touched.
    updateTitleText();
    return false;
}

void MainWindow::clearProject()
{
    clearProject(false);
}

void MainWindow::clearProject(bool markDirty)
{
    // The engine is recreated and the project emptied before the adapter and the tabs are reset,
    // so these already find the empty project. With markDirty false the cleared project counts as
    // unmodified and causes no save question.
    if (OrvaleApp* app = OrvaleApp::Get())
        app->RecreateEngine();
    ProjectDefinition::instance()->clear(markDirty);
    if (m_splAdapter != nullptr)
        m_splAdapter->VenueChanged(VenueReplaced, nullptr);
    if (m_venueTab != nullptr)
        m_venueTab->clear();
    if (m_speakerTab != nullptr)
        m_speakerTab->clear();
    // The commands on the stack belong to the project just dropped; undoing one of them now would
    // apply an old change to the new project.
    CommandProcessor::Instance()->GetUndoStack()->clear();
    refreshReport();
}

void MainWindow::openRecentFile()
{
    // The slot serves all the recent file actions and learns from the sender which one was chosen.
    // Called directly, without a signal, it has no sender and returns before asking anything.
    auto* action = qobject_cast<QAction*>(sender());
    if (action == nullptr)
        return;
    if (!promptToSaveChanges())
        return;
    const QString path = action->data().toString();
    if (!path.isEmpty())
        loadFile(path);
}

void MainWindow::openRecentFileAtIndex(int index)
{
    if (!promptToSaveChanges())
        return;
    const QStringList files = ProjectDefinition::recentFileList();
    // An index outside the list loads nothing; the current project then simply stays open.
    if (index >= 0 && index < files.size())
        loadFile(files.at(index));
}

void MainWindow::updateRecentFileActions()
{
    const QStringList files = ProjectDefinition::recentFileList();
    // The smaller of the number of files and the number of slots. With 3 recent files, slots 0 to
    // 2 are filled and the rest are hidden.
    const int shown = std::min<int>(files.size(), int(m_recentActions.size()));
    const int n = m_menu != nullptr ? m_menu->widthMM() : 0;
    for (int i = 0; i < int(m_recentActions.size()); ++i) {
        QAction* action = m_recentActions[std::size_t(i)];
        if (action == nullptr)
            continue;
        if (i >= shown) {
            action->setVisible(false);
            continue;
        }
        const QString& path = files.at(i);
        const QString fileName = QFileInfo(path).fileName();
        const QString base = baseFileName(path);
        const int dot = fileName.lastIndexOf(QLatin1Char('.'));
        const QString suffix = dot >= 0 ? fileName.mid(dot + 1) : QString();
        const QString pattern = Tr("&%1: %2");
        const QString full = pattern.arg(i + 1).arg(fileName);
        const QString shortLabel = pattern.arg(i + 1).arg(base.left(n) + QStringLiteral("...") + suffix);
        // The short form is used only if the full label is longer than n and shortening really
        // gains something. With n = 10, "ConcertHallNorth.at" in the first slot has the full label
        // "&1: ConcertHallNorth.at" of 23 characters; with the base "ConcertHallNorth" the short
        // one is "&1: ConcertHal...at" with 19, so it is taken.
        const QString label = (full.size() > n && shortLabel.size() < full.size()) ? shortLabel : full;
        action->setText(label);
        action->setToolTip(Tr("Open ") + fileName);
        // The full path travels with the action, since the label may be shortened;
        // openRecentFile() reads it back from here.
        action->setData(path);
        action->setVisible(true);
    }
    if (m_recentSeparator != nullptr)
        m_recentSeparator->setVisible(shown > 0);
    if (m_dashboard != nullptr)
        m_dashboard->setRecentFileList(files);
}

void MainWindow::updateTitleText()
{
    ProjectDefinition* project = ProjectDefinition::instance();
    const QString fileName = project->fileName();
    const bool modified = project->fileModified();
    const QString app = Tr("Halvard");
    QString title;
    // Three cases: a saved project shows its name, with a star while it is modified, as in "Hall*
    // - Halvard"; a modified project without a file shows "UntitledProject* - Halvard"; an
    // untouched new one shows only "Halvard".
    if (!fileName.isEmpty())
        title = baseFileName(fileName) + (modified ? QStringLiteral("*") : QString()) + QStringLiteral(" - ") + app;
    else if (modified)
        title = Tr("UntitledProject") + QStringLiteral("* - ") + app;
    else
        title = app;
    setWindowTitle(title);
}

void MainWindow::launchHelp()
{
    if (onDashboardPage())
        return;
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QDir::separator() +
                         Tr("Help") + QDir::separator() + Tr("default.htm");
    // Warn is handed over as the reporting function, so a help file that exists but cannot be
    // opened is logged and shown in the same way as a missing one.
    if (QFileInfo::exists(path))
        openLocalFileOrWarn(path, Tr("WARNING"), Warn);
    else
        Warn(Tr("No such file"), Tr("WARNING"));
}

void MainWindow::helpAbout()
{
    if (onDashboardPage())
        return;
    // The dialog is made on first use and kept for the next time. Its window flags are set before
    // it is shown, because changing them on a visible widget hides it.
    if (m_about == nullptr) {
        m_about = new AboutDialog(this);
        m_about->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                                Qt::WindowCloseButtonHint);
    }
    // The dialog is not among the theme listeners registered by this class, so it is given the
    // current theme each time it is opened.
    m_about->onAppThemeChanged(m_theme);
    m_about->setModal(true);
    m_about->show();
    m_about->activateWindow();
}

void MainWindow::openSettingsDialog()
{
    if (onDashboardPage())
        return;
    m_settingsPage->show();
}

void MainWindow::showLoggingWindow()
{
    // Created without a parent, so it is a separate top-level window that can stay beside the main
    // one. No Qt parent frees it, which is why the destructor does.
    if (m_diagnostics == nullptr)
        m_diagnostics = new DiagnosticDialog(nullptr);
    m_diagnostics->show();
    m_diagnostics->activateWindow();
}

void MainWindow::exit()
{
    // Goes through closeEvent(), so leaving by the menu asks about unsaved changes just as the
    // window's close button does.
    close();
}

void MainWindow::onContinueClicked()
{
    m_venueTab->adapter()->AddDefaultEntity(false);
    // Marked as modified because it already holds the default entity, so leaving it asks whether
    // to save. This has to come before updateTitleText(), which then shows "UntitledProject* -
    // Halvard" for a project without a file.
    ProjectDefinition::instance()->markDirty();
    setTabIndex(1);
    updateTitleText();
    m_tabBar->updateBoundPropertyValue(QStringLiteral("buttonVenueTab"), true);
}

void MainWindow::onOpenFileClicked(const QString& filename)
{
    // An empty name means that no particular file was picked, so the usual open dialog follows. A
    // given name is loaded straight away, without the question about unsaved changes.
    if (!filename.isEmpty())
        loadFile(filename);
    else
        fileOpen();
}

} // namespace orvale
