/*
 * Checks a loudspeaker cluster from the outside: its modules and settings, the sound arrivals it
 * calculates at field points, and the FIR filters it derives from its beams. A test usually loads
 * a module prototype from a model description, hangs modules made from it in a cluster, adds and
 * steers beams, and compares the results with values worked out by hand. Modules have to be in
 * place before beams, because an empty cluster allows none. Where notifications matter, a recorder
 * is attached as listener and taken off again at the end. The expected levels build on the same
 * chain: driver level and gain, beam gain and array EQ, cluster gain, then distance.
 */
#include "tests/acoustics/cluster/ClusterTestSupport.h"

#include "acoustics/cluster/FIRSupport.h"
#include "tests/acoustics/fixtures/SampleCatalogue.h"
#include "acoustics/loudspeakers/Polar.h"
#include "acoustics/loudspeakers/Transducer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using namespace clustertest;

namespace {

// Number of frequency bands in a response, so valid band indices run from 0 to 27.
constexpr std::size_t kBands = 28;
// Level change for a factor of two in amplitude. It serves both for doubling the distance (minus)
// and for two equal signals in phase (plus).
const double k20Log2 = 20.0 * std::log10(2.0); // 6.0206 dB

// 10 log10(4): the maximum gain of a model whose drive limit (band table 4) is 4 and
// whose beams leave every driver at gain 1.
const double kMaxGain4 = 10.0 * std::log10(4.0);

/// A beam implementation the cluster does not know.
class ForeignBeam : public BeamSteer
{
public:
    unsigned getMinModuleCount() const override { return 1; }
    // The range 1 to 3 covers the two-module cluster this beam is offered to, so the module count
    // gives no ground for refusing it.
    unsigned getMaxModuleCount() const override { return 3; }
    std::shared_ptr<BeamConstraints> getBeamConstraints() const override { return {}; }
    std::vector<DriverInformation> getDriverInformation() const override { return {}; }
    unsigned getNumDrivers() const override { return 0; }
    unsigned getNumLoudspeakers() const override { return 0; }
    // A regular algorithm value: what sets this beam apart is its class, not what it reports.
    BeamAlgorithm getAlgorithm() const override { return AsymmetricalSteer; }
    void calculateBeam() override {}
    double getBeamGain() const override { return 0.0; }
    void setBeamGain(double) override {}
    double getMinBeamGain() const override { return -10.0; }
    double getMaxBeamGain() const override { return 10.0; }
    double getArrayEqGain() const override { return 0.0; }
    double getArrayEqFreq() const override { return 0.0; }
    double getArrayEqTilt() const override { return 0.1; }
    void setModuleCount(unsigned) override {}
    void onPropChange(PropChange::ChangeType) override {}
};

// Collects the modules in the order of the node's children. The result is empty for a cluster
// without modules, since there is then no first module to start from.
std::vector<std::shared_ptr<LoudspeakerImpl>> loudspeakersOf(const LoudspeakerClusterImpl& cluster)
{
    // The modules are the children of the cluster's node, which is their parent.
    std::vector<std::shared_ptr<LoudspeakerImpl>> result;
    const auto first = cluster.getFirst();
    if (!first || !first->getParent())
        return result;
    // Children of another type fail the cast and are skipped, so the result holds no null
    // pointers.
    for (const auto& child : first->getParent()->getChildren())
        if (auto loudspeaker = std::dynamic_pointer_cast<LoudspeakerImpl>(child))
            result.push_back(loudspeaker);
    return result;
}

} // namespace

//==============================================================================
// Cluster object: components, mute, gain, delay, beams

TEST(LoudspeakerCluster, NewClusterIsEmptyAndSilent)
{
    auto base = LoudspeakerCluster::create();
    auto cluster = std::dynamic_pointer_cast<LoudspeakerClusterImpl>(base);
    ASSERT_TRUE(cluster);

    EXPECT_DOUBLE_EQ(cluster->getGain(), 0.0);
    EXPECT_DOUBLE_EQ(cluster->getDelay(), 0.0);
    EXPECT_FALSE(cluster->getMute());
    EXPECT_EQ(cluster->getNumComponents(), 0u);
    // With no loudspeakers the beam limit is 0, which is why adding a beam fails just below.
    EXPECT_EQ(cluster->getMaxBeamsAllowed(), 0u);
    EXPECT_FALSE(cluster->hasBeamSupport());
    EXPECT_TRUE(cluster->getAlgorithmTypes().empty());
    EXPECT_FALSE(cluster->addBeam(flatBeam()));
    EXPECT_EQ(cluster->getNumBeams(), 0u);
    // Without loudspeakers the maximum gain is 50 dB.
    EXPECT_DOUBLE_EQ(cluster->getHeadroom(), 50.0);
    // setGain returns the gain actually stored, not the one asked for: 100 is cut to the 50 dB
    // maximum.
    EXPECT_DOUBLE_EQ(cluster->setGain(100.0), 50.0);
    EXPECT_TRUE(cluster->getBounds().IsEmpty());
    EXPECT_TRUE(cluster->getFIRFilters().empty());
    // The typed empty vector selects the overload for several points, which returns one list per
    // point and so none here.
    EXPECT_TRUE(cluster->getArrivals(std::vector<math::Vec3>{}).empty());
    // Two points give two lists even though nothing radiates; callers can index the result by
    // point without checking for loudspeakers first.
    const auto lists = cluster->getArrivals(std::vector<math::Vec3>{math::Vec3(1, 0, 0), math::Vec3(2, 0, 0)});
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_TRUE(lists[0].empty());
    EXPECT_TRUE(lists[1].empty());
    // The temporary cluster lives until the end of the statement, so the two identifiers are
    // compared while both clusters exist.
    EXPECT_NE(LoudspeakerCluster::create()->getUid(), base->getUid());
}

