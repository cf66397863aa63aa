// The venue and speakers/analysis tab pages shown in a real window with a venue (a floor)
// and a beam-steering array: a screenshot of each (saved with HALVARD_SCREENSHOT_DIR)
// checked by a few pixels (grid lines, the floor's fill, the SPL colours in the speakers
// tab's plan view and on the colour bar), Ctrl+Z on a shown tab undoing exactly one of
// two edits, also while a property field that has just committed keeps the focus, an
// array's comment read back from a project file shown in the panel, every editor of a
// locked surface disabled, fields showing the value in force as soon as Return commits
// them, and the speakers tab's array panel shown whole beside usable views on a laptop's
// screen.
#include "GlTestWidget.h"
#include "data/Nodes/ArrayNodesTestSupport.h"
#include "data/Nodes/SampleCatalogueSupport.h"
#include "support/ProjectFixture.h"

#include "acoustics/engine/FieldPointsData.h"
#include "src/data/Field/FieldChunk.h"
#include "src/data/Field/FieldManager.h"
#include "src/data/Field/FieldMessage.h"
#include "src/data/Nodes/BeamSpeakerClusterNode.h"
#include "src/data/Nodes/QuadNode.h"
#include "src/data/Settings/AppSettings.h"
#include "src/data/Spl/SplColorAdapter.h"
#include "src/views/Adapters/AppThemeAdapter.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Adapters/VenueTabAdapter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/LineEditPropertyImpl.h"
#include "src/views/GridControl/MyLineEdit.h"
#include "src/views/Render/FieldEntity.h"
#include "src/views/Render/GridEntity.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Render/Viewport.h"
#include "src/views/Tabs/Speaker/BeamSpeakerPropertiesControl.h"
#include "src/views/Tabs/Speaker/SPLVerticalRangeSliderWidget.h"
#include "src/views/GridControl/PropertyFieldId.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionData.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTab.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"
#include "src/views/Tabs/Venue/SurfacePropertiesControl.h"
#include "src/views/Tabs/Venue/VenueTab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <map>

