/*
 * Checks how an array of loudspeaker modules gains, keeps, saves and restores its beams. The usual
 * path builds a node, changes it through setters that take a beam index, turns it into one
 * property map for the array plus one per module, and reads those back. Reading has two stages:
 * the array's map gives a node that holds no beams yet, and adding the last expected module makes
 * it build them with their saved values. Setters and getters must also cope with an index that has
 * no beam, and a damaged map must give no node at all.
 */
#include "ArrayNodesTestSupport.h"
#include "NodesTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace orvale;
using orvale::nodes_test::CountLinesEndingWith;
using orvale::nodes_test::Damaged;
using orvale::nodes_test::Load;
using orvale::nodes_test::Module;
using orvale::nodes_test::NewArray;
using orvale::nodes_test::Save;
using orvale::nodes_test::SavedArray;
using orvale::test::LogCapture;
using Algorithm = acoustics::BeamSteer::BeamAlgorithm;

namespace {

// These are stems: a saved key is a stem followed by the beam index, such as "Gain0" or "Gain1".
// The list has eleven entries, and the total size checked in WritesTheCountsAndElevenKeysPerBeam
// depends on that number.
const char* const kBeamKeys[] = {"Automatic",        "Evenness", "Algorithm", "Gain",      "TopRearDistance",
                                 "TopRearAngle",     "BottomFrontDistance",   "BottomFrontAngle", "Steering",
                                 "Spreading",        "Smoothing"};

// The result is null both when loading fails and when the loaded node has another type, so callers
// assert on it before use.
std::shared_ptr<BeamSpeakerClusterNode> LoadArray(const SavedArray& saved)
{
    return std::dynamic_pointer_cast<BeamSpeakerClusterNode>(Load(saved, BeamSpeakerClusterNode::FromPropertyMap));
}

// The tolerance of a value that went through six significant digits.
double SixDigits(double value)
{
    // Rounding to six significant digits shifts a value by at most 5e-6 of its size. For 12.0 the
    // last digit kept is 0.0001, so the error is at most 0.00005 and the tolerance is 0.00006. The
    // floor of 1e-9 keeps the tolerance above zero when the value itself is zero.
    return std::max(std::abs(value) * 5e-6, 1e-9);
}

// Compares two arrays beam by beam through the public getters. The expected side is a live array,
// not literals, so limits applied by its setters are already part of the expectation.
void ExpectSameBeams(const BeamSpeakerClusterNode& actual, const BeamSpeakerClusterNode& expected)
{
    // A different count would make the comparison by index meaningless. The assertion leaves only
    // this helper; the calling test is marked as failed but runs on.
    ASSERT_EQ(actual.numBeams(), expected.numBeams());
    for (unsigned i = 0; i < expected.numBeams(); ++i) {
        SCOPED_TRACE("beam " + std::to_string(i));
        EXPECT_EQ(actual.algorithm(i), expected.algorithm(i));
        EXPECT_NEAR(actual.gain(i), expected.gain(i), SixDigits(expected.gain(i)));
        EXPECT_NEAR(actual.topRearAngle(i), expected.topRearAngle(i), SixDigits(expected.topRearAngle(i)));
        EXPECT_NEAR(actual.topRearDistance(i), expected.topRearDistance(i), SixDigits(expected.topRearDistance(i)));
        EXPECT_NEAR(actual.bottomFrontAngle(i), expected.bottomFrontAngle(i),
                    SixDigits(expected.bottomFrontAngle(i)));
        EXPECT_NEAR(actual.bottomFrontDistance(i), expected.bottomFrontDistance(i),
                    SixDigits(expected.bottomFrontDistance(i)));
        // Steering and spreading get a fixed absolute tolerance. SixDigits would shrink to 1e-9
        // for values near zero.
        EXPECT_NEAR(actual.steering(i), expected.steering(i), 1e-5);
        EXPECT_NEAR(actual.spreading(i), expected.spreading(i), 1e-5);
        EXPECT_EQ(actual.smoothing(i), expected.smoothing(i));
    }
}

// A saved array of two modules and two symmetrical beams.
SavedArray TwoBeamArray()
{
    auto array = NewArray(2);
    // A single call is enough: the array already has one beam from its first module, and
    // setNumBeams moves one step towards the requested count.
    array->setNumBeams(2);
    array->setName("Centre");
    return Save(*array);
}

} // namespace

