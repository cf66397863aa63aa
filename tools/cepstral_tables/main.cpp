// Derives the two open tables of the 1/3-octave cepstral basis response and prints them
// as a C++ header on standard output (diagnostics go to standard error).
//
// 1. hilbertTransformMatrix (28 x 28): row k maps the 28 band levels in dB to the
//    minimum-phase group delay of band k in milliseconds. It is fitted by least squares to
//    analytic minimum-phase responses whose group delay is known in closed form:
//    first- and second-order low- and high-pass sections (Q 0.5, 0.707, 1 and 2) and
//    first-order shelves of +-6 and +-12 dB, with corner frequencies on a 1/6-octave grid
//    from 40 Hz to 11.6 kHz, sampled at the nominal band centres. For a rational H(s) the
//    group delay is tau(w) = -Re(H'(jw) / H(jw)) exactly. The fit runs in two stages:
//    a)  one kernel w(d) shared by all rows and scaled by 1/f(k), the level continued
//        beyond the band range along the slope of the two outermost bands;
//    b)  each row on its own, drawn towards its stage-a row by a small ridge term.
//    Both stages are constrained so that every row sums to zero (a flat level, i.e. a
//    constant gain, gives zero delay), and stage b keeps the entries fixed by the
//    engine's reference data at their values. The report on standard error shows the
//    residuals and the error on responses of other families (peaking, Q 1/sqrt(3), 9 dB
//    shelf): within 10 % of each response's peak delay from 100 Hz to 16 kHz. Below
//    100 Hz the delay depends on the response below the lowest band, and the first rows'
//    fixed entries dominate there.
// 2. autoCorrelationEnvelope (601 points, 0 ... 6.00 cycles in steps of 0.01): a monotone
//    piecewise-cubic Hermite curve (Fritsch-Carlson slopes, zero slope at both ends)
//    through the reference points, reaching 0 at 5.50 cycles and staying 0 beyond.
//
// The program is deterministic; rerun it to reproduce the committed header exactly.

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kBands = 28;
constexpr double kPi = 3.141592653589793;

const std::array<double, kBands> kFreqs = {31.5,  40,    50,    63,    80,    100,   125,  160,  200,  250,
                                           315,   400,   500,   630,   800,   1000,  1250, 1600, 2000, 2500,
                                           3150,  4000,  5000,  6300,  8000,  10000, 12500, 16000};

// Entries of the matrix that the engine's reference data fixes: (row, column, value).
struct Fixed
{
    int row;
    int col;
    double value;
};
const Fixed kFixed[] = {
    {0, 0, 0.60275},  {0, 1, -0.31263}, {0, 2, -0.05997}, {0, 3, -0.06047}, {0, 4, -0.03572},
    {0, 27, -0.00056}, {1, 1, 1.92462}, {2, 2, 2.16248},  {3, 3, 1.85632},  {4, 4, 1.58527},
};

// Reference points of the correlation envelope: (cycles, value).
const double kEnvelopeKnots[][2] = {
    {0.0, 1.0},      {0.1, 0.998059}, {0.5, 0.955060}, {1.0, 0.838184}, {2.0, 0.496286},
    {3.0, 0.188927}, {4.0, 0.041100}, {5.0, 0.001577}, {5.5, 0.0},
};

using Complex = std::complex<double>;

// A rational transfer function as products of real polynomials c0 + c1 s + c2 s^2.
struct Poly
{
    double c0, c1, c2;
    Complex value(Complex s) const { return c0 + s * (c1 + s * c2); }
    Complex slope(Complex s) const { return c1 + 2.0 * c2 * s; }
};

struct Response
{
    std::vector<Poly> num;
    std::vector<Poly> den;

    double levelDb(double f) const
    {
        const Complex s(0.0, 2.0 * kPi * f);
        Complex h(1.0, 0.0);
        for (const auto& p : num)
            h *= p.value(s);
        for (const auto& p : den)
            h /= p.value(s);
        return 20.0 * std::log10(std::abs(h));
    }

