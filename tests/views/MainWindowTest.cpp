// The main window built for real in a temporary home (mostly never shown: closing runs
// its close rule all the same): its pages and the frames of the tab bar, the title as the
// project's name and modified flag change, the recent-project entries, the close rule
// with the save question, the commands that do nothing on the start page, the folder and
// name Save As offers, typing not yet committed in a field of the shown window saved and
// seen by the save question, and the start-up's choice of the project to open and its
// count of graphics options; the program itself refusing two graphics options and an
// unknown option.
#include "support/ProjectFixture.h"
#include "support/LogCapture.h"
#include "support/ModalWatch.h"
#include "support/ReadOnlyFolder.h"
#include "support/SettingsTestFolder.h"
#include "data/Nodes/ArrayNodesTestSupport.h"
#include "data/Nodes/SampleCatalogueSupport.h"

#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Settings/AppSettings.h"
#include "src/views/AppStartup.h"
#include "src/views/Dashboard/Dashboard.h"
#include "src/views/MainWindow.h"
#include "src/data/Nodes/BeamSpeakerClusterNode.h"
#include "src/data/Nodes/QuadNode.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/Adapters/VenueTabAdapter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/Tabs/Speaker/BeamSpeakerPropertiesControl.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTab.h"
#include "src/views/Tabs/Venue/SurfacePropertiesControl.h"
#include "src/views/GridControl/PropertyFieldId.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionData.h"
#include "src/views/Tabs/BaseComponents/PropertyValueType.h"
#include "src/views/Tabs/BOM/BillOfMaterialsTab.h"
#include "src/views/Tabs/Venue/VenueTab.h"
#include "src/views/Tabs/ToolBarControl.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFile>
#include <QFrame>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QShortcut>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace orvale;
using orvale::test::LogCapture;

namespace {

class MainWindowTest : public project_test::ProjectFixture
{
protected:
    void SetUp() override
    {
        project_test::ProjectFixture::SetUp();
        MainWindow::Choosers& choosers = MainWindow::choosers();
        choosers.saveQuestion = [this] {
            ++questions;
            return answer;
        };
        choosers.projectFile = [this](const QString&, const QString&, const QString&, const QString&, int) {
            return nextFile;
        };
        choosers.warning = [this](const QString& text, const QString&) { warnings << text; };
        window = std::make_unique<MainWindow>(nullptr);
    }

    void TearDown() override
    {
        window.reset();
        MainWindow::choosers() = MainWindow::Choosers();
        project_test::ProjectFixture::TearDown();
    }

    QFrame* Frame(const char* name) const { return window->findChild<QFrame*>(name); }

    // A new project from the start page, with a 3-module array "Main" added, saved as path.
    void SaveANewProjectWithAnArray(const QString& path)
    {
        emit window->dashboard()->onContinueButtonClicked();
        window->speakerTab()->adapter()->AddNode(nodes_test::NewArray("Main", 3), true, true, false,
                                                 ModelAdapter::GroupPos::Single);
        nextFile = path;
        ASSERT_TRUE(MainWindow::fileSaveAs());
    }

    std::unique_ptr<MainWindow> window;
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    int questions = 0;
    QString nextFile;
    QStringList warnings;
};

TEST_F(MainWindowTest, StartsOnTheStartPageAndSwitchesPagesOnlyToExistingOthers)
{
    EXPECT_EQ(window->objectName(), "orvale__MainWindow");
    EXPECT_EQ(window->windowTitle(), "Halvard");
    EXPECT_EQ(window->minimumSize(), QSize(1366, 768));
    EXPECT_EQ(window->getTabIndex(), 0);
    EXPECT_TRUE(window->onDashboardPage());
    EXPECT_TRUE(Frame("toolbarFrame")->isHidden());
    EXPECT_TRUE(Frame("frameBottomBorder")->isHidden());
    EXPECT_NE(window->findChild<QObject*>("SquishCommandProcessor"), nullptr);
    EXPECT_NE(window->findChild<QMenu*>("menuDropDown"), nullptr);

    QSignalSpy spy(window.get(), &MainWindow::tabIndexChanged);
    struct Case
    {
        int index;
        int expectedPage;
        bool signalled;
    };
    for (const Case& c : {Case{2, 2, true}, Case{2, 2, false}, Case{4, 2, false}, Case{-1, 2, false},
                          Case{0, 0, true}, Case{1, 1, true}}) {
        SCOPED_TRACE(c.index);
        spy.clear();
        window->setTabIndex(c.index);
        EXPECT_EQ(window->getTabIndex(), c.expectedPage);
        EXPECT_EQ(spy.count(), c.signalled ? 1 : 0);
        EXPECT_EQ(Frame("toolbarFrame")->isHidden(), c.expectedPage == 0);
        EXPECT_EQ(Frame("frameBottomBorder")->isHidden(), c.expectedPage == 0);
    }

    // Only a value change of the tab bar switches pages.
    window->onBoundPropertyChanged(BoundPropertyEvent::FocusGained, "buttonSpeakerTab", QVariant());
    window->onBoundPropertyChanged(BoundPropertyEvent::Action, "buttonSpeakerTab", QVariant());
    EXPECT_EQ(window->getTabIndex(), 1);
    window->onBoundPropertyChanged(BoundPropertyEvent::ValueChanged, "buttonSpeakerTab", true);
    EXPECT_EQ(window->getTabIndex(), 2);
    window->onBoundPropertyChanged(BoundPropertyEvent::ValueChanged, "buttonBomTab", true);
    EXPECT_EQ(window->getTabIndex(), 3);
    window->onBoundPropertyChanged(BoundPropertyEvent::ValueChanged, "buttonVenueTab", true);
    EXPECT_EQ(window->getTabIndex(), 1);
}

TEST_F(MainWindowTest, TitleFollowsTheProjectsNameAndModifiedFlag)
{
    ProjectDefinition* project = ProjectDefinition::instance();
    struct Case
    {
        const char* file;
        bool modified;
        const char* title;
    };
    for (const Case& c : {Case{"/tmp/Venue.at", false, "Venue - Halvard"}, Case{"/tmp/Venue.at", true, "Venue* - Halvard"},
                          Case{"", true, "UntitledProject* - Halvard"}, Case{"", false, "Halvard"},
                          Case{"/tmp/NoDot", false, " - Halvard"}}) {
        SCOPED_TRACE(c.title);
        project->setFileName(QString::fromLatin1(c.file));
        project->setFileModified(c.modified);
        EXPECT_EQ(window->windowTitle(), QString::fromLatin1(c.title));
    }
}

TEST_F(MainWindowTest, ContinueOpensTheVenueWithOneSurfaceAndNothingToUndo)
{
    emit window->dashboard()->onContinueButtonClicked();
    EXPECT_EQ(window->getTabIndex(), 1);
    EXPECT_EQ(window->windowTitle(), "UntitledProject* - Halvard");
    EXPECT_EQ(ProjectDefinition::instance()->venue()->root()->children().size(), 1u);
    EXPECT_EQ(CommandProcessor::Instance()->GetUndoStack()->count(), 0);
}

TEST_F(MainWindowTest, CloseAsksOnlyWithUnsavedChangesAndCancelKeepsTheWindow)
{
    // Nothing unsaved: closes without a question.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(questions, 0);

    window = std::make_unique<MainWindow>(nullptr);
    ProjectDefinition::instance()->setFileModified(true);
    answer = QMessageBox::Cancel;
    EXPECT_FALSE(window->close());
    EXPECT_EQ(questions, 1);

    // Save chosen, the file dialog closed without a choice: the close is cancelled and
    // the project stays modified.
    answer = QMessageBox::Save;
    nextFile.clear();
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(ProjectDefinition::instance()->fileModified());

    // Save chosen, a name given: saved, then closed; a second close asks nothing.
    nextFile = folder() + "/Closing.at";
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(QFile::exists(nextFile));
    EXPECT_FALSE(ProjectDefinition::instance()->fileModified());
    const int asked = questions;
    ProjectDefinition::instance()->setFileModified(true);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(questions, asked);
}

TEST_F(MainWindowTest, AFailedSaveIsShownWithItsReasonAndStopsThePendingCommand)
{
    ProjectDefinition::instance()->setFileModified(true);
    nextFile = folder() + "/missing/folder/Project.at";
    EXPECT_FALSE(MainWindow::fileSaveAs());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.front().contains("does not exist")) << warnings.front().toStdString();

