#pragma once

#include "acoustics/core/MemoryBlock.h"
#include "acoustics/loudspeakers/ZipFile.h"
#include "acoustics/math/Geometry.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// Field readers of the binary model entry of a loudspeaker data file. All fields are
// little-endian. Every read is checked against the bytes left in the entry before
// anything is read or allocated: an entry that ends inside a field raises
// SpmFormatError, which the model reader turns into a failed load. Without a stream
// the readers return zeros.
namespace orvale::acoustics {

/// A binary model entry that is truncated or inconsistent.
class SpmFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// Raises SpmFormatError unless the stream has at least count bytes left.
void requireBytes(ZipFile::ZipStream* stream, std::uint64_t count);

std::int32_t readI32(ZipFile::ZipStream* stream);
std::uint32_t readU32(ZipFile::ZipStream* stream);
/// An IEEE single widened to double.
double readF32(ZipFile::ZipStream* stream);
void skipBytes(ZipFile::ZipStream* stream, std::uint64_t count);

/// str: a u32 length L and L bytes; the value is the bytes before the first zero among
/// them. L = 0xFFFFFFFF reads no bytes and gives an empty string.
std::string readString(ZipFile::ZipStream* stream);
/// box: six floats x1 y1 z1 x2 y2 z2, sorted into minimum and maximum per axis.
math::BBox readCube(ZipFile::ZipStream* stream);
/// Three floats.
math::Vec3 readVec3(ZipFile::ZipStream* stream);
/// poly: an i32 n and 3·n floats (nothing for n <= 0); nine zeros without a stream.
MemoryBlock<double> readPoly3(ZipFile::ZipStream* stream);
/// Four corners of three floats each.
std::vector<math::Vec3> readDXFFace(ZipFile::ZipStream* stream);
/// count floats.
MemoryBlock<double> readFloats(ZipFile::ZipStream* stream, std::uint64_t count);
/// count zeros.
MemoryBlock<double> getFloats(std::uint64_t count);

} // namespace orvale::acoustics
