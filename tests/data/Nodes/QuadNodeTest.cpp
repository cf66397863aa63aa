/*
 * Tests a four-cornered surface both as a venue node, which is stored in a property map and picked
 * with HitTest, and as an acoustic surface, which tells through hitTest whether a ray is blocked
 * within a distance. The corners stay in the node's local frame, and the transform places them in
 * the world. geometry() hands out corners, transform and an invertible flag together, and the
 * tests compare it with the node after edits. setRotation and setPosition act by changing the
 * transform, and both must do so in one step, because other threads may be reading at the same
 * time. The last test runs such readers against an editing thread.
 */
#include "NodesTestSupport.h"

#include "acoustics/core/Surfaces.h"
#include "acoustics/math/MathUtil.h"
#include "src/data/Nodes/QuadNode.h"
#include "src/data/Nodes/Venue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <locale>
#include <sstream>
#include <thread>
#include <vector>

using namespace orvale;
using orvale::nodes_test::CountLinesEndingWith;
using orvale::nodes_test::ExpectMatrixNear;
using orvale::nodes_test::Damaged;
using orvale::test::LogCapture;

namespace {

using math::kPi;

// A 2 m square in the local z = 0 plane, centred on the origin.
std::shared_ptr<QuadNode> MakeSquare(const std::string& name = "Floor")
{
    // The corners follow the outline in order, which matters because the quad is treated as the
    // triangles P1-P2-P3 and P3-P4-P1. The last two arguments are the listener height and the
    // rotation.
    return std::make_shared<QuadNode>(name, math::Vec3(-1, -1, 0), math::Vec3(1, -1, 0), math::Vec3(1, 1, 0),
                                      math::Vec3(-1, 1, 0), QColor(10, 20, 30, 255), 1.2, 0.0);
}

// Counts every transform change, however it comes.
class CountingQuad : public QuadNode
{
public:
    using QuadNode::QuadNode;
    // Tests set this back to 0 after their set-up, so that only the calls under test are counted.
    int transformsSet = 0;
    void setTransform(const math::Mat4& transform) override
    {
        ++transformsSet;
        // The base call does the real work. Without it the surface would stay where it was and
        // only the count would change.
        QuadNode::setTransform(transform);
    }
};

// A complete map that can be read, from which tests remove or replace single keys. The flags are
// the opposite of a new surface's defaults, so a key that was skipped in reading would show. P3
// has blanks around its parts to show that they are allowed.
Node::PropertyMap ValidMap()
{
    // Transform and RotationZ deliberately say different things: the matrix is a pure move by (2,
    // 3, 0) while the angle is 0.25. Reading keeps both as written and does not turn the matrix by
    // the angle.
    return {{"Name", "Stage"},
            {"Transform", "| 1 0 0 2 || 0 1 0 3 || 0 0 1 0 || 0 0 0 1 |"},
            {"P1", "(0,0,0)"},
            {"P2", "(4,0,0)"},
            {"P3", " ( 4 , 3 , 0 ) "},
            {"P4", "(0,3,0.5)"},
            {"Color", "(1,2,3,4)"},
            {"ListenerHeight", "1.5"},
            {"ListenerHeightEnabled", "false"},
            {"RotationZ", "0.25"},
            {"Locked", "true"},
            {"Visible", "false"},
            {"Transparent", "true"}};
}

} // namespace

TEST(QuadNodeTest, NewSurfaceHasTheDocumentedDefaults)
{
    // The twelve coordinates all differ, so a corner stored in the wrong place would be noticed.
    const auto quad = std::make_shared<QuadNode>("Balcony", math::Vec3(1, 2, 3), math::Vec3(4, 5, 6),
                                                 math::Vec3(7, 8, 9), math::Vec3(10, 11, 12), QColor(Qt::red), 1.7, 0.5);
    EXPECT_EQ(quad->name(), "Balcony");
    EXPECT_EQ(quad->TypeName(), "QuadNode");
    // None of these flags is a constructor argument, so the values are the ones a new surface
    // starts with.
    EXPECT_FALSE(quad->locked());
    EXPECT_TRUE(quad->visible());
    EXPECT_FALSE(quad->transparent());
    EXPECT_TRUE(quad->listenerHeightEnabled());
    EXPECT_EQ(quad->color(), QColor(Qt::red));
    EXPECT_EQ(quad->listenerHeight(), 1.7);
    EXPECT_EQ(quad->p3(), math::Vec3(7, 8, 9));
    // The rotation is only recorded: the transform stays the identity.
    EXPECT_EQ(quad->rotation(), 0.5);
    ExpectMatrixNear(quad->transform(), math::Mat4(), 0.0);
}

