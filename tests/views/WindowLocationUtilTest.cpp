// Window placement: the screen configuration text, restoring a stored position only on
// an unchanged screen (a main window maximises otherwise), recording on hide only while
// the window lies wholly on its screen, and deferred calls dropped with their window.
#include "support/UiTestFixture.h"

#include "src/data/Settings/AppSettings.h"
#include "src/views/WindowLocationUtil.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace orvale;

namespace {

// The settings records are keyed by these object names, so the windows, Record() and the clean-up
// have to use the same two strings.
const char* const kMainName = "test__MainWindow";
const char* const kDialogName = "test__Dialog";

class PlacedMainWindow : public QMainWindow
{
public:
    PlacedMainWindow()
    {
        setObjectName(kMainName);
        setMinimumSize(300, 200);
    }
    // The hint equals the minimum size, so a window laid out from sizeHint() begins at the size
    // the restore test compares with minimumSize().
    QSize sizeHint() const override { return QSize(300, 200); }
    void setVisible(bool visible) override
    {
        // The base class acts first, so the utility is called once the widget's own visibility has
        // been changed.
        QMainWindow::setVisible(visible);
        WindowLocationUtil::onSetVisible(this, visible);
    }
};

class PlacedDialog : public QDialog
{
public:
    PlacedDialog()
    {
        setObjectName(kDialogName);
        // A fixed size also sets the minimum size, so the size expectation for a restored main
        // window holds for the dialog as well.
        setFixedSize(200, 150);
    }
    QSize sizeHint() const override { return QSize(200, 150); }
    void setVisible(bool visible) override
    {
        QDialog::setVisible(visible);
        WindowLocationUtil::onSetVisible(this, visible);
    }
};

// Lets the deferred steps (and the resize one turn after them) run.
void Settle()
{
    // One pass is not enough, because a deferred step can itself queue another for a later turn of
    // the event loop.
    for (int i = 0; i < 3; ++i)
        QTest::qWait(5);
}

// Builds a value only; nothing is stored until the caller hands it to SetWindowSettings().
WindowSettings Record(const QString& name, int screen, const QString& config, int x, int y, bool maximised)
{
    WindowSettings record;
    record.setObjectName(name);
    record.setScreenNumber(screen);
    record.setScreenConfig(config);
    record.setX(x);
    record.setY(y);
    record.setIsMaximized(maximised);
    return record;
}

class WindowLocationUtilTest : public test::UiTestFixture
{
protected:
    void SetUp() override
    {
        test::UiTestFixture::SetUp();
        // AppSettings is a shared singleton, so records are dropped before and after each test to
        // keep one test's placement out of the next.
        AppSettings::Instance()->RemoveWindowSettings(kMainName);
        AppSettings::Instance()->RemoveWindowSettings(kDialogName);
        // The cases rely on index 0 being the sole valid screen and index 1 a missing one. A
        // failure here keeps the test body from running.
        ASSERT_EQ(QGuiApplication::screens().size(), 1);
        m_screenConfig = WindowLocationUtil::getScreenConfig(QGuiApplication::primaryScreen()->geometry());
    }

    void TearDown() override
    {
        AppSettings::Instance()->RemoveWindowSettings(kMainName);
        AppSettings::Instance()->RemoveWindowSettings(kDialogName);
        test::UiTestFixture::TearDown();
    }

    // Returns a snapshot by value, so a test has to call it again after each hide to see a new
    // record.
    WindowSettings stored(const char* name) const { return AppSettings::Instance()->GetWindowSettings(name); }

