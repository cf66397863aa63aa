// The report: collecting the bill of materials of a project with two arrays, the
// clipboard text and the HTML page, the title, the preview file and its failure.
#include "data/Nodes/ArrayNodesTestSupport.h"
#include "support/ProjectFixture.h"
#include "support/ReadOnlyFolder.h"
#include "support/UrlCatcher.h"

#include "src/data/BOMTableModel.h"
#include "src/data/Nodes/QuadNode.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/views/Adapters/BillOfMaterialsAdapter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace orvale;
using orvale::nodes_test::NewArray;
using orvale::project_test::ProjectFixture;

namespace {

// Joins a table view, its model and the adapter under test to the project document of the base
// fixture, and catches the URLs of local files so that no browser opens.
class BillOfMaterialsAdapterTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // The model has to be on the view before the adapter is built, because the constructor
        // throws for a table without a report model.
        view.setModel(model);
        adapter = new BillOfMaterialsAdapter(&view);
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    }

    void TearDown() override
    {
        // URL handlers are registered for the whole process, so this one is taken out before the
        // next test runs.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        ProjectFixture::TearDown();
    }

    // Two arrays of 2 and 3 QLA40 modules beside a surface; the model lists its
    // link plate twice, so each module needs two.
    void buildProject()
    {
        // The surface is there to be left out: it has no line in the expected report.
        root()->AddChild(std::make_shared<QuadNode>("Floor", math::Vec3(0, 0, 0), math::Vec3(1, 0, 0),
                                                    math::Vec3(1, 1, 0), math::Vec3(0, 1, 0), QColor(90, 90, 90),
                                                    1.2, 0.0));
        root()->AddChild(NewArray("Left", 2));
        root()->AddChild(NewArray("Right", 3));
        ProjectSettings* settings = document()->projectSettings();
        // The angle brackets and the ampersand show the difference between the outputs: the
        // clipboard text keeps them as they are, the page has them escaped.
        settings->setVenue(QStringLiteral("Hall <A> & B"));
        settings->setDesigner(QString::fromUtf8("J\xc3\xb6rg"));
        settings->setVersion(QStringLiteral("1.2"));
        settings->setNotes(QStringLiteral("line one\nline two"));
        // A project without a file name is titled Halvard only while unmodified. Left modified, it
        // would be titled UntitledProject and the first line of the expected text would not match.
        document()->setFileModified(false);
    }

    // Members are built in the order of declaration, so the view exists by the time the model's
    // initializer passes it on.
    QTableView view;
    BOMTableModel* model = new BOMTableModel(&view);
    BillOfMaterialsAdapter* adapter = nullptr;
    test::UrlCatcher catcher;
};

// 5 modules: one module line and one bracket each, two link plates each.
const char* const kClipboardText = "Halvard\n"
                                   "Venue:\tHall <A> & B\n"
                                   "Designer:\tJ\xc3\xb6rg\n"
                                   "Version:\t1.2\n"
                                   "Notes:\tline one\nline two\n"
                                   "\n"
                                   "ITEM\tSKU\tDESCRIPTION\tQUANTITY\n"
                                   "QLA40 array module\tQLA40-M\tColumn array module, 12 x 3.5 in drivers\t5\n"
                                   "QLA link plate\tQLA-LP\tModule link plate\t10\n"
                                   "QLA wall bracket\tQLA-WB\tWall bracket with tilt adjustment\t5\n";

