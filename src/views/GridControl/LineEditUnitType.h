#pragma once

namespace orvale {

// What a line edit holds and how it is shown. Stored units: metres, radians, degrees
// Celsius, kilograms; the other numeric kinds are shown as stored.
enum class LineEditUnitType : int
{
    Text = 0,
    NoUnit = 1,
    Decibel = 2,
    Percent = 3,
    Distance = 4,    // m / ft
    Angle = 5,       // radians shown in degrees
    Temperature = 6, // C / F
    Weight = 7,      // kg / lbs
    Milliseconds = 8
};

} // namespace orvale
