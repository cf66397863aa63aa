#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace orvale {
namespace acoustics {

// Read-only access to one zip archive (the loudspeaker data files). Missing
// archives, entries and streams give empty results, never errors.
class ZipFile
{
public:
    // Largest uncompressed entry that is ever buffered; larger entries cannot be opened.
    static constexpr int64_t maxEntrySize = 64 * 1024 * 1024;

    struct ZipEntry
    {
        std::string fileName;       // path inside the archive, "/" separated, UTF-8
        int64_t uncompressedSize = 0;
        int64_t fileTime = 0;       // milliseconds since 1 January 1970
    };

    // A buffered reader of one entry with little-endian typed reads. Reads past the
    // end give zeros; a stream-less object answers every read with zero or empty.
    class ZipStream
    {
    public:
        class Impl;

        ZipStream();
        explicit ZipStream(std::unique_ptr<Impl> impl);
        ~ZipStream();
        ZipStream(const ZipStream&) = delete;
        ZipStream& operator=(const ZipStream&) = delete;

        int64_t getTotalLength();
        int64_t getNumBytesRemaining();
        bool isExhausted();
        int64_t getPosition();
        bool setPosition(uint64_t position);
        void skipNextBytes(uint64_t count);
        int read(void* buffer, uint32_t count);
        bool readBool();
        int8_t readByte();
        int32_t readInt();
        int64_t readInt64();
        float readFloat();
        double readDouble();
        std::string readString();
        std::string readNextLine();
        std::string readEntireStreamAsString();

    private:
        std::unique_ptr<Impl> m_impl;
    };

    explicit ZipFile(const std::string& path);
    ~ZipFile();
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    const std::string& getPath() const;
    int getNumEntries() const;
    ZipEntry getEntry(uint32_t index) const;
    ZipEntry getEntry(const std::string& name, bool ignoreCase) const;

    std::unique_ptr<ZipStream> createStreamForEntry(uint32_t index);
    std::unique_ptr<ZipStream> createStreamForEntry(const ZipEntry& entry);
    std::unique_ptr<ZipStream> createStreamForEntry(const std::string& name, bool ignoreCase);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace acoustics
} // namespace orvale
