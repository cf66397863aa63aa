#pragma once

#include "acoustics/core/PropChangeListener.h"

#include <functional>
#include <vector>

// Records the change notifications a source sends; an optional hook runs
// inside each notification.
class ChangeRecorder : public orvale::acoustics::PropChangeListener
{
public:
    void onPropChange(orvale::acoustics::PropChange::ChangeType type) override
    {
        types.push_back(type);
        if (hook)
            hook();
    }

    std::size_t count() const { return types.size(); }
    void clear() { types.clear(); }

    std::vector<orvale::acoustics::PropChange::ChangeType> types;
    std::function<void()> hook;
};
