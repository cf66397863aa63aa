#pragma once

#include "src/export/floatN.h"

#include <string>

namespace orvale {

// One sample of a filter's frequency response: frequency in Hz, real and imaginary
// part.
class EaseSample
{
public:
    static constexpr unsigned kLevel = 10;

    floatN frequency{0.0f, 3};
    floatN real{0.0f, 9};
    floatN imaginary{0.0f, 9};

    // "Sample", frequency, real, imaginary
    std::string text() const;
};

} // namespace orvale