TEST(QuadNodeTest, WritesEveryKeyInItsTextForm)
{
    // The numbers are chosen for their text form: 1e-7 is written with a two-digit exponent,
    // 1234567 without one, and pi / 2 needs 17 significant digits to come back unchanged.
    const auto quad = std::make_shared<QuadNode>("Wall", math::Vec3(0.1234567, -2, 1e-7), math::Vec3(12.3456789, 0, 0),
                                                 math::Vec3(1, 1, 1), math::Vec3(0, 1, 1234567), QColor(255, 0, 128, 64),
                                                 1.25, kPi / 2);
    // Locked and Transparent are moved off their default of false, so their text must come from
    // the node's state.
    quad->setLocked(true);
    quad->setTransparent(true);
    Node::PropertyMap map;
    quad->ToPropertyMap(map);
    // The Transform is still the identity although RotationZ is pi / 2, because the constructor
    // does not apply the angle.
    EXPECT_EQ(map, (Node::PropertyMap{{"Name", "Wall"},
                                      {"Transform", "| 1 0 0 0 || 0 1 0 0 || 0 0 1 0 || 0 0 0 1 |"},
                                      {"P1", "(0.1234567,-2,1e-07)"},
                                      {"P2", "(12.3456789,0,0)"},
                                      {"P3", "(1,1,1)"},
                                      {"P4", "(0,1,1234567)"},
                                      {"Color", "(255,0,128,64)"},
                                      {"ListenerHeight", "1.25"},
                                      {"ListenerHeightEnabled", "true"},
                                      {"RotationZ", "1.5707963267948966"},
                                      {"Locked", "true"},
                                      {"Visible", "true"},
                                      {"Transparent", "true"}}));
}

TEST(QuadNodeTest, ReadsASurfaceAndKeepsEveryDigitOnARoundTrip)
{
    const auto node = QuadNode::FromPropertyMap(ValidMap());
    // The cast gives null both for a refused map and for a node of another type, so the one
    // assertion below covers both.
    const auto quad = std::dynamic_pointer_cast<QuadNode>(node);
    ASSERT_TRUE(quad);
    EXPECT_EQ(quad->name(), "Stage");
    EXPECT_EQ(quad->p3(), math::Vec3(4, 3, 0));
    EXPECT_EQ(quad->p4(), math::Vec3(0, 3, 0.5));
    EXPECT_EQ(quad->color(), QColor(1, 2, 3, 4));
    EXPECT_EQ(quad->listenerHeight(), 1.5);
    EXPECT_FALSE(quad->listenerHeightEnabled());
    EXPECT_EQ(quad->rotation(), 0.25);
    EXPECT_TRUE(quad->locked());
    EXPECT_FALSE(quad->visible());
    EXPECT_TRUE(quad->transparent());
    ExpectMatrixNear(quad->transform(), math::Mat4::Translation(2, 3, 0), 0.0);
    // The transform read is the one the engine sees.
    ExpectMatrixNear(quad->geometry()->transform, math::Mat4::Translation(2, 3, 0), 0.0);

    quad->setP1({12.3456789, -0.0001234567, 0});
    // One third has no finite decimal form, so it comes back equal only if enough digits are
    // written.
    quad->setListenerHeight(1.0 / 3.0);
    Node::PropertyMap written;
    quad->ToPropertyMap(written);
    const auto again = std::dynamic_pointer_cast<QuadNode>(QuadNode::FromPropertyMap(written));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->p1().x, 12.3456789);
    EXPECT_EQ(again->p1().y, -0.0001234567);
    EXPECT_EQ(again->listenerHeight(), 1.0 / 3.0);
    Node::PropertyMap rewritten;
    again->ToPropertyMap(rewritten);
    // Comparing a second writing with the first covers every key, including those not compared one
    // by one above.
    EXPECT_EQ(rewritten, written);
}