// Follows the beam count through adding modules and through repeated calls of setNumBeams, which
// has to be called once for each beam added or dropped.
TEST(BeamSpeakerClusterNodeTest, ANewArrayGetsItsFirstBeamWithItsFirstModule)
{
    REQUIRE_SAMPLE_CATALOGUE();
    auto array = NewArray(0);
    EXPECT_EQ(array->TypeName(), "BeamSpeakerClusterNode");
    // The node must be owned by a shared pointer that it knows itself, otherwise weak_from_this
    // would be empty.
    EXPECT_EQ(array->weak_from_this().lock(), array);
    EXPECT_EQ(array->numBeams(), 0u);
    array->setNumBeams(1); // no modules: the cluster takes no beam
    EXPECT_EQ(array->numBeams(), 0u);

    array->AddChild(Module());
    ASSERT_EQ(array->numBeams(), 1u);
    EXPECT_EQ(array->algorithm(0), Algorithm::SymmetricalSpreadSteer);
    array->AddChild(Module());
    // Only the first module brings a beam along. The second leaves the count at one.
    EXPECT_EQ(array->numBeams(), 1u);
    EXPECT_FALSE(array->waitingForModules());

    // One step per call, towards the count asked for, never past what the modules allow.
    array->setNumBeams(0);
    EXPECT_EQ(array->numBeams(), 0u);
    // The request is two but the count goes from zero to one; the same request repeated below
    // takes it to two.
    array->setNumBeams(2);
    EXPECT_EQ(array->numBeams(), 1u);
    array->setNumBeams(2);
    EXPECT_EQ(array->numBeams(), 2u);
    array->setNumBeams(3);
    EXPECT_EQ(array->numBeams(), 2u);
    // Remembers the beam at index 1 so the check after the reduction can tell which one went: the
    // beam left at index 0 must be the other one, so beams are dropped from the end.
    auto second = array->beamSteer(1);
    array->setNumBeams(1);
    EXPECT_EQ(array->numBeams(), 1u);
    EXPECT_NE(array->beamSteer(0), second);
}

TEST(BeamSpeakerClusterNodeTest, WritesTheCountsAndElevenKeysPerBeam)
{
    REQUIRE_SAMPLE_CATALOGUE();
    const SavedArray saved = TwoBeamArray();
    const Node::PropertyMap& map = saved.array;
    EXPECT_EQ(map.at("NumBeams"), "2");
    EXPECT_EQ(map.at("NumModules"), "2");
    // Indexes 0 and 1 must be present for each stem. Index 2 must be absent, which shows that
    // writing stops at the beam count.
    for (const char* key : kBeamKeys) {
        EXPECT_EQ(map.count(std::string(key) + "0"), 1u) << key;
        EXPECT_EQ(map.count(std::string(key) + "1"), 1u) << key;
        EXPECT_EQ(map.count(std::string(key) + "2"), 0u) << key;
    }
    EXPECT_EQ(map.at("Automatic0"), "false");
    EXPECT_EQ(map.at("Automatic1"), "false");
    EXPECT_EQ(map.at("Evenness0"), "false");
    // The algorithm is stored as a number, and 1 stands for SymmetricalSpreadSteer, the one a new
    // beam starts with.
    EXPECT_EQ(map.at("Algorithm1"), "1");
    EXPECT_EQ(map.count("ClusterGain"), 1u);
    EXPECT_EQ(map.count("UserNote"), 1u);
    // Cluster node keys, the two counts and 22 beam keys.
    EXPECT_EQ(map.size(), 10u + 2u + 22u);
}

