// libFuzzer entry point for the loudspeaker data-file reader.
//
// An input that starts like a zip archive ("PK\3\4") is loaded as the data file
// itself. Any other input is split at the separator "\n--orv--\n" into up to four
// parts: "Main.xml", the binary model entry "m.spm" and the beam EQ entries
// "spread.xml" and "spiral.xml", which are stored uncompressed in an archive and
// loaded. Every outcome must be a model or a refusal; anything else is a bug.

#include "acoustics/loudspeakers/LoudspeakerFile.h"
#include "acoustics/loudspeakers/LoudspeakerImpl.h"

#include "tests/acoustics/fixtures/OrvFixture.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

const std::string kSeparator = "\n--orv--\n";

std::vector<orvale::orvgen::OrvEntry> splitEntries(const uint8_t* data, size_t size)
{
    static const char* names[] = {"Main.xml", "m.spm", "spread.xml", "spiral.xml"};
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<orvale::orvgen::OrvEntry> entries;
    size_t start = 0;
    for (size_t part = 0; part < 4; ++part)
    {
        size_t end = part == 3 ? std::string::npos : input.find(kSeparator, start);
        const std::string text = input.substr(start, end == std::string::npos ? std::string::npos : end - start);
        entries.push_back(orvale::orvgen::textEntry(names[part], text, 0));
        if (end == std::string::npos)
            break;
        start = end + kSeparator.size();
    }
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const juce::File file = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                       .getChildFile("orvfuzz_" + juce::String(juce::Time::currentTimeMillis()) + ".orv");
    juce::MemoryBlock archive;
    if (size >= 4 && std::memcmp(data, "PK\3\4", 4) == 0)
        archive = juce::MemoryBlock(data, size);
    else
        archive = orvale::orvgen::buildArchive(splitEntries(data, size));
    if (!orvale::orvgen::writeBytes(file, archive))
        return 0;

    std::string reason;
    try
    {
        auto model = orvale::acoustics::LoudspeakerFile::load(file.getFullPathName().toStdString(), &reason);
        if (!model && reason.empty())
            __builtin_trap(); // a refusal must give its reason
    }
    catch (const std::exception&)
    {
        // A refusal by exception (invalid dxf type, invalid connection angle ...).
    }
    return 0;
}
