/*
 * Turns one data file, a zip archive, into a LoudspeakerImpl. load opens Main.xml, checks and
 * parses its text, and takes names and the bill of materials from it; then readSPM fills drivers
 * and drawing from the binary entry, and readBeams and readConnections add the rest. The order
 * matters, as later steps fill or use what earlier ones left. Binary fields are read in sequence
 * from one stream, with record counts compared to the bytes left. Failure shows either as a null
 * result with a reason or as an exception, so callers must handle both.
 */
#include "acoustics/loudspeakers/LoudspeakerFile.h"

#include "acoustics/beams/EQDataSpread.h"
#include "acoustics/beams/EQSpiral.h"
#include "acoustics/core/FrequencyMask.h"
#include "acoustics/core/Orientation.h"
#include "acoustics/loudspeakers/LoudspeakerImpl.h"
#include "acoustics/loudspeakers/Polar.h"
#include "acoustics/loudspeakers/SpmFields.h"
#include "acoustics/math/MathUtil.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace orvale::acoustics {

namespace {

// Version thresholds, compared with >=, so a later version is read with the fields of the earlier
// ones too. The header, each directivity record and each transformer record carry a version of
// their own.
constexpr std::uint32_t kV4 = 0x10000004;
constexpr std::uint32_t kV5 = 0x10000005;
constexpr std::uint32_t kV6 = 0x10000006;
constexpr std::uint32_t kV7 = 0x10000007;
constexpr std::uint32_t kTransformerV1 = 0x10000001;
// Length of each per-band table; it must stay at most 32, since the derived frequency mask keeps
// one bit per band in 32 bits.
constexpr unsigned kBands = 28;

// Smallest number of bytes of one record, to check stored counts against the entry.
constexpr std::uint64_t kMinTransformerRecord = 4 + 4 + 4 + 4;
// Comes to 872 bytes: 88 for the fixed fields and the strings, taken at 4 bytes each, plus 784 for
// seven tables of 28 floats. The directivity grid is left out because its size depends on the
// resolution, and so are the fields that only some versions have.
constexpr std::uint64_t kMinPolarRecord = 4 + 4 + 4 + 4 + 4 + 24 + 4 + 4 + 12 + 4 + 12 + 4 + 4 + 7 * kBands * 4;
constexpr std::uint64_t kMinTransducerRecord = 4 + 4 + 7 * 4 + 4 + 4;
constexpr std::uint64_t kMinEntityRecord = 4;

// Deeper element nesting than any data file needs; refused before parsing, since the
// parser and the element searches recurse once per level.
constexpr int kMaxXmlDepth = 256;

// The first child with exactly this tag name (the XML library's own lookup ignores case).
const juce::XmlElement* child(const juce::XmlElement* parent, const char* tag)
{
    // A null parent gives null, so lookups can be nested, as in child(child(root, "Mechanical"),
    // "Connections"), without a test in between.
    if (parent == nullptr)
        return nullptr;
    for (auto* element = parent->getFirstChildElement(); element != nullptr; element = element->getNextElement())
        if (element->getTagName() == tag)
            return element;
    return nullptr;
}

juce::String text(const juce::XmlElement* element)
{
    return element != nullptr ? element->getAllSubText() : juce::String();
}

// All bytes of an entry up to its first zero byte.
std::string entryText(ZipFile::ZipStream& stream)
{
    std::string bytes;
    char buffer[8192];
    for (;;)
    {
        const int got = stream.read(buffer, sizeof(buffer));
        if (got <= 0)
            break;
        // Cutting at the zero byte keeps the markup check, which goes by size, and JUCE's
        // zero-terminated strings looking at the same text.
        const void* zero = std::memchr(buffer, 0, static_cast<size_t>(got));
        if (zero != nullptr)
        {
            bytes.append(buffer, static_cast<size_t>(static_cast<const char*>(zero) - buffer));
            break;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    return bytes;
}

// Bytes with the top bit set belong to UTF-8 multi-byte sequences and count as name characters, so
// names outside ASCII pass.
bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ':' || c == '.'
           || (static_cast<unsigned char>(c) & 0x80) != 0;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The end of the reference ("&name;", "&#digits;" or "&#xhex;") that starts at i, or
// npos when none does.
size_t referenceEnd(const std::string& xml, size_t i)
{
    // i must point at the '&'. The test for accepted characters narrows as the prefix is read:
    // name characters by default, digits after '#', hex digits after "#x". For "&#x41;" at 0, j
    // stops on the ';' at 5 and 6 is returned; "&;" has nothing between and "&amp" has no ';', so
    // both give npos.
    const size_t n = xml.size();
    size_t j = i + 1;
    bool (*accepted)(char) = isNameChar;
    if (j < n && xml[j] == '#')
    {
        ++j;
        accepted = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
        if (j < n && xml[j] == 'x')
        {
            ++j;
            accepted = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
        }
    }
    const size_t start = j;
    while (j < n && accepted(xml[j]))
        ++j;
    return j > start && j < n && xml[j] == ';' ? j + 1 : std::string::npos;
}

// A linear check of the markup before the XML library sees the text: tags of a name and
// name="value" attributes, end tags of a name alone and matching their start tags,
// comments and CDATA sections terminated, processing instructions only outside the
// elements, no document type declaration, every '&' starting a reference, at most
// kMaxXmlDepth levels. The library's parser recurses once per level; it never ends on a
// processing instruction before text in an element, expands the entities of a document
// type without end or past its stack, and takes time growing with the square of the
// text on '&'s without their ';'. Where it would read a tag otherwise than this check
// does (an attribute value without quotes, a quoted '>' in an end tag, a ';' beyond a
// quote) it could meet these unseen. Text that passes this check is parsed by it in
// linear time.
bool markupIsSound(const std::string& xml, std::string& problem)
{
    std::vector<std::string> open;
    size_t i = 0;
    const size_t n = xml.size();
    // Leaves i just past the terminator; when there is none, i stays where it was and the caller
    // reports the problem.
    auto skipPast = [&](const char* terminator) {
        const size_t end = xml.find(terminator, i);
        if (end == std::string::npos)
            return false;
        i = end + std::strlen(terminator);
        return true;
    };
    auto skipBlanks = [&] {
        while (i < n && isBlank(xml[i]))
            ++i;
    };
    auto skipName = [&] {
        const size_t start = i;
        while (i < n && isNameChar(xml[i]))
            ++i;
        return xml.substr(start, i - start);
    };
    // Steps over the reference at i ('&').
    auto skipReference = [&] {
        // On failure i becomes npos and is no longer a usable index, so the caller must return at
        // once.
        i = referenceEnd(xml, i);
        return i != std::string::npos;
    };
    while (i < n)
    {
        if (xml[i] == '&')
        {
            if (!skipReference())
                return (problem = "an ampersand that starts no reference", false);
            continue;
        }
        if (xml[i] != '<')
        {
            ++i;
            continue;
        }
        // The order of these tests matters: "<!--" and "<![CDATA[" must be tried before the bare
        // "<!", which refuses whatever else starts that way, and the start tag comes last because
        // it takes any remaining '<'.
        if (xml.compare(i, 4, "<!--") == 0)
        {
            // Stepping over the whole opening first keeps "<!-->" from counting as closed by its
            // own dashes.
            i += 4;
            if (!skipPast("-->"))
                return (problem = "an unterminated comment", false);
        }
        else if (xml.compare(i, 9, "<![CDATA[") == 0)
        {
            i += 9;
            if (!skipPast("]]>"))
                return (problem = "an unterminated CDATA section", false);
        }
        else if (xml.compare(i, 2, "<?") == 0)
        {
            if (!open.empty())
                return (problem = "a processing instruction inside an element", false);
            i += 2;
            if (!skipPast("?>"))
                return (problem = "an unterminated processing instruction", false);
        }
        else if (xml.compare(i, 2, "<!") == 0)
        {
            return (problem = "a document type declaration", false);
        }
        else if (xml.compare(i, 2, "</") == 0)
        {
            i += 2;
            const std::string name = skipName();
            if (name.empty())
                return (problem = "a tag without a name", false);
            skipBlanks();
            if (i >= n || xml[i] == '<')
                return (problem = "a tag that is not closed", false);
            if (xml[i] != '>')
                return (problem = "a malformed end tag", false);
            ++i;
            if (open.empty() || open.back() != name)
                return (problem = "an end tag that does not match", false);
            open.pop_back();
        }
        else
        {
            ++i;
            std::string name = skipName();
            if (name.empty())
                return (problem = "a tag without a name", false);
            bool empty = false;
            for (;;)
            {
                skipBlanks();
                if (i >= n || xml[i] == '<')
                    return (problem = "a tag that is not closed", false);
                // A '/' without a '>' right after it falls through to the attribute code, where it
                // yields no name and is refused as malformed.
                if (xml[i] == '>' || xml.compare(i, 2, "/>") == 0)
                {
                    empty = xml[i] == '/';
                    i += empty ? 2 : 1;
                    break;
                }
                // name = "value" or name = 'value'
                const bool named = !skipName().empty();
                skipBlanks();
                const bool assigned = named && i < n && xml[i] == '=';
                if (assigned)
                    ++i;
                skipBlanks();
                if (!assigned || i >= n || (xml[i] != '"' && xml[i] != '\''))
                    return (problem = "a malformed attribute", false);
                // Remembers which quote opened the value, so the other kind may stand inside it:
                // in a="it's" the apostrophe is plain text. A '<' or '>' within the quotes is
                // passed over in the same way.
                const char quote = xml[i++];
                while (i < n && xml[i] != quote)
                {
                    if (xml[i] != '&')
                        ++i;
                    else if (!skipReference())
                        return (problem = "an ampersand that starts no reference", false);
                }
                if (i >= n)
                    return (problem = "a tag that is not closed", false);
                ++i;
            }
            if (!empty)
            {
                open.push_back(std::move(name));
                // The element just pushed is counted: level 256 passes and level 257 is refused.
                // An empty element such as <a/> is not pushed, so it adds no level.
                if (open.size() > static_cast<size_t>(kMaxXmlDepth))
                    return (problem = "elements nested too deeply", false);
            }
        }
    }
    if (!open.empty())
        return (problem = "an element that is not closed", false);
    return true;
}

// Parses one XML entry. Text that is not valid UTF-8 and unsound markup are refused
// first: the parser steps over multi-byte sequences without looking (and would read
// past the end of a broken one); see markupIsSound for the rest.
std::unique_ptr<juce::XmlElement> parseXml(const std::string& xml, const char* entry, std::string& reason)
{
    if (!juce::CharPointer_UTF8::isValidString(xml.c_str(), static_cast<int>(xml.size())))
    {
        reason = std::string(entry) + " is not valid UTF-8";
        return nullptr;
    }
    std::string problem;
    if (!markupIsSound(xml, problem))
    {
        reason = std::string(entry) + " is not well-formed XML: " + problem;
        return nullptr;
    }
    auto document = juce::XmlDocument::parse(juce::String::fromUTF8(xml.data(), static_cast<int>(xml.size())));
    if (document == nullptr)
        reason = std::string(entry) + " is not well-formed XML";
    return document;
}

// Why an entry could not be opened.
std::string unopenedReason(const ZipFile& archive, const std::string& name, const char* what)
{
    // Looks the entry up again just to word the message. An empty file name in the result stands
    // for an entry that was not found; one that is present and within the size limit is reported
    // as empty or unreadable.
    const auto entry = archive.getEntry(name, false);
    if (entry.fileName.empty())
        return std::string(what) + " missing";
    if (entry.uncompressedSize > ZipFile::maxEntrySize)
        return std::string(what) + " larger than 64 MiB";
    return std::string(what) + " empty or unreadable";
}

void setReason(std::string* reason, const std::string& text)
{
    if (reason != nullptr)
        *reason = text;
}

// qz(yaw) * qy(pitch) * qx(roll), normalised, as a rotation matrix.
math::Mat4 rotationFromAngles(double yaw, double pitch, double roll)
{
    // Quaternions take half angles. Each factor has just two non-zero parts, so the products below
    // leave out the zero terms. With column vectors roll acts first, then pitch, then yaw. A yaw
    // of 90 degrees alone gives w = z = 0.707 and x = y = 0, hence the rows (0 -1 0), (1 0 0), (0
    // 0 1), which turn the x axis onto y.
    const double cy = std::cos(yaw / 2), sy = std::sin(yaw / 2);
    const double cp = std::cos(pitch / 2), sp = std::sin(pitch / 2);
    const double cr = std::cos(roll / 2), sr = std::sin(roll / 2);
    // qz * qy
    const double w1 = cy * cp, x1 = -sy * sp, y1 = cy * sp, z1 = sy * cp;
    // (qz * qy) * qx
    double w = w1 * cr - x1 * sr;
    double x = w1 * sr + x1 * cr;
    double y = y1 * cr + z1 * sr;
    double z = z1 * cr - y1 * sr;
    // A product of unit quaternions has length 1 up to rounding; dividing by the norm removes that
    // error, since the matrix formula below holds for unit length.
    const double norm = std::sqrt(w * w + x * x + y * y + z * z);
    w /= norm;
    x /= norm;
    y /= norm;
    z /= norm;
    return math::Mat4(1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y), 0,
                      2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x), 0,
                      2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y), 0,
                      0, 0, 0, 1);
}