TEST(LoudspeakerCluster, ModulesChainBelowEachOtherUpToThree)
{
    const auto prototype = loadPrototype(ModelSpec{});
    ASSERT_TRUE(prototype);
    auto cluster = newCluster();
    Recorder recorder;
    // The listener is passed as a plain pointer and the recorder, declared after the cluster, is
    // destroyed first. Hence the removeListener at the end of the test: without it the cluster
    // would outlive its listener.
    cluster->addListener(&recorder);

    std::vector<std::shared_ptr<LoudspeakerImpl>> modules;
    for (int i = 0; i < 3; ++i) {
        modules.push_back(moduleOf(prototype));
        ASSERT_TRUE(cluster->canAddComponent(modules.back()));
        ASSERT_TRUE(cluster->addComponent(modules.back()));
    }
    auto fourth = moduleOf(prototype);
    // The limit of three is reached, so both the query and the call itself must refuse. A null
    // module is refused as well, without a crash.
    EXPECT_FALSE(cluster->canAddComponent(fourth));
    EXPECT_FALSE(cluster->addComponent(fourth));
    EXPECT_FALSE(cluster->addComponent(nullptr));

    ASSERT_EQ(cluster->getNumComponents(), 3u);
    // Three notifications for three modules: the refused additions must not have reported
    // anything.
    EXPECT_EQ(recorder.count(PropChange::ComponentAdded), 3u);
    for (int i = 0; i < 3; ++i) {
        const math::Vec3 location = modules[i]->getLocation();
        // Modules hang downwards by one module height of 0.5 m each, giving z = 0, -0.5 and -1.0.
        EXPECT_NEAR(location.z, -kModuleHeight * i, 1e-12) << i;
        EXPECT_NEAR(location.x, 0.0, 1e-12);
        EXPECT_EQ(modules[i]->getClusterIndex(), static_cast<std::uint32_t>(i));
    }
    EXPECT_EQ(cluster->getFirst(), modules[0]);
    EXPECT_EQ(cluster->getLast(), modules[2]);
    EXPECT_DOUBLE_EQ(cluster->getWeight(), 15.0);
    // Each box spans -0.25 ... 0.25 about its module's origin.
    EXPECT_NEAR(cluster->getBounds().Max().z, 0.25, 1e-6);
    // The lowest module's origin is at -1.0 and its box reaches 0.25 further down, so the bottom
    // is -1.25 and the height 0.25 + 1.25 = 1.5.
    EXPECT_NEAR(cluster->getBounds().Min().z, -1.25, 1e-6);
    EXPECT_NEAR(cluster->getHeight(), 1.5, 1e-6);
    EXPECT_NEAR(cluster->getWidth(), 0.2, 1e-6);
    EXPECT_NEAR(cluster->getDepth(), 0.2, 1e-6);
    // Modules of the same model are merged into one item of the list, which carries the count.
    ASSERT_EQ(cluster->getBOM().getNumItems(), 1u);
    EXPECT_EQ(cluster->getBOM().getItem(0).getCount(), 3u);

    // Removing the top module renumbers the others; a bad index or a foreign module does nothing.
    cluster->removeComponent(std::uint64_t{5});
    cluster->removeComponent(std::shared_ptr<HardwareComponent>(fourth));
    EXPECT_EQ(recorder.count(PropChange::ComponentRemoved), 0u);
    cluster->removeComponent(std::uint64_t{0});
    EXPECT_EQ(recorder.count(PropChange::ComponentRemoved), 1u);
    ASSERT_EQ(cluster->getNumComponents(), 2u);
    // Cluster indices stay contiguous from 0: the former modules 1 and 2 become 0 and 1. Weight
    // and item count drop with the removed module, 15 - 5 = 10.
    EXPECT_EQ(modules[1]->getClusterIndex(), 0u);
    EXPECT_EQ(modules[2]->getClusterIndex(), 1u);
    EXPECT_DOUBLE_EQ(cluster->getWeight(), 10.0);
    EXPECT_EQ(cluster->getBOM().getItem(0).getCount(), 2u);
    cluster->removeListener(&recorder);
}

TEST(LoudspeakerCluster, ModuleWithoutMatchingMountingPointIsRefused)
{
    ModelSpec spec;
    spec.name = "ODD";
    // The only mounting name is not the model's own name, so the module is refused even by an
    // empty cluster.
    spec.mountNames = {"SOMETHING ELSE"};
    const auto prototype = loadPrototype(spec);
    ASSERT_TRUE(prototype);
    auto cluster = newCluster();
    EXPECT_FALSE(cluster->canAddComponent(moduleOf(prototype)));
    EXPECT_FALSE(cluster->addComponent(moduleOf(prototype)));
    EXPECT_EQ(cluster->getNumComponents(), 0u);

    // A module of another model mounts only where the existing module names it.
    const auto plain = loadPrototype(ModelSpec{});
    ASSERT_TRUE(plain);
    // The cluster now has a module to hang from, but that module does not name "ODD", so the
    // refusal has a different cause from the one above.
    ASSERT_TRUE(cluster->addComponent(moduleOf(plain)));
    EXPECT_FALSE(cluster->addComponent(moduleOf(prototype)));
    EXPECT_EQ(cluster->getNumComponents(), 1u);
}

TEST(LoudspeakerCluster, MuteReachesEveryLoudspeakerIncludingLaterOnes)
{
    const auto prototype = loadPrototype(ModelSpec{});
    ASSERT_TRUE(prototype);
    auto cluster = clusterOf(prototype, 1);
    Recorder recorder;
    cluster->addListener(&recorder);

    cluster->setMute(true);
    // Setting the same state again must stay silent, hence one notification for two calls.
    cluster->setMute(true);
    EXPECT_EQ(recorder.count(PropChange::MuteChanged), 1u);
    EXPECT_TRUE(cluster->getMute());
    auto second = moduleOf(prototype);
    // Makes sure the new module starts unmuted; otherwise the check below would pass even if the
    // cluster did not hand its mute state on.
    ASSERT_FALSE(second->getMute());
    ASSERT_TRUE(cluster->addComponent(second));
    for (const auto& l : loudspeakersOf(*cluster))
        EXPECT_TRUE(l->getMute());

    cluster->toggleMute();
    // Toggling must reach the module added while muted too, and counts as the second and last
    // notification.
    EXPECT_FALSE(cluster->getMute());
    for (const auto& l : loudspeakersOf(*cluster))
        EXPECT_FALSE(l->getMute());
    EXPECT_EQ(recorder.count(PropChange::MuteChanged), 2u);
    cluster->removeListener(&recorder);
}

TEST(LoudspeakerCluster, GainIsLimitedByTheMaximumAndByMinus60)
{
    const auto prototype = loadPrototype(ModelSpec{});
    ASSERT_TRUE(prototype);
    auto cluster = clusterOf(prototype, 1);
    ASSERT_TRUE(cluster->addBeam(flatBeam()));
    Recorder recorder;
    cluster->addListener(&recorder);

    // Drive limit 4 (a power ratio) and driver gain 1: the maximum is 10 log10(4) dB.
    EXPECT_NEAR(cluster->calcMaxGain(), kMaxGain4, 1e-9);
    // 100 dB is cut to about 6.02 dB, and the stored value equals the maximum, so the headroom is
    // exactly 0.
    EXPECT_NEAR(cluster->setGain(100.0), kMaxGain4, 1e-9);
    EXPECT_NEAR(cluster->getGain(), kMaxGain4, 1e-9);
    EXPECT_DOUBLE_EQ(cluster->getHeadroom(), 0.0);
    // The limit is a power ratio while the magnitude is an amplitude, so 4 becomes sqrt(4) = 2.
    EXPECT_NEAR(cluster->getGain(Decibel::Unit::Magnitude), 2.0, 1e-9);

    // The lower bound is -60 dB, an amplitude of 10^(-60/20) = 0.001.
    EXPECT_DOUBLE_EQ(cluster->setGain(-80.0), -60.0);
    EXPECT_NEAR(cluster->getGain(Decibel::Unit::Magnitude), 0.001, 1e-15);
    // Headroom is the maximum minus the current gain: 6.02 + 60 = 66.02 dB.
    EXPECT_NEAR(cluster->getHeadroom(), kMaxGain4 + 60.0, 1e-9);
    EXPECT_EQ(recorder.count(PropChange::GainChanged), 2u);

    // The same gain again, or a NaN, changes nothing.
    EXPECT_DOUBLE_EQ(cluster->setGain(-60.0), -60.0);
    // Every comparison with NaN is false, so a plain clamp could let it through. The call must
    // keep the old gain and return that.
    EXPECT_DOUBLE_EQ(cluster->setGain(std::numeric_limits<double>::quiet_NaN()), -60.0);
    EXPECT_EQ(recorder.count(PropChange::GainChanged), 2u);
    cluster->removeListener(&recorder);
}

