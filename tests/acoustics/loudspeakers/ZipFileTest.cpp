/*
 * Checks the archive reader from listing entries to typed reads from an entry's stream. Each test
 * writes a small archive into a temporary folder, opens it as a ZipFile, looks entries up by
 * index, name or description, and asks for a stream. Failures do not throw: a lookup gives an
 * entry with an empty name, opening gives null, and reads past the end or without a source give
 * zeros or empty text. The last test alters the directory of an archive to show that the stated
 * size decides what may be opened and read.
 */
#include "acoustics/loudspeakers/ZipFile.h"

#include "tests/acoustics/fixtures/OrvFixture.h"
#include "tests/acoustics/fixtures/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

using orvale::acoustics::ZipFile;
namespace gen = orvale::orvgen;

namespace {

// Builds an entry from raw bytes, so that zeros inside the data survive, which a text literal
// would make awkward. The data is copied into the entry, so the local vector may go.
gen::OrvEntry bytesEntry(const std::string& name, std::initializer_list<uint8_t> bytes, int compression = 9)
{
    std::vector<uint8_t> data(bytes);
    gen::OrvEntry entry;
    entry.name = name;
    entry.data = juce::MemoryBlock(data.data(), data.size());
    entry.compressionLevel = compression;
    return entry;
}

class ZipFileTest : public ::testing::Test
{
protected:
    // Returns the full path, ready for the ZipFile constructor. Tests that need several archives
    // pass different names, since the default would reuse the same file.
    std::string writeArchive(const std::vector<gen::OrvEntry>& entries, const std::string& name = "a.zip")
    {
        EXPECT_TRUE(gen::writeArchive(temp.file(name), entries));
        return temp.path(name);
    }

    gen::TempFolder temp;
};

} // namespace

TEST_F(ZipFileTest, MissingArchiveHasNoEntriesAndNoStreams)
{
    ZipFile zip(temp.path("none.orv"));
    EXPECT_EQ(zip.getPath(), temp.path("none.orv"));
    EXPECT_EQ(zip.getNumEntries(), 0);
    // A lookup that finds nothing still returns an entry, so callers have to test the name or the
    // size and cannot test for null.
    const auto entry = zip.getEntry(0u);
    EXPECT_TRUE(entry.fileName.empty());
    EXPECT_EQ(entry.uncompressedSize, 0);
    EXPECT_EQ(entry.fileTime, 0);
    EXPECT_EQ(zip.createStreamForEntry(0u), nullptr);
    EXPECT_EQ(zip.createStreamForEntry("Main.xml", true), nullptr);

    // A file that exists but has no archive structure behaves like a missing one: zero entries and
    // no exception.
    ASSERT_TRUE(gen::writeBytes(temp.file("garbage.orv"), juce::MemoryBlock("PK not really", 13)));
    EXPECT_EQ(ZipFile(temp.path("garbage.orv")).getNumEntries(), 0);
}

TEST_F(ZipFileTest, ListsEntriesAndFindsThemByExactOrCaseFreeName)
{
    ZipFile zip(writeArchive({gen::textEntry("Main.xml", "<Root/>"), gen::textEntry("Data/m.spm", "xyz", 0)}));
    ASSERT_EQ(zip.getNumEntries(), 2);
    const auto second = zip.getEntry(1u);
    EXPECT_EQ(second.fileName, "Data/m.spm");
    EXPECT_EQ(second.uncompressedSize, 3);
    EXPECT_GT(second.fileTime, 0);
    // Index 2 is one past the last of the two entries and gives the blank entry.
    EXPECT_TRUE(zip.getEntry(2u).fileName.empty());

    EXPECT_TRUE(zip.getEntry("main.xml", false).fileName.empty());
    EXPECT_EQ(zip.getEntry("main.xml", true).fileName, "Main.xml");
    EXPECT_EQ(zip.createStreamForEntry("MAIN.XML", false), nullptr);
    auto stream = zip.createStreamForEntry("MAIN.XML", true);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->readEntireStreamAsString(), "<Root/>");
}

TEST_F(ZipFileTest, EmptyEntryOrMismatchedDescriptionCannotBeOpened)
{
    ZipFile zip(writeArchive({gen::textEntry("empty", ""), gen::textEntry("full", "abc")}));
    // The empty entry is listed and can be looked up; only opening a stream for it fails.
    EXPECT_EQ(zip.getEntry("empty", false).fileName, "empty");
    EXPECT_EQ(zip.createStreamForEntry("empty", false), nullptr);

    auto entry = zip.getEntry("full", false);
    // Opening by description compares it with the archive, so a changed time or a size of 4
    // instead of 3 is refused. A fresh, unchanged description works.
    entry.fileTime += 2000;
    EXPECT_EQ(zip.createStreamForEntry(entry), nullptr);
    entry = zip.getEntry("full", false);
    entry.uncompressedSize = 4;
    EXPECT_EQ(zip.createStreamForEntry(entry), nullptr);
    EXPECT_NE(zip.createStreamForEntry(zip.getEntry("full", false)), nullptr);
}

