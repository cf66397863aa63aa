#pragma once

#include <cstdint>

namespace orvale::acoustics {

/// One driver of a beam: where it sits in the array and how the beam drives it.
/// A beam keeps one record per driver of its array, in driver order.
struct DriverInformation
{
    /// Height of the driver in metres (transducer z plus loudspeaker z), shifted by the
    /// beam's reference offset.
    double position = 0.0;
    /// Delay share of the steering, seconds.
    double steerDelay = 0.0;
    /// Delay share of the spreading or the spiral, seconds.
    double spreadDelay = 0.0;
    /// Final delay of the driver in seconds; the smallest delay of a beam is 0.
    double delay = 0.0;
    /// Linear gain of the driver.
    double gain = 1.0;
    /// Index of the transducer in its loudspeaker's data file (32 bits, widened unsigned).
    std::int64_t transducerIndex = -1;
    /// Index of the loudspeaker in its cluster (32 bits, widened unsigned).
    std::int64_t loudspeakerIndex = -1;
};

} // namespace orvale::acoustics
