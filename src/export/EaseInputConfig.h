#pragma once

#include "src/export/EaseInput.h"

#include <string>
#include <vector>

namespace orvale {

// The inputs of one box.
class EaseInputConfig
{
public:
    static constexpr unsigned kLevel = 4;

    std::vector<EaseInput> inputs;

    // "Inputs" with their count, then each input.
    std::string text() const;
};

} // namespace orvale
