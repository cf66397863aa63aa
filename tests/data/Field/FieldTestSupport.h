#pragma once

// Results with a known creation time and fixed levels, and bounded waits for the
// threaded tests of the SPL pipeline.
#include "acoustics/core/SteadyClock.h"
#include "acoustics/engine/DataSet.h"
#include "acoustics/engine/FieldPointsData.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

namespace orvale::field_test {

// Bound of every wait on another thread, in milliseconds.
constexpr int kBoundMs = 20000;

// A result set that reports a fixed level list and range.
class FixedDataSet : public acoustics::DataSet
{
public:
    explicit FixedDataSet(LevelList levels = {}) : m_levels(std::move(levels)) {}

    void GetSPL(LevelList& levels, acoustics::Bandwidth, double) override
    {
        levels.insert(levels.end(), m_levels.begin(), m_levels.end());
    }
    void GetMinMax(double& minimum, double& maximum) const override
    {
        minimum = -3.0;
        maximum = 97.0;
    }

private:
    LevelList m_levels;
};

// Results holding a fixed result set (stamped now), or none.
inline std::shared_ptr<acoustics::FieldPointsData> MakeResults(bool withDataSet = true,
                                                               acoustics::DataSet::LevelList levels = {})
{
    auto data = std::make_shared<acoustics::FieldPointsData>();
    if (withDataSet)
        data->setDataSet(std::make_shared<FixedDataSet>(std::move(levels)));
    return data;
}

inline std::uint64_t TimeOf(const std::shared_ptr<acoustics::FieldPointsData>& data)
{
    return data->getDataSet()->getCreationTime();
}

// Returns once the steady millisecond clock has passed the time (so that the next
// result set is stamped later); bounded.
inline void WaitPast(std::uint64_t time)
{
    for (int i = 0; i < 20000 && acoustics::steadyMilliseconds() <= time; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

// Polls the condition until it holds, for at most kBoundMs; true when it held.
template <typename Condition>
bool WaitFor(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace orvale::field_test
