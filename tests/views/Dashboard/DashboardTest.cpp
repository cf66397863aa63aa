// The start page: the four newest projects on the recent tiles (with their ages), blank
// tiles beyond the list, and what a click on OPEN, a recent tile or Continue reports.
#include "src/views/Dashboard/Dashboard.h"
#include "support/ClearOfMidnight.h"

#include <QDateTime>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvale;

namespace {

// Feeds a start page lists of project files and reads the result back from its tiles, then clicks
// through to the signals. The fixture builds a fresh page and a temporary folder for each test,
// and its helper writes empty files whose modification time sets the expected age. Index 0 of
// tiles() is the OPEN tile and 1 to 4 are the recent ones, so loops over recent files add one to
// their index.
constexpr int kWaitMs = 2000;

class DashboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // The expected ages are exact day counts, so a date change between dating a file and
        // reading its tile could turn "3 days ago" into 4.
        test::KeepClearOfMidnight();
    }

    // A project file last changed the given number of days ago.
    QString project(const QString& name, int daysOld)
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // A negative daysOld dates the file ahead: -5 becomes addDays(5).
        const QDateTime changed = QDateTime::currentDateTime().addDays(-daysOld);
        // QFile can set the time only while the file is open, so this comes before the destructor
        // closes it on return.
        EXPECT_TRUE(file.setFileTime(changed, QFileDevice::FileModificationTime));
        return path;
    }

    QTemporaryDir m_folder;
    Dashboard m_page;
};

TEST_F(DashboardTest, TilesInLayoutOrder)
{
    const char* const names[] = {"openDocButton", "recDoc1Button", "recDoc2Button", "recDoc3Button",
                                 "recDoc4Button"};
    // A fatal check, because the loop below indexes five tiles and would run past the end of a
    // shorter list.
    ASSERT_EQ(m_page.tiles().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(m_page.tiles()[i]->objectName(), names[i]);
        EXPECT_EQ(m_page.tiles()[i]->buttonType(), i == 0 ? OpenFileButton::OpenFile : OpenFileButton::RecentFile);
    }
}

TEST_F(DashboardTest, ShowsTheFourNewestProjectsWithTheirAges)
{
    struct Case
    {
        QStringList files;
        QStringList labels; // of the four recent tiles, left to right
        QStringList ages;
    };
    const QString venue = project("Venue.at", 0);
    const QString church = project("Church.at", 3);
    const QString arena = project("Arena.at", 8);
    const QString theatre = project("Theatre.at", 45);
    const QString studio = project("Studio.at", 400);
    const QString future = project("Future.at", -5);
    // Tiles take the order of the list and do not sort by date: Studio, the oldest at 400 days,
    // stays first in the second case. In the first case it is the fifth file and gets no tile. The
    // empty list comes last, on a page that already showed names, so stale labels would be
    // noticed. Months are whole blocks of 30 days: 45 / 30 gives 1 and 400 / 30 gives 13.
    const Case cases[] = {
        {{venue, church, arena, theatre, studio},
         {"Venue", "Church", "Arena", "Theatre"},
         {"today", "3 days ago", "1 week ago", "1 month ago"}},
        {{studio, future, venue}, {"Studio", "Future", "Venue", ""}, {"13 months ago", "today", "today", ""}},
        {{}, {"", "", "", ""}, {"", "", "", ""}},
    };
    for (const Case& c : cases)
    {
        m_page.setRecentFileList(c.files);
        EXPECT_EQ(m_page.tiles()[0]->recentFileLabelText(), "OPEN");
        for (int i = 0; i < 4; ++i)
        {
            const OpenFileButton* tile = m_page.tiles()[i + 1];
            EXPECT_EQ(tile->recentFileLabelText(), c.labels[i]) << i;
            EXPECT_EQ(tile->timeLabelText(), c.ages[i]) << i;
            EXPECT_EQ(tile->isEnabled(), !c.labels[i].isEmpty()) << i;
        }
    }
}

TEST_F(DashboardTest, ClicksReportTheChosenFile)
{
    const QString arena = project("Arena.at", 1);
    m_page.setRecentFileList({arena});
    m_page.resize(1300, 900);
    m_page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_page));

    QSignalSpy open(&m_page, &Dashboard::onOpenFileClicked);
    QTest::mouseClick(m_page.tiles()[0], Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return open.count() == 1; }, kWaitMs));
    // The OPEN tile reports an empty path. takeFirst also empties the spy, so the next wait for a
    // count of 1 sees just the second click.
    EXPECT_EQ(open.takeFirst().at(0).toString(), "");

    QTest::mouseClick(m_page.tiles()[1], Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return open.count() == 1; }, kWaitMs));
    EXPECT_EQ(open.takeFirst().at(0).toString(), QFileInfo(arena).absoluteFilePath());

    QSignalSpy next(&m_page, &Dashboard::onContinueButtonClicked);
    auto* continueButton = m_page.findChild<QPushButton*>("continueButton");
    ASSERT_NE(continueButton, nullptr);
    QTest::mouseClick(continueButton, Qt::LeftButton);
    EXPECT_EQ(next.count(), 1);
}

} // namespace