bool inRange(double value, double low, double high)
{
    return value >= low && value <= high; // false for NaN
}

// A stored count (0 or less: none), checked against the bytes left for its records.
std::uint32_t readCount(ZipFile::ZipStream* stream, std::uint64_t minRecordBytes, const char* what)
{
    const std::int32_t count = readI32(stream);
    if (count <= 0)
        return 0;
    const auto left = static_cast<std::uint64_t>(stream->getNumBytesRemaining());
    // Dividing the bytes left, instead of multiplying the count, cannot overflow. With 100 bytes
    // left and 16-byte records the limit is 6, so a count of 7 throws. Callers can then reserve by
    // the count, which is bounded by the size of the entry.
    if (static_cast<std::uint64_t>(count) > left / minRecordBytes)
        throw SpmFormatError(std::string("Binary model entry: ") + what + " count exceeds the entry");
    return static_cast<std::uint32_t>(count);
}

void skipString(ZipFile::ZipStream* stream)
{
    readString(stream);
}

void skipPoly(ZipFile::ZipStream* stream)
{
    const std::int32_t n = readI32(stream);
    // Each element takes 12 bytes, and a count of 0 or less has no data. The product is formed in
    // 64 bits, where 12 times the largest 32-bit count fits.
    if (n > 0)
        skipBytes(stream, 12ull * static_cast<std::uint64_t>(n));
}