TEST(LoudspeakerCluster, DelayIsClampedAtZeroAndNotifiedOncePerChange)
{
    auto cluster = newCluster();
    Recorder recorder;
    cluster->addListener(&recorder);

    // -5 is clamped to 0, which is already the delay, so no change is reported.
    EXPECT_DOUBLE_EQ(cluster->setDelay(-5.0), 0.0);
    EXPECT_DOUBLE_EQ(cluster->getDelay(), 0.0);
    EXPECT_EQ(recorder.count(PropChange::DelayChanged), 0u);
    EXPECT_DOUBLE_EQ(cluster->setDelay(10.0), 10.0);
    EXPECT_DOUBLE_EQ(cluster->setDelay(10.0), 10.0);
    EXPECT_EQ(recorder.count(PropChange::DelayChanged), 1u);
    // Delays are set in milliseconds by default: 10 ms read back as 0.01 s or 10000 microseconds.
    EXPECT_DOUBLE_EQ(cluster->getDelay(Time::Unit::Seconds), 0.01);
    EXPECT_DOUBLE_EQ(cluster->getDelay(Time::Unit::Microseconds), 10000.0);
    // Values that are not finite are ignored rather than clamped: the previous 10 ms stays, with
    // no notification.
    EXPECT_DOUBLE_EQ(cluster->setDelay(std::numeric_limits<double>::quiet_NaN()), 10.0);
    EXPECT_DOUBLE_EQ(cluster->setDelay(std::numeric_limits<double>::infinity()), 10.0);
    EXPECT_EQ(recorder.count(PropChange::DelayChanged), 1u);
    cluster->removeListener(&recorder);
}

// A gain or delay read back is the value set, bit for bit, so that a project saved
// and opened again holds the same values and saves the same file; the calculation
// still reads them as a magnitude and in seconds.
TEST(LoudspeakerCluster, GainAndDelayReadBackExactlyAsSet)
{
    const auto prototype = loadPrototype(ModelSpec{});
    ASSERT_TRUE(prototype);
    auto cluster = clusterOf(prototype, 1);
    ASSERT_TRUE(cluster->addBeam(flatBeam()));
    // The largest gain tried below is about 5.21 dB. This guard makes sure it is under the
    // maximum, since a clamped value could not read back as set.
    ASSERT_GT(kMaxGain4, 6.0);
    for (const double gain : {-4.4828701070749748, 5.2083425146833715, -1.0 / 3.0, 0.1, -7.1797946473624554,
                              -59.99, 1e-3})
    {
        // Compared for exact equality on purpose. Storing only the magnitude and converting back
        // could alter the last bits of values such as 0.1 or -1/3, so a tolerance would hide the
        // very loss this test looks for.
        EXPECT_EQ(cluster->setGain(gain), gain);
        EXPECT_EQ(cluster->getGain(), gain);
        // 20 log10 of the magnitude is the gain, to the rounding of the conversion.
        EXPECT_NEAR(20.0 * std::log10(cluster->getGain(Decibel::Unit::Magnitude)), gain, 1e-12);
    }
    // As with the gains, a division by 1000 followed by a multiplication need not return the same
    // double, so the set value itself has to be kept.
    for (const double delay : {12.345678901234567, 1.0 / 3.0, 0.1, 1000.0 / 7.0, 61.1, 0.7})
    {
        EXPECT_EQ(cluster->setDelay(delay), delay);
        EXPECT_EQ(cluster->getDelay(), delay);
        EXPECT_NEAR(cluster->getDelay(Time::Unit::Seconds), delay / 1000.0, 1e-15);
    }
}

TEST(LoudspeakerCluster, BeamsAreLimitedByTheLoudspeakersAndMustBeOurOwn)
{
    ModelSpec spec;
    spec.maxBeams = "1";
    const auto prototype = loadPrototype(spec);
    ASSERT_TRUE(prototype);
    auto cluster = clusterOf(prototype, 2);
    EXPECT_EQ(cluster->getMaxBeamsAllowed(), 1u);
    EXPECT_TRUE(cluster->hasBeamSupport());

    // Offered while the single beam slot is still free, so the refusal is due to the beam's class
    // and not to the limit.
    EXPECT_FALSE(cluster->addBeam(std::make_shared<ForeignBeam>()));
    EXPECT_FALSE(cluster->addBeam(nullptr));
    auto beam = flatBeam();
    ASSERT_TRUE(cluster->addBeam(beam));
    // The one allowed slot is taken, so even a beam of the right kind is refused.
    EXPECT_FALSE(cluster->addBeam(flatBeam()));
    EXPECT_EQ(cluster->getNumBeams(), 1u);
    EXPECT_EQ(cluster->getBeam(0), beam);
    // An index past the last beam yields an empty pointer instead of failing.
    EXPECT_FALSE(cluster->getBeam(1));
    // The beam steers both modules' drivers.
    EXPECT_EQ(beam->getNumLoudspeakers(), 2u);
    EXPECT_EQ(beam->getDriverInformation().size(), 2u);

    // Replacing needs an existing beam: index 1 is out of range because only beam 0 is present.
    // Replacement also applies the same class check as adding.
    EXPECT_FALSE(cluster->replaceBeam(flatBeam(), 1));
    EXPECT_FALSE(cluster->replaceBeam(std::make_shared<ForeignBeam>(), 0));
    auto replacement = flatBeam();
    ASSERT_TRUE(cluster->replaceBeam(replacement, 0));
    // The old beam is detached from the modules and the new one takes both over, so a beam that
    // has left the cluster steers nothing.
    EXPECT_EQ(beam->getNumLoudspeakers(), 0u);
    EXPECT_EQ(replacement->getNumLoudspeakers(), 2u);

    Recorder recorder;
    cluster->addListener(&recorder);
    cluster->removeBeam(flatBeam()); // not in the list, still reported
    EXPECT_EQ(recorder.count(PropChange::BeamChanged), 1u);
    EXPECT_EQ(cluster->getNumBeams(), 1u);
    cluster->removeAllBeams();
    EXPECT_EQ(cluster->getNumBeams(), 0u);
    EXPECT_EQ(replacement->getNumLoudspeakers(), 0u);
    // One more notification, for removing the beams.
    EXPECT_EQ(recorder.count(PropChange::BeamChanged), 2u);

    // A removed beam no longer reports to the cluster.
    recorder.types.clear();
    replacement->setBeamGain(3.0);
    EXPECT_TRUE(recorder.types.empty());
    cluster->removeListener(&recorder);
}

