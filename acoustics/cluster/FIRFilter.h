#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orvale::acoustics {

/// The complex frequency response of one driver channel's FIR filter, as the EASE
/// export reads it: frequencies in Hz with the real and imaginary parts of the response
/// at each. Only the three vectors are ever filled; the members before them keep the
/// values of a new record.
struct FIRFilter
{
    std::uint32_t kind = 3;
    std::string name = "FIR";
    std::array<std::uint8_t, 16> reserved{};
    bool flag = false;
    std::vector<double> frequencies;
    std::vector<double> real;
    std::vector<double> imag;
};

} // namespace orvale::acoustics
