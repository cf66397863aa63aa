#pragma once

#include "acoustics/core/CepstralBasis.h"
#include "acoustics/core/MemoryBlock.h"
#include "acoustics/math/Vector3T.h"

#include <atomic>
#include <cstdint>

namespace orvale::acoustics {

namespace detail {
/// Takes the next uid from a counter: returns its value and stores that value plus one;
/// a counter at the largest value yields 0 and becomes 1. Safe under concurrent use.
std::uint64_t takeUid(std::atomic<std::uint64_t>& counter);
} // namespace detail

/// The sound of one source at one field point: its response per 1/3-octave band (held in
/// magnitude and delay units) with the total delay and initial phase per band needed to
/// add it to the other arrivals at the same point.
class Arrival
{
public:
    /// localPoint: the field point in the frame of the source (the direction the response
    /// was looked up for); fieldPoint: the field point itself.
    Arrival(const math::Vec3& localPoint, const math::Vec3& fieldPoint, CepstralBasis response);
    /// A copy of all data with a new uid.
    Arrival(const Arrival& other);
    /// Copies all data but keeps this arrival's uid (a uid is still taken from the counter).
    Arrival& operator=(const Arrival& other);
    /// Takes over all data, the uid included.
    Arrival(Arrival&& other) noexcept;
    virtual ~Arrival() = default;

    /// Converts the response to magnitude and delay units and derives the total delay
    /// (response delay plus minimum-phase delay) and the initial phase from it.
    void initArrival();

    /// The next uid of the process-wide counter (starts at 0).
    static std::uint64_t getNextUid();

    std::uint64_t getUid() const { return m_uid; }
    const math::Vec3& getLocalPoint() const { return m_localPoint; }
    const math::Vec3& getFieldPoint() const { return m_fieldPoint; }
    const CepstralBasis& getResponse() const { return m_response; }
    /// Seconds per band.
    const MemoryBlock<double>& getTotalDelay() const { return m_totalDelay; }
    /// Radians per band.
    const MemoryBlock<double>& getInitialPhase() const { return m_initialPhase; }

private:
    std::uint64_t m_uid;
    math::Vec3 m_localPoint;
    math::Vec3 m_fieldPoint;
    CepstralBasis m_response;
    MemoryBlock<double> m_totalDelay;
    MemoryBlock<double> m_initialPhase;
};

} // namespace orvale::acoustics
