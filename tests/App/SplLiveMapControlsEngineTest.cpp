// The live SPL map strip against the program's real engine: its poll, and its own
// one-second timer, show the status text while the engine's pool holds work and clear it
// at the first poll after the pool is empty.
#include "acoustics/engine/OrvaleAcousticsImpl.h"
#include "src/data/App/OrvaleApp.h"
#include "src/views/Tabs/Speaker/SplLiveMapControls.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace orvale;

namespace {

constexpr int kBoundMs = 20000;

QString Status(const SplLiveMapControls& panel)
{
    auto* label = panel.getWidget()->findChild<QLabel*>(QStringLiteral("CalcEngineStatusLabel"));
    return label != nullptr ? label->text() : QStringLiteral("<no status label>");
}

template <typename Condition>
bool WaitFor(Condition condition, bool processEvents)
{
    const QDeadlineTimer deadline(kBoundMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        if (processEvents)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

TEST(SplLiveMapControlsEngineTest, StatusFollowsTheEngineWhileItsPoolWorks)
{
    ASSERT_NE(OrvaleApp::Get(), nullptr);
    const auto engine = std::dynamic_pointer_cast<acoustics::OrvaleAcousticsImpl>(OrvaleApp::Get()->engine);
    ASSERT_TRUE(engine);
    engine->StartEngine();
    engine->WaitForAll(kBoundMs);
    ASSERT_FALSE(engine->AnyJobsRunning());

    SplLiveMapControls panel;
    panel.pollCalcEngineStatus();
    EXPECT_EQ(Status(panel), "");

    // A job in the engine's pool that works until the test lets it go (or the promise
    // goes with the test).
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    const auto started = std::make_shared<std::atomic<bool>>(false);
    engine->AddJob(
        [released, started] {
            started->store(true);
            released.wait_for(std::chrono::milliseconds(kBoundMs));
        },
        [] {});
    ASSERT_TRUE(WaitFor([&] { return started->load(); }, false));
    ASSERT_TRUE(engine->AnyJobsRunning());

    // One poll a second: no, one, two and three dots, then none again.
    for (const char* text : {"SPL calculating", "SPL calculating.", "SPL calculating..", "SPL calculating...",
                             "SPL calculating"}) {
        panel.pollCalcEngineStatus();
        EXPECT_EQ(Status(panel), text);
        EXPECT_TRUE(panel.isSplCalculating());
    }

    // The panel's own timer asks too.
    panel.updateCalcEngineStatus(false);
    EXPECT_TRUE(WaitFor([&] { return panel.isSplCalculating(); }, true));

    release.set_value();
    engine->WaitForAll(kBoundMs);
    ASSERT_FALSE(engine->AnyJobsRunning());
    panel.pollCalcEngineStatus();
    EXPECT_EQ(Status(panel), "");
    EXPECT_FALSE(panel.isSplCalculating());
    EXPECT_TRUE(WaitFor([&] { return !panel.isSplCalculating(); }, true));
}
