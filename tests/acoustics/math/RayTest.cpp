/*
 * Checks that a ray keeps a unit direction, both when built and after Transformed maps it by a
 * matrix. The origin follows the full point mapping, including translation and the division by w,
 * while the direction is unaffected by translation and normalised again. A direction too short to
 * normalise becomes the zero vector instead of raising an error.
 */
#include "acoustics/math/Ray.h"

#include <gtest/gtest.h>

using namespace orvale::math;

TEST(RayTest, ConstructorNormalisesTheDirection)
{
    const Ray r(Vec3(1, 2, 3), Vec3(0, 0, 5));
    EXPECT_EQ(r.Origin(), Vec3(1, 2, 3));
    EXPECT_EQ(r.Direction(), Vec3(0, 0, 1));
    // The parameter is a distance because the direction was normalised: z = 3 + 2 * 1 = 5, not 3 +
    // 2 * 5 = 13.
    EXPECT_EQ(r.PointAt(2), Vec3(1, 2, 5));
    EXPECT_EQ(Ray(Vec3(), Vec3(1e-8, 0, 0)).Direction(), Vec3());
}

TEST(RayTest, TransformedMapsOriginAsPointAndDirectionAsDifference)
{
    const Ray r(Vec3(1, 0, 0), Vec3(1, 0, 0));

    const Ray moved = r.Transformed(Mat4::Translation(0, 5, 0));
    EXPECT_EQ(moved.Origin(), Vec3(1, 5, 0));
    EXPECT_EQ(moved.Direction(), Vec3(1, 0, 0));

    const Ray scaled = r.Transformed(Mat4::Scale(2));
    EXPECT_EQ(scaled.Origin(), Vec3(2, 0, 0));
    EXPECT_EQ(scaled.Direction(), Vec3(1, 0, 0));

    const Ray turned = r.Transformed(Mat4::RotationZ(kHalfPi));
    EXPECT_EQ(turned.Origin(), Vec3(0, 1, 0));
    EXPECT_EQ(turned.Direction(), Vec3(0, 1, 0));

    Mat4 h; // homogeneous w = 2 halves points, the direction stays a unit vector
    h(3, 3) = 2;
    const Ray halved = Ray(Vec3(2, 4, 6), Vec3(1, 0, 0)).Transformed(h);
    EXPECT_EQ(halved.Origin(), Vec3(1, 2, 3));
    EXPECT_EQ(halved.Direction(), Vec3(1, 0, 0));

    // a direction squeezed below the length floor becomes the zero vector
    EXPECT_EQ(r.Transformed(Mat4::Scale(1e-8)).Direction(), Vec3());
}
