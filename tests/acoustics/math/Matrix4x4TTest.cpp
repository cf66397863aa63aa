/*
 * Pins down the Mat4 conventions that callers depend on: points are column vectors, so the
 * right-hand factor of a product acts first, and elements are stored and passed to the constructor
 * row by row. Inversion gets the closest look: the expected values fix a column-by-column
 * reduction with row swaps that throws std::domain_error once the running product of pivots is
 * zero. Invert works in place while Inverted leaves its source alone, so a throw from Invert can
 * leave a partly reduced matrix behind.
 */
#include "acoustics/math/Matrix4x4T.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>

using namespace orvale::math;

namespace {

// EXPECT_DOUBLE_EQ allows four units in the last place, which near 0 is practically nothing: an
// expected 0 fails on a leftover of 1e-17. Use this for matrices whose arithmetic leaves no
// rounding residue.
void expectRows(const Mat4& m, const double (&rows)[4][4])
{
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 4; ++c)
            EXPECT_DOUBLE_EQ(m(r, c), rows[r][c]) << "element (" << r << ", " << c << ")";
}

} // namespace

TEST(Matrix4x4TTest, DefaultIsIdentityAndStorageIsRowByRow)
{
    const Mat4 id;
    expectRows(id, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});

    const Mat4 t = Mat4::Translation(2.5, -1, 7);
    EXPECT_DOUBLE_EQ(t(0, 3), 2.5);
    EXPECT_DOUBLE_EQ(t(1, 3), -1.0);
    EXPECT_DOUBLE_EQ(t(2, 3), 7.0);
    EXPECT_DOUBLE_EQ(t.Data()[3], 2.5); // row 0, column 3
    EXPECT_EQ(t.GetTranslation(), Vec3(2.5, -1, 7));
    EXPECT_EQ(t.Transposed()(3, 0), 2.5);
    EXPECT_THROW(t(4, 0), std::out_of_range);
    // Each index needs its own check: as a flat offset, (0, 4) would be 4 and quietly read element
    // (1, 0).
    EXPECT_THROW(t(0, 4), std::out_of_range);
}

