#pragma once

// For the tests that show windows on a display (tests/gl, tests/e2e): every bounded
// wait says what it waits for, in its failure and also when the process aborts during
// it (a fatal error of Qt's platform plugin, a display that went away).

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <signal.h>
#include <unistd.h>

namespace orvale::test {

// What the running test waits for, told on an abort; null while it waits for nothing.
// Read by the abort handler, hence a lock-free atomic.
inline std::atomic<const char*>& CurrentWait()
{
    static std::atomic<const char*> what{nullptr};
    return what;
}

// Marks a wait for its lifetime.
class Waiting
{
public:
    explicit Waiting(const char* what) : m_previous(CurrentWait().exchange(what)) {}
    ~Waiting() { CurrentWait() = m_previous; }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

private:
    const char* m_previous;
};

namespace detail {

// The suite and name of the running test, kept for the abort handler as GoogleTest
// starts and ends each test (the handler must not call GoogleTest: an abort may come
// while GoogleTest holds its own lock).
inline std::atomic<const char*> runningSuite{nullptr};
inline std::atomic<const char*> runningTest{nullptr};

class RunningTestKeeper : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo& info) override
    {
        runningTest = nullptr;
        runningSuite = info.test_suite_name();
        runningTest = info.name();
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        runningTest = nullptr;
        runningSuite = nullptr;
    }
};

// Writes a text to standard error with nothing but write(2), as a signal handler may.
inline void SayOnAbort(const char* text)
{
    if (text == nullptr)
        return;
    std::size_t length = 0;
    while (text[length] != '\0')
        ++length;
    while (length > 0) {
        const ssize_t written = ::write(2, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

inline void OnAbort(int)
{
    SayOnAbort("\nAborted");
    const char* const suite = runningSuite;
    const char* const test = runningTest;
    if (suite != nullptr && test != nullptr) {
        SayOnAbort(" in ");
        SayOnAbort(suite);
        SayOnAbort(".");
        SayOnAbort(test);
    }
    const char* const wait = CurrentWait();
    SayOnAbort(wait != nullptr ? " while waiting for " : " outside any wait");
    SayOnAbort(wait);
    SayOnAbort("\n");
    // The handler was reset to the default on entry: the signal raised again ends the
    // process as an abort does.
    ::raise(SIGABRT);
}

} // namespace detail

// From now on an abort first writes the running test and what it was waiting for to
// standard error, then ends the process as before. Call after InitGoogleTest.
inline void ReportAborts()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new detail::RunningTestKeeper);
    struct sigaction action = {};
    action.sa_handler = detail::OnAbort;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(SIGABRT, &action, nullptr);
}

// The bound of the wait for a window to be exposed. The turns of the event loop that
// wait also draw the window's first frames, which for a window of GL views takes seconds
// under the sanitizers on a busy machine.
constexpr int kExposeBoundMs = 30000;

// Shows the widget's window and turns the event loop until the display exposes it.
inline ::testing::AssertionResult ShowExposed(QWidget& widget)
{
    const Waiting waiting("a window to be exposed on the display");
    widget.show();
    const QDeadlineTimer deadline(kExposeBoundMs);
    while (!(widget.windowHandle() != nullptr && widget.windowHandle()->isExposed())) {
        if (deadline.hasExpired())
            return ::testing::AssertionFailure() << "gave up after " << kExposeBoundMs
                                                 << " ms waiting for the display to expose the window \""
                                                 << widget.windowTitle().toStdString() << "\"";
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return ::testing::AssertionSuccess();
}

} // namespace orvale::test
