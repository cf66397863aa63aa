#pragma once

#include "acoustics/core/Bandwidth.h"
#include "acoustics/core/MemoryBlock.h"

namespace orvale::acoustics {

/// Constant tables behind the cepstral basis response. Only the 1/3-octave bandwidth
/// (28 bands, 31.5 Hz to 16 kHz) has data; every other bandwidth yields an empty block.
class CepstralBasisTables
{
public:
    /// Nominal 1/3-octave centre frequencies in Hz.
    static const MemoryBlock<double>& freqs(Bandwidth bandwidth);
    /// 28 x 28, row by row: row k turns the band levels in dB into the minimum-phase
    /// delay of band k in milliseconds.
    static const MemoryBlock<double>& hilbertTransformMatrix(Bandwidth bandwidth);
    /// Phase slope per band in radians per millisecond.
    static const MemoryBlock<double>& finalPhase(Bandwidth bandwidth);
    /// Phase intercept per band: -(finalPhase(0) + ... + finalPhase(i - 1)).
    static const MemoryBlock<double>& yIntercept(Bandwidth bandwidth);
    /// Correlation width per band in seconds, 5.508932669994414 / f.
    static const MemoryBlock<double>& autoCorrelationWidth(Bandwidth bandwidth);
    /// Correlation envelope over the offset in cycles, 0 ... 6.00 in steps of 0.01.
    static const MemoryBlock<double>& autoCorrelationEnvelope(Bandwidth bandwidth);

    /// The envelope at an offset of x cycles (sign ignored, nearest 0.01 cycle, halves away
    /// from zero); 0 beyond the table and for every bandwidth without data.
    static double correlationEnvelopeValue(double cycles, Bandwidth bandwidth);
};

} // namespace orvale::acoustics
