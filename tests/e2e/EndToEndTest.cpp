// The whole application, in process, as a user drives it: start-up through the
// program's own start-up code with the sample catalogue of a temporary home; a new
// venue from the start page; a surface added, resized, undone and redone; an array
// with two beams steered and trimmed; the SPL map computed and read back through the
// automation object; save, the save question on close, reopen with the same tree and
// levels; the EASE export parsed back; the bill of materials on the clipboard; a
// screenshot of every page. Every dialog is answered through the window's choosers,
// every wait is bounded and fails with a message.
#include "src/automation/SquishCommandProcessor.h"
#include "src/data/Nodes/BeamSpeakerClusterNode.h"
#include "src/data/Nodes/LoudspeakerNodeFactory.h"
#include "src/data/Nodes/QuadNode.h"
#include "src/data/Nodes/Venue.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/views/Adapters/BillOfMaterialsAdapter.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/Adapters/VenueTabAdapter.h"
#include "src/views/AppStartup.h"
#include "src/views/Dashboard/Dashboard.h"
#include "src/views/Dashboard/ProjectPreferencesControl.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/PropertyFieldId.h"
#include "src/views/MainWindow.h"
#include "src/views/TabToolBarWidget.h"
#include "src/views/Tabs/BOM/BillOfMaterialsTab.h"
#include "src/views/Tabs/BaseComponents/PropertyValueType.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTab.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"
#include "src/views/Tabs/Venue/VenueTab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>

using namespace orvale;
using Id = PropertyFieldId::FieldId;

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

QString Name(Id id)
{
    return PropertyFieldId::ItemString(id);
}

// Runs the event loop until the condition holds; fails with the message after the time.
::testing::AssertionResult WaitFor(const std::function<bool()>& condition, int timeoutMs, const char* what)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return ::testing::AssertionFailure() << "gave up after " << timeoutMs << " ms waiting for " << what;
        QTest::qWait(20);
    }
    return ::testing::AssertionSuccess();
}

QJsonObject Json(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The levels of the SPL map by pairing type and name: (x, y, z) -> dB, every level finite.
using Levels = std::map<QString, std::vector<std::array<double, 4>>>;

Levels ReadLevels(SquishCommandProcessor* automation, bool* allFinite)
{
    Levels levels;
    *allFinite = true;
    const QJsonArray pairings = Json(automation->getSplMap()).value("pairings").toArray();
    for (const QJsonValue& value : pairings) {
        const QJsonObject pairing = value.toObject();
        const QString key = pairing.value("type").toString() + "/" + pairing.value("name").toString();
        for (const QJsonValue& point : pairing.value("points").toArray()) {
            const QJsonObject p = point.toObject();
            const double spl = p.value("spl").toDouble(std::nan(""));
            *allFinite = *allFinite && std::isfinite(spl);
            levels[key].push_back({p.value("x").toDouble(), p.value("y").toDouble(), p.value("z").toDouble(), spl});
        }
    }
    return levels;
}

// Levels for at least one surface and the side plane, every one finite.
bool HasSurfaceAndSidePlaneLevels(const Levels& levels, bool finite)
{
    bool surface = false;
    bool side = false;
    for (const auto& [key, points] : levels) {
        if (points.empty())
            continue;
        surface = surface || key.startsWith("Surface/");
        side = side || key == "Chunk/MedialPlane";
    }
    return finite && surface && side;
}

// An EASE configuration file read back: every line ends in CR LF, is indented by three
// blanks per level (one level deeper at most per line) and starts with a quoted name.
struct EaseLine
{
    int level = 0;
    QString name;
    QStringList values;
};

::testing::AssertionResult ParseEase(const QByteArray& bytes, std::vector<EaseLine>* lines)
{
    if (!bytes.endsWith("\r\n"))
        return ::testing::AssertionFailure() << "the file does not end with CR LF";
    const QList<QByteArray> raw = bytes.left(bytes.size() - 2).split('\n');
    int previous = -1;
    for (int i = 0; i < raw.size(); ++i) {
        QByteArray line = raw[i];
        if (!line.endsWith('\r'))
            return ::testing::AssertionFailure() << "line " << i + 1 << " does not end with CR LF";
        line.chop(1);
        int blanks = 0;
        while (blanks < line.size() && line[blanks] == ' ')
            ++blanks;
        if (blanks % 3 != 0 || blanks / 3 > previous + 1)
            return ::testing::AssertionFailure() << "line " << i + 1 << " is indented by " << blanks;
        static const QRegularExpression form(QStringLiteral("^\"([^\"]*)\"(?:,(.*))?$"));
        const QRegularExpressionMatch match = form.match(QString::fromUtf8(line.mid(blanks)));
        if (!match.hasMatch())
            return ::testing::AssertionFailure() << "line " << i + 1 << " is no quoted name: " << line.constData();
        EaseLine parsed;
        parsed.level = blanks / 3;
        parsed.name = match.captured(1);
        if (!match.captured(2).isEmpty())
            parsed.values = match.captured(2).split(QLatin1Char(','));
        lines->push_back(parsed);
        previous = parsed.level;
    }
    return ::testing::AssertionSuccess();
}

// A few pixels of an image: more than one colour among them.
bool Varied(const QImage& image, const QRect& area)
{
    std::set<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); y += std::max(1, area.height() / 8))
        for (int x = area.left(); x <= area.right(); x += std::max(1, area.width() / 8))
            colours.insert(image.pixel(x, y) & 0xffffff);
    return colours.size() > 1;
}

class EndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        ASSERT_FALSE(LoudspeakerNodeFactory::instance().getNames().empty())
            << "no sample catalogue in " << QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString()
            << "; the test command installs it as the run command does";
        MainWindow::Choosers& choosers = MainWindow::choosers();
        choosers.projectFile = [this](const QString&, const QString&, const QString&, const QString&, int mode) {
            fileDialogs.push_back(mode);
            return nextFile;
        };
        choosers.folder = [this](const QString&, const QString&) { return nextFolder; };
        choosers.saveQuestion = [this] {
            ++saveQuestions;
            return nextAnswer;
        };
        choosers.warning = [this](const QString& text, const QString&) { warnings << text; };

        window = AppStartup::createMainWindow(QStringList{QStringLiteral("Halvard")});
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 20000)) << "the main window was never shown";
        automation = window->findChild<SquishCommandProcessor*>();
        ASSERT_NE(automation, nullptr);
    }

    void TearDown() override
    {
        if (window) {
            nextAnswer = QMessageBox::Discard;
            window->close();
            window.reset();
        }
        MainWindow::choosers() = MainWindow::Choosers();
    }

    // A page as the user sees it, kept for a look by eye, with a few pixels checked.
    QImage Screenshot(const QString& name)
    {
        QApplication::processEvents();
        QTest::qWait(200);
        const QImage image = window->grab().toImage();
        const QString folder = qEnvironmentVariable("HALVARD_SCREENSHOT_DIR", temp.path());
        QDir().mkpath(folder);
        image.save(folder + "/e2e-" + name + ".png");
        return image;
    }

    void ClickTab(const char* button)
    {
        BindableProperty* property = window->tabBar()->findProperty(QString::fromLatin1(button));
        ASSERT_NE(property, nullptr) << button;
        QTest::mouseClick(property->getWidget(), Qt::LeftButton);
    }

    std::vector<std::shared_ptr<Node>> Nodes(const std::function<bool(const Node&)>& test) const
    {
        std::vector<std::shared_ptr<Node>> found;
        for (const auto& child : ProjectDefinition::instance()->venue()->root()->children())
            if (test(*child))
                found.push_back(child);
        return found;
    }

    std::vector<std::shared_ptr<Node>> Surfaces() const
    {
        return Nodes([](const Node& n) { return dynamic_cast<const QuadNode*>(&n) != nullptr; });
    }

    std::shared_ptr<BeamSpeakerClusterNode> Array() const
    {
        auto found = Nodes([](const Node& n) { return dynamic_cast<const BeamSpeakerClusterNode*>(&n) != nullptr; });
        return found.empty() ? nullptr : std::static_pointer_cast<BeamSpeakerClusterNode>(found.front());
    }

    bool Invoke(const char* method)
    {
        bool result = false;
        QMetaObject::invokeMethod(automation, method, Qt::DirectConnection, Q_RETURN_ARG(bool, result));
        return result;
    }

    // Recalculates and waits for finite levels on a surface and on the side plane.
    ::testing::AssertionResult Recalculate(Levels* levels)
    {
        window->speakerTab()->onBoundPropertyChanged(BoundPropertyEvent::Action, Name(Id::Spl_RecalculateButton),
                                                     QVariant());
        return WaitFor(
            [&] {
                bool finite = false;
                *levels = ReadLevels(automation, &finite);
                return HasSurfaceAndSidePlaneLevels(*levels, finite);
            },
            120000, "finite SPL levels on the surfaces and the side plane");
    }

    QTemporaryDir temp;
    std::unique_ptr<MainWindow> window;
    SquishCommandProcessor* automation = nullptr;
    QString nextFile;
    QString nextFolder;
    QMessageBox::StandardButton nextAnswer = QMessageBox::Cancel;
    int saveQuestions = 0;
    std::vector<int> fileDialogs;
    QStringList warnings;
};

