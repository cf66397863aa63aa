#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orvale::field {

struct FieldChunk;

// A message between the two sides of the SPL pipeline (the UI side and the engine
// side), delivered by the field manager. It carries either chunks whose ownership it
// passes to the receiver (`owned`) or entries that only ride along (`notices`), never
// both. Immutable once made; shared by the manager's inbox and the receiver.
//
// The destructor calls `release` with the message, so that the manager gets back the
// ownership the message carried when its last holder drops it; an exception from
// `release` is swallowed there.
class FieldMessage
{
public:
    // The message types; the numbers travel unchanged.
    enum Type : int
    {
        OwnershipTicket = 0, // never posted (see FieldManager::GetOwnership)
        AddChunks = 1,
        RemoveChunks = 2,
        Recalculate = 3, // UI to engine: recalculate; engine to UI: results ready
        ArrayPlaneAdded = 4,
        ArrayPlaneRemoved = 5,
        ArrayPlaneUpdated = 6,
        MapShown = 7,
        MapHidden = 8,
        Calculate = 9,
        CalculationFinished = 11,
        DebugDump = 12
    };

    using ChunkList = std::vector<std::shared_ptr<FieldChunk>>;
    using NoticeList = std::vector<std::shared_ptr<void>>;
    using ReleaseFunction = std::function<void(FieldMessage*)>;

    FieldMessage(int type, ChunkList owned, ReleaseFunction release);
    FieldMessage(int type, NoticeList notices, ReleaseFunction release);
    ~FieldMessage();

    FieldMessage(const FieldMessage&) = delete;
    FieldMessage& operator=(const FieldMessage&) = delete;

    // Whether messages of this type pass chunk ownership (types 1 to 3).
    static bool CarriesOwnership(int type) { return type >= AddChunks && type <= Recalculate; }

    const int type;
    const NoticeList notices;
    const ChunkList owned;
    const ReleaseFunction release;
};

} // namespace orvale::field
