/*
 * Checks that beam-steering arrays survive saving and loading a project, and that a damaged array
 * makes the load fail with a logged reason. The looped round trips build a venue, record it, save
 * it, empty the venue and load the file, so what they compare afterwards comes from the file and
 * not from nodes left in memory. Flatten turns a node tree into a list of property texts, which
 * one test compares within a tolerance and another exactly. The tests work on the fixture's
 * document and root, so the round-trip loops reset the document before each new array.
 */
#include "Nodes/ArrayNodesTestSupport.h"
#include "Nodes/SampleCatalogueSupport.h"
#include "support/ProjectFixture.h"

#include "acoustics/cluster/LoudspeakerCluster.h"
#include "acoustics/math/MathUtil.h"
#include "src/data/Nodes/BeamSpeakerClusterNode.h"
#include "src/data/Nodes/LoudspeakerClusterNode.h"
#include "src/data/Nodes/LoudspeakerNode.h"
#include "src/data/Nodes/QuadNode.h"
#include "support/LogCapture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace orvale;
using orvale::nodes_test::NewArray;
using orvale::project_test::ProjectFixture;
using orvale::project_test::ReadXml;
using orvale::project_test::WriteXml;
using orvale::test::LogCapture;
using Algorithm = acoustics::BeamSteer::BeamAlgorithm;

