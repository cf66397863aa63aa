// The ".xglc" text: a hand-built configuration against a hand-written file, the
// number formats (also under a comma-decimal locale) and the optional lines.
#include "src/export/EaseConfiguration.h"
#include "src/export/floatN.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

using namespace orvale;

namespace {

// The file is opened without QIODevice::Text, so its CR LF line ends reach the comparison
// unchanged. A file that cannot be opened gives an empty string, not an error, so a caller has to
// tell that case apart itself.
std::string ReadFixture(const char* name)
{
    QFile file(QStringLiteral(HALVARD_SOURCE_DIR "/tests/export/fixtures/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    return file.readAll().toStdString();
}

// Built from the inside out: one filter in one driver override, in one input, in one element. Both
// the byte-for-byte test and the locale test compare its text with OneDriver.xglc, so a value
// changed here needs the same change in that fixture.
EaseConfiguration OneDriverConfiguration()
{
    EaseConfiguration c;
    c.usedSystem.description = stringVal("Test System");
    c.usedSystem.version = stringVal("v2");
    c.usedSystem.kind = stringVal("CL");
    c.usedSystem.number = floatN(1.0f, 2);
    c.usedSystem.maker = stringVal("Maker");
    c.angle = floatN(-12.5f, 2);
    c.clusterName = stringVal("Single Test");

    EaseFilter filter;
    filter.name = "Arr";
    // The inner quotes put the character that delimits strings in the file inside a value.
    filter.label = "a \"q\"";
    filter.kind = "FIR Filter";
    filter.bypass = true;
    filter.gain = floatN(-3.0f, 2);
    // An exact tie at two decimals: 0.375 goes to the even digit, 0.38. The element's gain of
    // 0.125 below is the opposite case and goes down to 0.12, so rounding ties upward would show
    // there.
    filter.delay = floatN(0.375f, 2);
    filter.samples.resize(2);
    filter.samples[0].frequency = floatN(0.0f, 3);
    filter.samples[0].real = floatN(0.123456789f, 9);
    // Negative zero keeps its sign in the text, as -0.000000000.
    filter.samples[0].imaginary = floatN(-0.0f, 9);
    // One step of a 1024-point transform at 48 kHz: 48000 / 1024 = 46.875, in line with the time
    // samples and sample rate set below.
    filter.samples[1].frequency = floatN(46.875f, 3);
    filter.samples[1].real = floatN(1.0f, 9);
    filter.samples[1].imaginary = floatN(-0.1f, 9);
    filter.timeSamples = floatN(1024.0f, 0);
    filter.sampleRate = floatN(48000.0f, 2);

    EaseFilterOverride driver;
    driver.name = "Top";
    driver.filterSet.delay = floatN(1.5f, 2);
    driver.filterSet.invertPolarity = true;
    driver.filterSet.filters.push_back(filter);

    EaseInput input;
    input.internalFilter.key = "key";
    input.internalFilter.overrideSetting = "*Set";
    input.internalFilter.overrides.push_back(driver);

    EaseElement element;
    element.boxType = stringVal("Box");
    element.gain = floatN(0.125f, 2);
    element.inputConfigName = stringVal("Cfg");
    element.inputConfig.inputs.push_back(input);
    c.elements.push_back(element);
    return c;
}

struct NumberCase
{
    float value;
    // Narrowed to std::int8_t when the number is built, so a new case has to stay within -128 to
    // 127.
    int precision;
    const char* text;
};

// Worked by hand from the binary value of each float.
const NumberCase kNumberCases[] = {
    {1.0f, 2, "1.00"},
    {1024.0f, 0, "1024"},
    {48000.0f, 2, "48000.00"},
    {46.875f, 3, "46.875"},
    {93.75f, 3, "93.750"},
    {0.1f, 9, "0.100000001"},          // 0.100000001490116...
    {0.123456789f, 9, "0.123456791"},  // 0.123456791043281...
    {-0.0f, 9, "-0.000000000"},
    {0.125f, 2, "0.12"},               // exact tie: to the even digit
    {0.375f, 2, "0.38"},
    {2.5f, 0, "2"},
    {-1.5f, 0, "-2"},
    {1234567.0f, 2, "1234567.00"},     // no digit grouping
    {-0.001f, 2, "-0.00"},
    {3.7f, -1, "4"},                   // a negative precision writes no decimals
};

// Run under both the default and the German locale. EXPECT rather than ASSERT lets a wrong case be
// reported without hiding the later ones, and lets the locale test go on to its clean-up.
void ExpectNumberTexts()
{
    for (const NumberCase& c : kNumberCases)
        EXPECT_EQ(floatN(c.value, static_cast<std::int8_t>(c.precision)).toString(), c.text)
            << c.value << " with " << c.precision << " decimals";
}

} // namespace

TEST(EaseFileFormatTest, HandBuiltConfigurationMatchesTheFileByteForByte)
{
    const std::string expected = ReadFixture("OneDriver.xglc");
    // Stops at an unreadable fixture instead of reporting it as a difference in the text.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(configurationText(OneDriverConfiguration()), expected);
}

// The match on the kind is case-sensitive: "CL" brings the Cluster line even with an empty cluster
// name, while "cl" leaves it out.
TEST(EaseFileFormatTest, ClusterLineOnlyForKindClAndNoElements)
{
    struct Case
    {
        const char* kind;
        const char* body;
    };
    const Case cases[] = {
        {"CL", "   \"Used System\", \"\", \"\", \"CL\", 0.00, \"\"\r\n   \"Cluster\", \"\"\r\n"
               "   \"Angle\", 0.00\r\n   \"Elements\", 0\r\n"},
        {"cl", "   \"Used System\", \"\", \"\", \"cl\", 0.00, \"\"\r\n"
               "   \"Angle\", 0.00\r\n   \"Elements\", 0\r\n"},
    };
    const std::string preamble = "\"GLC\"\r\n\"Format\", \"GLL Configuration\"\r\n\"FormatVersion\", \"1.01\"\r\n"
                                 "\r\n\"Configuration\"\r\n";
    for (const Case& c : cases)
    {
        // Only the kind is set, so the expected bodies also pin the defaults: empty quoted
        // strings, 0.00 for the numbers and a count of 0 elements.
        EaseConfiguration configuration;
        configuration.usedSystem.kind = stringVal(c.kind);
        EXPECT_EQ(configurationText(configuration), preamble + c.body) << c.kind;
    }
}

TEST(EaseFileFormatTest, NumbersUseFixedDecimalsAndAPoint)
{
    ExpectNumberTexts();
}

// The process's C locale and Qt's default locale set to German (comma as decimal
// point, "." for grouping) change nothing. The German locale is compiled into a
// private folder, as the test machine need not have it installed.
TEST(EaseFileFormatTest, NumbersIgnoreACommaDecimalLocale)
{
    // Has to outlive the use of the locale, as its destructor deletes the folder.
    QTemporaryDir locales;
    ASSERT_TRUE(locales.isValid());
    const int built = QProcess::execute(QStringLiteral("localedef"),
                                        {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                         QStringLiteral("UTF-8"), locales.filePath(QStringLiteral("de_DE.UTF-8"))});
    // A localedef that cannot be started gives -2 and one that crashes gives -1, so both skip too.
    // The skip returns here, before any process-wide setting has changed.
    if (built != 0 && built != 1) // 1: written, with warnings
        GTEST_SKIP() << "localedef could not build de_DE.UTF-8 (Debian package locales)";
    // A null locale only queries the current one. The name is copied into a string because a later
    // setlocale call may overwrite the returned buffer.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const QByteArray previousPath = qgetenv("LOCPATH");
    // The C library looks in LOCPATH for compiled locales, so it must be set before de_DE.UTF-8 is
    // selected.
    qputenv("LOCPATH", QFile::encodeName(locales.path()));
    // Kept as a flag and asserted only at the end: an ASSERT here would return with LOCPATH still
    // changed.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    // A default-constructed QLocale takes the current default, so this must come before
    // setDefault.
    const QLocale previousQt;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    if (german)
    {
        char probe[16];
        // printf formatting follows LC_NUMERIC, so 0.5 prints with a comma here. Without this
        // probe the checks below could pass under a point-decimal locale and prove nothing.
        std::snprintf(probe, sizeof probe, "%.1f", 0.5);
        EXPECT_STREQ(probe, "0,5"); // the locale is really in effect
        ExpectNumberTexts();
        EXPECT_EQ(configurationText(OneDriverConfiguration()), ReadFixture("OneDriver.xglc"));
    }

    QLocale::setDefault(previousQt);
    std::setlocale(LC_NUMERIC, previous.c_str());
    // qgetenv returns a null array for an unset variable and an empty one for a variable set to
    // nothing, so each is put back as it was.
    if (previousPath.isNull())
        qunsetenv("LOCPATH");
    else
        qputenv("LOCPATH", previousPath);
    ASSERT_TRUE(german) << "the compiled de_DE.UTF-8 locale could not be selected";
}