    answer = QMessageBox::Save;
    ProjectDefinition::instance()->setFileName(QString());
    EXPECT_FALSE(MainWindow::promptToSaveChanges());
    EXPECT_TRUE(ProjectDefinition::instance()->fileModified());
}

TEST_F(MainWindowTest, RecentEntriesShowTheFirstFourNumberedWithTheSeparator)
{
    ProjectDefinition* project = ProjectDefinition::instance();
    const auto entries = [this] {
        QList<QAction*> recent;
        for (QAction* action : window->dropDownMenu()->actions())
            if (action->text().startsWith('&') && action->text().contains(':'))
                recent << action;
        return recent;
    };
    const auto separatorShown = [this] {
        const QList<QAction*> actions = window->dropDownMenu()->actions();
        return actions.size() > 5 && actions[5]->isSeparator() && actions[5]->isVisible();
    };
    EXPECT_FALSE(separatorShown());

    QStringList paths;
    for (const char* name : {"One.at", "Two.at"}) {
        paths.prepend(folder() + "/" + name);
        ASSERT_TRUE(project->Save(paths.front()));
    }
    QList<QAction*> shown;
    for (QAction* action : entries())
        if (action->isVisible())
            shown << action;
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0]->text(), "&1: Two.at");
    EXPECT_EQ(shown[1]->text(), "&2: One.at");
    EXPECT_EQ(shown[0]->toolTip(), "Open Two.at");
    EXPECT_EQ(shown[0]->data().toString(), paths[0]);
    EXPECT_TRUE(separatorShown());
}

TEST_F(MainWindowTest, StartPageIgnoresNewHelpAboutAndSettings)
{
    ProjectDefinition::instance()->setFileModified(true);
    window->fileNew();
    window->launchHelp();
    window->helpAbout();
    window->openSettingsDialog();
    EXPECT_EQ(questions, 0);
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_EQ(window->getTabIndex(), 0);
    EXPECT_TRUE(ProjectDefinition::instance()->fileModified());
}

TEST_F(MainWindowTest, HelpThatNoProgramOpensWarnsWithItsPath)
{
    window->setTabIndex(1);
    window->launchHelp();
    EXPECT_EQ(warnings, QStringList{"No such file"});

    // Installed as the run command installs it; nothing on the offscreen platform opens it.
    const QString help = folder() + "/Help/default.htm";
    ASSERT_TRUE(QDir().mkpath(folder() + "/Help"));
    ASSERT_TRUE(QFile::copy(QString(HALVARD_SOURCE_DIR) + "/resources/Help/default.htm", help));
    QDesktopServices::unsetUrlHandler("file");
    warnings.clear();
    window->launchHelp();
    EXPECT_EQ(warnings, QStringList{"\"" + QDir::toNativeSeparators(help) +
                                    "\" could not be opened: no program to show it was found."});
}

// Every window the help page speaks of ("the settings dialog", "the about box") has an
// entry of its name in the window's menu.
TEST_F(MainWindowTest, TheHelpPageNamesOnlyWindowsTheMenuOpens)
{
    QFile page(QString(HALVARD_SOURCE_DIR) + "/resources/Help/default.htm");
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(page.readAll()).remove(QRegularExpression("<[^>]*>")).simplified();

    QStringList entries;
    QList<QMenu*> menus{window->findChild<QMenu*>("menuDropDown")};
    while (!menus.isEmpty()) {
        QMenu* menu = menus.takeFirst();
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            if (action->menu() != nullptr)
                menus << action->menu();
            else if (!action->isSeparator())
                entries << action->text().remove('&').section(' ', 0, 0).toLower();
        }
    }
    int named = 0;
    QRegularExpressionMatchIterator it =
        QRegularExpression(R"(\b(\w+) (window|dialog|box)\b)", QRegularExpression::CaseInsensitiveOption)
            .globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        ++named;
        EXPECT_TRUE(entries.contains(match.captured(1).toLower()))
            << match.captured(0).toStdString() << " has no menu entry";
    }
    EXPECT_GE(named, 2) << "the settings dialog and the about box";
}

