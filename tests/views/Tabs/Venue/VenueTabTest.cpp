// The venue tab page as a hub, built whole but not shown: the panel's opacity and the
// delete buttons follow the selection count, the panel follows the selected surface and
// its edits reach the adapter by field name as one undo step each, the link buttons are
// kept in step, the right toolbar follows the toolbar position, clear() and the theme.
#include "Adapters/VenueTabAdapterTestSupport.h"
#include "support/LogCapture.h"

#include "src/views/Adapters/VenueTabAdapter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/LineEditPropertyImpl.h"
#include "src/views/GridControl/MyLineEdit.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/ToolBarControl.h"
#include "src/views/Tabs/Venue/SurfacePropertiesControl.h"
#include "src/views/Tabs/Venue/VenueTab.h"

#include <QApplication>
#include <QFrame>
#include <QSplitter>

#include <gtest/gtest.h>

using namespace orvale;
using namespace orvale::adapter_test;

namespace {

void Settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

class VenueTabTest : public AdapterFixture
{
protected:
    void SetUp() override
    {
        AdapterFixture::SetUp();
        tab = std::make_unique<VenueTab>();
        for (view::VenueView3D* view : {tab->planView(), tab->sideView()})
        {
            view->resize(600, 400);
            view->viewport().Resize(600, 400);
        }
        Settle(); // the deferred toolbar placement
    }

    void TearDown() override
    {
        tab.reset();
        AdapterFixture::TearDown();
    }

    std::shared_ptr<QuadNode> Add(const std::string& name, const math::Vec3& at = math::Vec3())
    {
        auto node = venue_test::MakeFloor(name, at);
        tab->adapter()->AddNode(node, false, true, false, ModelAdapter::GroupPos::Single);
        return node;
    }

    void Select(const std::vector<std::shared_ptr<Node>>& nodes)
    {
        std::vector<std::shared_ptr<view::Entity>> entities;
        for (const auto& node : nodes)
            entities.push_back(tab->adapter()->FirstEntity(node->id()));
        tab->adapter()->ChangeEntitySelection(true, entities, true, false);
    }

    std::vector<ToolBarControl*> Toolbars() const
    {
        return {tab->planToolbar(), tab->sideToolbar(), tab->rightToolbar()};
    }

    template <typename T = QFrame>
    T* Child(const char* name) const
    {
        return tab->findChild<T*>(QString::fromLatin1(name));
    }

