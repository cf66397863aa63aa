/*
 * Drives a shortcut handler with simulated key presses on a real, shown widget and checks which
 * tasks run and which shortcuts are turned down. Accepted sequences become QShortcut children of
 * the widget, so the tests judge the outcome both by counters that the tasks raise and by counting
 * those children. Refusals show up as a false return or, for a missing widget, as an exception,
 * together with a captured log line.
 */
#include "src/views/Adapters/KeyboardShortcutHandler.h"
#include "support/LogCapture.h"

#include <QApplication>
#include <QPointer>
#include <QShortcut>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace orvale;
using orvale::test::LogCapture;

namespace {

class KeyboardShortcutHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        widget.resize(100, 100);
        widget.show();
        // Qt delivers a shortcut only while its widget's window is active, so the key clicks in
        // the tests would reach no task without this step and the wait after it.
        QApplication::setActiveWindow(&widget);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&widget));
    }

    QWidget widget;
};

} // namespace

TEST_F(KeyboardShortcutHandlerTest, AddedSequencesRunTheirTasks)
{
    // Created on the heap so that the test can delete it while the widget lives on.
    auto* handler = new KeyboardShortcutHandler(&widget);
    int selectAll = 0;
    int nudge = 0;
    int fineNudge = 0;
    EXPECT_TRUE(handler->add(QKeySequence(QKeySequence::SelectAll), [&] { ++selectAll; }));
    EXPECT_TRUE(handler->add(QKeySequence(Qt::Key_Left), [&] { ++nudge; }));
    EXPECT_TRUE(handler->add(QKeySequence(Qt::CTRL + Qt::Key_Left), [&] { ++fineNudge; }));
    QTest::keyClick(&widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&widget, Qt::Key_Left);
    QTest::keyClick(&widget, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(selectAll, 1);
    EXPECT_EQ(nudge, 1);
    EXPECT_EQ(fineNudge, 1);

    // The shortcuts stay on the widget, inert, once the handler is gone.
    delete handler;
    QTest::keyClick(&widget, Qt::Key_Left);
    EXPECT_EQ(nudge, 1);
    EXPECT_EQ(widget.findChildren<QShortcut*>().size(), 3);
}

TEST_F(KeyboardShortcutHandlerTest, EmptyAndDuplicateShortcutsAreRefused)
{
    KeyboardShortcutHandler handler(&widget);
    int first = 0;
    int second = 0;
    ASSERT_TRUE(handler.add(QKeySequence(Qt::Key_Backspace), [&] { ++first; }));
    // Starts after the accepted add, so it holds only what the refusals log.
    LogCapture log;
    struct Case
    {
        QKeySequence key;
        std::function<void()> task;
        const char* message;
    };
    const Case cases[] = {
        {QKeySequence(), [&] { ++second; }, "shortcutKey or task was not specified"},
        {QKeySequence(Qt::Key_Delete), nullptr, "shortcutKey or task was not specified"},
        {QKeySequence(Qt::Key_Backspace), [&] { ++second; }, "QShortcut has already been assigned"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(handler.add(c.key, c.task));
        EXPECT_TRUE(log.contains(std::string("Exception ") + c.message + " occurred @ "
                                 "'../../src/views/Adapters/KeyboardShortcutHandler::add()"));
    }
    // One child, for the accepted Backspace: a refused add leaves no QShortcut behind, and the
    // first task keeps the key.
    EXPECT_EQ(widget.findChildren<QShortcut*>().size(), 1);
    QTest::keyClick(&widget, Qt::Key_Backspace);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(KeyboardShortcutHandlerTest, NullWidgetIsRefused)
{
    LogCapture log;
    EXPECT_THROW(KeyboardShortcutHandler{nullptr}, std::exception);
    EXPECT_TRUE(log.contains("Expected resource not created or set properly"));
    EXPECT_TRUE(log.contains("KeyboardShortcutHandler::KeyboardShortcutHandler()"));
}
