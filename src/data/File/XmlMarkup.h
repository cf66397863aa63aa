#pragma once

#include <QByteArray>

#include <string_view>

namespace orvale {

// Where a piece of XML markup ends in raw bytes, told without a full reader, for
// the passes that run over a file before (or instead of) it: the indentation pass
// and the record outline. Each byte of a piece is looked at once.
class XmlMarkup
{
public:
    // How a piece of markup ends.
    struct Span
    {
        const char* end = nullptr; // just past its last character; null when it does not end
        bool cut = false;          // a tag cut short by a '<' met inside it: it ends just before that '<'
        int quotedValues = 0;      // of a tag, the quoted values met, up to where it ends or stops
    };

    static bool IsBlank(char c);
    // Whether the bytes in [p, end) are all blanks.
    static bool AllBlank(const char* p, const char* end);
    // The first c in [from, end); null when there is none.
    static const char* Find(const char* from, const char* end, char c);
    // Whether c may begin a tag name (a letter, '_', ':' or any byte of a multi-byte character).
    static bool IsNameStart(char c);
    // Whether c may stand in a tag name after its first character.
    static bool IsNameChar(char c);

    // Whether the markup that starts at `open` (a '<') is a declaration such as a
    // document type: "<!" but no comment or character data.
    static bool IsDeclaration(const char* open, const char* end);
    // The markup that starts at `open` (a '<'). A comment, character data or a
    // processing instruction must close before `limit` (at most `end`) or does not
    // end; a declaration such as a document type never ends here (only the full
    // reader may judge it). A tag is as TagEnd says.
    static Span End(const char* open, const char* end);
    static Span End(const char* open, const char* limit, const char* end);
    // Where the comment that starts at `open` (a "<!--") ends as the reader ends it: at
    // the first "--" after its start, which must be followed by '>'. Null when that
    // "--" is followed by anything else or there is none: the comment never closes.
    static const char* CommentEnd(const char* open, const char* end);
    // The tag whose name (or '/') begins at `from`, just after its '<': it ends at
    // the first '>' outside a quoted value. A '<' met before, in a quoted value too
    // (where it is never allowed), cuts it short.
    static Span TagEnd(const char* from, const char* end);
    // The tag name that begins at p, up to a blank, '/' or '>': a view of the bytes.
    static std::string_view TagName(const char* p, const char* end);
};

} // namespace orvale
