// Every file the program writes, written onto a "full disk": a child process of this
// program whose files may not grow past a few hundred bytes (a file-size limit, so no
// root and no full disk is needed). Each writer keeps its old file byte for byte,
// leaves no temporary file behind and reports the failure the way it reports any
// failed write; a project that failed to save stays modified under its old name.
#include "data/Nodes/ArrayNodesTestSupport.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/ProjectFixture.h"
#include "support/UrlCatcher.h"

#include "src/data/App/OrvaleApp.h"
#include "src/data/BOMTableModel.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Settings/AppSettings.h"
#include "src/data/Settings/UiSettings.h"
#include "src/views/Adapters/BillOfMaterialsAdapter.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/MainWindow.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace orvale;

namespace {

// Less than any of the files below, each of which Qt would hold in its write buffer
// (under 16 KB) until the file is closed.
constexpr qint64 kLimit = 512;

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Hidden files are included so that a temporary file with a leading dot shows up too; sorting by
// name makes two listings comparable.
QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// One writer: makes its old file (or finds the one it made) and names it, then,
// under the limit, writes it again after a change.
struct Writer
{
    // Also the key under which the child process finds its case, so it must be unique.
    const char* name;
    std::function<QString()> prepare;
    std::function<void()> write;
    // Lines the failure logs, and the titles of the warnings the user sees, in order.
    std::vector<std::string> logged;
    QStringList warned;
    // What else must hold afterwards.
    std::function<void()> check = [] {};
};

// Replaces the dialogs and the browser by recorders, so that each writer can run without a user.
// Warnings from the replaced chooser and from real message boxes end up in the same list.
class FullDiskWriteTest : public project_test::ProjectFixture
{
protected:
    void SetUp() override
    {
        project_test::ProjectFixture::SetUp();
        ASSERT_TRUE(nodes_test::LoadSampleCatalogue());
        MainWindow::Choosers& choosers = MainWindow::choosers();
        choosers.warning = [this](const QString&, const QString& title) { warned << title; };
        // The answer is read from nextFile at the time of the call, so a case can set it later in
        // its prepare step.
        choosers.projectFile = [this](const QString&, const QString&, const QString&, const QString&, int) {
            return nextFile;
        };
        choosers.folder = [this](const QString&, const QString&) { return exportFolder; };
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "open");
    }

    void TearDown() override
    {
        // The URL handler, the choosers and the debug mode are shared by the whole process and
        // would carry over into later tests.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        MainWindow::choosers() = MainWindow::Choosers();
        OrvaleApp::Get()->debugMode = false;
        speakerPage.reset();
        bomView.reset();
        project_test::ProjectFixture::TearDown();
    }

    // Runs the action, answering (and noting) any warning box it shows.
    void AnsweringWarnings(const std::function<void()>& action)
    {
        // A modal box runs its own event loop and holds up the action until it is closed. The
        // timer keeps firing inside that loop every 10 ms, notes the title and presses OK; it ends
        // with this function.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, &poll, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                warned << box->windowTitle();
                box->button(QMessageBox::Ok)->click();
            }
        });
        poll.start();
        action();
    }

    std::vector<Writer> Writers();

    QStringList warned;
    QString nextFile;
    QString exportFolder;
    test::UrlCatcher browser;
    std::unique_ptr<QTableView> bomView;
    BillOfMaterialsAdapter* bom = nullptr;
    std::unique_ptr<QWidget> speakerPage;
    SpeakerTabAdapter* speakers = nullptr;
};

