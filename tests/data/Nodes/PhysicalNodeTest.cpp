/*
 * Checks how a node carrying a 4x4 transform writes it as text, reads it back and keeps an inverse
 * that matches it. The text is tested directly through MatrixToText and MatrixFromText, and again
 * through the property map, where it stands under the key Transform beside the name. A read that
 * fails has to leave the node as it was and log the key at fault. The inverse tests depend on
 * their order of calls: they ask for an inverse, change the transform and ask again, so that an
 * outdated result would show.
 */
#include "NodesTestSupport.h"

#include "src/data/Nodes/PhysicalNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

using namespace orvale;
using orvale::nodes_test::CountLinesEndingWith;
using orvale::nodes_test::ExpectMatrixNear;
using orvale::test::LogCapture;

namespace {

// Each row stands between its own pair of bars, so two bars meet where one row ends and the next
// begins. The writer must give exactly this text, blanks included.
const std::string kIdentityText = "| 1 0 0 0 || 0 1 0 0 || 0 0 1 0 || 0 0 0 1 |";

// Counts the transforms that reach setTransform, however they come.
class WatchedNode : public PhysicalNode
{
public:
    int transformsSet = 0;
    void setTransform(const math::Mat4& transform) override
    {
        ++transformsSet;
        // Without this call the node would keep its old transform and the inverse checks on it
        // would fail.
        PhysicalNode::setTransform(transform);
    }
};

} // namespace

TEST(PhysicalNodeTest, NewNodeWritesNameAndIdentity)
{
    auto node = std::make_shared<PhysicalNode>();
    Node::PropertyMap map;
    node->ToPropertyMap(map);
    // Comparing the whole map also catches a key too many, not just a missing or wrong one.
    EXPECT_EQ(map, (Node::PropertyMap{{"Name", "<unnamed node>"}, {"Transform", kIdentityText}}));
    EXPECT_EQ(node->TypeName(), "PhysicalNode");
    EXPECT_EQ(node->HitTest(math::Ray({0, 0, -1}, {0, 0, 1}), math::Mat4(), math::Mat4()), nullptr);
}

TEST(PhysicalNodeTest, WritesMatricesWithEveryDigitTheyNeed)
{
    // The translation sits in the last column, so 2.5 ends the first row and 1 ends the third.
    EXPECT_EQ(PhysicalNode::MatrixToText(math::Mat4::Translation(2.5, 0, 1)),
              "| 1 0 0 2.5 || 0 1 0 0 || 0 0 1 1 || 0 0 0 1 |");

    // A new matrix is the identity, and indices are (row, column). With six digits 1234567 would
    // become 1.23457e+06, and 60 must not turn into 6e+01, the form that one significant digit
    // would give.
    math::Mat4 m;
    m(0, 0) = 0.1234567;
    m(0, 3) = 1234567;
    m(1, 1) = 12.3456789;
    m(1, 3) = -1.0 / 3.0;
    m(2, 2) = 60;
    m(2, 3) = 1e-7;
    EXPECT_EQ(PhysicalNode::MatrixToText(m),
              "| 0.1234567 0 0 1234567 || 0 12.3456789 0 -0.3333333333333333 || 0 0 60 1e-07 || 0 0 0 1 |");
}

TEST(PhysicalNodeTest, ReadsMatricesWithBlanksPlacedFreely)
{
    // The twelve numbers above the last row all differ, so swapped rows or columns cannot go
    // unnoticed.
    const math::Mat4 expected(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 1);
    const char* texts[] = {
        "| 1 2 3 4 || 5 6 7 8 || 9 10 11 12 || 0 0 0 1 |",
        "|1 2 3 4 || 5 6 7 8 || 9 10 11 12 || 0 0 0 1|",
        "| 1 2 3 4 | | 5 6 7 8 | | 9 10 11 12 | | 0 0 0 1 |",
        "  |1 2 3 4|\n|5 6 7 8|\t|9 10 11 12||0 0 0 1| trailing text is ignored",
        "| 1e0 2.0 +3 4 || 5 6 7 8 || 9 10 11 12 || 0 0 0 1 |",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // A fresh matrix for each text, so that the result of one cannot pass for that of the
        // next.
        math::Mat4 m;
        ASSERT_TRUE(PhysicalNode::MatrixFromText(text, m));
        ExpectMatrixNear(m, expected, 0.0);
    }
}

