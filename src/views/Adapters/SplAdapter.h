#pragma once

#include "src/views/Adapters/AdapterBase.h"

#include <memory>

namespace orvale {

class Node;
class SplPropertiesControl;

// What happened to the venue: the whole tree replaced or cleared, or one node added,
// changed or removed.
enum VenueChangeType : int
{
    VenueReplaced = 1,
    VenueNodeAdded = 2,
    VenueNodeChanged = 3,
    VenueNodeRemoved = 4
};

// The UI-side controller of the SPL map: pairs every listener surface and the side
// plane with a field chunk and an SPL layer.
class SplAdapter : public AdapterBase
{
    Q_OBJECT

public:
    // Does not take ownership of the panel.
    explicit SplAdapter(SplPropertiesControl* panel, QObject* parent = nullptr);
    ~SplAdapter() override;

    void VenueChanged(VenueChangeType kind, std::shared_ptr<Node> node);
    void HandleEntityVisibility(std::shared_ptr<Node> node);
};

} // namespace orvale