TEST_F(MainWindowTest, AFileThatFailsToLoadWarnsWithItsPathAndWhyAndLeavesAnEmptyCleanProject)
{
    struct Case
    {
        const char* name;
        const char* content; // null: no such file
        const char* reason;
    };
    const Case cases[] = {
        {"Missing.at", nullptr, "The file does not exist."},
        {"Broken.at", "not a project", "The file is not a well-formed XML document."},
        {"Other.at", "<Settings Version=\"1\"/>", "The file holds no project."},
        {"NoSettings.at", "<Project Version=\"1\"><Venue/></Project>",
         "The project settings in the file are missing or damaged."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder() + "/" + c.name;
        if (c.content != nullptr) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        warnings.clear();
        window->setTabIndex(1);
        EXPECT_FALSE(window->loadFile(path));
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_EQ(warnings.front(), QString("The project \"%1\" could not be loaded.\n%2")
                                        .arg(QDir::toNativeSeparators(path), c.reason));
        EXPECT_TRUE(ProjectDefinition::instance()->venue()->root()->children().empty());
        // Nothing of the user's is in the emptied project: it is not marked modified,
        // and the next Open asks nothing.
        EXPECT_FALSE(ProjectDefinition::instance()->fileModified());
        EXPECT_EQ(window->windowTitle().toStdString(), "Halvard");
        nextFile.clear();
        window->fileOpen();
        EXPECT_EQ(questions, 0);
    }
}

// A warning the window shows is in the log at the default level, on one line.
TEST_F(MainWindowTest, AWarningShownIsLoggedAtTheDefaultLevel)
{
    const QString path = folder() + "/Missing.at";
    LogCapture log(LogLevel::Error);
    EXPECT_FALSE(window->loadFile(path));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(log.contains("(E): The project \"" + QDir::toNativeSeparators(path).toStdString()
                             + "\" could not be loaded. The file does not exist."));
}

// ---- Save As, New and Open: the file they take and the undo stack they leave ----

namespace {

// A recorded edit of the first surface's front width, through the venue page.
void EditFrontWidth(MainWindow& window, double metres)
{
    const auto surface = ProjectDefinition::instance()->venue()->root()->children().front();
    window.venueTab()->adapter()->onSelectedPropertyChanged(
        surface->id(), PropertyFieldId::ItemString(PropertyFieldId::FieldId::Quad_FrontWidth),
        PropertyValueType::Double, metres);
}

// Continue on the start page, then one recorded edit of the default surface.
void BeginAndEditOnce(MainWindow& window)
{
    emit window.dashboard()->onContinueButtonClicked();
    EditFrontWidth(window, 4.0);
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QUndoStack* Stack()
{
    return CommandProcessor::Instance()->GetUndoStack();
}

// A tab's delete buttons, one on each of its toolbars.
template <typename Tab>
std::vector<QWidget*> DeleteButtons(Tab* tab)
{
    std::vector<QWidget*> buttons;
    for (ToolBarControl* toolbar : {tab->planToolbar(), tab->sideToolbar(), tab->rightToolbar()})
        buttons.push_back(toolbar->findProperty("Toolbar_DeleteEntity")->getWidget());
    return buttons;
}

// "1" for each enabled button, "0" for each disabled or missing one.
std::string Enabled(const std::vector<QWidget*>& buttons)
{
    std::string states;
    for (const QWidget* button : buttons)
        states += button != nullptr && button->isEnabled() ? '1' : '0';
    return states;
}

} // namespace

TEST_F(MainWindowTest, SaveAsANewNameWritesThatFileAndTheProjectTakesItsName)
{
    BeginAndEditOnce(*window);
    const QString first = folder() + "/First.at";
    nextFile = first;
    ASSERT_TRUE(MainWindow::fileSaveAs());
    const QByteArray firstBytes = Contents(first);
    ASSERT_FALSE(firstBytes.isEmpty());

    // Another edit, then Save As to a new name: the new file holds the edit, the first
    // file stays as it was, the project and its title take the new name, unmodified.
    EditFrontWidth(*window, 6.0);
    EXPECT_EQ(window->windowTitle(), "First* - Halvard");
    const QString second = folder() + "/Second.at";
    nextFile = second;
    ASSERT_TRUE(MainWindow::fileSaveAs());
    EXPECT_EQ(ProjectDefinition::instance()->fileName(), second);
    EXPECT_FALSE(ProjectDefinition::instance()->fileModified());
    EXPECT_EQ(window->windowTitle(), "Second - Halvard");
    EXPECT_EQ(Contents(first), firstBytes);
    const QByteArray secondBytes = Contents(second);
    EXPECT_FALSE(secondBytes.isEmpty());
    EXPECT_NE(secondBytes, firstBytes);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();

    // A plain save afterwards writes the new file, not the first.
    EditFrontWidth(*window, 4.0);
    ASSERT_TRUE(MainWindow::fileSave());
    EXPECT_EQ(Contents(first), firstBytes);
    EXPECT_NE(Contents(second), secondBytes);
}

// Save As opens the real file dialog in the project's folder with the project's own name
// proposed (a file path handed over as the folder left it in the working folder), and a
// new project in the documents folder as "UntitledProject.at".
TEST_F(MainWindowTest, SaveAsOpensInTheProjectsFolderWithItsName)
{
    MainWindow::choosers().projectFile = nullptr;
    const QString documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
    ASSERT_FALSE(documents.isEmpty());
    ASSERT_TRUE(QDir().mkpath(documents));
    const QString elsewhere = folder() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_NE(QDir::currentPath(), elsewhere);

    // The folder and the proposed file of the dialog Save As shows, which is then closed.
    const auto shown = [] {
        QString seen;
        const test::ModalWatch<QFileDialog> watch([&](QFileDialog* dialog) {
            seen = dialog->directory().absolutePath() + "|" + dialog->selectedFiles().value(0);
            dialog->reject();
        });
        EXPECT_TRUE(MainWindow::fileSaveAs());
        return seen.toStdString();
    };

    emit window->dashboard()->onContinueButtonClicked();
    EXPECT_EQ(shown(), (documents + "|" + documents + "/UntitledProject.at").toStdString());
    ASSERT_TRUE(ProjectDefinition::instance()->Save(elsewhere + "/Venue.at"));
    EXPECT_EQ(shown(), (elsewhere + "|" + elsewhere + "/Venue.at").toStdString());
    EXPECT_EQ(ProjectDefinition::instance()->fileName(), elsewhere + "/Venue.at");
}

// The file dialogs of a project not saved yet (Save As, Open, the EASE export's folder)
// start in the documents folder where it exists, else in the home folder, never in the
// working folder where a dialog asked for a missing folder falls back to; so do those
// of a saved project whose folder has since been removed.
TEST_F(MainWindowTest, FileDialogsOfANewProjectStartInTheDocumentsFolderOrElseTheHome)
{
    const QString documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
    ASSERT_FALSE(documents.isEmpty());
    const QString home = QDir::homePath();
    ASSERT_NE(documents, home);
    ASSERT_NE(QDir::currentPath(), home);
    emit window->dashboard()->onContinueButtonClicked();
    answer = QMessageBox::Discard;

    QStringList asked;
    MainWindow::choosers().projectFile = [&asked](const QString&, const QString&, const QString& directory,
                                                  const QString&, int) {
        asked << directory;
        return QString();
    };
    MainWindow::choosers().folder = [&asked](const QString&, const QString& directory) {
        asked << directory;
        return QString();
    };
    const QString gone = folder() + "/Gone";
    for (const bool saved : {false, true})
    {
        SCOPED_TRACE(saved ? "saved in a folder since removed" : "new");
        if (saved) {
            ASSERT_TRUE(QDir().mkpath(gone));
            ASSERT_TRUE(ProjectDefinition::instance()->Save(gone + "/Venue.at"));
            ASSERT_TRUE(QDir(gone).removeRecursively());
        }
        for (const bool exists : {true, false})
        {
            SCOPED_TRACE(exists ? "with a documents folder" : "without one");
            if (exists)
                ASSERT_TRUE(QDir().mkpath(documents));
            else
                ASSERT_TRUE(QDir(documents).removeRecursively());
            const QString expected = exists ? documents : home;
            asked.clear();
            EXPECT_TRUE(MainWindow::fileSaveAs());
            window->fileOpen();
            EXPECT_TRUE(window->exportEaseData());
            EXPECT_EQ(asked.join('|').toStdString(),
                      QStringList({expected, expected, expected}).join('|').toStdString());
        }
    }
    ASSERT_EQ(ProjectDefinition::instance()->fileName(), gone + "/Venue.at");

    // The real Save As dialog, with no documents folder and the project's folder gone,
    // opens in the home folder.
    MainWindow::choosers().projectFile = nullptr;
    QString shown;
    {
        const test::ModalWatch<QFileDialog> watch([&](QFileDialog* dialog) {
            shown = dialog->directory().absolutePath();
            dialog->reject();
        });
        EXPECT_TRUE(MainWindow::fileSaveAs());
    }
    EXPECT_EQ(shown.toStdString(), QDir(home).absolutePath().toStdString());
}

TEST_F(MainWindowTest, NewFromAnEditingPageAsksThenEmptiesTheProjectAndItsUndoStack)
{
    BeginAndEditOnce(*window);
    ASSERT_EQ(window->getTabIndex(), 1);
    ASSERT_EQ(Stack()->count(), 1);

    // Cancel in the save question: nothing changes.
    answer = QMessageBox::Cancel;
    window->fileNew();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(window->getTabIndex(), 1);
    EXPECT_EQ(Stack()->count(), 1);
    EXPECT_EQ(ProjectDefinition::instance()->venue()->root()->children().size(), 1u);

    // Discard: the start page, an empty project with nothing to undo or redo.
    answer = QMessageBox::Discard;
    window->fileNew();
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(window->getTabIndex(), 0);
    EXPECT_TRUE(ProjectDefinition::instance()->venue()->root()->children().empty());
    EXPECT_EQ(Stack()->count(), 0);
    EXPECT_FALSE(Stack()->canUndo());
    EXPECT_FALSE(Stack()->canRedo());
    EXPECT_FALSE(ProjectDefinition::instance()->fileModified());
    EXPECT_EQ(window->windowTitle(), "Halvard");
}

TEST_F(MainWindowTest, OpenLeavesNothingToUndoOrRedo)
{
    BeginAndEditOnce(*window);
    const QString path = folder() + "/Saved.at";
    nextFile = path;
    ASSERT_TRUE(MainWindow::fileSaveAs());

    // An edit undone (so there is something to redo too), another one recorded.
    EditFrontWidth(*window, 6.0);
    Stack()->undo();
    ASSERT_TRUE(Stack()->canRedo());
    ASSERT_TRUE(Stack()->canUndo());

    answer = QMessageBox::Discard;
    window->fileOpen();
    EXPECT_EQ(ProjectDefinition::instance()->fileName(), path);
    EXPECT_EQ(window->getTabIndex(), 1);
    EXPECT_EQ(ProjectDefinition::instance()->venue()->root()->children().size(), 1u);
    EXPECT_EQ(Stack()->count(), 0);
    EXPECT_FALSE(Stack()->canUndo());
    EXPECT_FALSE(Stack()->canRedo());
    EXPECT_EQ(window->windowTitle(), "Saved - Halvard");
}

// After Open and New nothing is selected, and both tabs' buttons that act on the
// selection say so, as they do after a click on nothing: the venue tab's delete buttons,
// and the speakers tab's delete buttons, "Set Max Gain" and "Send to VTX".
TEST_F(MainWindowTest, OpenAndNewLeaveEveryButtonThatActsOnTheSelectionDisabled)
{
    REQUIRE_SAMPLE_CATALOGUE();
    const QString path = folder() + "/Selected.at";
    ASSERT_NO_FATAL_FAILURE(SaveANewProjectWithAnArray(path));

    std::vector<QWidget*> venueButtons = DeleteButtons(window->venueTab());
    std::vector<QWidget*> speakerButtons = DeleteButtons(window->speakerTab());
    speakerButtons.push_back(window->speakerTab()->findChild<QWidget*>("setMaxGainButton"));
    speakerButtons.push_back(window->speakerTab()->findChild<QWidget*>("buttonSendToVTX"));
    // Each tab's first item selected as a click in its list selects it, or as a click
    // in its plan view does (with no turn of the event loop after it).
    enum class Route { List, View };
    const auto selectFirstItems = [this](Route route) {
        for (ModelAdapter* adapter :
             std::initializer_list<ModelAdapter*>{window->venueTab()->adapter(), window->speakerTab()->adapter()})
        {
            EntitySelectionControl* list = adapter->entityList();
            ASSERT_GT(list->rowCount(), 0);
            if (route == Route::List)
                list->selectRow(0);
            else
                adapter->ChangeEntitySelection(true, {adapter->FirstEntity(list->findRowData(0)->id())}, true, false);
        }
        // As between two clicks, the event loop turns.
        if (route == Route::List)
            QApplication::processEvents();
    };

    const auto expectNothingSelected = [&] {
        EXPECT_EQ(Enabled(venueButtons), "000");
        EXPECT_EQ(Enabled(speakerButtons), "00000");
        EXPECT_DOUBLE_EQ(window->speakerTab()->panelOpacity(), 0.35);
    };
    answer = QMessageBox::Discard;

    {
        SCOPED_TRACE("Open");
        selectFirstItems(Route::List);
        ASSERT_EQ(Enabled(venueButtons), "111");
        ASSERT_EQ(Enabled(speakerButtons), "11111");
        window->fileOpen();
        ASSERT_EQ(ProjectDefinition::instance()->fileName(), path);
        expectNothingSelected();

    }
    {
        SCOPED_TRACE("New");
        selectFirstItems(Route::View);
        ASSERT_EQ(Enabled(venueButtons), "111");
        ASSERT_EQ(Enabled(speakerButtons), "11111");
        window->fileNew();
        ASSERT_EQ(window->getTabIndex(), 0);
        expectNothingSelected();
    }
    {
        SCOPED_TRACE("Open after New");
        emit window->dashboard()->onContinueButtonClicked();
        window->speakerTab()->adapter()->AddNode(nodes_test::NewArray("Fill", 2), true, true, false,
                                                 ModelAdapter::GroupPos::Single);
        selectFirstItems(Route::View);
        ASSERT_EQ(Enabled(venueButtons), "111");
        ASSERT_EQ(Enabled(speakerButtons), "11111");
        window->fileOpen();
        expectNothingSelected();
    }
}

// An item selected by a click in a view while, in the same turn of the event loop, an
// undone paste removes another item: the list, the delete buttons and the views agree on
// the selection. The item clicked alone stays selected; a selection that held the
// removed item goes as a whole. Backspace then deletes what the list shows selected.
TEST_F(MainWindowTest, AnItemRemovedRightAfterAViewClickLeavesTheListAndTheViewsAgreeingOnTheSelection)
{
    using Id = EntitySelectionControl::Id;
    emit window->dashboard()->onContinueButtonClicked();
    VenueTab* tab = window->venueTab();
    VenueTabAdapter* adapter = tab->adapter();
    EntitySelectionControl* list = adapter->entityList();
    ASSERT_EQ(list->rowCount(), 1);
    const Id surface = list->findRowData(0)->id();
    const std::vector<QWidget*> buttons = DeleteButtons(tab);
    QShortcut* backspace = nullptr;
    for (QShortcut* shortcut : tab->findChildren<QShortcut*>())
        if (shortcut->key() == QKeySequence(Qt::Key_Backspace))
            backspace = shortcut;
    ASSERT_NE(backspace, nullptr);

    // The items the list shows selected, and those the views hold selected.
    const auto listed = [list] {
        std::set<Id> ids;
        for (const QModelIndex& index : list->selectionModel()->selectedIndexes())
            ids.insert(list->findRowData(index.row())->id());
        return ids;
    };
    const auto inViews = [adapter] {
        std::set<Id> ids;
        for (const std::uint64_t id : adapter->selection().getSetSelected())
            ids.insert(adapter->FirstNode(id)->id());
        return ids;
    };

    struct Case
    {
        const char* click;
        bool control;
        std::set<Id> selected;
    };
    for (const Case& c : {Case{"a click", false, {surface}}, Case{"a click with Control", true, {}}}) {
        SCOPED_TRACE(c.click);
        // The surface copied and pasted: the copy selected everywhere, with the event
        // loop turned since.
        list->selectRow(list->findRowIndex(surface));
        QApplication::processEvents();
        adapter->CopySelectedEntities(false, false);
        adapter->PasteEntities();
        QApplication::processEvents();
        ASSERT_EQ(list->rowCount(), 2);
        const Id copy = list->findRowData(1)->id();
        ASSERT_EQ(listed(), std::set<Id>{copy});
        ASSERT_EQ(inViews(), std::set<Id>{copy});

        // The surface selected as a click in the plan view selects it, and the paste
        // undone in the same turn.
        adapter->ChangeEntitySelection(!c.control, {adapter->FirstEntity(surface)}, true, true);
        Stack()->undo();
        ASSERT_EQ(list->rowCount(), 1);
        EXPECT_EQ(listed(), c.selected);
        EXPECT_EQ(inViews(), c.selected);
        EXPECT_EQ(list->selectedCount(), static_cast<int>(c.selected.size()));
        EXPECT_EQ(Enabled(buttons), c.selected.empty() ? "000" : "111");

        // Backspace deletes what the list shows selected and nothing else.
        emit backspace->activated();
        EXPECT_EQ(list->rowCount(), c.selected.empty() ? 1 : 0);
        if (!c.selected.empty())
            Stack()->undo();
        ASSERT_EQ(list->findRowIndex(surface), 0);
        QApplication::processEvents();
    }
}

// The report page, once shown, lists the bill of the project in force: after undo and
// redo, a failed load, an Open and a new project, whatever route shows the page.
TEST_F(MainWindowTest, TheReportListsTheBillOfTheProjectInForce)
{
    REQUIRE_SAMPLE_CATALOGUE();
    const QTableView* table = window->bomTab()->findChild<QTableView*>("tableBomInfo");
    ASSERT_NE(table, nullptr);
    // The quantity of array modules on the report (0 without such a line).
    const auto modules = [table] {
        for (int row = 0; row < table->model()->rowCount(); ++row)
            if (table->model()->index(row, 1).data().toString() == "QLA40-M")
                return table->model()->index(row, 3).data().toInt();
        return 0;
    };

    // A saved project with a 3-module array, then a 2-module one added.
    const QString path = folder() + "/Three.at";
    ASSERT_NO_FATAL_FAILURE(SaveANewProjectWithAnArray(path));
    window->speakerTab()->adapter()->AddNode(nodes_test::NewArray("Fill", 2), true, true, false,
                                             ModelAdapter::GroupPos::Single);
    window->openBomTab();
    ASSERT_EQ(window->getTabIndex(), 3);
    EXPECT_EQ(modules(), 5);

    // Undo and redo with the report shown.
    Stack()->undo();
    EXPECT_EQ(modules(), 3);
    Stack()->redo();
    EXPECT_EQ(modules(), 5);

    // A file that fails to load leaves an empty project under the shown report.
    answer = QMessageBox::Discard;
    EXPECT_FALSE(window->loadFile(folder() + "/Missing.at"));
    ASSERT_EQ(window->getTabIndex(), 3);
    EXPECT_EQ(modules(), 0);

    // Open shows the venue; the report shown again by any route lists the opened project.
    window->speakerTab()->adapter()->AddNode(nodes_test::NewArray("Other", 1), true, true, false,
                                             ModelAdapter::GroupPos::Single);
    window->openBomTab();
    ASSERT_EQ(modules(), 1);
    nextFile = path;
    window->fileOpen();
    ASSERT_EQ(ProjectDefinition::instance()->fileName(), path);
    window->setTabIndex(3);
    EXPECT_EQ(modules(), 3);

    // New: the start page, then the report of the empty project.
    window->fileNew();
    ASSERT_EQ(window->getTabIndex(), 0);
    window->setTabIndex(3);
    EXPECT_EQ(modules(), 0);
}

// ---- typing not yet committed ----

namespace {

// A field of the shown window with text typed into it and not committed.
struct TypedField
{
    const char* what;
    int page; // 1 venue, 2 speakers/analysis
    const char* name;
    const char* typed;
    bool commits; // false: the field has nothing it would commit
};

// A command given while the field keeps the focus; saves writes the project, otherwise
// the save question comes (answered Cancel).
struct Command
{
    const char* what;
    std::function<void(MainWindow&)> run;
    bool saves;
};

void Keys(QKeySequence::StandardKey key)
{
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keySequence(focused, QKeySequence(key));
}

using project_test::First;

// What the project holds of a field, as the field shows it.
QString Held(const TypedField& field)
{
    if (field.page == 1) {
        const auto surface = First<QuadNode>();
        return surface ? QString::number((surface->p1() - surface->p4()).Length()) : QString();
    }
    const auto array = First<BeamSpeakerClusterNode>();
    return array ? QString::fromStdString(array->userNote()) : QString();
}

} // namespace

// Venue tab, 25 typed into Front width without Return, or speakers tab, a note typed into
// an array's Comments box: every save, save as, close (Ctrl+W, the window's close
// button), new and open first commits the focused field as Return would, so the file
// holds the typing and the save question sees it. A field with nothing to commit (no
// typing, or text it cannot read) leaves the project unmodified and asks nothing.
TEST_F(MainWindowTest, TypingNotYetCommittedIsSavedAndSeenByTheSaveQuestion)
{
    REQUIRE_SAMPLE_CATALOGUE();
    const QString file = folder() + "/Typed.at";
    const QString other = folder() + "/TypedAs.at";
    const TypedField fields[] = {
        {"front width", 1, "Quad_FrontWidth", "25", true},
        {"comments", 2, "Beam_Comments", "near the bar", true},
    };
    const TypedField nothing[] = {
        {"front width, nothing typed", 1, "Quad_FrontWidth", "", false},
        {"front width, a decimal comma", 1, "Quad_FrontWidth", "2,5", false},
        {"comments, nothing typed", 2, "Beam_Comments", "", false},
    };
    const Command commands[] = {
        {"Ctrl+S", [](MainWindow&) { Keys(QKeySequence::Save); }, true},
        // Not every platform binds a key to Save As; the menu entry triggers the action.
        {"Save As", [](MainWindow& w) { w.findChild<QAction*>("actionSaveAs")->trigger(); }, true},
        {"Ctrl+W", [](MainWindow&) { Keys(QKeySequence::Close); }, false},
        {"the window's close button", [](MainWindow& w) { w.close(); }, false},
        {"New", [](MainWindow&) { Keys(QKeySequence::New); }, false},
        {"Open", [](MainWindow&) { Keys(QKeySequence::Open); }, false},
    };

    // A saved project of a surface and an array, shown with the field focused and typed into.
    const auto begin = [&](const TypedField& field) {
        window.reset();
        project_test::ResetDocument();
        window = std::make_unique<MainWindow>(nullptr);
        emit window->dashboard()->onContinueButtonClicked();
        window->speakerTab()->adapter()->AddNode(nodes_test::NewArray("Array", 1), false, true, false,
                                                 ModelAdapter::GroupPos::Single);
        nextFile = file;
        ASSERT_TRUE(MainWindow::fileSaveAs());
        ASSERT_FALSE(ProjectDefinition::instance()->fileModified());
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->setTabIndex(field.page);
        ModelAdapter* adapter = field.page == 1 ? static_cast<ModelAdapter*>(window->venueTab()->adapter())
                                                : window->speakerTab()->adapter();
        const std::shared_ptr<Node> node =
            field.page == 1 ? std::shared_ptr<Node>(First<QuadNode>()) : First<BeamSpeakerClusterNode>();
        ASSERT_TRUE(node);
        adapter->ChangeEntitySelection(true, {adapter->FirstEntity(node->id())}, true, false);
        BindableProperty* property = field.page == 1 ? window->venueTab()->surfacePanel()->findProperty(field.name)
                                                     : window->speakerTab()->arrayPanel()->findProperty(field.name);
        ASSERT_NE(property, nullptr);
        property->setBoundPropertyFocus(true);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        ASSERT_TRUE(property->boundPropertyFocus());
        QTest::keyClicks(QApplication::focusWidget(), field.typed);
        questions = 0;
        nextFile = other;
    };

    answer = QMessageBox::Cancel;
    for (const TypedField& field : fields) {
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(field.what) + ", " + command.what);
            begin(field);
            if (HasFatalFailure())
                return;
            ASSERT_NE(Held(field).toStdString(), field.typed);
            command.run(*window);
            EXPECT_EQ(Held(field).toStdString(), field.typed);
            if (command.saves) {
                EXPECT_EQ(questions, 0);
                EXPECT_FALSE(ProjectDefinition::instance()->fileModified());
                // The file holds the typing: read back, the project has it.
                const QString saved = ProjectDefinition::instance()->fileName();
                EXPECT_EQ(saved.toStdString(), (command.what == std::string("Save As") ? other : file).toStdString());
                ASSERT_TRUE(window->loadFile(saved));
                EXPECT_EQ(Held(field).toStdString(), field.typed);
            } else {
                EXPECT_EQ(questions, 1);
                EXPECT_TRUE(ProjectDefinition::instance()->fileModified());
                EXPECT_TRUE(window->isVisible());
            }
        }
    }
    for (const TypedField& field : nothing) {
        SCOPED_TRACE(field.what);
        begin(field);
        if (HasFatalFailure())
            return;
        const QString before = Held(field);
        EXPECT_TRUE(window->close());
        EXPECT_EQ(questions, 0);
        EXPECT_EQ(Held(field).toStdString(), before.toStdString());
    }
}

