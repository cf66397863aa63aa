#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "acoustics/core/Arrival.h"
#include "acoustics/core/ArrivalsSumCrossPower.h"
#include "acoustics/core/CepstralBasis.h"
#include "acoustics/engine/DataSet.h"

namespace orvale::acoustics {

/// The data set of a calculation: one summed response (power and delay per 1/3-octave
/// band) per point, filled range by range by the chunk jobs of the calculation.
class DataSetImpl : public DataSet
{
public:
    /// Per point, in the order of the point set: the point id and its arrivals.
    using ArrivalList = std::vector<std::pair<std::uint64_t, std::vector<Arrival>>>;

    /// Level reference: the square of 20 uPa.
    static constexpr double kReferencePower = 4e-10;
    /// The nine 1/3-octave bands from 800 Hz to 5 kHz (the 1, 2 and 4 kHz octaves).
    static constexpr std::uint32_t kVocalBandMask = 0x007FC000u;
    static constexpr std::uint32_t kAllBandsMask = 0xFFFFFFFFu;

    DataSetImpl();

    void GetSPL(LevelList& levels, Bandwidth bandwidth, double frequency) override;
    void GetMinMax(double& minimum, double& maximum) const override;

    /// Sums the arrivals of the points first to end (clamped to the list) into their
    /// results. Several calls may run at once over disjoint ranges of one data set. The
    /// cancel flag is checked, and the processor yielded, every checkInterval points; a
    /// cancelled call leaves the rest of its range empty.
    void sumArrivalData(const ArrivalList& arrivals, std::size_t first, std::size_t end,
                        std::atomic<bool>& cancel, const std::size_t* maxArrivalCount);

    /// Sizes the point results for a set of numPoints points (dropping surplus results,
    /// adding empty ones); done once before sumArrivalBlock writes any range.
    void setNumPoints(std::size_t numPoints);
    /// Sums the first count entries of a block of consecutive points into the results
    /// offset, offset + 1, ... (entries beyond the sized results are ignored), checking the
    /// cancel flag as sumArrivalData does (at the block's largest arrival count). Several
    /// calls may run at once over disjoint ranges; a cancelled call leaves the rest of its
    /// block empty.
    void sumArrivalBlock(const ArrivalList& block, std::size_t count, std::size_t offset,
                         std::atomic<bool>& cancel);

    /// Points between two cancellation checks for a maximum arrival count: 512 halved
    /// for each doubling of the count, at least 1.
    static std::size_t checkInterval(std::size_t maxArrivalCount);

private:
    using PointResult = std::pair<std::uint64_t, CepstralBasis>;

    std::vector<PointResult> results;
    std::atomic<double> minimum{0.0};
    std::atomic<double> maximum{0.0};
    ArrivalsSumCrossPower summer;
    std::recursive_timed_mutex mutex;
};

} // namespace orvale::acoustics
