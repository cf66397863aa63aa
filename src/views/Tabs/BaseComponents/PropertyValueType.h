#pragma once

namespace orvale {

// The type of a value an entity list reports with a change.
enum class PropertyValueType : int
{
    Bool = 0,
    Color = 1, // QColor
    Double = 2,
    Integer = 3,
    String = 4
};

} // namespace orvale