// Runs 18 combinations: one to three modules, one or two beams and three algorithms. One module is
// already enough for two beams.
TEST(BeamSpeakerClusterNodeTest, EveryShapeOfArraySurvivesSaveAndLoad)
{
    REQUIRE_SAMPLE_CATALOGUE();
    const Algorithm algorithms[] = {Algorithm::SymmetricalSpreadSteer, Algorithm::AsymmetricalSteer,
                                    Algorithm::AsymmetricalSpiral};
    for (int modules = 1; modules <= 3; ++modules) {
        for (unsigned beams = 1; beams <= 2; ++beams) {
            for (Algorithm algorithm : algorithms) {
                SCOPED_TRACE(std::to_string(modules) + " modules, " + std::to_string(beams) + " beams, algorithm "
                             + std::to_string(algorithm));
                auto array = NewArray(modules);
                // NewArray has given the array one beam, so one step at most is needed for either
                // count.
                array->setNumBeams(beams);
                ASSERT_EQ(array->numBeams(), beams);
                for (unsigned i = 0; i < beams; ++i) {
                    // The algorithm comes first because changing it replaces the beam object and
                    // fits the old aim into the new limits. Values set afterwards land on the beam
                    // that is saved.
                    array->setAlgorithm(i, algorithm);
                    ASSERT_EQ(array->algorithm(i), algorithm);
                    // The beams get different values, 2.5 for beam 0 and -0.5 for beam 1, so
                    // mixed-up indexes would show after loading.
                    array->setGain(i, 2.5 - 3.0 * i);
                    array->setSmoothing(i, i == 0);
                    array->setTopRearValues(i, 0.05 + 0.02 * i, 12.0);
                    array->setBottomFrontValues(i, -0.2, 6.0 + i);
                }
                array->setName("Array");
                array->setUserNote("note");
                array->setPitch(-0.1);
                array->setZRotation(1.25);
                // Multiplying from the left adds the shift to the position and keeps the rotation
                // that the two angles have just produced. In the other order the shift itself
                // would be rotated.
                array->setTransform(math::Mat4::Translation(3.0, 4.0, 5.0) * array->transform());
                array->setDelay(7.25);
                array->setClusterGain(-4.5);
                array->setMuted(true);
                array->setLocked(true);
                array->setVisible(false);

                const SavedArray saved = Save(*array);
                auto read = LoadArray(saved);
                ASSERT_TRUE(read);
                EXPECT_FALSE(read->waitingForModules());
                // The child list and the engine's cluster are checked separately, since a module
                // has to arrive in both.
                EXPECT_EQ(read->children().size(), static_cast<std::size_t>(modules));
                EXPECT_EQ(read->cluster()->getNumComponents(), static_cast<std::uint64_t>(modules));
                ExpectSameBeams(*read, *array);
                EXPECT_EQ(read->name(), "Array");
                EXPECT_EQ(read->userNote(), "note");
                // Exact comparison works here because -0.1 and 1.25 have short decimal forms that
                // read back as the same double. The matrix entry below needs a tolerance.
                EXPECT_EQ(read->pitch(), -0.1);
                EXPECT_EQ(read->zRotation(), 1.25);
                EXPECT_NEAR(read->transform()(0, 3), array->transform()(0, 3), 1e-5);
                EXPECT_NEAR(read->delay(), 7.25, 1e-9);
                // The reference is what the source array reports, not the -4.5 passed in, because
                // the engine may return a slightly different number after converting the gain.
                EXPECT_NEAR(read->clusterGain(), array->clusterGain(), SixDigits(array->clusterGain()));
                EXPECT_TRUE(read->muted());
                EXPECT_TRUE(read->locked());
                EXPECT_FALSE(read->visible());
                // Saved again, the array gives the same file.
                EXPECT_EQ(Save(*read).array, saved.array);
            }
        }
    }
}

// Feeds the modules in by hand to observe the waiting state between them, and shows that saved
// aiming points bypass the limits.
TEST(BeamSpeakerClusterNodeTest, SavedBeamsAreBuiltAfterTheLastModuleWithTheirSavedValues)
{
    REQUIRE_SAMPLE_CATALOGUE();
    SavedArray saved = TwoBeamArray();
    // Aiming points outside the present limits: a file keeps them as they are.
    saved.array["TopRearAngle1"] = "1.2";
    saved.array["TopRearDistance1"] = "10";
    saved.array["BottomFrontAngle1"] = "-1.1";
    saved.array["BottomFrontDistance1"] = "9";
    saved.array["Smoothing1"] = "true";
    saved.array["Gain1"] = "-7.5";
    saved.array["ClusterGain"] = "-8";

    // LoadArray would add the modules in one go, so the array's map is read on its own here.
    auto read = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(BeamSpeakerClusterNode::FromPropertyMap(saved.array));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->waitingForModules());
    read->AddChild(LoudspeakerNode::FromPropertyMap(saved.modules[0]));
    // One of two expected modules is present. Building beams now would give them an incomplete
    // array.
    EXPECT_EQ(read->numBeams(), 0u);
    EXPECT_TRUE(read->waitingForModules());
    // This call reaches the saved module count of 2, and both beams are built within it.
    read->AddChild(LoudspeakerNode::FromPropertyMap(saved.modules[1]));
    EXPECT_FALSE(read->waitingForModules());
    ASSERT_EQ(read->numBeams(), 2u);
    // A precondition of the next check: 1.2 has to lie above the beam's present maximum, or its
    // return would not show that the limits were bypassed.
    ASSERT_GT(1.2, read->beamConstraints(1)->getMaxTopAngle());
    EXPECT_DOUBLE_EQ(read->topRearAngle(1), 1.2);
    EXPECT_DOUBLE_EQ(read->topRearDistance(1), 10.0);
    EXPECT_DOUBLE_EQ(read->bottomFrontAngle(1), -1.1);
    EXPECT_DOUBLE_EQ(read->bottomFrontDistance(1), 9.0);
    EXPECT_TRUE(read->smoothing(1));
    EXPECT_DOUBLE_EQ(read->gain(1), -7.5);
    EXPECT_DOUBLE_EQ(read->clusterGain(), -8.0);

    // A further module is taken as for any array, without new beams.
    read->AddChild(Module());
    EXPECT_EQ(read->children().size(), 3u);
    EXPECT_EQ(read->numBeams(), 2u);
}