namespace orvale {
namespace {

using math::Vec3;

constexpr double kFieldLevel = 100.0;

// Turns the event loop until the window is exposed and the views have painted.
::testing::AssertionResult ShowAndSettle(QWidget& page, const QSize& size = QSize(1260, 860))
{
    page.resize(size);
    page.show();
    QApplication::setActiveWindow(&page);
    const ::testing::AssertionResult exposed = test::ShowExposed(page);
    gl_test::Settle("the views to paint");
    return exposed;
}

// Brings the views up to date and grabs them; the page's picture is saved.
QImage GrabView(view::VenueView3D* view)
{
    view->doRedrawIfNeeded();
    return view->grabFramebuffer();
}

// Ctrl+Z in the page, typed into the focused widget; a shortcut clicks its button after
// a short delay, so wait for the undo (bounded) and a little longer for a second one that
// must not come.
::testing::AssertionResult PressUndo(QWidget& page)
{
    const int before = CommandProcessor::Instance()->GetUndoStack()->index();
    QWidget* focused = QApplication::focusWidget();
    QTest::keySequence(focused != nullptr ? focused : &page, QKeySequence(QKeySequence::Undo));
    {
        const test::Waiting waiting("Ctrl+Z to undo an edit");
        if (!QTest::qWaitFor([before] { return CommandProcessor::Instance()->GetUndoStack()->index() != before; },
                             1000))
            return ::testing::AssertionFailure()
                   << "gave up after 1000 ms waiting for Ctrl+Z to undo an edit (undo index still " << before
                   << "; the page had " << (page.isActiveWindow() ? "" : "not ") << "the focus)";
    }
    const test::Waiting waiting("a second undo that must not come");
    QTest::qWait(250);
    return ::testing::AssertionSuccess();
}

using gl_test::WindowPicture;

int Gray(const QColor& c)
{
    return qGray(c.rgb());
}

bool Near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Along one pixel row of the grid area, the most frequent colour (the background) and
// the number of pixels that stand out from it by more than 20 grey levels (grid lines).
std::pair<QColor, int> RowProfile(const QImage& image, int y, int left, int right)
{
    std::map<QRgb, int> counts;
    for (int x = left; x <= right; ++x)
        ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (const auto& [rgb, count] : counts)
        if (count > most)
        {
            most = count;
            background = rgb;
        }
    int lines = 0;
    for (int x = left; x <= right; ++x)
        lines += std::abs(qGray(image.pixel(x, y)) - qGray(background)) > 20 ? 1 : 0;
    return {QColor(background), lines};
}

std::shared_ptr<QuadNode> Floor(const std::string& name)
{
    // 12 m by 8 m at the origin, 1.2 m ear height, no rotation.
    return std::make_shared<QuadNode>(name, Vec3(0, 4, 0), Vec3(12, 4, 0), Vec3(12, -4, 0), Vec3(0, -4, 0),
                                      QColor("#336699"), 1.2, 0.0);
}

// A uniform SPL layer over the floor at one level, coloured as the SPL adapter colours.
std::shared_ptr<view::FieldEntity> Layer(const SplColorAdapter& scale)
{
    auto field = std::make_shared<view::FieldEntity>("SPL");
    const int nx = 7;
    const int ny = 5;
    std::vector<int> u;
    std::vector<int> v;
    for (int k = 0; k < nx * ny; ++k)
    {
        field->points_.push_back(Vec3(1.0 + (k % nx) * 1.5, -3.0 + (k / nx) * 1.5, 0.01));
        u.push_back(k % nx);
        v.push_back(k / nx);
    }
    for (int r = 0; r + 1 < ny; ++r)
        for (int c = 0; c + 1 < nx; ++c)
        {
            const int p = r * nx + c;
            field->triangles_.push_back({p, p + 1, p + nx + 1});
            field->triangles_.push_back({p + nx + 1, p + nx, p});
        }
    field->SetTextureInfo(u, v, nx, ny);
    field->geometryDirty_ = true;
    field->SetSplValues(std::vector<double>(static_cast<std::size_t>(nx * ny), kFieldLevel), scale.low(),
                        scale.high(), [scale](double spl) { return scale.GetColor(spl); });
    return field;
}

// A result set of one level for every point, as the engine side hands it in.
class UniformLevels : public acoustics::DataSet
{
public:
    UniformLevels(std::size_t points, double level) : m_points(points), m_level(level) {}
    void GetSPL(LevelList& levels, acoustics::Bandwidth, double) override
    {
        for (std::size_t i = 0; i < m_points; ++i)
            levels.emplace_back(i, m_level);
    }
    void GetMinMax(double& minimum, double& maximum) const override
    {
        minimum = m_level;
        maximum = m_level;
    }

private:
    std::size_t m_points;
    double m_level;
};

// The surface's SPL pairing as it stands now (a copy), or an empty one.
SplAdapter::Pairing PairingOf(const SplAdapter& spl, const std::shared_ptr<Node>& node)
{
    for (const auto& pairing : spl.pairings())
        if (pairing.node == node)
            return pairing;
    return {};
}

// The window as the X server shows it once the views' latest frames have reached it.
QImage SettledWindowPicture(QWidget& page)
{
    gl_test::Settle("the views' latest frames");
    return WindowPicture(page);
}

// Levels for the surface's last grid, handed in as the engine side does once its grid
// has been sent; the adapter's next ticks paint them. False when the grid never went out
// or the layer was not painted.
::testing::AssertionResult DeliverLevels(SplAdapter& spl, const std::shared_ptr<Node>& node, double level)
{
    const test::Waiting waiting("the SPL layer to be painted");
    const auto sent = [&] {
        const auto pairing = PairingOf(spl, node);
        return pairing.chunk && pairing.sentIndex > pairing.requestedIndex;
    };
    if (!QTest::qWaitFor(sent, 10000))
        return ::testing::AssertionFailure() << "the surface's grid was never sent";
    const auto chunk = PairingOf(spl, node).chunk;
    std::shared_ptr<acoustics::FieldPointsData> results;
    {
        std::lock_guard<std::recursive_timed_mutex> guard(chunk->lock);
        results = std::make_shared<acoustics::FieldPointsData>(chunk->points);
        results->setDataSet(std::make_shared<UniformLevels>(chunk->points.getNumPoints(), level));
    }
    chunk->SetData(results);
    spl.engineMessenger()->PostFieldMessage(field::FieldMessage::Recalculate, {chunk});
    const auto painted = [&] {
        const auto pairing = PairingOf(spl, node);
        return pairing.entity && pairing.entity->visible() && pairing.renderedIndex > pairing.receivedIndex &&
               pairing.receivedIndex > pairing.changedIndex;
    };
    if (!QTest::qWaitFor(painted, 10000))
        return ::testing::AssertionFailure() << "the levels were never painted";
    return ::testing::AssertionSuccess();
}

class TabPagesGlTest : public project_test::ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        ASSERT_TRUE(nodes_test::LoadSampleCatalogue());
        QLocale c(QLocale::C);
        c.setNumberOptions(QLocale::OmitGroupSeparator);
        QLocale::setDefault(c);
        AppSettings::Instance()->GetUiSettings()->setTheme(UiTypes::Day);
        AppSettings::Instance()->GetUnitSettings()->setMeasurementUnits(UnitSettings::Metric);
        // The application's style sheet, as start-up sets it.
        m_font = QApplication::font();
        AppThemeAdapter::instance()->configure(qApp);
    }

