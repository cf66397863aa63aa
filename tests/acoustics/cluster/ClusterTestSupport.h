#pragma once

#include "acoustics/beams/BeamConstraints.h"
#include "acoustics/beams/BeamSteerFactory.h"
#include "acoustics/beams/BeamSteerImpl.h"
#include "acoustics/cluster/LoudspeakerClusterImpl.h"
#include "acoustics/core/Arrival.h"
#include "acoustics/core/ArrivalsSumCrossPower.h"
#include "acoustics/core/Environment.h"
#include "acoustics/core/PropChangeListener.h"
#include "acoustics/loudspeakers/LoudspeakerFile.h"
#include "acoustics/loudspeakers/LoudspeakerImpl.h"
#include "acoustics/math/MathUtil.h"
#include "tests/acoustics/fixtures/OrvFixture.h"
#include "tests/acoustics/fixtures/TempFolder.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace clustertest {

using namespace orvale::acoustics;
namespace math = orvale::math;
namespace gen = orvale::orvgen;

/// Reference pressure of sound pressure levels, Pa.
constexpr double kPref = 2e-5;
/// Speed of sound of the air model's default air (22 deg C, 50 %), m/s.
constexpr double kSpeedOfSound = 345.287;
/// Height of the test modules' drawing, which is also their mounting pitch, metres.
constexpr double kModuleHeight = 0.5;

/// A small loudspeaker model for the cluster tests: drivers with a direction-independent
/// (flat) directivity of a constant on-axis level, each fed by a transformer of its own,
/// all placed in the middle of a 0.5 m high box (driver z 0.25 in the file, 0 in the
/// module's frame).
struct ModelSpec
{
    std::string name = "CL1";
    /// One entry per driver: its x offset along the radiating axis (metres).
    std::vector<float> driverX{0.0f};
    /// One gain per driver (1 when missing).
    std::vector<float> driverGains;
    /// On-axis level of every band, dB re 20 uPa.
    float onAxisDb = 94.0f;
    /// Value of band table 4 in every band (the drive limit the gain limit uses).
    float limit = 4.0f;
    std::string maxBeams = "2";
    std::vector<std::string> algorithms{"symmetricalspreadsteer", "asymmetricalsteer", "asymmetricalspiral"};
    /// Names of the mounting points at "below" (the model's own name when empty).
    std::vector<std::string> mountNames;
    float weight = 5.0f;

    gen::OrvModel build() const
    {
        gen::OrvModel m;
        m.main.name = name;
        m.main.family = "Test";
        m.main.desc = "Cluster test model";
        m.main.bom = std::vector<gen::BomItem>{{name, "SKU-" + name, "Module"}};
        m.main.spm = "model.spm";
        m.main.maxBeams = maxBeams;
        std::vector<gen::AlgorithmSpec> algos;
        for (const auto& a : algorithms)
            algos.push_back({a, std::nullopt, ""});
        m.main.algorithms = algos;
        std::vector<gen::ConnectionSpec> connections;
        for (const auto& mount : mountNames.empty() ? std::vector<std::string>{name} : mountNames) {
            gen::ConnectionSpec below;
            below.name = mount;
            below.position = "below";
            below.z = "-0.5";
            connections.push_back(below);
        }
        m.main.connections = connections;

        m.spm.name = name;
        m.spm.weight = weight;
        gen::PolarSpec polar;
        polar.resolutionDeg = 30.0f;
        polar.id = 1;
        polar.tables[1] = std::vector<float>(gen::kBands, onAxisDb);
        polar.tables[3] = std::vector<float>(gen::kBands, limit);
        m.spm.polars = {polar};
        for (std::size_t i = 0; i < driverX.size(); ++i) {
            const auto id = static_cast<std::int32_t>(i + 1);
            m.spm.transformers.push_back({gen::kTransformerV1, "T" + std::to_string(id), 3, id});
            gen::TransducerSpec driver;
            driver.name = "D" + std::to_string(id);
            driver.x = driverX[i];
            driver.z = 0.25f;
            driver.gain = i < driverGains.size() ? driverGains[i] : 1.0f;
            driver.transformerId = id;
            driver.polarId = 1;
            m.spm.transducers.push_back(driver);
        }
        m.spm.entities = gen::boxFaces({-0.1f, -0.1f, 0.0f}, {0.1f, 0.1f, 0.5f});
        return m;
    }
};

