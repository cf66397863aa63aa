// The one writer of whole files: a file is replaced only by all of its new bytes. A
// write cut short by a full disk (here a file-size limit, in a child process) or one
// that cannot start leaves the old file byte for byte, no temporary file beside it,
// and a reason.
#include "support/FileSizeLimit.h"

#include "src/data/File/SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace orvale;
using Outcome = SafeFileWriter::Outcome;

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Bytes of the given size that no other case writes.
QByteArray Bytes(int size, char first)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(first + i % 23);
    return bytes;
}

} // namespace

TEST(SafeFileWriterTest, DISABLED_InAChildWithAFileSizeLimit)
{
    constexpr qint64 kNone = std::numeric_limits<qint64>::max();
    struct Case
    {
        const char* what;
        qint64 limit;
        int size;
        Outcome outcome;
        // The reason given; null: the system's own (here "File too large").
        const char* reason;
    };
    // Qt keeps writes of up to 16 KB in its buffer: the first two cases fail only when
    // that buffer is written out, the third in the write itself. A write cut short
    // says how far it got: the system gives no reason for it.
    const Case cases[] = {
        {"nothing fits", 0, 100, Outcome::NotWritten, nullptr},
        {"the first 4 KB of 8 KB fit", 4096, 8000, Outcome::NotWritten, "4,096 of 8,000 bytes written"},
        {"the first 4 KB of 40 KB fit", 4096, 40000, Outcome::NotWritten, "4,096 of 40,000 bytes written"},
        {"exactly the limit fits", 4096, 4096, Outcome::Written, ""},
        {"no limit", kNone, 8000, Outcome::Written, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("target"));
        const QByteArray old = Bytes(6000, 'a');
        const QByteArray bytes = Bytes(c.size, 'A');
        ASSERT_TRUE(test::LimitFileSize(kNone));
        WriteAll(path, old);

        ASSERT_TRUE(test::LimitFileSize(c.limit));
        QString reason;
        EXPECT_EQ(SafeFileWriter::Write(path, bytes, &reason), c.outcome) << reason.toStdString();
        ASSERT_TRUE(test::LimitFileSize(kNone));

        const QByteArray now = ReadAll(path);
        EXPECT_TRUE(now == (c.outcome == Outcome::Written ? bytes : old)) << "the file holds " << now.size() << " bytes";
        if (c.reason != nullptr)
        {
            EXPECT_EQ(reason.toStdString(), c.reason);
        }
        else
        {
            EXPECT_TRUE(!reason.isEmpty() && reason != QFile().errorString()) << reason.toStdString();
        }
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"target"});
    }
}

TEST(SafeFileWriterTest, AWriteCutShortAsOnAFullDiskKeepsTheOldFile)
{
    EXPECT_TRUE(test::PassesInChild("SafeFileWriterTest.DISABLED_InAChildWithAFileSizeLimit", "table"));
}

TEST(SafeFileWriterTest, AFileThatCannotBeStartedIsNotOpened)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir("taken"));
    for (const QString& path : {folder.filePath("missing/target"), folder.filePath("taken")})
    {
        SCOPED_TRACE(path.toStdString());
        QString reason;
        EXPECT_EQ(SafeFileWriter::Write(path, "bytes", &reason), Outcome::NotOpened);
        EXPECT_FALSE(reason.isEmpty());
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"taken"});
}