TEST(BeamSpeakerClusterNodeTest, CountsAndAlgorithmsDecideTheBeamsBuilt)
{
    REQUIRE_SAMPLE_CATALOGUE();
    // Without "NumModules" the beams come with the first module.
    SavedArray saved = TwoBeamArray();
    saved.array.erase("NumModules");
    // Only one module is left, so beams appearing at all proves that nothing waits for a second
    // one.
    saved.modules.resize(1);
    {
        LogCapture log;
        auto read = LoadArray(saved);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->numBeams(), 2u);
        // A missing module count is accepted silently, whereas an unreadable one is refused.
        EXPECT_TRUE(log.lines().empty());
    }

    // A record of algorithm 0 builds no beam.
    saved = TwoBeamArray();
    saved.array["Algorithm0"] = "0";
    auto read = LoadArray(saved);
    ASSERT_TRUE(read);
    // The beams close ranks: the record saved as beam 1 is now at index 0. The count is asserted
    // first because an absent beam also reads as SymmetricalSpreadSteer.
    ASSERT_EQ(read->numBeams(), 1u);
    EXPECT_EQ(read->algorithm(0), Algorithm::SymmetricalSpreadSteer);

    // No beams saved: none built, not even the first beam of a new array.
    saved = TwoBeamArray();
    // Zero is a valid count, unlike a missing one, and it also suppresses the beam that a first
    // module normally brings.
    saved.array["NumBeams"] = "0";
    read = LoadArray(saved);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->numBeams(), 0u);
    EXPECT_FALSE(read->waitingForModules());
}

