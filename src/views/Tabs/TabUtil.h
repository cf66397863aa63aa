#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class QFrame;
class QObject;
class QSplitter;
class QWidget;

namespace orvale {

class BoundPropertiesGrid;
class IBindablePropertyEventListener;
class ToolBarControl;

namespace view {
class VenueView3D;
}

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

    // A named, sunken, boxed frame and splitter of a tab page's widget tree.
    static QFrame* newFrame(QWidget* parent, const char* name);
    static QSplitter* newSplitter(Qt::Orientation orientation, QWidget* parent, const char* name);
    // Runs the job once the event loop turns, unless the context is gone; whatever it
    // throws is logged (with the source file and the job's name) inside the timer's
    // handler and the job is given up.
    static void runDeferred(QObject* context, const char* sourceFile, const char* name, std::function<void()> job);
    // Puts the plan, side and right toolbars into the page's containers of those names,
    // inset by the plan view's grid margins, and makes the listener hear them. The
    // containers are looked up when this runs (it runs deferred, when any may be gone);
    // a missing one throws like flattenBorder.
    static void placeToolbars(QWidget* page, view::VenueView3D* planView, ToolBarControl* plan, ToolBarControl* side,
                              ToolBarControl* right, IBindablePropertyEventListener* listener);
};

} // namespace orvale
