/*
 * Loads a BOM built line by line into a BOMTableModel and reads it back through the Qt model
 * interface by index, header section and role. The table is at least twenty rows high, so the row
 * count and the number of loaded lines are separate answers. Reading a whole line instead of a
 * cell throws once the index is past the loaded lines.
 */
#include "src/data/BOMTableModel.h"
#include "support/LogCapture.h"


#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace orvale;

namespace {

// Numbers names and SKUs from 0, so that a test can tell which line it got back.
acoustics::BOM Lines(int count)
{
    acoustics::BOM bom;
    for (int i = 0; i < count; ++i)
        bom.addItem(acoustics::BOMInfo("Item " + std::to_string(i), "SKU-" + std::to_string(i), "Part", 1));
    return bom;
}

} // namespace

TEST(BOMTableModelTest, RowsArePaddedToTwentyAndFillersAreEmptyButAligned)
{
    struct Case
    {
        int lines;
        int rows;
    };
    for (const Case c : {Case{0, 20}, Case{3, 20}, Case{20, 20}, Case{25, 25}})
    {
        BOMTableModel model;
        model.load(Lines(c.lines));
        EXPECT_EQ(model.rowCount(), c.rows) << c.lines;
        EXPECT_EQ(model.columnCount(), 4);
        EXPECT_EQ(model.numberOfBomInfoObjects(), static_cast<unsigned>(c.lines));
        // The last row tells filler from data: with 3 lines row 19 is filler and has no text, with
        // 20 or 25 lines it holds the last line.
        const int last = c.rows - 1;
        EXPECT_EQ(model.data(model.index(last, 0)).isValid(), c.lines == c.rows) << c.lines;
        EXPECT_EQ(model.data(model.index(last, 0), Qt::TextAlignmentRole).toInt(),
                  static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter));
        EXPECT_EQ(model.data(model.index(last, 3), Qt::TextAlignmentRole).toInt(),
                  static_cast<int>(Qt::AlignHCenter | Qt::AlignVCenter));
    }
}

TEST(BOMTableModelTest, HeadersAndCells)
{
    BOMTableModel model;
    acoustics::BOM bom;
    // The length 12 keeps the NUL byte and the text behind it in the string; built from the
    // literal alone, it would already end at "Plate".
    bom.addItem(acoustics::BOMInfo(std::string("Plate\0hidden", 12), "LP-1", "Link pl\xc3\xa4te", 1234));
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [&resets] { ++resets; });
    model.load(bom);
    EXPECT_EQ(resets, 1);

    const char* const headers[] = {"ITEM", "SKU", "DESCRIPTION", "QUANTITY"};
    for (int column = 0; column < 4; ++column)
    {
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), headers[column]);
        EXPECT_FALSE(model.headerData(column, Qt::Vertical).isValid());
        EXPECT_FALSE(model.headerData(column, Qt::Horizontal, Qt::ToolTipRole).isValid());
    }
    EXPECT_FALSE(model.headerData(4, Qt::Horizontal).isValid());

    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "Plate"); // up to the first NUL byte
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "LP-1");
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QString::fromUtf8("Link pl\xc3\xa4te"));
    EXPECT_EQ(model.data(model.index(0, 3)).toUInt(), 1234u);
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::ToolTipRole).isValid());
}

TEST(BOMTableModelTest, LineOutOfRangeThrowsAndLogs)
{
    BOMTableModel model;
    model.load(Lines(2));
    EXPECT_EQ(model.getBomInfo(1).getName(), "Item 1");
    test::LogCapture log(LogLevel::Error);
    try
    {
        // Row 2 exists in the table as a filler, but the limit here is the two loaded lines.
        model.getBomInfo(2);
        FAIL() << "no exception";
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "Invalid index for table model");
    }
    EXPECT_TRUE(log.contains("Invalid index for table model"));
}
