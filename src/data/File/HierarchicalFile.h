#pragma once

#include "src/data/File/HierarchicalFileElement.h"

#include <QString>

#include <memory>
#include <vector>

namespace orvale {

// An XML document as read and written by the settings and project files: stored
// as UTF-8 with 4 blanks of indentation per level and no XML declaration.
// Failures are logged and answered with false or null, never raised.
class HierarchicalFile
{
public:
    HierarchicalFile();
    virtual ~HierarchicalFile();

    HierarchicalFile(const HierarchicalFile&) = delete;
    HierarchicalFile& operator=(const HierarchicalFile&) = delete;

    // The deepest element nesting a file may have. Deeper files, and files that are
    // not well-formed, are refused (logged, null) before a document is built.
    static constexpr int kMaxDepth = 500;
    // The most attributes an element may have. A file with a tag of more quoted
    // values is refused (logged, null) before it is read: the reader's time grows
    // with the square of the number of attributes of one element.
    static constexpr int kMaxAttributes = 100;

    // Null when the file cannot be opened or parsed.
    static std::shared_ptr<HierarchicalFile> CreateFromFile(const QString& path);
    // Null when the text cannot be parsed.
    static std::shared_ptr<HierarchicalFile> CreateFromString(const QString& text);

    // A child of the root left out of a file that did not parse whole.
    struct SkippedRecord
    {
        QString name;   // its tag name as the file spells it
        QString reason; // why the reader refused it
    };
    // The documents the reader read to read a file and their bytes in all: the whole
    // file first and, when it is refused, the runs and records it judges and the
    // file without its damage.
    struct ReadingWork
    {
        int documents = 0;
        qint64 bytes = 0;
    };
    // The most damaged records a file may lose; a file with more is refused whole.
    static constexpr int kMaxDamagedRecords = 256;
    // As CreateFromFile, but a file that does not parse because of damage inside
    // children of the root (records) is read without those records, each judged by
    // the same reader, and their names go to skipped. A record whose markup never
    // ends ends where the next record begins on a line of its own at the records'
    // indentation, or at the root's end tag. Text, comments and the like between
    // records belong to none: they are left out too (logged with their lines;
    // textLeftOut is then set) and cost no record. Null (skipped empty) when damage
    // cannot be placed in one record (see RecordOutline), when more than
    // kMaxDamagedRecords records are damaged, or when judging them would read more
    // than a bound in the file's size (logged). work, when given, tells what the
    // reading took.
    static std::shared_ptr<HierarchicalFile> CreateFromFileSkippingDamagedRecords(const QString& path,
                                                                                 std::vector<SkippedRecord>* skipped,
                                                                                 bool* textLeftOut = nullptr,
                                                                                 ReadingWork* work = nullptr);

    // Writes the document to path through a temporary file that replaces the old
    // file only once it is complete; false (old file untouched) on any failure.
    bool Store(const QString& path) const;
    QString ToString() const;

    // The root element; never null, but its name reads empty while the document is empty.
    std::shared_ptr<HierarchicalFileElement> GetTopLevelElement() const;
    // Creates an element and appends it to the document, so that the first one
    // becomes the root; null when the name is not a valid element name.
    std::shared_ptr<HierarchicalFileElement> CreateChildElement(const QString& name);

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace orvale
