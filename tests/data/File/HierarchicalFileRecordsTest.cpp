// Reading a file without its damaged records: where each record begins and ends in
// the bytes (markup that may hold '<' or '>', empty records, repeated names, comments
// holding record lines), that each record is judged with the file's own head (its
// encoding), that text between records is left out without costing a record, and
// that damage outside every record that is no text, damage that leaves no record
// boundary to find, or more damaged records than a file may lose, still refuses the
// whole file.
#include "src/data/File/HierarchicalFile.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvale;

TEST(HierarchicalFileRecordsTest, LeavesOutDamagedRecordsOnlyAndKeepsTheRestAsWritten)
{
    struct Case
    {
        const char* name;
        QByteArray content;
        bool read;                 // false: the whole file is refused
        QStringList lost;          // the records left out
        QStringList kept;          // the root's children, "name=value"
        bool textLeftOut = false;  // text between records was left out
    };
    const Case cases[] = {
        {"clean", "<R><A>1</A><B/></R>", true, {}, {"A=1", "B="}},
        {"markup holding angle brackets around a damaged record",
         "<R>\n  <!-- <C> -->\n  <A k=\"x>y\"><![CDATA[<not/>]]></A>\n  <B/>\n  <C><x:y/></C>\n  <D>4</D>\n</R>\n", true,
         {"C"}, {"A=<not/>", "B=", "D=4"}, true},
        {"records read in the file's declared encoding",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R><A>caf\xE9</A><B><x:y/></B></R>", true, {"B"},
         {QString::fromUtf8("A=caf\xC3\xA9")}},
        {"damaged records of one name around a good one", "<R><A><x:b/></A><A>2</A><A a=1/></R>", true, {"A", "A"},
         {"A=2"}},
        // Text between records costs no record, a '<' in it that begins no markup too.
        {"damage after the last record", "<R><A/><B/>a\x01z</R>", true, {}, {"A=", "B="}, true},
        {"stray '<' between indented records", "<R>\n  <A>1</A>\n  <\n  <B>2</B>\n  x < y & z\n</R>\n", true, {},
         {"A=1", "B=2"}, true},
        // The records' indentation is the least of the lines that begin with a whole start
        // tag, not that of text before them: a record that never ends ends at the next.
        {"text before the first record, a record that never ends",
         "<R>\n  x & y\n    <A>1\n    <B>2</B>\n</R>\n", true, {"A"}, {"B=2"}, true},
        // An end tag right after a record belongs to it.
        {"a stray end tag right after a record", "<R>\n  <A>1</A></Z>\n  <B>2</B>\n</R>\n", true, {"A"}, {"B=2"}},
        // Records each refused alone are judged alone, though a run of them is well-formed.
        {"a record left open, the next one closing it",
         "<R>\n  <A>\n  <B>1</B></A>\n  <C>3</C>\n  <D>&</D>\n</R>\n", true, {"A", "B", "D"}, {"C=3"}},
        {"damaged records among good ones, read in runs",
         "<R><A>0</A><B a=1/><C>2</C><D>3</D><E><x:y/></E><F>5</F><G a=1/><H>7</H></R>", true, {"B", "E", "G"},
         {"A=0", "C=2", "D=3", "F=5", "H=7"}},
        // A comment ends at its first "--": a record line inside a closed one is no boundary,
        // and one that never closes still ends its record at the next record line.
        {"record lines inside a record's closed comment",
         "<R>\n  <A><!-- was:\n  <B>2</B>\n  </A>\n  --><x>1</x></A>\n  <C><x:y/></C>\n</R>\n", true, {"C"},
         {"A=1"}},
        {"unclosed comment in a record before a closed one",
         "<R>\n  <A>1<!-- x\n  </A>\n  <B><!-- y -->2</B>\n</R>\n", true, {"A"}, {"B=2"}},
        // Before the root and after it too, text and comments belong to no record.
        {"text before the root, text and a comment after it, a damaged record",
         "garbage\n<R>\n  <A>1</A>\n  <B>&</B>\n</R>\n<!-- x -- y -->garbage <\n", true, {"B"}, {"A=1"}, true},
        {"damage in the root's start tag", "<R x:a=\"1\"><A/></R>", false, {}, {}},
        {"a second root", "<R>\n  <A>1</A>\n</R>\n<R/>\n", false, {}, {}},
        {"root never ends", "<R><A/><B>", false, {}, {}},
        // Damage that leaves no record boundary to find.
        {"record and root end tags lost", "<R>\n  <A>1</A>\n  <B>2\n", false, {}, {}},
        {"stray end tag before any record", "<R>\n  </A>\n  <B/>\n</R>\n", false, {}, {}},
        // A tag between records after text, or off the records' indentation, cannot be placed.
        {"a record after text on its line", "<R><A/>a\x01z<B/></R>", false, {}, {}},
        {"text and a stray end tag after a record", "<R>\n  <A>1</A> junk </Z>\n  <B>2</B>\n</R>\n", false, {}, {}},
        {"a broken tag off the records' indentation", "<R>\n<a\n  <A>1</A>\n  <B>2</B>\n</R>\n", false, {}, {}},
        {"unclosed comment between records", "<R>\n  <A/>\n  <!-- x\n  <B/>\n</R>\n", false, {}, {}},
        // Records that do not begin lines: one that never ends runs to the root's end tag.
        {"unended record on the root's line", "<R><A>1<B>2</B><C/></R>", true, {"A"}, {}},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("records.xml");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.content);
        }
        test::LogCapture capture;
        std::vector<HierarchicalFile::SkippedRecord> skipped{{"stale", "from before"}};
        bool textLeftOut = true;
        const auto file = HierarchicalFile::CreateFromFileSkippingDamagedRecords(path, &skipped, &textLeftOut);
        ASSERT_EQ(file != nullptr, c.read);
        QStringList lost;
        for (const HierarchicalFile::SkippedRecord& record : skipped)
        {
            lost << record.name;
            EXPECT_FALSE(record.reason.isEmpty());
        }
        EXPECT_EQ(lost, c.lost);
        if (!file)
        {
            EXPECT_TRUE(capture.contains("(E): Unable to parse " + path.toStdString()));
            EXPECT_FALSE(textLeftOut);
            continue;
        }
        EXPECT_EQ(capture.contains("(E): Unable to parse"), !c.lost.isEmpty() || c.textLeftOut);
        EXPECT_EQ(textLeftOut, c.textLeftOut);
        EXPECT_EQ(capture.contains("(E): Text outside the records of " + path.toStdString() + " left out"),
                  c.textLeftOut);
        QStringList kept;
        for (const auto& child : file->GetTopLevelElement()->GetChildren())
            kept << child->GetName() + "=" + child->GetValue();
        EXPECT_EQ(kept, c.kept);
    }
}