namespace {

// Every node of a subtree in pre-order with its type name and property map.
struct Flat
{
    std::string typeName;
    Node::PropertyMap map;
};

// Appends to the list instead of replacing it, which lets the recursion gather a whole subtree in
// one vector. Two trees of the same shape therefore give lists in which equal indices mean the
// same place in the tree.
void Flatten(const std::shared_ptr<Node>& node, std::vector<Flat>& out)
{
    out.push_back({node->TypeName(), {}});
    // The map is filled before the recursion starts: the calls for the children push further
    // entries, after which out.back() would be another node's entry.
    node->ToPropertyMap(out.back().map);
    for (const auto& child : node->children())
        Flatten(child, out);
}

// The value texts are alike: the same text between their numbers, and numbers that
// agree to six significant digits (values derived again on loading may differ in
// their last digits; the exact round trip is checked below).
void ExpectValuesAlike(const std::string& key, const std::string& a, const std::string& b)
{
    // Matches whole numbers, decimals with or without leading digits, an optional sign and an
    // exponent, such as 12, -2.5, .5 and 1e-05. It is static so that the pattern is built once for
    // the many values compared.
    static const QRegularExpression number(QStringLiteral("[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
    const QString qa = QString::fromStdString(a);
    const QString qb = QString::fromStdString(b);
    QString restA = qa;
    QString restB = qb;
    // With each number replaced by #, "1.5 -4 2.25" becomes "# # #". Words, separators and the
    // count of numbers are then compared exactly, and the numbers themselves are left to the loop
    // below.
    restA.replace(number, QStringLiteral("#"));
    restB.replace(number, QStringLiteral("#"));
    // A fatal assertion in a helper returns from the helper alone. The caller goes on with its
    // next key, so one run can report several differing properties.
    ASSERT_EQ(restA.toStdString(), restB.toStdString()) << key << ": " << a << " / " << b;
    auto ia = number.globalMatch(qa);
    auto ib = number.globalMatch(qb);
    while (ia.hasNext() && ib.hasNext())
    {
        const double x = ia.next().captured().toDouble();
        const double y = ib.next().captured().toDouble();
        // The tolerance is absolute up to a magnitude of 1 and relative above it: 2e-5 for values
        // near 0, but 12.5 * 2e-5 = 0.00025 for a delay of 12.5.
        EXPECT_NEAR(x, y, 2e-5 * std::max({1.0, std::abs(x), std::abs(y)})) << key << ": " << a << " / " << b;
    }
}

std::vector<Flat> Flatten(const std::shared_ptr<Node>& node)
{
    std::vector<Flat> out;
    Flatten(node, out);
    return out;
}

// Compares by position, so a node that moved to another place in the tree counts as a difference
// even when its properties are unchanged.
void ExpectTreesAlike(const std::vector<Flat>& a, const std::vector<Flat>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        SCOPED_TRACE("node " + std::to_string(i) + " " + a[i].typeName);
        EXPECT_EQ(a[i].typeName, b[i].typeName);
        // Equal map sizes, together with the lookup of each key of a in b, prove that both nodes
        // have the same set of keys. Without the size check a key found only in b would go
        // unnoticed.
        ASSERT_EQ(a[i].map.size(), b[i].map.size());
        for (const auto& [key, value] : a[i].map)
        {
            ASSERT_EQ(b[i].map.count(key), 1u) << key;
            ExpectValuesAlike(key, value, b[i].map.at(key));
        }
    }
}

// A square of 20 by 20 in the plane z = 0, centred on the origin. The tests add it ahead of the
// arrays, so an array has a sibling of another node type in the file.
std::shared_ptr<QuadNode> Floor()
{
    auto quad = std::make_shared<QuadNode>("Floor", math::Vec3(-10, -10, 0), math::Vec3(10, -10, 0),
                                           math::Vec3(10, 10, 0), math::Vec3(-10, 10, 0), QColor(90, 90, 90, 255),
                                           1.2, 0.0);
    quad->setTransparent(true);
    return quad;
}

// An array with settings away from every default.
std::shared_ptr<BeamSpeakerClusterNode> ShapedArray(const std::string& name, int modules, unsigned beams,
                                                    Algorithm algorithm)
{
    auto array = NewArray(name, modules);
    array->setTransform(math::Mat4::Translation(math::Vec3(1.5, -4, 2.25)));
    array->setZRotation(0.5);
    array->setPitch(-0.125);
    array->setUserNote("hung from the truss");
    array->setLocked(true);
    array->setDelay(12.5);
    // Muted for two modules and not for one or three, so a loop over the module counts saves both
    // states.
    array->setMuted(modules == 2);
    array->setClusterGain(-6.0);
    // One setNumBeams call may not reach the requested count, so it is repeated while it makes
    // progress. The break ends the loop when a call changes nothing; the array then keeps fewer
    // beams than asked for, which is why callers read numBeams() instead of trusting their
    // argument.
    while (array->numBeams() < beams)
    {
        const unsigned before = array->numBeams();
        array->setNumBeams(beams);
        if (array->numBeams() == before)
            break;
    }
    // The values differ from beam to beam so that swapped beams would show. Beam 0 gets gain -2.5,
    // top/rear angle 0.25 and bottom/front distance 6; beam 1 gets -3.5, 0.375 and 7, and no
    // smoothing.
    for (unsigned i = 0; i < array->numBeams(); ++i)
    {
        array->setAlgorithm(i, algorithm);
        array->setGain(i, -2.5 - i);
        array->setTopRearValues(i, 0.25 + 0.125 * i, 12.5);
        array->setBottomFrontValues(i, -0.375, 6.0 + i);
        array->setSmoothing(i, i == 0);
    }
    return array;
}

} // namespace

// Runs 3 module counts, 2 beam counts and 3 algorithms, 18 round trips in all, each through the
// same file name, so every save after the first replaces an existing file.
TEST_F(ProjectFixture, ArraysOfEveryShapeComeBackPropertyForProperty)
{
    REQUIRE_SAMPLE_CATALOGUE();
    const QString file = path("arrays.at");
    for (int modules = 1; modules <= 3; ++modules)
    {
        for (unsigned beams = 1; beams <= 2; ++beams)
        {
            for (const Algorithm algorithm :
                 {Algorithm::SymmetricalSpreadSteer, Algorithm::AsymmetricalSteer, Algorithm::AsymmetricalSpiral})
            {
                SCOPED_TRACE(std::to_string(modules) + " modules, " + std::to_string(beams) + " beams, algorithm "
                             + std::to_string(algorithm));
                project_test::ResetDocument();
                // The floor goes in first, which fixes the array at index 1 of the root's
                // children, where it is looked up after loading.
                root()->AddChild(Floor());
                auto array = ShapedArray("Main", modules, beams, algorithm);
                root()->AddChild(array);
                // These assertions check the starting point: had the array refused a module or an
                // algorithm, the round trip would still pass but would no longer test the
                // combination named in the trace.
                ASSERT_EQ(array->children().size(), static_cast<std::size_t>(modules));
                ASSERT_GE(array->numBeams(), 1u);
                for (unsigned i = 0; i < array->numBeams(); ++i)
                    ASSERT_EQ(array->algorithm(i), algorithm);

                // The snapshot holds texts and not nodes, so emptying the venue below cannot
                // change it.
                const std::vector<Flat> before = Flatten(root());
                const unsigned savedBeams = array->numBeams();

                ASSERT_TRUE(document()->Save(file));
                project_test::EmptyVenue();
                // Capturing starts after the save, so the check that nothing was logged concerns
                // the load alone.
                LogCapture log;
                ASSERT_TRUE(document()->Load(file));
                // The streamed message is evaluated only when the check fails, and then there is
                // at least one line, so front() is not called on an empty list.
                EXPECT_TRUE(log.lines().empty()) << log.lines().front();

                ASSERT_EQ(root()->children().size(), 2u);
                // The cast gives null when the second child is of another type, and the assertion
                // after it stops the test before the pointer is used.
                auto loaded = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(root()->children()[1]);
                ASSERT_TRUE(loaded);
                // The modules are children of the array and are added to it while loading. No
                // longer waiting, together with the component count below, shows that all of them
                // arrived.
                EXPECT_FALSE(loaded->waitingForModules());
                EXPECT_EQ(loaded->numBeams(), savedBeams);
                EXPECT_EQ(loaded->cluster()->getNumComponents(), static_cast<std::uint64_t>(modules));
                EXPECT_DOUBLE_EQ(loaded->delay(), 12.5);
                EXPECT_EQ(loaded->muted(), modules == 2);
                // Compared with the original array, which the local pointer keeps alive after the
                // venue is emptied. The check thus holds for the gain the array really took from
                // setClusterGain(-6.0).
                EXPECT_DOUBLE_EQ(loaded->clusterGain(), array->clusterGain());
                EXPECT_DOUBLE_EQ(loaded->gain(0), -2.5);
                EXPECT_TRUE(loaded->smoothing(0));
                EXPECT_EQ(loaded->userNote(), "hung from the truss");
                ExpectTreesAlike(before, Flatten(root()));
            }
        }
    }
}

// One intact file serves as the source for every damaged copy. Loading it first proves that it
// opens, so a later failure must come from the damage.
TEST_F(ProjectFixture, ADamagedArrayFailsTheLoadWithItsReason)
{
    REQUIRE_SAMPLE_CATALOGUE();
    root()->AddChild(Floor());
    root()->AddChild(ShapedArray("Left", 2, 2, Algorithm::AsymmetricalSteer));
    root()->AddChild(ShapedArray("Right", 3, 1, Algorithm::SymmetricalSpreadSteer));
    const QString good = path("good.at");
    ASSERT_TRUE(document()->Save(good));
    ASSERT_TRUE(document()->Load(good));
    // The root, the floor, Left with its 2 modules (3 nodes) and Right with its 3 modules (4
    // nodes) make 9.
    ASSERT_EQ(root()->TreeSize(), 1 + 1 + 3 + 4);

    // Walks from the document element through Venue and the root node to that node's children,
    // passing over the floor by tag name. Index 0 is Left and any other index is Right. A
    // QDomElement refers to the document's own data, so editing the returned element changes xml.
    const auto arrayElement = [](QDomDocument& xml, int index) {
        QDomElement e = xml.documentElement()
                            .firstChildElement("Venue")
                            .firstChildElement()
                            .firstChildElement("Children")
                            .firstChildElement("BeamSpeakerClusterNode");
        return index == 0 ? e : e.nextSiblingElement("BeamSpeakerClusterNode");
    };
    // The key must exist and hold a text: on a null node setNodeValue does nothing, and the file
    // would then be written without the intended damage.
    const auto setKey = [](QDomElement element, const QString& key, const QString& text) {
        QDomElement k = element.firstChildElement(key);
        k.firstChild().setNodeValue(text);
    };
    // One kind of damage: what labels the trace, damage edits the parsed document in place, and
    // logged is a text that the log must contain after the failed load.
    struct Case
    {
        const char* what;
        std::function<void(QDomDocument&)> damage;
        const char* logged;
    };
    // The first three cases change the modules below an array, the others a single property. The
    // counts lie just outside what the arrays here use: 0 and 4 modules against 1 to 3, 3 beams
    // against 1 or 2. Algorithm number 4 is one above the 1 to 3 that the setter sequences further
    // down cast to Algorithm.
    const std::vector<Case> cases = {
        {"a module missing from the catalogue",
         [&](QDomDocument& xml) {
             setKey(arrayElement(xml, 0).firstChildElement("Children").lastChildElement(), "LoudspeakerName",
                    "QLA99");
         },
         "QLA99"},
        {"a fourth module the cluster refuses",
         [&](QDomDocument& xml) {
             // Right already has three modules, so a deep copy of the last one makes a fourth that
             // is complete in itself and is turned down only for being one too many.
             QDomElement children = arrayElement(xml, 1).firstChildElement("Children");
             children.appendChild(children.lastChildElement().cloneNode(true));
         },
         "Unable to add LoudspeakerNode"},
        {"an array still waiting for its modules",
         [&](QDomDocument& xml) {
             // Removes one of Right's three modules but leaves the array's own properties alone,
             // so the array finds fewer children than it was saved with.
             QDomElement children = arrayElement(xml, 1).firstChildElement("Children");
             children.removeChild(children.lastChildElement());
         },
         "Array Right lacks modules it was saved with"},
        {"four modules", [&](QDomDocument& xml) { setKey(arrayElement(xml, 1), "NumModules", "4"); },
         "Unable to read property NumModules"},
        {"no modules", [&](QDomDocument& xml) { setKey(arrayElement(xml, 0), "NumModules", "0"); },
         "Unable to read property NumModules"},
        {"three beams", [&](QDomDocument& xml) { setKey(arrayElement(xml, 0), "NumBeams", "3"); },
         "Unable to read property NumBeams"},
        {"an unknown algorithm", [&](QDomDocument& xml) { setKey(arrayElement(xml, 0), "Algorithm1", "4"); },
         "Unable to read property Algorithm1"},
        {"a cluster gain that is no number",
         [&](QDomDocument& xml) { setKey(arrayElement(xml, 1), "ClusterGain", "loud"); },
         "Unable to read property ClusterGain"},
    };

    const QString file = path("damaged.at");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Parsed afresh for each case so that damage does not add up and each logged reason
        // belongs to one change.
        QDomDocument xml = ReadXml(good);
        c.damage(xml);
        ASSERT_TRUE(WriteXml(file, xml));
        LogCapture log;
        // Only the first case meets a filled venue, the one loaded from good.at. Each later case
        // starts from what the failed load before it left behind.
        EXPECT_FALSE(document()->Load(file));
        // Two messages are expected: the specific cause, and the general one saying that the load
        // as a whole was given up.
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_TRUE(log.contains("Load of venue failed"));
        // A failed load leaves neither the previous project nor a half-read one: no nodes, no file
        // name, no modified mark, and no entry for the file among the recent ones.
        EXPECT_TRUE(root()->children().empty());
        EXPECT_TRUE(document()->fileName().isEmpty());
        EXPECT_FALSE(document()->fileModified());
        EXPECT_FALSE(ProjectDefinition::recentFileList().contains(file));
    }
}

