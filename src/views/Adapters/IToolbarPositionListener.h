#pragma once

#include "src/data/Settings/UiTypes.h"

namespace orvale {

// Implemented by the tab toolbars and the editing tab pages.
class IToolbarPositionListener
{
public:
    virtual ~IToolbarPositionListener() = default;
    virtual void onToolbarPositionChanged(UiTypes::ToolbarPosition const& position) = 0;
};

} // namespace orvale
