#pragma once

#include <cstdint>

namespace orvale {

// What an editor reports to its listener.
enum class BoundPropertyEvent : std::int32_t
{
    ValueChanged = 0, // a committed value; the listener receives the editor's boundValue()
    FocusGained = 1,  // with an invalid QVariant
    FocusLost = 2,    // with an invalid QVariant
    Action = 3        // a highlighted combo-box option, or a panel's plain button press
};

} // namespace orvale
