/*
 * Passes messages between two sides and tracks which side holds each chunk, using three sets
 * (unowned, UI, engine) of which a chunk is in at most one. A post appends to the other side's
 * inbox. A fetch scans its own inbox for the first message whose chunks can all be moved into that
 * side's set. The release function stored in each message moves them back when the message is
 * destroyed. That callback locks the same mutex, often while a manager method already holds it, so
 * the mutex has to be recursive.
 */
#include "src/data/Field/FieldManager.h"

#include <QDebug>

#include <algorithm>

namespace orvale::field {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

} // namespace

//------------------------------------------------------------------------------
// Messenger

FieldManager::Messenger::Messenger(FieldManager* manager, bool side, FieldMessage::ReleaseFunction release)
    : m_manager(manager), m_side(side), m_release(std::move(release))
{
}

std::shared_ptr<FieldMessage> FieldManager::Messenger::GetFieldMessage()
{
    return m_manager->GetFieldMessage(m_side);
}

void FieldManager::Messenger::PostFieldMessage(int type, const FieldMessage::ChunkList& owned)
{
    m_manager->PostFieldMessage(m_side, std::make_shared<FieldMessage>(type, owned, m_release));
}

// The entries go into the message's notices and its owned list stays empty, so dropping the
// message gives nothing back.
void FieldManager::Messenger::PostFieldNotification(int type, const FieldMessage::NoticeList& notices)
{
    m_manager->PostFieldMessage(m_side, std::make_shared<FieldMessage>(type, notices, m_release));
}

void FieldManager::Messenger::PostFieldEvent(int type)
{
    PostFieldMessage(type, FieldMessage::ChunkList());
}

// Unlike a posted message, a ticket takes and gives back chunks for this messenger's own side, so
// m_release, which acts for the receiver, is not used here.
std::shared_ptr<FieldMessage> FieldManager::Messenger::GetOwnership(const FieldMessage::ChunkList& chunks)
{
    return m_manager->GetOwnership(m_side, chunks);
}

//------------------------------------------------------------------------------
// Manager

// A message a side posts is taken by the other side: dropping it gives back what the
// receiver took.
FieldManager::FieldManager()
    : m_uiMessenger(this, kUiSide, [this](FieldMessage* message) { ReleaseOwnership(kEngineSide, message); }),
      m_engineMessenger(this, kEngineSide, [this](FieldMessage* message) { ReleaseOwnership(kUiSide, message); })
{
}

FieldManager::~FieldManager()
{
    // Members are destroyed in reverse order of declaration, so the chunk sets would go before the
    // inboxes and late releases would reach dead sets. Swapping into locals also lets the message
    // destructors run without the mutex held here.
    Inbox ui;
    Inbox engine;
    {
        Lock lock(m_mutex);
        ui.swap(m_uiInbox);
        engine.swap(m_engineInbox);
        m_uiCount = 0;
        m_engineCount = 0;
    }
    // The waiting messages release their chunks into the still intact sets here.
    ui.clear();
    engine.clear();
}

void FieldManager::PostFieldMessage(bool side, const std::shared_ptr<FieldMessage>& message)
{
    if (!message)
        return;
    Lock lock(m_mutex);
    if (message->type == FieldMessage::DebugDump)
        Dump();
    else if (message->type == FieldMessage::AddChunks) {
        // Skipping chunks already managed keeps each in one set: re-adding one that a side owns
        // would otherwise list it as unowned too.
        for (const auto& chunk : message->owned)
            if (chunk && !AlreadyManaged(chunk))
                m_unowned.insert(chunk);
    }
    // A remove message leaves the owners as they are: it is delivered once its
    // receiver can own the chunks, and its chunks leave the manager when it is dropped.
    InboxOf(!side).push_back(message);
    ++CountOf(!side);
}

std::shared_ptr<FieldMessage> FieldManager::GetFieldMessage(bool side)
{
    Lock lock(m_mutex);
    if (CountOf(side).load() == 0)
        return nullptr;
    Inbox& inbox = InboxOf(side);
    for (const auto& entry : inbox) {
        if (!entry || !CanGet(side, entry))
            continue;
        // The copy keeps the message alive, since entry refers to the list node that remove
        // destroys. remove drops every entry holding this pointer, so the count falls by the
        // difference in size: a message posted twice lowers it by 2.
        std::shared_ptr<FieldMessage> message = entry;
        const auto before = inbox.size();
        inbox.remove(message);
        CountOf(side) -= static_cast<int>(before - inbox.size());
        return message;
    }
    return nullptr;
}