    void TearDown() override
    {
        AppThemeAdapter::instance()->unconfigure();
        qApp->setStyleSheet(QString());
        QApplication::setFont(m_font);
        ProjectFixture::TearDown();
    }

    // The page and its adapter take the theme, as the main window registers them.
    template <typename Page>
    static void ApplyTheme(Page& page, UiTypes::UiTheme theme)
    {
        page.onAppThemeChanged(theme);
        page.adapter()->onAppThemeChanged(theme);
    }

    // The page in the light theme with its toolbars at the top.
    template <typename Page>
    static void DayThemeToolbarsAtTop(Page& page)
    {
        ApplyTheme(page, UiTypes::Day);
        page.onToolbarPositionChanged(UiTypes::Top);
    }

    // Shows the page, fits its plan view to the contents and selects the node, as a click
    // in the list would. False when the views got no OpenGL context.
    template <typename Page>
    static ::testing::AssertionResult ShowAndSelect(Page& page, const std::shared_ptr<Node>& node)
    {
        const ::testing::AssertionResult shown = ShowAndSettle(page);
        if (!shown)
            return shown;
        if (page.planView()->context() == nullptr || !page.planView()->context()->isValid())
            return ::testing::AssertionFailure() << "no OpenGL context";
        page.adapter()->ZoomToFitContents();
        page.adapter()->ChangeEntitySelection(true, {page.adapter()->FirstEntity(node->id())}, true, false);
        return ShowAndSettle(page);
    }

    // The tab and the SPL adapter wired as the main window wires them.
    static void WireSpl(SpeakerAnalysisTab& tab, SplAdapter& spl)
    {
        tab.splPanel()->setPropertyEventListener(&spl);
        tab.adapter()->setSplAdapter(&spl);
        QObject::connect(&spl, &SplAdapter::EntityUpdate, tab.adapter(), &SpeakerTabAdapter::SplEntityUpdate);
        spl.FillUIPanel();
    }

    static QUndoStack* stack() { return CommandProcessor::Instance()->GetUndoStack(); }

    QFont m_font;
};

