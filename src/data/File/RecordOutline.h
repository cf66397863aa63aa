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
// an indented line, as this program writes them. The records' indentation is the
// least of the lines after the root's start tag that begin with a whole start tag
// (its '>' on that line); a record whose markup never ends ends where the next record
// begins on a line of its own at that indentation, or at the root's end tag.
// Between records, text, comments, character data and processing instructions belong
// to no record: they are told apart, so that they can be left out. A tag between
// records is placed only where it stands for certain: a start tag begins a record at
// the start of a line at the records' indentation, or right after the record before
// it on its line; an end tag right after a record on its line belongs to that record.
// Any other tag between records refuses the outline. Each byte is looked at a bounded
// number of times.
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
        // Whether its markup is whole by itself: its start tag and every tag inside it
        // end, every element inside it is closed by its own end tag, and so is the
        // record. A reader that accepts a run of whole records accepts each alone; a
        // record that is not whole is refused alone.
        bool whole = true;
    };
    // A stretch of the bytes, from its first non-blank byte to just past its last.
    struct Text
    {
        int begin = 0;
        int end = 0;
    };

    // False when the bytes hold no root that ends, a declaration such as a document
    // type, or damage outside every record that cannot be placed in one: markup in the
    // head or the tail that never closes, a tag after the root, a tag between records
    // that stands where no record begins or ends, or markup between records that never
    // closes. (Damage in the head's or the tail's markup, such as the root's start
    // tag, is for the reader to find.)
    bool Read(const QByteArray& bytes);

    int HeadEnd() const { return m_headEnd; }
    int TailBegin() const { return m_tailBegin; }
    const std::vector<Record>& Records() const { return m_records; }
    // The record's tag name as the bytes it was read from spell it.
    static QString Name(const QByteArray& bytes, const Record& record);
    // What stands between records, between the head or the tail and the nearest
    // record, before the root's start tag or after its end tag, and holds more than
    // blanks (text, comments, character data, processing instructions; before the
    // root, text only); in order.
    const std::vector<Text>& TextBetweenRecords() const { return m_text; }

private:
    bool ReadRecords(const char* p);
    // From the root's end tag at lt on.
    bool ReadTail(const char* lt);
    void LearnIndentation(const char* p);
    // Whether the '<' at lt opens a tag at the start of a line at the records' indentation.
    bool BeginsRecordLine(const char* lt) const;
    // Whether only blanks of one line stand between the end of the record before (or
    // the root's start tag) and `at`.
    bool RightAfterRecord(const char* at) const;
    // Whether the '<' at lt opens the root's end tag.
    bool IsRootEndTag(const char* lt) const;
    // The first '<' from `from` on that begins a record line or the root's end tag;
    // the end of the bytes when there is none.
    const char* NextBoundary(const char* from);
    void EndRecord(const char* at);
    // Notes what stands in [from, to) between records, unless it is all blanks.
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
    const char* m_lastEnd = nullptr; // the end of the record before, or of the root's start tag
    // The last boundary found and where its search began: every search from a point
    // between the two finds it again.
    const char* m_boundarySearchedFrom = nullptr;
    const char* m_boundary = nullptr;
};

} // namespace orvale
