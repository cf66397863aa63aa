/*
 * Checks how the handler sits between the audio engine and the field manager. The first tests look
 * at listener registration and stopping on an engine that records its calls. The later ones run
 * the whole path: the UI messenger posts a message, the handler's message thread turns it into
 * engine calls, and engine callbacks come back as messages for the UI side. That thread works
 * alongside the test, so a test waits for a log size, a message or a chunk's release before it
 * compares.
 */
#include "src/data/App/OrvaleApp.h"
#include "src/data/Field/AudioEngineHandler.h"
#include "src/data/Field/FieldManager.h"

#include "RecordingEngine.h"
#include "data/Field/FieldTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

using namespace orvale;
using orvale::app_test::Calls;
using orvale::app_test::RecordingEngine;

using AudioEngineHandlerTest = orvale::app_test::EngineSwapTest;

TEST_F(AudioEngineHandlerTest, RegistersWithTheEngineItIsGivenButKeepsNoPointer)
{
    const auto given = std::make_shared<RecordingEngine>();
    auto handler = std::make_unique<field::AudioEngineHandler>(given);
    const acoustics::CalcListener* self = handler.get();
    EXPECT_EQ(given->calls, (Calls{{"AddListener", self}}));
    EXPECT_TRUE(recorder->calls.empty());

    // Everything afterwards goes to the application's engine.
    handler->ReconnectListener();
    handler.reset();
    EXPECT_EQ(given->calls, (Calls{{"AddListener", self}}));
    // ReconnectListener() gives the first entry and the destructor the other two; the listener is
    // taken out before the engine is stopped.
    EXPECT_EQ(recorder->calls, (Calls{{"AddListener", self}, {"RemoveListener", self}, {"StopEngine", nullptr}}));

    field::AudioEngineHandler none(nullptr);
    EXPECT_FALSE(none.stopRequested());
}

TEST_F(AudioEngineHandlerTest, StopStopsTheEngineEveryTimeWithoutWaiting)
{
    field::AudioEngineHandler handler(nullptr);
    handler.Stop();
    handler.Stop();
    EXPECT_TRUE(handler.stopRequested());
    EXPECT_EQ(recorder->calls, (Calls{{"StopEngine", nullptr}, {"StopEngine", nullptr}}));

    // Without an engine there is no one to tell.
    app->engine.reset();
    handler.Stop();
    handler.ReconnectListener();
    EXPECT_EQ(recorder->calls.size(), 2u);
}

TEST_F(AudioEngineHandlerTest, CallbacksChangeNothingAndCallNothing)
{
    // Never started, so there is no messenger to post to, and the callbacks must cope with that.
    field::AudioEngineHandler handler(nullptr);
    handler.OnCalcStart();
    handler.OnCalcEnd(false);
    handler.OnCalcEnd(true);
    handler.OnData(42);
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_FALSE(handler.stopRequested());
}

namespace {

using field::FieldChunk;
using field::FieldManager;
using field::FieldMessage;
using field_test::WaitFor;

// All 64 bits set, which is also what the cluster id -1 becomes as an unsigned 64-bit number;
// chunks made without a cluster are expected to arrive at the engine with this target.
constexpr std::uint64_t kAllClusters = ~std::uint64_t{0};

// An engine that records the point-set calls of the handler (from its message
// thread) and serves results set by the test; a call to AddFieldPoints may be made
// to fail.
class PointsEngine : public RecordingEngine
{
public:
    // One logged call. Calls without points leave target and points at 0, and Calculate puts its
    // wait flag in id, so Calculate(false) is logged with 0 in all three numbers.
    struct Entry
    {
        std::string call;
        std::uint64_t id;
        std::uint64_t target;
        std::size_t points;
        bool operator==(const Entry& b) const
        {
            return call == b.call && id == b.id && target == b.target && points == b.points;
        }
    };

    void AddFieldPoints(std::uint64_t id, std::shared_ptr<const acoustics::FieldPoints> points) override
    {
        // The oldest queued failure is taken out under the lock but run after it is released, so
        // it may itself use the engine without locking the mutex twice. If it throws, the call is
        // not recorded, and the log holds only additions that went through.
        std::function<void()> failure;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!failures.empty()) {
                failure = failures.front();
                failures.erase(failures.begin());
            }
        }
        if (failure)
            failure();
        Record({"AddFieldPoints", id, points->getTarget(), points->getNumPoints()});
    }
    void RemoveFieldPoints(std::uint64_t id) override { Record({"RemoveFieldPoints", id, 0, 0}); }
    void Calculate(bool wait) override { Record({"Calculate", wait ? 1u : 0u, 0, 0}); }
    std::shared_ptr<acoustics::FieldPointsData> GetData(std::uint64_t id) const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = results.find(id);
        return it == results.end() ? nullptr : it->second;
    }

    std::vector<Entry> Log() const
    {
        // Returns a copy made under the lock, since the message thread may append while the test
        // compares.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_log;
    }
    void SetResults(std::uint64_t id, std::shared_ptr<acoustics::FieldPointsData> data)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        results[id] = std::move(data);
    }
    void FailNext(std::function<void()> failure)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        failures.push_back(std::move(failure));
    }