TEST_F(TabPagesGlTest, VenueTabShowsTheGridAndTheFloorAndUndoesOnceOnCtrlZ)
{
    VenueTab tab;
    DayThemeToolbarsAtTop(tab);
    const auto floor = Floor("Floor");
    tab.adapter()->AddNode(floor, false, true, false, ModelAdapter::GroupPos::Single);
    auto array = nodes_test::NewArray("Array", 3);
    array->setTransform(math::Mat4::Translation(Vec3(-2, 0, 3)) * array->transform());
    root()->AddChild(array);
    tab.adapter()->handleSpeakersChanged();
    ASSERT_TRUE(ShowAndSelect(tab, floor));

    const QImage plan = GrabView(tab.planView());
    GrabView(tab.sideView());
    gl_test::SaveScreenshot(WindowPicture(tab), "venue_tab");
    gl_test::SaveScreenshot(plan, "venue_tab_plan_view");

    // The floor's centre shows its blue fill; the grid area outside it its lines.
    view::Viewport& viewport = tab.planView()->viewport();
    // Surfaces are filled in grey in the views; their colour marks the list entry.
    const QColor fill = plan.pixelColor(viewport.WorldToScreen(Vec3(6, 1.3, 0)));
    EXPECT_EQ(fill, QColor(128, 128, 128)) << "floor fill " << fill.name().toStdString();
    const QRect grid = tab.planView()->grid()->gridScreenRect();
    ASSERT_GT(grid.width(), 100);
    const int emptyRow = std::min(grid.bottom() - 3, viewport.WorldToScreen(Vec3(0, -4, 0)).y() + 12);
    const auto [background, lines] = RowProfile(plan, emptyRow, grid.left() + 2, grid.right() - 2);
    EXPECT_GE(lines, 2) << "grid lines on the row, background " << background.name().toStdString();
    EXPECT_NE(Gray(fill), Gray(background));

    // Two recorded panel edits, then Ctrl+Z in the shown tab takes back the last alone.
    stack()->clear();
    tab.surfacePanel()->findProperty("Quad_P0Z")->setBoundValue(1.0, true);
    tab.surfacePanel()->findProperty("Quad_P0Z")->setBoundValue(2.0, true);
    ASSERT_EQ(stack()->index(), 2);
    tab.planView()->setFocus();
    ASSERT_TRUE(PressUndo(tab));
    EXPECT_EQ(stack()->index(), 1);
    EXPECT_NEAR(floor->transform().TransformPoint(Vec3(0, 4, 0)).z, 1.0, 1e-9);
}

TEST_F(TabPagesGlTest, SpeakersTabShowsTheSplColoursAndUndoesOnceOnCtrlZ)
{
    SpeakerAnalysisTab tab;
    SplAdapter spl(tab.splPanel(), &tab);
    WireSpl(tab, spl);
    DayThemeToolbarsAtTop(tab);

    root()->AddChild(Floor("Floor"));
    tab.adapter()->handleSurfacesChanged();
    auto array = nodes_test::NewArray("Array", 3);
    array->setTransform(math::Mat4::Translation(Vec3(-2, 0, 3)) * array->transform());
    tab.adapter()->AddNode(array, false, true, false, ModelAdapter::GroupPos::Single);
    const SplColorAdapter scale(SplColorAdapter::kHueRamp, tab.colorBar()->lowValue(), tab.colorBar()->highValue());
    tab.adapter()->SplEntityUpdate(false, true, Layer(scale));
    ASSERT_TRUE(ShowAndSelect(tab, array));

    const QImage plan = GrabView(tab.planView());
    GrabView(tab.sideView());
    gl_test::SaveScreenshot(WindowPicture(tab), "speakers_tab");
    gl_test::SaveScreenshot(plan, "speakers_tab_plan_view");

    // The SPL layer over the floor in the colour of its level.
    const QColor expected = scale.GetColor(kFieldLevel);
    const QColor shown = plan.pixelColor(tab.planView()->viewport().WorldToScreen(Vec3(6, 0.75, 0)));
    EXPECT_TRUE(Near(shown, expected, 6)) << shown.name().toStdString() << " for " << expected.name().toStdString();

    // The colour bar's gradient covers its whole width: at the row of a level, both
    // edge columns show that level's colour.
    SPLVerticalRangeSliderWidget* bar = tab.colorBar();
    const QImage barImage = bar->grab().toImage();
    gl_test::SaveScreenshot(barImage, "speakers_colour_bar");
    const double level = (bar->lowValue() + bar->highValue()) / 2.0 + 2.0;
    const int row = static_cast<int>(bar->SPLToHeight(level) * barImage.devicePixelRatio());
    const QColor barColour = scale.GetColor(level);
    for (const int x : {1, barImage.width() - 2})
        EXPECT_TRUE(Near(barImage.pixelColor(x, row), barColour, 40))
            << "column " << x << ": " << barImage.pixelColor(x, row).name().toStdString() << " for "
            << barColour.name().toStdString();

    // Two recorded gain edits, then Ctrl+Z in the shown tab takes back the last alone.
    stack()->clear();
    const double gain = array->clusterGain();
    tab.arrayPanel()->findProperty("Cluster_Gain")->setBoundValue(gain - 2.0, true);
    tab.arrayPanel()->findProperty("Cluster_Gain")->setBoundValue(gain - 4.0, true);
    ASSERT_EQ(stack()->index(), 2);
    tab.planView()->setFocus();
    ASSERT_TRUE(PressUndo(tab));
    EXPECT_EQ(stack()->index(), 1);
    EXPECT_NEAR(array->clusterGain(), gain - 2.0, 1e-9);

    tab.adapter()->setSplAdapter(nullptr);
}

