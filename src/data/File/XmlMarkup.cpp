/*
 * Finds where one piece of XML markup stops by walking raw bytes, without building or checking a
 * document. End picks the rule from the bytes after the '<': comments, character data and
 * processing instructions go to a search for their closing text, tags to TagEnd, and declarations
 * get no end. No state is kept between calls, and the results point into the caller's bytes, which
 * must outlive them.
 */
#include "src/data/File/XmlMarkup.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace orvale {

bool XmlMarkup::IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Indentation is mostly spaces: whole words of them are passed at once.
bool XmlMarkup::AllBlank(const char* p, const char* end)
{
    constexpr std::uint64_t kSpaces = 0x2020202020202020u;
    while (p < end)
    {
        if (end - p >= 8)
        {
            std::uint64_t word = 0;
            // memcpy, because p may stand at any address and a direct 64-bit read could be
            // misaligned.
            std::memcpy(&word, p, sizeof word);
            if (word == kSpaces)
            {
                p += 8;
                continue;
            }
        }
        // Any other byte is passed singly and the word test tried again: a newline and 12 spaces
        // take one single step, one word and four single steps.
        if (!IsBlank(*p++))
            return false;
    }
    return true;
}

const char* XmlMarkup::Find(const char* from, const char* end, char c)
{
    return static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(end - from)));
}

bool XmlMarkup::IsNameStart(char c)
{
    // Where char is signed, bytes from 0x80 up are negative and would fail the last test without
    // this cast.
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u == ':' || u >= 0x80;
}

bool XmlMarkup::IsNameChar(char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

XmlMarkup::Span XmlMarkup::End(const char* open, const char* end)
{
    return End(open, end, end);
}

namespace {
bool StartsWith(const char* open, const char* end, const char* text, std::size_t length)
{
    return static_cast<std::size_t>(end - open) >= length && std::memcmp(open, text, length) == 0;
}
} // namespace

bool XmlMarkup::IsDeclaration(const char* open, const char* end)
{
    return StartsWith(open, end, "<!", 2) && !StartsWith(open, end, "<!--", 4) && !StartsWith(open, end, "<![CDATA[", 9);
}

XmlMarkup::Span XmlMarkup::End(const char* open, const char* limit, const char* end)
{
    const auto startsWith = [&](const char* text, std::size_t length) { return StartsWith(open, end, text, length); };
    const auto after = [&](std::size_t skip, const char* close, std::size_t length) -> Span {
        // The search starts past the opener, so the dashes of "<!-->" cannot close it; the clamp
        // keeps the start from passing limit.
        const char* const from = std::min(open + skip, limit);
        const char* const found = std::search(from, limit, close, close + length);
        return found == limit ? Span{} : Span{found + length, false};
    };
    if (startsWith("<!--", 4))
        return after(4, "-->", 3);
    if (startsWith("<![CDATA[", 9))
        return after(9, "]]>", 3);
    if (startsWith("<?", 2))
        return after(2, "?>", 2);
    if (IsDeclaration(open, end))
        return {};
    // A tag is bounded by end, not limit, so it may close beyond limit.
    return TagEnd(open + 1, end);
}

const char* XmlMarkup::CommentEnd(const char* open, const char* end)
{
    const char dashes[] = "--";
    const char* const from = std::min(open + 4, end);
    const char* const found = std::search(from, end, dashes, dashes + 2);
    // With no "--" found equals end, so the length test must come before found[2] is read.
    // "<!--a--b-->" gives null here, though End accepts it.
    return end - found >= 3 && found[2] == '>' ? found + 3 : nullptr;
}

XmlMarkup::Span XmlMarkup::TagEnd(const char* from, const char* end)
{
    Span span;
    for (const char* p = from; p < end; ++p)
    {
        switch (*p)
        {
        case '>':
            span.end = p + 1;
            return span;
        case '<':
            span.end = p;
            span.cut = true;
            return span;
        case '"':
        case '\'':
        {
            ++span.quotedValues;
            const char quote = *p;
            // Leaves p on the closing quote, which the loop then steps over: in a="x>y"> only the
            // second '>' ends the tag.
            p = std::find_if(p + 1, end, [quote](char c) { return c == quote || c == '<'; });
            if (p == end)
                return span;
            if (*p == '<')
            {
                span.end = p;
                span.cut = true;
                return span;
            }
            break;
        }
        default:
            break;
        }
    }
    return span;
}

std::string_view XmlMarkup::TagName(const char* p, const char* end)
{
    const char* const stop = std::find_if(p, end, [](char c) { return IsBlank(c) || c == '/' || c == '>'; });
    return std::string_view(p, static_cast<std::size_t>(stop - p));
}

} // namespace orvale
