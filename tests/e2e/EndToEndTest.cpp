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
#include "support/DisplayTestSupport.h"

#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"

#include <QAbstractButton>
#include <QAction>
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
#include <QOpenGLWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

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
    const test::Waiting waiting(what);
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

// The levels of the SPL map by pairing type, destination and name: (x, y, z) -> dB, every level finite.
using Levels = std::map<QString, std::vector<std::array<double, 4>>>;

Levels ReadLevels(SquishCommandProcessor* automation, bool* allFinite)
{
    Levels levels;
    *allFinite = true;
    const QJsonArray pairings = Json(automation->getSplMap()).value("pairings").toArray();
    for (const QJsonValue& value : pairings) {
        const QJsonObject pairing = value.toObject();
        const QString key = pairing.value("type").toString() + "/" + pairing.value("destination").toString() + "/" +
                            pairing.value("name").toString();
        if (pairing.contains("destination"))
            levels[key];
        for (const QJsonValue& point : pairing.value("points").toArray()) {
            const QJsonObject p = point.toObject();
            const double spl = p.value("spl").toDouble(std::nan(""));
            *allFinite = *allFinite && std::isfinite(spl);
            levels[key].push_back({p.value("x").toDouble(), p.value("y").toDouble(), p.value("z").toDouble(), spl});
        }
    }
    return levels;
}

// Levels for every pairing with field points, among them a surface and the side plane,
// every one finite.
bool HasSurfaceAndSidePlaneLevels(const Levels& levels, bool finite)
{
    for (const auto& [key, points] : levels)
        if (points.empty())
            return false;
    bool surface = false;
    bool side = false;
    for (const auto& [key, points] : levels) {
        if (points.empty())
            continue;
        surface = surface || key.startsWith("Surface/");
        side = side || key.contains("/side/");
    }
    return finite && surface && side;
}

// An EASE configuration file read back: every line ends in CR LF; a line that is not
// empty is indented by three blanks per level (one level deeper at most per line) and
// is a quoted name followed by values, each after a comma and a blank.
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
    QList<QByteArray> raw = bytes.split('\n');
    raw.removeLast(); // after the last line end
    int previous = -1;
    for (int i = 0; i < raw.size(); ++i) {
        QByteArray line = raw[i];
        if (!line.endsWith('\r'))
            return ::testing::AssertionFailure() << "line " << i + 1 << " does not end with CR LF";
        line.chop(1);
        if (line.isEmpty())
            continue;
        int blanks = 0;
        while (blanks < line.size() && line[blanks] == ' ')
            ++blanks;
        if (blanks % 3 != 0 || blanks / 3 > previous + 1)
            return ::testing::AssertionFailure() << "line " << i + 1 << " is indented by " << blanks;
        static const QRegularExpression form(QStringLiteral("^\"([^\"]*)\"(?:, (.*))?$"));
        const QRegularExpressionMatch match = form.match(QString::fromUtf8(line.mid(blanks)));
        if (!match.hasMatch())
            return ::testing::AssertionFailure() << "line " << i + 1 << " is no quoted name: " << line.constData();
        EaseLine parsed;
        parsed.level = blanks / 3;
        parsed.name = match.captured(1);
        if (!match.captured(2).isEmpty())
            parsed.values = match.captured(2).split(QStringLiteral(", "));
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

// The share of near-black pixels in an area of a picture. A view drawn through its GL
// frame shows thin grey grid lines on a light ground; a picture that misses the frame
// shows the grid as heavy black lines instead.
double DarkShare(const QImage& image, const QRect& area)
{
    int dark = 0;
    int all = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x, ++all)
            dark += qGray(image.pixel(x, y)) < 40 ? 1 : 0;
    return all > 0 ? double(dark) / all : 1.0;
}

// Where a widget lies in the main window's picture.
QRect AreaIn(const QWidget* window, const QWidget* widget)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// Two lines of a project file alike: equal, or the same element whose numbers differ by
// no more than the file's six significant digits (values derived again on loading).
bool SameLine(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    static const QRegularExpression number(QStringLiteral("^(\\s*<[^>]+>)([-+0-9.eE]+)(</[^>]+>)$"));
    const QRegularExpressionMatch ma = number.match(a);
    const QRegularExpressionMatch mb = number.match(b);
    if (!ma.hasMatch() || !mb.hasMatch() || ma.captured(1) != mb.captured(1))
        return false;
    const double x = ma.captured(2).toDouble();
    const double y = mb.captured(2).toDouble();
    return std::abs(x - y) <= 1e-5 * std::max({1e-12, std::abs(x), std::abs(y)});
}

class EndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        ASSERT_FALSE(LoudspeakerNodeFactory::instance().getNames().empty())
            << "no sample catalogue in " << QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString()
            << "; the test's main copies it there from the build";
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
        // The screenshots are taken from the screen: the whole window must be on it.
        const QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr) << "no screen";
        const QSize least = window->minimumSize();
        ASSERT_TRUE(screen->geometry().width() >= least.width() && screen->geometry().height() >= least.height())
            << "the screen is " << screen->geometry().width() << " x " << screen->geometry().height()
            << " pixels, smaller than the main window's " << least.width() << " x " << least.height()
            << ": the screenshots would miss part of it; run the test on a larger screen, e.g. under "
               "xvfb-run -a -s '-screen 0 1920x1080x24'";
        {
            const test::Waiting waiting("the main window to be exposed on the display");
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 20000))
                << "gave up after 20000 ms waiting for the display to expose the main window";
        }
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

    // A page as the user sees it, kept for a look by eye, with a few pixels checked. It is
    // taken from the screen (a widget grab does not compose the views' GL frames) once
    // every GL view shown has put a frame there that was asked for here.
    QImage Screenshot(const QString& name)
    {
        const test::Waiting waiting("the screen to show the page");
        QApplication::processEvents();
        std::set<QOpenGLWidget*> drawing;
        std::vector<QMetaObject::Connection> swaps;
        for (QOpenGLWidget* view : window->findChildren<QOpenGLWidget*>()) {
            if (!view->isVisible())
                continue;
            drawing.insert(view);
            swaps.push_back(QObject::connect(view, &QOpenGLWidget::frameSwapped, view,
                                             [&drawing, view] { drawing.erase(view); }));
            view->update();
        }
        EXPECT_TRUE(WaitFor([&drawing] { return drawing.empty(); }, 20000, "a new frame of every GL view shown"));
        for (const QMetaObject::Connection& swap : swaps)
            QObject::disconnect(swap);
        QScreen* screen = QGuiApplication::primaryScreen();
        const QImage image =
            (screen != nullptr ? screen->grabWindow(window->winId()) : window->grab()).toImage();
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
            120000, "finite SPL levels on the surfaces and the side plane")
               << "; pairings with levels: " << [levels] {
                      QStringList keys;
                      for (const auto& [key, points] : *levels)
                          keys << key + ": " + QString::number(points.size());
                      return keys.join(", ").toStdString();
                  }();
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
    VenueTabAdapter* venue = window->venueTab()->adapter();
    const auto floor = Surfaces().front();
    venue->onSelectedPropertyChanged(floor->id(), Name(Id::Quad_FrontWidth), PropertyValueType::Double, 20.0);
    venue->onSelectedPropertyChanged(floor->id(), Name(Id::Quad_BackWidth), PropertyValueType::Double, 20.0);

    // Add a surface, edit its width, undo and redo through the automation object.
    window->venueTab()->onBoundPropertyChanged(BoundPropertyEvent::ValueChanged, Name(Id::Toolbar_AddEntity), true);
    ASSERT_EQ(Surfaces().size(), 2u);
    const auto added = Surfaces().back();
    const auto frontWidth = [&added] {
        const auto quad = std::static_pointer_cast<QuadNode>(added);
        const math::Vec3 d = quad->p1() - quad->p4();
        return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    };
    const double widthBefore = frontWidth();
    const int stackBefore = automation->getUndoStackSize();
    venue->onSelectedPropertyChanged(added->id(), Name(Id::Quad_FrontWidth), PropertyValueType::Double, 4.0);
    EXPECT_NEAR(frontWidth(), 4.0, 1e-9);
    EXPECT_EQ(automation->getUndoStackSize(), stackBefore + 1);
    ASSERT_TRUE(Invoke("undo"));
    EXPECT_NEAR(frontWidth(), widthBefore, 1e-9) << "undo restores the width";
    ASSERT_TRUE(Invoke("redo"));
    EXPECT_NEAR(frontWidth(), 4.0, 1e-9) << "redo applies the width again";
    const QImage venuePage = Screenshot("venue");
    const QRect venuePlan = AreaIn(window.get(), window->venueTab()->planView());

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
    const QRect speakerPlan = AreaIn(window.get(), speakers->planView());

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
    if (qEnvironmentVariableIsSet("HALVARD_SCREENSHOT_DIR"))
        QFile::copy(saved, qEnvironmentVariable("HALVARD_SCREENSHOT_DIR") + "/e2e-project.at");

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
    EXPECT_NEAR(Array()->steering(0), 5 * kDeg, 1e-6);
    const QString resaved = temp.filePath("Again.at");
    ASSERT_TRUE(ProjectDefinition::instance()->Save(resaved));
    QFile resavedFile(resaved);
    ASSERT_TRUE(resavedFile.open(QIODevice::ReadOnly));
    const QStringList before = QString::fromUtf8(savedBytes).split('\n');
    const QStringList after = QString::fromUtf8(resavedFile.readAll()).split('\n');
    QStringList differences;
    for (int i = 0; i < std::max(before.size(), after.size()); ++i)
        if (!SameLine(before.value(i), after.value(i)))
            differences << before.value(i).trimmed() + "  ->  " + after.value(i).trimmed();
    EXPECT_TRUE(differences.isEmpty()) << "the reopened project writes another tree:\n"
                                       << differences.join('\n').toStdString();

    ClickTab("buttonSpeakerTab");
    Levels reopened;
    ASSERT_TRUE(Recalculate(&reopened));
    const auto keys = [](const Levels& levels) {
        QStringList names;
        for (const auto& [key, points] : levels)
            names << key;
        return names.join(", ").toStdString();
    };
    ASSERT_EQ(keys(reopened), keys(computed));
    for (const auto& [key, points] : computed) {
        SCOPED_TRACE(key.toStdString());
        ASSERT_EQ(reopened[key].size(), points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(reopened[key][i][std::size_t(k)], points[i][std::size_t(k)], 1e-3);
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
    EXPECT_EQ(lines.front().name, "GLC");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1].name, "Format");
    EXPECT_EQ(lines[1].values, QStringList{"\"GLL Configuration\""});
    EXPECT_EQ(lines[2].name, "FormatVersion");

    // The bill of materials on the clipboard.
    ClickTab("buttonBomTab");
    ASSERT_EQ(window->getTabIndex(), 3);
    QGuiApplication::clipboard()->clear();
    auto* copy = window->bomTab()->findChild<QAbstractButton*>("buttonCopy");
    ASSERT_NE(copy, nullptr);
    QTest::mouseClick(copy, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([] { return !QGuiApplication::clipboard()->text().isEmpty(); }, 5000, "the clipboard text"));
    // One line per part: name, part number, description and count, tab-separated; the
    // array's modules (its children) counted on the module's line.
    const QString clip = QGuiApplication::clipboard()->text();
    const std::size_t modules = Array()->children().size();
    ASSERT_GE(modules, 1u);
    const QRegularExpression moduleLine(QStringLiteral("\n[^\t\n]+\t[^\t\n]+\t[^\t\n]*\t%1\n").arg(modules));
    EXPECT_TRUE(clip.contains(moduleLine)) << clip.toStdString();
    const QImage report = Screenshot("report");

    // A few pixels: the tab bar above every editing page differs from the page below it,
    // and each page has more than one colour.
    for (const QImage* page : {&venuePage, &speakerPage, &report}) {
        EXPECT_TRUE(Varied(*page, QRect(0, 0, page->width() - 1, 60)));
        EXPECT_TRUE(Varied(*page, QRect(0, 70, page->width() - 1, page->height() - 71)));
    }
    EXPECT_NE(venuePage, speakerPage);
    // The plan views as drawn: their GL frames are in the pictures.
    EXPECT_LT(DarkShare(venuePage, venuePlan), 0.02) << "venue plan view";
    EXPECT_LT(DarkShare(speakerPage, speakerPlan), 0.02) << "speakers plan view";
}

} // namespace