// Header field 25: 4·a·b·c bytes when the product is positive, computed without overflow.
void skipBlock(ZipFile::ZipStream* stream, std::int32_t a, std::int32_t b, std::int32_t c)
{
    // Two 32-bit factors fit in 64 bits, but a third may not, so the sign of the full product is
    // found by comparing signs. A zero or negative product skips nothing. For -2, 3, -4 ab is -6
    // and c is -4: the signs agree, the product is 24 and 96 bytes are skipped.
    const std::int64_t ab = static_cast<std::int64_t>(a) * b;
    if (ab == 0 || c == 0 || (ab > 0) != (c > 0))
        return;
    const auto magnitudeAB = static_cast<std::uint64_t>(ab > 0 ? ab : -ab);
    // c is widened before it is negated, since the lowest 32-bit value has no positive counterpart
    // in 32 bits.
    const auto magnitudeC = static_cast<std::uint64_t>(c > 0 ? c : -static_cast<std::int64_t>(c));
    const auto left = static_cast<std::uint64_t>(stream->getNumBytesRemaining());
    // Tests whether the block fits in the bytes left without forming the product; only once this
    // has passed is the multiplication below known not to overflow.
    if (magnitudeAB > left / 4 / magnitudeC)
        throw SpmFormatError("Binary model entry: header block exceeds the entry");
    skipBytes(stream, 4 * magnitudeAB * magnitudeC);
}