TEST(PhysicalNodeTest, RefusesUnreadableTransformsAndKeepsTheNode)
{
    // Two worked cases: 1e-200 * 1e-200 = 1e-400 is below the smallest double and becomes 0, and 1
    // / 1e-310 = 1e310 is above the largest, about 1.8e308. In the second singular text, row two
    // is twice row one.
    const char* texts[] = {
        // Malformed texts.
        "| 1 0 0 0 || 0 1 0 0 || 0 0 1 0 |",
        "| 1 0 0 || 0 1 0 0 || 0 0 1 0 || 0 0 0 1 |",
        "| 1 0 0 0 0 || 0 1 0 0 || 0 0 1 0 || 0 0 0 1 |",
        "( 1 0 0 0 || 0 1 0 0 || 0 0 1 0 || 0 0 0 1 |",
        "| 1 0 0 0 || 0 1 0 0 || 0 0 1 0 || 0 0 0 1",
        "| 1 0 x 0 || 0 1 0 0 || 0 0 1 0 || 0 0 0 1 |",
        "",
        // Texts that read, but not as a usable transform.
        "| inf 0 0 0 || 0 1 0 0 || 0 0 1 0 || 0 0 0 1 |",
        "| nan 0 0 0 || 0 1 0 0 || 0 0 1 0 || 0 0 0 1 |",
        "| 1e400 0 0 0 || 0 1 0 0 || 0 0 1 0 || 0 0 0 1 |",
        "| 1 0 0 0 || 0 1 0 0 || 0 0 0 0 || 0 0 0 1 |",     // singular
        "| 1 2 0 0 || 2 4 0 0 || 0 0 1 0 || 0 0 0 1 |",     // singular
        "| 1 0 0 0 || 0 1 0 0 || 0 0 1 0 || 0 0 1 0 |",     // bottom-right 0, yet invertible
        "| 1e-200 0 0 0 || 0 1e-200 0 0 || 0 0 1 0 || 0 0 0 1 |", // pivot product underflows
        "| 1e-310 0 0 0 || 0 1 0 0 || 0 0 1 0 || 0 0 0 1 |",       // inverse overflows
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        LogCapture log;
        auto node = std::make_shared<PhysicalNode>();
        node->setName("Before");
        node->setTransform(math::Mat4::Translation(1, 2, 3));
        // The name in this map is readable, yet it must not be taken over when the transform
        // fails: the update applies as a whole or not at all.
        EXPECT_FALSE(node->UpdateFromPropertyMap({{"Name", "After"}, {"Transform", text}}));
        EXPECT_EQ(node->name(), "Before");
        ExpectMatrixNear(node->transform(), math::Mat4::Translation(1, 2, 3), 0.0);
        ExpectMatrixNear(node->inverseTransform(), math::Mat4::Translation(-1, -2, -3), 0.0);
        EXPECT_EQ(PhysicalNode::FromPropertyMap({{"Name", "After"}, {"Transform", text}}), nullptr);
        // One line comes from the refused update and one from the refused creation.
        EXPECT_EQ(CountLinesEndingWith(log, "Unable to read property Transform"), 2);
    }
}

TEST(PhysicalNodeTest, ReadsNameBeforeTransform)
{
    LogCapture log;
    // The first two maps lack a name, the first of them despite a good transform. Just the third
    // has one.
    EXPECT_EQ(PhysicalNode::FromPropertyMap({{"Transform", kIdentityText}}), nullptr);
    EXPECT_EQ(PhysicalNode::FromPropertyMap({}), nullptr);
    EXPECT_EQ(PhysicalNode::FromPropertyMap({{"Name", "No transform"}}), nullptr);
    // Without a name the transform is not looked at.
    EXPECT_EQ(CountLinesEndingWith(log, "Unable to read property Name"), 2);
    EXPECT_EQ(CountLinesEndingWith(log, "Unable to read property Transform"), 1);
}

