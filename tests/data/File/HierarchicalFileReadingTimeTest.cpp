// Reading time stays linear in the size of the file, whatever its markup: a file of
// a crafted shape (tags of many quoted values whose '>' comes late or never) is read
// or refused in about the time an ordinary file of the same size takes. Measured as
// a ratio to that file, each time the best of a few runs, so that a loaded machine
// slows both alike. The bound is a guard against growth far past it: the worst ratio
// measured with three copies of this suite on two cores beside other builds was 2.6
// (1.6 per byte read for a damaged file), while a reading time growing with the
// square of the size gives 25 to 100 at this size.
#include "src/data/File/HierarchicalFile.h"
#include "support/LogCapture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <vector>

using namespace orvale;

namespace {

constexpr int kFileSize = 1024 * 1024;
constexpr double kMaxRatio = 10.0;
constexpr int kRuns = 3;

// Fills with copies of piece until the frame's head, body and tail reach the size.
QByteArray Framed(const QByteArray& head, const std::function<QByteArray(int)>& piece, const QByteArray& tail)
{
    QByteArray text = head;
    for (int i = 0; text.size() + tail.size() < kFileSize; ++i)
        text += piece(i);
    return text + tail;
}

// The same with copies of one piece.
QByteArray Framed(const QByteArray& head, const QByteArray& piece, const QByteArray& tail)
{
    const int room = std::max(0, kFileSize - head.size() - tail.size());
    return head + piece.repeated((room + piece.size() - 1) / piece.size()) + tail;
}

qint64 Milliseconds(const std::function<void()>& read)
{
    QElapsedTimer timer;
    timer.start();
    read();
    return timer.elapsed();
}

// The best of up to kRuns readings; a run within `enough` ends the measure: a slow
// machine gets more tries, not a looser bound.
qint64 BestTime(const std::function<void()>& read, qint64 enough = 0)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < kRuns && best > enough; ++run)
        best = std::min(best, Milliseconds(read));
    return best;
}

QString Write(const QTemporaryDir& folder, const QByteArray& content, const char* name = "file.xml")
{
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    return path;
}

std::shared_ptr<HierarchicalFile> ReadSkippingDamagedRecords(const QString& path)
{
    std::vector<HierarchicalFile::SkippedRecord> skipped;
    return HierarchicalFile::CreateFromFileSkippingDamagedRecords(path, &skipped);
}

// The ordinary files: elements of short values, one to a line.
QByteArray KeyLine(int i)
{
    return "        <Key" + QByteArray::number(i % 10) + ">value</Key" + QByteArray::number(i % 10) + ">\n";
}

QByteArray OrdinarySettings()
{
    return Framed("<Settings Version=\"1\">\n    <UI>\n", KeyLine, "    </UI>\n</Settings>\n");
}

} // namespace

TEST(HierarchicalFileReadingTimeTest, CraftedMarkupTakesAboutAsLongAsAnOrdinaryFileOfItsSize)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto attribute = [](int i) { return " a" + QByteArray::number(i, 36) + "=''"; };
    const auto quoted = [](int i) { return QByteArray(i == 0 ? " " : "''"); };
    // Tags of 99 quoted values each, none ending until the very end.
    const auto unended = [](int i) { return QByteArray(i % 100 == 0 ? " <a" : "''"); };
    const QByteArray projectHead = "<Project Version=\"1\">\n    <Venue>\n        <Node";
    const QByteArray projectTail = ">\n        </Node>\n    </Venue>\n</Project>\n";
    const QByteArray settingsHead = "<Settings Version=\"1\">\n    <orvale__AboutDialog>\n"
                                    "        <ScreenNumber>1</ScreenNumber>\n    </orvale__AboutDialog>\n    <UI";
    const QByteArray settingsTail = "\n    <Units>\n        <Measurement>Imperial</Measurement>\n    </Units>\n</Settings>\n";
    struct Case
    {
        const char* name;
        QByteArray crafted;
        bool records; // read as the settings file is, without its damaged records
    };
    const Case cases[] = {
        {"project: one tag of many attributes, its '>' at the end", Framed(projectHead, attribute, projectTail), false},
        {"project: many tags of quoted values, none ending until the end", Framed(projectHead, unended, projectTail),
         false},
        {"settings: a record's tag of many quoted values without its '>'", Framed(settingsHead, quoted, settingsTail),
         true},
        {"settings: many tags of quoted values in a record, none ending", Framed(settingsHead, unended, settingsTail),
         true},
    };
    const QByteArray ordinaryProject = Framed("<Project Version=\"1\">\n    <Venue>\n        <Node>\n", KeyLine,
                                              "        </Node>\n    </Venue>\n</Project>\n");
    const QByteArray ordinarySettings = OrdinarySettings();

    const auto read = [](const QString& path, bool records) {
        return records ? ReadSkippingDamagedRecords(path) : HierarchicalFile::CreateFromFile(path);
    };
    test::LogCapture capture(LogLevel::Off); // the refusals are not the point here
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.crafted.size(), kFileSize);
        ASSERT_LT(c.crafted.size(), kFileSize + 64);
        const QByteArray& ordinary = c.records ? ordinarySettings : ordinaryProject;
        ASSERT_GE(ordinary.size(), kFileSize);
        ASSERT_LT(ordinary.size(), kFileSize + 64);

        const QString ordinaryPath = Write(folder, ordinary);
        const qint64 ordinaryTime = BestTime([&] { ASSERT_NE(read(ordinaryPath, c.records), nullptr); });

        const QString craftedPath = Write(folder, c.crafted);
        const qint64 bound = kMaxRatio * std::max<qint64>(ordinaryTime, 1);
        const qint64 craftedTime = BestTime([&] { read(craftedPath, c.records); }, bound);
        EXPECT_LE(craftedTime, bound)
            << "crafted " << craftedTime << " ms, ordinary " << ordinaryTime << " ms";
    }
}

