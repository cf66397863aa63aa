#include "src/data/File/RecordOutline.h"

#include "src/data/File/XmlMarkup.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace orvale {

namespace {
// Whether c may begin the name of a tag of this program's files: a letter, '_' or
// any byte of a multi-byte character. (A ':' may begin a name in XML, but the reader
// refuses a name with an undeclared prefix.)
bool IsRecordNameStart(char c)
{
    return c != ':' && XmlMarkup::IsNameStart(c);
}

bool IsLineBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsCommentLike(char kind)
{
    return kind == '!' || kind == '?';
}
} // namespace

bool RecordOutline::Read(const QByteArray& bytes)
{
    m_headEnd = 0;
    m_tailBegin = 0;
    m_records.clear();
    m_text.clear();
    m_begin = bytes.constData();
    m_end = m_begin + bytes.size();
    m_root = {};
    m_indentation.clear();
    m_indented = false;
    m_record = Record();
    m_lastEnd = nullptr;
    m_boundarySearchedFrom = nullptr;
    m_boundary = nullptr;

    // The root's start tag: the first markup that is no comment, character data or
    // processing instruction; text before it belongs to no record.
    const char* p = m_begin;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        p += 3;
    while (p < m_end)
    {
        const char* const lt = XmlMarkup::Find(p, m_end, '<');
        if (!lt)
            return false;
        NoteText(p, lt);
        const XmlMarkup::Span span = XmlMarkup::End(lt, m_end);
        if (!span.end || span.cut)
            return false;
        p = span.end;
        if (IsCommentLike(lt[1]))
            continue;
        if (lt[1] == '/' || span.end[-2] == '/')
            return false;
        m_root = XmlMarkup::TagName(lt + 1, span.end);
        m_headEnd = Offset(span.end);
        LearnIndentation(span.end);
        return ReadRecords(span.end);
    }
    return false;
}

void RecordOutline::LearnIndentation(const char* p)
{
    m_indented = false;
    // Records that begin on the root's own line begin no lines.
    const char* const text = std::find_if(p, m_end, [](char c) { return !XmlMarkup::IsBlank(c); });
    if (std::find(p, text, '\n') == text)
        return;
    // The least indentation of a line that begins with a start tag ending on it (the
    // lines inside a record are indented further); comments and the like are passed
    // whole, so that no line inside one is taken.
    const char* least = nullptr;
    for (const char* lt = XmlMarkup::Find(p, m_end, '<'); lt;)
    {
        if (IsCommentLike(lt[1]))
        {
            const char* const close = XmlMarkup::End(lt, m_end).end;
            if (!close)
                break;
            lt = XmlMarkup::Find(close, m_end, '<');
            continue;
        }
        if (IsRecordNameStart(lt[1]))
        {
            const char* const lineStart =
                std::find_if_not(std::make_reverse_iterator(lt), std::make_reverse_iterator(p), IsLineBlank).base();
            if (lineStart != p && lineStart[-1] == '\n' && (!least || lt - lineStart < m_indentation.size()))
            {
                const XmlMarkup::Span tag = XmlMarkup::TagEnd(lt + 1, std::find(lt, m_end, '\n'));
                if (tag.end && !tag.cut)
                {
                    least = lt;
                    m_indentation = QByteArray(lineStart, static_cast<int>(lt - lineStart));
                }
            }
        }
        lt = XmlMarkup::Find(lt + 1, m_end, '<');
    }
    m_indented = least != nullptr;
}

bool RecordOutline::BeginsRecordLine(const char* lt) const
{
    if (!m_indented || !IsRecordNameStart(lt[1]))
        return false;
    // Backwards from the '<', so that only the blanks just before it are looked at.
    const char* s = lt;
    const char* indent = m_indentation.constEnd();
    while (indent != m_indentation.constBegin() && s != m_begin && s[-1] == indent[-1])
    {
        --s;
        --indent;
    }
    return indent == m_indentation.constBegin() && s != m_begin && s[-1] == '\n';
}

bool RecordOutline::RightAfterRecord(const char* at) const
{
    return std::all_of(m_lastEnd, at, IsLineBlank);
}

QString RecordOutline::Name(const QByteArray& bytes, const Record& record)
{
    return QString::fromUtf8(bytes.constData() + record.nameBegin, record.nameEnd - record.nameBegin);
}

bool RecordOutline::IsRootEndTag(const char* lt) const
{
    const char* const name = lt + 2;
    const auto size = static_cast<std::ptrdiff_t>(m_root.size());
    if (lt[1] != '/' || m_end - name < size || std::memcmp(name, m_root.data(), m_root.size()) != 0)
        return false;
    const char* const after = name + size;
    return after == m_end || XmlMarkup::IsBlank(*after) || *after == '>';
}

const char* RecordOutline::NextBoundary(const char* from)
{
    if (m_boundarySearchedFrom != nullptr && from >= m_boundarySearchedFrom && from <= m_boundary)
        return m_boundary;
    m_boundarySearchedFrom = from;
    for (const char* lt = XmlMarkup::Find(from, m_end, '<'); lt; lt = XmlMarkup::Find(lt + 1, m_end, '<'))
    {
        if (BeginsRecordLine(lt) || IsRootEndTag(lt))
            return m_boundary = lt;
    }
    return m_boundary = m_end;
}

void RecordOutline::EndRecord(const char* at)
{
    m_record.end = Offset(at);
    m_records.push_back(m_record);
    m_lastEnd = at;
}