private:
    void Record(Entry entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_log.push_back(std::move(entry));
    }

    // Guards the three containers below, which the test and the message thread share; mutable
    // because the const Log() and GetData() lock it too.
    mutable std::mutex m_mutex;
    std::vector<Entry> m_log;
    std::map<std::uint64_t, std::shared_ptr<acoustics::FieldPointsData>> results;
    std::vector<std::function<void()>> failures;
};

// The points engine in the application's place, a field manager and a handler
// started on its engine-side messenger.
class HandlerPipelineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app = OrvaleApp::Get();
        ASSERT_NE(app, nullptr);
        saved = app->engine;
        // Must happen before the handler starts, because the handler sends its calls to the
        // application's current engine.
        app->engine = engine;
        handler = std::make_unique<field::AudioEngineHandler>(nullptr);
        handler->Start(manager.engineMessenger());
    }
    void TearDown() override
    {
        // SetUp() may have stopped at its assertion, leaving no handler. Detaching and destroying
        // it come before the old engine returns, so the handler's last calls still go to the
        // test's engine.
        if (handler)
            handler->DetachMessenger();
        handler.reset();
        if (app)
            app->engine = saved;
    }

    static std::shared_ptr<FieldChunk> ChunkWith(int points, std::int64_t cluster = -1)
    {
        auto chunk = std::make_shared<FieldChunk>(FieldChunk::Plan);
        // Points lie 1 apart along x at height 1.2: three points give x = 0, 1 and 2.
        for (int i = 0; i < points; ++i)
            chunk->points.addPoint(i, 0, 1.2);
        chunk->SetClusterId(cluster);
        return chunk;
    }
    // Waits for the UI side's next message.
    std::shared_ptr<FieldMessage> NextUiMessage()
    {
        std::shared_ptr<FieldMessage> message;
        // Each poll takes a message off the queue if there is one, and the assignment keeps it; on
        // a timeout the caller gets null.
        EXPECT_TRUE(WaitFor([&] { return (message = manager.uiMessenger()->GetFieldMessage()) != nullptr; }));
        return message;
    }
    bool WaitForLogSize(std::size_t size)
    {
        return WaitFor([&] { return engine->Log().size() >= size; });
    }

    OrvaleApp* app = nullptr;
    std::shared_ptr<acoustics::IOrvaleAcoustics> saved;
    std::shared_ptr<PointsEngine> engine = std::make_shared<PointsEngine>();
    FieldManager manager;
    std::unique_ptr<field::AudioEngineHandler> handler;
};

} // namespace

TEST_F(HandlerPipelineTest, EachMessageTypeReachesTheEngine)
{
    const auto a = ChunkWith(2);
    const auto b = ChunkWith(1, 7);
    const auto neverAdded = ChunkWith(3);
    auto* ui = manager.uiMessenger();
    ui->PostFieldMessage(FieldMessage::AddChunks, {a, b});
    ui->PostFieldMessage(FieldMessage::Recalculate, {b});
    ui->PostFieldMessage(FieldMessage::Recalculate, {neverAdded});
    // This notification and the MapShown event leave no trace in the engine's log. Of the eight
    // posts six reach it, and AddChunks counts twice for its two chunks, which makes the seven
    // entries below.
    ui->PostFieldNotification(FieldMessage::ArrayPlaneAdded, {b});
    ui->PostFieldEvent(FieldMessage::MapShown);
    ui->PostFieldMessage(FieldMessage::RemoveChunks, {a});
    ui->PostFieldMessage(FieldMessage::RemoveChunks, {neverAdded});
    ui->PostFieldEvent(FieldMessage::Calculate);

    using Entry = PointsEngine::Entry;
    const std::vector<Entry> expected{
        {"AddFieldPoints", a->id, kAllClusters, 2},
        {"AddFieldPoints", b->id, 7, 1},
        {"AddFieldPoints", b->id, 7, 1},
        // Handed over although it is not registered.
        {"AddFieldPoints", neverAdded->id, kAllClusters, 3},
        {"RemoveFieldPoints", a->id, 0, 0},
        {"RemoveFieldPoints", neverAdded->id, 0, 0},
        {"Calculate", 0, 0, 0},
    };
    ASSERT_TRUE(WaitForLogSize(expected.size()));
    EXPECT_EQ(engine->Log(), expected);
    // Chunk a was removed again and neverAdded did not come in through AddChunks, so b alone is
    // left.
    EXPECT_EQ(handler->RegisteredChunks(), (std::vector<std::shared_ptr<FieldChunk>>{b}));
    // The messages were dropped once handled: their chunks are nobody's or gone.
    EXPECT_TRUE(WaitFor([&] { return manager.OwnerOf(b) == 0 && manager.MessageCount(true) == 0; }));
    EXPECT_FALSE(manager.AlreadyManaged(a));
}