TEST(LoudspeakerCluster, AlgorithmTypesAreThoseEveryLoudspeakerSupports)
{
    // Algorithm names for the upper and lower module, and the types both have in common.
    struct Case
    {
        std::vector<std::string> first, second;
        std::vector<BeamSteer::BeamAlgorithm> expected;
    };
    const std::vector<Case> cases{
        {{"symmetricalspreadsteer", "asymmetricalsteer", "asymmetricalspiral"},
         {"asymmetricalsteer", "asymmetricalspiral"},
         {BeamSteer::AsymmetricalSteer, BeamSteer::AsymmetricalSpiral}},
        {{"symmetricalspreadsteer"}, {"asymmetricalsteer", "asymmetricalspiral"}, {}},
    };
    for (const auto& c : cases) {
        ModelSpec a;
        a.name = "A";
        a.algorithms = c.first;
        // Model A names B as well as itself, so that a B module can hang below an A module.
        // Without "B" the second addComponent would be refused.
        a.mountNames = {"A", "B"};
        ModelSpec b;
        b.name = "B";
        b.algorithms = c.second;
        const auto pa = loadPrototype(a);
        const auto pb = loadPrototype(b);
        ASSERT_TRUE(pa && pb);
        auto cluster = newCluster();
        ASSERT_TRUE(cluster->addComponent(moduleOf(pa)));
        ASSERT_TRUE(cluster->addComponent(moduleOf(pb)));
        // The vectors are compared element by element, so the order of the types counts too. The
        // second case has no common type and must give an empty list.
        EXPECT_EQ(cluster->getAlgorithmTypes(), c.expected);
    }
}

TEST(LoudspeakerCluster, MaximumGainFollowsTheFirstDriversDriveLimitAndTheDriverGains)
{
    // Replacement directivity records for the module's driver (only band table 4 and the
    // band mask matter here).
    auto polarWith = [](std::vector<double> table4, std::uint32_t mask) {
        auto polar = std::make_shared<Polar>(math::Angle::FromDegrees(30.0), 28u);
        // Overwrites only the table holding the drive limits. The vector may be empty, which is
        // one of the cases.
        polar->bandTables[Polar::kGainLimitTable] = MemoryBlock<double>(std::move(table4));
        // Bit n of the mask stands for band n. 0xFFFFFFF has all 28 bits set, while 0xFFFFFFB has
        // bit 2 cleared and so hides the 1.5 in band 2.
        polar->setFrequencyMask(FrequencyMask(mask));
        return polar;
    };
    std::vector<double> mixed(28, 0.5); // below 1: never a limit
    mixed[2] = 1.5;                      // masked out in one case
    mixed[5] = 2.0;
    mixed[9] = 3.0;
    struct Case
    {
        const char* label;
        std::shared_ptr<Polar> polar; // empty: no directivity link at all
        float driverGain;
        double expectedDb;
    };
    // The limit is the smallest masked value of at least 1, divided by the driver gain, then taken
    // as 10 log10. With band 2 masked out, min(2, 3) = 2 gives 3.01 dB; with mask 0 the 1.5 counts
    // again and gives 1.76 dB. A driver gain of 0.5 turns 4 into 4 / 0.5 = 8, or 9.03 dB.
    const std::vector<Case> cases{
        {"empty table 4 counts as 1", polarWith({}, 0xFFFFFFFu), 1.0f, 0.0},
        {"no value of at least 1 counts as 1", polarWith(std::vector<double>(28, 0.5), 0xFFFFFFFu), 1.0f, 0.0},
        {"smallest value >= 1 of the masked bands", polarWith(mixed, 0xFFFFFFBu), 1.0f, 10.0 * std::log10(2.0)},
        {"mask 0 counts as all bands", polarWith(mixed, 0u), 1.0f, 10.0 * std::log10(1.5)},
        {"driver without polar limits to 0 dB", nullptr, 1.0f, 0.0},
        {"driver gain divides the limit", polarWith(std::vector<double>(28, 4.0), 0xFFFFFFFu), 0.5f,
         10.0 * std::log10(8.0)},
    };
    for (const auto& c : cases) {
        ModelSpec spec;
        spec.driverGains = {c.driverGain};
        const auto prototype = loadPrototype(spec);
        ASSERT_TRUE(prototype);
        auto module = moduleOf(prototype);
        // Swaps the directivity that came with the prototype for the one of the case, before the
        // module joins the cluster and the gain limit is worked out.
        module->getTransducers()[0]->setPolar(c.polar);
        auto cluster = newCluster();
        ASSERT_TRUE(cluster->addComponent(module));
        ASSERT_TRUE(cluster->addBeam(flatBeam()));
        EXPECT_NEAR(cluster->calcMaxGain(), c.expectedDb, 1e-9) << c.label;
        // The cluster gain is still 0 dB, so headroom and maximum gain are the same number.
        EXPECT_NEAR(cluster->getHeadroom(), c.expectedDb, 1e-9) << c.label;
    }
}

TEST(LoudspeakerCluster, BeamEqTableCarriesDriverGainBeamGainArrayEqAndDelay)
{
    // The sample "QLA40" module: a symmetric beam with smoothing fetches a real array EQ.
    const gen::TempFolder folder;
    // The model goes through a real file: it is written to the temporary folder and read back by
    // the loader.
    ASSERT_TRUE(gen::qla40Model().write(folder.file("QLA40.orv")));
    const auto qla40 = LoudspeakerFile::load(folder.path("QLA40.orv"));
    ASSERT_TRUE(qla40);
    auto cluster = clusterOf(qla40, 2);
    auto beam = std::dynamic_pointer_cast<BeamSteerImpl>(
        BeamSteerFactory::instance().createBeam(BeamSteer::SymmetricalSpreadSteer));
    ASSERT_TRUE(beam);
    ASSERT_TRUE(cluster->addBeam(beam));
    steer(beam, 10.0);
    // 2 dB is an amplitude factor of 10^(2/20), about 1.26, and has to show up in the table below.
    beam->setBeamGain(2.0);
    cluster->setGain(-20.0);
    // Guards the test itself: with no array EQ the curve would have no effect, and the products
    // below would not show whether it is applied.
    ASSERT_NE(beam->getArrayEqGain(), 0.0);
    ASSERT_GT(beam->getArrayEqFreq(), 0.0);

    const auto curve = beam->getArrayEqCurve();
    const auto info = beam->getDriverInformation();
    ASSERT_EQ(curve.size(), kBands);
    ASSERT_GT(std::fabs(curve[0] - curve[27]), 0.01); // not flat
    // Two modules with twelve drivers each.
    ASSERT_EQ(info.size(), 24u);
    const auto table = cluster->getBeamEQTable();
    ASSERT_EQ(table.size(), 1u);
    const double beamGain = std::pow(10.0, 2.0 / 20.0);
    for (const auto& d : info) {
        // The table is indexed by beam, then loudspeaker, then transducer, and the driver record
        // carries the last two.
        const auto& response = table[0].at(static_cast<std::uint64_t>(d.loudspeakerIndex))
                                   .at(static_cast<std::uint64_t>(d.transducerIndex));
        for (std::size_t k = 0; k < kBands; ++k) {
            // The product has no factor for the cluster gain of -20 dB: that gain is applied to
            // the arrivals, not to this table.
            EXPECT_NEAR(response.getGains()[k], d.gain * beamGain * curve[k], 1e-12);
            EXPECT_DOUBLE_EQ(response.getTimes()[k], d.delay);
        }
    }

    // Each arrival is the driver's plain arrival shaped by its table entry.
    const math::Vec3 p(8.0, 1.0, -2.0);
    const auto shaped = cluster->getArrivals(p);
    ASSERT_EQ(shaped.size(), 24u);
    // A second cluster with the same modules and gain but no beam supplies the unshaped arrivals.
    // Since both have the same -20 dB, the only differences left are the beam's.
    auto plainCluster = clusterOf(qla40, 2);
    plainCluster->setGain(-20.0);
    const auto plain = plainCluster->getArrivals(p);
    ASSERT_EQ(plain.size(), 24u);
    // Arrivals run loudspeaker by loudspeaker, drivers in file order; so do the records.
    for (std::size_t i = 0; i < 24; ++i) {
        const auto& d = info[i];
        for (std::size_t k : {3u, 15u, 27u}) {
            // Gains multiply while delays add, which is how a filter acts on a signal.
            EXPECT_NEAR(shaped[i].getResponse().getGains()[k],
                        plain[i].getResponse().getGains()[k] * d.gain * beamGain * curve[k], 1e-12)
                << i;
            EXPECT_NEAR(shaped[i].getResponse().getTimes()[k], plain[i].getResponse().getTimes()[k] + d.delay, 1e-12)
                << i;
        }
    }
}