// With automatic calculation on, a surface moved away from its map shows its plain fill
// until the levels of its new grid come: the old map is never drawn at the old place.
TEST_F(TabPagesGlTest, SpeakersTabShowsAMovedSurfacesMapOnlyWhereTheSurfaceIs)
{
    SpeakerAnalysisTab tab;
    SplAdapter spl(tab.splPanel(), &tab);
    WireSpl(tab, spl);
    spl.SetAutoAdjustRange(false);
    spl.SetSplRange(70.0, 110.0);
    spl.SetAutoCalculate(true);
    DayThemeToolbarsAtTop(tab);

    const auto floor = Floor("Floor");
    root()->AddChild(floor);
    tab.adapter()->handleSurfacesChanged();
    spl.VenueChanged(VenueNodeAdded, floor);
    auto array = nodes_test::NewArray("Array", 3);
    array->setTransform(math::Mat4::Translation(Vec3(-2, 0, 3)) * array->transform());
    tab.adapter()->AddNode(array, false, true, false, ModelAdapter::GroupPos::Single);
    ASSERT_TRUE(DeliverLevels(spl, floor, kFieldLevel));

    // The floor's old place [0, 12] and its new one [8, 20] along x, both in sight.
    floor->setTransform(math::Mat4::Translation(Vec3(8, 0, 0)));
    tab.adapter()->handleSurfacesChanged();
    ASSERT_TRUE(ShowAndSelect(tab, array));
    floor->setTransform(math::Mat4::Identity());
    tab.adapter()->handleSurfacesChanged();
    view::Viewport& viewport = tab.planView()->viewport();
    const QPoint oldPlace = viewport.WorldToScreen(Vec3(4.3, 1.3, 0));
    const QPoint newPlace = viewport.WorldToScreen(Vec3(16.3, 1.3, 0));
    const QColor map = spl.colorAdapter().GetColor(kFieldLevel);
    QImage plan = GrabView(tab.planView());
    gl_test::SaveScreenshot(SettledWindowPicture(tab), "moved_surface_1_mapped");
    gl_test::SaveScreenshot(plan, "moved_surface_1_mapped_plan_view");
    EXPECT_TRUE(Near(plan.pixelColor(oldPlace), map, 8)) << plan.pixelColor(oldPlace).name().toStdString();
    const QColor empty = plan.pixelColor(newPlace);
    EXPECT_FALSE(Near(empty, map, 8)) << empty.name().toStdString();

    // Moved: the old place is empty floor again, the new place shows the surface's fill.
    floor->setTransform(math::Mat4::Translation(Vec3(8, 0, 0)));
    tab.adapter()->handleSurfacesChanged();
    spl.VenueChanged(VenueNodeChanged, floor);
    plan = GrabView(tab.planView());
    gl_test::SaveScreenshot(SettledWindowPicture(tab), "moved_surface_2_moved");
    gl_test::SaveScreenshot(plan, "moved_surface_2_moved_plan_view");
    EXPECT_TRUE(Near(plan.pixelColor(oldPlace), empty, 4))
        << plan.pixelColor(oldPlace).name().toStdString() << " where the floor was, " << empty.name().toStdString()
        << " on empty ground";
    EXPECT_FALSE(Near(plan.pixelColor(newPlace), map, 8)) << plan.pixelColor(newPlace).name().toStdString();
    const QColor fill = plan.pixelColor(newPlace);

    // The new levels: the map at the new place only.
    ASSERT_TRUE(DeliverLevels(spl, floor, kFieldLevel));
    plan = GrabView(tab.planView());
    gl_test::SaveScreenshot(SettledWindowPicture(tab), "moved_surface_3_new_levels");
    gl_test::SaveScreenshot(plan, "moved_surface_3_new_levels_plan_view");
    EXPECT_TRUE(Near(plan.pixelColor(newPlace), map, 8)) << plan.pixelColor(newPlace).name().toStdString();
    EXPECT_TRUE(Near(plan.pixelColor(oldPlace), empty, 4)) << plan.pixelColor(oldPlace).name().toStdString();
    EXPECT_FALSE(Near(fill, map, 8));

    tab.adapter()->setSplAdapter(nullptr);
}

