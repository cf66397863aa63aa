/*
 * Checks the readers that take strings, boxes, vectors, point lists and floats from a binary
 * entry. Each fixture test writes little-endian bytes, packs them as one archive entry and reads
 * them back in the same order, so every read depends on the position the previous one left. Data
 * that is too short raises SpmFormatError, while a null stream gives zeros or empty values.
 */
#include "acoustics/loudspeakers/SpmFields.h"

#include "tests/acoustics/fixtures/LittleEndianWriter.h"
#include "tests/acoustics/fixtures/OrvFixture.h"
#include "tests/acoustics/fixtures/TempFolder.h"

#include <gtest/gtest.h>

using namespace orvale::acoustics;
namespace gen = orvale::orvgen;

namespace {

// Opens the bytes as the one entry of an archive.
class SpmFieldsTest : public ::testing::Test
{
protected:
    // The returned pointer stays owned by the fixture and is valid until the next call, which
    // replaces both the archive and the stream. The counter gives each archive its own file name.
    ZipFile::ZipStream* open(const gen::LittleEndianWriter& bytes)
    {
        gen::OrvEntry entry;
        entry.name = "e";
        entry.data = bytes.data();
        const auto name = "f" + std::to_string(m_count++) + ".zip";
        EXPECT_TRUE(gen::writeArchive(m_temp.file(name), {entry}));
        m_zip = std::make_unique<ZipFile>(m_temp.path(name));
        m_stream = m_zip->createStreamForEntry("e", false);
        return m_stream.get();
    }

private:
    // Declared first so that it is destroyed last, after the stream and the archive that use its
    // files.
    gen::TempFolder m_temp;
    int m_count = 0;
    std::unique_ptr<ZipFile> m_zip;
    std::unique_ptr<ZipFile::ZipStream> m_stream;
};

} // namespace

TEST_F(SpmFieldsTest, StringsStopAtTheirFirstZeroAndConsumeTheirLength)
{
    gen::LittleEndianWriter w;
    w.strWithLength(4, std::string("AB\0C", 4));
    w.u32(0xFFFFFFFFu); // reads no bytes
    w.str("");
    w.str("xyz");
    auto* s = open(w);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(readString(s), "AB");
    // Four length bytes plus the four stated bytes, even though the text ends after two.
    EXPECT_EQ(s->getPosition(), 8);
    EXPECT_EQ(readString(s), "");
    // Only the length field itself was consumed: 8 + 4 = 12.
    EXPECT_EQ(s->getPosition(), 12);
    EXPECT_EQ(readString(s), "");
    EXPECT_EQ(readString(s), "xyz");
    EXPECT_THROW(readString(s), SpmFormatError);
}

TEST_F(SpmFieldsTest, CompoundFields)
{
    gen::LittleEndianWriter w;
    w.box(1, -2, 3, -1, 2, 0);
    w.poly({1, 2, 3, 4, 5, 6});
    w.poly({});
    w.f32s({0.5f, 0.25f, -1});
    auto* s = open(w);
    ASSERT_NE(s, nullptr);
    // The corners were written with x and z in descending order; the reader sorts each axis into
    // minimum and maximum.
    EXPECT_EQ(readCube(s), orvale::math::BBox(-1, -2, 0, 1, 2, 3));
    const auto poly = readPoly3(s);
    ASSERT_EQ(poly.size(), 6u);
    EXPECT_EQ(poly[5], 6.0);
    EXPECT_EQ(readPoly3(s).size(), 0u);
    EXPECT_EQ(readVec3(s), orvale::math::Vec3(0.5, 0.25, -1));
    EXPECT_TRUE(s->isExhausted());
}

TEST_F(SpmFieldsTest, ShortEntryOrHugeCountFailsBeforeAllocating)
{
    gen::LittleEndianWriter w;
    w.f32s({1, 2, 3});
    w.i32(0x7FFFFFFF); // a point count far beyond the entry
    w.zeros(5);
    auto* s = open(w);
    ASSERT_NE(s, nullptr);
    // The entry has 12 + 4 + 5 = 21 bytes and six floats need 24. The failed read must leave the
    // position alone, or the three floats could not be read afterwards.
    EXPECT_THROW(readFloats(s, 6), SpmFormatError);
    EXPECT_THROW(readFloats(s, 1ull << 40), SpmFormatError);
    EXPECT_EQ(readFloats(s, 3).size(), 3u);
    EXPECT_THROW(readPoly3(s), SpmFormatError);
    EXPECT_THROW(readDXFFace(s), SpmFormatError);
    // The point count has been consumed by now, so exactly five bytes are left.
    EXPECT_THROW(skipBytes(s, 6), SpmFormatError);
    EXPECT_NO_THROW(skipBytes(s, 5));
    EXPECT_THROW(readI32(s), SpmFormatError);
}

TEST(SpmFields, WithoutAStreamReadersGiveZeros)
{
    EXPECT_EQ(readString(nullptr), "");
    EXPECT_TRUE(readCube(nullptr).IsEmpty());
    EXPECT_EQ(readVec3(nullptr), orvale::math::Vec3());
    const auto poly = readPoly3(nullptr);
    ASSERT_EQ(poly.size(), 9u);
    EXPECT_EQ(poly[8], 0.0);
    EXPECT_EQ(readDXFFace(nullptr).size(), 4u);
    EXPECT_EQ(readFloats(nullptr, 3).size(), 3u);
    EXPECT_EQ(getFloats(0).size(), 0u);
    EXPECT_EQ(getFloats(28)[27], 0.0);
}