std::shared_ptr<Polar> readPolar(ZipFile::ZipStream* s)
{
    // Fields are taken strictly in stored order, and those not kept are still stepped over, since
    // leaving one out would shift everything after it. The version decides which optional fields
    // exist; absent ones get substitutes, so the finished Polar has the same set of members
    // whatever its version.
    const std::uint32_t version = readU32(s);
    std::string firstText = readString(s);
    skipString(s);
    if (version >= kV4)
    {
        skipString(s);
        skipString(s);
    }
    skipString(s);
    const double resolution = readF32(s) * math::kDegToRad;
    // A resolution that is NaN or infinite gives no usable grid size, so it is refused before
    // anything is sized by it. This exception is not an SpmFormatError: readSPM lets it through
    // and it leaves load as an exception instead of a null result.
    if (!std::isfinite(resolution))
        throw std::invalid_argument("Invalid arguments Polar::ctor");
    auto polar = std::make_shared<Polar>(math::Angle(resolution), kBands);
    const std::uint64_t count = Polar::directivitySize(math::Angle(resolution), kBands);
    if (count == 0)
        throw SpmFormatError("Binary model entry: directivity grid too large");

    skipBytes(s, 24 + 4 + 4 + 12);
    const std::int32_t id = readI32(s);
    skipBytes(s, 12);
    std::string secondText = readString(s);
    skipBytes(s, 4);
    std::array<MemoryBlock<double>, 8> tables;
    for (int table = 0; table < 7; ++table)
        tables[table] = readFloats(s, kBands);
    MemoryBlock<double> levels = readFloats(s, count);
    MemoryBlock<double> delays;
    if (version >= kV5)
    {
        skipBytes(s, 16);
        // A stored flag says whether a delay table follows. Without one, as in older versions,
        // getFloats makes a block from the count alone and nothing more is taken from the stream.
        delays = readI32(s) != 0 ? readFloats(s, count) : getFloats(count);
    }
    else
    {
        delays = getFloats(count);
    }
    std::array<double, 3> extras{};
    if (version >= kV6)
    {
        for (auto& value : extras)
            value = readF32(s);
        tables[7] = readFloats(s, kBands);
    }
    else
    {
        tables[7] = getFloats(kBands);
    }
    std::uint32_t mask = 0;
    if (version >= kV7)
    {
        mask = readU32(s);
    }
    else
    {
        // Older records hold no mask, so one is derived from table 3: a band's bit is set when its
        // value is above 0. All 32 bits start set and the loop settles bits 0 to 27, so bits 28 to
        // 31 stay set. If band 0 alone is above 0, the mask is 0xF0000001.
        std::uint64_t derived = 0x00000000FFFFFFFFull;
        for (unsigned band = 0; band < kBands; ++band)
        {
            if (tables[3][band] > 0.0)
                derived |= (1ull << band);
            else
                derived &= ~(1ull << band);
        }
        mask = static_cast<std::uint32_t>(derived);
    }

    polar->polarId = id;
    polar->firstText = std::move(firstText);
    polar->secondText = std::move(secondText);
    polar->bandTables = std::move(tables);
    polar->extraValues = extras;
    polar->setFrequencyMask(FrequencyMask(mask));
    polar->setDirectivity(std::move(levels), std::move(delays));
    // A grid that was not taken (a value that is not finite) would fail every query later.
    if (!polar->hasDirectivity())
        throw SpmFormatError("Binary model entry: directivity data not finite");
    return polar;
}

} // namespace