    std::unique_ptr<VenueTab> tab;
};

TEST_F(VenueTabTest, IsBuiltWithTheNamesTheShellAndTheAutomationFind)
{
    EXPECT_EQ(tab->objectName(), "tabButtonVenue");
    EXPECT_EQ(tab->planView()->objectName(), "openGLPlan");
    EXPECT_EQ(tab->sideView()->objectName(), "openGLSide");
    ASSERT_NE(tab->adapter(), nullptr);
    EXPECT_EQ(tab->adapter()->planView(), tab->planView());
    EXPECT_EQ(tab->adapter()->sideView(), tab->sideView());
    EXPECT_EQ(tab->adapter()->toolbarUpdater(), tab.get());
    EXPECT_EQ(tab->planView()->minimumWidth(), 600);
    // Every frame and splitter is flat, the header's own line excepted.
    for (const char* name : {"rightToolbarContainerFrame", "splitterHorizVenue", "splitterPropsVenue",
                             "quadSelectionContainerFrame", "planToolbarContainerFrame", "sideContainerFrame",
                             "propertiesSelectionHeaderFrame"})
        EXPECT_EQ(Child(name)->frameShape(), QFrame::NoFrame) << name;
    EXPECT_TRUE(Child("propertiesDividerLine")->isHidden());
    // The toolbars sit in their containers after the first turn of the event loop.
    EXPECT_EQ(tab->planToolbar()->getWidget()->parentWidget(), Child("planToolbarContainerFrame"));
    EXPECT_EQ(tab->rightToolbar()->getWidget()->parentWidget(), Child("rightToolbarContainerFrame"));
    EXPECT_EQ(tab->surfacePanel()->getWidget()->parentWidget(), Child<QWidget>("quadDefinitionWidget"));
}

// Opacity of the panel and the delete buttons for none, one and two selected surfaces.
TEST_F(VenueTabTest, PanelOpacityAndDeleteButtonsFollowTheSelectionCount)
{
    EXPECT_DOUBLE_EQ(tab->panelOpacity(), 0.35);
    const auto a = Add("A");
    const auto b = Add("B", math::Vec3(20, 0, 0));
    struct Case
    {
        std::vector<std::shared_ptr<Node>> selected;
        double opacity;
        bool deleteEnabled;
    };
    const Case cases[] = {{{a}, 0.9, true}, {{a, b}, 0.35, true}, {{}, 0.35, false}, {{b}, 0.9, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.selected.size());
        Select(c.selected);
        EXPECT_DOUBLE_EQ(tab->panelOpacity(), c.opacity);
        for (ToolBarControl* toolbar : Toolbars())
            EXPECT_EQ(toolbar->findProperty("Toolbar_DeleteEntity")->getWidget()->isEnabled(), c.deleteEnabled)
                << toolbar->getWidget()->objectName().toStdString();
    }
}

// The panel shows the selected surface; an edit made in the panel reaches the surface
// through the entity list and the adapter as one command, which undo takes back.
TEST_F(VenueTabTest, PanelFollowsTheSelectionAndAnEditIsOneUndoStep)
{
    const auto a = Add("A", math::Vec3(2, 3, 0));
    const auto b = Add("B", math::Vec3(30, 0, 0));
    SurfacePropertiesControl* panel = tab->surfacePanel();
    Select({a});
    ASSERT_TRUE(panel->findProperty("Quad_P0Z")->getWidget()->isEnabled());
    const double aX = panel->findProperty("Quad_P0X")->boundValue().toDouble();
    Select({b});
    const double bX = panel->findProperty("Quad_P0X")->boundValue().toDouble();
    EXPECT_NEAR(bX - aX, 28.0, 1e-9); // the two floors are 28 m apart along x

    stack()->clear();
    // The floors lie at height 0: the whole surface rises to the new height.
    panel->findProperty("Quad_P0Z")->setBoundValue(2.5, true);
    for (const math::Vec3& corner : venue_test::WorldCorners(*b))
        EXPECT_NEAR(corner.z, 2.5, 1e-9);
    ASSERT_EQ(stack()->count(), 1);
    stack()->undo();
    for (const math::Vec3& corner : venue_test::WorldCorners(*b))
        EXPECT_NEAR(corner.z, 0.0, 1e-9);
    for (const math::Vec3& corner : venue_test::WorldCorners(*a))
        EXPECT_NEAR(corner.z, 0.0, 1e-9);
}

// A click on any toolbar's link button sets all three before the adapter, which sees
// the event once, acts on it.
TEST_F(VenueTabTest, LinkButtonsAreKeptInStepAndTheAdapterSeesTheEventOnce)
{
    for (ToolBarControl* clicked : Toolbars())
    {
        for (const bool linked : {false, true})
        {
            clicked->findProperty("Toolbar_LinkViews")->setBoundValue(linked, true);
            for (ToolBarControl* toolbar : Toolbars())
                EXPECT_EQ(toolbar->findProperty("Toolbar_LinkViews")->boundValue().toBool(), linked);
            EXPECT_EQ(tab->adapter()->zoomPaired(), linked);
        }
    }
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(VenueTabTest, ValuesReachOnlyToolbarsThatBindTheName)
{
    test::LogCapture log;
    tab->updateBoundPropertyValue("Quad_P0X", 3.0);
    tab->updateBoundPropertyValue("Toolbar_SliderPlan", 40);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(tab->planToolbar()->findProperty("Toolbar_SliderPlan")->boundValue().toInt(), 40);
}

TEST_F(VenueTabTest, TheRightToolbarIsShownOnlyForTheRightPosition)
{
    QFrame* right = Child("rightToolbarContainerFrame");
    tab->onToolbarPositionChanged(UiTypes::Right);
    EXPECT_FALSE(right->isHidden());
    tab->onToolbarPositionChanged(UiTypes::Top);
    EXPECT_TRUE(right->isHidden());
}

TEST_F(VenueTabTest, ClearLinksTheViewsEmptiesTheAdapterAndBlanksThePanel)
{
    const auto a = Add("A");
    Select({a});
    tab->planToolbar()->findProperty("Toolbar_LinkViews")->setBoundValue(false, true);
    tab->clear();
    for (ToolBarControl* toolbar : Toolbars())
        EXPECT_TRUE(toolbar->findProperty("Toolbar_LinkViews")->boundValue().toBool());
    EXPECT_EQ(tab->adapter()->GetNumberSelected(), 0);
    EXPECT_EQ(tab->adapter()->FirstEntity(a->id()), nullptr);
    auto* p0x = tab->surfacePanel()->findProperty("Quad_P0X");
    EXPECT_FALSE(p0x->getWidget()->isEnabled());
    auto* editor = qobject_cast<LineEditPropertyImpl*>(p0x->getWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getLineEditRef()->text(), QString());
}

TEST_F(VenueTabTest, ThemeColoursTheSplitterHandlesAndToolbarContainers)
{
    struct Case
    {
        UiTypes::UiTheme theme;
        const char* handle;
        const char* background;
        const char* text;
    };
    for (const Case& c : {Case{UiTypes::Night, "#000000", "#242424", "#aaaaaa"},
                          Case{UiTypes::Day, "#FFFFFF", "#f3f3f3", "#575757"}})
    {
        tab->onAppThemeChanged(c.theme);
        EXPECT_EQ(tab->isLightTheme(), c.theme == UiTypes::Day);
        EXPECT_EQ(Child<QSplitter>("splitterHorizVenue")->styleSheet(),
                  QString("QSplitter::handle { background-color: %1; border: none; }").arg(c.handle));
        const QString rule = QString(" { background-color: %1; border: none; color: %2; }").arg(c.background, c.text);
        for (const char* name : {"planToolbarContainerFrame", "sideToolbarContainerFrame", "rightToolbarContainerFrame"})
            EXPECT_EQ(Child(name)->styleSheet(), "QFrame" + rule + " QPushButton" + rule + " QSlider" + rule) << name;
        EXPECT_EQ(tab->surfacePanel()->currentTheme(), c.theme);
    }
}

} // namespace

namespace {

// A container gone before the deferred placement runs: the failure is logged inside the
// timer's handler, the toolbars before it are still placed and nothing leaves the loop.
TEST_F(VenueTabTest, AFailedToolbarPlacementIsLoggedInsideTheTimer)
{
    tab.reset();
    test::LogCapture log;
    tab = std::make_unique<VenueTab>();
    delete tab->findChild<QFrame*>("sideToolbarContainerFrame");
    Settle();
    EXPECT_TRUE(log.contains("Expected resource not created or set properly"));
    EXPECT_EQ(tab->planToolbar()->getWidget()->parentWidget(), Child("planToolbarContainerFrame"));
    EXPECT_EQ(tab->rightToolbar()->getWidget()->parentWidget(), nullptr);
}

} // namespace
