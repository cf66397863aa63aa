#pragma once

#include <cstdint>

namespace orvale::acoustics {

/// One field point: a position in the venue's world frame (metres) and a process-wide
/// unique id.
struct FieldPoint
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    std::uint64_t id = 0;

    /// The next point id of the process-wide counter (0, 1, 2, ...).
    static std::uint64_t getNextId();
};

} // namespace orvale::acoustics