TEST(LoudspeakerCluster, LouderBeamLowersTheMaximumAndAStoredGainAboveIt)
{
    const auto prototype = loadPrototype(ModelSpec{});
    ASSERT_TRUE(prototype);
    auto cluster = clusterOf(prototype, 1);
    auto beam = flatBeam();
    ASSERT_TRUE(cluster->addBeam(beam));
    cluster->setGain(100.0);
    ASSERT_NEAR(cluster->getGain(), kMaxGain4, 1e-9);

    Recorder recorder;
    cluster->addListener(&recorder);
    // The recorder is attached only now, so it sees just what this one call causes.
    beam->setBeamGain(3.0);
    // The beam's EQ now reaches +3 dB: the maximum falls by 3 dB and the gain follows.
    EXPECT_NEAR(cluster->calcMaxGain(), kMaxGain4 - 3.0, 1e-9);
    EXPECT_NEAR(cluster->getGain(), kMaxGain4 - 3.0, 1e-9);
    EXPECT_DOUBLE_EQ(cluster->getHeadroom(), 0.0);
    ASSERT_EQ(recorder.types.size(), 2u);
    // The order matters: the gain is lowered first, so a listener told about the beam change
    // already reads a valid cluster gain.
    EXPECT_EQ(recorder.types[0], PropChange::GainChanged);
    EXPECT_EQ(recorder.types[1], PropChange::BeamChanged);

    // A quieter beam raises the maximum but leaves the gain alone.
    recorder.types.clear();
    beam->setBeamGain(-3.0);
    EXPECT_NEAR(cluster->calcMaxGain(), kMaxGain4 + 3.0, 1e-9);
    // The maximum rises to about 9.02 dB, yet the gain stays at 3.02 dB. Lowering is automatic,
    // raising is left to the caller, and so only the beam change is reported.
    EXPECT_NEAR(cluster->getGain(), kMaxGain4 - 3.0, 1e-9);
    EXPECT_EQ(recorder.types, std::vector<PropChange::ChangeType>{PropChange::BeamChanged});
    cluster->removeListener(&recorder);
}

TEST(LoudspeakerCluster, TwoCoherentBeamsAreCappedToTheHeadroom)
{
    const auto prototype = loadPrototype(ModelSpec{});
    ASSERT_TRUE(prototype);
    auto cluster = clusterOf(prototype, 1);
    ASSERT_TRUE(cluster->addBeam(flatBeam()));
    // Asking for too much puts the gain at its maximum, so that the headroom is 0 when the second
    // beam arrives.
    cluster->setGain(100.0);
    // One beam is never capped.
    EXPECT_DOUBLE_EQ(cluster->calculateMultiBeamMagCap(), 1.0);

    ASSERT_TRUE(cluster->addBeam(flatBeam()));
    ASSERT_NEAR(cluster->getHeadroom(), 0.0, 1e-12);
    // Both beams drive the driver with gain 1 and no delay: together 6.02 dB over a
    // headroom of 0, so every beam arrival is halved.
    EXPECT_NEAR(cluster->calculateMultiBeamMagCap(), 0.5, 1e-9);
    const CepstralBasis cap = cluster->getMagnitudeCap();
    ASSERT_EQ(cap.getGains().size(), kBands);
    for (double g : cap.getGains())
        EXPECT_NEAR(g, 0.5, 1e-9);

    // With 7 dB of headroom the two beams fit: no cap.
    cluster->setGain(kMaxGain4 - 7.0);
    const CepstralBasis uncapped = cluster->getMagnitudeCap();
    for (double g : uncapped.getGains())
        EXPECT_DOUBLE_EQ(g, 1.0);
}

//==============================================================================
// Arrivals

TEST(LoudspeakerClusterArrivals, OnAxisLevelFallsWithDistanceAndFollowsThePlacement)
{
    ModelSpec spec;
    spec.onAxisDb = 94.0f;
    const auto prototype = loadPrototype(spec);
    ASSERT_TRUE(prototype);
    auto cluster = clusterOf(prototype, 1);
    // Moves the cluster off the origin, so that local and global coordinates differ and a mix-up
    // would show.
    cluster->setLocation(math::Vec3(1.0, 2.0, 3.0));

    // The driver sits at the cluster's origin and radiates along +x.
    const std::vector<math::Vec3> points{math::Vec3(3.0, 2.0, 3.0), math::Vec3(5.0, 2.0, 3.0)};
    const auto lists = cluster->getArrivals(points);
    ASSERT_EQ(lists.size(), 2u);
    ASSERT_EQ(lists[0].size(), 1u);
    ASSERT_EQ(lists[1].size(), 1u);
    const Arrival& at2 = lists[0][0];
    const Arrival& at4 = lists[1][0];
    // The local point is relative to the cluster, 3 - 1 = 2, while the field point keeps its
    // global coordinate.
    EXPECT_NEAR(at2.getLocalPoint().x, 2.0, 1e-12);
    EXPECT_NEAR(at2.getFieldPoint().x, 3.0, 1e-12);
    for (std::size_t band = 0; band < kBands; ++band) {
        // 94 dB is the level at 1 m. At 2 m it is 94 - 6.02 = 87.98 dB, and doubling to 4 m costs
        // the same again.
        EXPECT_NEAR(splOf(at2, band), 94.0 - k20Log2, 1e-4) << band;
        EXPECT_NEAR(splOf(at2, band) - splOf(at4, band), 6.0206, 1e-4) << band;
        EXPECT_NEAR(at2.getResponse().getTimes()[band], 2.0 / kSpeedOfSound, 1e-8) << band;
    }

    // Turned by 90 degrees, the cluster faces +y.
    cluster->setOrientation(Orientation(0.0, 0.0, math::kHalfPi));
    // The point is 2 m from the cluster along +y. In the turned cluster's own axes that is
    // straight ahead, so the on-axis level at 2 m must return.
    const auto turned = cluster->getArrivals(math::Vec3(1.0, 4.0, 3.0));
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_NEAR(turned[0].getLocalPoint().x, 2.0, 1e-12);
    EXPECT_NEAR(turned[0].getLocalPoint().y, 0.0, 1e-12);
    EXPECT_NEAR(splOf(turned[0], 10), 94.0 - k20Log2, 1e-4);
}