    // Group delay in milliseconds: -Re(H'/H) with H'/H = sum(num'/num) - sum(den'/den).
    double groupDelayMs(double f) const
    {
        const Complex s(0.0, 2.0 * kPi * f);
        Complex d(0.0, 0.0);
        for (const auto& p : num)
            d += p.slope(s) / p.value(s);
        for (const auto& p : den)
            d -= p.slope(s) / p.value(s);
        return -d.real() * 1000.0;
    }
};

Poly firstOrder(double fc) { return {1.0, 1.0 / (2.0 * kPi * fc), 0.0}; }
Poly secondOrder(double fc, double q)
{
    const double w = 2.0 * kPi * fc;
    return {1.0, 1.0 / (q * w), 1.0 / (w * w)};
}
Poly differentiator(double fc) { return {0.0, 1.0 / (2.0 * kPi * fc), 0.0}; }

// Weight of the pull towards the shared kernel in the per-row refit, relative to the mean
// diagonal of the row's normal matrix.
constexpr double kRowRidge = 1e-6;

std::vector<Response> trainingSet()
{
    std::vector<Response> set;
    for (int i = 0; i < 50; ++i) { // corners 40 Hz ... 11.6 kHz in 1/6-octave steps
        const double fc = 40.0 * std::pow(2.0, i / 6.0);
        set.push_back({{}, {firstOrder(fc)}});                  // low-pass
        set.push_back({{differentiator(fc)}, {firstOrder(fc)}}); // high-pass
        for (double q : {0.5, 0.7071067811865476, 1.0, 2.0}) {
            set.push_back({{}, {secondOrder(fc, q)}});
            set.push_back({{differentiator(fc), differentiator(fc)}, {secondOrder(fc, q)}});
        }
        for (double ratio : {0.25, 0.5, 2.0, 4.0}) // shelves of -12, -6, +6 and +12 dB
            set.push_back({{firstOrder(fc * ratio)}, {firstOrder(fc)}});
    }
    return set;
}

// Solves A x = b in place by Gaussian elimination with partial pivoting.
bool solve(std::vector<std::vector<double>> a, std::vector<double>& b)
{
    const std::size_t n = b.size();
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t p = c;
        for (std::size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c]))
                p = r;
        if (a[p][c] == 0.0)
            return false;
        std::swap(a[p], a[c]);
        std::swap(b[p], b[c]);
        for (std::size_t r = 0; r < n; ++r) {
            if (r == c)
                continue;
            const double g = a[r][c] / a[c][c];
            for (std::size_t k = c; k < n; ++k)
                a[r][k] -= g * a[c][k];
            b[r] -= g * b[c];
        }
    }
    for (std::size_t c = 0; c < n; ++c)
        b[c] /= a[c][c];
    return true;
}

struct Samples
{
    std::vector<std::array<double, kBands>> levels;
    std::vector<std::array<double, kBands>> delays;
};

Samples sample(const std::vector<Response>& set)
{
    Samples s;
    s.levels.resize(set.size());
    s.delays.resize(set.size());
    for (std::size_t f = 0; f < set.size(); ++f)
        for (int j = 0; j < kBands; ++j) {
            s.levels[f][j] = set[f].levelDb(kFreqs[j]);
            s.delays[f][j] = set[f].groupDelayMs(kFreqs[j]);
        }
    return s;
}

// Solves min |A x - t|^2 + sum ridge_a (x_a - prior_a)^2 subject to sum(x) = total, where
// the normal matrix A^T A and A^T t are given.
std::vector<double> constrainedSolve(std::vector<std::vector<double>> ata, std::vector<double> att,
                                     const std::vector<double>& ridge, const std::vector<double>& prior, double total)
{
    const std::size_t n = att.size();
    for (auto& r : ata)
        r.push_back(1.0);
    ata.emplace_back(n + 1, 1.0);
    ata[n][n] = 0.0;
    for (std::size_t a = 0; a < n; ++a) {
        ata[a][a] += ridge[a];
        att[a] += ridge[a] * prior[a];
    }
    att.push_back(total);
    if (!solve(ata, att)) {
        std::fprintf(stderr, "singular system\n");
        std::exit(1);
    }
    att.pop_back();
    return att;
}

