#include "FieldTestSupport.h"

#include "src/data/Field/FieldChunk.h"
#include "src/data/Field/FieldManager.h"

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace orvale;
using field::FieldChunk;
using field::FieldManager;
using field::FieldMessage;

namespace {

constexpr bool kUi = FieldManager::kUiSide;
constexpr bool kEngine = FieldManager::kEngineSide;
// FieldManager::OwnerOf
constexpr int kNobody = 0;
constexpr int kUiOwner = 1;
constexpr int kEngineOwner = 2;
constexpr int kNotManaged = -1;

std::shared_ptr<FieldChunk> NewChunk()
{
    return std::make_shared<FieldChunk>(FieldChunk::Plan);
}

class FieldManagerTest : public ::testing::Test
{
protected:
    // Chunks posted by the UI side in add messages and taken back out of the engine's
    // inbox (so that they are managed and nobody owns them).
    std::vector<std::shared_ptr<FieldChunk>> AddedChunks(int count)
    {
        std::vector<std::shared_ptr<FieldChunk>> chunks;
        for (int i = 0; i < count; ++i)
            chunks.push_back(NewChunk());
        ui()->PostFieldMessage(FieldMessage::AddChunks, chunks);
        EXPECT_TRUE(engine()->GetFieldMessage());
        return chunks;
    }

    field::IFieldMessenger* ui() { return manager.uiMessenger(); }
    field::IFieldMessenger* engine() { return manager.engineMessenger(); }

    FieldManager manager;
};

// Collects what the default debug stream prints while alive.
class DebugCapture
{
public:
    DebugCapture() { s_lines.clear(), m_previous = qInstallMessageHandler(&Handler); }
    ~DebugCapture() { qInstallMessageHandler(m_previous); }
    static std::vector<std::string> s_lines;

private:
    static void Handler(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        s_lines.push_back(text.toStdString());
    }
    QtMessageHandler m_previous = nullptr;
};
std::vector<std::string> DebugCapture::s_lines;

} // namespace

TEST_F(FieldManagerTest, TakingOwnershipIsAllOrNothing)
{
    struct Case
    {
        const char* name;
        // Owner of each of three chunks before the take by the UI side.
        std::array<int, 3> before;
        bool taken;
        std::array<int, 3> after;
        int uiFails;
    };
    const std::vector<Case> cases{
        {"all unowned", {kNobody, kNobody, kNobody}, true, {kUiOwner, kUiOwner, kUiOwner}, 0},
        {"one already the side's", {kNobody, kUiOwner, kNobody}, true, {kUiOwner, kUiOwner, kUiOwner}, 0},
        {"third owned by the other side",
         {kNobody, kNobody, kEngineOwner},
         false,
         {kNobody, kNobody, kEngineOwner},
         1},
        {"third not managed", {kNobody, kNobody, kNotManaged}, false, {kNobody, kNobody, kNotManaged}, 1},
        // What the side owned before a failed take stays its own.
        {"failing take keeps earlier ownership",
         {kUiOwner, kNobody, kEngineOwner},
         false,
         {kUiOwner, kNobody, kEngineOwner},
         1},
    };
    for (const auto& c : cases) {
        FieldManager m;
        std::vector<std::shared_ptr<FieldChunk>> chunks;
        std::vector<std::shared_ptr<FieldMessage>> tickets;
        for (int owner : c.before) {
            auto chunk = NewChunk();
            if (owner != kNotManaged) {
                m.uiMessenger()->PostFieldMessage(FieldMessage::AddChunks, {chunk});
                m.GetFieldMessage(kEngine);
            }
            if (owner == kUiOwner)
                tickets.push_back(m.GetOwnership(kUi, {chunk}));
            if (owner == kEngineOwner)
                tickets.push_back(m.GetOwnership(kEngine, {chunk}));
            chunks.push_back(chunk);
        }
        EXPECT_EQ(m.TryGetOwnership(kUi, chunks), c.taken) << c.name;
        for (std::size_t i = 0; i < chunks.size(); ++i)
            EXPECT_EQ(m.OwnerOf(chunks[i]), c.after[i]) << c.name << ", chunk " << i;
        int engineFails = -1, uiFails = -1;
        m.GetOwnershipFails(engineFails, uiFails);
        EXPECT_EQ(uiFails, c.uiFails) << c.name;
        EXPECT_EQ(engineFails, 0) << c.name;
    }
    // An empty list is always taken.
    EXPECT_TRUE(manager.TryGetOwnership(kEngine, {}));
}