TEST(LoudspeakerClusterArrivals, TwoCoherentDriversAtOnePlaceAdd6dB)
{
    ModelSpec spec;
    spec.driverX = {0.0f, 0.0f};
    const auto prototype = loadPrototype(spec);
    ASSERT_TRUE(prototype);
    auto cluster = clusterOf(prototype, 1);
    // Both drivers are at the origin and so reach the point in phase. Doubling the amplitude
    // regains the 6.02 dB lost over 2 m, which leaves 94 dB.
    const auto arrivals = cluster->getArrivals(math::Vec3(2.0, 0.0, 0.0));
    ASSERT_EQ(arrivals.size(), 2u);
    for (std::size_t band : {0u, 10u, 27u})
        EXPECT_NEAR(summedSpl(arrivals, band), 94.0 - k20Log2 + k20Log2, 1e-3) << band;
}

TEST(LoudspeakerClusterArrivals, AirAbsorptionAddsTheIsoAttenuationOverTheDistance)
{
    const auto prototype = loadPrototype(ModelSpec{});
    ASSERT_TRUE(prototype);
    auto cluster = clusterOf(prototype, 1);
    const math::Vec3 far(100.0, 0.0, 0.0);
    // Has to be calculated before the guard below switches air absorption on, since it is the
    // reference without it.
    const auto dry = cluster->getArrivals(far);
    ASSERT_EQ(dry.size(), 1u);
    // Without air absorption the level falls exactly with 1/r.
    EXPECT_NEAR(splOf(dry[0], 15), 94.0 - 40.0, 1e-9);

    const AirGuard air(true, 20.0, 50.0);
    const auto wet = cluster->getArrivals(far);
    ASSERT_EQ(wet.size(), 1u);
    // ISO 9613-1 at 20 deg C and 50 %: 4.66 dB/km at 1 kHz, 29.7 dB/km at 4 kHz.
    EXPECT_NEAR(splOf(dry[0], 15) - splOf(wet[0], 15), 0.466, 0.002);
    EXPECT_NEAR(splOf(dry[0], 21) - splOf(wet[0], 21), 2.97, 0.01);
    // Absorption has to grow strictly from one band to the next.
    for (std::size_t band = 1; band < kBands; ++band)
        EXPECT_GT(splOf(dry[0], band) - splOf(wet[0], band), splOf(dry[0], band - 1) - splOf(wet[0], band - 1));
}

TEST(LoudspeakerClusterArrivals, MutedClusterOrLoudspeakerContributesNothing)
{
    const auto prototype = loadPrototype(ModelSpec{});
    ASSERT_TRUE(prototype);
    auto cluster = clusterOf(prototype, 2);
    const std::vector<math::Vec3> points{math::Vec3(2.0, 0.0, 0.0), math::Vec3(3.0, 0.0, 0.0)};
    EXPECT_EQ(cluster->getArrivals(points)[0].size(), 2u);

    cluster->setMute(true);
    const auto muted = cluster->getArrivals(points);
    // A muted cluster still returns one list per point; the lists are just empty.
    ASSERT_EQ(muted.size(), 2u);
    EXPECT_TRUE(muted[0].empty());
    EXPECT_TRUE(muted[1].empty());

    cluster->setMute(false);
    const auto modules = loudspeakersOf(*cluster);
    ASSERT_EQ(modules.size(), 2u);
    // Muted after the cluster was unmuted, because setting the cluster's mute overwrites the state
    // of its modules.
    modules[1]->setMute(true);
    const auto one = cluster->getArrivals(points[0]);
    ASSERT_EQ(one.size(), 1u);
    // The remaining arrival is the top module's (at the cluster's origin, 2 m away).
    EXPECT_NEAR(one[0].getLocalPoint().z, 0.0, 1e-12);
}

TEST(LoudspeakerClusterArrivals, ClusterGainDelayAndDriverGainScaleTheResponse)
{
    ModelSpec spec;
    spec.driverX = {0.0f, 0.0f};
    // The second gain is exactly 0, unlike the first, to tell a silenced driver from a muted
    // loudspeaker.
    spec.driverGains = {0.5f, 0.0f};
    const auto prototype = loadPrototype(spec);
    ASSERT_TRUE(prototype);
    auto cluster = clusterOf(prototype, 1);
    const math::Vec3 p(1.0, 0.0, 0.0);
    const double onAxis = kPref * std::pow(10.0, 94.0 / 20.0); // Pa at 1 m

    const auto plain = cluster->getArrivals(p);
    // The silenced driver still has its arrival, with all gains 0, whereas a muted loudspeaker has
    // none. Positions in the list therefore stay tied to the drivers.
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_NEAR(plain[0].getResponse().getGains()[5], 0.5 * onAxis, 1e-9);
    // A driver gain of exactly 0 silences the driver.
    for (double g : plain[1].getResponse().getGains())
        EXPECT_EQ(g, 0.0);

    cluster->setGain(-60.0);
    cluster->setDelay(10.0);
    const auto scaled = cluster->getArrivals(p);
    ASSERT_EQ(scaled.size(), 2u);
    for (std::size_t band = 0; band < kBands; ++band) {
        // -60 dB multiplies the pressure by 0.001 on top of the driver gain of 0.5, and the 10 ms
        // appear as 0.01 s added to the travel time.
        EXPECT_NEAR(scaled[0].getResponse().getGains()[band], 0.001 * 0.5 * onAxis, 1e-12);
        EXPECT_NEAR(scaled[0].getResponse().getTimes()[band] - plain[0].getResponse().getTimes()[band], 0.01, 1e-12);
    }
}

TEST(LoudspeakerClusterArrivals, PointsCloserThanOneCentimetreCountAsOneCentimetreForTheLevel)
{
    const auto prototype = loadPrototype(ModelSpec{});
    ASSERT_TRUE(prototype);
    auto cluster = clusterOf(prototype, 1);
    // Pressure goes with 1/r, so the limit of 0.01 m makes it 100 times the value at 1 m.
    const double atOneCm = kPref * std::pow(10.0, 94.0 / 20.0) / 0.01;

    const auto close = cluster->getArrivals(math::Vec3(0.005, 0.0, 0.0));
    ASSERT_EQ(close.size(), 1u);
    EXPECT_NEAR(close[0].getResponse().getGains()[3], atOneCm, 1e-9);
    // Only the level uses the limited distance: the travel time still follows from the true 5 mm.
    EXPECT_NEAR(close[0].getResponse().getTimes()[3], 0.005 / kSpeedOfSound, 1e-10);

    // The limit also keeps the level finite at distance 0, where 1/r would divide by zero.
    const auto centre = cluster->getArrivals(math::Vec3(0.0, 0.0, 0.0));
    ASSERT_EQ(centre.size(), 1u);
    EXPECT_NEAR(centre[0].getResponse().getGains()[3], atOneCm, 1e-9);
    EXPECT_DOUBLE_EQ(centre[0].getResponse().getTimes()[3], 0.0);
}

