// The beam document of an array: byte for byte against golden files, then read
// back as XML for its structure, attributes and the values worked out by hand.
#include "data/Nodes/ArrayNodesTestSupport.h"

#include "src/export/BeamXmlGenerator.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace orvale;
using orvale::nodes_test::NewArray;

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

QByteArray Fixture(const QString& name)
{
    QFile file(QStringLiteral(HALVARD_SOURCE_DIR "/tests/export/fixtures/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A mismatch leaves the written document in the build folder for a look.
void ExpectMatchesFixture(const QString& document, const QString& name)
{
    const QByteArray written = document.toUtf8();
    const QByteArray golden = Fixture(name);
    EXPECT_FALSE(golden.isEmpty()) << name.toStdString();
    EXPECT_EQ(written, golden) << name.toStdString();
    if (written != golden)
    {
        QFile out(QStringLiteral(HALVARD_BINARY_DIR "/") + name);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(written);
    }
}

// One module, pitched down 5 degrees, an ampersand in the name; beam 0 steers and
// spreads symmetrically (both 0), beam 1 is an asymmetric delay beam.
std::shared_ptr<BeamSpeakerClusterNode> TwoBeamArray()
{
    auto array = NewArray("Stage L & R", 1);
    array->setPitch(-0.0872665);
    array->setSpreading(0, 0.0);
    array->setSteering(0, 0.0);
    array->setNumBeams(2);
    array->setAlgorithm(1, acoustics::BeamSteer::AsymmetricalSteer);
    array->setSmoothing(1, false);
    return array;
}

std::shared_ptr<BeamSpeakerClusterNode> SpiralArray()
{
    auto array = NewArray("Balcony", 1);
    array->setUserNote("rear fill");
    array->setAlgorithm(0, acoustics::BeamSteer::AsymmetricalSpiral);
    return array;
}

QString Document(const std::shared_ptr<BeamSpeakerClusterNode>& array)
{
    QString out;
    BeamXmlGenerator::writeBeamDocument(out, array);
    return out;
}

QDomElement Path(const QDomElement& from, const QStringList& names)
{
    QDomElement element = from;
    for (const QString& name : names)
        element = element.firstChildElement(name);
    return element;
}

QList<QDomElement> Properties(const QDomElement& parent)
{
    QList<QDomElement> list;
    for (QDomElement p = parent.firstChildElement(QStringLiteral("Properties")).firstChildElement(); !p.isNull();
         p = p.nextSiblingElement())
        list.push_back(p);
    return list;
}

} // namespace

// Worked by hand for the golden files: pitch -0.0872665 rad = -5.0 deg; the
// unsteered, unspread beam and the spiral with both aiming angles 0 delay no driver;
// the asymmetric beam's steer of 1.9 deg (atan(0.492 m / 15 m) = 1.88 deg) delays the
// 0.082 m spaced drivers in steps of 0.082 x sin 1.88 deg / 345.3 m/s = 7.79 us, the
// top driver most; gain factor 1 is 0 dB. The array EQ values come from the
// catalogue's beam EQ tables.
TEST(BeamXmlGeneratorTest, DocumentsMatchTheGoldenFilesByteForByte)
{
    REQUIRE_SAMPLE_CATALOGUE();
    ExpectMatchesFixture(Document(TwoBeamArray()), QStringLiteral("TwoBeamArray.xml"));
    ExpectMatchesFixture(Document(SpiralArray()), QStringLiteral("SpiralArray.xml"));
}

TEST(BeamXmlGeneratorTest, ReadsBackWithTheFixedStructureAndAttributes)
{
    REQUIRE_SAMPLE_CATALOGUE();
    QDomDocument xml;
    ASSERT_TRUE(xml.setContent(Document(TwoBeamArray())));
    const QDomElement root = xml.documentElement();
    EXPECT_EQ(root.tagName(), "QLA40");
    const QDomElement array = Path(root, {"Arrays", "Array"});

    struct Expected
    {
        const char* name;
        const char* value;
        const char* units; // nullptr: no units attribute at all
    };
    const QList<QDomElement> physical = Properties(array.firstChildElement("Physical"));
    const QList<QDomElement> design = Properties(array.firstChildElement("Design"));
    const QList<QDomElement> preset = Properties(Path(array, {"Design", "Presets", "Preset"}));
    const QList<QDomElement> arrayLevel = physical + design + preset;
    const Expected expected[] = {
        {"Pitch", "-5.0", "Degrees"}, // -0.0872665 rad x 180 / pi = -4.99999 deg
        {"Name", "Stage L & R", nullptr},
        {"Comments", "", nullptr},
        {"ModuleCount", "1", nullptr},
        {"Description", "preset #1", nullptr},
    };
    ASSERT_EQ(arrayLevel.size(), 5);
    for (int i = 0; i < 5; ++i)
    {
        const QDomElement& p = arrayLevel[i];
        EXPECT_EQ(p.attribute("name"), expected[i].name);
        EXPECT_EQ(p.attribute("value"), expected[i].value) << expected[i].name;
        EXPECT_EQ(p.hasAttribute("units"), expected[i].units != nullptr) << expected[i].name;
        if (expected[i].units)
        {
            EXPECT_EQ(p.attribute("units"), expected[i].units);
        }
        EXPECT_FALSE(p.hasAttribute("driver"));
    }

    // Per beam: the fixed names in order, the per-driver pairs of 12 drivers between.
    const QDomElement beams = Path(array, {"Design", "Presets", "Preset", "Beams"});
    const QStringList head1 = {"Index",     "Algorithm", "DistanceTop", "DistanceBottom", "AngleTop",
                               "AngleBottom", "BeamGain", "GainShade",   "SpreadAngle",    "SteerAngle"};
    QStringList head2 = head1;
    head2.removeAll("SpreadAngle");
    const struct
    {
        QStringList head;
        const char* algorithm;
    } beamCases[] = {{head1, "Symmetric Gain+Delay"}, {head2, "Asymmetric Delay"}};
    const QStringList noUnits = {"Index", "Algorithm", "GainShade", "ArrayEQTilt"};

    int b = 0;
    for (QDomElement beam = beams.firstChildElement(); !beam.isNull(); beam = beam.nextSiblingElement(), ++b)
    {
        ASSERT_LT(b, 2);
        const QList<QDomElement> props = Properties(beam);
        const QStringList& head = beamCases[b].head;
        ASSERT_EQ(props.size(), head.size() + 24 + 3) << b;
        QStringList names;
        for (const QDomElement& p : props)
        {
            names << p.attribute("name");
            const QString name = p.attribute("name");
            EXPECT_EQ(p.hasAttribute("units"), !noUnits.contains(name)) << name.toStdString();
        }
        EXPECT_EQ(names.mid(0, head.size()), head);
        EXPECT_EQ(names.mid(head.size() + 24), QStringList({"ArrayEQGain", "ArrayEQFrequency", "ArrayEQTilt"}));
        EXPECT_EQ(props[0].attribute("value"), QString::number(b));
        EXPECT_EQ(props[1].attribute("value"), beamCases[b].algorithm);
        for (int d = 0; d < 12; ++d)
        {
            const QDomElement& delay = props[head.size() + 2 * d];
            const QDomElement& gain = props[head.size() + 2 * d + 1];
            EXPECT_EQ(delay.attribute("name"), "Delay");
            EXPECT_EQ(delay.attribute("units"), "usec");
            EXPECT_EQ(delay.attribute("driver"), QString::number(d));
            EXPECT_EQ(gain.attribute("name"), "Gain");
            EXPECT_EQ(gain.attribute("units"), "dB");
            EXPECT_EQ(gain.attribute("driver"), QString::number(d));
            // Without smoothing every driver has gain factor 1, that is 0 dB.
            EXPECT_EQ(gain.attribute("value"), "0");
            // The unsteered, unspread beam delays no driver.
            if (b == 0)
            {
                EXPECT_EQ(delay.attribute("value"), "0");
            }
        }
    }
    EXPECT_EQ(b, 2);
}

TEST(BeamXmlGeneratorTest, SteeredBeamCarriesTheDelayRampAndItsAngles)
{
    REQUIRE_SAMPLE_CATALOGUE();
    auto array = NewArray("Steered", 1);
    array->setSteering(0, 10.0 * kRadiansPerDegree);
    array->setSpreading(0, 0.0);
    array->setSmoothing(0, true);
    QDomDocument xml;
    ASSERT_TRUE(xml.setContent(Document(array)));
    const QDomElement beam =
        Path(xml.documentElement(), {"Arrays", "Array", "Design", "Presets", "Preset", "Beams", "Beam"});
    std::vector<double> delays;
    QMap<QString, QString> values;
    for (const QDomElement& p : Properties(beam))
    {
        if (p.attribute("name") == "Delay")
            delays.push_back(p.attribute("value").toDouble());
        else
            values[p.attribute("name")] = p.attribute("value");
    }
    EXPECT_EQ(values["SteerAngle"], "10.0");
    // Worked back from the aiming points, the spread may come out as a tiny negative.
    EXPECT_NEAR(values["SpreadAngle"].toDouble(), 0.0, 0.05) << values["SpreadAngle"].toStdString();
    EXPECT_EQ(values["GainShade"], "On");
    // 12 drivers 0.984 m / 12 = 0.082 m apart: a plain steer delays them in equal
    // steps of 0.082 m x sin 10 deg / c; with c about 345 m/s (22 deg C) the step is
    // about 41.3 us and the far end 11 steps, about 454 us, after the near end.
    ASSERT_EQ(delays.size(), 12u);
    const double first = delays.front();
    const double last = delays.back();
    EXPECT_NEAR(std::min(first, last), 0.0, 1e-9);
    const double span = std::fabs(last - first);
    EXPECT_NEAR(span, 11 * 0.082 * std::sin(10.0 * kRadiansPerDegree) / 345.0 * 1e6, 3.0);
    for (int d = 1; d < 12; ++d)
        EXPECT_NEAR(std::fabs(delays[d] - delays[d - 1]), span / 11.0, 0.01) << d;
}

TEST(BeamXmlGeneratorTest, NullArrayLeavesTheTextAlone)
{
    QString out = QStringLiteral("kept");
    BeamXmlGenerator::writeBeamDocument(out, nullptr);
    EXPECT_EQ(out, "kept");
}

TEST(BeamXmlGeneratorTest, AlgorithmTexts)
{
    const struct
    {
        int algorithm;
        const char* text;
    } cases[] = {{0, ""}, {1, "Symmetric Gain+Delay"}, {2, "Asymmetric Delay"}, {3, "Asymmetric Spiral"}, {4, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(getTextForAlgorithm(static_cast<acoustics::BeamSteer::BeamAlgorithm>(c.algorithm)), c.text)
            << c.algorithm;
}