TEST_F(HandlerPipelineTest, ResultsAreKeptInTheirChunkAndPostedBack)
{
    const auto chunk = ChunkWith(2);
    manager.uiMessenger()->PostFieldMessage(FieldMessage::AddChunks, {chunk});
    ASSERT_TRUE(WaitForLogSize(1));

    const auto results = field_test::MakeResults(true, {{1, 80.0}});
    engine->SetResults(chunk->id, results);
    // Called directly, so the handler runs on the test's thread and the results can be checked at
    // once.
    handler->OnData(chunk->id);
    EXPECT_EQ(chunk->pendingResults, results);
    auto message = NextUiMessage();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->type, FieldMessage::Recalculate);
    EXPECT_EQ(message->owned, (FieldMessage::ChunkList{chunk}));
    message.reset();

    // Results without a result set change nothing but are announced all the same.
    engine->SetResults(chunk->id, field_test::MakeResults(false));
    handler->OnData(chunk->id);
    EXPECT_EQ(chunk->pendingResults, results);
    message = NextUiMessage();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->type, FieldMessage::Recalculate);
    message.reset();

    // An id of no registered chunk, and a cancelled calculation, post nothing; the end
    // of a calculation posts its event even without results.
    handler->OnData(chunk->id + 1000);
    handler->OnCalcEnd(true);
    handler->OnCalcStart();
    // Counts the messages waiting for the UI side; the three calls above must have posted none.
    EXPECT_EQ(manager.MessageCount(false), 0);
    handler->OnCalcEnd(false);
    message = NextUiMessage();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->type, FieldMessage::CalculationFinished);
}

TEST_F(HandlerPipelineTest, FailuresInTheMessageThreadAreLoggedAndItGoesOn)
{
    test::LogCapture log;
    const auto chunk = ChunkWith(1);
    // Queued before the first post, as the message thread may pick that up straight away. The
    // first AddFieldPoints call throws a std::exception, the second an int, which does not derive
    // from it; hence the two log texts below.
    engine->FailNext([] { throw std::runtime_error("points refused"); });
    engine->FailNext([] { throw 3; });
    auto* ui = manager.uiMessenger();
    ui->PostFieldMessage(FieldMessage::AddChunks, {chunk});
    ui->PostFieldMessage(FieldMessage::Recalculate, {chunk});
    ui->PostFieldMessage(FieldMessage::Recalculate, {chunk});

    // One pause of a second after each failure, then the third message goes through.
    ASSERT_TRUE(WaitForLogSize(1));
    // Failed calls are not recorded by the engine, so this first entry stems from the third
    // message.
    EXPECT_EQ(engine->Log().front().id, chunk->id);
    EXPECT_TRUE(log.contains("Exception points refused occurred @ "
                             "'../../src/data/Field/AudioEngineHandler::MessageProcessor() Line 175'"));
    EXPECT_TRUE(log.contains("Unknown exception occurred @ "
                             "'../../src/data/Field/AudioEngineHandler::MessageProcessor() Line 175'"));
    // The failed messages gave their chunk back too.
    EXPECT_TRUE(WaitFor([&] { return manager.OwnerOf(chunk) == 0; }));
}

TEST_F(HandlerPipelineTest, DetachingForgetsTheChunksAndSilencesTheCallbacks)
{
    const auto chunk = ChunkWith(1);
    manager.uiMessenger()->PostFieldMessage(FieldMessage::AddChunks, {chunk});
    ASSERT_TRUE(WaitForLogSize(1));
    // The engine records the call while the message is still being handled; the chunk's release
    // shows that the message has been dropped before detaching begins.
    ASSERT_TRUE(WaitFor([&] { return manager.OwnerOf(chunk) == 0; }));

    handler->DetachMessenger();
    EXPECT_TRUE(handler->stopRequested());
    EXPECT_TRUE(handler->RegisteredChunks().empty());
    EXPECT_EQ(engine->Log().back(), (PointsEngine::Entry{"RemoveFieldPoints", chunk->id, 0, 0}));
    handler->OnData(chunk->id);
    handler->OnCalcEnd(false);
    EXPECT_EQ(manager.MessageCount(false), 0);

    // A later start clears the stop request again.
    handler->Start(nullptr);
    EXPECT_FALSE(handler->stopRequested());
}