// Beam settings come back as they were set, and a project saved, opened and saved
// again is written byte for byte the same: numbers are written with every digit they
// need, so that the geometry derived on opening is derived from the values set.
TEST_F(ProjectFixture, BeamSettingsComeBackAsSetAndASecondSaveWritesTheSameFile)
{
    REQUIRE_SAMPLE_CATALOGUE();
    using Array = BeamSpeakerClusterNode;
    // The set function works on beam 0 only, and runs after the algorithm has been chosen.
    struct Case
    {
        const char* name;
        Algorithm algorithm;
        std::function<void(Array&)> set;
    };
    // The symmetrical cases set steering and spreading, the asymmetrical and spiral ones the two
    // aiming points. Values such as 0.1, 0.35 and 100.0 / 3.0 have no exact binary form, so a text
    // with too few digits would load as a neighbouring double and fail the exact comparison.
    const std::vector<Case> cases = {
        {"steering and spreading 0", Algorithm::SymmetricalSpreadSteer, [](Array& a) { a.setSteering(0, 0.0); a.setSpreading(0, 0.0); }},
        {"steering 0.1, spreading 0.2", Algorithm::SymmetricalSpreadSteer, [](Array& a) { a.setSteering(0, 0.1); a.setSpreading(0, 0.2); }},
        {"steering -0.05, spreading 0.35", Algorithm::SymmetricalSpreadSteer, [](Array& a) { a.setSteering(0, -0.05); a.setSpreading(0, 0.35); }},
        {"bottom front 1.4 m", Algorithm::AsymmetricalSteer, [](Array& a) { a.setTopRearValues(0, 0.3, 20.0); a.setBottomFrontValues(0, -0.2, 1.4); }},
        {"throws with many digits", Algorithm::AsymmetricalSteer, [](Array& a) { a.setTopRearValues(0, 0.123456789, 7.654321); a.setBottomFrontValues(0, -0.3, 2.5); }},
        {"spiral, short bottom throw", Algorithm::AsymmetricalSpiral, [](Array& a) { a.setTopRearValues(0, 0.25, 12.5); a.setBottomFrontValues(0, -0.375, 1.4); }},
        {"spiral, thirds", Algorithm::AsymmetricalSpiral, [](Array& a) { a.setTopRearValues(0, 0.2, 100.0 / 3.0); a.setBottomFrontValues(0, -0.1, 10.0 / 3.0); a.setGain(0, -1.0 / 3.0); }},
    };
    const QString file = path("beams.at");
    // Reads the file anew at each call, without text mode, so line ends are compared as they are
    // on disk. A file that cannot be opened gives an empty array.
    const auto bytes = [&file] {
        QFile raw(file);
        return raw.open(QIODevice::ReadOnly) ? raw.readAll() : QByteArray();
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        project_test::ResetDocument();
        auto array = NewArray("Main", 2);
        root()->AddChild(array);
        array->setTransform(math::Mat4::Translation(math::Vec3(1.0 / 3.0, -4.1, 2.25)));
        array->setZRotation(0.1);
        array->setAlgorithm(0, c.algorithm);
        c.set(*array);
        // Read through the getters once all setters have run. Both descriptions of the beam are
        // recorded whatever the algorithm, so the values the case did not set itself must come
        // back unchanged too.
        const std::vector<double> set = {array->gain(0),
                                         array->topRearAngle(0),
                                         array->topRearDistance(0),
                                         array->bottomFrontAngle(0),
                                         array->bottomFrontDistance(0),
                                         array->steering(0),
                                         array->spreading(0)};
        const math::Mat4 transform = array->transform();

        ASSERT_TRUE(document()->Save(file));
        // Must be read before the second save, which overwrites the same path.
        const QByteArray first = bytes();
        project_test::EmptyVenue();
        ASSERT_TRUE(document()->Load(file));
        ASSERT_EQ(root()->children().size(), 1u);
        auto loaded = std::dynamic_pointer_cast<Array>(root()->children()[0]);
        ASSERT_TRUE(loaded);
        const std::vector<double> back = {loaded->gain(0),
                                          loaded->topRearAngle(0),
                                          loaded->topRearDistance(0),
                                          loaded->bottomFrontAngle(0),
                                          loaded->bottomFrontDistance(0),
                                          loaded->steering(0),
                                          loaded->spreading(0)};
        // EXPECT_EQ compares doubles with ==, so there is no tolerance here, but 0 and -0 count as
        // equal. The sign of zero is left to the tests below.
        for (std::size_t i = 0; i < set.size(); ++i)
            EXPECT_EQ(back[i], set[i]) << "value " << i;
        for (std::size_t r = 0; r < 4; ++r)
            for (std::size_t k = 0; k < 4; ++k)
                EXPECT_EQ(loaded->transform()(r, k), transform(r, k));

        ASSERT_TRUE(document()->Save(file));
        // Compared line by line so that a failure names the line and shows its two versions
        // instead of printing both files. The size check in front keeps again[i] within range.
        const QList<QByteArray> again = bytes().split('\n');
        const QList<QByteArray> before = first.split('\n');
        ASSERT_EQ(again.size(), before.size());
        for (int i = 0; i < before.size(); ++i)
            EXPECT_EQ(again[i].toStdString(), before[i].toStdString()) << "line " << i + 1;
    }
}