// Climbs from the element to the root, then joins the path attributes from the root down, with '/'
// for any backslash. With "a" on the root and "b\c" on the element the result is "a/b/c/"; levels
// without the attribute add nothing, and no paths at all give an empty string, so a file name can
// be appended directly.
juce::String buildPath(const juce::XmlElement* root, const juce::XmlElement* element)
{
    if (root == nullptr || element == nullptr)
        return {};
    std::vector<const juce::XmlElement*> chain{element};
    for (auto* current = element; current != root;)
    {
        // JUCE elements hold no link to their parent, so each step searches down from root. That
        // search function is not const, hence the cast; nothing is modified.
        auto* parent = const_cast<juce::XmlElement*>(root)->findParentElementOf(current);
        if (parent == nullptr)
            break;
        chain.push_back(parent);
        current = parent;
    }
    juce::String path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        path += (*it)->getStringAttribute("path").replaceCharacter('\\', '/');
        if (path.isNotEmpty() && !path.endsWithChar('/'))
            path += "/";
    }
    return path;
}

std::shared_ptr<LoudspeakerImpl> LoudspeakerFile::load(const std::string& path, std::string* reason)
{
    ZipFile archive(path);
    auto mainStream = archive.createStreamForEntry("Main.xml", false);
    if (!mainStream)
    {
        setReason(reason, archive.getNumEntries() == 0 ? std::string("Not a readable zip archive")
                                                       : unopenedReason(archive, "Main.xml", "Main.xml"));
        return nullptr;
    }
    std::string parseReason;
    const auto document = parseXml(entryText(*mainStream), "Main.xml", parseReason);
    mainStream.reset();
    if (!document)
    {
        setReason(reason, parseReason);
        return nullptr;
    }
    const juce::XmlElement* root = document.get();
    if (root->getTagName() != "Root")
    {
        setReason(reason, "Main.xml root element is not Root");
        return nullptr;
    }

    auto loudspeaker = std::make_shared<LoudspeakerImpl>();

    // Info is read before the binary entry because readSPM fills in the name and description only
    // where they are still empty: the XML text wins.
    if (auto* info = child(root, "Info"))
    {
        loudspeaker->m_name = text(child(info, "Name")).toStdString();
        loudspeaker->m_family = text(child(info, "Family")).toStdString();
        loudspeaker->m_description = text(child(info, "Desc")).toStdString();
    }
    if (auto* bom = child(root, "BOM"))
        readBOM(bom, loudspeaker);

    const juce::XmlElement* acoustical = child(root, "Acoustical");
    // A file without an SPM element still yields a loudspeaker, with no drivers or drawing read;
    // one whose SPM entry cannot be read yields none.
    if (auto* spm = child(acoustical, "SPM"))
    {
        const auto entryName = (buildPath(root, spm) + text(spm)).toStdString();
        auto stream = archive.createStreamForEntry(entryName, false);
        std::string spmReason = stream ? std::string() : unopenedReason(archive, entryName, "Binary model entry");
        if (!stream || !readSPM(std::move(stream), loudspeaker, &spmReason))
        {
            setReason(reason, spmReason);
            loudspeaker.reset();
        }
    }
    if (auto* beams = child(acoustical, "Beams"))
        readBeams(archive, root, beams, loudspeaker);
    if (loudspeaker)
    {
        // Must follow readSPM, which may supply the name that readConnections records as the
        // owner.
        if (auto* connections = child(child(root, "Mechanical"), "Connections"))
            readConnections(connections, loudspeaker);
    }
    return loudspeaker;
}

