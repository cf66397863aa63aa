#pragma once

#include <cstdint>

namespace orvale {

// The kind of a bound editor. 7 has no editor of its own (it makes a toggle switch).
enum class BindablePropertyType : std::int32_t
{
    ColorPicker = 0,
    Icon = 1,
    Tab = 2,
    ComboBox = 3,
    LineEdit = 4,
    MultiLineEdit = 5,
    ToggleSwitch = 6,
    Slider = 8
};

} // namespace orvale