// A damaged settings file is read without its damaged records in about the time an
// ordinary settings file of its size takes, whatever the number and size of its
// records: each reading costs far more than its bytes, so records are judged in runs,
// a record whose markup is not whole is read alone at once, and a file of more
// damaged records than it may lose is given up early. The work is counted (the
// documents read and their bytes, the same on every machine); the time is compared
// with an ordinary file's only as a guard against growth far past it, such as a pass
// over the records that looks at each byte more than a bounded number of times. The
// readings of runs hold the file's head each: their bytes are bounded by the file's
// size. A file of many small records is compared with the same records undamaged,
// whose document alone takes longer to build than that of the file of key lines.
TEST(HierarchicalFileReadingTimeTest, DamagedSettingsTakeAboutAsLongAsAnOrdinaryFileOfTheirSize)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray head = "<Settings Version=\"1\">\n    <orvale__AboutDialog>\n"
                            "        <ScreenNumber>1</ScreenNumber>\n    </orvale__AboutDialog>\n";
    const QByteArray tail = "    <Units>\n        <Measurement>Imperial</Measurement>\n    </Units>\n</Settings>\n";
    const QByteArray keyLines = OrdinarySettings();
    const QByteArray smallRecords = Framed("<Settings>\n<UI/>\n", QByteArray("<a/>\n"), "</Settings>\n");
    // Each judging reads the file's head and tail once more: a bound in the file's size.
    constexpr qint64 kMaxJudgingBytes = 8 * kFileSize + 1024 * 1024;
    struct Case
    {
        const char* name;
        QByteArray crafted;
        bool read;                  // false: refused whole
        const QByteArray& ordinary; // read whole
        int documents;              // the most the reading may take
        qint64 bytes;               // the most bytes they may hold in all
    };
    const Case cases[] = {
        // More records that are not whole than a file may lose: refused before any is read.
        {"one-line damaged records at the records' indentation", Framed(head, QByteArray("    <UI\n"), tail), false,
         keyLines, 1, kFileSize + 64},
        // A tag off the records' indentation: refused by the outline.
        {"one-line damaged records of a letter each", Framed("<Settings>\n", QByteArray("<a\n"), "</Settings>\n"),
         false, keyLines, 1, kFileSize + 64},
        // The whole file, head and tail alone, the damaged record alone, the rest in one
        // run, the file without the damaged record.
        {"small records, one of them damaged", QByteArray(smallRecords).replace("<UI/>\n", "<UI  \n"), true,
         smallRecords, 5, 3 * (kFileSize + 64)},
        {"character data sections in one record, another record damaged",
         Framed(head + "    <UI>\n", QByteArray("        <![CDATA[x]]>\n"), "    </UI>\n    <Units\n" + tail), true,
         keyLines, 5, 3 * (kFileSize + 64)},
        {"comments in one record, another record damaged",
         Framed(head + "    <UI>\n", QByteArray("        <!-- x -->\n"), "    </UI>\n    <Units\n" + tail), true,
         keyLines, 5, 3 * (kFileSize + 64)},
        // Each reading holds the head: past the bound the file is refused.
        {"a long root start tag before small records, every 300th damaged",
         Framed("<Settings note=\"" + QByteArray(kFileSize / 2, 'x') + "\">\n",
                [](int i) { return QByteArray(i % 300 == 0 ? "    <a\n" : "    <a>1</a>\n"); }, "</Settings>\n"),
         false, keyLines, 1 + kMaxJudgingBytes / (kFileSize / 2) + 1, kFileSize + kMaxJudgingBytes + kFileSize},
    };
    test::LogCapture capture(LogLevel::Off); // the refusals are not the point here
    std::map<const QByteArray*, qint64> ordinaryTimes;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.crafted.size(), kFileSize);
        ASSERT_LT(c.crafted.size(), kFileSize + 64);
        const QString craftedPath = Write(folder, c.crafted, "crafted.xml");
        HierarchicalFile::ReadingWork work;
        std::vector<HierarchicalFile::SkippedRecord> skipped;
        EXPECT_EQ(HierarchicalFile::CreateFromFileSkippingDamagedRecords(craftedPath, &skipped, nullptr, &work) != nullptr,
                  c.read);
        EXPECT_GE(work.documents, 1);
        EXPECT_LE(work.documents, c.documents);
        EXPECT_LE(work.bytes, c.bytes);

        if (ordinaryTimes.count(&c.ordinary) == 0)
        {
            const QString ordinaryPath = Write(folder, c.ordinary);
            ordinaryTimes[&c.ordinary] =
                BestTime([&] { ASSERT_NE(ReadSkippingDamagedRecords(ordinaryPath), nullptr); });
        }
        // Per byte the reader was handed: a file refused after judging reads several
        // times its size, as counted above.
        const qint64 ordinaryTime = ordinaryTimes[&c.ordinary];
        const double read = std::max(1.0, static_cast<double>(work.bytes) / c.ordinary.size());
        const qint64 bound = kMaxRatio * read * std::max<qint64>(ordinaryTime, 1);
        const qint64 craftedTime = BestTime([&] { ReadSkippingDamagedRecords(craftedPath); }, bound);
        EXPECT_LE(craftedTime, bound) << "crafted " << craftedTime << " ms, ordinary " << ordinaryTime << " ms, "
                                      << read << " times its bytes read";
    }
}