// The level at band position p, continued beyond the band range along the slope of the
// two outermost bands.
double extrapolated(const std::array<double, kBands>& l, int p)
{
    if (p < 0)
        return l[0] + p * (l[1] - l[0]);
    if (p >= kBands)
        return l[kBands - 1] + (p - (kBands - 1)) * (l[kBands - 1] - l[kBands - 2]);
    return l[p];
}

// Stage 1: a kernel w(d), d = -27 ... 27, shared by all rows and scaled by 1/f(k), so that
// f(k) tau(k) = sum_d w(d) L(clamp(k + d)): the level is held constant beyond the band
// range. With sum(w) = 0 a flat level gives zero delay in every row.
std::vector<double> fitKernelMatrix(const Samples& s)
{
    constexpr int kTaps = 2 * kBands - 1;
    std::vector<std::vector<double>> ata(kTaps, std::vector<double>(kTaps, 0.0));
    std::vector<double> att(kTaps, 0.0);
    std::array<double, kTaps> x{};
    for (std::size_t f = 0; f < s.levels.size(); ++f)
        for (int k = 0; k < kBands; ++k) {
            for (int d = 0; d < kTaps; ++d)
                x[d] = extrapolated(s.levels[f], k + d - (kBands - 1));
            const double t = s.delays[f][k] * kFreqs[k];
            for (int a = 0; a < kTaps; ++a) {
                att[a] += x[a] * t;
                for (int b = 0; b < kTaps; ++b)
                    ata[a][b] += x[a] * x[b];
            }
        }
    double trace = 0.0;
    for (int a = 0; a < kTaps; ++a)
        trace += ata[a][a];
    const std::vector<double> ridge(kTaps, 1e-9 * trace / kTaps), prior(kTaps, 0.0);
    const auto w = constrainedSolve(ata, att, ridge, prior, 0.0);

    std::vector<double> m(kBands * kBands, 0.0);
    for (int k = 0; k < kBands; ++k)
        for (int d = 0; d < kTaps; ++d) {
            const int p = k + d - (kBands - 1);
            if (p < 0) { // L(p) = (1 - p) L(0) + p L(1)
                m[k * kBands] += (1 - p) * w[d] / kFreqs[k];
                m[k * kBands + 1] += p * w[d] / kFreqs[k];
            } else if (p >= kBands) { // L(p) = (1 + q) L(27) - q L(26), q = p - 27
                const int q = p - (kBands - 1);
                m[k * kBands + kBands - 1] += (1 + q) * w[d] / kFreqs[k];
                m[k * kBands + kBands - 2] -= q * w[d] / kFreqs[k];
            } else {
                m[k * kBands + p] += w[d] / kFreqs[k];
            }
        }
    return m;
}

// Stage 2: every row is refitted on its own, the fixed entries in place and the others
// drawn towards the stage-1 row, again with a zero row sum.
void refitFixedRows(const Samples& s, std::vector<double>& m)
{
    for (int k = 0; k < kBands; ++k) {
        std::array<bool, kBands> fixed{};
        std::array<double, kBands> row{};
        for (const auto& e : kFixed)
            if (e.row == k) {
                fixed[e.col] = true;
                row[e.col] = e.value;
            }
        std::vector<int> cols;
        double fixedSum = 0.0;
        for (int j = 0; j < kBands; ++j) {
            if (fixed[j])
                fixedSum += row[j];
            else
                cols.push_back(j);
        }
        const std::size_t n = cols.size();
        std::vector<std::vector<double>> ata(n, std::vector<double>(n, 0.0));
        std::vector<double> att(n, 0.0), prior(n), ridge(n);
        for (std::size_t f = 0; f < s.levels.size(); ++f) {
            double t = s.delays[f][k];
            for (int j = 0; j < kBands; ++j)
                if (fixed[j])
                    t -= s.levels[f][j] * row[j];
            for (std::size_t a = 0; a < n; ++a) {
                att[a] += s.levels[f][cols[a]] * t;
                for (std::size_t b = 0; b < n; ++b)
                    ata[a][b] += s.levels[f][cols[a]] * s.levels[f][cols[b]];
            }
        }
        double trace = 0.0;
        for (std::size_t a = 0; a < n; ++a)
            trace += ata[a][a];
        for (std::size_t a = 0; a < n; ++a) {
            prior[a] = m[k * kBands + cols[a]];
            ridge[a] = kRowRidge * trace / static_cast<double>(n);
        }
        const auto x = constrainedSolve(ata, att, ridge, prior, -fixedSum);
        for (std::size_t a = 0; a < n; ++a)
            row[cols[a]] = x[a];
        for (int j = 0; j < kBands; ++j)
            m[k * kBands + j] = row[j];
    }
}

