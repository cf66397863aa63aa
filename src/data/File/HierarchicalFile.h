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
    // The most damaged records a file may lose; a file with more is refused whole.
    static constexpr int kMaxDamagedRecords = 256;
    // As CreateFromFile, but a file that does not parse because of damage inside
    // children of the root (records) is read without those records, each judged by
    // the same reader, and their names go to skipped. A record whose markup never
    // ends ends where the next record begins on a line of its own at the records'
    // indentation, or at the root's end tag. Text between records belongs to none: it
    // is left out too (logged with its lines; textLeftOut is then set) and costs no
    // record. Null (skipped empty) when the damage lies outside every record and is
    // no text, when the records cannot be told apart, when more than
    // kMaxDamagedRecords of them are damaged, or when judging them would read more
    // than a bound in the file's size (logged).
    static std::shared_ptr<HierarchicalFile> CreateFromFileSkippingDamagedRecords(const QString& path,
                                                                                 std::vector<SkippedRecord>* skipped,
                                                                                 bool* textLeftOut = nullptr);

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