// The page is kept in three pieces so that a report without items can be checked as start plus
// end. The line break inside the notes stays a plain newline in the page.
const char* const kPageStart =
    "<!doctype html>\n"
    "<html> <head> <meta charset='utf-8'> </head> <body  style='font-family: \"Montserrat\", Montserrat, serif'>\n"
    "<h1 style='text-align: center'> Halvard</h1>\n"
    "<br/>\n"
    "<span>Venue:</span> &nbsp;Hall &lt;A&gt; &amp; B<br/>\n"
    "<span>Designer:</span> &nbsp;J\xc3\xb6rg<br/>\n"
    "<span>Version:</span> &nbsp;1.2<br/>\n"
    "<span>Notes:</span> &nbsp;line one\nline two<br/>\n"
    "<br/>\n"
    "<table style='border-collapse: collapse; border: 1px solid black; width: 99%;'>\n"
    "<tr style='background-color: black; color: white;'>"
    "<th style='border: 1px solid black; width: 100px;'>ITEM</th>"
    "<th style='border: 1px solid black; width: 100px;'>SKU</th>"
    "<th style='border: 1px solid black;'>DESCRIPTION</th>"
    "<th style='border: 1px solid black; width: 50px;'>QUANTITY</th></tr>\n";

// Items with the same SKU share one row: 2 + 3 modules give 5, and two link plates for each give
// 10. The comparison is byte for byte, so a change of style or spacing in the page must be made
// here too.
const char* const kPageRows =
    "<tr><td style='border: 1px solid black; width: 100px;'>QLA40 array module</td>"
    "<td style='border: 1px solid black; width: 150px'>QLA40-M</td>"
    "<td style='border: 1px solid black;'>Column array module, 12 x 3.5 in drivers</td>"
    "<td style='text-align: center; border: 1px solid black; width: 50px;'>5</td></tr>\n"
    "<tr><td style='border: 1px solid black; width: 100px;'>QLA link plate</td>"
    "<td style='border: 1px solid black; width: 150px'>QLA-LP</td>"
    "<td style='border: 1px solid black;'>Module link plate</td>"
    "<td style='text-align: center; border: 1px solid black; width: 50px;'>10</td></tr>\n"
    "<tr><td style='border: 1px solid black; width: 100px;'>QLA wall bracket</td>"
    "<td style='border: 1px solid black; width: 150px'>QLA-WB</td>"
    "<td style='border: 1px solid black;'>Wall bracket with tilt adjustment</td>"
    "<td style='text-align: center; border: 1px solid black; width: 50px;'>5</td></tr>\n";

const char* const kPageEnd = "</table>\n</body> </html>\n";

} // namespace

TEST(BillOfMaterialsAdapterParentTest, RefusesAParentThatIsNotAReportTable)
{
    QObject plain;
    QTableView noModel;
    QTableView otherModel;
    QStandardItemModel items;
    otherModel.setModel(&items);
    // The casts give all four elements the type QObject*, without which the braced list has no
    // single type to loop over.
    for (QObject* parent : {static_cast<QObject*>(nullptr), &plain, static_cast<QObject*>(&noModel),
                            static_cast<QObject*>(&otherModel)})
    {
        try
        {
            BillOfMaterialsAdapter adapter(parent);
            ADD_FAILURE() << "accepted " << (parent ? parent->metaObject()->className() : "null");
        }
        catch (const std::logic_error& e)
        {
            // The four cases share one message. An exception that is not a logic_error would leave
            // the loop and fail the test.
            EXPECT_STREQ(e.what(), "Expected resource not created or set properly");
        }
    }
}

TEST_F(BillOfMaterialsAdapterTest, ProjectWithTwoArraysAsTextAndPage)
{
    REQUIRE_SAMPLE_CATALOGUE();
    // An empty venue first: the header ends the text, the table holds only the header.
    adapter->buttonCopyClicked();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith("\n\nITEM\tSKU\tDESCRIPTION\tQUANTITY\n"));
    // The row count says nothing about the number of items: it is 20 with an empty report and
    // again with three items. numberOfBomInfoObjects gives the real number.
    EXPECT_EQ(model->rowCount(), 20);

    buildProject();
    adapter->buttonCopyClicked();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(kClipboardText));
    EXPECT_EQ(model->numberOfBomInfoObjects(), 3u);
    EXPECT_EQ(model->rowCount(), 20);
    // The page is built from the items the copy above has just collected.
    EXPECT_EQ(adapter->formatAsHtml(), QByteArray(kPageStart) + kPageRows + kPageEnd);

    // A second copy must start counting from zero. If it added to the first, the modules would
    // come to 10 instead of 5.
    adapter->buttonCopyClicked(); // unchanged project, identical text
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(kClipboardText));

    project_test::EmptyVenue();
    // Collects again after the arrays are gone. The project's own texts remain, so the page loses
    // its rows but keeps the whole start.
    adapter->load();
    EXPECT_EQ(adapter->formatAsHtml(), QByteArray(kPageStart) + kPageEnd);
}