// A file may lose as many damaged records as the bound allows; one more and it is
// refused whole, said once, with none of them named.
TEST(HierarchicalFileRecordsTest, RefusesAFileOfMoreDamagedRecordsThanItMayLose)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("records.xml");
    for (const int damaged : {HierarchicalFile::kMaxDamagedRecords, HierarchicalFile::kMaxDamagedRecords + 1})
    {
        SCOPED_TRACE(damaged);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("<R>\n  <A>1</A>\n" + QByteArray("  <b\n").repeated(damaged) + "  <C>2</C>\n</R>\n");
        }
        test::LogCapture capture;
        std::vector<HierarchicalFile::SkippedRecord> skipped;
        const auto file = HierarchicalFile::CreateFromFileSkippingDamagedRecords(path, &skipped);
        const auto lines = capture.lines();
        const std::string refused = "(E): Unable to read " + path.toStdString()
                                    + " without its damaged records - more than 256 of them";
        if (damaged <= 256)
        {
            ASSERT_NE(file, nullptr);
            EXPECT_EQ(skipped.size(), static_cast<std::size_t>(damaged));
            EXPECT_TRUE(std::all_of(skipped.begin(), skipped.end(), [](const auto& r) { return r.name == "b"; }));
            EXPECT_EQ(file->GetTopLevelElement()->GetChildren().size(), 2u);
            EXPECT_FALSE(capture.contains(refused));
        }
        else
        {
            EXPECT_EQ(file, nullptr);
            EXPECT_TRUE(skipped.empty());
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.find(refused) != std::string::npos; }),
                      1);
        }
    }
}

// One damaged record of a large file costs only itself wherever it stands: the records
// are judged in runs, each refused run split at its middle, so the readings grow with
// the logarithm of the number of records and their bytes stay a few times the file's.
// (Split at a run's first record instead, the readings grow with the number of records
// before the damage, and past the bound on the reading the file is refused whole.)
TEST(HierarchicalFileRecordsTest, OneDamagedRecordCostsOnlyItselfWhereverItStandsInALargeFile)
{
    constexpr int kRecords = 96 * 1024; // of 11 bytes: about 1 MiB
    const QByteArray record = "  <a>1</a>\n";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("records.xml");
    for (const int damaged : {0, kRecords / 3, kRecords / 2, kRecords - 1})
    {
        SCOPED_TRACE(damaged);
        QByteArray content = "<R>\n" + record.repeated(kRecords) + "</R>\n";
        content.replace(4 + damaged * record.size(), record.size(), "  <a>&</a>\n");
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
        }
        test::LogCapture capture(LogLevel::Off);
        std::vector<HierarchicalFile::SkippedRecord> skipped;
        HierarchicalFile::ReadingWork work;
        const auto file = HierarchicalFile::CreateFromFileSkippingDamagedRecords(path, &skipped, nullptr, &work);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(skipped.size(), 1u);
        EXPECT_EQ(skipped.front().name, "a");
        EXPECT_EQ(file->GetTopLevelElement()->GetChildren().size(), static_cast<std::size_t>(kRecords - 1));
        // Three readings a halving (the two halves and the record between), about 17
        // halvings; the whole file before and after, head and tail alone.
        EXPECT_LE(work.documents, 3 * 17 + 3);
        EXPECT_LE(work.bytes, 4 * content.size());
    }
}