TEST(LoudspeakerClusterArrivals, EveryBeamGivesEachDriverAnArrivalWithItsOwnDelay)
{
    ModelSpec spec;
    spec.driverX = {0.0f, 0.0f};
    const auto prototype = loadPrototype(spec);
    ASSERT_TRUE(prototype);
    auto cluster = clusterOf(prototype, 2); // four drivers at two heights
    auto beam0 = flatBeam();
    auto beam1 = flatBeam();
    ASSERT_TRUE(cluster->addBeam(beam0));
    ASSERT_TRUE(cluster->addBeam(beam1));
    // Only the second beam is steered, so the two beams differ in their delays.
    steer(beam1, 20.0);
    cluster->setGain(-20.0); // enough headroom: no cap

    const auto info0 = beam0->getDriverInformation();
    const auto info1 = beam1->getDriverInformation();
    ASSERT_EQ(info0.size(), 4u);
    ASSERT_EQ(info1.size(), 4u);
    // Steering delays the upper module (index 0) by 0.5 m x sin 20 deg / c.
    EXPECT_NEAR(info1[0].delay - info1[2].delay, kModuleHeight * std::sin(20.0 * math::kDegToRad) / kSpeedOfSound,
                1e-8);

    const auto arrivals = cluster->getArrivals(math::Vec3(5.0, 0.0, 0.0));
    ASSERT_EQ(arrivals.size(), 8u); // loudspeaker, driver, beam
    for (std::size_t d = 0; d < 4; ++d) {
        // The beam index runs fastest, so driver d has its two arrivals at 2d and 2d + 1.
        const Arrival& a0 = arrivals[2 * d];
        const Arrival& a1 = arrivals[2 * d + 1];
        EXPECT_NEAR(a1.getResponse().getTimes()[7] - a0.getResponse().getTimes()[7], info1[d].delay - info0[d].delay,
                    1e-12)
            << d;
        // Steering changes the delay alone, so the gains of both beams agree.
        EXPECT_NEAR(a1.getResponse().getGains()[7], a0.getResponse().getGains()[7], 1e-12) << d;
    }
}

TEST(LoudspeakerClusterArrivals, DriverWhosePolarLookupFailsIsLeftOut)
{
    ModelSpec spec;
    spec.driverX = {0.0f, 0.0f};
    const auto prototype = loadPrototype(spec);
    ASSERT_TRUE(prototype);
    auto module = moduleOf(prototype);
    auto cluster = newCluster();
    ASSERT_TRUE(cluster->addComponent(module));
    // A polar without directivity data throws on every lookup.
    const auto empty = std::make_shared<Polar>(math::Angle::FromDegrees(30.0), 28u);
    // The polar is swapped after the module joined the cluster, and the next calculation must see
    // the change. The local pointer keeps the polar alive meanwhile.
    module->getTransducers()[1]->setPolar(empty);

    std::vector<Arrival> arrivals;
    // The failed lookup must stay inside the calculation and cost only that one driver: the other
    // still gives 94 - 6.02 dB at 2 m.
    EXPECT_NO_THROW(arrivals = cluster->getArrivals(math::Vec3(2.0, 0.0, 0.0)));
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_NEAR(splOf(arrivals[0], 0), 94.0 - k20Log2, 1e-4);

    // A dropped polar (an expired link) leaves that driver out as well.
    module->getTransducers()[0]->setPolar(nullptr);
    EXPECT_TRUE(cluster->getArrivals(math::Vec3(2.0, 0.0, 0.0)).empty());
}

TEST(LoudspeakerClusterArrivals, ASetUpKeepsWhatItTookWhenTheClusterChangesOrGoes)
{
    const auto prototype = loadPrototype(ModelSpec{});
    ASSERT_TRUE(prototype);
    // The modules are kept here as well, so that their transducers can still be changed once they
    // are in the cluster.
    const std::vector<std::shared_ptr<LoudspeakerImpl>> modules{moduleOf(prototype), moduleOf(prototype)};
    auto cluster = newCluster();
    for (const auto& module : modules)
        ASSERT_TRUE(cluster->addComponent(module));
    auto beam0 = flatBeam();
    auto beam1 = flatBeam();
    ASSERT_TRUE(cluster->addBeam(beam0));
    ASSERT_TRUE(cluster->addBeam(beam1));
    steer(beam1, 15.0);
    cluster->setDelay(2.0);
    const math::Vec3 point(6.0, 1.0, -0.5);

    const auto setup = cluster->prepareArrivals();
    std::vector<Arrival> before;
    // The collecting function is static and gets everything from the set-up, so it can run without
    // the cluster. It appends to the vector it is given.
    LoudspeakerClusterImpl::appendArrivals(*setup, point, before);
    // The ordinary call serves as a second reference: both ways must give the same arrivals.
    const auto listed = cluster->getArrivals(point);
    ASSERT_EQ(before.size(), listed.size());
    // Without this the comparisons further down could pass on empty lists.
    ASSERT_FALSE(before.empty());

    // Edits and the cluster's end leave a set-up taken earlier as it was.
    cluster->removeAllBeams();
    cluster->setGain(-12.0);
    cluster->setLocation(math::Vec3(1.0, 2.0, 3.0));
    for (const auto& module : modules)
        for (auto& transducer : module->getTransducers())
            transducer->setPolar(nullptr);
    // Gives up this test's pointers to the cluster and its beams, on top of the dropped polars. A
    // set-up that merely referred to them would now fail or return fewer arrivals.
    cluster.reset();
    beam0.reset();
    beam1.reset();

    std::vector<Arrival> after;
    LoudspeakerClusterImpl::appendArrivals(*setup, point, after);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Exact equality is right here, because the same data goes through the same calculation
        // twice.
        EXPECT_EQ(after[i].getResponse().getGains(), before[i].getResponse().getGains()) << i;
        EXPECT_EQ(after[i].getTotalDelay(), before[i].getTotalDelay()) << i;
        EXPECT_EQ(before[i].getResponse().getGains(), listed[i].getResponse().getGains()) << i;
        EXPECT_EQ(before[i].getTotalDelay(), listed[i].getTotalDelay()) << i;
    }
}

TEST(LoudspeakerClusterArrivals, CollectingOnWorkersWhileTheClusterIsEditedIsSafe)
{
    const auto prototype = loadPrototype(ModelSpec{});
    ASSERT_TRUE(prototype);
    auto cluster = clusterOf(prototype, 2);
    auto beam = flatBeam();
    ASSERT_TRUE(cluster->addBeam(beam));

    std::atomic<bool> stop{false};
    std::atomic<int> collected{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w) {
        // The workers capture the locals by reference, so they must be joined before the test
        // returns.
        workers.emplace_back([&] {
            const std::vector<math::Vec3> points{math::Vec3(3, 0, 0), math::Vec3(4, 1, 0), math::Vec3(5, -1, -1)};
            while (!stop.load()) {
                // Two modules with one driver and one beam make two arrivals per point. The edits
                // below change values but not this number, so another count means a worker saw a
                // half-made state.
                for (const auto& list : cluster->getArrivals(points))
                    if (list.size() != 2u)
                        ADD_FAILURE() << "unexpected arrival count " << list.size();
                ++collected;
            }
        });
    }
    // The different periods (7, 3, 5 and 4) mix the settings in changing combinations, so the
    // workers do not keep meeting the same state.
    for (int i = 0; i < 40; ++i) {
        cluster->setGain(-1.0 * (i % 7));
        cluster->setDelay(0.5 * (i % 3));
        steer(beam, 2.0 * (i % 5));
        beam->setBeamGain(-2.0 * (i % 4));
        cluster->setLocation(math::Vec3(0.0, 0.0, 0.01 * i));
    }
    // Let every worker finish at least one pass over the edited cluster.
    while (collected.load() < 6)
        std::this_thread::yield();
    // Workers look at the flag only between passes, so a pass already running is completed before
    // the join returns.
    stop = true;
    for (auto& t : workers)
        t.join();
    EXPECT_GE(collected.load(), 6);
}

