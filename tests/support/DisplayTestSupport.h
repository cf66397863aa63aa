#pragma once

// For the tests that show windows on a display (tests/gl, tests/e2e): every bounded
// wait says what it waits for, in its failure and also when the process aborts during
// it (a fatal error of Qt's platform plugin, a display that went away).

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace orvale::test {

// What the running test waits for, told on an abort; null while it waits for nothing.
inline const char*& CurrentWait()
{
    static const char* what = nullptr;
    return what;
}

// Marks a wait for its lifetime.
class Waiting
{
public:
    explicit Waiting(const char* what) : m_previous(CurrentWait()) { CurrentWait() = what; }
    ~Waiting() { CurrentWait() = m_previous; }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

private:
    const char* m_previous;
};

// From now on an abort first writes the running test and what it was waiting for to
// standard error, then ends the process as before.
inline void ReportAborts()
{
    std::signal(SIGABRT, [](int) {
        const auto say = [](const char* text) {
            if (text != nullptr)
                (void)!write(2, text, std::strlen(text));
        };
        say("\nAborted");
        if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
            say(" in ");
            say(info->test_suite_name());
            say(".");
            say(info->name());
        }
        say(CurrentWait() != nullptr ? " while waiting for " : " outside any wait");
        say(CurrentWait());
        say("\n");
        std::signal(SIGABRT, SIG_DFL);
        std::raise(SIGABRT);
    });
}

// Shows the widget's window and turns the event loop until the display exposes it.
inline ::testing::AssertionResult ShowExposed(QWidget& widget, int timeoutMs)
{
    const Waiting waiting("a window to be exposed on the display");
    widget.show();
    const QDeadlineTimer deadline(timeoutMs);
    while (!(widget.windowHandle() != nullptr && widget.windowHandle()->isExposed())) {
        if (deadline.hasExpired())
            return ::testing::AssertionFailure() << "gave up after " << timeoutMs
                                                 << " ms waiting for the display to expose the window \""
                                                 << widget.windowTitle().toStdString() << "\"";
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return ::testing::AssertionSuccess();
}

} // namespace orvale::test
