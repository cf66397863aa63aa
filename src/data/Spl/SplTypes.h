#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

namespace orvale {

// The bandwidths and grid densities the SPL map offers, their display texts, the
// option lists of the SPL settings panel and the conversions between the texts
// shown and the values stored (frequencies in Hz, grid spacing in metres).
class SplTypes
{
public:
    // The values of acoustics::Bandwidth for the four bandwidths of the band table;
    // 0 is no mode (unmatched texts), for which lists and texts are empty.
    enum Mode : int
    {
        NoMode = 0,
        Octave = 1,
        ThirdOctave = 3,
        AllBands = -1,
        VocalBands = -2
    };

    enum Resolution : int
    {
        High = 0,   // 0.5 m
        Medium = 1, // 1.0 m
        Low = 2,    // 2.0 m
        InvalidResolution = 3
    };

    // The mode's text; the empty text for a value outside the table.
    static QString modeToString(Mode mode);
    // The mode whose text equals the text ignoring case; 0 when none does.
    static Mode modeFromString(const QString& text);
    // "Octave", "1/3 Octave", "All Bands", "Vocal Bands".
    static QStringList modeComboOptions();

    // The band labels of the mode, in band order; empty for a mode without bands.
    static QStringList frequencyComboOptions(Mode mode);
    // The nominal centre (Hz) of the band labelled exactly so; 0.0 when there is none.
    static double frequencyToDoubleHz(Mode mode, const QString& label);
    // The label of the band centred on hz, else of the nearest band (the lower on a
    // tie); empty when every centre is farther than the largest centre of the mode.
    static QString frequencyToString(Mode mode, double hz);

    // "High", "Medium", "Low".
    static QStringList resolutionComboOptions();
    // The resolution whose text equals the text ignoring case; InvalidResolution when none does.
    static Resolution resolutionFromString(const QString& text);
    // The resolution's text; "Medium" for a value outside the table.
    static QString resolutionToString(Resolution resolution);
    // High, Medium or Low for exactly 0.5, 1.0 or 2.0 m; InvalidResolution otherwise.
    static Resolution resolutionFromDouble(double metres);
    // 0.5, 1.0 or 2.0 m; 0.0 for any other value.
    static double resolutionToDouble(Resolution resolution);
    // 1.0 m.
    static double defaultResolution();
    // True for exactly 0.5, 1.0 or 2.0 m.
    static bool isValidResolution(double metres);
};

} // namespace orvale

Q_DECLARE_METATYPE(orvale::SplTypes::Mode)