bool FieldManager::TryGetOwnership(bool side, const FieldMessage::ChunkList& chunks)
{
    Lock lock(m_mutex);
    FieldMessage::ChunkList taken;
    ChunkSet& own = OwnedBy(side);
    for (const auto& chunk : chunks) {
        if (m_unowned.erase(chunk) != 0) {
            own.insert(chunk);
            // Only chunks moved by this call are recorded. With A unowned, B already this side's
            // and C the other side's, A is moved, B passes, C fails: A goes back and B stays
            // owned.
            taken.push_back(chunk);
        } else if (own.count(chunk) == 0) {
            // Counts attempts, not messages: a blocked message adds one each time its receiver
            // polls and reaches it.
            ++(side ? m_engineFails : m_uiFails);
            ReleaseOwnership(side, taken);
            return false;
        }
    }
    return true;
}

std::shared_ptr<FieldMessage> FieldManager::GetOwnership(bool side, const FieldMessage::ChunkList& chunks)
{
    Lock lock(m_mutex);
    if (!TryGetOwnership(side, chunks))
        return nullptr;
    return std::make_shared<FieldMessage>(FieldMessage::OwnershipTicket, chunks,
                                          [this, side](FieldMessage* ticket) { ReleaseOwnership(side, ticket); });
}

// A chunk missing from the side's set is skipped, so a late release cannot bring a removed chunk
// back into the manager.
void FieldManager::ReleaseOwnership(bool side, const FieldMessage::ChunkList& chunks)
{
    Lock lock(m_mutex);
    ChunkSet& own = OwnedBy(side);
    for (const auto& chunk : chunks)
        if (own.erase(chunk) != 0)
            m_unowned.insert(chunk);
}

void FieldManager::ReleaseOwnership(bool side, FieldMessage* message)
{
    if (message == nullptr)
        return;
    Lock lock(m_mutex);
    if (message->type != FieldMessage::RemoveChunks) {
        ReleaseOwnership(side, message->owned);
        return;
    }
    // The receiver has removed these chunks: nothing refers to them any more.
    for (const auto& chunk : message->owned) {
        // Erased from all three sets because the message may be dropped undelivered, with its
        // chunks unowned or held by either side. The message's own list still refers to the chunks
        // until its destructor ends.
        m_unowned.erase(chunk);
        m_uiOwned.erase(chunk);
        m_engineOwned.erase(chunk);
    }
}

void FieldManager::ReleaseOwnership(bool side, const std::shared_ptr<FieldChunk>& chunk)
{
    ReleaseOwnership(side, FieldMessage::ChunkList{chunk});
}

bool FieldManager::AlreadyManaged(const std::shared_ptr<FieldChunk>& chunk) const
{
    Lock lock(m_mutex);
    return m_unowned.count(chunk) != 0 || m_uiOwned.count(chunk) != 0 || m_engineOwned.count(chunk) != 0;
}

// Not a plain query: on true the chunks are already taken, and dropping the message is what
// returns them.
bool FieldManager::CanGet(bool side, const std::shared_ptr<FieldMessage>& message)
{
    if (!message)
        return false;
    if (!FieldMessage::CarriesOwnership(message->type))
        return true;
    Lock lock(m_mutex);
    // Chunks the manager does not hold cannot be owned by anyone: they hold nothing back.
    FieldMessage::ChunkList managed;
    // TryGetOwnership fails on an unmanaged chunk, so one removed earlier would block the message.
    // If none is managed, the empty list is taken at once.
    std::copy_if(message->owned.begin(), message->owned.end(), std::back_inserter(managed),
                 [this](const std::shared_ptr<FieldChunk>& chunk) { return AlreadyManaged(chunk); });
    return TryGetOwnership(side, managed);
}

void FieldManager::GetOwnershipFails(int& engineFails, int& uiFails) const
{
    Lock lock(m_mutex);
    engineFails = m_engineFails;
    uiFails = m_uiFails;
}

// Reads the atomic without the mutex. Blocked messages count too, so a positive result does not
// promise that GetFieldMessage returns one.
int FieldManager::MessageCount(bool side) const
{
    return side ? m_engineCount.load() : m_uiCount.load();
}

int FieldManager::OwnerOf(const std::shared_ptr<FieldChunk>& chunk) const
{
    Lock lock(m_mutex);
    if (m_unowned.count(chunk) != 0)
        return 0;
    if (m_uiOwned.count(chunk) != 0)
        return 1;
    if (m_engineOwned.count(chunk) != 0)
        return 2;
    return -1;
}

// Takes no lock itself; PostFieldMessage calls it with the mutex held and before queuing, so the
// dump message is not in the printed counts.
void FieldManager::Dump() const
{
    qDebug().noquote() << "Dump SPL FieldManager:";
    qDebug().noquote().nospace() << "   ui message count: " << m_uiInbox.size();
    qDebug().noquote().nospace() << "   audio message count: " << m_engineInbox.size();
    const auto print = [](const char* name, const ChunkSet& set) {
        for (const auto& chunk : set)
            qDebug().noquote().nospace() << "  " << name << ": " << (chunk ? chunk->id : 0);
    };
    print("unowned chunks", m_unowned);
    print("ui owned chunks", m_uiOwned);
    print("audio owned chunks", m_engineOwned);
}

} // namespace orvale::field
