// Scene entity base: flags and their signals, the dirty and redraw bookkeeping, hit
// points and the oriented plan-view box.

#include "support/LogCapture.h"

#include "src/views/Render/Entity.h"
#include "src/views/Render/HitPoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace orvale::view {
namespace {

using math::Vec3;

// Records every signal of an entity, in order, as "name:value".
struct SignalLog
{
    // The lambdas capture this and the connections last as long as the entity, so the log must
    // stay at its address and no signal may arrive after it is gone. Declaring it after the entity
    // in the same scope is not enough if the entity signals later.
    explicit SignalLog(Entity& e)
    {
        QObject::connect(&e, &Entity::dirtyChanged, &e, [this](bool v) { Add("dirty", v); });
        QObject::connect(&e, &Entity::transformChanged, &e, [this](math::Mat4) { events.push_back("transform"); });
        QObject::connect(&e, &Entity::transparentChanged, &e, [this](bool v) { Add("transparent", v); });
        QObject::connect(&e, &Entity::visibleChanged, &e, [this](bool v) { Add("visible", v); });
        QObject::connect(&e, &Entity::lockedChanged, &e, [this](bool v) { Add("locked", v); });
        QObject::connect(&e, &Entity::selectedChanged, &e, [this](bool v) { Add("selected", v); });
        QObject::connect(&e, &Entity::mutedChanged, &e, [this](bool v) { Add("muted", v); });
        QObject::connect(&e, &Entity::nameChanged, &e, [this](std::string n) { events.push_back("name:" + n); });
    }
    void Add(const char* name, bool v) { events.push_back(std::string(name) + (v ? ":true" : ":false")); }
    std::vector<std::string> events;
};

// An entity whose rebuild result the test chooses and whose selection hook is logged.
class TestEntity : public Entity
{
public:
    using Entity::Entity;
    // setDirty(false) on a dirty entity depends on this result: true lets the flag clear, false
    // leaves the entity dirty.
    bool RebuildGeometry() override { return rebuildSucceeds; }
    // Reads the flag during the call instead of taking a parameter, so the entry also shows that
    // the new value was stored before the hook ran.
    void HandleSelectionChanged() override { hooks.push_back(selected() ? "hook:true" : "hook:false"); }
    bool rebuildSucceeds = true;
    std::vector<std::string> hooks;
};

// A clean entity that views 1 and 2 have drawn.
std::shared_ptr<TestEntity> CleanDrawnEntity()
{
    auto e = std::make_shared<TestEntity>("box");
    // Succeeds because rebuildSucceeds starts as true. Tests rely on this clean state, as only a
    // step from clean to dirty emits dirty:true.
    e->setDirty(false);
    e->redrawOnView(1);
    e->redrawOnView(2);
    return e;
}

TEST(EntityTest, NewEntityDefaults)
{
    TestEntity e("speaker");
    EXPECT_EQ(e.name(), "speaker");
    EXPECT_TRUE(e.dirty());
    EXPECT_TRUE(e.transparent());
    EXPECT_TRUE(e.visible());
    EXPECT_FALSE(e.locked());
    EXPECT_FALSE(e.selected());
    EXPECT_FALSE(e.muted());
    EXPECT_EQ(e.transform(), math::Mat4());
    EXPECT_TRUE(e.needsRedraw(0));
    // A view id needs no registration: one that has never drawn the entity counts as needing a
    // redraw.
    EXPECT_TRUE(e.needsRedraw(12345));
    EXPECT_TRUE(e.boundingBox().IsEmpty());
    EXPECT_EQ(e.HitTest(math::Ray(Vec3(), Vec3(0, 0, -1)), nullptr, 50.0), nullptr);
    // Ids are handed out consecutively, so this holds only while no other entity is created
    // between the two.
    EXPECT_EQ(e.id() + 1, TestEntity("next").id());
    // qt_metacast returns void*, so the cast back is valid only if it already holds the address of
    // the HasUniqueId base part. Comparing it with the compiler's own conversion checks that.
    EXPECT_EQ(static_cast<HasUniqueId*>(e.qt_metacast("HasUniqueId")), static_cast<HasUniqueId*>(&e));
}

struct FlagCase
{
    // Doubles as the prefix that SignalLog writes, so the two spellings must match.
    const char* name;
    std::function<void(Entity&, bool)> set;
    std::function<bool(const Entity&)> get;
};

TEST(EntityTest, FlagWritersMarkDirtyBeforeTheirSignalAndIgnoreTheCurrentValue)
{
    const std::vector<FlagCase> cases = {
        {"transparent", &Entity::setTransparent, &Entity::transparent},
        {"visible", &Entity::setVisible, &Entity::visible},
        {"locked", &Entity::setLocked, &Entity::locked},
        {"selected", &Entity::setSelected, &Entity::selected},
        {"muted", &Entity::setMuted, &Entity::muted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = CleanDrawnEntity();
        SignalLog log(*e);
        // Taken from the entity because the defaults differ: transparent and visible start true
        // and flip to false, the other three flip to true.
        const bool flipped = !c.get(*e);

        c.set(*e, !flipped); // the current value: nothing at all
        EXPECT_TRUE(log.events.empty());
        EXPECT_FALSE(e->dirty());
        EXPECT_FALSE(e->needsRedraw(1));

        c.set(*e, flipped);
        const std::string flag = std::string(c.name) + (flipped ? ":true" : ":false");
        EXPECT_EQ(log.events, (std::vector<std::string>{"dirty:true", flag}));
        EXPECT_EQ(c.get(*e), flipped);
        EXPECT_TRUE(e->needsRedraw(1));
        EXPECT_TRUE(e->needsRedraw(2));

        // Already dirty: only the flag's own signal.
        log.events.clear();
        // The entity is still dirty from the first flip. View 1 is marked drawn again to show that
        // a write to a dirty entity leaves the redraw set alone, while the step from clean to
        // dirty emptied it.
        e->redrawOnView(1);
        c.set(*e, !flipped);
        EXPECT_EQ(log.events, (std::vector<std::string>{std::string(c.name) + (flipped ? ":false" : ":true")}));
        EXPECT_FALSE(e->needsRedraw(1));
    }
}

TEST(EntityTest, SelectionHookRunsAfterTheSignalOnlyOnChange)
{
    TestEntity e("surface");
    std::vector<std::string> order;
    QObject::connect(&e, &Entity::selectedChanged, &e, [&](bool) {
        order.push_back("signal");
        // Runs inside the emit, so an empty hook list proves the signal comes first. A second emit
        // for the repeated value would fail here as well as in the count below.
        EXPECT_TRUE(e.hooks.empty());
    });
    e.setSelected(true);
    e.setSelected(true);
    EXPECT_EQ(order.size(), 1u);
    EXPECT_EQ(e.hooks, std::vector<std::string>{"hook:true"});
}

TEST(EntityTest, TransformCountsTheSmallestChangeAndIsStoredAfterDirtyChanged)
{
    auto e = CleanDrawnEntity();
    math::Mat4 m = math::Mat4::Translation(1.0, 2.0, 3.0);
    std::vector<std::string> order;
    QObject::connect(e.get(), &Entity::dirtyChanged, e.get(), [&](bool) {
        // A slot of dirtyChanged still reads the old matrix, here the identity. Code that needs
        // the new one must listen to transformChanged, which carries it.
        order.push_back(e->transform() == math::Mat4() ? "dirty before store" : "dirty after store");
    });
    QObject::connect(e.get(), &Entity::transformChanged, e.get(), [&](math::Mat4 t) {
        // Element (1, 3) is row 1, column 3, the y translation. Swapped indices would read 0.
        order.push_back(t(1, 3) == 2.0 ? "transform" : "wrong matrix");
    });
    e->setTransform(m);
    EXPECT_EQ(order, (std::vector<std::string>{"dirty before store", "transform"}));

    order.clear();
    e->setTransform(m);
    EXPECT_TRUE(order.empty());
    // One representable step above 1.0, about 2.2e-16. It must still count as a change, so the
    // comparison has no tolerance; the entity is already dirty, hence no second dirty signal.
    m(2, 2) = std::nextafter(1.0, 2.0);
    e->setTransform(m);
    EXPECT_EQ(order, std::vector<std::string>{"transform"});
}

TEST(EntityTest, NameChangesNeverMarkDirty)
{
    auto e = CleanDrawnEntity();
    SignalLog log(*e);
    e->setName("renamed");
    e->setName("renamed");
    EXPECT_EQ(log.events, std::vector<std::string>{"name:renamed"});
    EXPECT_FALSE(e->dirty());
    EXPECT_FALSE(e->needsRedraw(1));
}

TEST(EntityTest, CleaningNeedsASuccessfulRebuild)
{
    TestEntity e("field");
    e.redrawOnView(7);
    SignalLog log(e);

    e.rebuildSucceeds = false;
    // No signal follows, since the flag keeps its value, yet view 7 is forgotten and will draw
    // again.
    e.setDirty(false);
    EXPECT_TRUE(e.dirty());
    EXPECT_TRUE(e.needsRedraw(7)) << "a failed rebuild empties the redraw set";
    EXPECT_TRUE(log.events.empty());

    e.rebuildSucceeds = true;
    // Needed because the failed attempt emptied the set; without it the check after the successful
    // rebuild could not show that the set is kept.
    e.redrawOnView(7);
    e.setDirty(false);
    EXPECT_FALSE(e.dirty());
    EXPECT_FALSE(e.needsRedraw(7)) << "a successful rebuild keeps the set";
    EXPECT_EQ(log.events, std::vector<std::string>{"dirty:false"});

    // Marking a clean entity dirty by hand empties the set too.
    e.setDirty(true);
    EXPECT_TRUE(e.needsRedraw(7));
    EXPECT_EQ(log.events.back(), "dirty:true");
}

TEST(EntityTest, HitPointMapsThePointByTheEntityTransform)
{
    auto e = std::make_shared<TestEntity>("quad");
    e->setTransform(math::Mat4::Translation(10.0, 0.0, -1.0));
    const math::Ray ray(Vec3(1, 2, 3), Vec3(0, 0, -1));

    const HitPoint withEntity(e, nullptr, ray, 1, 2.5);
    // Origin plus t times direction: z = 3 - 2.5 = 0.5. The translation (10, 0, -1) then gives
    // (11, 2, -0.5).
    EXPECT_EQ(withEntity.point, Vec3(1, 2, 0.5));
    EXPECT_EQ(withEntity.transformedPoint, Vec3(11, 2, -0.5));
    EXPECT_EQ(withEntity.handleId, 1);
    EXPECT_EQ(withEntity.t, 2.5);

    const HitPoint without(nullptr, nullptr, ray, 3, 2.5);
    EXPECT_EQ(without.point, Vec3(1, 2, 0.5));
    // With no entity the mapped point stays zero and is not a copy of point, so callers must not
    // read it as a position.
    EXPECT_EQ(without.transformedPoint, Vec3(0, 0, 0));

    auto plain = std::make_shared<TestEntity>("plain");
    EXPECT_EQ(HitPoint(plain, nullptr, ray, 1, 4.0).transformedPoint, Vec3(1, 2, -1));
}

void ExpectNear(const Vec3& actual, const Vec3& expected)
{
    // The box direction comes from an angle, and sines and cosines of pi leave tiny residues, so
    // exact equality would be too strict.
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.z, expected.z, 1e-9);
}

TEST(EntityTest, PlanBoxFollowsTheLongestEdgeWithMargin)
{
    const math::BBox box(0, 0, 0, 4, 2, 1);
    // Longest edge c1-c2 points along -x (theta = pi): corners counter-clockwise from
    // the far corner, grown by 0.5.
    const std::array<Vec3, 4> expected = {Vec3(4.5, 2.5, 0), Vec3(-0.5, 2.5, 0), Vec3(-0.5, -0.5, 0),
                                          Vec3(4.5, -0.5, 0)};
    // Compared by index, so this case fixes the start corner and the direction as well as the
    // positions.
    const auto corners = Compute2DUnalignedBoundingBox(math::Mat4(), box, 0.5);
    for (int i = 0; i < 4; ++i)
        ExpectNear(corners[i], expected[i]);

    // Turned by 30 degrees about z, the same rectangle comes back turned (cos 30 =
    // 0.8660254037844387, sin 30 = 0.5); the start corner may differ.
    const double c = 0.8660254037844387, s = 0.5;
    // The margin is added along the turned edges, so the size stays 5 by 3. An axis-aligned box
    // around the turned shape would be about 5.46 by 4.73 with the same margin.
    const auto turned = Compute2DUnalignedBoundingBox(math::Mat4::RotationZ(math::kPi / 6), box, 0.5);
    for (const Vec3& p : expected) {
        // For example (4.5, 2.5) turns to about (2.647, 4.415).
        const Vec3 q(c * p.x - s * p.y, s * p.x + c * p.y, 0.0);
        const bool found = std::any_of(turned.begin(), turned.end(), [&](const Vec3& r) {
            return std::fabs(r.x - q.x) < 1e-9 && std::fabs(r.y - q.y) < 1e-9 && r.z == 0.0;
        });
        EXPECT_TRUE(found) << q;
    }
}

TEST(EntityTest, PlanBoxOfAPointIsRefusedWithALogLine)
{
    // Must exist before the loop header makes the call, or the message would be missed.
    test::LogCapture log;
    // Every edge has length zero, so there is no direction to follow. The result is four zero
    // corners, without the margin and not at the point (1, 1, 1).
    const math::BBox point(1, 1, 1, 1, 1, 1);
    for (const Vec3& corner : Compute2DUnalignedBoundingBox(math::Mat4(), point, 0.5))
        EXPECT_EQ(corner, Vec3());
    EXPECT_TRUE(log.contains("All segments zero length in Compute2DUnalignedBoundingBox"));
}

} // namespace
} // namespace orvale::view
