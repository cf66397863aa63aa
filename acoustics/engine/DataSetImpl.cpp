/*
 * Sums the arrivals of each point into one response and turns the responses into levels on
 * request. The results are sized under the lock, but the chunk jobs then write their disjoint
 * ranges without it, so the vector must not be resized while a range is being written. GetSPL
 * picks a power per point according to the bandwidth, converts it to decibels in place and stores
 * the extremes that GetMinMax returns. It reads the results without the lock, so it belongs after
 * the writers have finished.
 */
#include "acoustics/engine/DataSetImpl.h"

#include <algorithm>
#include <limits>
#include <thread>

#include "acoustics/core/Decibel.h"
#include "acoustics/core/FrequencyBands.h"
#include "acoustics/core/FrequencyMask.h"

namespace orvale::acoustics {

namespace {

using Gain = CepstralBasis::Gain;

// Fills the slots of points not yet summed. Its blocks are empty, so the octave and third-octave
// cases of GetSPL find no band to read and leave the power at 0.
CepstralBasis emptyResponse()
{
    return CepstralBasis(MemoryBlock<double>(), MemoryBlock<double>(), Gain::Power,
                         CepstralBasis::Time::Delay);
}

/// Index of the first nominal centre of the bandwidth not below the frequency; 0 when
/// the frequency lies above every centre.
std::size_t firstCentreNotBelow(Bandwidth bandwidth, double frequency)
{
    const auto& table = getBandTable();
    auto entry = table.find(bandwidth);
    if (entry == table.end())
        return 0;
    const auto& centres = entry->second.nominalCenters;
    for (std::size_t k = 0; k < centres.size(); ++k)
        if (centres[k] >= frequency)
            return k;
    return 0;
}

} // namespace

DataSetImpl::DataSetImpl() = default;

std::size_t DataSetImpl::checkInterval(std::size_t maxArrivalCount)
{
    // Counts halvings down to 1: 8 arrivals give 3, and 512 >> 3 = 64 points between checks. From
    // 512 arrivals on there are at least 9 halvings and every point is checked; 0 or 1 arrivals
    // give the full 512.
    std::size_t halvings = 0;
    for (std::size_t count = maxArrivalCount; count > 1; count >>= 1)
        ++halvings;
    return halvings >= 9 ? 1 : (std::size_t{512} >> halvings);
}

void DataSetImpl::GetSPL(LevelList& levels, Bandwidth bandwidth, double frequency)
{
    switch (bandwidth)
    {
    case Bandwidth::Octave:
    {
        // Three third-octave bands make an octave, with the octave's own centre in the middle.
        // Octave index 2 gives j = 6 and sums bands 5, 6 and 7; index 0 has no lower neighbour and
        // sums bands 0 and 1.
        const std::size_t j = 3 * firstCentreNotBelow(Bandwidth::Octave, frequency);
        levels.assign(results.size(), {0, 0.0});
        for (std::size_t p = 0; p < results.size(); ++p)
        {
            const auto& response = results[p].second;
            if (response.getGainUnit() != Gain::Power)
                continue;
            const auto& gains = response.getGains();
            double power = 0.0;
            for (std::size_t band = (j == 0 ? 0 : j - 1); band <= j + 1; ++band)
                if (band < gains.size())
                    power += gains[band];
            levels[p] = {results[p].first, power};
        }
        break;
    }
    case Bandwidth::ThirdOctave:
    {
        const std::size_t j = firstCentreNotBelow(Bandwidth::ThirdOctave, frequency);
        levels.assign(results.size(), {0, 0.0});
        for (std::size_t p = 0; p < results.size(); ++p)
        {
            const auto& response = results[p].second;
            if (response.getGainUnit() == Gain::Power && response.getGains().size() > j)
                levels[p] = {results[p].first, response.getGains()[j]};
        }
        break;
    }
    case Bandwidth::VocalBands:
    case Bandwidth::AllBands:
    {
        const FrequencyMask mask(bandwidth == Bandwidth::VocalBands ? kVocalBandMask : kAllBandsMask);
        levels.assign(results.size(), {0, 0.0});
        for (std::size_t p = 0; p < results.size(); ++p)
            levels[p] = {results[p].first, results[p].second.sum(Gain::Power, mask)};
        break;
    }
    default:
        // Leaves before the conversion below, so the list and the stored extremes keep their
        // previous contents.
        return;
    }

    // Starts from the opposite ends so that the first level replaces both. Without points the loop
    // does not run, and the stored minimum is then greater than the maximum.
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    for (auto& level : levels)
    {
        // The entries hold powers up to here, because powers can be added across bands and
        // decibels cannot.
        level.second = Decibel::convert(Decibel::Unit::Power, level.second, Decibel::Unit::Decibel,
                                        kReferencePower);
        low = std::min(low, level.second);
        high = std::max(high, level.second);
    }
    minimum.store(low);
    maximum.store(high);
}

void DataSetImpl::GetMinMax(double& minimumLevel, double& maximumLevel) const
{
    minimumLevel = minimum.load();
    maximumLevel = maximum.load();
}

void DataSetImpl::sumArrivalData(const ArrivalList& arrivals, std::size_t first, std::size_t end,
                                 std::atomic<bool>& cancel, const std::size_t* maxArrivalCount)
{
    if (arrivals.empty())
        return;
    {
        // Each call gets the whole arrival list, so the first one sizes the results and later ones
        // find the size already right.
        std::lock_guard<std::recursive_timed_mutex> lock(mutex);
        if (results.size() != arrivals.size())
            results.resize(arrivals.size(), {0, emptyResponse()});
    }

    const std::size_t interval = checkInterval(maxArrivalCount != nullptr ? *maxArrivalCount : 0);
    end = std::min(end, arrivals.size());
    for (std::size_t i = first; i < end; ++i)
    {
        // Tests the index in the whole set, not in the range: with an interval of 64, a range
        // starting at 100 makes its first check at 128.
        if (i % interval == 0)
        {
            if (cancel.load())
                return;
            std::this_thread::yield();
        }
        results[i] = {arrivals[i].first, summer.sumArrivals(arrivals[i].second)};
    }
}

void DataSetImpl::setNumPoints(std::size_t numPoints)
{
    std::lock_guard<std::recursive_timed_mutex> lock(mutex);
    // An unchanged count keeps the earlier responses until the blocks overwrite them.
    if (results.size() != numPoints)
        results.resize(numPoints, {0, emptyResponse()});
}

void DataSetImpl::sumArrivalBlock(const ArrivalList& block, std::size_t count, std::size_t offset,
                                  std::atomic<bool>& cancel)
{
    count = std::min(count, block.size());
    {
        std::lock_guard<std::recursive_timed_mutex> lock(mutex);
        if (offset >= results.size())
            return;
        // Cannot wrap, since offset is below the size here. With 100 results, offset 90 and 16
        // entries, count becomes 10.
        count = std::min(count, results.size() - offset);
    }

    std::size_t largest = 0;
    for (std::size_t i = 0; i < count; ++i)
        largest = std::max(largest, block[i].second.size());
    const std::size_t interval = checkInterval(largest);
    for (std::size_t i = 0; i < count; ++i)
    {
        if ((offset + i) % interval == 0)
        {
            if (cancel.load())
                return;
            std::this_thread::yield();
        }
        results[offset + i] = {block[i].first, summer.sumArrivals(block[i].second)};
    }
}

} // namespace orvale::acoustics
