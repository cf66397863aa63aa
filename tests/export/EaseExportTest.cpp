// The export of a project's beam-steering arrays: files read back, file names, and
// the failures (no arrays, unwritable folder).
#include "data/Nodes/ArrayNodesTestSupport.h"
#include "support/AirGuard.h"
#include "support/LogCapture.h"
#include "support/ProjectFixture.h"
#include "support/ReadOnlyFolder.h"

#include "acoustics/cluster/LoudspeakerCluster.h"
#include "acoustics/cluster/LoudspeakerClusterImpl.h"
#include "src/data/Nodes/QuadNode.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

using namespace orvale;
using orvale::nodes_test::NewArray;
using orvale::project_test::ProjectFixture;

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a file that must end every line with CR LF; fails on a bare LF or CR.
QList<QByteArray> CrLfLines(const QByteArray& text)
{
    EXPECT_TRUE(text.endsWith("\r\n"));
    const QList<QByteArray> lines = text.left(text.size() - 2).split('\n');
    QList<QByteArray> out;
    for (int i = 0; i < lines.size(); ++i)
    {
        QByteArray line = lines[i];
        if (i + 1 < lines.size() || !line.isEmpty())
        {
            EXPECT_TRUE(line.endsWith('\r')) << "line " << i;
            line.chop(1);
        }
        EXPECT_FALSE(line.contains('\r')) << "line " << i;
        out.push_back(line);
    }
    return out;
}

// The comma-separated values after the quoted name of a line.
QList<QByteArray> Values(const QByteArray& line)
{
    QList<QByteArray> parts = line.trimmed().split(',');
    parts.removeFirst();
    for (QByteArray& part : parts)
        part = part.trimmed();
    return parts;
}

// The samples of every driver override of a file, in file order: one list of complex
// responses per override.
std::vector<std::vector<std::complex<double>>> DriverResponses(const QList<QByteArray>& lines)
{
    std::vector<std::vector<std::complex<double>>> drivers;
    for (const QByteArray& line : lines)
    {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith("\"Override Internal Filter\""))
            drivers.emplace_back();
        else if (trimmed.startsWith("\"Sample\"") && !drivers.empty())
        {
            const QList<QByteArray> v = Values(line);
            drivers.back().emplace_back(v.value(1).toDouble(), v.value(2).toDouble());
        }
    }
    return drivers;
}

// The delay of response a after response b in samples of a 1024-point transform, from
// the mean phase step from bin to bin of a times the conjugate of b (exact for two
// linear-phase responses less than 512 samples apart).
double DelayInSamples(const std::vector<std::complex<double>>& a, const std::vector<std::complex<double>>& b)
{
    std::complex<double> steps;
    for (std::size_t k = 1; k < std::min(a.size(), b.size()); ++k)
        steps += (a[k] * std::conj(b[k])) * std::conj(a[k - 1] * std::conj(b[k - 1]));
    return -std::arg(steps) * 1024.0 / (2.0 * M_PI);
}

// A cluster whose drivers' filters hold every sample, all of them 0: a beam that drives
// nothing.
class SilentCluster : public acoustics::LoudspeakerClusterImpl
{
public:
    std::vector<std::vector<acoustics::FIRFilter>> getFIRFilters() const override
    {
        auto lists = LoudspeakerClusterImpl::getFIRFilters();
        for (auto& list : lists)
            for (auto& filter : list)
            {
                std::fill(filter.real.begin(), filter.real.end(), 0.0);
                std::fill(filter.imag.begin(), filter.imag.end(), 0.0);
            }
        return lists;
    }
};

class EaseExportTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        target = path(QStringLiteral("export"));
        ASSERT_TRUE(QDir().mkpath(target));
    }

    std::shared_ptr<BeamSpeakerClusterNode> addArray(const std::string& name, int modules)
    {
        auto array = NewArray(name, modules);
        root()->AddChild(array);
        return array;
    }

    QStringList exported() const { return QDir(target).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QString target;
};

} // namespace

