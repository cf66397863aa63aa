/*
 * Collects the small jobs that building a tab page needs: making named frames and splitters,
 * setting their look and sizes, passing values to a grid and putting toolbars in place. No state
 * is kept between calls; each works on the widgets it is given. placeToolbars depends on page
 * frames with fixed object names, so they must exist before it runs, and runDeferred can put such
 * work off until the event loop turns.
 */
#include "src/views/Tabs/TabUtil.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/views/GridControl/BoundPropertiesGrid.h"
#include "src/views/Render/GridEntity.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/ToolBarControl.h"

#include <QFrame>
#include <QGridLayout>
#include <QSplitter>
#include <QTimer>

#include <exception>
#include <utility>

namespace orvale {

void TabUtil::flattenBorder(QFrame* frame)
{
    CheckAlloc(frame);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
}

void TabUtil::setSplitterSizes(SplitterType type, QSplitter* splitter)
{
    CheckAlloc(splitter);
    switch (type)
    {
    case ListPropertiesSplitter:
        // QSplitter treats these as relative weights when their sum differs from its real size:
        // 160 to 640 is 1:4, so 1000 free pixels become about 200 and 800, as far as minimum sizes
        // allow.
        splitter->setSizes({160, 640});
        break;
    case PlanSideSplitter:
        splitter->setSizes({533, 267});
        break;
    default:
        break;
    }
}

void TabUtil::handleUpdateBoundPropertyValue(BoundPropertiesGrid* grid, const QString& name, const QVariant& value)
{
    if (grid != nullptr && grid->findProperty(name) != nullptr)
        grid->updateBoundPropertyValue(name, value);
}

QFrame* TabUtil::newFrame(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

QSplitter* TabUtil::newSplitter(Qt::Orientation orientation, QWidget* parent, const char* name)
{
    auto* splitter = new QSplitter(orientation, parent);
    splitter->setObjectName(QString::fromLatin1(name));
    splitter->setFrameShape(QFrame::Box);
    splitter->setFrameShadow(QFrame::Sunken);
    splitter->setHandleWidth(2);
    return splitter;
}

void TabUtil::runDeferred(QObject* context, const char* sourceFile, const char* name, std::function<void()> job)
{
    // The lambda keeps only the two text pointers, not copies, so both texts must outlive the
    // call, as string literals do. The job itself is moved in and lives with the timer.
    QTimer::singleShot(0, context, [sourceFile, name, job = std::move(job)] {
        // A failure must not leave the timer's handler: log it and give up the job.
        try
        {
            job();
        }
        catch (const std::exception& e)
        {
            DuskwingLogger::instance()->logStdEx(e, sourceFile, name, __LINE__);
        }
        catch (...)
        {
            DuskwingLogger::instance()->logUnkEx(sourceFile, name, __LINE__);
        }
    });
}

void TabUtil::placeToolbars(QWidget* page, view::VenueView3D* planView, ToolBarControl* plan, ToolBarControl* side,
                            ToolBarControl* right, IBindablePropertyEventListener* listener)
{
    CheckAlloc(page);
    int left = 0;
    int rightMargin = 0;
    if (planView != nullptr && planView->grid())
    {
        left = planView->grid()->leftMargin();
        rightMargin = planView->grid()->rightMargin();
    }
    // All three lookups come first, but each result is checked in its own turn, so a missing side
    // container throws after the plan toolbar has been placed.
    const std::pair<QFrame*, ToolBarControl*> pairs[] = {
        {page->findChild<QFrame*>(QStringLiteral("planToolbarContainerFrame")), plan},
        {page->findChild<QFrame*>(QStringLiteral("sideToolbarContainerFrame")), side},
        {page->findChild<QFrame*>(QStringLiteral("rightToolbarContainerFrame")), right}};
    for (const auto& [container, toolbar] : pairs)
    {
        CheckAlloc(container);
        CheckAlloc(toolbar);
        // Constructing the layout with the container installs it there, which Qt does only while
        // the container has no layout yet.
        auto* layout = new QGridLayout(container);
        CheckAlloc(container->layout());
        layout->addWidget(toolbar->getWidget());
        container->setContentsMargins(0, 0, 0, 0);
        // Without a plan view or its grid both side insets stay 0.
        layout->setContentsMargins(left, 0, rightMargin, 0);
        toolbar->setPropertyEventListener(listener);
    }
}

} // namespace orvale