// Each case spoils one key of a valid map. The loader must return null and log exactly one line,
// which names that key.
TEST(BeamSpeakerClusterNodeTest, DamagedArraysGiveNoNodeAndNameTheKey)
{
    REQUIRE_SAMPLE_CATALOGUE();
    struct Damage
    {
        std::string key;
        const char* value; // null: the key is removed
    };
    // The refused values cover counts out of range (three beams, zero or four modules), text that
    // is no number, a fraction where an integer is needed, and 1e999, which overflows a double.
    // Algorithm 4 and -1 are refused, while 0 is accepted and means no beam.
    const Damage cases[] = {{"NumBeams", nullptr},    {"NumBeams", "3"},       {"NumBeams", "-1"},
                            {"NumBeams", "two"},      {"NumModules", "0"},     {"NumModules", "4"},
                            {"NumModules", "many"},   {"NumModules", "2.5"},   {"ClusterGain", nullptr}, {"Algorithm1", "4"},
                            {"Algorithm0", "-1"},     {"Algorithm0", nullptr},  {"Automatic0", nullptr},
                            {"Evenness1", nullptr},   {"Gain1", "loud"},       {"TopRearDistance0", nullptr},
                            {"TopRearAngle1", "1e999"}, {"BottomFrontDistance1", nullptr},
                            {"BottomFrontAngle0", nullptr}, {"Steering1", nullptr}, {"Spreading0", "wide"},
                            {"Smoothing1", nullptr},  {"ZRotation", nullptr}};
    const SavedArray intact = TwoBeamArray();
    for (const auto& damage : cases) {
        SCOPED_TRACE(damage.key + (damage.value ? std::string(" = ") + damage.value : " missing"));
        // Damaged returns a changed copy, so each case starts again from the intact map.
        const Node::PropertyMap map = Damaged(intact.array, damage.key, damage.value);
        // Declared inside the loop so that the counts below cover this case alone.
        LogCapture log;
        EXPECT_EQ(BeamSpeakerClusterNode::FromPropertyMap(map), nullptr);
        EXPECT_EQ(CountLinesEndingWith(log, "Unable to read property " + damage.key), 1);
        // One line in total means that reading stops at the first bad key and adds no follow-up
        // messages.
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

TEST(BeamSpeakerClusterNodeTest, AnArrayMissingModulesStaysWaitingWithoutBeams)
{
    REQUIRE_SAMPLE_CATALOGUE();
    SavedArray saved = TwoBeamArray();
    // The map promises three modules but only two are delivered. That is no error: the node exists
    // and keeps waiting.
    saved.array["NumModules"] = "3";
    auto read = LoadArray(saved);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->waitingForModules());
    EXPECT_EQ(read->numBeams(), 0u);

    // A module the cluster refuses is not mounted, so the array keeps waiting.
    saved = TwoBeamArray();
    // This model can be read on its own, so the refusal comes from the cluster and not from a
    // faulty module map.
    auto ps8 = Module("PS8");
    Node::PropertyMap foreign;
    ps8->ToPropertyMap(foreign);
    saved.modules[1] = foreign;
    read = LoadArray(saved);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->children().size(), 1u);
    EXPECT_TRUE(read->waitingForModules());
    EXPECT_EQ(read->numBeams(), 0u);
}

TEST(BeamSpeakerClusterNodeTest, ChangingTheAlgorithmKeepsGainAndAimWithinTheNewLimits)
{
    REQUIRE_SAMPLE_CATALOGUE();
    auto array = NewArray(2);
    array->setGain(0, 3.5);
    array->setTopRearValues(0, 0.1, 15.0);
    array->setBottomFrontValues(0, -0.15, 8.0);
    // Taken before the change because the old beam's aim can no longer be read from the array
    // afterwards.
    const auto before = array->CopyConstraints(0);
    ASSERT_TRUE(before);
    auto oldBeam = array->beamSteer(0);

    array->setAlgorithm(0, Algorithm::SymmetricalSpreadSteer);
    // Asking for the algorithm already in use must keep the same beam object.
    EXPECT_EQ(array->beamSteer(0), oldBeam);

    array->setAlgorithm(0, Algorithm::AsymmetricalSteer);
    // Another algorithm means another beam object at the same index, so pointers fetched earlier
    // no longer refer to the array's beam.
    ASSERT_NE(array->beamSteer(0), oldBeam);
    EXPECT_EQ(array->algorithm(0), Algorithm::AsymmetricalSteer);
    EXPECT_DOUBLE_EQ(array->gain(0), 3.5);
    auto limits = array->constBeamConstraints(0);
    // The old angle is carried over and moved only if it lies outside the new range. With an old
    // angle of 0.1 and a new maximum of 0.05 the result would be 0.05; with a maximum of 0.3 it
    // would stay 0.1.
    const double expectedTop = std::clamp(before->topRearAngle, limits->getMinTopAngle(), limits->getMaxTopAngle());
    EXPECT_NEAR(array->topRearAngle(0), expectedTop, 1e-9);
    // The bottom angle is checked only for lying in the new range, with 1e-9 of slack for
    // rounding.
    EXPECT_GE(array->bottomFrontAngle(0), limits->getMinBottomAngle() - 1e-9);
    EXPECT_LE(array->bottomFrontAngle(0), limits->getMaxBottomAngle() + 1e-9);
    EXPECT_EQ(array->numBeams(), 1u);

    // No beam, or algorithm 0: nothing changes.
    array->setAlgorithm(1, Algorithm::AsymmetricalSpiral);
    array->setAlgorithm(0, Algorithm::None);
    EXPECT_EQ(array->numBeams(), 1u);
    EXPECT_EQ(array->algorithm(0), Algorithm::AsymmetricalSteer);
}

