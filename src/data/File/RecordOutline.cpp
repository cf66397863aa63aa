#include "src/data/File/RecordOutline.h"

#include "src/data/File/XmlMarkup.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace orvale {

bool RecordOutline::Read(const QByteArray& bytes)
{
    m_headEnd = 0;
    m_tailBegin = 0;
    m_records.clear();
    m_begin = bytes.constData();
    m_end = m_begin + bytes.size();
    m_root.clear();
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
    const char* const text = std::find_if(p, m_end, [](char c) { return !XmlMarkup::IsBlank(c); });
    const auto lineEnd = std::find(std::make_reverse_iterator(text), std::make_reverse_iterator(p), '\n');
    m_indented = lineEnd != std::make_reverse_iterator(p);
    if (m_indented)
        m_indentation = QByteArray(lineEnd.base(), static_cast<int>(text - lineEnd.base()));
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

bool RecordOutline::IsRootEndTag(const char* lt) const
{
    const char* const name = lt + 2;
    if (lt[1] != '/' || m_end - name < m_root.size() || std::memcmp(name, m_root.constData(), m_root.size()) != 0)
        return false;
    const char* const after = name + m_root.size();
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
            && XmlMarkup::IsNameStart(*indentEnd))
            return indentEnd;
    }
    return nullptr;
}

void RecordOutline::EndRecord(const char* at)
{
    m_record.end = Offset(at);
    m_records.push_back(m_record);
}

// Within a record, an end tag closes the innermost open element of its name together
// with those left open inside it; an end tag that names no open element (misspelt)
// closes the innermost one. So a record whose inner element was left open, or whose
// own end tag is misspelt, still ends where it was meant to. A '<' met inside a tag
// ends that damaged tag. Between records, an end tag is the root's end only when it
// names the root; any other belongs to the record before it.
bool RecordOutline::ReadRecords(const char* p)
{
    // How far up the open elements an end tag's name is looked for.
    constexpr std::size_t kNameSearch = 64;
    std::vector<QByteArray> open; // inside the current record, outermost first
    const auto beginRecord = [&](const char* first, const QByteArray& name) {
        m_record.begin = Offset(first);
        m_record.name = QString::fromUtf8(name);
        open.assign(1, name);
    };
    while (p < m_end)
    {
        const char* const lt = XmlMarkup::Find(p, m_end, '<');
        if (!lt)
            return false;
        if (open.empty())
        {
            if (const char* const first = RecordWithoutBracket(p, lt))
            {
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
        }
        const char kind = lt[1];
        if (kind == '!' || kind == '?')
        {
            // A comment, character data or a processing instruction. Inside a record it
            // must close before the next record begins; if it does not, the record ends there.
            const char* const limit = open.empty() ? m_end : NextBoundary(lt + 1);
            const XmlMarkup::Span span = XmlMarkup::End(lt, limit, m_end);
            if (span.end)
                p = span.end;
            else if (open.empty() || limit == m_end)
                return false;
            else
            {
                open.clear();
                EndRecord(limit);
                p = limit;
            }
            continue;
        }
        const XmlMarkup::Span span = XmlMarkup::End(lt, m_end);
        if (!span.end)
            return false; // a tag that never ends, and no '<' after it
        p = span.end;
        const bool endTag = kind == '/';
        const bool empty = !endTag && !span.cut && span.end - lt >= 3 && span.end[-2] == '/';
        const QByteArray name = XmlMarkup::TagName(lt + (endTag ? 2 : 1), span.end);
        if (!open.empty() && !endTag && BeginsRecordLine(lt))
        {
            // The record's markup never ended: it ends where the next one begins.
            open.clear();
            EndRecord(lt);
        }
        const std::size_t searched = std::min(open.size(), kNameSearch);
        const auto openEnd = open.rbegin() + static_cast<std::ptrdiff_t>(searched);
        const auto match = endTag ? std::find(open.rbegin(), openEnd, name) : openEnd;
        if (endTag && match == openEnd && name == m_root)
        {
            if (!open.empty())
                EndRecord(lt);
            m_tailBegin = Offset(lt);
            return true;
        }
        if (open.empty() && endTag)
        {
            if (m_records.empty())
                return false;
            m_records.back().end = Offset(span.end);
        }
        else if (open.empty())
        {
            beginRecord(lt, name);
            if (empty)
            {
                open.clear();
                EndRecord(span.end);
            }
        }
        else if (!endTag)
        {
            if (!empty)
                open.push_back(name);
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
