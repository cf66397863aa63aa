/*
 * Checks the list that keeps the latest result for each id and tells its listeners about new data
 * and about the start and end of a calculation. A calculation spans all overlapping steps: the
 * first one to start opens it, and the last one to end, or a cancellation, closes it. The
 * recording listener writes every call into a log under its own lock, because notifications can
 * come from several threads at once.
 */
#include "acoustics/engine/DataSetList.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using orvale::acoustics::CalcListener;
using orvale::acoustics::DataSetList;
using orvale::acoustics::FieldPointsData;

namespace {

class RecordingCalcListener : public CalcListener
{
public:
    explicit RecordingCalcListener(DataSetList* list = nullptr) : results(list) {}

    void OnCalcStart() override { add("start"); }
    void OnCalcEnd(bool cancelled) override { add(cancelled ? "cancelled" : "end"); }
    // The lookup succeeds only if the result is stored before the listener is told. It also means
    // that the list cannot hold a lock during the call that getData would wait for.
    void OnData(unsigned long long id) override
    {
        // A listener may fetch the result from inside the call.
        const bool found = results != nullptr && results->getData(id) != nullptr;
        add("data " + std::to_string(id) + (found ? " found" : ""));
    }

    // Returns a copy made under the lock, so callers can go through it while other threads keep
    // logging.
    std::vector<std::string> calls() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return log;
    }

private:
    void add(const std::string& entry)
    {
        std::lock_guard<std::mutex> lock(mutex);
        log.push_back(entry);
    }

    DataSetList* results;
    // Guards the log alone. The list pointer is set at construction and not changed afterwards.
    mutable std::mutex mutex;
    std::vector<std::string> log;
};

using Calls = std::vector<std::string>;

} // namespace

TEST(DataSetList, PublishesTheLatestResultAndLetsTheListenerFetchIt)
{
    DataSetList list;
    RecordingCalcListener listener(&list);
    list.addCalcDataListener(&listener);
    list.addCalcDataListener(&listener); // duplicate: still called once
    list.addCalcDataListener(nullptr);   // stored, never called

    EXPECT_FALSE(list.hasData());
    EXPECT_EQ(list.getData(5), nullptr);
    auto first = std::make_shared<FieldPointsData>();
    auto second = std::make_shared<FieldPointsData>();
    list.addData(5, first);
    // The same id again replaces the stored result but still counts as news, hence two data calls.
    list.addData(5, second);

    EXPECT_TRUE(list.hasData());
    EXPECT_EQ(list.getData(5), second);
    EXPECT_EQ(listener.calls(), (Calls{"data 5 found", "data 5 found"}));

    list.removeCalcDataListener(&listener);
    list.addData(6, first);
    EXPECT_EQ(listener.calls().size(), 2u);
}

TEST(DataSetList, StepsBracketACalculationWithStartAndEnd)
{
    DataSetList list;
    RecordingCalcListener listener;
    list.addCalcDataListener(&listener);

    list.onMaybeCancelSteps(); // nothing outstanding: nobody is called
    EXPECT_TRUE(listener.calls().empty());

    list.onCalcStepStart();
    list.onCalcStepStart();
    list.onCalcStepEnd();
    list.onCalcStepEnd();
    // The outstanding steps go 1, 2, 1, 0, and only the moves away from 0 and back to it are
    // announced.
    EXPECT_EQ(listener.calls(), (Calls{"start", "end"}));

    list.onCalcStepStart();
    list.onMaybeCancelSteps();
    EXPECT_EQ(listener.calls(), (Calls{"start", "end", "start", "cancelled"}));

    // A step that ends after its calculation was cancelled changes nothing, and the next
    // calculation is still announced.
    list.onCalcStepEnd();
    // Had the late end pushed the count to -1, this start would only bring it back to 0 and go
    // unannounced.
    list.onCalcStepStart();
    list.onCalcStepEnd();
    EXPECT_EQ(listener.calls(),
              (Calls{"start", "end", "start", "cancelled", "start", "end"}));
}

TEST(DataSetList, WorkersPublishWhileCallersReadAndCancel)
{
    DataSetList list;
    RecordingCalcListener listener(&list);
    list.addCalcDataListener(&listener);

    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < 100; ++i)
            {
                list.onCalcStepStart();
                // Each worker publishes under its own id, and id 0 is also read by the cancelling
                // thread, so storing and reading overlap.
                list.addData(static_cast<std::uint64_t>(w), std::make_shared<FieldPointsData>());
                list.onCalcStepEnd();
            }
        });
    std::thread canceller([&] {
        for (int i = 0; i < 100; ++i)
        {
            list.onMaybeCancelSteps();
            (void)list.getData(0);
        }
    });
    for (auto& w : workers)
        w.join();
    canceller.join();

    int data = 0;
    for (const auto& call : listener.calls())
        if (call.rfind("data", 0) == 0)
        {
            ++data;
            // Cancelling does not discard results, so every id is found from inside its own
            // notification.
            EXPECT_NE(call.find("found"), std::string::npos);
        }
    // 4 workers with 100 results each, none lost or reported twice.
    EXPECT_EQ(data, 400);
    // However the steps interleaved with the cancellations, every start was closed.
    list.onMaybeCancelSteps();
    // A start counts +1, and an end or a cancellation -1. The number of calculations depends on
    // the thread timing, so only the balance can be checked.
    int open = 0;
    for (const auto& call : listener.calls())
        open += call == "start" ? 1 : (call == "end" || call == "cancelled") ? -1 : 0;
    EXPECT_EQ(open, 0);
}