TEST(QuadNodeTest, RefusesAMapWithAMissingOrUnreadableKey)
{
    struct Case
    {
        const char* key;
        const char* text; // nullptr: the key is removed
        // The key that the log line must name. In each row it is the damaged key itself.
        const char* logged;
    };
    // Besides missing keys, the rows hold a corner with two parts, wrong separators, missing
    // parentheses, a colour name, a word for a number, a number beyond the range of double and a
    // singular matrix.
    const Case cases[] = {
        {"Transparent", nullptr, "Transparent"},
        {"P1", nullptr, "P1"},
        {"P3", "(4,3)", "P3"},
        {"P2", "(4;0;0)", "P2"},
        {"P4", "0,3,0.5", "P4"},
        {"Color", "red", "Color"},
        {"ListenerHeight", "high", "ListenerHeight"},
        {"RotationZ", "1e999", "RotationZ"},
        {"Locked", nullptr, "Locked"},
        {"Transform", "| 1 0 0 0 || 0 1 0 0 || 0 0 0 0 || 0 0 0 1 |", "Transform"},
        {"Name", nullptr, "Name"},
    };
    for (const Case& c : cases) {
        // The null check is needed here because appending a null char pointer to a string is
        // undefined.
        SCOPED_TRACE(std::string(c.key) + (c.text ? std::string(" = ") + c.text : std::string(" removed")));
        const Node::PropertyMap map = Damaged(ValidMap(), c.key, c.text);
        LogCapture log;
        EXPECT_EQ(QuadNode::FromPropertyMap(map), nullptr);
        // One line in total: the bad key is reported once, and no other key draws a complaint.
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(CountLinesEndingWith(log, std::string("Unable to read property ") + c.logged), 1);
    }
}

// Corners read as a stream in the C locale reads them, part after part.
TEST(QuadNodeTest, ReadsCornersAsACLocaleStreamDoes)
{
    // No expected results are listed, because a real stream supplies them below. Borderline input
    // such as 1e-400, too small for a double, is therefore judged as the standard library in use
    // judges it.
    const char* texts[] = {
        "(1,2,3)", " ( +1 , -2.5e1 ,3. ) and more", "(.5,-.5,5e-1)", "(1e-400,2,3)", "(1,2,3)x",
        "(1e,2,3)", "(1,2e+,3)", "(1,2,3", "(inf,2,3)", "(1,nan,3)", "(1,2,1e999)", "(1;2;3)", "",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::istringstream stream(text);
        // Fixes the decimal point and digit grouping, which would otherwise follow the program's
        // global locale.
        stream.imbue(std::locale::classic());
        char open = 0, comma1 = 0, comma2 = 0, close = 0;
        math::Vec3 expected;
        stream >> open >> expected.x >> comma1 >> expected.y >> comma2 >> expected.z >> close;
        // The separators have to be compared one by one because a stream accepts any character
        // there: (1;2;3) is read without failure and is turned down only by the comma checks.
        const bool expectedOk = !stream.fail() && open == '(' && comma1 == ',' && comma2 == ',' && close == ')';

        // The start value serves as a marker. A refused text must leave it untouched even when its
        // first parts were readable, as in (1,2,3 without the closing parenthesis.
        math::Vec3 v(-7, -7, -7);
        EXPECT_EQ(QuadNode::VectorFromText(text, v), expectedOk);
        EXPECT_EQ(v, expectedOk ? expected : math::Vec3(-7, -7, -7));
    }
}

TEST(QuadNodeTest, ReadsBooleansAsTrueOnlyForLowerCaseTrue)
{
    Node::PropertyMap map = ValidMap();
    // Other spellings count as false and do not make the map unreadable, so a node is still
    // created. Each of the three texts must give the opposite of what ValidMap holds.
    map["Locked"] = "TRUE";
    map["Visible"] = "true";
    map["Transparent"] = "1";
    const auto quad = std::dynamic_pointer_cast<QuadNode>(QuadNode::FromPropertyMap(map));
    ASSERT_TRUE(quad);
    EXPECT_FALSE(quad->locked());
    EXPECT_TRUE(quad->visible());
    EXPECT_FALSE(quad->transparent());
}

