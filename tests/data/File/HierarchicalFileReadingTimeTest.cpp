// Reading time stays linear in the size of the file, whatever its markup: a file of
// a crafted shape (tags of many quoted values whose '>' comes late or never) is read
// or refused in about the time an ordinary file of the same size takes. Measured as
// a ratio to that file, each time the best of a few runs, so that a loaded machine
// slows both alike; the bound is far below what a reading time growing with the
// square of the size gives at this size.
#include "src/data/File/HierarchicalFile.h"
#include "support/LogCapture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

using namespace orvale;

namespace {

constexpr int kFileSize = 1024 * 1024;
constexpr double kMaxRatio = 6.0;
constexpr int kRuns = 3;

// Fills with copies of piece until the frame's head, body and tail reach the size.
QByteArray Framed(const QByteArray& head, const std::function<QByteArray(int)>& piece, const QByteArray& tail)
{
    QByteArray text = head;
    for (int i = 0; text.size() + tail.size() < kFileSize; ++i)
        text += piece(i);
    return text + tail;
}

qint64 Milliseconds(const std::function<void()>& read)
{
    QElapsedTimer timer;
    timer.start();
    read();
    return timer.elapsed();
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
    // The ordinary files: elements of short values, one to a line.
    const auto line = [](int i) { return "        <Key" + QByteArray::number(i % 10) + ">value</Key" + QByteArray::number(i % 10) + ">\n"; };
    const QByteArray ordinaryProject = Framed("<Project Version=\"1\">\n    <Venue>\n        <Node>\n", line,
                                              "        </Node>\n    </Venue>\n</Project>\n");
    const QByteArray ordinarySettings =
        Framed("<Settings Version=\"1\">\n    <UI>\n", line, "    </UI>\n</Settings>\n");

    const auto write = [&](const QByteArray& content) {
        const QString path = folder.filePath("file.xml");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    };
    const auto read = [](const QString& path, bool records) {
        if (!records)
            return HierarchicalFile::CreateFromFile(path);
        std::vector<HierarchicalFile::SkippedRecord> skipped;
        return HierarchicalFile::CreateFromFileSkippingDamagedRecords(path, &skipped);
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

        const QString ordinaryPath = write(ordinary);
        qint64 ordinaryTime = std::numeric_limits<qint64>::max();
        for (int run = 0; run < kRuns; ++run)
            ordinaryTime = std::min(ordinaryTime, Milliseconds([&] { ASSERT_NE(read(ordinaryPath, c.records), nullptr); }));

        const QString craftedPath = write(c.crafted);
        // A run within the bound ends the measure: a slow machine gets more tries, not a looser bound.
        qint64 craftedTime = std::numeric_limits<qint64>::max();
        for (int run = 0; run < kRuns && craftedTime > kMaxRatio * std::max<qint64>(ordinaryTime, 1); ++run)
            craftedTime = std::min(craftedTime, Milliseconds([&] { read(craftedPath, c.records); }));
        EXPECT_LE(craftedTime, kMaxRatio * std::max<qint64>(ordinaryTime, 1))
            << "crafted " << craftedTime << " ms, ordinary " << ordinaryTime << " ms";
    }
}
