#include "acoustics/engine/DataSet.h"

#include <chrono>

namespace orvale::acoustics {

namespace {

std::uint64_t steadyMilliseconds()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

DataSet::DataSet() : creationTime(steadyMilliseconds()) {}

} // namespace orvale::acoustics
