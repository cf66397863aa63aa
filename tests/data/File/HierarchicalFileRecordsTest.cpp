// Reading a file without its damaged records: where each record begins and ends in
// the bytes (markup that may hold '<' or '>', empty records, repeated names), that
// each record is judged with the file's own head (its encoding), and that damage
// outside every record, or damage that leaves no record boundary to find, still
// refuses the whole file.
#include "src/data/File/HierarchicalFile.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    };
    const Case cases[] = {
        {"clean", "<R><A>1</A><B/></R>", true, {}, {"A=1", "B="}},
        {"markup holding angle brackets around a damaged record",
         "<R>\n  <!-- <C> -->\n  <A k=\"x>y\"><![CDATA[<not/>]]></A>\n  <B/>\n  <C><x:y/></C>\n  <D>4</D>\n</R>\n", true,
         {"C"}, {"A=<not/>", "B=", "D=4"}},
        {"records read in the file's declared encoding",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R><A>caf\xE9</A><B><x:y/></B></R>", true, {"B"},
         {QString::fromUtf8("A=caf\xC3\xA9")}},
        {"damaged records of one name around a good one", "<R><A><x:b/></A><A>2</A><A a=1/></R>", true, {"A", "A"},
         {"A=2"}},
        {"damage between records", "<R><A/>a\x01z<B/></R>", false, {}, {}},
        {"damage in the root's start tag", "<R x:a=\"1\"><A/></R>", false, {}, {}},
        {"root never ends", "<R><A/><B>", false, {}, {}},
        // Damage that leaves no record boundary to find.
        {"record and root end tags lost", "<R>\n  <A>1</A>\n  <B>2\n", false, {}, {}},
        {"stray end tag before any record", "<R>\n  </A>\n  <B/>\n</R>\n", false, {}, {}},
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
        const auto file = HierarchicalFile::CreateFromFileSkippingDamagedRecords(path, &skipped);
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
            continue;
        }
        EXPECT_EQ(capture.contains("(E): Unable to parse"), !c.lost.isEmpty());
        QStringList kept;
        for (const auto& child : file->GetTopLevelElement()->GetChildren())
            kept << child->GetName() + "=" + child->GetValue();
        EXPECT_EQ(kept, c.kept);
    }
}