// A project file whose array holds -0 for its numbers (beam gains among them) opens with
// those zeros and saves them again as -0: a value loads as saved, sign of zero included.
TEST_F(ProjectFixture, ZerosInAFileKeepTheirSign)
{
    REQUIRE_SAMPLE_CATALOGUE();
    root()->AddChild(ShapedArray("Left", 2, 2, Algorithm::AsymmetricalSteer));
    const QString file = path("zeros.at");
    ASSERT_TRUE(document()->Save(file));
    // The array is the only node under the root here, and it is looked up anew in whichever
    // document is passed, the edited one or the one read after saving.
    const auto array = [](const QDomDocument& xml) {
        return xml.documentElement()
            .firstChildElement("Venue")
            .firstChildElement()
            .firstChildElement("Children")
            .firstChildElement("BeamSpeakerClusterNode");
    };
    // Covers the cluster's own numbers and those of both beams; Gain1 and BottomFrontAngle1 are
    // there because the array is built with two beams. ShapedArray passes nonzero values for all
    // eight, so each -0 comes from the edit.
    const QStringList keys = {"ClusterGain", "ClusterDelay", "ZRotation",     "Pitch",
                              "Gain0",       "Gain1",        "TopRearAngle0", "BottomFrontAngle1"};
    QDomDocument xml = ReadXml(file);
    for (const QString& key : keys)
    {
        QDomElement element = array(xml).firstChildElement(key);
        // A key that is absent gives a null element, on which the edit below would have no effect;
        // stopping here names the key.
        ASSERT_FALSE(element.isNull()) << key.toStdString();
        element.firstChild().setNodeValue("-0");
    }
    ASSERT_TRUE(WriteXml(file, xml));

    ASSERT_TRUE(document()->Load(file));
    auto loaded = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(root()->children().at(0));
    ASSERT_TRUE(loaded);
    // Needs signbit because -0.0 == 0.0 is true, so an ordinary comparison would accept a zero
    // that lost its sign.
    EXPECT_TRUE(std::signbit(loaded->gain(0)));
    EXPECT_TRUE(std::signbit(loaded->gain(1)));
    EXPECT_TRUE(std::signbit(loaded->clusterGain()));
    ASSERT_TRUE(document()->Save(file));
    const QDomDocument again = ReadXml(file);
    for (const QString& key : keys)
        EXPECT_EQ(array(again).firstChildElement(key).text().toStdString(), "-0") << key.toStdString();
}

