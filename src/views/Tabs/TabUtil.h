#pragma once

namespace orvale {

// Helpers shared by the tab pages.
class TabUtil
{
public:
    // The editing tab a control serves.
    enum TabId : int
    {
        VenueTab = 0,  // surfaces
        SpeakerTab = 1 // loudspeaker arrays
    };
};

} // namespace orvale
