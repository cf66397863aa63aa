#pragma once

#include "src/data/Field/FieldChunk.h"
#include "src/data/Field/FieldMessage.h"
#include "src/data/Field/IFieldMessenger.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <set>

namespace orvale::field {

// The meeting point of the two sides of the SPL pipeline: one inbox of messages per
// side, and the owner of every managed chunk (nobody, the UI side or the engine
// side). A message that adds, removes or recalculates chunks is handed to its
// receiver only when the receiver can own all of its chunks; it waits in the inbox
// until then, and younger messages may overtake it. Ownership returns when the
// message is destroyed, so the two sides never handle the same chunk at once and
// neither ever waits for the other.
//
// A chunk enters the manager with the first add message that carries it and leaves it
// when the remove message that carries it has been handled (destroyed). A chunk the
// manager does not hold (removed, or never added) can be owned by no one and holds
// no message back.
//
// Owned by the SPL adapter. Every operation may be called from any thread; one
// recursive mutex serialises them, and messages and tickets it handed out call back
// into it when dropped, so all of them must be gone before the manager is.
class FieldManager
{
public:
    // Side false: the UI side; side true: the engine side.
    static constexpr bool kUiSide = false;
    static constexpr bool kEngineSide = true;

    // One side's handle: messages it posts go to the other side, and dropping them
    // gives back what the other side took.
    class Messenger : public IFieldMessenger
    {
    public:
        Messenger(FieldManager* manager, bool side, FieldMessage::ReleaseFunction release);

        std::shared_ptr<FieldMessage> GetFieldMessage() override;
        void PostFieldMessage(int type, const FieldMessage::ChunkList& owned) override;
        void PostFieldNotification(int type, const FieldMessage::NoticeList& notices) override;
        void PostFieldEvent(int type) override;
        std::shared_ptr<FieldMessage> GetOwnership(const FieldMessage::ChunkList& chunks) override;

    private:
        FieldManager* m_manager;
        bool m_side;
        FieldMessage::ReleaseFunction m_release;
    };

    FieldManager();
    // Drops the messages still waiting first, while the ownership sets still exist.
    ~FieldManager();

    FieldManager(const FieldManager&) = delete;
    FieldManager& operator=(const FieldManager&) = delete;

    IFieldMessenger* uiMessenger() { return &m_uiMessenger; }
    IFieldMessenger* engineMessenger() { return &m_engineMessenger; }

    // Queues the message for the other side; an empty pointer is ignored. An add
    // message brings its chunks that are new to the manager in, unowned; a debug dump
    // prints the manager's state first.
    void PostFieldMessage(bool side, const std::shared_ptr<FieldMessage>& message);
    // The oldest message of the side's inbox that the side may take now (taking the
    // ownership it carries); empty when there is none.
    std::shared_ptr<FieldMessage> GetFieldMessage(bool side);
    // Takes all the chunks for the side, or none: a chunk unowned or already the
    // side's is taken; one owned by the other side or not managed fails the take,
    // counts one failure and gives back what this call took.
    bool TryGetOwnership(bool side, const FieldMessage::ChunkList& chunks);
    // A ticket (a message of type 0, never posted) that owns the chunks for the side
    // until its last holder drops it; empty when TryGetOwnership fails.
    std::shared_ptr<FieldMessage> GetOwnership(bool side, const FieldMessage::ChunkList& chunks);
    // The chunks the side owns become unowned; others are left as they are.
    void ReleaseOwnership(bool side, const FieldMessage::ChunkList& chunks);
    // As above for the chunks of a dropped message; the chunks of a remove message
    // leave the manager instead. Nothing for null.
    void ReleaseOwnership(bool side, FieldMessage* message);
    void ReleaseOwnership(bool side, const std::shared_ptr<FieldChunk>& chunk);
    bool AlreadyManaged(const std::shared_ptr<FieldChunk>& chunk) const;
    // Whether the side may take the message now (taking its chunks when it may).
    bool CanGet(bool side, const std::shared_ptr<FieldMessage>& message);
    void GetOwnershipFails(int& engineFails, int& uiFails) const;

    // Messages waiting in the side's inbox.
    int MessageCount(bool side) const;
    // The side owning the chunk: 0 nobody, 1 the UI side, 2 the engine side; -1 when
    // the chunk is not managed.
    int OwnerOf(const std::shared_ptr<FieldChunk>& chunk) const;

private:
    using ChunkSet = std::set<std::shared_ptr<FieldChunk>>;
    using Inbox = std::list<std::shared_ptr<FieldMessage>>;

    ChunkSet& OwnedBy(bool side) { return side ? m_engineOwned : m_uiOwned; }
    Inbox& InboxOf(bool side) { return side ? m_engineInbox : m_uiInbox; }
    std::atomic<int>& CountOf(bool side) { return side ? m_engineCount : m_uiCount; }
    void Dump() const;

    int m_engineFails = 0;
    int m_uiFails = 0;
    mutable std::recursive_mutex m_mutex;
    Messenger m_uiMessenger;
    Messenger m_engineMessenger;
    Inbox m_uiInbox;
    Inbox m_engineInbox;
    std::atomic<int> m_uiCount{0};
    std::atomic<int> m_engineCount{0};
    ChunkSet m_unowned;
    ChunkSet m_uiOwned;
    ChunkSet m_engineOwned;
};

} // namespace orvale::field
