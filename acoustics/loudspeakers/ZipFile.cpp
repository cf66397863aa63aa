/*
 * Opens a zip archive through JUCE and hands out its entries as buffered streams. Lookups by index
 * or name produce a ZipEntry, and opening a stream searches the archive again for that entry. A
 * failed lookup yields a default ZipEntry, which the opening step refuses with a null pointer, so
 * callers need to test only the final result. ZipStream forwards each call to its Impl, whose read
 * stops at the entry's stated length.
 */
#include "acoustics/loudspeakers/ZipFile.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <limits>

namespace orvale {
namespace acoustics {

// The whole decompressed entry is buffered at once. Reads never go beyond the
// entry's stated length, even when a damaged compressed stream would give more.
class ZipFile::ZipStream::Impl : public juce::BufferedInputStream
{
public:
    // The true hands entryStream to the base class, which deletes it; the caller must give up
    // ownership.
    Impl(juce::InputStream* entryStream, int bufferSize)
        : juce::BufferedInputStream(entryStream, bufferSize, true)
    {
    }

    int read(void* destBuffer, int maxBytesToRead) override
    {
        if (destBuffer == nullptr || maxBytesToRead <= 0)
            return 0;
        // With a stated length of 100 and the position at 96, a request for 10 bytes is cut to 4.
        // An unknown length, reported as negative, reads nothing.
        const juce::int64 left = getTotalLength() - getPosition();
        if (left <= 0)
            return 0;
        const int count = static_cast<int>(std::min<juce::int64>(left, maxBytesToRead));
        return juce::BufferedInputStream::read(destBuffer, count);
    }

    bool isExhausted() override
    {
        // The second test catches data that runs out before the stated length is reached.
        return getPosition() >= getTotalLength() || juce::BufferedInputStream::isExhausted();
    }

