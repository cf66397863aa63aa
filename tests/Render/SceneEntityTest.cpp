// Surface and loudspeaker entities: hit tests computed by hand, turning and moving,
// module stacking, colours and the beams of an array.

#include "support/LogCapture.h"

#include "src/views/Render/BeamSpeakerEntity.h"
#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/QuadAdornerEntity.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Render/Viewport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

namespace orvale::view {
namespace {

using math::Vec3;
constexpr double kPi = 3.141592653589793;

// A 4 m x 2 m floor at z = 0 from the origin, rebuilt.
std::shared_ptr<QuadEntity> Floor()
{
    auto quad = std::make_shared<QuadEntity>("Floor", Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(4, 2, 0), Vec3(0, 2, 0), 1.2,
                                             0.0, QColor(255, 0, 0));
    quad->setDirty(false);
    return quad;
}

TEST(QuadEntityTest, HitsFaceAndEdgesWithinFivePixels)
{
    auto quad = Floor();
    const Vec3 down(0, 0, -1);
    // At 50 pixels per metre 4 pixels are 0.08 m, 6 pixels 0.12 m. A ray from (x, y, 10)
    // straight down meets the face at t = 10; a ray beside the edge y = 0 is nearest to
    // the edge point (x, 0, 0), 10 m below its origin horizontally offset by the gap.
    struct Case
    {
        Vec3 origin;
        bool hit;
        double t;
    };
    const Case cases[] = {
        {Vec3(1, 1, 10), true, 10.0},                        // first triangle
        {Vec3(1, 1.5, 10), true, 10.0},                      // second triangle
        {Vec3(2, 1, 10), true, 10.0},                        // on the shared diagonal
        {Vec3(2, -0.08, 10), true, std::sqrt(100 + 0.0064)}, // 4 pixels outside
        {Vec3(2, -0.12, 10), false, 0},                      // 6 pixels outside
        {Vec3(4.08, 1, 10), true, std::sqrt(100 + 0.0064)},  // 4 pixels beyond p2-p3
        {Vec3(1, 1, 5e-7), false, 0},                        // closer than 1e-6 in front: edges too far
    };
    for (const Case& c : cases) {
        const auto hit = quad->HitTest(math::Ray(c.origin, down), quad, 50.0);
        ASSERT_EQ(hit != nullptr, c.hit) << c.origin.x << "," << c.origin.y << "," << c.origin.z;
        if (hit) {
            EXPECT_NEAR(hit->t, c.t, 1e-9);
            EXPECT_EQ(hit->handleId, 1);
            EXPECT_EQ(hit->entity, quad);
            EXPECT_EQ(hit->geometry, quad->geometries().front());
        }
    }
    // Never rebuilt: no hit.
    auto fresh = std::make_shared<QuadEntity>("New", Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(4, 2, 0), Vec3(0, 2, 0), 1.0,
                                              0.0, QColor(Qt::red));
    EXPECT_EQ(fresh->HitTest(math::Ray(Vec3(1, 1, 10), down), fresh, 50.0), nullptr);
}

TEST(QuadEntityTest, TurnsAboutTheMidpointOfTheFirstAndLastCorner)
{
    auto quad = Floor();
    EXPECT_DOUBLE_EQ(quad->listenerHeight(), 1.2);
    // Pivot (0, 1): a quarter turn maps x 0..4, y 0..2 onto x -1..1, y 1..5.
    quad->setRotation(kPi / 2);
    const math::BBox box = quad->boundingBox();
    EXPECT_NEAR(box.Min().x, -1, 1e-12);
    EXPECT_NEAR(box.Max().x, 1, 1e-12);
    EXPECT_NEAR(box.Min().y, 1, 1e-12);
    EXPECT_NEAR(box.Max().y, 5, 1e-12);

    // Moving keeps the turn; the same angle again changes nothing but marks dirty.
    quad->setPosition(Vec3(10, 0, 0));
    EXPECT_NEAR(quad->boundingBox().Min().x, 9, 1e-12);
    EXPECT_DOUBLE_EQ(quad->rotation(), kPi / 2);
    quad->setDirty(false);
    const math::Mat4 before = quad->transform();
    quad->setRotation(kPi / 2);
    EXPECT_TRUE(quad->dirty());
    EXPECT_EQ(quad->transform(), before);
}

TEST(QuadEntityTest, SettersCompareAndFillFollowsTransparency)
{
    auto quad = Floor();
    int emitted = 0;
    QObject::connect(quad.get(), &QuadEntity::p2Changed, quad.get(), [&emitted] { ++emitted; });
    quad->setP2(Vec3(4, 0, 1e-16));
    EXPECT_EQ(emitted, 0);
    EXPECT_FALSE(quad->dirty());
    quad->setP2(Vec3(5, 0, 0));
    EXPECT_EQ(emitted, 1);
    EXPECT_TRUE(quad->dirty());

    for (bool transparent : {true, false}) {
        quad->setTransparent(transparent);
        quad->setDirty(false);
        auto fill = std::dynamic_pointer_cast<opengl::GeometryGL>(quad->geometries()[0]);
        auto outline = std::dynamic_pointer_cast<opengl::GeometryGL>(quad->geometries()[1]);
        EXPECT_NEAR(fill->vertexData_[9], transparent ? 0.5 : 1.0, 1e-4);
        EXPECT_FLOAT_EQ(fill->vertexData_[6], 128.0f / 255.0f);
        EXPECT_EQ(fill->transparent, transparent);
        EXPECT_FALSE(outline->transparent);
        EXPECT_EQ(outline->glMode_, opengl::GeometryGL::kLines);
        EXPECT_FLOAT_EQ(outline->vertexData_[6], 1.0f); // red outline
    }
}

// A unit cube module: x, y -0.5 .. 0.5, z -1 .. 0 (the top at the mounting point).
Vec3 CubeCorner(int quad, int corner, bool& edge)
{
    static const Vec3 faces[6][4] = {
        {{-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0.5, 0.5, 0}, {-0.5, 0.5, 0}},
        {{-0.5, -0.5, -1}, {0.5, -0.5, -1}, {0.5, 0.5, -1}, {-0.5, 0.5, -1}},
        {{-0.5, -0.5, 0}, {-0.5, 0.5, 0}, {-0.5, 0.5, -1}, {-0.5, -0.5, -1}},
        {{0.5, -0.5, 0}, {0.5, 0.5, 0}, {0.5, 0.5, -1}, {0.5, -0.5, -1}},
        {{-0.5, 0.5, 0}, {0.5, 0.5, 0}, {0.5, 0.5, -1}, {-0.5, 0.5, -1}},
        {{-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0.5, -0.5, -1}, {-0.5, -0.5, -1}},
    };
    edge = true;
    return faces[quad][corner];
}

TEST(SpeakerEntityTest, RayFromAboveReportsTheBottomFaceTestedFirst)
{
    auto speaker = std::make_shared<SpeakerEntity>("Box", Vec3(2, 3, 4), 0.0, 0.0, 6, CubeCorner);
    speaker->setDirty(false);
    // Box z 3 .. 4 in the world; a ray from z = 10 meets the bottom face (z = 3) at t = 7.
    const auto hit = speaker->HitTest(math::Ray(Vec3(2.1, 3.2, 10), Vec3(0, 0, -1)), speaker, 50.0);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->t, 7.0, 1e-12);
    EXPECT_FALSE(speaker->HitTest(math::Ray(Vec3(2.6, 3.2, 10), Vec3(0, 0, -1)), speaker, 50.0));
    // From the +x side the x = min face (x = 1.5) is tested before the nearer x = max
    // face, so a ray starting at x = 10 reports t = 8.5.
    const auto side = speaker->HitTest(math::Ray(Vec3(10, 3, 3.5), Vec3(-1, 0, 0)), speaker, 50.0);
    ASSERT_TRUE(side);
    EXPECT_NEAR(side->t, 8.5, 1e-12);
    EXPECT_EQ(speaker->centerPt(), Vec3());
    const math::BBox box = speaker->boundingBox();
    EXPECT_EQ(box.Min(), Vec3(1.5, 2.5, 3));
    EXPECT_EQ(box.Max(), Vec3(2.5, 3.5, 4));
}

TEST(SpeakerEntityTest, MovesByTheWorldVectorWhateverTheOrientation)
{
    SpeakerEntity speaker("Box", Vec3(1, 2, 3), 0.7, 0.3, 6, CubeCorner);
    const math::Mat4 before = speaker.transform();
    speaker.translateCenterPt(Vec3(0.5, -1, 2));
    EXPECT_NEAR(speaker.transform()(0, 3), 1.5, 1e-12);
    EXPECT_NEAR(speaker.transform()(1, 3), 1.0, 1e-12);
    EXPECT_NEAR(speaker.transform()(2, 3), 5.0, 1e-12);
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(speaker.transform()(r, c), before(r, c), 1e-12);
    EXPECT_DOUBLE_EQ(speaker.rotation(), 0.7);
    EXPECT_DOUBLE_EQ(speaker.pitch(), 0.3);

    speaker.setDirty(false);
    speaker.translateCenterPt(Vec3());
    speaker.setRotation(0.7 * (1 + 1e-16));
    EXPECT_FALSE(speaker.dirty());
}

TEST(SpeakerEntityTest, ColoursFollowSelectionAndTransparency)
{
    SpeakerEntity speaker("Box", Vec3(), 0.0, 0.0, 6, CubeCorner);
    EXPECT_FALSE(speaker.transparent());
    speaker.setUnselectedColor(QColor(0, 0, 255));
    speaker.setSelectedColor(QColor(0, 255, 0));
    speaker.setDirty(false);
    auto faces = [&speaker] { return std::dynamic_pointer_cast<opengl::GeometryGL>(speaker.geometries()[0]); };
    EXPECT_FLOAT_EQ(faces()->vertexData_[8], 1.0f);
    speaker.setSelected(true);
    speaker.setTransparent(true);
    speaker.setDirty(false);
    EXPECT_FLOAT_EQ(faces()->vertexData_[7], 1.0f);
    EXPECT_NEAR(faces()->vertexData_[9], 0.5, 1e-4);
    EXPECT_TRUE(faces()->transparent);
}

TEST(BeamSpeakerEntityTest, StacksOneTwoOrThreeModules)
{
    const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {0, 3}, {3, 3}, {7, 3}};
    for (const auto& c : cases) {
        BeamSpeakerEntity array("Array", Vec3(), c.first, 1, 6, 0.0, 0.0, CubeCorner);
        array.setDirty(false);
        EXPECT_EQ(array.geometries().size(), std::size_t(c.second)) << c.first;
        // Each module is 1 m high; the second's top is the first's bottom.
        EXPECT_DOUBLE_EQ(array.localBox().Min().z, -double(c.second)) << c.first;
        EXPECT_DOUBLE_EQ(array.localBox().Max().z, 0.0) << c.first;
        if (c.second > 1) {
            auto second = std::dynamic_pointer_cast<opengl::GeometryGL>(array.geometries()[1]);
            EXPECT_FLOAT_EQ(second->vertexData_[2], -1.0f); // first corner of the top face
        }
    }
}