TEST(QuadNodeTest, OcclusionTestFindsTheQuadOnlyAheadAndWithinTheDistance)
{
    // The square lifted 5 m: a ray up from below meets it at t = 5.
    const auto quad = MakeSquare();
    quad->setTransform(math::Mat4::Translation(0, 0, 5));
    const math::Vec3 below(0.25, -0.5, 0);
    struct Case
    {
        const char* what;
        math::Ray ray;
        double maxDistance;
        bool hit;
    };
    // The limit is exclusive: a hit at 5 is missed with a distance of 5.0 and found with 5.0 +
    // 1e-9. The slanted ray runs 3 in x and 4 in z, so it meets the centre after a length of 5,
    // inside 5.1. The edge, corner and diagonal rows show that the outline itself counts and that
    // no gap opens between the two triangles. The last two rows place the smallest distance that
    // counts between 1e-7 and 1e-5.
    const Case cases[] = {
        {"inside, short of the distance", math::Ray(below, {0, 0, 1}), 5.5, true},
        {"distance equal to the hit", math::Ray(below, {0, 0, 1}), 5.0, false},
        {"distance just beyond the hit", math::Ray(below, {0, 0, 1}), 5.0 + 1e-9, true},
        {"distance 0", math::Ray({0, 0, 5}, {0, 0, 1}), 0.0, false},
        {"behind the origin", math::Ray(below, {0, 0, -1}), 100.0, false},
        {"outside the outline", math::Ray({1.5, 0, 0}, {0, 0, 1}), 100.0, false},
        {"on the edge P1-P2", math::Ray({0, -1, 0}, {0, 0, 1}), 100.0, true},
        {"through the corner P3", math::Ray({1, 1, 0}, {0, 0, 1}), 100.0, true},
        {"through the diagonal", math::Ray({0.5, 0.5, 0}, {0, 0, 1}), 100.0, true},
        {"slanted through the inside", math::Ray({-3, 0, 1}, {3, 0, 4}), 5.1, true},
        {"in the quad's plane", math::Ray({-3, 0, 5}, {1, 0, 0}), 100.0, false},
        {"starting on the quad", math::Ray({0, 0, 5}, {0, 0, 1}), 100.0, false},
        {"starting 1e-7 before it", math::Ray({0, 0, 5 - 1e-7}, {0, 0, 1}), 100.0, false},
        {"starting 1e-5 before it", math::Ray({0, 0, 5 - 1e-5}, {0, 0, 1}), 100.0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quad->hitTest(c.ray, c.maxDistance), c.hit) << c.what;
}

TEST(QuadNodeTest, DegenerateQuadsAndSingularTransformsNeverHit)
{
    // With four equal corners the quad has no area, and the ray is aimed exactly at that one
    // point.
    const math::Vec3 p(0.3, 0.3, 0);
    const auto point = std::make_shared<QuadNode>("Point", p, p, p, p, QColor(), 1.0, 0.0);
    EXPECT_FALSE(point->hitTest(math::Ray({0.3, 0.3, -1}, {0, 0, 1}), 10.0));
    EXPECT_EQ(point->HitTest(math::Ray({0.3, 0.3, -1}, {0, 0, 1}), math::Mat4(), math::Mat4()), nullptr);

    // All corners lie on the x axis, so both triangles have no area. The ray passes through P2
    // itself.
    const auto line = std::make_shared<QuadNode>("Line", math::Vec3(0, 0, 0), math::Vec3(1, 0, 0),
                                                 math::Vec3(2, 0, 0), math::Vec3(3, 0, 0), QColor(), 1.0, 0.0);
    EXPECT_FALSE(line->hitTest(math::Ray({1, 0, -1}, {0, 0, 1}), 10.0));

    // A flattened transform has no inverse: the engine's question gets "not blocked", no exception.
    const auto flat = MakeSquare();
    // Scaling z by 0 would not move this square, which lies in z = 0 already. What fails is the
    // inverse that takes the ray into the local frame.
    flat->setTransform(math::Mat4::Scale(1, 1, 0));
    EXPECT_FALSE(flat->geometry()->invertible);
    EXPECT_NO_THROW(EXPECT_FALSE(flat->hitTest(math::Ray({0, 0, -1}, {0, 0, 1}), 10.0)));
    math::Mat4 poisoned;
    // A NaN in the translation must also give a plain no.
    poisoned(0, 3) = std::nan("");
    flat->setTransform(poisoned);
    EXPECT_FALSE(flat->hitTest(math::Ray({0, 0, -1}, {0, 0, 1}), 10.0));
    // The surface blocks again as soon as its transform is usable, so the refusal is not
    // remembered.
    flat->setTransform(math::Mat4());
    EXPECT_TRUE(flat->hitTest(math::Ray({0, 0, -1}, {0, 0, 1}), 10.0));
}

TEST(QuadNodeTest, FirstTriangleDecidesForANonPlanarQuad)
{
    // P1-P2-P3 lies in z = 0, P3-P4-P1 rises to z = 4 at P4. A ray along the diagonal
    // P1-P3 meets both triangles at z = 0; one near P4 meets only the second one, higher.
    const auto quad = std::make_shared<QuadNode>("Roof", math::Vec3(0, 0, 0), math::Vec3(2, 0, 0),
                                                 math::Vec3(2, 2, 0), math::Vec3(0, 2, 4), QColor(), 1.0, 0.0);
    // The ray starts at z = -1 and meets the diagonal at z = 0, a distance of 1.
    const math::Ray onDiagonal({1, 1, -1}, {0, 0, 1});
    EXPECT_TRUE(quad->hitTest(onDiagonal, 1.0 + 1e-9));
    EXPECT_FALSE(quad->hitTest(onDiagonal, 1.0));

    // (0.5, 1.5) in the second triangle: barycentric weight of P4 is 0.5, so z = 2.
    const auto hit = quad->HitTest(math::Ray({0.5, 1.5, -1}, {0, 0, 1}), math::Mat4(), math::Mat4());
    ASSERT_TRUE(hit);
    // From z = -1 up to z = 2 makes 3. The first triangle covers only the side where y is at most
    // x, so it cannot answer at (0.5, 1.5).
    EXPECT_NEAR(hit->t, 3.0, 1e-12);
    EXPECT_FALSE(quad->hitTest(math::Ray({0.5, 1.5, -1}, {0, 0, 1}), 3.0));
    EXPECT_TRUE(quad->hitTest(math::Ray({0.5, 1.5, -1}, {0, 0, 1}), 3.0 + 1e-9));
}

TEST(QuadNodeTest, PickingReportsTheNodeAndBothPoints)
{
    const auto quad = MakeSquare();
    // The node's frame: lifted 2 m and turned a quarter turn. The world ray goes up
    // through (0.5, 0, 0); in the node's frame that is (0, -0.5).
    const math::Mat4 toWorld = math::Mat4::Translation(0, 0, 2) * math::Mat4::RotationZ(kPi / 2);
    quad->setTransform(toWorld);
    // The quad has no parent here, so its own inverse takes world points straight into its frame
    // and serves for both matrix arguments.
    const math::Mat4 toLocal = quad->inverseTransform();
    const auto hit = quad->HitTest(math::Ray({0.5, 0, -1}, {0, 0, 1}), toLocal, toLocal);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node, quad);
    EXPECT_NEAR(hit->t, 3.0, 1e-12);
    // The point is expected in world coordinates and localPoint in the node's frame.
    EXPECT_NEAR((hit->point - math::Vec3(0.5, 0, 2)).Length(), 0.0, 1e-12);
    EXPECT_NEAR((hit->localPoint - math::Vec3(0, -0.5, 0)).Length(), 0.0, 1e-12);

    // In the node's frame this ray passes through (0, -1.5), half a metre outside the outline.
    EXPECT_EQ(quad->HitTest(math::Ray({1.5, 0, -1}, {0, 0, 1}), toLocal, toLocal), nullptr);

    // Through the venue: the quad under the root is hit as the tree is walked.
    Venue venue;
    venue.root()->AddChild(quad);
    const auto hits = venue.HitTest(math::Ray({0.5, 0, -1}, {0, 0, 1}));
    // An assertion, because front() on an empty list is undefined.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits.front()->node, quad);
    // The quad stands at z = 2: a path up to z = 4 crosses it, while one ending at z = 1.5 stops
    // short.
    EXPECT_TRUE(venue.IsOccluded({0.5, 0, 0}, {0.5, 0, 4}));
    EXPECT_FALSE(venue.IsOccluded({0.5, 0, 0}, {0.5, 0, 1.5}));
}

