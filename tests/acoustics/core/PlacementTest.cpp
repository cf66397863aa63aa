/*
 * Checks how a placement keeps its location, orientation, transform and inverse transform in step.
 * An accepted change through setLocation or setOrientation calls the placementChanging hook and
 * then rebuilds the matrices through the virtual setTransform, which a counting subclass makes
 * visible. Other tests cover refused locations, the order of the rotations, singular matrices and
 * copying. Rotation results are checked on points worked out by hand, in both directions.
 */
#include "acoustics/core/Placement.h"
#include "acoustics/math/MathUtil.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using namespace orvale::acoustics;
using orvale::math::Mat4;
using orvale::math::Vec3;

namespace {

using orvale::math::kHalfPi;
using orvale::math::kPi;

// Records the hook's arguments and counts both virtual calls. setTransform still forwards to the
// base class, so the stored matrices stay real while they are counted.
class CountingPlacement : public Placement
{
public:
    bool placementChanging(const Vec3& location, const Orientation& orientation) override
    {
        ++changing;
        seenLocation = location;
        seenOrientation = orientation;
        return answer;
    }
    void setTransform(Mat4 m) override
    {
        ++transforms;
        Placement::setTransform(m);
    }
    int changing = 0;
    int transforms = 0;
    // The value the hook returns; a test sets it to false to see what the setters do with it.
    bool answer = true;
    Vec3 seenLocation;
    Orientation seenOrientation;
};

} // namespace

TEST(PlacementTest, StartsAtTheOriginWithIdentityTransforms)
{
    const Placement p;
    EXPECT_EQ(p.getLocation(), Vec3());
    EXPECT_EQ(p.getOrientation(), Orientation());
    EXPECT_EQ(p.getTransform(), Mat4());
    EXPECT_EQ(p.getInverseTransform(), Mat4());
}

TEST(PlacementTest, UnchangedValuesDoNothingAndChangesReportTheHook)
{
    CountingPlacement p;
    EXPECT_TRUE(p.setLocation(Vec3(0, 1e-20, 0))); // below the zero floor: no change
    EXPECT_EQ(p.changing, 0);

    EXPECT_TRUE(p.setLocation(Vec3(1, 2, 3)));
    EXPECT_TRUE(p.setLocation(Vec3(1, 2, 3)));
    // Three setLocation calls so far, but only one real change, hence one hook call and one new
    // transform.
    EXPECT_EQ(p.changing, 1);
    EXPECT_EQ(p.transforms, 1);
    EXPECT_EQ(p.seenLocation, Vec3(1, 2, 3));

    // the hook's answer is passed back but does not stop the change
    p.answer = false;
    EXPECT_FALSE(p.setOrientation(Orientation(0, 0, 0.5)));
    EXPECT_EQ(p.getOrientation().getYaw(), 0.5);
    EXPECT_EQ(p.seenLocation, Vec3(1, 2, 3)); // called with the stored location
    // Returns true although the hook would answer false, because an unchanged value never asks it.
    EXPECT_TRUE(p.setOrientation(Orientation(0, 0, 0.5)));
    EXPECT_EQ(p.changing, 2);
    EXPECT_EQ(p.transforms, 2);

    EXPECT_FALSE(p.setLocation(Vec3(4, 5, 6)));
    EXPECT_EQ(p.getLocation(), Vec3(4, 5, 6));
    EXPECT_EQ(p.seenOrientation, Orientation(0, 0, 0.5)); // called with the stored orientation
}

TEST(PlacementTest, NonFiniteLocationIsRefused)
{
    CountingPlacement p;
    p.setLocation(Vec3(1, 2, 3));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(p.setLocation(Vec3(nan, 0, 0)));
    EXPECT_FALSE(p.setLocation(Vec3(0, inf, 0)));
    EXPECT_EQ(p.getLocation(), Vec3(1, 2, 3));
    // The single call comes from the valid location above, so the hook is not consulted for a
    // refused one.
    EXPECT_EQ(p.changing, 1);
}

