// The speakers tab's two views, shown and painted by the real renderer while the speaker
// adapter drives them: a faint read-only floor, two arrays, and for the one selected
// array its beam handles in the side view, whose camera looks square at the array.

#include "GlTestWidget.h"
#include "data/Nodes/ArrayNodesTestSupport.h"
#include "support/ProjectFixture.h"

#include "src/data/Nodes/QuadNode.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/Render/BeamSpeakerAdornerEntity.h"
#include "src/views/Render/BeamSpeakerEntity.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"

#include <QHBoxLayout>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace orvale {
namespace {

class SpeakerTabGlTest : public project_test::ProjectFixture
{
};

// How many pixels of the square of half-size r around p differ from the background.
int Drawn(const QImage& image, QPoint p, int r, QColor background)
{
    int n = 0;
    for (int y = p.y() - r; y <= p.y() + r; ++y)
        for (int x = p.x() - r; x <= p.x() + r; ++x)
            if (image.rect().contains(x, y) && image.pixelColor(x, y) != background)
                ++n;
    return n;
}

TEST_F(SpeakerTabGlTest, SideViewShowsTheSelectedArrayWithItsBeamHandles)
{
    ASSERT_TRUE(nodes_test::LoadSampleCatalogue());
    QWidget page;
    auto* layout = new QHBoxLayout(&page);
    auto* list = new EntitySelectionControl(TabUtil::SpeakerTab, "SpeakerTab", &page);
    list->hide();
    auto* plan = new view::VenueView3D(&page);
    auto* side = new view::VenueView3D(&page);
    layout->addWidget(plan);
    layout->addWidget(side);
    page.resize(1000, 420);
    ASSERT_TRUE(test::ShowExposed(page));

    auto* adapter = new SpeakerTabAdapter(list, &page);
    adapter->AddPlanView(plan);
    adapter->AddSideView(side);
    adapter->Clean(true);
    adapter->RegisterForSettings();

    auto floor = std::make_shared<QuadNode>("Floor", math::Vec3(-5, 12, 0), math::Vec3(25, 12, 0),
                                            math::Vec3(25, -12, 0), math::Vec3(-5, -12, 0), QColor("#336699"), 1.2,
                                            0.0);
    floor->setTransparent(true);
    root()->AddChild(floor);
    adapter->LoadSurfaces();
    auto main = nodes_test::NewArray("Main", 2);
    main->setTransform(math::Mat4::Translation(math::Vec3(0, 0, 6)) * main->transform());
    auto fill = nodes_test::NewArray("Fill", 1);
    fill->setTransform(math::Mat4::Translation(math::Vec3(0, 8, 4)) * fill->transform());
    adapter->AddNode(fill, false, true, false, ModelAdapter::GroupPos::Single);
    adapter->AddNode(main, false, true, true, ModelAdapter::GroupPos::Single);
    adapter->ModifyBeamCount(main, 2, nullptr, acoustics::BeamSteer::None, true);
    adapter->ModifyYaw(main, 0.4, true);
    adapter->ZoomToFitContents();

    plan->doRedrawIfNeeded();
    side->doRedrawIfNeeded();
    const QImage planImage = plan->grabFramebuffer();
    const QImage sideImage = side->grabFramebuffer();
    gl_test::SaveScreenshot(planImage, "speaker_tab_plan");
    gl_test::SaveScreenshot(sideImage, "speaker_tab_side");

    // The side view shows the selected array only, with its handles drawn.
    EXPECT_EQ(side->drawList().size() > 0, true);
    int arrays = 0;
    for (const auto& entity : side->drawList())
        if (std::dynamic_pointer_cast<view::BeamSpeakerEntity>(entity))
            ++arrays;
    EXPECT_EQ(arrays, 1);
    const QColor background = side->backgroundColor();
    const QPoint top = side->viewport().WorldToScreen(main->transform().TransformPoint(math::Vec3()));
    EXPECT_GT(Drawn(sideImage, top, 6, background), 0);
    std::shared_ptr<view::BeamSpeakerAdornerEntity> adorner;
    for (const auto& entity : side->drawList())
        if (auto beams = std::dynamic_pointer_cast<view::BeamSpeakerAdornerEntity>(entity))
            adorner = beams;
    ASSERT_TRUE(adorner);
    ASSERT_FALSE(adorner->topRearPt(0).IsZeroVector());
    EXPECT_GT(Drawn(sideImage, side->viewport().WorldToScreen(adorner->topRearPt(0)), 4, background), 0);
    // The unselected array shows its throw lines from its place in the plan view.
    EXPECT_GT(Drawn(planImage, plan->viewport().WorldToScreen(math::Vec3(0, 8, 4)), 6, plan->backgroundColor()), 0);
}

} // namespace
} // namespace orvale
