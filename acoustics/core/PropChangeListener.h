#pragma once

#include "acoustics/core/PropChange.h"

namespace orvale::acoustics {

/// Receives the changes of a PropChange source.
class PropChangeListener
{
public:
    virtual ~PropChangeListener() = default;
    virtual void onPropChange(PropChange::ChangeType type) = 0;
};

} // namespace orvale::acoustics