    // The base class scans its buffer directly; go through the bounded read instead.
    juce::String readString() override
    {
        return juce::InputStream::readString();
    }
};

ZipFile::ZipStream::ZipStream() = default;

ZipFile::ZipStream::ZipStream(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

// Defined here because unique_ptr needs the complete Impl type to delete it, and the header only
// declares it.
ZipFile::ZipStream::~ZipStream() = default;

int64_t ZipFile::ZipStream::getTotalLength()
{
    if (!m_impl)
        return 0;
    return std::max<int64_t>(0, m_impl->getTotalLength());
}

int64_t ZipFile::ZipStream::getNumBytesRemaining()
{
    if (!m_impl)
        return 0;
    // The clamp covers a negative total length; requireBytes casts this result to unsigned and
    // depends on it.
    return std::max<int64_t>(0, m_impl->getTotalLength() - m_impl->getPosition());
}

bool ZipFile::ZipStream::isExhausted()
{
    return !m_impl || m_impl->isExhausted();
}

int64_t ZipFile::ZipStream::getPosition()
{
    return m_impl ? m_impl->getPosition() : 0;
}

bool ZipFile::ZipStream::setPosition(uint64_t position)
{
    if (!m_impl)
        return false;
    // A position above the signed maximum would turn negative in the cast, so it is limited first.
    const auto limit = static_cast<uint64_t>(std::numeric_limits<juce::int64>::max());
    return m_impl->setPosition(static_cast<juce::int64>(std::min(position, limit)));
}

void ZipFile::ZipStream::skipNextBytes(uint64_t count)
{
    if (!m_impl)
        return;
    // Read rather than seek so that a short entry stops the skip at its real end;
    // a read that yields nothing ends the loop even if the stream does not know it.
    char scratch[4096];
    while (count > 0)
    {
        // A skip of 10000 bytes runs as 4096, 4096 and 1808.
        const int chunk = static_cast<int>(std::min<uint64_t>(count, sizeof(scratch)));
        const int got = m_impl->read(scratch, chunk);
        if (got <= 0)
            break;
        count -= static_cast<uint64_t>(got);
    }
}

int ZipFile::ZipStream::read(void* buffer, uint32_t count)
{
    if (!m_impl || buffer == nullptr || count == 0)
        return 0;
    // The result may be smaller than count, so callers must compare the two, as readExact does.
    const auto limited = static_cast<int>(std::min<uint32_t>(count, static_cast<uint32_t>(std::numeric_limits<int>::max())));
    return std::max(0, m_impl->read(buffer, limited));
}

bool ZipFile::ZipStream::readBool()
{
    return m_impl ? m_impl->readBool() : false;
}

int8_t ZipFile::ZipStream::readByte()
{
    return m_impl ? static_cast<int8_t>(m_impl->readByte()) : 0;
}

// Like the other typed numeric reads, this gives 0 when the data ends inside the value, which
// cannot be told from a stored 0. Use read and its returned count where that matters.
int32_t ZipFile::ZipStream::readInt()
{
    return m_impl ? m_impl->readInt() : 0;
}

int64_t ZipFile::ZipStream::readInt64()
{
    return m_impl ? m_impl->readInt64() : 0;
}

float ZipFile::ZipStream::readFloat()
{
    return m_impl ? m_impl->readFloat() : 0.0f;
}

double ZipFile::ZipStream::readDouble()
{
    return m_impl ? m_impl->readDouble() : 0.0;
}

std::string ZipFile::ZipStream::readString()
{
    return m_impl ? m_impl->readString().toStdString() : std::string();
}

std::string ZipFile::ZipStream::readNextLine()
{
    return m_impl ? m_impl->readNextLine().toStdString() : std::string();
}

std::string ZipFile::ZipStream::readEntireStreamAsString()
{
    return m_impl ? m_impl->readEntireStreamAsString().toStdString() : std::string();
}

//==============================================================================
namespace {

juce::File fileFromPath(const std::string& path)
{
    // Without this test an empty path would resolve to the working directory itself.
    if (path.empty())
        return {};
    const auto text = juce::String::fromUTF8(path.c_str());
    // juce::File expects an absolute path, so relative ones are resolved against the working
    // directory explicitly.
    if (juce::File::isAbsolutePath(text))
        return juce::File(text);
    return juce::File::getCurrentWorkingDirectory().getChildFile(text);
}

ZipFile::ZipEntry toEntry(const juce::ZipFile::ZipEntry* entry)
{
    // A null entry leaves the defaults, whose size of 0 and empty name make createStreamForEntry
    // refuse it.
    ZipFile::ZipEntry result;
    if (entry != nullptr)
    {
        result.fileName = entry->filename.toStdString();
        result.uncompressedSize = entry->uncompressedSize;
        result.fileTime = entry->fileTime.toMilliseconds();
    }
    return result;
}

} // namespace

// Keeps the JUCE archive type out of the header. The path stays as the caller wrote it, while the
// archive opens the resolved file.
struct ZipFile::Impl
{
    explicit Impl(const std::string& p)
        : path(p), archive(fileFromPath(p))
    {
    }

    std::string path;
    juce::ZipFile archive;
};

ZipFile::ZipFile(const std::string& path)
    : m_impl(std::make_unique<Impl>(path))
{
}

ZipFile::~ZipFile() = default;

const std::string& ZipFile::getPath() const
{
    // Static because the function returns a reference, which must stay valid after the call.
    static const std::string none;
    return m_impl ? m_impl->path : none;
}

int ZipFile::getNumEntries() const
{
    return m_impl ? m_impl->archive.getNumEntries() : 0;
}

ZipFile::ZipEntry ZipFile::getEntry(uint32_t index) const
{
    // Compared as unsigned before the cast to int, so an index above the int range is rejected
    // instead of turning negative.
    if (!m_impl || index >= static_cast<uint32_t>(m_impl->archive.getNumEntries()))
        return {};
    return toEntry(m_impl->archive.getEntry(static_cast<int>(index)));
}

ZipFile::ZipEntry ZipFile::getEntry(const std::string& name, bool ignoreCase) const
{
    if (!m_impl)
        return {};
    return toEntry(m_impl->archive.getEntry(juce::String::fromUTF8(name.c_str()), ignoreCase));
}

std::unique_ptr<ZipFile::ZipStream> ZipFile::createStreamForEntry(uint32_t index)
{
    return createStreamForEntry(getEntry(index));
}

std::unique_ptr<ZipFile::ZipStream> ZipFile::createStreamForEntry(const std::string& name, bool ignoreCase)
{
    return createStreamForEntry(getEntry(name, ignoreCase));
}

std::unique_ptr<ZipFile::ZipStream> ZipFile::createStreamForEntry(const ZipEntry& entry)
{
    // Besides default entries, this turns away empty files and entries whose time is at or before
    // 1 January 1970.
    if (!m_impl || entry.uncompressedSize <= 0 || entry.fileTime <= 0 || entry.fileName.empty())
        return nullptr;
    // Refuse oversized entries before anything is buffered.
    if (entry.uncompressedSize > maxEntrySize)
        return nullptr;

    auto& archive = m_impl->archive;
    // A ZipEntry carries no index, while JUCE opens by index, so the entry is found again by size,
    // time and name. If several entries agree in all three, the first is opened; an entry matching
    // none gives null.
    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        const auto candidate = toEntry(archive.getEntry(i));
        if (candidate.uncompressedSize != entry.uncompressedSize || candidate.fileTime != entry.fileTime
            || candidate.fileName != entry.fileName)
            continue;

        std::unique_ptr<juce::InputStream> source(archive.createStreamForEntry(i));
        if (!source)
            return nullptr;
        // A stored entry reports its stored size, which may disagree with the
        // directory's uncompressed size: apply the cap to it as well.
        const juce::int64 total = source->getTotalLength();
        if (total > maxEntrySize)
            return nullptr;
        // The buffer spans the whole entry. The cap above keeps the length within int, and the
        // minimum of 1 covers a length of zero or an unknown, negative one.
        const int bufferSize = static_cast<int>(std::max<juce::int64>(1, total));
        auto impl = std::make_unique<ZipStream::Impl>(source.release(), bufferSize);
        return std::make_unique<ZipStream>(std::move(impl));
    }
    return nullptr;
}

} // namespace acoustics
} // namespace orvale