// Venue tab, floor selected: 500 typed into Back width and Return commit one step (held
// at the 300 m limit) and leave the field focused; Ctrl+Z then takes the step back.
TEST_F(TabPagesGlTest, VenueTabUndoesACommittedFieldEditWhileTheFieldKeepsTheFocus)
{
    VenueTab tab;
    DayThemeToolbarsAtTop(tab);
    const auto floor = Floor("Floor");
    tab.adapter()->AddNode(floor, false, true, false, ModelAdapter::GroupPos::Single);
    ASSERT_TRUE(ShowAndSelect(tab, floor));
    stack()->clear();
    const auto backWidth = [&floor] { return floor->p2().Distance(floor->p3()); };
    ASSERT_DOUBLE_EQ(backWidth(), 8.0);

    auto* field = qobject_cast<LineEditPropertyImpl*>(tab.surfacePanel()->findProperty("Quad_BackWidth")->getWidget());
    ASSERT_NE(field, nullptr);
    MyLineEdit* edit = field->getLineEditRef();
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(ShowAndSettle(tab)); // focus-in selects the whole number
    QTest::keyClicks(edit, "500");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(ShowAndSettle(tab));
    ASSERT_EQ(stack()->index(), 1);
    EXPECT_DOUBLE_EQ(backWidth(), 300.0);
    ASSERT_TRUE(edit->hasFocus());
    gl_test::SaveScreenshot(WindowPicture(tab), "venue_tab_back_width_committed");

    ASSERT_TRUE(PressUndo(tab));
    ASSERT_TRUE(ShowAndSettle(tab));
    EXPECT_EQ(stack()->index(), 0);
    EXPECT_DOUBLE_EQ(backWidth(), 8.0);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_DOUBLE_EQ(field->boundValue().toDouble(), 8.0);
    gl_test::SaveScreenshot(WindowPicture(tab), "venue_tab_back_width_undone");
}