// Builds the cases without running them. The lambdas copy the locals, which are gone by the time
// they run, but reach fixture members through this, so what prepare stores in bom or speakers is
// there for write.
std::vector<Writer> FullDiskWriteTest::Writers()
{
    ProjectDefinition* project = document();
    ProjectSettings* settings = project->projectSettings();
    const QString saved = path(QStringLiteral("Hall.at"));
    // Saves the project as Hall.at, then changes the venue. The change marks the project as
    // modified and makes the next save differ from the old file, so an overwritten file would be
    // noticed.
    const auto savedProject = [=] {
        root()->AddChild(nodes_test::NewArray("Main", 1));
        settings->setVenue(QStringLiteral("Hall"));
        EXPECT_TRUE(project->Save(saved));
        settings->setVenue(QStringLiteral("Hall, changed"));
        EXPECT_TRUE(project->fileModified());
    };
    const auto stillModifiedAs = [=](const QString& name) {
        return [=] {
            EXPECT_TRUE(project->fileModified());
            EXPECT_EQ(project->fileName(), name);
        };
    };
    return {
        {"project save",
         [=] {
             savedProject();
             return saved;
         },
         [] { EXPECT_FALSE(MainWindow::fileSave()); },
         {"File failed to save", "Error writing to " + saved.toStdString()},
         {"File Save Error"},
         stillModifiedAs(saved)},
        {"project save as, onto another file",
         [=] {
             savedProject();
             // Two files are in play: the project keeps the name Hall.at, while the short file
             // planted here is the one that has to survive. The final check expects Hall.at, not
             // Other.at, as the failed save must not rename the project.
             nextFile = path(QStringLiteral("Other.at"));
             EXPECT_TRUE(WriteAll(nextFile, "<Project Version=\"1\"/>\n"));
             return nextFile;
         },
         [] { EXPECT_FALSE(MainWindow::fileSaveAs()); },
         {"File failed to save"},
         {"File Save Error"},
         stillModifiedAs(saved)},
        {"settings",
         [=] {
             UiSettings* ui = AppSettings::Instance()->GetUiSettings();
             // Switching the theme writes the settings, so this makes the old file; write switches
             // it back, which again is a change. This failure is only logged, so no warning is
             // expected.
             ui->setTheme(ui->getTheme() == UiTypes::Day ? UiTypes::Night : UiTypes::Day);
             return settingsPath();
         },
         [] {
             UiSettings* ui = AppSettings::Instance()->GetUiSettings();
             ui->setTheme(ui->getTheme() == UiTypes::Day ? UiTypes::Night : UiTypes::Day);
         },
         {"Unable to write settings file"},
         {}},
        {"EASE export",
         [=] {
             root()->AddChild(nodes_test::NewArray("Main", 0));
             exportFolder = path(QStringLiteral("export"));
             EXPECT_TRUE(QDir().mkpath(exportFolder));
             // Has to be the very name the export builds for the array Main, or the export would
             // write beside this file and leave it untouched for the wrong reason.
             const QString file = exportFolder + QStringLiteral("/UntitledProject-Main.xglc");
             EXPECT_TRUE(WriteAll(file, "\"GLC\"\r\n"));
             return file;
         },
         [] { EXPECT_FALSE(MainWindow::exportEaseData()); },
         {"Export of configuration data failed", "EASE export: writing"},
         {"Export Error"}},
        {"bill of materials preview",
         [=] {
             root()->AddChild(nodes_test::NewArray("Main", 1));
             bomView = std::make_unique<QTableView>();
             bomView->setModel(new BOMTableModel(bomView.get()));
             bom = new BillOfMaterialsAdapter(bomView.get());
             // Without the limit the first click writes the page and opens it, and the caught URL
             // tells where it lies. The new designer then changes the content for the second
             // click, which must fail without opening anything, so the count stays at 1.
             bom->buttonPreviewClicked();
             EXPECT_EQ(browser.urls.size(), 1);
             settings->setDesigner(QStringLiteral("Another designer"));
             return browser.urls.value(0).toLocalFile();
         },
         [=] { bom->buttonPreviewClicked(); },
         {"Report preview"},
         {"Failed Preview"},
         [=] { EXPECT_EQ(browser.urls.size(), 1) << "no browser for a page not written"; }},
        {"beamInfo.xml",
         [=] {
             OrvaleApp::Get()->debugMode = true;
             speakerPage = std::make_unique<QWidget>();
             auto* list = new EntitySelectionControl(TabUtil::SpeakerTab, "SpeakerTab", speakerPage.get());
             speakers = new SpeakerTabAdapter(list, speakerPage.get());
             speakers->AddPlanView(new view::VenueView3D(speakerPage.get()));
             speakers->AddSideView(new view::VenueView3D(speakerPage.get()));
             speakers->AddNode(nodes_test::NewArray("Main", 1), false, true, true, ModelAdapter::GroupPos::Single);
             const QString file = QDir(folder()).filePath(QStringLiteral("beamInfo.xml"));
             EXPECT_TRUE(WriteAll(file, "<QLA40/>\n"));
             return file;
         },
         [=] { speakers->handleSendToVTXClicked(); },
         {"Unable to write " + QDir(folder()).filePath(QStringLiteral("beamInfo.xml")).toStdString()},
         {}},
    };
}

} // namespace

// GoogleTest passes over a test with the DISABLED_ prefix unless asked to run it, so the ordinary
// run leaves it out and the parent test below names it for each child.
TEST_F(FullDiskWriteTest, DISABLED_OneWriterInAChild)
{
    const QString name = test::LimitedChildCase();
    std::vector<Writer> writers = Writers();
    const auto writer =
        std::find_if(writers.begin(), writers.end(), [&](const Writer& w) { return name == w.name; });
    ASSERT_NE(writer, writers.end()) << name.toStdString();

    const QString file = writer->prepare();
    // The expectations in prepare do not end the test by themselves; this stops it before a badly
    // prepared case is judged.
    ASSERT_FALSE(HasFailure());
    const QByteArray old = ReadAll(file);
    ASSERT_GT(old.size(), 0) << file.toStdString();
    ASSERT_LT(old.size(), 16384) << "a file Qt would keep in its write buffer";
    const QStringList files = FilesIn(QFileInfo(file).absolutePath());
    // Drops what prepare itself may have raised; the log capture likewise starts only now.
    warned.clear();

    test::LogCapture capture;
    ASSERT_TRUE(test::LimitFileSize(kLimit));
    AnsweringWarnings(writer->write);
    // Lifted before the checks, so that the test's own output and TearDown() are no longer held to
    // 512 bytes.
    ASSERT_TRUE(test::LimitFileSize(std::numeric_limits<qint64>::max()));

    const QByteArray now = ReadAll(file);
    EXPECT_TRUE(now == old) << "the old file of " << old.size() << " bytes now holds " << now.size();
    EXPECT_EQ(FilesIn(QFileInfo(file).absolutePath()), files) << "no temporary file is left behind";
    for (const std::string& line : writer->logged)
        EXPECT_TRUE(capture.contains(line)) << line;
    // Compares the whole list in order, so an extra warning fails as well; the log lines above
    // need only be contained.
    EXPECT_EQ(warned, writer->warned);
    writer->check();
}

TEST_F(FullDiskWriteTest, EveryWriterKeepsItsOldFileAndReportsTheFailure)
{
    // The file-size limit holds for a whole process, so each writer gets a child of its own. Here
    // the list serves only for its names; no prepare or write is called.
    for (const Writer& writer : Writers())
        EXPECT_TRUE(test::PassesInChild(QStringLiteral("FullDiskWriteTest.DISABLED_OneWriterInAChild"), writer.name));
}