//==============================================================================
// FIR filters

namespace {

// Spectrum of a unit impulse at tap 3 (the FIR filters' zero-delay driver), bin k.
double impulseRe(std::size_t k)
{
    // Real part of exp(-2 pi i 3k / 1024), the 1024-point transform of an impulse delayed by three
    // samples. Bin 0 gives 1 and bin 512 gives cos(3 pi) = -1.
    return std::cos(2.0 * math::kPi * 3.0 * static_cast<double>(k) / 1024.0);
}
double impulseIm(std::size_t k)
{
    // Imaginary part of the same transform, negative sine for a delay. It is 0 at bins 0 and 512.
    return -std::sin(2.0 * math::kPi * 3.0 * static_cast<double>(k) / 1024.0);
}

// A module with three drivers at one place, so that a mix-up in assigning records to transformers
// can show. The beam limit is passed as the text the model file holds.
ModelSpec threeChannelModel(const std::string& maxBeams)
{
    ModelSpec spec;
    spec.driverX = {0.0f, 0.0f, 0.0f};
    spec.maxBeams = maxBeams;
    return spec;
}

std::vector<FIRFilter> firOf(const std::shared_ptr<BeamSteer>& beam)
{
    // Parallel arrays: entry n of both belongs to driver record n, and the filters come back in
    // that same order.
    std::vector<double> delays, gains;
    for (const auto& d : beam->getDriverInformation()) {
        delays.push_back(d.delay);
        gains.push_back(d.gain);
    }
    // Works out the reference filters directly from what the beam reports, bypassing the cluster.
    // The tests thereby check which record goes where and how beams are combined, not the filter
    // calculation itself.
    return FIRSupport::beamToFir(beam->getBeamGain(), delays, gains, beam->getArrayEqFreq(), beam->getArrayEqTilt(),
                                 beam->getArrayEqGain());
}

} // namespace

TEST(LoudspeakerClusterFIR, OneRecordPerTransformerFilledFromTheFirstBeamInDriverOrder)
{
    const auto prototype = loadPrototype(threeChannelModel("2"));
    ASSERT_TRUE(prototype);
    auto cluster = clusterOf(prototype, 2);

    // No beams: the right shape with empty arrays.
    auto empty = cluster->getFIRFilters();
    // The outer index is the loudspeaker, the inner one its transformer, and both levels exist
    // before there is a beam to fill them.
    ASSERT_EQ(empty.size(), 2u);
    ASSERT_EQ(empty[1].size(), 3u);
    EXPECT_TRUE(empty[1][2].frequencies.empty());
    EXPECT_EQ(empty[0][0].kind, 3u);
    EXPECT_EQ(empty[0][0].name, "FIR");

    auto beam = flatBeam();
    ASSERT_TRUE(cluster->addBeam(beam));
    // Unsteered, every driver is a unit impulse at tap 3 with a flat array EQ.
    auto filters = cluster->getFIRFilters();
    ASSERT_EQ(filters.size(), 2u);
    for (const auto& loudspeaker : filters) {
        ASSERT_EQ(loudspeaker.size(), 3u);
        for (const auto& f : loudspeaker) {
            // A real signal of 1024 samples has 1024 / 2 + 1 = 513 distinct bins.
            ASSERT_EQ(f.frequencies.size(), 513u);
            ASSERT_EQ(f.real.size(), 513u);
            ASSERT_EQ(f.imag.size(), 513u);
            for (std::size_t k : {0u, 1u, 100u, 512u}) {
                // 46.875 Hz is 48000 / 1024, so the last bin, 512, lies at 24000 Hz.
                EXPECT_DOUBLE_EQ(f.frequencies[k], 46.875 * static_cast<double>(k));
                EXPECT_NEAR(f.real[k], impulseRe(k), 1e-9);
                EXPECT_NEAR(f.imag[k], impulseIm(k), 1e-9);
            }
        }
    }

    // Steered, the records go to the transformers in driver order: records 0-2 to the
    // first module, 3-5 to the second.
    steer(beam, 15.0);
    // Taken after steering, since the reference depends on the beam's current delays.
    const auto reference = firOf(beam);
    ASSERT_EQ(reference.size(), 6u);
    filters = cluster->getFIRFilters();
    for (std::size_t i = 0; i < 2; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            // Transformer j of module i has record 3i + j, so the last one of the second module
            // has record 5.
            EXPECT_EQ(filters[i][j].real, reference[3 * i + j].real) << i << j;
            EXPECT_EQ(filters[i][j].imag, reference[3 * i + j].imag) << i << j;
        }
    // Steering gives modules at different heights different delays. Equal filters here would mean
    // that the same records were handed to both.
    EXPECT_NE(filters[0][0].real, filters[1][0].real);
}

TEST(LoudspeakerClusterFIR, ExactlyTwoBeamsAreSummedAThirdIsIgnored)
{
    const auto prototype = loadPrototype(threeChannelModel("3"));
    ASSERT_TRUE(prototype);
    auto cluster = clusterOf(prototype, 2);
    auto beam0 = flatBeam();
    auto beam1 = flatBeam();
    ASSERT_TRUE(cluster->addBeam(beam0));
    ASSERT_TRUE(cluster->addBeam(beam1));

    // Two unsteered beams: twice the unit impulse.
    auto filters = cluster->getFIRFilters();
    // Identical filters add up in every bin, so the result is the impulse spectrum times 2.
    for (std::size_t k : {0u, 7u, 300u})
        EXPECT_NEAR(filters[1][2].real[k], 2.0 * impulseRe(k), 1e-9);

    // Steering just one of the beams makes the two spectra differ, so a sum can be told from one
    // beam counted twice.
    steer(beam1, -12.0);
    const auto r0 = firOf(beam0);
    const auto r1 = firOf(beam1);
    filters = cluster->getFIRFilters();
    for (std::size_t i = 0; i < 2; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            for (std::size_t k = 0; k < 513; k += 37) {
                // Real and imaginary parts are added separately, which keeps the phase between the
                // beams. The frequencies are labels and must not be summed.
                EXPECT_NEAR(filters[i][j].real[k], r0[3 * i + j].real[k] + r1[3 * i + j].real[k], 1e-12);
                EXPECT_NEAR(filters[i][j].imag[k], r0[3 * i + j].imag[k] + r1[3 * i + j].imag[k], 1e-12);
                EXPECT_EQ(filters[i][j].frequencies[k], r0[3 * i + j].frequencies[k]);
            }

    // A third beam: only beam 0 counts.
    ASSERT_TRUE(cluster->addBeam(flatBeam()));
    filters = cluster->getFIRFilters();
    // Record 4 is module 1, transformer 1 (3 x 1 + 1). The match with beam 0 is exact, so the
    // steered beam 1 is no longer part of the result either.
    EXPECT_EQ(filters[1][1].real, r0[4].real);
    EXPECT_EQ(filters[1][1].imag, r0[4].imag);
}
