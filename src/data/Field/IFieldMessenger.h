#pragma once

#include "src/data/Field/FieldMessage.h"

#include <memory>

namespace orvale::field {

// One side's handle on the field manager (the UI side or the engine side of the SPL
// pipeline). Implemented by FieldManager::Messenger; callable from any thread.
class IFieldMessenger
{
public:
    virtual ~IFieldMessenger() = default;

    // The next message this side may take now; empty when there is none.
    virtual std::shared_ptr<FieldMessage> GetFieldMessage() = 0;
    // Posts a message of the type that passes ownership of the chunks to the other side.
    virtual void PostFieldMessage(int type, const FieldMessage::ChunkList& owned) = 0;
    // Posts a message of the type whose entries ride along without ownership.
    virtual void PostFieldNotification(int type, const FieldMessage::NoticeList& notices) = 0;
    // Posts a message of the type without chunks.
    virtual void PostFieldEvent(int type) = 0;
    // An ownership ticket for the chunks (this side owns them until the ticket's last
    // holder drops it); empty when they cannot all be taken now.
    virtual std::shared_ptr<FieldMessage> GetOwnership(const FieldMessage::ChunkList& chunks) = 0;
};

} // namespace orvale::field
