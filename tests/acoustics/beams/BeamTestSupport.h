#pragma once

#include "acoustics/beams/BeamConstraints.h"
#include "acoustics/beams/BeamSteerImpl.h"
#include "acoustics/core/PropChange.h"
#include "acoustics/loudspeakers/LoudspeakerFile.h"
#include "acoustics/loudspeakers/LoudspeakerImpl.h"
#include "tests/acoustics/fixtures/SampleCatalogue.h"
#include "tests/acoustics/fixtures/TempFolder.h"
#include "acoustics/loudspeakers/Transducer.h"
#include "acoustics/loudspeakers/Transformer.h"
#include "acoustics/math/MathUtil.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace beamtest {

using namespace orvale::acoustics;
namespace math = orvale::math;

/// Length of one array module of the beam-steering models, metres.
constexpr double kModuleLength = 0.984;
/// Drivers per module of the "QLA40" model and of the test modules.
constexpr int kModuleDrivers = 12;

inline double degrees(double deg)
{
    return deg * math::kDegToRad;
}

/// A PropChange listener that counts the notifications it hears.
class CountingListener : public PropChangeListener
{
public:
    void onPropChange(PropChange::ChangeType type) override
    {
        ++count;
        last = type;
    }
    int count = 0;
    PropChange::ChangeType last = PropChange::ChangeType::ClusterAdded;
};

/// An array module: one transformer feeding drivers at the given heights (metres, in
/// the module's own frame), drawn as a box from bottomZ to topZ, placed at moduleZ.
inline std::shared_ptr<LoudspeakerImpl> makeModule(const std::vector<double>& driverZ, double bottomZ,
                                                   double topZ, double moduleZ)
{
    auto speaker = std::make_shared<LoudspeakerImpl>();
    const DXFFace face(0, {math::Vec3(-0.1, -0.1, bottomZ), math::Vec3(0.1, -0.1, bottomZ),
                           math::Vec3(0.1, 0.1, topZ), math::Vec3(-0.1, 0.1, topZ)});
    speaker->setDXFFaces({face});
    // The drawing is centred in height; keep the module's frame where the caller put it.
    speaker->setLocation(math::Vec3(0.0, 0.0, moduleZ + (bottomZ + topZ) / 2.0));

    auto transformer = std::make_shared<Transformer>(1, "T1", 100);
    speaker->addChild(transformer);
    for (std::size_t i = 0; i < driverZ.size(); ++i)
    {
        auto driver = std::make_shared<Transducer>("D" + std::to_string(i + 1), static_cast<std::int32_t>(i), 1, 1);
        driver->setLocation(math::Vec3(0.0, 0.0, driverZ[i] - (bottomZ + topZ) / 2.0));
        transformer->addChild(driver);
    }
    return speaker;
}

/// Driver heights of one test module: 12 drivers evenly spread over 0.984 m, bottom up.
inline std::vector<double> moduleDriverHeights()
{
    std::vector<double> z;
    const double pitch = kModuleLength / kModuleDrivers;
    for (int i = 0; i < kModuleDrivers; ++i)
        z.push_back(pitch / 2.0 + pitch * i);
    return z;
}

/// A stack of n test modules, the lowest one at height 0, attached from the bottom up,
/// so the driver records run from the bottom of the array to the top.
inline std::vector<std::shared_ptr<LoudspeakerImpl>> moduleStack(int modules)
{
    std::vector<std::shared_ptr<LoudspeakerImpl>> stack;
    for (int m = 0; m < modules; ++m)
        stack.push_back(makeModule(moduleDriverHeights(), 0.0, kModuleLength, kModuleLength * m));
    return stack;
}

/// Loads a model written by the fixture builder; the prototype, or empty on failure.
inline std::shared_ptr<LoudspeakerImpl> loadModel(const orvale::orvgen::OrvModel& model)
{
    const orvale::orvgen::TempFolder folder;
    if (!model.write(folder.file("Model.orv")))
        return {};
    return LoudspeakerFile::load(folder.path("Model.orv"));
}

/// The "QLA40" prototype of the sample catalogue, read once.
inline const std::shared_ptr<LoudspeakerImpl>& qla40Prototype()
{
    static const std::shared_ptr<LoudspeakerImpl> prototype = loadModel(orvale::orvgen::qla40Model());
    return prototype;
}

/// n copies of the "QLA40" module chained downward as a cluster mounts them (each one
/// module length below the one before) and numbered 0, 1, 2 from the top. Its drivers
/// are listed from the top down, so the driver records run from the top of the array
/// to the bottom.
inline std::vector<std::shared_ptr<LoudspeakerImpl>> qla40Array(int modules)
{
    std::vector<std::shared_ptr<LoudspeakerImpl>> stack;
    if (!qla40Prototype())
        return stack;
    for (int m = 0; m < modules; ++m)
    {
        auto module = std::make_shared<LoudspeakerImpl>(*qla40Prototype());
        module->setLocation(math::Vec3(0.0, 0.0, -kModuleLength * m));
        module->setClusterIndex(static_cast<std::uint32_t>(m));
        stack.push_back(std::move(module));
    }
    return stack;
}

inline double sumOfSquaredGains(const std::vector<DriverInformation>& records)
{
    double sum = 0.0;
    for (const auto& r : records)
        sum += r.gain * r.gain;
    return sum;
}

} // namespace beamtest
