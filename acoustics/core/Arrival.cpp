/*
 * Gives each arrival its identity and the per-band delay and phase it brings to a sum.
 * Construction takes a uid, stores the inputs and runs initArrival, which derives both from the
 * converted response; copies and moves carry these results over without deriving them again.
 */
#include "acoustics/core/Arrival.h"

#include <limits>
#include <utility>

namespace orvale::acoustics {

namespace {
std::atomic<std::uint64_t> g_uidCounter{0};
}

std::uint64_t detail::takeUid(std::atomic<std::uint64_t>& counter)
{
    std::uint64_t current = counter.load(std::memory_order_relaxed);
    for (;;) {
        const std::uint64_t uid = current == std::numeric_limits<std::uint64_t>::max() ? 0 : current;
        // A failed exchange, spurious or lost to another thread, reloads current, so the next pass
        // works from the fresh value. Relaxed order is enough because the counter guards no other
        // data.
        if (counter.compare_exchange_weak(current, uid + 1, std::memory_order_relaxed))
            return uid;
    }
}

std::uint64_t Arrival::getNextUid()
{
    return detail::takeUid(g_uidCounter);
}

Arrival::Arrival(const math::Vec3& localPoint, const math::Vec3& fieldPoint, CepstralBasis response)
    : m_uid(getNextUid()), m_localPoint(localPoint), m_fieldPoint(fieldPoint), m_response(std::move(response))
{
    initArrival();
}

Arrival::Arrival(const Arrival& other)
    : m_uid(getNextUid()),
      m_localPoint(other.m_localPoint),
      m_fieldPoint(other.m_fieldPoint),
      m_response(other.m_response),
      m_totalDelay(other.m_totalDelay),
      m_initialPhase(other.m_initialPhase)
{
}

Arrival& Arrival::operator=(const Arrival& other)
{
    getNextUid(); // an assignment consumes a uid like a copy, but the target keeps its own
    if (this != &other) {
        m_localPoint = other.m_localPoint;
        m_fieldPoint = other.m_fieldPoint;
        m_response = other.m_response;
        m_totalDelay = other.m_totalDelay;
        m_initialPhase = other.m_initialPhase;
    }
    return *this;
}

// Being noexcept lets a growing std::vector move its arrivals instead of copying them, which would
// renumber them.
Arrival::Arrival(Arrival&& other) noexcept
    : m_uid(other.m_uid),
      m_localPoint(other.m_localPoint),
      m_fieldPoint(other.m_fieldPoint),
      m_response(std::move(other.m_response)),
      m_totalDelay(std::move(other.m_totalDelay)),
      m_initialPhase(std::move(other.m_initialPhase))
{
}

void Arrival::initArrival()
{
    CepstralBasis::convert(m_response, CepstralBasis::Gain::Magnitude, CepstralBasis::Time::Delay);
    MemoryBlock<double> total = m_response.getTimes();
    const MemoryBlock<double> minPhase = CepstralBasis::calcMinPhaseDelay(m_response);
    // If the sizes differ, the response delay alone is the total; otherwise 0.010 s and 0.002 s
    // give 0.012 s.
    if (!total.empty() && total.size() == minPhase.size())
        for (std::size_t k = 0; k < total.size(); ++k)
            total[k] += minPhase[k];
    m_totalDelay = std::move(total);
    // Reads the member because total has been moved from.
    m_initialPhase = CepstralBasis::calcInitialPhase(m_totalDelay, Bandwidth::ThirdOctave);
}

} // namespace orvale::acoustics
