#pragma once

#include <QString>
#include <QVariant>

class QFrame;
class QSplitter;

namespace orvale {

class BoundPropertiesGrid;

// Helpers shared by the tab pages and the main window.
class TabUtil
{
public:
    // The editing tab a control serves.
    enum TabId : int
    {
        VenueTab = 0,  // surfaces
        SpeakerTab = 1 // loudspeaker arrays
    };

    // The splitters of an editing tab.
    enum SplitterType : int
    {
        ListPropertiesSplitter = 0, // entity list / property panel
        PlanSideSplitter = 1        // plan view / side view
    };

    // No frame, plain shadow. A null frame throws (logged) "Expected resource not
    // created or set properly".
    static void flattenBorder(QFrame* frame);
    // The splitter's two starting sizes in pixels; another type leaves it unchanged.
    // A null splitter throws like flattenBorder.
    static void setSplitterSizes(SplitterType type, QSplitter* splitter);
    // Passes the value to the grid only when the grid binds the name; otherwise does
    // nothing and logs nothing.
    static void handleUpdateBoundPropertyValue(BoundPropertiesGrid* grid, const QString& name, const QVariant& value);
};

} // namespace orvale
