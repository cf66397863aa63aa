#pragma once

#include <list>

namespace orvale {

// Receives the ids of the rows the user selected in an entity list.
class IEntitySelectionListener
{
public:
    virtual void onItemsSelected(const std::list<unsigned long long>& ids) = 0;

protected:
    ~IEntitySelectionListener() = default;
};

} // namespace orvale