TEST_F(FieldManagerTest, TicketsHoldChunksUntilDroppedAndFailOnTheOtherSidesChunks)
{
    const auto chunks = AddedChunks(2);
    auto ticket = ui()->GetOwnership({chunks[0]});
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->type, FieldMessage::OwnershipTicket);
    EXPECT_EQ(manager.OwnerOf(chunks[0]), kUiOwner);

    EXPECT_FALSE(engine()->GetOwnership({chunks[1], chunks[0]}));
    int engineFails = 0, uiFails = 0;
    manager.GetOwnershipFails(engineFails, uiFails);
    EXPECT_EQ(engineFails, 1);
    EXPECT_EQ(uiFails, 0);
    EXPECT_EQ(manager.OwnerOf(chunks[1]), kNobody);

    ticket.reset();
    EXPECT_EQ(manager.OwnerOf(chunks[0]), kNobody);
    EXPECT_TRUE(engine()->GetOwnership({chunks[1], chunks[0]}));
}

TEST_F(FieldManagerTest, AddMessagesRegisterEachChunkOnce)
{
    auto chunk = NewChunk();
    EXPECT_FALSE(manager.AlreadyManaged(chunk));
    ui()->PostFieldMessage(FieldMessage::AddChunks, {chunk});
    ui()->PostFieldMessage(FieldMessage::AddChunks, {chunk});
    EXPECT_TRUE(manager.AlreadyManaged(chunk));
    EXPECT_EQ(manager.MessageCount(kEngine), 2);
    EXPECT_EQ(manager.MessageCount(kUi), 0);

    // Delivered one after the other: the receiver owns the chunk while it holds one.
    auto first = engine()->GetFieldMessage();
    ASSERT_TRUE(first);
    EXPECT_EQ(manager.OwnerOf(chunk), kEngineOwner);
    auto second = engine()->GetFieldMessage();
    ASSERT_TRUE(second);
    EXPECT_EQ(manager.MessageCount(kEngine), 0);
    second.reset();
    first.reset();
    EXPECT_EQ(manager.OwnerOf(chunk), kNobody);
    EXPECT_FALSE(engine()->GetFieldMessage());
}

TEST_F(FieldManagerTest, BlockedMessagesWaitWhileYoungerOnesOvertakeThem)
{
    const auto chunks = AddedChunks(1);
    const auto& chunk = chunks[0];
    auto engineHolds = engine()->GetOwnership({chunk});

    // The engine side reports results for a chunk it holds, then the end of a calculation.
    engine()->PostFieldMessage(FieldMessage::Recalculate, {chunk});
    engine()->PostFieldEvent(FieldMessage::CalculationFinished);
    engine()->PostFieldMessage(FieldMessage::Recalculate, {});
    {
        DebugCapture capture;
        engine()->PostFieldEvent(FieldMessage::DebugDump);
        EXPECT_FALSE(DebugCapture::s_lines.empty());
    }

    // Younger messages come first: the event, the empty results message, the dump.
    const std::vector<int> expected{FieldMessage::CalculationFinished, FieldMessage::Recalculate,
                                    FieldMessage::DebugDump};
    for (int type : expected) {
        auto message = ui()->GetFieldMessage();
        ASSERT_TRUE(message);
        EXPECT_EQ(message->type, type);
        EXPECT_TRUE(message->owned.empty());
    }
    EXPECT_FALSE(ui()->GetFieldMessage());
    EXPECT_FALSE(ui()->GetFieldMessage());
    EXPECT_EQ(manager.MessageCount(kUi), 1);
    int engineFails = 0, uiFails = 0;
    manager.GetOwnershipFails(engineFails, uiFails);
    EXPECT_GE(uiFails, 3);

    // Once the engine side lets go, the results reach the UI side; while the UI side
    // handles them, the engine side takes a recalculation only after they are dropped.
    engineHolds.reset();
    auto results = ui()->GetFieldMessage();
    ASSERT_TRUE(results);
    EXPECT_EQ(results->owned, chunks);
    EXPECT_EQ(manager.OwnerOf(chunk), kUiOwner);
    ui()->PostFieldMessage(FieldMessage::Recalculate, {chunk});
    EXPECT_FALSE(engine()->GetFieldMessage());

    // A side that owns a chunk takes further messages for it at once.
    engine()->PostFieldMessage(FieldMessage::Recalculate, {chunk});
    auto again = ui()->GetFieldMessage();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->owned, chunks);
    again.reset();
    results.reset();
    EXPECT_TRUE(engine()->GetFieldMessage());
}