// Venue tab, a surface turned by 0 degrees locked from its list row and then selected
// alone in the list: every editor of the surface panel is disabled, the corner points
// too, so 21 typed at P1 X goes nowhere.
TEST_F(TabPagesGlTest, VenueTabDisablesEveryEditorOfALockedSurface)
{
    VenueTab tab;
    DayThemeToolbarsAtTop(tab);
    const auto floor = Floor("Floor");
    tab.adapter()->AddNode(floor, false, true, false, ModelAdapter::GroupPos::Single);
    ASSERT_TRUE(ShowAndSettle(tab));
    EntitySelectionControl* list = tab.entityList();
    EntitySelectionData* row = list->findRowData(list->findRowIndex(floor->id()));
    ASSERT_NE(row, nullptr);
    auto* lock = row->getLockedWidget()->findChild<QAbstractButton*>();
    ASSERT_NE(lock, nullptr);
    QTest::mouseClick(lock, Qt::LeftButton);
    ASSERT_TRUE(floor->locked());
    const QRect name = list->visualItemRect(list->item(list->findRowIndex(floor->id()), 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, name.center());
    ASSERT_TRUE(ShowAndSettle(tab));
    ASSERT_FALSE(list->selectedItems().isEmpty());
    gl_test::SaveScreenshot(WindowPicture(tab), "venue_tab_locked_surface");

    for (int id = PropertyFieldId::Quad_P0X; id <= PropertyFieldId::Quad_P4Z; ++id) {
        const QString field = PropertyFieldId::ItemString(static_cast<PropertyFieldId::FieldId>(id));
        BindableProperty* property = tab.surfacePanel()->findProperty(field);
        ASSERT_NE(property, nullptr) << field.toStdString();
        EXPECT_FALSE(property->getWidget()->isEnabled()) << field.toStdString();
    }
    auto* p1x = qobject_cast<LineEditPropertyImpl*>(tab.surfacePanel()->findProperty("Quad_P1X")->getWidget());
    ASSERT_NE(p1x, nullptr);
    const QString before = p1x->getLineEditRef()->text();
    QTest::mouseClick(p1x->getLineEditRef(), Qt::LeftButton);
    QTest::keyClicks(p1x->getLineEditRef(), "21");
    QTest::keyClick(p1x->getLineEditRef(), Qt::Key_Return);
    ASSERT_TRUE(ShowAndSettle(tab));
    EXPECT_FALSE(p1x->boundPropertyFocus());
    EXPECT_EQ(p1x->getLineEditRef()->text().toStdString(), before.toStdString());
    EXPECT_EQ(stack()->count(), 1); // the lock
}

// Speakers tab, an array at X 0.2 m: "1,5" typed into X and Return show the array's X at
// once, and a steering of 35 degrees, held at the beam's 20, shows 20 at once.
TEST_F(TabPagesGlTest, SpeakersTabFieldsShowTheValueInForceOnReturn)
{
    SpeakerAnalysisTab tab;
    DayThemeToolbarsAtTop(tab);
    root()->AddChild(Floor("Floor"));
    tab.adapter()->handleSurfacesChanged();
    auto array = nodes_test::NewArray("Array", 3);
    array->setTransform(math::Mat4::Translation(Vec3(0.2, 0, 3)) * array->transform());
    tab.adapter()->AddNode(array, false, true, false, ModelAdapter::GroupPos::Single);
    ASSERT_TRUE(ShowAndSelect(tab, array));
    stack()->clear();

    const auto typeAndReturn = [&tab](const char* name, const char* text) {
        auto* field = qobject_cast<LineEditPropertyImpl*>(tab.arrayPanel()->findProperty(name)->getWidget());
        EXPECT_NE(field, nullptr);
        if (field == nullptr)
            return QString();
        for (QWidget* w = field; w != nullptr; w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w))
                area->ensureWidgetVisible(field);
        QTest::mouseClick(field->getLineEditRef(), Qt::LeftButton);
        EXPECT_TRUE(ShowAndSettle(tab)); // focus-in selects the whole number
        QTest::keyClicks(field->getLineEditRef(), text);
        QTest::keyClick(field->getLineEditRef(), Qt::Key_Return);
        EXPECT_TRUE(ShowAndSettle(tab));
        EXPECT_TRUE(field->boundPropertyFocus());
        return field->getLineEditRef()->text();
    };
    EXPECT_EQ(typeAndReturn("Beam_PosX", "1,5").toStdString(), "0.2");
    gl_test::SaveScreenshot(WindowPicture(tab), "speakers_tab_x_decimal_comma_returned");
    EXPECT_EQ(typeAndReturn("Beam_SteeringAngle1", "35").toStdString(), "20");
    gl_test::SaveScreenshot(WindowPicture(tab), "speakers_tab_steering_held_returned");
    EXPECT_NEAR(array->transform().TransformPoint(Vec3()).x, 0.2, 1e-12);
    EXPECT_EQ(stack()->count(), 1); // the steering
}

