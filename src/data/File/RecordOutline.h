#pragma once

#include <QByteArray>
#include <QString>

#include <string_view>
#include <vector>

namespace orvale {

// Where the children of the root (records) lie in the bytes of a document, told by
// its markup alone, so that a damaged record can be cut out whole: the head up to
// the end of the root's start tag, each record from its first byte to just past its
// end, and the tail from the root's end tag. Meant for files written one record to
// an indented line, as this program writes them: a record whose markup never ends
// ends where the next record begins at the records' indentation (that of the first
// line after the root's start tag that begins with markup or with a record whose '<'
// was lost), or at the root's end tag. Text between records (a '<' that begins no
// markup too) belongs to no record: it is told apart, so that it can be left out.
// Each byte is looked at a bounded number of times.
class RecordOutline
{
public:
    struct Record
    {
        int begin = 0;
        int end = 0;
        // Where its tag name lies in the bytes.
        int nameBegin = 0;
        int nameEnd = 0;
    };
    // A stretch of the bytes, from its first non-blank byte to just past its last.
    struct Text
    {
        int begin = 0;
        int end = 0;
    };

    // False when the bytes hold no root that ends, a declaration such as a document
    // type, or damage outside every record that is not text: in the head, the tail,
    // the root's start tag, or markup between records after which no record boundary
    // follows (a comment that never closes, an end tag before the first record).
    bool Read(const QByteArray& bytes);

    int HeadEnd() const { return m_headEnd; }
    int TailBegin() const { return m_tailBegin; }
    const std::vector<Record>& Records() const { return m_records; }
    // The record's tag name as the bytes it was read from spell it.
    static QString Name(const QByteArray& bytes, const Record& record);
    // The text that stands between records, or between the head or the tail and the
    // nearest record, and holds more than blanks; in order.
    const std::vector<Text>& TextBetweenRecords() const { return m_text; }

private:
    bool ReadRecords(const char* p);
    void LearnIndentation(const char* p);
    // Whether the line text that begins at `text` begins a record: with markup (a '<'
    // and a name, '/', '!' or '?'), or with a name that reads as a start tag whose '<'
    // was lost: followed by the tag's end, an attribute or the line's end.
    bool BeginsRecordText(const char* text) const;
    // Whether the '<' at lt opens a tag at the start of a line at the records' indentation.
    bool BeginsRecordLine(const char* lt) const;
    // Whether the '<' at lt opens the root's end tag.
    bool IsRootEndTag(const char* lt) const;
    // The first '<' from `from` on that begins a record line or the root's end tag;
    // the end of the bytes when there is none.
    const char* NextBoundary(const char* from);
    // In the text between records, the first line at the records' indentation that
    // begins with a name read as a start tag: a record whose '<' was lost. Null when
    // there is none.
    const char* RecordWithoutBracket(const char* from, const char* to) const;
    void EndRecord(const char* at);
    // Notes the text in [from, to) between records, unless it is all blanks.
    void NoteText(const char* from, const char* to);
    int Offset(const char* p) const { return static_cast<int>(p - m_begin); }

    int m_headEnd = 0;
    int m_tailBegin = 0;
    std::vector<Record> m_records;
    std::vector<Text> m_text;

    // While reading.
    const char* m_begin = nullptr;
    const char* m_end = nullptr;
    std::string_view m_root;  // the root's tag name
    QByteArray m_indentation; // of the records' lines
    bool m_indented = false;  // whether the records begin lines at all
    Record m_record;          // the record being read
    // The last boundary found and where its search began: every search from a point
    // between the two finds it again.
    const char* m_boundarySearchedFrom = nullptr;
    const char* m_boundary = nullptr;
};

} // namespace orvale
