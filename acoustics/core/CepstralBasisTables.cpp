/*
 * Serves the 1/3-octave tables from one static object and a shared empty block for every other
 * bandwidth, so callers can tell by the size whether a table exists. Building that object copies
 * the constant arrays into blocks and derives the phase intercepts and correlation widths.
 * correlationEnvelopeValue reads the same object to turn an offset in cycles into an envelope
 * value.
 */
#include "acoustics/core/CepstralBasisTables.h"

#include "acoustics/core/CepstralBasisTablesData.h"

#include <cmath>
#include <iterator>

namespace orvale::acoustics {

namespace {

constexpr double kFreqs[] = {31.5,  40,    50,    63,    80,    100,   125,  160,  200,  250,
                             315,   400,   500,   630,   800,   1000,  1250, 1600, 2000, 2500,
                             3150,  4000,  5000,  6300,  8000,  10000, 12500, 16000};

constexpr double kFinalPhase[] = {
    -0.208414, -0.067703, -0.073631, -0.092039, -0.110447, -0.147262, -0.184078,
    -0.220893, -0.294524, -0.368155, -0.460194, -0.589049, -0.736311, -0.920388,
    -1.159689, -1.472622, -1.840777, -2.319379, -2.945243, -3.681554, -4.638758,
    -5.872078, -7.381516, -9.295924, -11.725749, -14.763031, -18.591847, -60.598377};

constexpr double kCorrelationWidthCycles = 5.508932669994414;

template <std::size_t N>
MemoryBlock<double> blockOf(const double (&values)[N])
{
    return MemoryBlock<double>(values, N);
}

struct ThirdOctaveTables
{
    MemoryBlock<double> freqs = blockOf(kFreqs);
    MemoryBlock<double> hilbert = blockOf(cepstral_tables::kHilbertTransformMatrix);
    MemoryBlock<double> finalPhase = blockOf(kFinalPhase);
    MemoryBlock<double> yIntercept;
    MemoryBlock<double> width;
    MemoryBlock<double> envelope = blockOf(cepstral_tables::kAutoCorrelationEnvelope);

    ThirdOctaveTables() : yIntercept(std::size(kFinalPhase)), width(std::size(kFreqs))
    {
        double sum = 0.0;
        // The entry is stored before the sum grows, so each intercept is minus the total of the
        // entries before it: 0, then 0.208414, then 0.276117.
        for (std::size_t i = 0; i < yIntercept.size(); ++i) {
            yIntercept[i] = -sum;
            sum += kFinalPhase[i];
        }
        // A fixed number of cycles lasts longer in low bands: about 175 ms at 31.5 Hz but 5.5 ms
        // at 1 kHz.
        for (std::size_t i = 0; i < width.size(); ++i)
            width[i] = kCorrelationWidthCycles / kFreqs[i];
    }
};

const ThirdOctaveTables& thirdOctave()
{
    // A function-local static is built on first use, so a static initialiser in another source
    // file can ask for tables before the one below has run.
    static const ThirdOctaveTables tables;
    return tables;
}

const MemoryBlock<double>& emptyBlock()
{
    static const MemoryBlock<double> empty;
    return empty;
}

bool hasData(Bandwidth bandwidth)
{
    return bandwidth == Bandwidth::ThirdOctave;
}

// Built before main so that the tables are complete before any worker thread reads them.
[[maybe_unused]] const ThirdOctaveTables& kInitialised = thirdOctave();

} // namespace

const MemoryBlock<double>& CepstralBasisTables::freqs(Bandwidth bandwidth)
{
    return hasData(bandwidth) ? thirdOctave().freqs : emptyBlock();
}

const MemoryBlock<double>& CepstralBasisTables::hilbertTransformMatrix(Bandwidth bandwidth)
{
    return hasData(bandwidth) ? thirdOctave().hilbert : emptyBlock();
}

const MemoryBlock<double>& CepstralBasisTables::finalPhase(Bandwidth bandwidth)
{
    return hasData(bandwidth) ? thirdOctave().finalPhase : emptyBlock();
}

const MemoryBlock<double>& CepstralBasisTables::yIntercept(Bandwidth bandwidth)
{
    return hasData(bandwidth) ? thirdOctave().yIntercept : emptyBlock();
}

const MemoryBlock<double>& CepstralBasisTables::autoCorrelationWidth(Bandwidth bandwidth)
{
    return hasData(bandwidth) ? thirdOctave().width : emptyBlock();
}

const MemoryBlock<double>& CepstralBasisTables::autoCorrelationEnvelope(Bandwidth bandwidth)
{
    return hasData(bandwidth) ? thirdOctave().envelope : emptyBlock();
}

double CepstralBasisTables::correlationEnvelopeValue(double cycles, Bandwidth bandwidth)
{
    const MemoryBlock<double>& envelope = autoCorrelationEnvelope(bandwidth);
    if (envelope.empty())
        return 0.0;
    // The envelope is read in steps of a hundredth of a cycle, the same for either sign: 1.234 and
    // -1.234 both take entry 123.
    const double index = std::round(std::fabs(cycles) * 100.0); // halves away from zero
    // The range test has to precede the cast, since converting NaN or a too large double to an
    // integer is undefined.
    if (!(index < static_cast<double>(envelope.size())))        // also refuses NaN
        return 0.0;
    return envelope[static_cast<std::size_t>(index)];
}

} // namespace orvale::acoustics