bool LoudspeakerFile::readBOM(const juce::XmlElement* bom, std::shared_ptr<LoudspeakerImpl>& loudspeaker)
{
    if (bom == nullptr || !loudspeaker)
        return false;
    BOM lines;
    for (auto* item = bom->getFirstChildElement(); item != nullptr; item = item->getNextElement())
    {
        if (item->getTagName() != "Item")
            continue;
        lines.addItem(BOMInfo(text(child(item, "Name")).toStdString(), text(child(item, "SKU")).toStdString(),
                              text(child(item, "Desc")).toStdString(), 1));
    }
    loudspeaker->m_bom = lines;
    return true;
}

bool LoudspeakerFile::readSPM(std::unique_ptr<ZipFile::ZipStream> stream, std::shared_ptr<LoudspeakerImpl>& loudspeaker,
                              std::string* reason)
{
    if (!stream || !loudspeaker)
    {
        setReason(reason, "Binary model entry missing or empty");
        return false;
    }
    ZipFile::ZipStream* s = stream.get();
    // Set anew at the start of each part, so that a truncation message can say where the data ran
    // out, for example "(transducers)".
    const char* section = "header";
    try
    {
        // Section 1: header.
        const std::uint32_t version = readU32(s);
        const std::string name = readString(s);
        skipString(s);
        std::string description;
        if (version >= kV4)
        {
            description = readString(s);
            skipString(s);
        }
        readCube(s);
        skipBytes(s, 4);
        const double weight = readF32(s);
        skipBytes(s, 12 + 4 + 12 + 4);
        if (version >= kV6)
            skipBytes(s, 12);
        if (loudspeaker->m_name.empty())
            loudspeaker->m_name = name;
        if (loudspeaker->m_description.empty())
            loudspeaker->m_description = description;
        // False for NaN as well as for negative values; the weight then stays at its default of 0.
        if (weight >= 0.0)
            loudspeaker->m_weight = weight;
        // The version test must come first here and in the next condition: && stops before
        // readI32, so older entries lose no bytes to a flag they do not hold.
        if (version >= kV5 && readI32(s) != 0)
        {
            skipBytes(s, 4);
            skipPoly(s);
            skipPoly(s);
        }
        if (version >= kV6 && readI32(s) != 0)
        {
            skipBytes(s, 4 + 4);
            const std::int32_t a = readI32(s);
            const std::int32_t b = readI32(s);
            const std::int32_t c = readI32(s);
            skipBytes(s, 4);
            skipBlock(s, a, b, c);
        }

        // Section 2: transformers.
        section = "transformers";
        std::vector<std::shared_ptr<Transformer>> transformers;
        const std::uint32_t transformerCount = readCount(s, kMinTransformerRecord, "transformer");
        transformers.reserve(transformerCount);
        for (std::uint32_t i = 0; i < transformerCount; ++i)
        {
            const std::uint32_t recordVersion = readU32(s);
            std::string transformerName = readString(s);
            const std::int32_t tap = Transformer::tapFromCode(readI32(s));
            const std::int32_t id = readI32(s);
            if (recordVersion >= kTransformerV1)
                skipBytes(s, 12);
            transformers.push_back(std::make_shared<Transformer>(id, std::move(transformerName), tap));
        }

        // Section 3: directivity records.
        section = "directivity records";
        std::vector<std::shared_ptr<Polar>> polars;
        const std::uint32_t polarCount = readCount(s, kMinPolarRecord, "directivity record");
        polars.reserve(polarCount);
        for (std::uint32_t i = 0; i < polarCount; ++i)
            polars.push_back(readPolar(s));

        // Section 4: transducers.
        section = "transducers";
        std::vector<std::shared_ptr<Transducer>> transducers;
        const std::uint32_t transducerCount = readCount(s, kMinTransducerRecord, "transducer");
        transducers.reserve(transducerCount);
        for (std::uint32_t i = 0; i < transducerCount; ++i)
        {
            skipBytes(s, 4);
            std::string driverName = readString(s);
            const double roll = readF32(s);
            const double pitch = readF32(s);
            const double yaw = readF32(s);
            const math::Vec3 location = readVec3(s);
            const double gain = readF32(s);
            const std::int32_t transformerId = readI32(s);
            const std::int32_t polarId = readI32(s);
            if (!std::isfinite(roll) || !std::isfinite(pitch) || !std::isfinite(yaw) || !location.IsFinite())
                throw SpmFormatError("Binary model entry: transducer placement not finite");
            auto transducer = std::make_shared<Transducer>(std::move(driverName), static_cast<std::int32_t>(i),
                                                           transformerId, polarId);
            transducer->setOrientation(Orientation(roll, pitch, yaw));
            transducer->setLocation(location);
            transducer->setGain(gain);
            transducers.push_back(std::move(transducer));
        }

        // Comes before setDXFFaces, which moves whatever placed descendants the loudspeaker has by
        // then.
        loudspeaker->setElectroAcoustic(std::move(polars), std::move(transducers), std::move(transformers));

        // Section 5: drawing entities.
        section = "drawing entities";
        std::vector<DXFFace> faces;
        const std::uint32_t entityCount = readCount(s, kMinEntityRecord, "drawing entity");
        for (std::uint32_t i = 0; i < entityCount; ++i)
        {
            const std::int32_t type = readI32(s);
            // Each type has its own payload length, which must be consumed exactly to reach the
            // next entity. Only type 2 becomes a face; 0, 3, 4 and 5 are stepped over. A type not
            // listed has no known length, so reading cannot go on, and its exception passes the
            // handler below.
            switch (type)
            {
            case 0:
                break;
            case 2:
            {
                skipBytes(s, 4);
                const std::int32_t code = readI32(s);
                auto corners = readDXFFace(s);
                skipBytes(s, 8);
                for (const auto& corner : corners)
                    if (!corner.IsFinite())
                        throw SpmFormatError("Binary model entry: drawing point not finite");
                faces.emplace_back(code, std::move(corners));
                break;
            }
            case 3:
                skipBytes(s, 11);
                break;
            case 4:
                skipBytes(s, 27);
                break;
            case 5:
                skipBytes(s, 12);
                break;
            default:
                throw std::invalid_argument("Invalid dxf type");
            }
        }
        loudspeaker->setDXFFaces(faces);
        return true;
    }
    catch (const SpmFormatError& error)
    {
        // Only format errors become a false result; other exceptions go on to the caller of load.
        // The section is appended when the text equals this truncation message exactly, so a new
        // wording where it is thrown must be matched here.
        std::string message = error.what();
        if (message == "Binary model entry is truncated")
            message += std::string(" (") + section + ")";
        setReason(reason, message);
        return false;
    }
}

