#include "acoustics/math/BBoxT.h"

#include <gtest/gtest.h>

using namespace orvale::math;

TEST(BBoxTTest, EmptyMeansAllSixValuesZero)
{
    EXPECT_TRUE(BBox().IsEmpty());
    EXPECT_TRUE(BBox(1e-20, 0, 0, 0, 0, -1e-20).IsEmpty());
    EXPECT_FALSE(BBox(0, 0, 0, 0, 0, 1e-14).IsEmpty());
    EXPECT_FALSE(BBox(-1, -1, -1, 0, 0, 0).IsEmpty());
}

TEST(BBoxTTest, ExtendGrowsOrStartsFromThePoint)
{
    // an empty box (and the box holding only the origin, which is the same) becomes the point
    EXPECT_EQ(BBox().Extend(Vec3(1, 2, 3)), BBox(1, 2, 3, 1, 2, 3));
    EXPECT_EQ(BBox(Vec3(), Vec3()).Extend(Vec3(1, 2, 3)), BBox(1, 2, 3, 1, 2, 3));

    EXPECT_EQ(BBox(0, 0, 0, 1, 1, 1).Extend(Vec3(-1, 0.5, 2)), BBox(-1, 0, 0, 1, 1, 2));
    EXPECT_EQ(BBox(1, 2, 3, 1, 2, 3).Extend(Vec3(0, 0, 0)), BBox(0, 0, 0, 1, 2, 3));

    // growing in a loop; the operand stays unchanged
    BBox box;
    const BBox start = box.Extend(Vec3(1, 1, 1));
    box = start.Extend(Vec3(-1, 2, 0));
    EXPECT_EQ(start, BBox(1, 1, 1, 1, 1, 1));
    EXPECT_EQ(box, BBox(-1, 1, 0, 1, 2, 1));
    EXPECT_EQ(box.Center(), Vec3(0, 1.5, 0.5));
    EXPECT_EQ(box.Size(), Vec3(2, 1, 1));
}

TEST(BBoxTTest, UnionTestsOnlyThisBoxForEmptiness)
{
    const BBox unit(1, 1, 1, 2, 2, 2);
    EXPECT_EQ(unit.Union(BBox()), BBox(0, 0, 0, 2, 2, 2));
    EXPECT_EQ(BBox().Union(unit), unit);
    EXPECT_EQ(unit.Union(BBox(-1, 1.5, 0, 1.5, 3, 1)), BBox(-1, 1, 0, 2, 3, 2));
}

TEST(BBoxTTest, TransformedMapsOnlyTheTwoCorners)
{
    // 45 degrees about z: (-1,-1,0) -> (0, -sqrt2, 0), (1,1,0) -> (0, sqrt2, 0)
    const BBox square(-1, -1, 0, 1, 1, 0);
    const BBox r = square.Transformed(Mat4::RotationZ(kPi / 4));
    const double s2 = std::sqrt(2.0);
    EXPECT_EQ(r, BBox(0, -s2, 0, 0, s2, 0));

    // mirroring x swaps that axis back into order
    EXPECT_EQ(BBox(0, 0, 0, 1, 2, 3).Transformed(Mat4::Scale(-1, 1, 1)), BBox(-1, 0, 0, 0, 2, 3));
    EXPECT_EQ(BBox(0, 0, 0, 1, 2, 3).Transformed(Mat4::Translation(1, 1, 1)), BBox(1, 1, 1, 2, 3, 4));
}