namespace {

// Evenly spread values in [0, 1): the fractional parts of k times the golden ratio.
double Spread(int k)
{
    // For example, k = 1 gives 0.618, k = 2 gives 1.236 and so 0.236, k = 3 gives 1.854 and so
    // 0.854. The values depend on k alone, so each run of the tests sees the same sequences and a
    // failure can be repeated.
    const double x = k * 0.6180339887498949;
    return x - std::floor(x);
}

// A named list of setter calls, kept as a function so that it can be replayed on a fresh array
// with the given number of modules.
struct SetterCalls
{
    std::string name;
    int modules;
    std::function<void(BeamSpeakerClusterNode&)> calls;
};

// Sequences of setter calls on an array of two beams: every number setter given -0
// after another value (a zero comes back with its sign), the pairs of a short aiming
// distance followed by a steering or a spreading, and runs of calls in orders of
// their own with the aiming distances of real venues (5 to 40 m), every algorithm,
// the beam and cluster gains and the cluster delay among them.
std::vector<SetterCalls> SetterSequences()
{
    using Array = BeamSpeakerClusterNode;
    // Most setters first get a nonzero value, so that -0 has to replace it; the gain of beam 1
    // gets -0 directly on its initial value. Both beams take part, which is why the array must
    // have two before the calls run.
    std::vector<SetterCalls> sequences = {
        {"beam gain -0", 2, [](Array& a) { a.setGain(0, 3.0); a.setGain(0, -0.0); a.setGain(1, -0.0); }},
        {"cluster gain -0", 2, [](Array& a) { a.setClusterGain(-3.0); a.setClusterGain(-0.0); }},
        {"cluster delay -0", 2, [](Array& a) { a.setDelay(5.0); a.setDelay(-0.0); }},
        {"rotation and pitch -0", 2, [](Array& a) { a.setZRotation(0.5); a.setZRotation(-0.0); a.setPitch(0.1); a.setPitch(-0.0); }},
        {"aiming angles -0", 2, [](Array& a) { a.setTopRearValues(0, 0.2, 12.0); a.setTopRearValues(0, -0.0, 12.0); a.setBottomFrontValues(1, -0.2, 6.0); a.setBottomFrontValues(1, -0.0, 6.0); }},
        {"steering and spreading -0", 2, [](Array& a) { a.setSteering(0, 0.1); a.setSteering(0, -0.0); a.setSpreading(1, 0.2); a.setSpreading(1, -0.0); }},
    };
    // Eight values of i and five of j give 40 pairs and 80 sequences. The distance d runs from
    // 0.02 to 0.30 and serves as the angle too; steering runs from -0.35 to 0.25, spreading from 0
    // to 0.6.
    for (int i = 1; i <= 15; i += 2)
    {
        for (int j = 0; j < 15; j += 3)
        {
            const double d = 0.02 * i;
            const double steering = -0.35 + 0.05 * j;
            const double spreading = 0.05 * j;
            const int modules = 1 + (i + j) % 3;
            // Captured by value, as the loop variables are gone by the time the sequence is
            // replayed.
            sequences.push_back({"top/rear " + std::to_string(d) + ", steering " + std::to_string(steering), modules,
                                 [=](Array& a) { a.setTopRearValues(0, d, d); a.setSteering(0, steering); }});
            sequences.push_back({"bottom/front " + std::to_string(d) + ", spreading " + std::to_string(spreading),
                                 modules, [=](Array& a) { a.setBottomFrontValues(1, d, d); a.setSpreading(1, spreading); }});
        }
    }
    // The same pairs with real distances, and aiming angles that leave the beam nearly
    // closed (top/rear seen level from the array's upper edge: spreading near 0) or
    // nearly level (bottom/front mirroring the default top/rear: steering near 0), where
    // deriving one description from the other loses the most digits.
    const double edge = 0.492000013589859; // upper edge below the top of the array, m
    for (int k = 0; k < 40; ++k)
    {
        // Each k uses three neighbouring indices of Spread, so distance, offset and target vary
        // separately. For k = 0 they are 0, 0.618 and 0.236, giving a distance of 5, an offset of
        // 0.0024 and a steering of -0.185.
        const double distance = 5.0 + 35.0 * Spread(3 * k);
        const double offset = 0.01 * (2.0 * Spread(3 * k + 1) - 1.0);
        // The offset stays within 0.01 of the critical angle, on either side of it. At distance 5
        // the angle is -atan(0.492 / 5) = -0.0981, plus 0.0024 for k = 0.
        const double closing = -std::atan(edge / distance) + offset;
        // Uses the fixed distance 15 instead of the drawn one, so the angle stays near -0.0328
        // while the bottom/front distance varies.
        const double levelling = -std::atan(edge / 15.0) + offset;
        const double steering = -0.35 + 0.7 * Spread(3 * k + 2);
        const double spreading = 0.5 * Spread(3 * k + 2);
        sequences.push_back({"top/rear at " + std::to_string(distance) + " m, steering", 1 + k % 3,
                             [=](Array& a) { a.setTopRearValues(0, closing, distance); a.setSteering(0, steering); }});
        sequences.push_back(
            {"bottom/front at " + std::to_string(distance) + " m, spreading", 1 + k % 3,
             [=](Array& a) { a.setBottomFrontValues(1, levelling, distance); a.setSpreading(1, spreading); }});
    }
    for (int k = 0; k < 45; ++k)
    {
        // Maps Spread onto the range from low up to but not including high. With k = 0, value(2,
        // -0.5, 0.4) is -0.5 + 0.9 * 0.236 = -0.288.
        const auto value = [k](int n, double low, double high) { return low + (high - low) * Spread(13 * k + n); };
        std::vector<std::function<void(Array&)>> calls;
        for (int n = 0; n < 8; ++n)
        {
            const unsigned beam = Spread(5 * k + n) < 0.5 ? 0 : 1;
            const double angle = value(2 * n, -0.5, 0.4);
            // The two values below share an index and so rise and fall together, which does no
            // harm because no call uses both.
            const double other = value(2 * n + 1, -0.5, 0.7);
            const double distance = value(2 * n + 1, 5.0, 40.0);
            // Nine times a value below 1, cut to a whole number, gives 0 to 8, and 8 falls to the
            // default. For k = 0 and n = 0, Spread(1) = 0.618 gives 5, so run 0 begins by setting
            // the algorithm of beam 0 to number 1.
            switch (static_cast<int>(9 * Spread(29 * k + 7 * n + 1)))
            {
            case 0: calls.push_back([=](Array& a) { a.setTopRearValues(beam, angle, distance); }); break;
            case 1: calls.push_back([=](Array& a) { a.setBottomFrontValues(beam, angle, distance); }); break;
            case 2: calls.push_back([=](Array& a) { a.setSteering(beam, angle); }); break;
            case 3: calls.push_back([=](Array& a) { a.setSpreading(beam, other); }); break;
            case 4: calls.push_back([=](Array& a) { a.setSmoothing(beam, angle > 0.0); }); break;
            case 5:
                calls.push_back([=](Array& a) {
                    a.setAlgorithm(beam, static_cast<Algorithm>(1 + static_cast<int>(3 * Spread(k + n))));
                });
                break;
            case 6: calls.push_back([=](Array& a) { a.setGain(beam, 20.0 * angle); }); break;
            case 7: calls.push_back([=](Array& a) { a.setClusterGain(10.0 * other); }); break;
            default: calls.push_back([=](Array& a) { a.setDelay(distance / 3.0); }); break;
            }
        }
        // The algorithm changes every three runs and the module count every run, so nine
        // successive runs meet each pairing once and the 45 runs meet each five times.
        const auto algorithm = static_cast<Algorithm>(1 + (k / 3) % 3);
        // The calls are copied into the function because the vector ends with this pass of the
        // loop. Both beams start with the same algorithm; a call in the run may change either one
        // later.
        sequences.push_back({"run " + std::to_string(k), 1 + k % 3, [algorithm, calls](Array& a) {
                                 a.setAlgorithm(0, algorithm);
                                 a.setAlgorithm(1, algorithm);
                                 for (const auto& call : calls)
                                     call(a);
                             }});
    }
    return sequences;
}

} // namespace

