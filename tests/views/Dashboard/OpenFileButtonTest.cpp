// Start-page tiles: the age texts, the shown names, activity, and clicks by mouse and
// keyboard (a double click opens once).
#include "src/views/Dashboard/OpenFileButton.h"
#include "support/ClearOfMidnight.h"

#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace orvale;

namespace {

// Checks the tile on its own, first as a plain object and then inside a shown window. The first
// tests set a type and a file and read back label, age, tooltip, focus policy and enabled state.
// The click tests send mouse and key events to a tile in a window and count its signal with a spy.
// That signal may come after the press, so they wait for it, and then wait a little longer to
// catch an unwanted second one.
constexpr int kWaitMs = 2000;

TEST(OpenFileButtonTest, AgeTextsByDayCount)
{
    struct Case
    {
        int days;
        const char* text;
    };
    // The values sit on both sides of each change of wording. Up to 6 the days are named, from 7
    // to 29 the text counts whole weeks (13 / 7 = 1, 29 / 7 = 4), and from 30 whole months of 30
    // days (59 / 30 = 1, 365 / 30 = 12). There is no year step, and negative counts read as
    // "today".
    const Case cases[] = {
        {-3, "today"},          {0, "today"},          {1, "yesterday"},       {2, "2 days ago"},
        {6, "6 days ago"},      {7, "1 week ago"},     {13, "1 week ago"},     {14, "2 weeks ago"},
        {29, "4 weeks ago"},    {30, "1 month ago"},   {59, "1 month ago"},    {60, "2 months ago"},
        {89, "2 months ago"},   {90, "3 months ago"},  {365, "12 months ago"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpenFileButton::formatTime(c.days), c.text) << c.days;
}

TEST(OpenFileButtonTest, RecentTileShowsNameAndAge)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    test::KeepClearOfMidnight();
    // Taken once, so the files are all dated from the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    struct Case
    {
        const char* fileName;
        int daysOld; // negative: dated in the future
        const char* label;
        const char* age;
    };
    // An 11-letter name is shown whole, while the 12 letters of "ProjectNotes" already get dots
    // after them. "Hall.final.at" shows that the label ends at the first dot of the file name, not
    // at the last.
    const Case cases[] = {
        {"Stage.at", 0, "Stage", "today"},
        {"ElevenChars.at", 1, "ElevenChars", "yesterday"},
        {"ProjectNotes.at", 14, "ProjectNotes...", "2 weeks ago"},
        {"Hall.final.at", 60, "Hall", "2 months ago"},
        {"Future.at", -2, "Future", "today"},
    };
    for (const Case& c : cases)
    {
        const QString path = folder.filePath(c.fileName);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.setFileTime(now.addDays(-c.daysOld), QFileDevice::FileModificationTime));
        file.close();

        OpenFileButton tile;
        // The type has to be set before the file, because a tile of the default OpenFile type
        // ignores setRecentFile.
        tile.setButtonType(OpenFileButton::RecentFile);
        tile.setRecentFile(QFileInfo(path));
        EXPECT_EQ(tile.recentFileLabelText(), c.label) << c.fileName;
        EXPECT_EQ(tile.timeLabelText(), c.age) << c.fileName;
        EXPECT_EQ(tile.toolTip(), QString("Opens ") + c.fileName);
        EXPECT_TRUE(tile.isEnabled());
        EXPECT_EQ(tile.focusPolicy(), Qt::TabFocus);
    }

    // A file that does not exist still shows its name, with no age to speak of.
    OpenFileButton tile;
    tile.setButtonType(OpenFileButton::RecentFile);
    tile.setRecentFile(QFileInfo(folder.filePath("Gone.at")));
    EXPECT_EQ(tile.recentFileLabelText(), "Gone");
    EXPECT_EQ(tile.timeLabelText(), "today");

    // No file: blank, inactive and disabled.
    tile.setRecentFile(QFileInfo());
    EXPECT_EQ(tile.recentFileLabelText(), "");
    EXPECT_EQ(tile.timeLabelText(), "");
    EXPECT_EQ(tile.toolTip(), "");
    EXPECT_EQ(tile.focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(tile.isEnabled());
}

TEST(OpenFileButtonTest, OpenTileIgnoresFilesAndKeepsItsLabels)
{
    OpenFileButton tile;
    EXPECT_EQ(tile.buttonType(), OpenFileButton::OpenFile);
    tile.setRecentFile(QFileInfo("/tmp/Stage.at"));
    EXPECT_EQ(tile.recentFileLabelText(), "OPEN");
    EXPECT_EQ(tile.timeLabelText(), "saved");
    EXPECT_TRUE(tile.recentFile().filePath().isEmpty());
}

// Puts one tile in a small shown window, since the click tests need a real, exposed widget.
class OpenFileButtonClickTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window.resize(300, 300);
        m_tile.onAppThemeChanged(UiTypes::Day);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }

    // Waits for the first click, then long enough for a second one to have fired.
    int clicksAfter(QSignalSpy& spy)
    {
        // A non-fatal check, because Google Test's ASSERT macros cannot be used in a function that
        // returns a value. On a timeout the count returned is 0 and the caller's comparison fails
        // too.
        EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() > 0; }, kWaitMs));
        QTest::qWait(200);
        return spy.count();
    }

    QWidget m_window;
    // The window owns the tile as its parent and deletes it, so the reference must not be deleted
    // here. m_window has to be declared first, as it is passed to the tile's constructor.
    OpenFileButton& m_tile = *new OpenFileButton(&m_window);
};

TEST_F(OpenFileButtonClickTest, PressKeysAndDoubleClickEachOpenOnce)
{
    struct Case
    {
        const char* name;
        std::function<void(QWidget*)> act;
    };
    const Case cases[] = {
        {"mouse press", [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }},
        // A double click arrives as press, release, double-click event.
        {"double click",
         [](QWidget* w) {
             QTest::mouseClick(w, Qt::LeftButton);
             QTest::mouseDClick(w, Qt::LeftButton);
         }},
        {"return", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }},
        {"enter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Enter); }},
        {"space", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Space); }},
    };
    for (const Case& c : cases)
    {
        // A new spy for each case starts its count at zero.
        QSignalSpy spy(&m_tile, &OpenFileButton::onOpenFileButtonClicked);
        c.act(&m_tile);
        // Read straight after the input, before any waiting: the pressed tile is 5 pixels smaller
        // each way than its normal 150 by 140.
        EXPECT_EQ(m_tile.size(), QSize(145, 135)) << c.name; // the pressed look
        EXPECT_EQ(clicksAfter(spy), 1) << c.name;
        // Applying the theme again brings back the normal size, so the next case starts from an
        // unpressed tile.
        m_tile.onAppThemeChanged(UiTypes::Day);
        EXPECT_EQ(m_tile.size(), QSize(150, 140)) << c.name;
    }

    QSignalSpy spy(&m_tile, &OpenFileButton::onOpenFileButtonClicked);
    QTest::keyClick(&m_tile, Qt::Key_A);
    // No signal is expected here, so there is nothing to wait for but a fixed time in which a
    // wrong one could arrive.
    QTest::qWait(200);
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(OpenFileButtonClickTest, BlankRecentTileIgnoresPresses)
{
    m_tile.setButtonType(OpenFileButton::RecentFile);
    m_tile.setRecentFile(QFileInfo());
    QSignalSpy spy(&m_tile, &OpenFileButton::onOpenFileButtonClicked);
    QTest::mouseClick(&m_tile, Qt::LeftButton);
    QTest::qWait(200);
    EXPECT_EQ(spy.count(), 0);
}

} // namespace