// Takes a snapshot, changes the beam, then puts the snapshot back. The snapshot carries the gain,
// but restoring it leaves the current gain alone.
TEST(BeamSpeakerClusterNodeTest, SnapshotsRestoreAimAndSmoothingButNotGain)
{
    REQUIRE_SAMPLE_CATALOGUE();
    auto array = NewArray(1);
    array->setGain(0, 1.0);
    array->setSmoothing(0, true);
    array->setTopRearValues(0, 0.1, 20.0);
    array->setBottomFrontValues(0, -0.1, 10.0);
    const auto snapshot = array->CopyConstraints(0);
    ASSERT_TRUE(snapshot);
    EXPECT_FALSE(snapshot->automatic);
    EXPECT_TRUE(snapshot->evenness);
    EXPECT_TRUE(snapshot->smoothing);
    EXPECT_DOUBLE_EQ(snapshot->gain, 1.0);

    // Gain, smoothing and top aim are moved away from the snapshot, so whatever matches it again
    // was really restored.
    array->setGain(0, -4.0);
    array->setSmoothing(0, false);
    array->setTopRearValues(0, 0.0, 30.0);
    array->CopyConstraintsIn(0, snapshot);
    // A null snapshot is ignored. It follows the real one so that a reset caused by null would
    // show in the checks below.
    array->CopyConstraintsIn(0, nullptr);
    EXPECT_DOUBLE_EQ(array->gain(0), -4.0);
    EXPECT_TRUE(array->smoothing(0));
    EXPECT_DOUBLE_EQ(array->topRearAngle(0), snapshot->topRearAngle);
    EXPECT_DOUBLE_EQ(array->topRearDistance(0), snapshot->topRearDistance);
    EXPECT_DOUBLE_EQ(array->bottomFrontAngle(0), snapshot->bottomFrontAngle);
    EXPECT_DOUBLE_EQ(array->bottomFrontDistance(0), snapshot->bottomFrontDistance);
}

// Uses two ways of having no beam: an index past the last beam, and a node that has no cluster.
TEST(BeamSpeakerClusterNodeTest, AbsentBeamsReadNeutralAndIgnoreWrites)
{
    REQUIRE_SAMPLE_CATALOGUE();
    auto array = NewArray(1);
    // This beam exists, yet both flags still read false after being set to true.
    array->setAutomatic(0, true);
    array->setEvenness(0, true);
    EXPECT_FALSE(array->automatic(0));
    EXPECT_FALSE(array->evenness(0));
    // An existing beam has driver information, which gives the check for an empty result further
    // down its meaning.
    EXPECT_FALSE(array->driverInformation(0).empty());

    auto withoutCluster = BeamSpeakerClusterNode::Create(nullptr);
    withoutCluster->setNumBeams(2);
    EXPECT_EQ(withoutCluster->numBeams(), 0u);
    for (auto* node : {array.get(), withoutCluster.get()}) {
        // Picks an index without a beam for either node: the array has beam 0 only, so 1, and the
        // node without a cluster has none, so 0.
        const unsigned i = node == array.get() ? 1u : 0u;
        node->setGain(i, 5.0);
        node->setTopRearValues(i, 0.1, 5.0);
        node->setSmoothing(i, true);
        // The neutral answer is the default algorithm, not None, so it cannot be used to tell
        // whether a beam exists.
        EXPECT_EQ(node->algorithm(i), Algorithm::SymmetricalSpreadSteer);
        EXPECT_EQ(node->gain(i), 0.0);
        EXPECT_EQ(node->topRearDistance(i), 0.0);
        EXPECT_EQ(node->topRearAngle(i), 0.0);
        EXPECT_EQ(node->bottomFrontDistance(i), 0.0);
        EXPECT_EQ(node->bottomFrontAngle(i), 0.0);
        EXPECT_EQ(node->steering(i), 0.0);
        EXPECT_EQ(node->spreading(i), 0.0);
        EXPECT_FALSE(node->smoothing(i));
        EXPECT_EQ(node->beamSteer(i), nullptr);
        EXPECT_EQ(node->constBeamConstraints(i), nullptr);
        EXPECT_EQ(node->CopyConstraints(i), nullptr);
        EXPECT_TRUE(node->driverInformation(i).empty());
        EXPECT_EQ(node->getArrayEqGain(i), 0.0);
        EXPECT_EQ(node->getArrayEqFreq(i), 0.0);
        EXPECT_EQ(node->getArrayEqTilt(i), 0.0);
    }
    // Writing to index 1 must not have created a beam there.
    EXPECT_EQ(array->numBeams(), 1u);
}
