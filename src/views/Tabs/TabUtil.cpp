#include "src/views/Tabs/TabUtil.h"

#include "src/Utility/ApiChecker.h"
#include "src/views/GridControl/BoundPropertiesGrid.h"

#include <QFrame>
#include <QSplitter>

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

} // namespace orvale