// An array's comment, saved to a project file and read back, shows in the Comments box
// of the shown speakers tab when the array is selected.
TEST_F(TabPagesGlTest, SpeakersTabShowsTheCommentOfAnArrayReadBackFromItsFile)
{
    const QString note = QStringLiteral("Front fill, aimed at the bar");
    root()->AddChild(Floor("Floor"));
    auto array = nodes_test::NewArray("Array", 3);
    array->setTransform(math::Mat4::Translation(Vec3(-2, 0, 3)) * array->transform());
    array->setUserNote(note.toStdString());
    root()->AddChild(array);
    const QString file = path("comments.at");
    ASSERT_TRUE(document()->Save(file));
    project_test::ResetDocument();
    ASSERT_TRUE(document()->Load(file));
    std::shared_ptr<Node> loaded;
    for (const auto& child : root()->children())
        if (std::dynamic_pointer_cast<BeamSpeakerClusterNode>(child))
            loaded = child;
    ASSERT_TRUE(loaded);

    SpeakerAnalysisTab tab;
    DayThemeToolbarsAtTop(tab);
    tab.adapter()->LoadVenue();
    ASSERT_TRUE(ShowAndSelect(tab, loaded));
    gl_test::SaveScreenshot(WindowPicture(tab), "speakers_tab_reopened_comment");

    auto* box = qobject_cast<QPlainTextEdit*>(tab.arrayPanel()->findProperty("Beam_Comments")->getWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->toPlainText().toStdString(), note.toStdString());
    EXPECT_TRUE(box->isVisible());
}

TEST_F(TabPagesGlTest, SpeakersTabShowsTheArrayPanelWholeBesideUsableViewsOnALaptopScreen)
{
    SpeakerAnalysisTab tab;
    ApplyTheme(tab, UiTypes::Day);
    auto* area = tab.findChild<QScrollArea*>(QStringLiteral("scrollAreaSpeakerProperties"));
    ASSERT_NE(area, nullptr);
    ASSERT_NE(area->widget(), nullptr);

    // The page's size in a main window of 1366 x 768 and of 1920 x 1050 (the window's
    // margins take 20 pixels across); the views' least widths are what a user still
    // works in: a 20 m venue at about 20 pixels a metre.
    struct Case
    {
        QSize page;
        UiTypes::ToolbarPosition position;
        int leastViewWidth;
    };
    for (const Case& c : {Case{{1346, 711}, UiTypes::Top, 450}, Case{{1346, 711}, UiTypes::Right, 450},
                          Case{{1900, 991}, UiTypes::Top, 900}, Case{{1900, 991}, UiTypes::Right, 900}})
    {
        SCOPED_TRACE(testing::Message() << c.page.width() << " wide, toolbar position " << int(c.position));
        tab.onToolbarPositionChanged(c.position);
        ASSERT_TRUE(ShowAndSettle(tab, c.page));
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        EXPECT_GE(area->viewport()->width(), area->widget()->minimumSizeHint().width());
        EXPECT_GE(tab.planView()->width(), c.leastViewWidth);
        EXPECT_EQ(tab.planView()->width(), tab.sideView()->width());
    }
}

} // namespace
} // namespace orvale