TEST(PhysicalNodeTest, TransformSurvivesARoundTripExactly)
{
    // 30 degrees about z, then a translation: cos 30 = 0.8660254, sin 30 = 0.5.
    math::Mat4 m(0.8660254037844387, -0.5, 0, 12.3456789,
                 0.5, 0.8660254037844387, 0, -0.1234567,
                 0, 0, 1, 1234567,
                 0, 0, 0, 1);
    auto node = std::make_shared<PhysicalNode>();
    node->setName("Array 1");
    node->setTransform(m);
    Node::PropertyMap map;
    node->ToPropertyMap(map);
    // The text is checked before it is read back, so a mistake shared by writer and reader cannot
    // cancel out.
    EXPECT_EQ(map.at("Transform"),
              "| 0.8660254037844387 -0.5 0 12.3456789 || 0.5 0.8660254037844387 0 -0.1234567 || 0 0 1 1234567 || 0 0 0 1 |");

    auto copy = PhysicalNode::FromPropertyMap(map);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), "Array 1");
    // A tolerance of 0 asks for the very same doubles.
    ExpectMatrixNear(copy->transform(), m, 0.0);
}

TEST(PhysicalNodeTest, InverseFollowsEveryChangeOfTheTransform)
{
    auto node = std::make_shared<WatchedNode>();
    ExpectMatrixNear(node->inverseTransform(), math::Mat4(), 0.0);

    node->setTransform(math::Mat4::Translation(2.5, 0, 1));
    ExpectMatrixNear(node->inverseTransform(), math::Mat4::Translation(-2.5, 0, -1), 0.0);

    // A uniform scale of 2 about the origin, then a move by (4, 0, 0): the inverse maps
    // (4, 0, 0) back to the origin and (6, 2, 2) to (1, 1, 1).
    node->setTransform(math::Mat4::Translation(4, 0, 0) * math::Mat4::Scale(2));
    // Held by value, so later changes of the node cannot alter it.
    const math::Mat4 inverse = node->inverseTransform();
    EXPECT_EQ(inverse.TransformPoint({4, 0, 0}), math::Vec3(0, 0, 0));
    EXPECT_EQ(inverse.TransformPoint({6, 2, 2}), math::Vec3(1, 1, 1));

    // Reading a map changes the transform through setTransform.
    const int before = node->transformsSet;
    ASSERT_TRUE(node->UpdateFromPropertyMap({{"Name", "n"}, {"Transform", "| 1 0 0 0 || 0 1 0 -7 || 0 0 1 0 || 0 0 0 1 |"}}));
    // Exactly one more call: reading a map must set the transform once.
    EXPECT_EQ(node->transformsSet, before + 1);
    ExpectMatrixNear(node->inverseTransform(), math::Mat4::Translation(0, 7, 0), 0.0);
}

TEST(PhysicalNodeTest, FailedInversionIsNeverTakenForCurrent)
{
    auto node = std::make_shared<PhysicalNode>();
    // A valid inverse is obtained first, so that there is an earlier result which a later failure
    // could wrongly hand out.
    node->setTransform(math::Mat4::Translation(1, 0, 0));
    ExpectMatrixNear(node->inverseTransform(), math::Mat4::Translation(-1, 0, 0), 0.0);

    node->setTransform(math::Mat4::Scale(1, 0, 1));
    // The second attempt matters: a failed inversion must not mark the inverse as up to date, or
    // this call would return without throwing.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            node->inverseTransform();
            ADD_FAILURE() << "a singular transform gave an inverse";
        } catch (const std::domain_error& e) {
            EXPECT_STREQ(e.what(), "Inverting a singular matrix");
        }
    }
    math::Mat4 nonFinite;
    nonFinite(0, 3) = std::nan("");
    node->setTransform(nonFinite);
    // A NaN is refused with the same exception type as a singular matrix.
    EXPECT_THROW(node->inverseTransform(), std::domain_error);

    // The failures leave no lasting mark: a usable transform gives an inverse again.
    node->setTransform(math::Mat4::Translation(0, 0, 5));
    ExpectMatrixNear(node->inverseTransform(), math::Mat4::Translation(0, 0, -5), 0.0);
}
