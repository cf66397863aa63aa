#include "src/data/Field/FieldMessage.h"

#include "src/data/Field/FieldChunk.h"

namespace orvale::field {

FieldMessage::FieldMessage(int type_, ChunkList owned_, ReleaseFunction release_)
    : type(type_), owned(std::move(owned_)), release(std::move(release_))
{
}

FieldMessage::FieldMessage(int type_, NoticeList notices_, ReleaseFunction release_)
    : type(type_), notices(std::move(notices_)), release(std::move(release_))
{
}

FieldMessage::~FieldMessage()
{
    // Runs on whatever thread drops the last holder; nothing may escape a destructor.
    try {
        if (release)
            release(this);
    } catch (...) {
    }
}

} // namespace orvale::field