// ---- start-up ----

TEST(AppStartupTest, ProjectToOpenAndGraphicsOptions)
{
    QTemporaryDir temp;
    const QString existing = temp.filePath("Hall.at");
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString loop = temp.filePath("Loop.at");
    ASSERT_TRUE(QFile::link(temp.filePath("Other.at"), loop));
    ASSERT_TRUE(QFile::link(loop, temp.filePath("Other.at")));
    struct Case
    {
        QString event;
        QStringList arguments;
        QString expected;
        QString reason; // why the last argument cannot be opened; empty: nothing to say
    };
    const std::vector<Case> cases = {
        {"", {"Halvard"}, "", ""},
        {"", {"Halvard", existing}, existing, ""},
        {"", {"Halvard", "--dx"}, "", ""},
        {"", {"Halvard", temp.filePath("Missing.at")}, "", "there is no such file"},
        {"", {"Halvard", temp.path()}, "", "it is a folder"},
        {"", {"Halvard", loop}, "", "it is a symbolic link that leads nowhere (a loop or a missing target)"},
        {"/elsewhere/Event.at", {"Halvard", existing}, "/elsewhere/Event.at", ""},
        {"/elsewhere/Event.at", {"Halvard", temp.path()}, "/elsewhere/Event.at", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(AppStartup::startupProjectPath(c.event, c.arguments), c.expected);
        EXPECT_EQ(AppStartup::startupProjectProblem(c.event, c.arguments), c.reason);
    }
    EXPECT_EQ(AppStartup::countGraphicsOptions(false, false, false), 0);
    EXPECT_EQ(AppStartup::countGraphicsOptions(false, true, false), 1);
    EXPECT_EQ(AppStartup::countGraphicsOptions(true, false, true), 2);
    EXPECT_EQ(AppStartup::countGraphicsOptions(true, true, true), 3);
}

class AppStartupWarningsTest : public test::SettingsTestFolder
{
};

// Settings that could not be read are announced with the place the old file was kept,
// a project named on the command line that cannot be opened with the reason.
TEST_F(AppStartupWarningsTest, StartUpTellsOnceOfResetSettingsAndOfAProjectItCannotOpen)
{
    writeSettings("<Settings><UI><Theme>Night</UI>");
    AppSettings::Instance()->Load();
    QTemporaryDir temp;
    const QStringList arguments = {"Halvard", temp.path()};

    // At the default level: the log holds every warning the user is shown.
    LogCapture log(LogLevel::Error);
    const QStringList warnings = AppStartup::startupWarnings(QString(), arguments);
    ASSERT_EQ(warnings.size(), 2);
    const QString kept = QDir::toNativeSeparators(settingsPath() + ".bad");
    EXPECT_EQ(warnings[0], "The settings could not be read and were reset to their defaults. The old settings file "
                           "was kept as \"" + kept + "\".");
    EXPECT_EQ(readFile(settingsPath() + ".bad"), "<Settings><UI><Theme>Night</UI>");
    EXPECT_EQ(warnings[1], "The project \"" + QDir::toNativeSeparators(temp.path())
                               + "\" named on the command line could not be opened: it is a folder.");
    for (const QString& text : warnings)
        EXPECT_TRUE(log.contains("(E): " + text.toStdString()));

    // Once: the settings are not announced again.
    EXPECT_EQ(AppStartup::startupWarnings(QString(), {"Halvard"}), QStringList());
    QFile::remove(settingsPath() + ".bad");
    AppSettings::Instance()->Load();
}

// What start-up says of a damaged settings file stays short whatever the damage: text
// between records resets nothing and is not announced; records that were reset are
// named each once, at most five and how many more; a file of more damaged records
// than it may lose is announced as unreadable. The log holds the same text.
TEST_F(AppStartupWarningsTest, DamagedSettingsAreAnnouncedInAFewWords)
{
    // Good records of the values in force, so that the singleton keeps them.
    const QByteArray head = "<Settings Version=\"1\">\n    <UI>\n        <Theme>Day</Theme>\n    </UI>\n";
    const QByteArray tail = "    <Units>\n        <Measurement>Metric</Measurement>\n    </Units>\n</Settings>\n";
    QByteArray namedRecords = QByteArray("    <Logging\n").repeated(3);
    for (int i = 0; i < 197; ++i)
        namedRecords += "    <r" + QByteArray::number(i) + "\n";
    // Damage can make a record's name of any length: each is shortened in its middle.
    QByteArray longNames;
    QStringList shortNames;
    for (int i = 0; i < 6; ++i) {
        longNames += "    <N" + QByteArray(200000, 'x') + QByteArray::number(i) + "\n";
        shortNames << "N" + QString(19, 'x') + QChar(0x2026) + QString(11, 'x') + QString::number(i);
    }
    const QString kept = QDir::toNativeSeparators(settingsPath() + ".bad");
    struct Case
    {
        const char* name;
        QByteArray content;
        QString warning; // empty: none
    };
    const Case cases[] = {
        {"text between records", head + "  a & b\n" + tail, ""},
        {"200 damaged records of 198 names", head + namedRecords + tail,
         "Some settings could not be read (Logging, r0, r1, r2, r3 and 193 more) and were reset to their defaults. "
         "The old settings file was kept as \"" + kept + "\"."},
        {"six damaged records of 200,000-character names", head + longNames + tail,
         "Some settings could not be read (" + shortNames.mid(0, 5).join(", ") + " and 1 more) and were reset to "
         "their defaults. The old settings file was kept as \"" + kept + "\"."},
        {"2000 damaged records", head + QByteArray("    <UI\n").repeated(2000) + tail,
         "The settings could not be read and were reset to their defaults. The old settings file was kept as \"" + kept
             + "\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(settingsPath() + ".bad");
        writeSettings(c.content);
        LogCapture log(LogLevel::Error);
        AppSettings::Instance()->Load();
        const QStringList warnings = AppStartup::startupWarnings(QString(), {"Halvard"});
        EXPECT_EQ(warnings, c.warning.isEmpty() ? QStringList() : QStringList{c.warning});
        for (const QString& text : warnings)
            EXPECT_TRUE(log.contains("(E): " + text.toStdString()));
        for (const std::string& line : log.lines())
            EXPECT_LT(line.size(), 1000u);
        EXPECT_EQ(readFile(settingsPath() + ".bad"), c.content);
    }
    QFile::remove(settingsPath() + ".bad");
    QFile::remove(settingsPath());
    AppSettings::Instance()->Load();
}

// A data folder that cannot be written keeps neither settings nor log: said once at
// start, and logged (for a log that may be written elsewhere).
TEST_F(AppStartupWarningsTest, AReadOnlyDataFolderIsAnnouncedOnce)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    LoggingSettings* logging = AppSettings::Instance()->GetLoggingSettings();
    const QString previousLogs = logging->getLogFilePath();
    const QString logs = folder() + "/Logs";
    logging->setLogFilePath(logs);
    LogCapture log(LogLevel::Error);
    {
        test::ReadOnlyFolder readOnly(folder());
        if (!readOnly.isReadOnly())
            GTEST_SKIP() << "cannot make a folder read-only here";
        const QStringList warnings = AppStartup::startupWarnings(QString(), {"Halvard"});
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_EQ(warnings[0], "The settings cannot be saved: the folder \"" + QDir::toNativeSeparators(folder())
                                   + "\" cannot be written. Changes to the settings last only until the program ends. "
                                     "No log can be written: the folder \"" + QDir::toNativeSeparators(logs)
                                   + "\" cannot be written.");
        EXPECT_TRUE(log.contains("(E): " + warnings[0].toStdString()));
    }
    // Writable again, there is nothing to say; the probing left no file behind.
    EXPECT_EQ(AppStartup::startupWarnings(QString(), {"Halvard"}), QStringList());
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    logging->setLogFilePath(previousLogs);
}

TEST(AppStartupTest, TheProgramRefusesTwoGraphicsOptionsAndUnknownOptions)
{
    const QString program = QStringLiteral(HALVARD_BINARY_DIR "/src/Halvard");
    if (!QFile::exists(program))
        GTEST_SKIP() << "the application is not built";
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    struct Case
    {
        QStringList arguments;
        int status;
        const char* error;
    };
    for (const Case& c : {Case{{"--auto_gl", "--desktop_gl"}, 255,
                               "ERROR: Too many command line options.  pick ONE of auto_gl (default), angle_gl, "
                               "desktop_gl\n"},
                          Case{{"--angle_gl", "--desktop_gl", "--auto_gl", "--dx"}, 255, "ERROR: Too many"},
                          Case{{"--no_such_option"}, 1, "no_such_option"}}) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, c.arguments);
        ASSERT_TRUE(process.waitForFinished(60000)) << "the program did not end";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.status);
        EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains(QString::fromLatin1(c.error)));
    }
}