TEST_F(ZipFileTest, TypedReadsAreLittleEndian)
{
    // Stored and compressed entries must read the same, including positions and seeking.
    for (int compression : {0, 9})
    {
        SCOPED_TRACE(compression);
        ZipFile zip(writeArchive({bytesEntry("s", {0x41, 0x42, 0x00, 0x43}, compression),
                                  bytesEntry("i", {0x04, 0x00, 0x00, 0x10, 0x00, 0x00, 0x80, 0x3f, 0x02, 0x07,
                                                   0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80},
                                             compression)},
                                 "typed" + std::to_string(compression) + ".zip"));
        auto s = zip.createStreamForEntry("s", false);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getTotalLength(), 4);
        EXPECT_EQ(s->readString(), "AB");
        // The string takes its two characters and the terminating zero, which leaves 0x43 as the
        // next byte.
        EXPECT_EQ(s->getPosition(), 3);
        EXPECT_EQ(s->getNumBytesRemaining(), 1);
        EXPECT_EQ(s->readByte(), 0x43);
        EXPECT_TRUE(s->isExhausted());

        auto i = zip.createStreamForEntry("i", false);
        ASSERT_NE(i, nullptr);
        // The lowest byte comes first: 04 00 00 10 becomes 0x10000004, and 00 00 80 3f becomes the
        // float 1.0.
        EXPECT_EQ(i->readInt(), 0x10000004);
        EXPECT_FLOAT_EQ(i->readFloat(), 1.0f);
        // The byte is 2: any value other than zero reads as true.
        EXPECT_TRUE(i->readBool());
        EXPECT_EQ(i->readByte(), 7);
        // eight bytes: 1 and the sign bit in the last byte
        EXPECT_EQ(static_cast<uint64_t>(i->readInt64()), 0x8000000000000001ull);
        // past the end: zeros
        EXPECT_EQ(i->readInt(), 0);
        EXPECT_EQ(i->readDouble(), 0.0);
        EXPECT_TRUE(i->readString().empty());
        EXPECT_TRUE(i->isExhausted());
        EXPECT_EQ(i->getNumBytesRemaining(), 0);

        // Seeking back works after the end was reached.
        EXPECT_TRUE(i->setPosition(4));
        i->skipNextBytes(6);
        EXPECT_EQ(i->getPosition(), 10);
        i->skipNextBytes(1000);
        // The entry has 4 + 4 + 1 + 1 + 8 = 18 bytes, and skipping further stops at its end.
        EXPECT_EQ(i->getPosition(), 18);
    }
}

TEST_F(ZipFileTest, LinesAndWholeText)
{
    ZipFile zip(writeArchive({gen::textEntry("t", "one\r\ntwo\nthree")}));
    auto t = zip.createStreamForEntry("t", false);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->readNextLine(), "one");
    EXPECT_EQ(t->readNextLine(), "two");
    // Reading the whole text starts at the current position, so the two lines already taken are
    // not returned again.
    EXPECT_EQ(t->readEntireStreamAsString(), "three");
    EXPECT_EQ(t->readNextLine(), "");
}

TEST_F(ZipFileTest, StreamWithoutSourceAnswersZeros)
{
    // A default-constructed stream has no entry behind it; each call must still return, and
    // seeking reports failure.
    ZipFile::ZipStream s;
    char buffer[4] = {1, 2, 3, 4};
    EXPECT_EQ(s.getTotalLength(), 0);
    EXPECT_EQ(s.getNumBytesRemaining(), 0);
    EXPECT_TRUE(s.isExhausted());
    EXPECT_EQ(s.getPosition(), 0);
    EXPECT_FALSE(s.setPosition(2));
    s.skipNextBytes(3);
    EXPECT_EQ(s.read(buffer, 4), 0);
    EXPECT_FALSE(s.readBool());
    EXPECT_EQ(s.readByte(), 0);
    EXPECT_EQ(s.readInt(), 0);
    EXPECT_EQ(s.readInt64(), 0);
    EXPECT_EQ(s.readFloat(), 0.0f);
    EXPECT_EQ(s.readDouble(), 0.0);
    EXPECT_TRUE(s.readString().empty());
    EXPECT_TRUE(s.readNextLine().empty());
    EXPECT_TRUE(s.readEntireStreamAsString().empty());
}

TEST_F(ZipFileTest, EntrySizeIsCappedAndNeverExceeded)
{
    // More than the cap: refused before anything is buffered.
    gen::OrvEntry big;
    big.name = "big";
    // One byte above the limit, filled with zeros so that it compresses well.
    big.data.setSize(static_cast<size_t>(ZipFile::maxEntrySize) + 1, true);
    auto archive = gen::buildArchive({big, gen::textEntry("small", std::string(5000, 'x'))});
    ASSERT_TRUE(gen::writeBytes(temp.file("bomb.zip"), archive));
    {
        ZipFile zip(temp.path("bomb.zip"));
        // The size is still reported as it stands in the directory; the limit applies only when a
        // stream is opened.
        EXPECT_EQ(zip.getEntry("big", false).uncompressedSize, ZipFile::maxEntrySize + 1);
        EXPECT_EQ(zip.createStreamForEntry("big", false), nullptr);
    }

    // A directory that understates the size: the reader stops at the stated size.
    ASSERT_TRUE(gen::patchUncompressedSize(archive, "small", 10));
    ASSERT_TRUE(gen::writeBytes(temp.file("lying.zip"), archive));
    {
        ZipFile zip(temp.path("lying.zip"));
        auto s = zip.createStreamForEntry("small", false);
        ASSERT_NE(s, nullptr);
        // The entry really holds 5000 characters, but only the stated 10 are delivered.
        EXPECT_EQ(s->readEntireStreamAsString(), std::string(10, 'x'));
        EXPECT_TRUE(s->isExhausted());
    }

    // A directory that claims 4 GiB for a small entry.
    ASSERT_TRUE(gen::patchUncompressedSize(archive, "small", 0xFFFFFFF0u));
    ASSERT_TRUE(gen::writeBytes(temp.file("huge.zip"), archive));
    // The stated size alone leads to the refusal, however little data the entry really holds.
    EXPECT_EQ(ZipFile(temp.path("huge.zip")).createStreamForEntry("small", false), nullptr);
}
