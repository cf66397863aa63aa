#pragma once

#include "src/data/Settings/UiTypes.h"

namespace orvale {

// Implemented by every themed widget and panel: rebuild style sheet, icons and colours.
class IAppThemeListener
{
public:
    virtual ~IAppThemeListener() = default;
    virtual void onAppThemeChanged(UiTypes::UiTheme const& theme) = 0;
};

} // namespace orvale