// The run command: without a display, or with one that does not answer, it says so
// before it builds anything; with one it builds the application and the catalogue it
// starts on, not the benchmarks, with the test command's toolchain (clang and Ninja).
// Stand-ins on the path record the calls of cmake, failing the build, which ends the
// script there, and stand for a display that answers.
TEST(RunCommandTest, ChecksTheDisplayBeforeBuildingAndBuildsOnlyTheApplicationWithClangAndNinja)
{
    QTemporaryDir stubs;
    ASSERT_TRUE(stubs.isValid());
    const QString calls = stubs.filePath("cmake-calls");
    const auto stub = [&stubs](const QString& name, const QByteArray& script) {
        QFile file(stubs.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + script);
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    };
    stub("cmake", "echo \"$*\" >> \"" + calls.toUtf8() + "\"\ncase \"$*\" in *--build*) exit 1;; esac\nexit 0\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", stubs.path() + ":" + environment.value("PATH"));
    environment.insert("HOME", stubs.path());
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "HALVARD_BUILD_DIR", "XDG_DATA_HOME"})
        environment.remove(name);
    const auto run = [&environment](QString& errors) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start("bash", {QString(HALVARD_SOURCE_DIR) + "/scripts/run.sh"});
        EXPECT_TRUE(process.waitForFinished(120000)) << "the run command did not end";
        errors = QString::fromUtf8(process.readAllStandardError());
        return process.exitCode();
    };
    const auto recorded = [&calls] {
        QFile file(calls);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                              : QStringList();
    };

    QString errors;
    EXPECT_EQ(run(errors), 1);
    EXPECT_TRUE(errors.contains("No display to show Halvard on")) << errors.toStdString();
    EXPECT_EQ(recorded().join(" / ").toStdString(), "") << "built without a display";

    // No X server listens on display 98765.
    environment.insert("DISPLAY", ":98765");
    EXPECT_EQ(run(errors), 1);
    EXPECT_TRUE(errors.contains("The display :98765 does not answer")) << errors.toStdString();
    EXPECT_EQ(recorded().join(" / ").toStdString(), "") << "built for a display that does not answer";

    // The same display with a stand-in that answers for it: the build starts. It would lay
    // afresh a build folder of the checkout that another toolchain configured.
    QFile cache(QString(HALVARD_SOURCE_DIR) + "/build/CMakeCache.txt");
    if (cache.open(QIODevice::ReadOnly)) {
        const QByteArray configured = cache.readAll();
        if (!configured.contains("CMAKE_GENERATOR:INTERNAL=Ninja\n") || !configured.contains("clang++\n"))
            GTEST_SKIP() << "the checkout's build folder was configured by another toolchain";
    }
    stub("xdpyinfo", "exit 0\n");
    EXPECT_NE(run(errors), 0);
    if (recorded().isEmpty())
        GTEST_SKIP() << "the set-up of the build did not pass here: " << errors.toStdString();
    const QStringList configures = recorded().filter("-S ");
    ASSERT_EQ(configures.size(), 1) << recorded().join(" / ").toStdString();
    const QStringList configure = configures.front().split(' ');
    for (const char* word : {"Ninja", "-DCMAKE_C_COMPILER=clang", "-DCMAKE_CXX_COMPILER=clang++"})
        EXPECT_TRUE(configure.contains(word)) << word << " in " << configures.front().toStdString();
    const QStringList builds = recorded().filter("--build");
    ASSERT_EQ(builds.size(), 1) << recorded().join(" / ").toStdString();
    const QStringList words = builds.front().split(' ');
    EXPECT_TRUE(words.contains("--target") && words.contains("Halvard")) << builds.front().toStdString();
    EXPECT_FALSE(builds.front().contains("bench")) << builds.front().toStdString();
}

// The test command runs some suites again under ThreadSanitizer, named one by one: a name
// that is no suite of the build (a suite renamed since) fails before any test runs.
TEST(RunSuitesTest, ASuiteThatIsNotThereFailsTheRunBeforeAnyTestStarts)
{
    QProcess process;
    process.start("bash", {QString(HALVARD_SOURCE_DIR) + "/scripts/run-suites.sh", HALVARD_BINARY_DIR, "views",
                           "OpenFileButtonTest", "NoSuchSuiteTest"});
    ASSERT_TRUE(process.waitForFinished(120000)) << "the command did not end";
    const QString output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 1) << output.toStdString();
    EXPECT_TRUE(output.contains("No test suite labelled views in " HALVARD_BINARY_DIR " is named NoSuchSuiteTest"))
        << output.toStdString();
    EXPECT_FALSE(output.contains("Start")) << output.toStdString();
}

} // namespace