// A QLA40 array has 12 drivers per module; the engine samples 0 Hz to 24 kHz in
// 513 steps of 48000 / 1024 = 46.875 Hz.
TEST_F(EaseExportTest, ExportedArraysReadBack)
{
    REQUIRE_SAMPLE_CATALOGUE();
    struct Case
    {
        int modules;
        int elements;
        const char* cluster;
    };
    const Case cases[] = {{1, 1, "\"Single QLA40\""}, {2, 2, "\"Double QLA40\""}, {3, 3, "\"Triple QLA40\""}};
    const QByteArray inputNames[] = {"\"Top\"", "\"2\"", "\"3\"", "\"4\"", "\"5\"",  "\"6\"",
                                     "\"7\"",   "\"8\"", "\"9\"", "\"10\"", "\"11\"", "\"Bottom\""};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.modules);
        project_test::EmptyVenue();
        addArray("Main", c.modules);
        ASSERT_TRUE(document()->ExportEaseData(target, QStringLiteral("Hall")));
        ASSERT_EQ(exported(), QStringList{QStringLiteral("Hall-Main.xglc")});

        const QList<QByteArray> lines = CrLfLines(ReadAll(target + "/Hall-Main.xglc"));
        int elements = 0;
        int overrides = 0;
        int samples = 0;
        int badSteps = 0;
        double largest = 0.0;
        QList<QByteArray> names;
        for (const QByteArray& line : lines)
        {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.startsWith("\"Cluster\""))
                EXPECT_EQ(Values(line), QList<QByteArray>{c.cluster});
            else if (trimmed.startsWith("\"Elements\""))
                EXPECT_EQ(Values(line), QList<QByteArray>{QByteArray::number(c.elements)});
            else if (trimmed == "\"Element\"")
                ++elements;
            else if (trimmed.startsWith("\"Internal Filters To Override\""))
                EXPECT_EQ(Values(line), QList<QByteArray>{"12"});
            else if (trimmed.startsWith("\"Override Internal Filter\""))
            {
                ++overrides;
                names.push_back(Values(line).value(0));
            }
            else if (trimmed.startsWith("\"Frequency Samples\""))
                EXPECT_EQ(Values(line), QList<QByteArray>{"513"});
            else if (trimmed.startsWith("\"Filter\","))
                EXPECT_EQ(Values(line), (QList<QByteArray>{"\"Main\"", "\"\""}));
            else if (trimmed.startsWith("\"Sample\""))
            {
                EXPECT_TRUE(line.startsWith(QByteArray(30, ' ') + "\"Sample\""));
                const QList<QByteArray> v = Values(line);
                ASSERT_EQ(v.size(), 3);
                const int j = samples % 513;
                if (v[0] != QByteArray::number(j * 46.875, 'f', 3))
                    ++badSteps;
                const double re = v[1].toDouble();
                const double im = v[2].toDouble();
                largest = std::max(largest, std::hypot(re, im));
                ++samples;
            }
        }
        EXPECT_EQ(elements, c.elements);
        EXPECT_EQ(overrides, 12 * c.elements);
        EXPECT_EQ(samples, 12 * c.elements * 513);
        EXPECT_EQ(badSteps, 0);
        // Single precision and nine decimals leave well below 1e-6 of error.
        EXPECT_NEAR(largest, 1.0, 1e-6);
        for (int i = 0; i < names.size(); ++i)
            EXPECT_EQ(names[i], inputNames[i % 12]) << "override " << i;
        QFile::remove(target + "/Hall-Main.xglc");
    }
}