// Whatever setter calls the model accepted, and in whatever order, the project saved
// and opened again holds the same values bit for bit (every number is saved in its
// shortest exact form, so equal texts are equal values), and saving it again writes
// the same bytes.
TEST_F(ProjectFixture, SetterCallsInAnyOrderComeBackBitForBitAndSaveTheSameBytes)
{
    REQUIRE_SAMPLE_CATALOGUE();
    const QString file = path("calls.at");
    const auto bytes = [&file] {
        QFile raw(file);
        return raw.open(QIODevice::ReadOnly) ? raw.readAll() : QByteArray();
    };
    // Counts failures without stopping: ADD_FAILURE is not fatal, so one run lists every sequence
    // whose values or bytes differ.
    int differing = 0;
    const std::vector<SetterCalls> sequences = SetterSequences();
    for (const SetterCalls& sequence : sequences)
    {
        project_test::ResetDocument();
        auto array = NewArray("Main", sequence.modules);
        root()->AddChild(array);
        array->setNumBeams(2);
        // The sequences address beam 1 as well, so a missing second beam stops the test before any
        // of their calls is made.
        ASSERT_EQ(array->numBeams(), 2u);
        sequence.calls(*array);
        const std::vector<Flat> set = Flatten(root());

        ASSERT_TRUE(document()->Save(file));
        const QByteArray first = bytes();
        project_test::EmptyVenue();
        ASSERT_TRUE(document()->Load(file));
        const std::vector<Flat> back = Flatten(root());
        ASSERT_TRUE(document()->Save(file));
        const QByteArray second = bytes();

        // The size check comes first and guards the indexing in the loop, which ends at the first
        // difference. Here the maps are compared as texts without tolerance, so even a last digit
        // or the sign of a zero counts.
        bool same = set.size() == back.size() && first == second;
        for (std::size_t i = 0; same && i < set.size(); ++i)
            same = set[i].typeName == back[i].typeName && set[i].map == back[i].map;
        if (!same)
        {
            ++differing;
            std::string changed;
            // Goes over the nodes again to name what changed, for instance "Gain0 -0 -> 0", up to
            // the shorter list in case nodes were lost or added. The list stays empty when the
            // property texts agree and only the file's bytes differ.
            for (std::size_t i = 0; i < std::min(set.size(), back.size()); ++i)
                for (const auto& [key, text] : set[i].map)
                    if (back[i].map.count(key) == 0 || back[i].map.at(key) != text)
                        changed += " " + key + " " + text + " -> "
                                   + (back[i].map.count(key) == 0 ? std::string("none") : back[i].map.at(key));
            ADD_FAILURE() << sequence.name << ":" << changed;
        }
    }
    EXPECT_EQ(differing, 0) << "of " << sequences.size();
}