TEST(QuadNodeTest, RotationReplacesTheEarlierTurnAndLeavesTheCorners)
{
    const auto quad = std::make_shared<CountingQuad>("Turned", math::Vec3(-1, -1, 0), math::Vec3(1, -1, 0),
                                                     math::Vec3(1, 1, 0), math::Vec3(-1, 1, 0), QColor(), 1.0, 0.0);
    const math::Mat4 start = math::Mat4::Translation(5, 0, 1);
    quad->setTransform(start);
    // Two turns in a row tell replacing from adding: the result must be a turn by -0.2, whereas
    // adding would give 0.5.
    quad->setRotation(0.7);
    quad->setRotation(-0.2);
    EXPECT_EQ(quad->rotation(), -0.2);
    // c = cos(-0.2), s = sin(-0.2): the translation composed with the one turn.
    math::Mat4 expected = start;
    expected(0, 0) = std::cos(-0.2);
    expected(0, 1) = -std::sin(-0.2);
    expected(1, 0) = std::sin(-0.2);
    expected(1, 1) = std::cos(-0.2);
    // A small tolerance, since the turn is reached through rounded arithmetic.
    ExpectMatrixNear(quad->transform(), expected, 1e-12);
    ExpectMatrixNear(quad->geometry()->transform, quad->transform(), 0.0);
    EXPECT_EQ(quad->p2(), math::Vec3(1, -1, 0));
    // The turn lives in the transform alone. Corners turned as well would apply it twice.
    EXPECT_EQ(quad->geometry()->corners[1], math::Vec3(1, -1, 0));

    // A non-finite angle would poison the transform for good: it is ignored.
    quad->transformsSet = 0;
    quad->setRotation(std::nan(""));
    quad->setRotation(INFINITY);
    // Ignored means that setTransform is not called at all, not even with an equal matrix.
    EXPECT_EQ(quad->transformsSet, 0);
    EXPECT_EQ(quad->rotation(), -0.2);
}