TEST_F(FieldManagerTest, DumpPrintsTheStateAndIsStillDelivered)
{
    const auto chunks = AddedChunks(3);
    auto uiTicket = ui()->GetOwnership({chunks[1]});
    auto engineTicket = engine()->GetOwnership({chunks[2]});
    engine()->PostFieldEvent(FieldMessage::CalculationFinished);

    DebugCapture capture;
    ui()->PostFieldEvent(FieldMessage::DebugDump);
    const std::vector<std::string> expected{"Dump SPL FieldManager:",
                                            "   ui message count: 1",
                                            "   audio message count: 0",
                                            "  unowned chunks: " + std::to_string(chunks[0]->id),
                                            "  ui owned chunks: " + std::to_string(chunks[1]->id),
                                            "  audio owned chunks: " + std::to_string(chunks[2]->id)};
    EXPECT_EQ(DebugCapture::s_lines, expected);
    auto dump = engine()->GetFieldMessage();
    ASSERT_TRUE(dump);
    EXPECT_EQ(dump->type, FieldMessage::DebugDump);
}

TEST_F(FieldManagerTest, NoticesRideAlongWithoutOwnership)
{
    auto node = std::make_shared<int>(5);
    ui()->PostFieldNotification(FieldMessage::ArrayPlaneAdded, {node});
    auto message = engine()->GetFieldMessage();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->type, FieldMessage::ArrayPlaneAdded);
    EXPECT_EQ(message->notices, FieldMessage::NoticeList{node});
    EXPECT_TRUE(message->owned.empty());
}

TEST_F(FieldManagerTest, ARemovedChunkIsNeverStrandedAndIsFreed)
{
    std::weak_ptr<FieldChunk> watched;
    {
        const auto chunks = AddedChunks(1);
        watched = chunks[0];
        // The engine side is busy with the chunk when the UI side removes it, and it has
        // results for it on the way.
        ui()->PostFieldMessage(FieldMessage::Recalculate, chunks);
        auto recalc = engine()->GetFieldMessage();
        ASSERT_TRUE(recalc);
        engine()->PostFieldMessage(FieldMessage::Recalculate, chunks);
        ui()->PostFieldMessage(FieldMessage::RemoveChunks, chunks);
        EXPECT_EQ(manager.OwnerOf(chunks[0]), kEngineOwner);

        // The engine side owns the chunk, so it takes the removal at once; the UI side
        // waits for the results until the engine side has let go of the chunk.
        auto removal = engine()->GetFieldMessage();
        ASSERT_TRUE(removal);
        EXPECT_EQ(removal->type, FieldMessage::RemoveChunks);
        EXPECT_FALSE(ui()->GetFieldMessage());
        recalc.reset();
        removal.reset();
        EXPECT_FALSE(manager.AlreadyManaged(chunks[0]));

        // The late results still arrive (the UI side finds no pairing for them).
        auto late = ui()->GetFieldMessage();
        ASSERT_TRUE(late);
        EXPECT_EQ(late->type, FieldMessage::Recalculate);
        EXPECT_EQ(manager.MessageCount(kUi), 0);
        EXPECT_EQ(manager.MessageCount(kEngine), 0);
    }
    EXPECT_TRUE(watched.expired());

    // A removal that waits for a side still holding the chunk goes through once it lets go.
    const auto chunks = AddedChunks(1);
    auto uiHolds = ui()->GetOwnership(chunks);
    ui()->PostFieldMessage(FieldMessage::RemoveChunks, chunks);
    EXPECT_FALSE(engine()->GetFieldMessage());
    uiHolds.reset();
    auto removal = engine()->GetFieldMessage();
    ASSERT_TRUE(removal);
    removal.reset();
    EXPECT_FALSE(manager.AlreadyManaged(chunks[0]));
    EXPECT_EQ(chunks[0].use_count(), 1);

    // Removing a chunk the manager never held is delivered too.
    ui()->PostFieldMessage(FieldMessage::RemoveChunks, {NewChunk()});
    EXPECT_TRUE(engine()->GetFieldMessage());
}

