#include "src/views/Adapters/SplAdapter.h"

namespace orvale {

SplAdapter::SplAdapter(SplPropertiesControl* /*panel*/, QObject* parent)
    : AdapterBase(parent)
{
}

SplAdapter::~SplAdapter() = default;

void SplAdapter::VenueChanged(VenueChangeType /*kind*/, std::shared_ptr<Node> /*node*/)
{
}

void SplAdapter::HandleEntityVisibility(std::shared_ptr<Node> /*node*/)
{
}

} // namespace orvale