TEST(QuadNodeTest, PositionMovesAlongTheParentAxesInOneStep)
{
    const auto quad = std::make_shared<CountingQuad>("Moved", math::Vec3(-1, -1, 0), math::Vec3(1, -1, 0),
                                                     math::Vec3(1, 1, 0), math::Vec3(-1, 1, 0), QColor(), 1.0, kPi / 2);
    // The constructor has only recorded the angle, so the matching turn is put into the transform
    // by hand.
    quad->setTransform(math::Mat4::Translation(2, 3, 0) * math::Mat4::RotationZ(kPi / 2));
    // Drops the set-up call from the count.
    quad->transformsSet = 0;
    // Moving by 1 along the parent's x takes (2, 3, 0) to (3, 3, 0). Along the quad's own turned
    // axes it would have gone to (2, 4, 0).
    quad->setPosition({1, 0, 0});
    // One change only: the engine never sees the quad turned back to 0 in between.
    EXPECT_EQ(quad->transformsSet, 1);
    EXPECT_EQ(quad->rotation(), kPi / 2);
    ExpectMatrixNear(quad->transform(), math::Mat4::Translation(3, 3, 0) * math::Mat4::RotationZ(kPi / 2), 1e-12);

    // A position step with a NaN in it is ignored, as a non-finite angle is.
    quad->setPosition({NAN, 0, 0});
    EXPECT_EQ(quad->transformsSet, 1);
}

TEST(QuadNodeTest, SurfaceRegistryBlocksAPathUntilTheSurfaceMovesAway)
{
    // A wall at x = 5 between a source at the origin and a listener at x = 10.
    const auto wall = std::make_shared<QuadNode>("Wall", math::Vec3(0, -2, 0), math::Vec3(0, 2, 0),
                                                 math::Vec3(0, 2, 4), math::Vec3(0, -2, 4), QColor(), 1.0, 0.0);
    wall->setTransform(math::Mat4::Translation(5, 0, 0));
    acoustics::Surfaces surfaces;
    // The registry is given a weak pointer, and the shared pointer above keeps the wall alive for
    // the whole test.
    surfaces.addSurface(std::weak_ptr<acoustics::ISurface>(wall));
    // The ray runs at y = 0 and z = 1, within the wall's y from -2 to 2 and z from 0 to 4.
    const math::Ray path({0, 0, 1}, {1, 0, 0});
    EXPECT_TRUE(surfaces.rayHitsAny(path, 10.0));
    EXPECT_FALSE(surfaces.rayHitsAny(path, 4.0)); // a listener in front of the wall

    // The wall now spans y from 8 to 12, clear of the ray. It is not registered again: the
    // registry has to see the change by itself.
    wall->setPosition({0, 10, 0});
    EXPECT_FALSE(surfaces.rayHitsAny(path, 10.0));
    // Steps are relative to the current place, so the opposite step brings the wall back.
    wall->setPosition({0, -10, 0});
    EXPECT_TRUE(surfaces.rayHitsAny(path, 10.0));
    // Together these two edits narrow the wall to y from 1 to 2, so the ray at y = 0 passes beside
    // it.
    wall->setP1({0, 1, 0});
    wall->setP4({0, 1, 4});
    EXPECT_FALSE(surfaces.rayHitsAny(path, 10.0));
}