TEST_F(FieldManagerTest, DestructionReleasesWaitingMessagesIntoIntactSets)
{
    auto manager = std::make_unique<FieldManager>();
    auto chunk = NewChunk();
    manager->uiMessenger()->PostFieldMessage(FieldMessage::AddChunks, {chunk});
    manager->engineMessenger()->PostFieldMessage(FieldMessage::Recalculate, {chunk});
    manager->uiMessenger()->PostFieldMessage(FieldMessage::RemoveChunks, {chunk});
    manager.reset();
    EXPECT_EQ(chunk.use_count(), 1);
}

// Each side takes messages and tickets and marks their chunks as in use while it holds
// them; no chunk may ever be marked by both sides at once.
TEST_F(FieldManagerTest, TheTwoSidesNeverHoldTheSameChunkAtOnce)
{
    constexpr int kChunks = 8;
    constexpr int kRounds = 3000;
    const auto chunks = AddedChunks(kChunks);
    std::array<std::atomic<int>, kChunks> marks{};
    std::atomic<int> collisions{0};
    std::atomic<int> handled{0};

    const auto indexOf = [&](const std::shared_ptr<FieldChunk>& chunk) {
        return static_cast<int>(std::find(chunks.begin(), chunks.end(), chunk) - chunks.begin());
    };
    const auto hold = [&](const std::shared_ptr<FieldMessage>& message, int side) {
        std::vector<int> marked;
        for (const auto& chunk : message->owned) {
            int expected = 0;
            const int i = indexOf(chunk);
            if (marks[i].compare_exchange_strong(expected, side))
                marked.push_back(i);
            else if (expected != side)
                ++collisions;
        }
        std::this_thread::yield();
        for (int i : marked)
            marks[i] = 0;
    };
    const auto run = [&](field::IFieldMessenger* self, int side, unsigned seed) {
        std::mt19937 random(seed);
        for (int round = 0; round < kRounds; ++round) {
            std::vector<std::shared_ptr<FieldChunk>> picked{chunks[random() % kChunks], chunks[random() % kChunks]};
            self->PostFieldMessage(FieldMessage::Recalculate, picked);
            if (auto ticket = self->GetOwnership({chunks[random() % kChunks]}))
                hold(ticket, side);
            for (int n = 0; n < 2; ++n) {
                if (auto message = self->GetFieldMessage()) {
                    hold(message, side);
                    ++handled;
                }
            }
        }
    };
    std::thread uiThread(run, ui(), 1, 11u);
    std::thread engineThread(run, engine(), 2, 29u);
    uiThread.join();
    engineThread.join();

    EXPECT_EQ(collisions.load(), 0);
    EXPECT_GT(handled.load(), 0);
    // Nothing is stranded: every message left is delivered now that the other side is idle.
    while (ui()->GetFieldMessage() || engine()->GetFieldMessage()) {
    }
    EXPECT_EQ(manager.MessageCount(kUi), 0);
    EXPECT_EQ(manager.MessageCount(kEngine), 0);
    for (const auto& chunk : chunks)
        EXPECT_EQ(manager.OwnerOf(chunk), kNobody);
}