TEST(PlacementTest, OrientationIsClampedOnConstructionAndStoredAsGiven)
{
    Placement p;
    // The Orientation constructor limits the angles before the placement sees them: pitch to pi/2,
    // yaw from 4 to pi.
    p.setOrientation(Orientation(0, kHalfPi + 0.1, 4));
    EXPECT_EQ(p.getOrientation().getPitch(), kHalfPi);
    EXPECT_EQ(p.getOrientation().getYaw(), kPi);
}

TEST(PlacementTest, TransformPitchesThenYawsThenRollsThenMoves)
{
    struct Case
    {
        Vec3 location;
        Orientation orientation;
        Vec3 point;
        Vec3 expected;
    };
    // hand-worked: Ry(pitch) first, then Rz(yaw), then Rx(roll), then the translation
    const Case cases[] = {
        {Vec3(1, 2, 3), Orientation(0, 0, kHalfPi), Vec3(1, 0, 0), Vec3(1, 3, 3)},
        {Vec3(), Orientation(0, kHalfPi, 0), Vec3(1, 0, 0), Vec3(0, 0, -1)},
        {Vec3(), Orientation(kHalfPi, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)},
        // (1,0,0) -Ry-> (0,0,-1) -Rz-> (0,0,-1) -Rx-> (0,1,0)
        {Vec3(), Orientation(kHalfPi, kHalfPi, kHalfPi), Vec3(1, 0, 0), Vec3(0, 1, 0)},
        // (0,1,0) -Ry-> (0,1,0) -Rz-> (-1,0,0) -Rx-> (-1,0,0)
        {Vec3(), Orientation(kHalfPi, kHalfPi, kHalfPi), Vec3(0, 1, 0), Vec3(-1, 0, 0)},
        {Vec3(-1, 0, 2), Orientation(kHalfPi, kHalfPi, kHalfPi), Vec3(0, 1, 0), Vec3(-2, 0, 2)},
    };
    for (const auto& c : cases) {
        Placement p;
        p.setLocation(c.location);
        p.setOrientation(c.orientation);
        const Mat4 m = p.getTransform();
        // In doubles cos(pi/2) is about 6e-17, not 0, so this equality depends on a residue of
        // that size being dropped or tolerated. The last case shows the location added after the
        // rotation, unrotated: (-1,0,0) + (-1,0,2) = (-2,0,2).
        EXPECT_EQ(m.TransformPoint(c.point), c.expected) << c.point << " -> " << m.TransformPoint(c.point);
        EXPECT_EQ(p.getInverseTransform().TransformPoint(c.expected), c.point);
        EXPECT_EQ(m * p.getInverseTransform(), Mat4());
        // The static function must agree with the matrix the two setters arrive at step by step.
        EXPECT_EQ(Placement::makeTransform(c.location, c.orientation), m);
    }
}

TEST(PlacementTest, SingularTransformIsRefusedAndChangesNothing)
{
    Placement p;
    p.setTransform(Mat4::Translation(1, 0, 0));
    // A zero scale on one axis makes the determinant zero, so no inverse exists.
    EXPECT_THROW(p.setTransform(Mat4::Scale(0, 1, 1)), std::domain_error);
    // Both matrices must still be the old pair, so the inverse has to succeed before either one is
    // replaced.
    EXPECT_EQ(p.getTransform(), Mat4::Translation(1, 0, 0));
    EXPECT_EQ(p.getInverseTransform(), Mat4::Translation(-1, 0, 0));
}

TEST(PlacementTest, CopiesCarryLocationOrientationAndTransforms)
{
    Placement p;
    p.setLocation(Vec3(1, 2, 3));
    p.setOrientation(Orientation(0, 0.2, 0.3));
    Placement copy(p);
    EXPECT_EQ(copy.getLocation(), Vec3(1, 2, 3));
    EXPECT_EQ(copy.getOrientation(), Orientation(0, 0.2, 0.3));
    EXPECT_EQ(copy.getTransform(), p.getTransform());
    Placement assigned;
    assigned = p;
    // The inverse is stored state too; a copy that missed it would map points back wrongly.
    EXPECT_EQ(assigned.getInverseTransform(), p.getInverseTransform());
    const auto& itself = assigned;
    // Self-assignment must leave the values in place.
    assigned = itself;
    EXPECT_EQ(assigned.getLocation(), Vec3(1, 2, 3));
}