void report(const char* what, const Samples& s, const std::vector<double>& m)
{
    for (int k = 0; k < kBands; ++k) {
        double worst = 0.0, peak = 0.0, sum = 0.0;
        for (int j = 0; j < kBands; ++j)
            sum += m[k * kBands + j];
        for (std::size_t f = 0; f < s.levels.size(); ++f) {
            double est = 0.0;
            for (int j = 0; j < kBands; ++j)
                est += m[k * kBands + j] * s.levels[f][j];
            worst = std::max(worst, std::fabs(est - s.delays[f][k]));
            peak = std::max(peak, std::fabs(s.delays[f][k]));
        }
        std::fprintf(stderr, "%s band %2d (%7.1f Hz): max |error| %.4f ms of max delay %.4f ms, row sum %.1e\n", what, k,
                     kFreqs[k], worst, peak, sum);
    }
}

std::vector<double> fitMatrix()
{
    const Samples training = sample(trainingSet());
    auto m = fitKernelMatrix(training);
    refitFixedRows(training, m);
    report("fit", training, m);
    return m;
}

std::vector<double> envelope()
{
    const int knots = static_cast<int>(sizeof kEnvelopeKnots / sizeof kEnvelopeKnots[0]);
    std::vector<double> secant(knots - 1), slope(knots, 0.0);
    for (int i = 0; i + 1 < knots; ++i)
        secant[i] = (kEnvelopeKnots[i + 1][1] - kEnvelopeKnots[i][1]) / (kEnvelopeKnots[i + 1][0] - kEnvelopeKnots[i][0]);
    // Fritsch-Carlson: weighted harmonic mean of neighbouring secants; zero at both ends.
    for (int i = 1; i + 1 < knots; ++i) {
        const double h0 = kEnvelopeKnots[i][0] - kEnvelopeKnots[i - 1][0];
        const double h1 = kEnvelopeKnots[i + 1][0] - kEnvelopeKnots[i][0];
        if (secant[i - 1] * secant[i] <= 0.0)
            continue;
        const double w0 = 2.0 * h1 + h0, w1 = h1 + 2.0 * h0;
        slope[i] = (w0 + w1) / (w0 / secant[i - 1] + w1 / secant[i]);
    }

    std::vector<double> env(601, 0.0);
    for (int n = 0; n < 601; ++n) {
        const double x = n / 100.0;
        if (x >= kEnvelopeKnots[knots - 1][0])
            break;
        int i = 0;
        while (x > kEnvelopeKnots[i + 1][0])
            ++i;
        const double x0 = kEnvelopeKnots[i][0], h = kEnvelopeKnots[i + 1][0] - x0;
        const double t = (x - x0) / h;
        const double t2 = t * t, t3 = t2 * t;
        env[n] = (2 * t3 - 3 * t2 + 1) * kEnvelopeKnots[i][1] + (t3 - 2 * t2 + t) * h * slope[i] +
                 (-2 * t3 + 3 * t2) * kEnvelopeKnots[i + 1][1] + (t3 - t2) * h * slope[i + 1];
    }
    // The reference points stand exactly.
    for (int i = 0; i < knots; ++i)
        env[static_cast<int>(std::lround(kEnvelopeKnots[i][0] * 100.0))] = kEnvelopeKnots[i][1];
    for (int n = 1; n < 601; ++n)
        if (env[n] > env[n - 1] || env[n] < 0.0) {
            std::fprintf(stderr, "envelope not monotone at %d\n", n);
            std::exit(1);
        }
    return env;
}

