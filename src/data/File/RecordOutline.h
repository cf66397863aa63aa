#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace orvale {

// Where the children of the root (records) lie in the bytes of a document, told by
// its markup alone, so that a damaged record can be cut out whole: the head up to
// the end of the root's start tag, each record from its first byte to just past its
// end, and the tail from the root's end tag. Meant for files written one record to
// an indented line, as this program writes them: a record whose markup never ends
// ends where the next record begins at the records' indentation (that of the first
// line after the root's start tag), or at the root's end tag. Each byte is looked at
// a bounded number of times.
class RecordOutline
{
public:
    struct Record
    {
        int begin = 0;
        int end = 0;
        QString name; // its tag name as the file spells it
    };

    // False when the bytes hold no root that ends, a declaration such as a document
    // type, or damage outside every record: in the head, the tail, the root's start
    // tag, or between records where no record boundary follows.
    bool Read(const QByteArray& bytes);

    int HeadEnd() const { return m_headEnd; }
    int TailBegin() const { return m_tailBegin; }
    const std::vector<Record>& Records() const { return m_records; }

private:
    bool ReadRecords(const char* p);
    void LearnIndentation(const char* p);
    // Whether the '<' at lt opens a tag at the start of a line at the records' indentation.
    bool BeginsRecordLine(const char* lt) const;
    // Whether the '<' at lt opens the root's end tag.
    bool IsRootEndTag(const char* lt) const;
    // The first '<' from `from` on that begins a record line or the root's end tag;
    // the end of the bytes when there is none.
    const char* NextBoundary(const char* from);
    // In the text between records, the first line at the records' indentation that
    // begins with a name: a record whose '<' was lost. Null when there is none.
    const char* RecordWithoutBracket(const char* from, const char* to) const;
    void EndRecord(const char* at);
    int Offset(const char* p) const { return static_cast<int>(p - m_begin); }

    int m_headEnd = 0;
    int m_tailBegin = 0;
    std::vector<Record> m_records;

    // While reading.
    const char* m_begin = nullptr;
    const char* m_end = nullptr;
    QByteArray m_root;        // the root's tag name
    QByteArray m_indentation; // of the records' lines
    bool m_indented = false;  // whether the records begin lines at all
    Record m_record;          // the record being read
    // The last boundary found and where its search began: every search from a point
    // between the two finds it again.
    const char* m_boundarySearchedFrom = nullptr;
    const char* m_boundary = nullptr;
};

} // namespace orvale