TEST(Matrix4x4TTest, ProductPutsThisMatrixOnTheLeft)
{
    const Mat4 a(1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    const Mat4 b(1, 0, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    // row 0 of A x B: (1*1 + 2*3, 2*1) = (7, 2); row 1: (3, 1)
    expectRows(a * b, {{7, 2, 0, 0}, {3, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    // row 1 of B x A: (3*1, 3*2 + 1) = (3, 7)
    expectRows(b * a, {{1, 2, 0, 0}, {3, 7, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});

    // (T x S) maps by S first: (1,1,1) -> (2,2,2) -> (3,2,2)
    EXPECT_EQ((Mat4::Translation(1, 0, 0) * Mat4::Scale(2)).TransformPoint(Vec3(1, 1, 1)), Vec3(3, 2, 2));
    // (S x T): (1,1,1) -> (2,1,1) -> (4,2,2)
    EXPECT_EQ((Mat4::Scale(2) * Mat4::Translation(1, 0, 0)).TransformPoint(Vec3(1, 1, 1)), Vec3(4, 2, 2));
    Mat4 c = Mat4::Translation(1, 0, 0);
    // The in-place product also multiplies on the right. The other order would double the
    // translation to (2, 0, 0).
    c *= Mat4::Scale(2);
    EXPECT_EQ(c, Mat4::Translation(1, 0, 0) * Mat4::Scale(2));
}

TEST(Matrix4x4TTest, RotationsAreRightHandedAboutEachAxis)
{
    // cos(kHalfPi) is about 6e-17 in double, not 0, so these checks rely on the tolerant Vec3
    // comparison.
    const double q = kHalfPi;
    EXPECT_EQ(Mat4::RotationZ(q).TransformPoint(Vec3(1, 0, 0)), Vec3(0, 1, 0));
    EXPECT_EQ(Mat4::RotationX(q).TransformPoint(Vec3(0, 1, 0)), Vec3(0, 0, 1));
    EXPECT_EQ(Mat4::RotationY(q).TransformPoint(Vec3(0, 0, 1)), Vec3(1, 0, 0));
    EXPECT_EQ(Mat4::RotationY(q).TransformPoint(Vec3(1, 0, 0)), Vec3(0, 0, -1));
    EXPECT_EQ(Mat4::RotationZ(Angle::FromDegrees(90)), Mat4::RotationZ(q));
    const Mat4 rz = Mat4::RotationZ(0.3);
    // An angle whose sine is not 0 or 1 shows that a plain double is taken as radians and that the
    // minus sign sits above the diagonal.
    EXPECT_DOUBLE_EQ(rz(0, 1), -std::sin(0.3));
    EXPECT_DOUBLE_EQ(rz(1, 0), std::sin(0.3));
}

TEST(Matrix4x4TTest, PointsDivideByWAndDirectionsIgnoreTranslation)
{
    Mat4 m = Mat4::Translation(1, 2, 3);
    EXPECT_EQ(m.TransformDirection(Vec3(1, 1, 1)), Vec3(1, 1, 1));
    EXPECT_EQ(m * Vec3(1, 1, 1), Vec3(2, 3, 4));

    Mat4 h; // homogeneous scale: w = 2
    h(3, 3) = 2;
    EXPECT_EQ(h.TransformPoint(Vec3(2, 4, 6)), Vec3(1, 2, 3));
    Mat4 p; // projective row: w = x + 1
    // For (1, 0, 0) w is 1 + 1 = 2, so x becomes 1 / 2 = 0.5.
    p(3, 0) = 1;
    EXPECT_EQ(p.TransformPoint(Vec3(1, 0, 0)), Vec3(0.5, 0, 0));
}

TEST(Matrix4x4TTest, InvertGivesTheHandComputedInverse)
{
    EXPECT_EQ(Mat4().Invert(), Mat4());

    // translation (1, 2, 3) after a quarter turn about z; the inverse is R^T with -R^T t
    Mat4 m(0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1);
    const Mat4 original = m;
    // Here t = (1, 2, 3) and R^T t = (2, -1, 3), which gives the last column -2, 1, -3.
    const Mat4 inv = m.Inverted();
    EXPECT_EQ(m, original);
    expectRows(inv, {{0, 1, 0, -2}, {-1, 0, 0, 1}, {0, 0, 1, -3}, {0, 0, 0, 1}});
    m.Invert();
    EXPECT_EQ(m, inv);

    // non-affine diagonal
    expectRows(Mat4(2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 0, 0, 0, 16).Invert(),
               {{0.5, 0, 0, 0}, {0, 0.25, 0, 0}, {0, 0, 0.125, 0}, {0, 0, 0, 0.0625}});

    // general matrix: check A x A^-1 against the identity
    const Mat4 g(4, 7, 2, 1, 3, 6, 1, 0, 2, 5, 3, 1, 1, 0, 2, 5);
    EXPECT_EQ(g * g.Inverted(), Mat4());
}

TEST(Matrix4x4TTest, InvertSingularThrowsAtTheFirstZeroPivotProduct)
{
    Mat4 m(0, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 1, 1, 1);
    const Mat4 before = m;
    try {
        m.Invert();
        FAIL() << "expected std::domain_error";
    } catch (const std::domain_error& e) {
        // Wrapping what() in std::string compares the text, where two char pointers would compare
        // addresses.
        EXPECT_EQ(std::string(e.what()), "Inverting a singular matrix");
    }
    // thrown in the first column, before anything was reduced
    EXPECT_EQ(m, before);

    EXPECT_THROW(Mat4::Zero().Inverted(), std::domain_error);

}

TEST(Matrix4x4TTest, SingularTestIsOnTheProductOfPivotsNotEachPivot)
{
    Mat4 tiny(1e-100, 0, 0, 0, 0, 1e-100, 0, 0, 0, 0, 1e-100, 0, 0, 0, 0, 1e-100);
    // The product passes 1e-300 after three pivots and underflows to 0 at 1e-400, although no
    // single pivot is 0.
    EXPECT_THROW(tiny.Invert(), std::domain_error);

    // Here the product is 1e-320, a subnormal but non-zero double. Flushing subnormals to zero
    // would turn this into a throw.
    Mat4 small(1e-80, 0, 0, 0, 0, 1e-80, 0, 0, 0, 0, 1e-80, 0, 0, 0, 0, 1e-80);
    ASSERT_NO_THROW(small.Invert());
    EXPECT_DOUBLE_EQ(small(0, 0), 1e80);
    EXPECT_DOUBLE_EQ(small(3, 3), 1e80);
}

TEST(Matrix4x4TTest, TiedPivotsChooseTheUpperRow)
{
    // Column 0 has |2| in rows 1 and 2. Column 1 then has no pivot, so the throw leaves
    // the state after column 0 visible: with row 1 as pivot, row 0 becomes (1, 1, 0.5, 0);
    // with row 2 it would be (1, 1, 0, -0.5).
    Mat4 m(1, 1, 0, 0, 2, 2, 1, 0, -2, -2, 0, 1, 0, 0, 1, 0);
    // Row 1 is swapped up and halved to (1, 1, 0.5, 0), then cleared from the others: (1, 1, 0, 0)
    // minus it is (0, 0, -0.5, 0), and (-2, -2, 0, 1) plus twice it is (0, 0, 1, 1).
    EXPECT_THROW(m.Invert(), std::domain_error);
    expectRows(m, {{1, 1, 0.5, 0}, {0, 0, -0.5, 0}, {0, 0, 1, 1}, {0, 0, 1, 0}});

    // a regular matrix with a tie still inverts correctly
    const Mat4 r(1, 2, 0, 0, 3, 1, 0, 0, 3, 0, 1, 0, 0, 0, 0, 1);
    EXPECT_EQ(r * r.Inverted(), Mat4());
}

TEST(Matrix4x4TTest, IsFiniteChecksAllSixteenElements)
{
    // Large finite values must pass, so the check can't go through squares: 1e308 squared is
    // infinity.
    EXPECT_TRUE(Mat4::Translation(1e308, -1e308, 0).IsFinite());
    for (std::size_t r = 0; r < 4; ++r) {
        for (std::size_t c = 0; c < 4; ++c) {
            // A fresh identity for each position keeps the bad value the sole non-finite element,
            // so skipping any one element fails here.
            Mat4 m;
            m(r, c) = std::numeric_limits<double>::quiet_NaN();
            EXPECT_FALSE(m.IsFinite()) << "NaN at " << r << ',' << c;
            m(r, c) = -std::numeric_limits<double>::infinity();
            EXPECT_FALSE(m.IsFinite()) << "-inf at " << r << ',' << c;
        }
    }
}