bool LoudspeakerFile::readBeams(ZipFile& archive, const juce::XmlElement* root, const juce::XmlElement* beams,
                                std::shared_ptr<LoudspeakerImpl>& loudspeaker)
{
    if (beams == nullptr || !loudspeaker)
        return false;
    const auto* maxBeams = child(beams, "MaxBeams");
    loudspeaker->m_maxBeams = maxBeams != nullptr ? text(maxBeams).trim().getIntValue() : 0;

    const auto* algorithms = child(beams, "Algorithms");
    if (algorithms == nullptr)
        return true;

    std::vector<BeamSteer::BeamAlgorithm> codes;
    LoudspeakerImpl::EQTables tables;
    for (auto* algorithm = algorithms->getFirstChildElement(); algorithm != nullptr;
         algorithm = algorithm->getNextElement())
    {
        if (algorithm->getTagName() != "Algorithm")
            continue;
        // Names are matched without regard to case or surrounding blanks; a name that is none of
        // the three is passed over without an error.
        const auto name = text(child(algorithm, "Name")).trim().toLowerCase();
        BeamSteer::BeamAlgorithm code;
        if (name == "symmetricalspreadsteer")
            code = BeamSteer::SymmetricalSpreadSteer;
        else if (name == "asymmetricalsteer")
            code = BeamSteer::AsymmetricalSteer;
        else if (name == "asymmetricalspiral")
            code = BeamSteer::AsymmetricalSpiral;
        else
            continue;
        // The code is recorded before its EQ data is looked at, so an algorithm without a data
        // file, or of the one kind that takes no table, is still offered.
        codes.push_back(code);

        const auto* eqData = child(algorithm, "EQData");
        const auto* dataFile = child(eqData, "DataFile");
        if (dataFile == nullptr || (code != BeamSteer::SymmetricalSpreadSteer && code != BeamSteer::AsymmetricalSpiral))
            continue;
        const auto entryName = (buildPath(root, eqData) + text(dataFile)).toStdString();
        // An entry that cannot be opened or parsed gives a null table, which is stored under its
        // code all the same, so code that reads m_eqTables must expect null.
        auto table = readBeamEQData(code, archive.createStreamForEntry(entryName, false));
        tables.emplace(static_cast<int>(code), std::move(table)); // the first entry of a code wins
    }
    std::sort(codes.begin(), codes.end());
    loudspeaker->m_eqTables = std::move(tables);
    loudspeaker->m_algorithmTypes = std::move(codes);
    return true;
}

