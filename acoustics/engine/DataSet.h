#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "acoustics/core/Bandwidth.h"

namespace orvale::acoustics {

/// The computed levels of one point set.
class DataSet
{
public:
    /// Level in dB (re 20 uPa) per point id.
    using LevelList = std::vector<std::pair<std::uint64_t, double>>;

    /// Stamps the creation time (steady clock, milliseconds).
    DataSet();
    virtual ~DataSet() = default;

    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    /// Fills the list with the level of every point for the bandwidth (1 octave,
    /// 3 third-octave, -2 vocal bands, -1 all bands) and the frequency (Hz, used by the
    /// octave and third-octave bandwidths), and keeps the minimum and maximum. Any other
    /// bandwidth computes nothing.
    virtual void GetSPL(LevelList& levels, Bandwidth bandwidth, double frequency) = 0;
    /// The minimum and maximum level of the last GetSPL.
    virtual void GetMinMax(double& minimum, double& maximum) const = 0;

    /// Of two results for the same set, the later one is the newer.
    std::uint64_t getCreationTime() const { return creationTime; }

private:
    const std::uint64_t creationTime;
};

} // namespace orvale::acoustics
