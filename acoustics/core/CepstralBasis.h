#pragma once

#include "acoustics/core/Bandwidth.h"
#include "acoustics/core/FrequencyMask.h"
#include "acoustics/core/MemoryBlock.h"

#include <cstddef>

namespace orvale::acoustics {

/// A response as one gain and one time value per 1/3-octave band (28 bands, 31.5 Hz to
/// 16 kHz), with its band mask. A basis is valid when both blocks hold 28 values; the
/// constructors that take blocks leave both blocks empty otherwise. Operations on invalid
/// or mismatched data change nothing and never raise, except where stated.
class CepstralBasis
{
public:
    /// Gain unit, numbered as Decibel::Unit.
    enum class Gain : int
    {
        Magnitude = 0,
        Power = 1,
        Decibel = 2
    };
    /// Time unit: delays in seconds or phases in radians.
    enum class Time : int
    {
        Delay = 0,
        Phase = 1
    };
    enum class Operation : int
    {
        Add = 0,
        Subtract = 1
    };

    /// 28 zero gains and times in the given units, all bands selected.
    CepstralBasis(Gain gainUnit, Time timeUnit);
    /// Every gain set to gainValue and every time to timeValue.
    CepstralBasis(Gain gainUnit, Time timeUnit, double gainValue, double timeValue);
    /// Copies of the blocks, all bands selected (both empty unless both hold 28 values).
    CepstralBasis(const MemoryBlock<double>& gains, const MemoryBlock<double>& times, Gain gainUnit, Time timeUnit);
    CepstralBasis(const MemoryBlock<double>& gains, const MemoryBlock<double>& times, Gain gainUnit, Time timeUnit,
                  const FrequencyMask& mask);
    CepstralBasis(const CepstralBasis&) = default;
    CepstralBasis& operator=(const CepstralBasis&) = default;
    CepstralBasis(CepstralBasis&&) = default;
    CepstralBasis& operator=(CepstralBasis&&) = default;
    ~CepstralBasis() = default;

    /// Converts the basis in place (gains with reference 1.0; phases and delays with the
    /// band centres). A unit changes only when its conversion succeeds.
    static CepstralBasis& convert(CepstralBasis& basis, Gain gainUnit, Time timeUnit);

    /// Combines b into a band by band (gains multiplied or divided, or added or subtracted
    /// in decibels; delays added or subtracted). Throws std::invalid_argument
    /// ("Invalid arguments CepstralBasis::math") when phase values would have to be combined.
    static CepstralBasis& math(CepstralBasis& a, Operation op, const CepstralBasis& b);

    /// Sum of the gains (or times) of the masked bands in the requested unit; 0 for an
    /// invalid basis, an empty mask or a unit that cannot be reached.
    double sum(Gain unit, const FrequencyMask& mask) const;
    double sum(Time unit, const FrequencyMask& mask) const;
    /// The sum divided by the number of bands set in the mask; 0 for an empty mask.
    double avg(Gain unit, const FrequencyMask& mask) const;
    double avg(Time unit, const FrequencyMask& mask) const;

    /// Minimum-phase delay per band in seconds of the basis's magnitude response; empty
    /// for an invalid basis.
    static MemoryBlock<double> calcMinPhaseDelay(CepstralBasis basis);
    /// Initial phase per band in radians of a delay spectrum in seconds; zeros when the
    /// bandwidth has no phase tables, empty for an empty block.
    static MemoryBlock<double> calcInitialPhase(const MemoryBlock<double>& delays, Bandwidth bandwidth);
    /// cos(2 pi x - dphi) times the correlation envelope of |x| per band; zeros for
    /// empty or mismatched input.
    static MemoryBlock<double> calcCorrelation(const MemoryBlock<double>& cycleOffsets,
                                               const MemoryBlock<double>& phaseDifferences, Bandwidth bandwidth);

    const FrequencyMask& getMask() const { return mask_; }
    void setMask(const FrequencyMask& mask) { mask_ = mask; }
    Gain getGainUnit() const { return gainUnit_; }
    Time getTimeUnit() const { return timeUnit_; }
    const MemoryBlock<double>& getGains() const { return gains_; }
    MemoryBlock<double>& getGains() { return gains_; }
    const MemoryBlock<double>& getTimes() const { return times_; }
    MemoryBlock<double>& getTimes() { return times_; }
    /// The band centre frequencies (the 1/3-octave table).
    const MemoryBlock<double>& getFreqs() const { return *freqs_; }
    /// Both blocks hold exactly one value per band.
    bool isValid() const;

private:
    static CepstralBasis& combine(CepstralBasis& a, Operation op, const CepstralBasis& b);
    bool consistent() const;

    FrequencyMask mask_;
    Gain gainUnit_;
    Time timeUnit_;
    MemoryBlock<double> gains_;
    MemoryBlock<double> times_;
    const MemoryBlock<double>* freqs_;
};

} // namespace orvale::acoustics
