/*
 * Decodes the fields of a binary model entry from a sequential stream. Integers, floats and string
 * bytes pass through readExact, which checks the stated length first and then the number of bytes
 * delivered; vectors, boxes and faces are built from those readers. Each call advances the stream,
 * so callers must read fields in the order in which the entry stores them. After an SpmFormatError
 * the stream may stand in the middle of a field.
 */
#include "acoustics/loudspeakers/SpmFields.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>

namespace orvale::acoustics {

void requireBytes(ZipFile::ZipStream* stream, std::uint64_t count)
{
    if (stream == nullptr)
        return;
    // getNumBytesRemaining is clamped at zero, so the cast cannot turn a negative value into a
    // huge one.
    const auto left = static_cast<std::uint64_t>(stream->getNumBytesRemaining());
    if (count > left)
        throw SpmFormatError("Binary model entry is truncated");
}

namespace {

[[noreturn]] void truncated()
{
    throw SpmFormatError("Binary model entry is truncated");
}

// Reads exactly count bytes. The entry's stated length may exceed its real data, so the
// bytes actually delivered are checked as well.
void readExact(ZipFile::ZipStream* stream, void* destination, std::uint32_t count)
{
    // The stream must not be null here: requireBytes lets null pass, but the read below
    // dereferences it.
    requireBytes(stream, count);
    if (stream->read(destination, count) != static_cast<int>(count))
        truncated();
}

float floatFromBytes(const std::uint8_t* bytes)
{
    // Assembling the bits by byte order gives the same value on any host: 00 00 80 3F becomes
    // 0x3F800000, which is 1.0.
    const std::uint32_t bits = juce::ByteOrder::littleEndianInt(bytes);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

} // namespace

std::int32_t readI32(ZipFile::ZipStream* stream)
{
    if (stream == nullptr)
        return 0;
    std::uint8_t bytes[4];
    readExact(stream, bytes, 4);
    return static_cast<std::int32_t>(juce::ByteOrder::littleEndianInt(bytes));
}

std::uint32_t readU32(ZipFile::ZipStream* stream)
{
    // The bit pattern survives the signed step: FF FF FF FF is read as -1 and converts back to
    // 0xFFFFFFFF, the value readString tests for.
    return static_cast<std::uint32_t>(readI32(stream));
}

double readF32(ZipFile::ZipStream* stream)
{
    if (stream == nullptr)
        return 0.0;
    std::uint8_t bytes[4];
    readExact(stream, bytes, 4);
    return static_cast<double>(floatFromBytes(bytes));
}

void skipBytes(ZipFile::ZipStream* stream, std::uint64_t count)
{
    if (stream == nullptr || count == 0)
        return;
    requireBytes(stream, count);
    // skipNextBytes reports nothing, so a short skip shows only in the change of position.
    const std::int64_t before = stream->getPosition();
    stream->skipNextBytes(count);
    if (static_cast<std::uint64_t>(stream->getPosition() - before) != count)
        truncated();
}

std::string readString(ZipFile::ZipStream* stream)
{
    if (stream == nullptr)
        return {};
    const std::uint32_t length = readU32(stream);
    if (length == 0 || length == 0xFFFFFFFFu)
        return {};
    // Checked before the string is allocated, so a damaged length cannot request gigabytes.
    requireBytes(stream, length);
    std::string bytes(length, '\0');
    readExact(stream, bytes.data(), length);
    // All length bytes have been consumed by now, so the next field lines up even when the text
    // ends early at a zero.
    bytes.resize(std::strlen(bytes.c_str()));
    return bytes;
}

math::BBox readCube(ZipFile::ZipStream* stream)
{
    const math::Vec3 a = readVec3(stream);
    const math::Vec3 b = readVec3(stream);
    return math::BBox(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z), std::max(a.x, b.x),
                      std::max(a.y, b.y), std::max(a.z, b.z));
}

math::Vec3 readVec3(ZipFile::ZipStream* stream)
{
    if (stream == nullptr)
        return {};
    requireBytes(stream, 12);
    // Read into locals because the evaluation order of function arguments is unspecified, which
    // could swap the components.
    const double x = readF32(stream);
    const double y = readF32(stream);
    const double z = readF32(stream);
    return math::Vec3(x, y, z);
}

MemoryBlock<double> readPoly3(ZipFile::ZipStream* stream)
{
    if (stream == nullptr)
        return MemoryBlock<double>(9);
    const std::int32_t n = readI32(stream);
    if (n <= 0)
        return {};
    // Widened before multiplying, since 3 * n can exceed 32 bits; n = 2 reads 6 floats.
    return readFloats(stream, 3ull * static_cast<std::uint64_t>(n));
}

std::vector<math::Vec3> readDXFFace(ZipFile::ZipStream* stream)
{
    // Four corners of 12 bytes each, checked together so that a truncated face fails before its
    // first corner.
    requireBytes(stream, 48);
    std::vector<math::Vec3> corners;
    corners.reserve(4);
    for (int i = 0; i < 4; ++i)
        corners.push_back(readVec3(stream));
    return corners;
}

MemoryBlock<double> readFloats(ZipFile::ZipStream* stream, std::uint64_t count)
{
    if (stream == nullptr || count == 0)
        return getFloats(count);
    // Checked before the block is allocated: the count must fit in what is left.
    if (count > static_cast<std::uint64_t>(stream->getNumBytesRemaining()) / 4)
        throw SpmFormatError("Binary model entry is truncated");
    MemoryBlock<double> values(static_cast<std::size_t>(count));
    std::uint8_t chunk[4096];
    std::size_t done = 0;
    while (done < values.size())
    {
        // A chunk holds 1024 floats, so 2500 values are read as 1024, 1024 and 452.
        const std::size_t n = std::min<std::size_t>(values.size() - done, sizeof(chunk) / 4);
        readExact(stream, chunk, static_cast<std::uint32_t>(n * 4));
        for (std::size_t i = 0; i < n; ++i)
            values[done + i] = static_cast<double>(floatFromBytes(chunk + 4 * i));
        done += n;
    }
    return values;
}

MemoryBlock<double> getFloats(std::uint64_t count)
{
    return MemoryBlock<double>(static_cast<std::size_t>(count));
}

} // namespace orvale::acoustics