TEST_F(BillOfMaterialsAdapterTest, TitleFollowsTheProjectFile)
{
    struct Case
    {
        const char* fileName;
        bool modified;
        const char* title;
    };
    // The title is the file name without its folder and last suffix, so "Hall A.v2.at" gives "Hall
    // A.v2". The modified flag matters only when there is no file name.
    const Case cases[] = {{"/projects/2026/Hall A.at", false, "Hall A"},
                          {"/projects/Hall A.v2.at", true, "Hall A.v2"},
                          {"", true, "UntitledProject"},
                          {"", false, "Halvard"}};
    for (const Case& c : cases)
    {
        document()->setFileName(QString::fromUtf8(c.fileName));
        document()->setFileModified(c.modified);
        adapter->buttonCopyClicked();
        EXPECT_EQ(QGuiApplication::clipboard()->text().section('\n', 0, 0), c.title) << c.fileName;
    }
}

TEST(BillOfMaterialsAdapterEscapeTest, ReplacesAmpersandAndAngleBracketsOnce)
{
    // Input is taken as plain text, so "&amp;" is escaped again to "&amp;amp;". The ampersands
    // that the escaping itself brings in must stay: "<" gives "&lt;", not "&amp;lt;". Quotes pass
    // unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"a & b", "a &amp; b"},
        {"<i>x</i>", "&lt;i&gt;x&lt;/i&gt;"},
        {"&amp;", "&amp;amp;"},
        {"&lt;", "&amp;lt;"},
        {"\"quoted\" 'too'", "\"quoted\" 'too'"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(BillOfMaterialsAdapter::convertStringToHtml(in), QByteArray(out)) << in;
}

TEST_F(BillOfMaterialsAdapterTest, PreviewWritesAPrivatePageOrWarns)
{
    REQUIRE_SAMPLE_CATALOGUE();
    buildProject();
    adapter->buttonPreviewClicked();
    // Fatal on failure, because front() on an empty list is undefined.
    ASSERT_EQ(catcher.urls.size(), 1);
    const QString page = catcher.urls.front().toLocalFile();
    const QFileInfo info(page);
    EXPECT_EQ(info.fileName(), "Report Preview.html");
    EXPECT_NE(info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath()); // a folder of its own
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(kPageStart) + kPageRows + kPageEnd);
    file.close();

    // A folder that refuses the page: the warning box, no browser.
    test::ReadOnlyFolder readOnly(info.absolutePath());
    // The second preview fails only if the folder really refuses files, so without that the rest
    // is skipped. The checks above have already run by then.
    if (!readOnly.isReadOnly())
        GTEST_SKIP() << "the folder cannot be made read-only here";
    // Copies of what the box shows, read after the call has returned and the box may be gone.
    QString text;
    QString title;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(10);
    // The warning box is modal and holds up buttonPreviewClicked until it is closed. The timer
    // therefore starts before the call and fires from the box's own event loop, every 10 ms, until
    // it finds the box.
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
        {
            // Stops looking after 30 seconds. A box that came later would stay open and keep the
            // test waiting.
            if (clock.elapsed() > 30000)
                poll.stop();
            return;
        }
        poll.stop();
        text = box->text();
        title = box->windowTitle();
        // Closing the box lets the blocked preview call return to the checks below.
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    adapter->buttonPreviewClicked();
    EXPECT_EQ(text, "Failed to preview the Bill of Materials");
    EXPECT_EQ(title, "Failed Preview");
    // Still the one URL of the first preview: the failed one asked for no page to be opened.
    EXPECT_EQ(catcher.urls.size(), 1);
}
