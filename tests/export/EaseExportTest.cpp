// The export of a project's beam-steering arrays: files read back, file names, and
// the failures (no arrays, unwritable folder).
#include "data/Nodes/ArrayNodesTestSupport.h"
#include "support/LogCapture.h"
#include "support/ProjectFixture.h"
#include "support/ReadOnlyFolder.h"

#include "acoustics/cluster/LoudspeakerCluster.h"
#include "src/data/Nodes/QuadNode.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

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
