// The report page: its table's look and behaviour, the buttons' wiring to the report
// (clipboard text and preview page of a project with two arrays) and the theme sheets.
#include "data/Nodes/ArrayNodesTestSupport.h"
#include "support/ProjectFixture.h"

#include "src/data/BOMTableModel.h"
#include "src/views/Adapters/BillOfMaterialsAdapter.h"
#include "src/views/GridControl/MyPropertyButton.h"
#include "src/views/Tabs/BOM/BillOfMaterialsTab.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace orvale;
using orvale::nodes_test::NewArray;
using orvale::project_test::ProjectFixture;

namespace {

// Stands in for the desktop's handler of file URLs, so a preview is recorded and opens no browser.
// Q_OBJECT in a .cpp file is why the moc output is included at the end of this file.
class PreviewCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // Qt calls this slot by name through the meta-object, so renaming it means changing the string
    // passed to setUrlHandler too; the compiler will not notice a mismatch.
    void open(const QUrl& url) { urls.push_back(url); }
};

class BillOfMaterialsTabTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        page = std::make_unique<BillOfMaterialsTab>();
    }

    // Undoes SetUp in reverse order. The handler has to be unset while the catcher still exists,
    // because QDesktopServices is global and would go on pointing at a destroyed member in later
    // tests.
    void TearDown() override
    {
        page.reset();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        ProjectFixture::TearDown();
    }

    // Searches the whole widget tree below the page and returns null if no object has both this
    // name and this type.
    template <typename T>
    T* child(const char* name) const
    {
        return page->findChild<T*>(QString::fromLatin1(name));
    }

    PreviewCatcher catcher;
    std::unique_ptr<BillOfMaterialsTab> page;
};

} // namespace

TEST_F(BillOfMaterialsTabTest, ReadOnlyTableWithFixedItemAndSkuColumns)
{
    EXPECT_EQ(page->objectName(), "tabButtonBom");
    auto* table = child<QTableView>("tableBomInfo");
    ASSERT_NE(table, nullptr);
    ASSERT_NE(qobject_cast<BOMTableModel*>(table->model()), nullptr);
    // These 20 rows are there although this test adds no array to the project.
    EXPECT_EQ(table->model()->rowCount(), 20);
    EXPECT_EQ(table->horizontalHeader()->objectName(), "tableBomInfoHeader");
    // The page has not been shown yet, so isVisible would be false for any child. isVisibleTo asks
    // whether the header would appear once the page does.
    EXPECT_FALSE(table->verticalHeader()->isVisibleTo(page.get()));
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(table->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(table->frameShape(), QFrame::NoFrame);
    // As a QObject child of the table, the adapter is deleted together with it.
    EXPECT_EQ(page->adapter()->parent(), table);

    // Both columns must keep their widths although the page grows by 500 pixels between the
    // passes. Events are processed first so that the layout has been applied before measuring.
    for (int width : {900, 1400})
    {
        page->resize(width, 842);
        page->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(table->columnWidth(0), 420) << width;
        EXPECT_EQ(table->columnWidth(1), 249) << width;
    }

    auto* copy = child<MyPropertyButton>("buttonCopy");
    auto* preview = child<MyPropertyButton>("buttonPreview");
    ASSERT_TRUE(copy && preview);
    EXPECT_EQ(copy->text(), "Copy to Clipboard");
    EXPECT_EQ(copy->size(), QSize(160, 24));
    EXPECT_EQ(preview->text(), "Preview");
    EXPECT_EQ(preview->toolTip(), "Preview as HTML");
}

TEST_F(BillOfMaterialsTabTest, CopyAndPreviewButtonsRunTheReport)
{
    REQUIRE_SAMPLE_CATALOGUE();
    root()->AddChild(NewArray("Left", 2));
    root()->AddChild(NewArray("Right", 3));
    // Text left on the clipboard from before could otherwise satisfy the checks below.
    QGuiApplication::clipboard()->clear();

    // 2 + 3 modules; the model lists its link plate twice per module.
    QTest::mouseClick(child<MyPropertyButton>("buttonCopy"), Qt::LeftButton);
    const QString text = QGuiApplication::clipboard()->text();
    // Fields are separated by tabs, with the quantity last. Equal parts of both arrays are merged
    // into one line, so the modules read 5, not 2 and 3, and the link plates 5 x 2 = 10.
    EXPECT_TRUE(text.contains("QLA40 array module\tQLA40-M\tColumn array module, 12 x 3.5 in drivers\t5\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("QLA link plate\tQLA-LP\tModule link plate\t10\n")) << text.toStdString();
    // The table shows the same total as the copied text: row 1 is the link plate and column 3 the
    // quantity.
    EXPECT_EQ(child<QTableView>("tableBomInfo")->model()->index(1, 3).data().toString(), "10");
    // Copying must not open a preview; this also makes the count of one below belong to the
    // preview click alone.
    EXPECT_TRUE(catcher.urls.isEmpty());

    QTest::mouseClick(child<MyPropertyButton>("buttonPreview"), Qt::LeftButton);
    ASSERT_EQ(catcher.urls.size(), 1);
    // Only the file name is compared, leaving the directory it is written to open.
    EXPECT_EQ(QFileInfo(catcher.urls.front().toLocalFile()).fileName(), "Report Preview.html");
}

TEST_F(BillOfMaterialsTabTest, ThemeSwitchLeavesOnlyTheCurrentSheets)
{
    // Starting with the dark theme, applied twice, means that a sheet that was appended to and not
    // replaced would show up in the exact comparisons after the switch to Day.
    page->onAppThemeChanged(UiTypes::Night);
    EXPECT_EQ(page->styleSheet(), "QWidget { background-color: #242424; }");
    page->onAppThemeChanged(static_cast<UiTypes::UiTheme>(7)); // any other value is dark
    EXPECT_EQ(page->styleSheet(), "QWidget { background-color: #242424; }");
    page->onAppThemeChanged(UiTypes::Day);

    EXPECT_EQ(page->styleSheet(), "QWidget { background-color: #F8F8F8; }");
    EXPECT_EQ(child<MyPropertyButton>("buttonPreview")->styleSheet(),
              "QPushButton { background-color: #575757; border-radius: 12px; color: #F8F8F8; }"
              "QPushButton:hover { background-color: #242424; color: #FFFFFF; }"
              "QPushButton:focus { border: none; outline: 1px solid #000000; outline-radius: 10px; "
              "outline-style: outset; }");
    // The header carries its own sheet apart from the table's, so both are compared. These are
    // whole-string matches in which spacing, letter case and rule order count.
    EXPECT_EQ(child<QTableView>("tableBomInfo")->horizontalHeader()->styleSheet(),
              "QHeaderView::section { background-color: #cccccc; border: 0px solid #cccccc; color: #575757; "
              "font-size: 14px; }");
    EXPECT_EQ(child<QTableView>("tableBomInfo")->styleSheet(),
              "QTableView { background-color: #F8F8F8; border: none; color: #575757; font-size: 14px; "
              "gridline-color: #cccccc; }");
}

#include "BillOfMaterialsTabTest.moc"
