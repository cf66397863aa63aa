#pragma once

// The venue tab for the VenueTabAdapter tests: a page with the entity list, the surface
// panel attached to it, and a plan and a side view that are created but never shown,
// with the real adapter. A surface of 10 m by 10 m (front edge p1-p4 at own x = 0)
// helps most tests.

#include "ModelAdapterTestSupport.h"

#include "src/views/Adapters/VenueTabAdapter.h"
#include "src/views/Tabs/Venue/SurfacePropertiesControl.h"

#include <array>

namespace orvale::venue_test {

using adapter_test::AdapterFixture;

struct VenueTab
{
    explicit VenueTab(int width = 400, int height = 300)
    {
        page = std::make_unique<QWidget>();
        list = new EntitySelectionControl(TabUtil::VenueTab, "VenueTab", page.get());
        list->setBoundProperties(&panel);
        plan = new view::VenueView3D(page.get());
        side = new view::VenueView3D(page.get());
        for (view::VenueView3D* view : {plan, side}) {
            view->resize(width, height);
            view->viewport().Resize(width, height);
        }
        adapter = new VenueTabAdapter(list, page.get());
        adapter->AddPlanView(plan);
        adapter->AddSideView(side);
        adapter->Clean(true);
    }

    SurfacePropertiesControl panel;
    std::unique_ptr<QWidget> page;
    EntitySelectionControl* list = nullptr;
    view::VenueView3D* plan = nullptr;
    view::VenueView3D* side = nullptr;
    VenueTabAdapter* adapter = nullptr;
};

// The adapter fixture with a venue tab made for each test and dropped before the
// project goes.
class VenueTabFixture : public AdapterFixture
{
protected:
    void SetUp() override
    {
        AdapterFixture::SetUp();
        tab = std::make_unique<VenueTab>();
    }

    void TearDown() override
    {
        tab.reset();
        AdapterFixture::TearDown();
    }

    // Adds the surface to the tree (with select, as the one selected item) and keeps its
    // entity in entity.
    std::shared_ptr<QuadNode> Add(std::shared_ptr<QuadNode> node, bool select = true)
    {
        tab->adapter->AddNode(node, false, true, select, ModelAdapter::GroupPos::Single);
        entity = std::dynamic_pointer_cast<view::QuadEntity>(tab->adapter->FirstEntity(node->id()));
        EXPECT_TRUE(entity);
        return node;
    }

    std::unique_ptr<VenueTab> tab;
    std::shared_ptr<view::QuadEntity> entity;
};

// p1 (0, 5, 0), p2 (10, 5, 0), p3 (10, -5, 0), p4 (0, -5, 0), moved to at.
inline std::shared_ptr<QuadNode> MakeFloor(const std::string& name, const math::Vec3& at = math::Vec3())
{
    auto quad = std::make_shared<QuadNode>(name, math::Vec3(0, 5, 0), math::Vec3(10, 5, 0), math::Vec3(10, -5, 0),
                                           math::Vec3(0, -5, 0), QColor("#336699"), 1.2, 0.0);
    quad->setTransform(math::Mat4::Translation(at));
    return quad;
}

inline std::array<math::Vec3, 4> WorldCorners(const QuadNode& node)
{
    const math::Mat4 m = node.transform();
    return {m.TransformPoint(node.p1()), m.TransformPoint(node.p2()), m.TransformPoint(node.p3()),
            m.TransformPoint(node.p4())};
}

inline std::array<math::Vec3, 4> WorldCorners(const view::QuadEntity& entity)
{
    const math::Mat4 m = entity.transform();
    return {m.TransformPoint(entity.p1()), m.TransformPoint(entity.p2()), m.TransformPoint(entity.p3()),
            m.TransformPoint(entity.p4())};
}

inline ::testing::AssertionResult Near(const math::Vec3& a, const math::Vec3& b, double tolerance = 1e-9)
{
    if ((a - b).LengthSquared() <= tolerance * tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

} // namespace orvale::venue_test