TEST(BeamSpeakerEntityTest, BeamsAndTheirDefaults)
{
    BeamSpeakerEntity array("Array", Vec3(), 2, 2, 6, 0.0, 0.0, CubeCorner);
    EXPECT_EQ(array.selectedBeam(), 0);
    ASSERT_NE(array.beam(0), array.beam(1));
    for (int i : {0, 1}) {
        const Beam* b = array.beam(i);
        EXPECT_FALSE(b->automatic());
        EXPECT_TRUE(b->evenness());
        EXPECT_EQ(b->algorithm(), Beam::SteerSpread);
        EXPECT_EQ(b->topRearDistance(), 1.0);
        EXPECT_EQ(b->bottomFrontDistance(), 1.0);
        EXPECT_EQ(b->gain() + b->steering() + b->spreading() + b->topRearAngle() + b->bottomFrontAngle(), 0.0);
        EXPECT_FALSE(b->smoothing());
    }
    test::LogCapture log;
    for (int bad : {2, -1})
        EXPECT_THROW(array.beam(bad), std::out_of_range);
    EXPECT_TRUE(log.contains("Invalid beam index"));
}

TEST(EntityTransformTest, TransformsThatCannotBeInvertedAreRefusedSoHoverNeverThrows)
{
    // Every hit test inverts the entity's transform; each of these would make it throw
    // (or answer in NaN) on every mouse move over the view.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* what;
        math::Mat4 matrix;
    } transforms[] = {
        {"all zero", math::Mat4::Zero()},
        {"flattened along z", math::Mat4::Scale(1.0, 1.0, 0.0)},
        {"infinite translation", math::Mat4::Translation(inf, 0.0, 0.0)},
        {"NaN turn", math::Mat4::RotationZ(nan)},
        {"pivots underflow", math::Mat4::Scale(1e-200, 1e-200, 1e-200)},
        {"inverse overflows", math::Mat4::Scale(1e-310, 1.0, 1.0)},
    };
    Viewport viewport;
    viewport.Resize(800, 600);
    viewport.camera().lookFrom(Vec3(0, 0, 1), Vec3(), Vec3(0, 1, 0), 5000.0);
    const auto floor = Floor();
    const std::function<EntityPtr()> makers[] = {
        [] { return Floor(); },
        [] { return std::make_shared<SpeakerEntity>("Box", Vec3(1, 1, 0.5), 0.0, 0.0, 6, CubeCorner); },
        [&] { return std::make_shared<QuadAdornerEntity>(viewport, floor, false, 1000.0); },
    };
    const math::Ray hover(Vec3(1, 1, 5000), Vec3(0, 0, -1));
    for (const auto& make : makers) {
        const EntityPtr entity = make();
        entity->setDirty(false);
        const math::Mat4 kept = math::Mat4::Translation(0.25, 0.0, 0.0) * entity->transform();
        entity->setTransform(kept);
        for (const auto& t : transforms) {
            SCOPED_TRACE(entity->name() + ", " + t.what);
            test::LogCapture log;
            entity->setTransform(t.matrix);
            EXPECT_EQ(entity->transform(), kept);
            EXPECT_TRUE(log.contains("Refused a transform that cannot be inverted for " + entity->name()));
            EXPECT_NO_THROW(entity->HitTest(hover, entity, 50.0));
        }
    }
}

} // namespace
} // namespace orvale::view