// Names stay inside the chosen folder, are unique per export (compared without
// case), and quotes and line breaks never reach the file text.
TEST_F(EaseExportTest, FileNamesAreSafeAndDistinct)
{
    REQUIRE_SAMPLE_CATALOGUE();
    struct Case
    {
        std::string arrayName;
        const char* fileName;
        const char* filterName;
    };
    const Case cases[] = {
        {"A/B", "Hall-A_B.xglc", "\"A/B\""},
        {"A\\B", "Hall-A_B (2).xglc", "\"A\\B\""},
        {"../../up", "Hall-.._.._up.xglc", "\"../../up\""},
        {"Say \"hi\"", "Hall-Say _hi_.xglc", "\"Say 'hi'\""},
        {"two\r\nlines", "Hall-two__lines.xglc", "\"two  lines\""},
        {"Main.v2", "Hall-Main.v2.xglc", "\"Main.v2\""},
        {"Main", "Hall-Main.xglc", "\"Main\""},
        {"Main", "Hall-Main (2).xglc", "\"Main\""},
        {"MAIN", "Hall-MAIN (3).xglc", "\"MAIN\""},
        {"", "Hall-.xglc", "\"\""},
    };
    for (const Case& c : cases)
        addArray(c.arrayName, 1);
    root()->AddChild(std::make_shared<QuadNode>("Floor", math::Vec3(0, 0, 0), math::Vec3(1, 0, 0),
                                                math::Vec3(1, 1, 0), math::Vec3(0, 1, 0), QColor(90, 90, 90), 1.2,
                                                0.0));
    const QStringList before = QDir(path(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    ASSERT_TRUE(document()->ExportEaseData(target, QStringLiteral("Hall")));

    QStringList expected;
    for (const Case& c : cases)
        expected << QString::fromUtf8(c.fileName);
    expected.sort();
    EXPECT_EQ(exported(), expected);
    EXPECT_EQ(QDir(path(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    for (const Case& c : cases)
    {
        const QList<QByteArray> lines = CrLfLines(ReadAll(target + "/" + QString::fromUtf8(c.fileName)));
        const auto filter = std::find_if(lines.begin(), lines.end(),
                                         [](const QByteArray& l) { return l.trimmed().startsWith("\"Filter\","); });
        ASSERT_NE(filter, lines.end()) << c.fileName;
        EXPECT_EQ(Values(*filter).value(0), QByteArray(c.filterName)) << c.fileName;
    }
}

TEST_F(EaseExportTest, EmptyBaseNameIsUntitledAndAnOldFileIsReplaced)
{
    REQUIRE_SAMPLE_CATALOGUE();
    addArray("Main", 1);
    QFile old(target + "/UntitledProject-Main.xglc");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content that is longer than nothing");
    old.close();

    ASSERT_TRUE(document()->ExportEaseData(target, QString()));
    EXPECT_EQ(exported(), QStringList{QStringLiteral("UntitledProject-Main.xglc")});
    EXPECT_TRUE(ReadAll(target + "/UntitledProject-Main.xglc").startsWith("\"GLC\"\r\n"));
}

TEST_F(EaseExportTest, NothingToExportOrNowhereToWriteFails)
{
    REQUIRE_SAMPLE_CATALOGUE();
    root()->AddChild(std::make_shared<QuadNode>("Floor", math::Vec3(0, 0, 0), math::Vec3(1, 0, 0),
                                                math::Vec3(1, 1, 0), math::Vec3(0, 1, 0), QColor(90, 90, 90), 1.2,
                                                0.0));
    EXPECT_FALSE(document()->ExportEaseData(target, QStringLiteral("Hall")));
    EXPECT_TRUE(exported().isEmpty());

    addArray("Main", 1);
    test::LogCapture log(LogLevel::Error);
    EXPECT_FALSE(document()->ExportEaseData(target + "/missing", QStringLiteral("Hall")));
    EXPECT_FALSE(QDir(target + "/missing").exists());
    EXPECT_TRUE(log.contains("Hall-Main.xglc"));
}

TEST_F(EaseExportTest, ReadOnlyFolderFailsAndKeepsItsFiles)
{
    REQUIRE_SAMPLE_CATALOGUE();
    addArray("Main", 1);
    addArray("Side", 1);
    {
        QFile old(target + "/Hall-Main.xglc");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    bool result = true;
    {
        test::ReadOnlyFolder readOnly(target);
        if (!readOnly.isReadOnly())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        result = document()->ExportEaseData(target, QStringLiteral("Hall"));
    }
    EXPECT_FALSE(result);
    EXPECT_EQ(exported(), QStringList{QStringLiteral("Hall-Main.xglc")});
    EXPECT_EQ(ReadAll(target + "/Hall-Main.xglc"), QByteArray("old"));
}

// A two-module array with one straight beam steered 20 degrees down, in dry air at
// 20 degrees C: the overrides run from the top driver of the top module to the bottom
// driver of the bottom module, and each driver's filter is the bottom driver's delayed
// by the path difference of a plane wave leaving at 20 degrees, worked from the module
// geometry: 12 drivers on a 0.984 m module, one pitch (0.082 m) apart, modules stacked
// without a gap, so driver n (from the top) lies (23 - n) pitches above the bottom one
// and fires (23 - n) * 0.082 * sin(20 deg) / c later, c = 331.3 * sqrt(1 + 20 / 273.15)
// m/s. The engine rounds each delay to half a sample at 48 kHz.
TEST_F(EaseExportTest, DriverFiltersRunTopToBottomDelayedByThePathDifferenceOfTheSteering)
{
    REQUIRE_SAMPLE_CATALOGUE();
    const test::AirGuard air(false, 20.0, 0.0);

    auto array = addArray("Main", 2);
    array->setNumBeams(1);
    array->setSpreading(0, 0.0);
    const double steering = 20.0 * M_PI / 180.0;
    array->setSteering(0, steering);
    ASSERT_TRUE(document()->ExportEaseData(target, QStringLiteral("Hall")));
    const auto drivers = DriverResponses(CrLfLines(ReadAll(target + "/Hall-Main.xglc")));

    ASSERT_EQ(drivers.size(), 24u);
    const double c = 331.3 * std::sqrt(1.0 + 20.0 / 273.15);
    const double pitch = 0.984 / 12.0;
    for (std::size_t n = 0; n < drivers.size(); ++n)
    {
        ASSERT_EQ(drivers[n].size(), 513u) << "driver " << n;
        const double expected = double(23 - n) * pitch * std::sin(steering) / c * 48000.0;
        EXPECT_NEAR(DelayInSamples(drivers[n], drivers.back()), expected, 0.3) << "driver " << n << " from the top";
    }
}

// A beam that drives nothing: every sample is written, each 0, and the scale to a
// largest magnitude of 1 makes no undefined numbers of them.
TEST_F(EaseExportTest, SilentFiltersWriteZeroSamples)
{
    REQUIRE_SAMPLE_CATALOGUE();
    auto array = BeamSpeakerClusterNode::Create(std::make_shared<SilentCluster>());
    array->setName("Silent");
    array->AddChild(nodes_test::Module());
    root()->AddChild(array);
    ASSERT_TRUE(document()->ExportEaseData(target, QStringLiteral("Hall")));
    const auto drivers = DriverResponses(CrLfLines(ReadAll(target + "/Hall-Silent.xglc")));
    ASSERT_EQ(drivers.size(), 12u);
    for (std::size_t n = 0; n < drivers.size(); ++n)
    {
        ASSERT_EQ(drivers[n].size(), 513u) << "driver " << n;
        for (const auto& sample : drivers[n])
            ASSERT_EQ(sample, std::complex<double>(0.0, 0.0)) << "driver " << n;
    }
    EXPECT_FALSE(ReadAll(target + "/Hall-Silent.xglc").contains("nan"));
}

// An array without modules: one element, whose input overrides no filter.
TEST_F(EaseExportTest, AnElementWithoutItsModuleOverridesNothing)
{
    REQUIRE_SAMPLE_CATALOGUE();
    addArray("Empty", 0);
    ASSERT_TRUE(document()->ExportEaseData(target, QStringLiteral("Hall")));
    const QList<QByteArray> lines = CrLfLines(ReadAll(target + "/Hall-Empty.xglc"));
    QList<QByteArray> counts;
    int elements = 0;
    for (const QByteArray& line : lines)
    {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith("\"Cluster\""))
        {
            EXPECT_EQ(Values(line), QList<QByteArray>{"\"Single QLA40\""});
        }
        elements += trimmed == "\"Element\"" ? 1 : 0;
        if (trimmed.startsWith("\"Internal Filters To Override\""))
            counts << Values(line).value(0);
        EXPECT_FALSE(trimmed.startsWith("\"Override Internal Filter\"")) << line.constData();
    }
    EXPECT_EQ(elements, 1);
    EXPECT_EQ(counts, QList<QByteArray>{"0"});
}

// Without beams the engine's filters hold no samples: the largest magnitude is 0,
// and the file is still written, with no samples and no undefined numbers.
TEST_F(EaseExportTest, ArrayWithoutResponseWritesNoSamples)
{
    REQUIRE_SAMPLE_CATALOGUE();
    auto array = addArray("Quiet", 1);
    array->cluster()->removeAllBeams();
    ASSERT_TRUE(document()->ExportEaseData(target, QStringLiteral("Hall")));
    const QByteArray text = ReadAll(target + "/Hall-Quiet.xglc");
    EXPECT_EQ(text.count("\"Frequency Samples\", 0\r\n"), 12);
    EXPECT_FALSE(text.contains("\"Sample\""));
    EXPECT_FALSE(text.contains("nan"));
}