// The engine's worker threads test the surface while the UI thread edits it. Every
// state the editor publishes keeps the point (0.1, 0.2) inside the outline and puts
// every corner on a diagonal at distance 1 or 2, so a reader that saw a half-written
// corner, a mix of two matrices, or a miss, has caught a torn read.
TEST(QuadNodeTest, EditsNeverTearWhatConcurrentReadersSee)
{
    const auto quad = MakeSquare();
    std::atomic<bool> done{false};
    // Lets the editor wait until each reader has finished one round, so that edits and reads
    // really overlap.
    std::atomic<int> readersRunning{0};
    std::atomic<long> reads{0};
    std::atomic<int> wrongHits{0};
    std::atomic<int> tornCorners{0};
    std::atomic<int> tornTransforms{0};

    // The readers capture the locals by reference, which holds because they are joined before the
    // test returns.
    const auto hitReader = [&] {
        // This point lies about 0.22 from the centre, while the edges of the smaller square are 1
        // away, so no turn can move it outside.
        const math::Ray inside({0.1, 0.2, -10}, {0, 0, 1});
        // About 7.07 from the centre, far beyond the farthest corner at 2.83, so a hit here is
        // wrong at any angle.
        const math::Ray outside({5, 5, -10}, {0, 0, 1});
        bool first = true;
        // The test at the end of the loop ensures at least one read, even if the edits were
        // already over.
        do {
            if (!quad->hitTest(inside, 100.0) || quad->hitTest(outside, 100.0))
                ++wrongHits;
            ++reads;
            if (first) {
                ++readersRunning;
                first = false;
            }
        } while (!done);
    };
    const auto snapshotReader = [&] {
        bool first = true;
        do {
            // All checks in a round use this one snapshot. Separate calls could fall on either
            // side of an edit and differ without any tear.
            const auto g = quad->geometry();
            for (const math::Vec3& c : g->corners) {
                // Corners are local and stored as given, so exact comparison works and the turns
                // do not matter here.
                const double s = std::abs(c.x);
                if ((s != 1.0 && s != 2.0) || std::abs(c.y) != s || c.z != 0.0)
                    ++tornCorners;
            }
            const math::Mat4& m = g->transform;
            // For a turn this is cos squared plus sin squared, which is 1. Entries mixed from two
            // different turns would break this or the symmetry checks below.
            const double unit = m(0, 0) * m(0, 0) + m(1, 0) * m(1, 0);
            if (m(0, 0) != m(1, 1) || m(0, 1) != -m(1, 0) || std::abs(unit - 1.0) > 1e-12 || m(2, 3) != 0.0
                || !g->invertible)
                ++tornTransforms;
            ++reads;
            if (first) {
                ++readersRunning;
                first = false;
            }
        } while (!done);
    };

    std::vector<std::thread> readers;
    readers.emplace_back(hitReader);
    readers.emplace_back(hitReader);
    readers.emplace_back(snapshotReader);
    // Editing begins only after all three readers have reported.
    while (readersRunning < 3)
        std::this_thread::yield();

    for (int i = 0; i < 20000; ++i) {
        // i from 0 to 3 gives 1, from 4 to 7 gives 2, from 8 to 11 gives 1 again. Each corner thus
        // changes size in its turn, and readers also meet quads with corners of both sizes.
        const double s = (i / 4) % 2 ? 2.0 : 1.0;
        switch (i % 4) {
        case 0:
            quad->setP1({-s, -s, 0});
            break;
        case 1:
            quad->setP2({s, -s, 0});
            quad->setRotation(0.001 * i);
            break;
        case 2:
            quad->setP3({s, s, 0});
            // Like setRotation, this leaves a pure turn about z, so the snapshot reader's matrix
            // checks hold after either edit.
            quad->setTransform(math::Mat4::RotationZ(-0.002 * i));
            break;
        default:
            quad->setP4({-s, s, 0});
            break;
        }
    }
    // Has to come before the joins, since the readers loop until it is set.
    done = true;
    for (auto& t : readers)
        t.join();

    // Three first reads are certain, so a higher count shows that some reader went round again.
    EXPECT_GT(reads.load(), 3);
    EXPECT_EQ(wrongHits.load(), 0);
    EXPECT_EQ(tornCorners.load(), 0);
    EXPECT_EQ(tornTransforms.load(), 0);
}