    QString m_screenConfig;
};

// No fixture is needed, as the rectangles are given directly. In the second case 3199 - 1920 + 1 =
// 1280 and 823 + 200 + 1 = 1024.
TEST(WindowLocationUtilConfigTest, JoinsLeftTopWidthAndHeight)
{
    struct Case
    {
        QRect rect;
        const char* expected;
    };
    // Width and height count both edges: right - left + 1, bottom - top + 1.
    const Case cases[] = {
        {QRect(0, 0, 1440, 900), "0;0;1440;900"},
        {QRect(QPoint(1920, -200), QPoint(3199, 823)), "1920;-200;1280;1024"},
        {QRect(QPoint(-1280, 0), QPoint(-1, 1023)), "-1280;0;1280;1024"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowLocationUtil::getScreenConfig(c.rect), c.expected) << c.expected;
}

TEST_F(WindowLocationUtilTest, ShowRestoresOnlyOnTheSameScreen)
{
    struct Case
    {
        const char* label;
        bool mainWindow;
        bool hasRecord;
        int screen;
        const char* config; // null: the present screen's
        bool maximised;
        bool expectMaximised;
        bool expectRestored; // at (100, 80), at its minimum size
    };
    // Each main-window row with a record departs from the matching one in a single field, so a
    // failing label points at the condition concerned.
    const Case cases[] = {
        {"main, no record", true, false, 0, nullptr, false, true, false},
        {"main, same screen", true, true, 0, nullptr, false, false, true},
        {"main, stored maximised", true, true, 0, nullptr, true, true, false},
        {"main, other resolution", true, true, 0, "0;0;1920;1080", false, true, false},
        {"main, screen gone", true, true, 1, nullptr, false, true, false},
        {"main, negative screen", true, true, -1, nullptr, false, true, false},
        {"dialog, no record", false, false, 0, nullptr, false, false, false},
        {"dialog, same screen", false, true, 0, nullptr, false, false, true},
        {"dialog, other resolution", false, true, 0, "0;0;1920;1080", false, false, false},
    };
    for (const Case& c : cases)
    {
        const char* name = c.mainWindow ? kMainName : kDialogName;
        // The name is reused by several rows, so the record of an earlier row has to go first.
        AppSettings::Instance()->RemoveWindowSettings(name);
        if (c.hasRecord)
        {
            const QString config = c.config != nullptr ? QString(c.config) : m_screenConfig;
            AppSettings::Instance()->SetWindowSettings(Record(name, c.screen, config, 100, 80, c.maximised));
        }
        // Read before the window exists, to be compared with the record after showing.
        const WindowSettings before = stored(name);

        std::unique_ptr<QWidget> window;
        if (c.mainWindow)
            window = std::make_unique<PlacedMainWindow>();
        else
            window = std::make_unique<PlacedDialog>();
        // The start at (20, 30) differs from the stored (100, 80), which tells a restored window
        // from one left alone.
        window->setGeometry(QRect(QPoint(20, 30), window->sizeHint()));
        window->show();
        Settle();

        const std::string label = c.label;
        EXPECT_EQ(window->isMaximized(), c.expectMaximised) << label;
        if (c.expectRestored)
        {
            EXPECT_EQ(window->geometry().topLeft(), QPoint(100, 80)) << label;
            EXPECT_EQ(window->size(), window->minimumSize()) << label;
        }
        else if (!c.expectMaximised)
        {
            EXPECT_EQ(window->geometry().topLeft(), QPoint(20, 30)) << label;
        }
        // Showing never rewrites the record, even one that no longer fits.
        EXPECT_EQ(stored(name).screenConfig(), before.screenConfig()) << label;
        EXPECT_EQ(stored(name).screenNumber(), before.screenNumber()) << label;
    }
}

// The three phases share one stored record and build on each other, so their order matters.
TEST_F(WindowLocationUtilTest, HideRecordsOnlyAWindowWhollyOnItsScreen)
{
    PlacedMainWindow window;
    AppSettings::Instance()->SetWindowSettings(Record(kMainName, 0, m_screenConfig, 100, 80, false));
    window.show();
    Settle();
    ASSERT_EQ(window.geometry().topLeft(), QPoint(100, 80));

    // Moved to touch the bottom-right corner of the screen: still inside.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // QRect's right() is left + width - 1. On a screen 1440 wide it is 1439, so x = 1140 and a
    // width of 300 end exactly on column 1439.
    window.setGeometry(screen.right() - 299, screen.bottom() - 199, 300, 200);
    Settle();
    ASSERT_EQ(window.geometry().bottomRight(), screen.bottomRight());
    window.hide();
    Settle();
    WindowSettings record = stored(kMainName);
    EXPECT_EQ(record.objectName(), kMainName);
    EXPECT_EQ(record.screenNumber(), 0);
    EXPECT_EQ(record.screenConfig(), m_screenConfig);
    EXPECT_EQ(record.x(), screen.right() - 299);
    EXPECT_EQ(record.y(), screen.bottom() - 199);
    EXPECT_FALSE(record.isMaximized());

    // One pixel over the edge: the previous record stays.
    window.show();
    Settle();
    // With the same 1440 columns, x = 1141 ends on column 1440, just outside. The new y of 10
    // would also show up if the record were overwritten.
    window.setGeometry(screen.right() - 298, 10, 300, 200);
    Settle();
    window.hide();
    Settle();
    record = stored(kMainName);
    EXPECT_EQ(record.x(), screen.right() - 299);
    EXPECT_EQ(record.y(), screen.bottom() - 199);

    // Maximised (as by the title bar) counts whatever the geometry; the next show
    // maximises again.
    window.show();
    Settle();
    window.setWindowState(Qt::WindowMaximized);
    Settle();
    window.hide();
    Settle();
    EXPECT_TRUE(stored(kMainName).isMaximized());
    // Has the same object name as the first window, so it picks up the record that window just
    // left.
    PlacedMainWindow second;
    second.show();
    Settle();
    EXPECT_TRUE(second.isMaximized());
}

TEST_F(WindowLocationUtilTest, DeferredCallIsDroppedWithItsWindow)
{
    auto window = std::make_unique<PlacedDialog>();
    // Covers x 100 to 299 and y 80 to 229, so on a screen that holds this area the position itself
    // is no reason to skip recording.
    window->setGeometry(100, 80, 200, 150);
    window->show();
    Settle();
    window->hide(); // schedules the hide step ...
    // No events may be processed between hide() and this line, or the deferred step would run
    // while the window still exists.
    window.reset(); // ... which must not run on a destroyed window
    Settle();
    // SetUp() removed this record, so an empty object name shows that nothing was written since.
    EXPECT_TRUE(stored(kDialogName).objectName().isEmpty());
}

} // namespace