void printArray(const char* name, const std::vector<double>& values, int perLine)
{
    std::printf("constexpr double %s[%zu] = {\n", name, values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i % perLine == 0)
            std::printf("   ");
        std::printf(" %.17g,", values[i]);
        if (i % perLine == static_cast<std::size_t>(perLine - 1) || i + 1 == values.size())
            std::printf("\n");
    }
    std::printf("};\n\n");
}

} // namespace

// Responses of other families (Q values, gains and corners not in the training set),
// used only to report how well the matrix carries over; the unit tests check the same kind.
std::vector<Response> testSet()
{
    std::vector<Response> set;
    for (int i = 0; i < 5 * 12; ++i) { // 1/12-octave offsets, 140 Hz ... 5 kHz
        const double fc = 140.0 * std::pow(2.0, (i + 0.5) / 12.0);
        const double w = 2.0 * kPi * fc;
        const double a = std::pow(10.0, 6.0 / 40.0); // peaking +-6 dB, Q 1
        const Poly n{1.0, a / w, 1.0 / (w * w)}, d{1.0, 1.0 / (a * w), 1.0 / (w * w)};
        set.push_back({{n}, {d}});
        set.push_back({{d}, {n}});
        set.push_back({{}, {secondOrder(fc, 0.5773502691896258)}}); // Bessel-like low- and high-pass
        set.push_back({{differentiator(fc), differentiator(fc)}, {secondOrder(fc, 0.5773502691896258)}});
        set.push_back({{firstOrder(fc * 2.8183829312644537)}, {firstOrder(fc)}}); // +9 dB shelf
    }
    return set;
}

void evaluate(const std::vector<double>& m)
{
    const Samples s = sample(testSet());
    report("check", s, m);
    double worst = 0.0;
    for (std::size_t f = 0; f < s.levels.size(); ++f) {
        double peak = 0.0, err = 0.0;
        for (int k = 5; k < kBands; ++k) {
            double est = 0.0;
            for (int j = 0; j < kBands; ++j)
                est += m[k * kBands + j] * s.levels[f][j];
            peak = std::max(peak, std::fabs(s.delays[f][k]));
            err = std::max(err, std::fabs(est - s.delays[f][k]));
        }
        worst = std::max(worst, err / peak);
    }
    std::fprintf(stderr, "check: largest error in bands 5 ... 27 relative to the response's peak delay: %.3f\n", worst);
}

int main()
{
    const auto matrix = fitMatrix();
    const auto env = envelope();
    evaluate(matrix);
    std::printf("#pragma once\n\n");
    std::printf("// Generated by tools/cepstral_tables (cepstral_tables > acoustics/core/CepstralBasisTablesData.h).\n");
    std::printf("// Do not edit by hand: change the tool and regenerate. The tool's header comment describes\n");
    std::printf("// the derivation: a constrained least-squares fit of the 1/3-octave minimum-phase group\n");
    std::printf("// delay to analytic low-pass, high-pass and shelving sections, and a monotone cubic\n");
    std::printf("// envelope through the reference points.\n\n");
    std::printf("namespace orvale::acoustics::cepstral_tables {\n\n");
    std::printf("// Minimum-phase group delay in ms of band k per dB of band j, row by row.\n");
    printArray("kHilbertTransformMatrix", matrix, 4);
    std::printf("// Correlation envelope over the offset in cycles, 0 ... 6.00 in steps of 0.01.\n");
    printArray("kAutoCorrelationEnvelope", env, 4);
    std::printf("} // namespace orvale::acoustics::cepstral_tables\n");
    return 0;
}
