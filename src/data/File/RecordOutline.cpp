#include "src/data/File/RecordOutline.h"

#include "src/data/File/XmlMarkup.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace orvale {

namespace {
// Whether the '<' at lt begins markup: a tag, an end tag, a comment, character data,
// a declaration or a processing instruction. (The bytes of a QByteArray end with a
// zero byte, so lt[1] may be read at the last byte too.)
bool BeginsMarkup(const char* lt)
{
    const char c = lt[1];
    return XmlMarkup::IsNameStart(c) || c == '/' || c == '!' || c == '?';
}

bool IsLineBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r';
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
    m_boundarySearchedFrom = nullptr;
    m_boundary = nullptr;

    // The root's start tag: the first markup that is no comment, character data or
    // processing instruction.
    for (const char* p = m_begin; p < m_end;)
    {
        const char* const lt = XmlMarkup::Find(p, m_end, '<');
        if (!lt)
            return false;
        const XmlMarkup::Span span = XmlMarkup::End(lt, m_end);
        if (!span.end || span.cut)
            return false;
        p = span.end;
        if (lt[1] == '!' || lt[1] == '?')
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
    for (const char* line = XmlMarkup::Find(p, m_end, '\n'); line; line = XmlMarkup::Find(line + 1, m_end, '\n'))
    {
        const char* const first = std::find_if_not(line + 1, m_end, IsLineBlank);
        if (first != m_end && !IsLineEnd(*first) && BeginsRecordText(first))
        {
            m_indented = true;
            m_indentation = QByteArray(line + 1, static_cast<int>(first - (line + 1)));
            return;
        }
    }
}

bool RecordOutline::BeginsRecordText(const char* text) const
{
    if (*text == '<')
        return BeginsMarkup(text);
    if (!XmlMarkup::IsNameStart(*text))
        return false;
    const char* const nameEnd = std::find_if_not(text, m_end, XmlMarkup::IsNameChar);
    const char* const next = std::find_if_not(nameEnd, m_end, IsLineBlank);
    if (next == m_end || IsLineEnd(*next) || *next == '>' || *next == '/')
        return true;
    return next != nameEnd && XmlMarkup::IsNameStart(*next); // an attribute
}

bool RecordOutline::BeginsRecordLine(const char* lt) const
{
    if (!m_indented || !XmlMarkup::IsNameStart(lt[1]))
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

const char* RecordOutline::RecordWithoutBracket(const char* from, const char* to) const
{
    if (!m_indented)
        return nullptr;
    for (const char* line = XmlMarkup::Find(from, to, '\n'); line; line = XmlMarkup::Find(line + 1, to, '\n'))
    {
        const char* const indentEnd = line + 1 + m_indentation.size();
        if (indentEnd < to && std::equal(m_indentation.constBegin(), m_indentation.constEnd(), line + 1)
            && XmlMarkup::IsNameStart(*indentEnd) && BeginsRecordText(indentEnd))
            return indentEnd;
    }
    return nullptr;
}

void RecordOutline::EndRecord(const char* at)
{
    m_record.end = Offset(at);
    m_records.push_back(m_record);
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

// Within a record, an end tag closes the innermost open element of its name together
// with those left open inside it; an end tag that names no open element (misspelt)
// closes the innermost one. So a record whose inner element was left open, or whose
// own end tag is misspelt, still ends where it was meant to. A '<' met inside a tag
// ends that damaged tag. A comment ends as the reader ends it, at its first "--",
// record lines inside it too. Between records, an end tag is the root's end only when
// it names the root; any other belongs to the record before it, with the text before
// it; a '<' that begins no markup is text.
bool RecordOutline::ReadRecords(const char* p)
{
    // How far up the open elements an end tag's name is looked for.
    constexpr std::size_t kNameSearch = 64;
    std::vector<std::string_view> open; // inside the current record, outermost first
    // Begins a record where nothing is open.
    const auto beginRecord = [&](const char* first, std::string_view name) {
        m_record.begin = Offset(first);
        m_record.nameBegin = Offset(name.data());
        m_record.nameEnd = m_record.nameBegin + static_cast<int>(name.size());
        open.push_back(name);
    };
    // Between records, where the text since the last record or markup began.
    const char* text = nullptr;
    while (p < m_end)
    {
        const char* const lt = XmlMarkup::Find(p, m_end, '<');
        if (!lt)
            return false;
        if (open.empty())
        {
            if (text == nullptr)
                text = p;
            if (const char* const first = RecordWithoutBracket(p, lt))
            {
                NoteText(text, first);
                text = nullptr;
                const XmlMarkup::Span span = XmlMarkup::TagEnd(first, m_end);
                if (!span.end)
                    return false;
                beginRecord(first, XmlMarkup::TagName(first, span.end));
                p = span.end;
                if (!span.cut && span.end[-2] == '/')
                {
                    open.clear();
                    EndRecord(span.end);
                }
                continue;
            }
            if (!BeginsMarkup(lt))
            {
                p = lt + 1;
                continue;
            }
            NoteText(text, lt);
            text = nullptr;
        }
        const char kind = lt[1];
        if (kind == '!' || kind == '?')
        {
            // A comment, character data or a processing instruction. Inside a record a
            // comment ends at its first "--", the others must close before the next
            // record begins; one that does not close ends the record there.
            const char* close = nullptr;
            if (open.empty())
                close = XmlMarkup::End(lt, m_end).end;
            else if (std::strncmp(lt, "<!--", 4) == 0)
                close = XmlMarkup::CommentEnd(lt, m_end);
            else
                close = XmlMarkup::End(lt, NextBoundary(lt + 1), m_end).end;
            if (close)
            {
                p = close;
                continue;
            }
            if (open.empty())
                return false;
            const char* const limit = NextBoundary(lt + 1);
            if (limit == m_end)
                return false;
            open.clear();
            EndRecord(limit);
            p = limit;
            continue;
        }
        const XmlMarkup::Span span = XmlMarkup::TagEnd(lt + 1, m_end);
        if (!span.end)
            return false; // a tag that never ends, and no '<' after it
        p = span.end;
        if (kind != '/')
        {
            const bool empty = !span.cut && span.end - lt >= 3 && span.end[-2] == '/';
            const std::string_view name = XmlMarkup::TagName(lt + 1, span.end);
            if (!open.empty() && BeginsRecordLine(lt))
            {
                // The record's markup never ended: it ends where the next one begins.
                open.clear();
                EndRecord(lt);
            }
            if (!open.empty())
            {
                if (!empty)
                    open.push_back(name);
                continue;
            }
            beginRecord(lt, name);
            if (empty)
            {
                open.clear();
                EndRecord(span.end);
            }
            continue;
        }
        const std::string_view name = XmlMarkup::TagName(lt + 2, span.end);
        const std::size_t searched = std::min(open.size(), kNameSearch);
        const auto openEnd = open.rbegin() + static_cast<std::ptrdiff_t>(searched);
        const auto match = std::find(open.rbegin(), openEnd, name);
        if (match == openEnd && name == m_root)
        {
            if (!open.empty())
                EndRecord(lt);
            m_tailBegin = Offset(lt);
            return true;
        }
        if (open.empty())
        {
            if (m_records.empty())
                return false;
            while (!m_text.empty() && m_text.back().begin >= m_records.back().end)
                m_text.pop_back();
            m_records.back().end = Offset(span.end);
        }
        else
        {
            open.erase(match != openEnd ? std::prev(match.base()) : std::prev(open.end()), open.end());
            if (open.empty())
                EndRecord(span.end);
        }
    }
    return false;
}

} // namespace orvale