void RecordOutline::NoteText(const char* from, const char* to)
{
    const char* const first = std::find_if_not(from, to, XmlMarkup::IsBlank);
    if (first == to)
        return;
    const char* const last =
        std::find_if_not(std::make_reverse_iterator(to), std::make_reverse_iterator(first), XmlMarkup::IsBlank).base();
    m_text.push_back({Offset(first), Offset(last)});
}

bool RecordOutline::ReadTail(const char* lt)
{
    m_tailBegin = Offset(lt);
    const XmlMarkup::Span span = XmlMarkup::TagEnd(lt + 1, m_end);
    if (!span.end || span.cut)
        return false;
    // After the root: text, comments and the like belong to no record; a tag cannot be placed.
    for (const char* p = XmlMarkup::Find(span.end, m_end, '<'); p; p = XmlMarkup::Find(p, m_end, '<'))
    {
        if (IsCommentLike(p[1]))
        {
            p = XmlMarkup::End(p, m_end).end;
            if (!p)
                return false;
        }
        else if (p[1] == '/' || IsRecordNameStart(p[1]))
            return false;
        else
            ++p;
    }
    NoteText(span.end, m_end);
    return true;
}

// Within a record, an end tag closes the innermost open element of its name together
// with those left open inside it; an end tag that names no open element (misspelt)
// closes the innermost one. So a record whose inner element was left open, or whose
// own end tag is misspelt, still ends where it was meant to. A '<' met inside a tag
// ends that damaged tag. A comment ends as the reader ends it, at its first "--",
// record lines inside it too.
bool RecordOutline::ReadRecords(const char* p)
{
    // How far up the open elements an end tag's name is looked for.
    constexpr std::size_t kNameSearch = 64;
    std::vector<std::string_view> open; // inside the current record, outermost first
    m_lastEnd = p;
    while (p < m_end)
    {
        const char* const lt = XmlMarkup::Find(p, m_end, '<');
        if (!lt)
            return false;
        const char kind = lt[1];
        if (open.empty())
        {
            // Between records: text, and markup that holds no setting, belong to none.
            if (IsCommentLike(kind))
            {
                p = XmlMarkup::End(lt, m_end).end;
                if (!p)
                    return false;
                continue;
            }
            if (kind != '/' && !IsRecordNameStart(kind))
            {
                p = lt + 1; // a '<' that begins no markup
                continue;
            }
            if (IsRootEndTag(lt))
            {
                NoteText(m_lastEnd, lt);
                return ReadTail(lt);
            }
            const bool placed = RightAfterRecord(lt) || (kind != '/' && BeginsRecordLine(lt));
            if (!placed || (kind == '/' && m_records.empty()))
                return false;
            NoteText(m_lastEnd, lt);
            const XmlMarkup::Span span = XmlMarkup::TagEnd(lt + 1, m_end);
            if (!span.end)
                return false; // a tag that never ends, and no '<' after it
            p = span.end;
            if (kind == '/')
            {
                // A stray end tag right after a record: that record's damage.
                m_record = m_records.back();
                m_records.pop_back();
                m_record.whole = false;
                EndRecord(span.end);
                continue;
            }
            const std::string_view name = XmlMarkup::TagName(lt + 1, span.end);
            m_record = Record();
            m_record.begin = Offset(lt);
            m_record.nameBegin = Offset(name.data());
            m_record.nameEnd = m_record.nameBegin + static_cast<int>(name.size());
            m_record.whole = !span.cut;
            if (!span.cut && span.end[-2] == '/')
                EndRecord(span.end);
            else
                open.push_back(name);
            continue;
        }
        if (IsCommentLike(kind))
        {
            // A comment ends at its first "--"; character data and a processing
            // instruction must close before the next record begins. One that does not
            // close ends the record there.
            const char* const close = std::strncmp(lt, "<!--", 4) == 0
                                          ? XmlMarkup::CommentEnd(lt, m_end)
                                          : XmlMarkup::End(lt, NextBoundary(lt + 1), m_end).end;
            if (close)
            {
                p = close;
                continue;
            }
            const char* const limit = NextBoundary(lt + 1);
            if (limit == m_end)
                return false;
            open.clear();
            m_record.whole = false;
            EndRecord(limit);
            p = limit;
            continue;
        }
        if (kind != '/' && BeginsRecordLine(lt))
        {
            // The record's markup never ended: it ends where the next one begins.
            open.clear();
            m_record.whole = false;
            EndRecord(lt);
            p = lt;
            continue;
        }
        const XmlMarkup::Span span = XmlMarkup::TagEnd(lt + 1, m_end);
        if (!span.end)
            return false; // a tag that never ends, and no '<' after it
        p = span.end;
        if (span.cut)
            m_record.whole = false;
        if (kind != '/')
        {
            if (span.cut || span.end - lt < 3 || span.end[-2] != '/')
                open.push_back(XmlMarkup::TagName(lt + 1, span.end));
            continue;
        }
        const std::string_view name = XmlMarkup::TagName(lt + 2, span.end);
        const std::size_t searched = std::min(open.size(), kNameSearch);
        const auto openEnd = open.rbegin() + static_cast<std::ptrdiff_t>(searched);
        const auto match = std::find(open.rbegin(), openEnd, name);
        if (match == openEnd && name == m_root)
        {
            m_record.whole = false;
            EndRecord(lt);
            return ReadTail(lt);
        }
        if (match != open.rbegin())
            m_record.whole = false;
        open.erase(match != openEnd ? std::prev(match.base()) : std::prev(open.end()), open.end());
        if (open.empty())
            EndRecord(span.end);
    }
    return false;
}

} // namespace orvale