std::shared_ptr<IEQData> LoudspeakerFile::readBeamEQData(BeamSteer::BeamAlgorithm algorithm,
                                                         std::unique_ptr<ZipFile::ZipStream> stream)
{
    if (!stream || (algorithm != BeamSteer::SymmetricalSpreadSteer && algorithm != BeamSteer::AsymmetricalSpiral))
        return nullptr;
    std::string ignored;
    // The reason text is dropped: a beam table that cannot be parsed costs only the table, not the
    // loudspeaker.
    const auto document = parseXml(entryText(*stream), "Beam EQ entry", ignored);
    if (!document || document->getTagName() != "Root")
        return nullptr;
    if (algorithm == BeamSteer::AsymmetricalSpiral)
    {
        auto table = std::make_shared<EQSpiral>();
        table->populateDataFromXML(document.get());
        return table;
    }
    auto table = std::make_shared<EQDataSpread>();
    table->populateDataFromXML(document.get());
    return table;
}

bool LoudspeakerFile::readConnections(const juce::XmlElement* connections, std::shared_ptr<LoudspeakerImpl>& loudspeaker)
{
    if (connections == nullptr || !loudspeaker)
        return false;
    ConnectionList list;
    for (auto* element = connections->getFirstChildElement(); element != nullptr; element = element->getNextElement())
    {
        if (element->getTagName() != "Connection")
            continue;
        const auto name = text(child(element, "Name")).trim().toStdString();
        const auto word = text(child(element, "Position")).trim().toLowerCase().toStdString();
        Connection::Position position;
        // A connection without a name or with an unknown position word is skipped, whereas numbers
        // out of range below throw and end the whole load. Past this test position has been set by
        // positionFromName.
        if (!Connection::positionFromName(word, position) || name.empty())
            continue;

        // The angles are used as radians without conversion, and a missing element reads as 0. Yaw
        // and roll may span a full turn; pitch is held to a quarter turn either way, beyond which
        // the same orientation can be written with another yaw and roll.
        const double yaw = text(child(element, "Yaw")).getDoubleValue();
        const double roll = text(child(element, "Roll")).getDoubleValue();
        const double pitch = text(child(element, "Pitch")).getDoubleValue();
        if (!inRange(yaw, -math::kPi, math::kPi))
            throw std::invalid_argument("Invalid connection yaw");
        if (!inRange(roll, -math::kPi, math::kPi))
            throw std::invalid_argument("Invalid connection roll");
        if (!inRange(pitch, -math::kHalfPi, math::kHalfPi))
            throw std::invalid_argument("Invalid connection pitch");
        const double x = text(child(element, "X")).getDoubleValue();
        const double y = text(child(element, "Y")).getDoubleValue();
        const double z = text(child(element, "Z")).getDoubleValue();
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
            throw std::invalid_argument("Invalid connection position");

        // Rotates first, then moves: the origin of the mounting point's frame lands on (x, y, z)
        // whatever the angles.
        const math::Mat4 transform = math::Mat4::Translation(x, y, z) * rotationFromAngles(yaw, pitch, roll);
        list.emplace_back(name, position, Connection::kindDefault, transform);
    }
    loudspeaker->m_connections = std::move(list);
    loudspeaker->m_connectionOwner = loudspeaker->getName();
    return true;
}

} // namespace orvale::acoustics