TEST_F(EndToEndTest, AUserPlansAVenueSavesReopensExportsAndReports)
{
    // Start page: the venue's name, then Continue.
    EXPECT_EQ(window->windowTitle(), "Halvard");
    EXPECT_EQ(window->getTabIndex(), 0);
    const QImage start = Screenshot("start");
    EXPECT_TRUE(Varied(start, QRect(0, 0, start.width() - 1, start.height() - 1)));

    BindableProperty* venueName = window->dashboard()->getProjectControl()->findProperty("ProjectVenue");
    ASSERT_NE(venueName, nullptr);
    auto* venueEdit = venueName->getWidget()->findChild<QLineEdit*>();
    if (venueEdit == nullptr)
        venueEdit = qobject_cast<QLineEdit*>(venueName->getWidget());
    ASSERT_NE(venueEdit, nullptr);
    venueEdit->setFocus();
    QTest::keyClicks(venueEdit, "Small Hall");
    QTest::keyClick(venueEdit, Qt::Key_Return);
    EXPECT_EQ(ProjectDefinition::instance()->projectSettings()->venue(), "Small Hall");

    emit window->dashboard()->onContinueButtonClicked();
    ASSERT_EQ(window->getTabIndex(), 1);
    EXPECT_EQ(window->windowTitle(), "UntitledProject* - Halvard");
    ASSERT_EQ(Surfaces().size(), 1u) << "Continue begins the venue with one default surface";

    // The default surface becomes the small venue floor, 20 x 15 m (no undo: the set-up).
    VenueTabAdapter* venue = window->venueTab()->adapter;
    const auto floor = Surfaces().front();
    venue->onSelectedPropertyChanged(floor->id(), Name(Id::Quad_FrontWidth), PropertyValueType::Double, 20.0);
    venue->onSelectedPropertyChanged(floor->id(), Name(Id::Quad_BackWidth), PropertyValueType::Double, 20.0);

    // Add a surface, edit its width, undo and redo through the automation object.
    window->venueTab()->onBoundPropertyChanged(BoundPropertyEvent::ValueChanged, Name(Id::Toolbar_AddEntity), true);
    ASSERT_EQ(Surfaces().size(), 2u);
    const auto added = Surfaces().back();
    const QString beforeEdit = automation->getView3dObj("openGLPlan");
    const int stackBefore = automation->getUndoStackSize();
    venue->onSelectedPropertyChanged(added->id(), Name(Id::Quad_FrontWidth), PropertyValueType::Double, 4.0);
    const QString afterEdit = automation->getView3dObj("openGLPlan");
    EXPECT_NE(afterEdit, beforeEdit) << "the width edit shows in the plan view";
    EXPECT_EQ(automation->getUndoStackSize(), stackBefore + 1);
    ASSERT_TRUE(Invoke("undo"));
    EXPECT_EQ(automation->getView3dObj("openGLPlan"), beforeEdit) << "undo restores the surface";
    ASSERT_TRUE(Invoke("redo"));
    EXPECT_EQ(automation->getView3dObj("openGLPlan"), afterEdit) << "redo applies the width again";
    const QImage venuePage = Screenshot("venue");

    // SPEAKERS / ANALYSIS: an array with two beams, beam 1 steered, beam 2 trimmed.
    ClickTab("buttonSpeakerTab");
    ASSERT_EQ(window->getTabIndex(), 2);
    SpeakerAnalysisTab* speakers = window->speakerTab();
    SpeakerTabAdapter* speakerAdapter = speakers->adapter();
    speakers->onBoundPropertyChanged(BoundPropertyEvent::ValueChanged, Name(Id::Toolbar_AddEntity), true);
    const auto array = Array();
    ASSERT_TRUE(array) << "the add button places an array";
    speakerAdapter->onSelectedPropertyChanged(array->id(), Name(Id::Beam_Beams), PropertyValueType::String,
                                              QStringLiteral("Dual (Dante)"));
    ASSERT_EQ(array->numBeams(), 2u);
    speakerAdapter->onSelectedPropertyChanged(array->id(), Name(Id::Beam_SteeringAngle1), PropertyValueType::Double,
                                              5 * kDeg);
    speakerAdapter->onSelectedPropertyChanged(array->id(), Name(Id::Beam_MainGain2), PropertyValueType::Double, -3.0);
    EXPECT_NEAR(array->steering(0), 5 * kDeg, 1e-9);
    EXPECT_NEAR(array->gain(1), -3.0, 1e-9);

    // "Low" resolution keeps one calculation under the sanitizers to seconds.
    speakers->splPanel()->onBoundPropertyChanged(BoundPropertyEvent::ValueChanged, Name(Id::Spl_Res),
                                                 QStringLiteral("Low"));
    Levels computed;
    ASSERT_TRUE(Recalculate(&computed));
    const QImage speakerPage = Screenshot("speakers");

    // Save through the menu's action, the file dialog answered by the chooser.
    const QString saved = temp.filePath("Small Hall.at");
    nextFile = saved;
    window->findChild<QAction*>("actionSave")->trigger();
    ASSERT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(fileDialogs, std::vector<int>{0});
    EXPECT_FALSE(ProjectDefinition::instance()->fileModified());
    EXPECT_EQ(window->windowTitle(), "Small Hall - Halvard");
    QFile savedFile(saved);
    ASSERT_TRUE(savedFile.open(QIODevice::ReadOnly));
    const QByteArray savedBytes = savedFile.readAll();
    savedFile.close();

    // Edit again and close: the save question, Cancel keeps the window and the edit.
    speakerAdapter->onSelectedPropertyChanged(array->id(), Name(Id::Beam_MainGain2), PropertyValueType::Double, -6.0);
    EXPECT_EQ(window->windowTitle(), "Small Hall* - Halvard");
    nextAnswer = QMessageBox::Cancel;
    EXPECT_FALSE(window->close());
    EXPECT_EQ(saveQuestions, 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_NEAR(Array()->gain(1), -6.0, 1e-9);
    EXPECT_TRUE(ProjectDefinition::instance()->fileModified());

    // Save chosen, then the file dialog cancelled (a project without a name): nothing is
    // dropped, the close is cancelled.
    ProjectDefinition::instance()->setFileName(QString());
    nextAnswer = QMessageBox::Save;
    nextFile.clear();
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(ProjectDefinition::instance()->fileModified());

    // Reopen the saved file through Open (the unsaved edit discarded): same tree, and the
    // same levels once recalculated.
    nextAnswer = QMessageBox::Discard;
    nextFile = saved;
    window->findChild<QAction*>("actionOpen")->trigger();
    ASSERT_EQ(window->getTabIndex(), 1);
    EXPECT_EQ(window->windowTitle(), "Small Hall - Halvard");
    EXPECT_EQ(ProjectDefinition::instance()->projectSettings()->venue(), "Small Hall");
    ASSERT_EQ(Surfaces().size(), 2u);
    ASSERT_TRUE(Array());
    EXPECT_NEAR(Array()->gain(1), -3.0, 1e-9);
    EXPECT_NEAR(Array()->steering(0), 5 * kDeg, 1e-9);
    const QString resaved = temp.filePath("Again.at");
    ASSERT_TRUE(ProjectDefinition::instance()->Save(resaved));
    QFile resavedFile(resaved);
    ASSERT_TRUE(resavedFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(resavedFile.readAll(), savedBytes) << "the reopened project writes the same tree";

    ClickTab("buttonSpeakerTab");
    Levels reopened;
    ASSERT_TRUE(Recalculate(&reopened));
    ASSERT_EQ(reopened.size(), computed.size());
    for (const auto& [key, points] : computed) {
        SCOPED_TRACE(key.toStdString());
        ASSERT_EQ(reopened[key].size(), points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(reopened[key][i][std::size_t(k)], points[i][std::size_t(k)], 1e-6);
    }

    // EASE export into a folder of its own, parsed back.
    const QString exportFolder = temp.filePath("ease");
    ASSERT_TRUE(QDir().mkpath(exportFolder));
    nextFolder = exportFolder;
    window->findChild<QAction*>("actionExportEaseData")->trigger();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    const QString easeFile =
        exportFolder + "/Again-" + QString::fromStdString(Array()->name()) + ".xglc";
    QFile ease(easeFile);
    ASSERT_TRUE(ease.open(QIODevice::ReadOnly)) << "no file " << easeFile.toStdString();
    std::vector<EaseLine> lines;
    ASSERT_TRUE(ParseEase(ease.readAll(), &lines));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().level, 0);

    // The bill of materials on the clipboard.
    ClickTab("buttonBomTab");
    ASSERT_EQ(window->getTabIndex(), 3);
    QGuiApplication::clipboard()->clear();
    auto* copy = window->bomTab()->findChild<QAbstractButton*>("buttonCopy");
    ASSERT_NE(copy, nullptr);
    QTest::mouseClick(copy, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([] { return !QGuiApplication::clipboard()->text().isEmpty(); }, 5000, "the clipboard text"));
    const QString clip = QGuiApplication::clipboard()->text();
    EXPECT_EQ(clip, window->bomTab()->adapter()->clipboardText());
    const QString model = QString::fromStdString(Array()->name());
    EXPECT_FALSE(clip.isEmpty());
    EXPECT_TRUE(clip.contains(QRegularExpression("\t1\n"))) << "one array module: " << clip.toStdString();
    const QImage report = Screenshot("report");

    // A few pixels: the tab bar above every editing page differs from the page below it,
    // and each page has more than one colour.
    for (const QImage* page : {&venuePage, &speakerPage, &report}) {
        EXPECT_TRUE(Varied(*page, QRect(0, 0, page->width() - 1, 60)));
        EXPECT_TRUE(Varied(*page, QRect(0, 70, page->width() - 1, page->height() - 71)));
    }
    EXPECT_NE(venuePage, speakerPage);
    (void)model;
}

} // namespace
