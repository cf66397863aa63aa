#pragma once

#include "src/export/stringable.h"

#include <cstdint>
#include <string>

namespace orvale {

// A single-precision number written in fixed notation with a given number of
// decimals (no decimal point for 0 decimals; a negative count counts as 0). The
// text is the exact binary value rounded to the nearest decimal of that precision,
// with "." as decimal point and no grouping whatever the process's locale.
class floatN : public stringable
{
public:
    explicit floatN(float value = 0.0f, std::int8_t precision = 2);

    std::string toString() const override;

private:
    float m_value;
    std::int8_t m_precision;
};

} // namespace orvale