/// The prototype read from the model's data file; empty on failure.
inline std::shared_ptr<LoudspeakerImpl> loadPrototype(const ModelSpec& spec)
{
    const gen::TempFolder folder;
    if (!spec.build().write(folder.file("Model.orv")))
        return {};
    return LoudspeakerFile::load(folder.path("Model.orv"));
}

/// A usable module: a copy of the prototype, as the catalogue hands it out.
inline std::shared_ptr<LoudspeakerImpl> moduleOf(const std::shared_ptr<LoudspeakerImpl>& prototype)
{
    return std::make_shared<LoudspeakerImpl>(*prototype);
}

inline std::shared_ptr<LoudspeakerClusterImpl> newCluster()
{
    return std::dynamic_pointer_cast<LoudspeakerClusterImpl>(LoudspeakerCluster::create());
}

/// A cluster of n copies of the prototype.
inline std::shared_ptr<LoudspeakerClusterImpl> clusterOf(const std::shared_ptr<LoudspeakerImpl>& prototype, int n)
{
    auto cluster = newCluster();
    for (int i = 0; i < n; ++i)
        cluster->addComponent(moduleOf(prototype));
    return cluster;
}

inline void steer(const std::shared_ptr<BeamSteer>& beam, double degrees)
{
    double angle = degrees * math::kDegToRad;
    beam->getBeamConstraints()->setSteering(angle);
}

/// An unsteered asymmetric-steer beam (no array EQ) with smoothing off: every driver gets
/// gain 1 and delay 0.
inline std::shared_ptr<BeamSteer> flatBeam()
{
    auto beam = BeamSteerFactory::instance().createBeam(BeamSteer::AsymmetricalSteer);
    beam->getBeamConstraints()->setSmoothing(false);
    steer(beam, 0.0);
    return beam;
}

/// Level in dB re 20 uPa of a magnitude in Pa.
inline double magnitudeToSpl(double magnitude)
{
    return 20.0 * std::log10(magnitude / kPref);
}

/// Level of one band of an arrival.
inline double splOf(const Arrival& arrival, std::size_t band)
{
    return magnitudeToSpl(arrival.getResponse().getGains()[band]);
}

/// Level of one band of the coherent sum of arrivals.
inline double summedSpl(const std::vector<Arrival>& arrivals, std::size_t band)
{
    const CepstralBasis sum = ArrivalsSumCrossPower().sumArrivals(arrivals);
    return 10.0 * std::log10(sum.getGains()[band] / (kPref * kPref));
}

/// Sets the air model for one test and restores the default air (22 deg C, 50 %, no air
/// loss) afterwards.
class AirGuard
{
public:
    AirGuard(bool airLoss, double temperature, double humidity)
    {
        Environment::instance().set(airLoss, temperature, humidity);
    }
    ~AirGuard() { Environment::instance().set(false, 22.0, 50.0); }
    AirGuard(const AirGuard&) = delete;
    AirGuard& operator=(const AirGuard&) = delete;
};

/// Records the change notifications a source sends.
class Recorder : public PropChangeListener
{
public:
    void onPropChange(PropChange::ChangeType type) override { types.push_back(type); }
    std::size_t count(PropChange::ChangeType type) const
    {
        std::size_t n = 0;
        for (auto t : types)
            n += t == type ? 1 : 0;
        return n;
    }
    std::vector<PropChange::ChangeType> types;
};

} // namespace clustertest
