/*
 * Sets up a margin-free, left-aligned grid on the frame and, on destruction, releases what the
 * owning grid stored in it.
 */
#include "src/views/GridControl/BoundPropertiesGridImpl.h"

#include "src/Utility/ApiChecker.h"
#include "src/views/GridControl/BindableProperty.h"

#include <QGridLayout>

namespace orvale {

BoundPropertiesGridImpl::BoundPropertiesGridImpl(const QString& name) : QFrame(nullptr)
{
    m_layout = new QGridLayout(this);
    CheckAlloc(m_layout);
    setLayout(m_layout);
    m_layout->setAlignment(Qt::AlignLeft);
    m_layout->setContentsMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    setObjectName(name);
}

BoundPropertiesGridImpl::~BoundPropertiesGridImpl()
{
    // The handles are not QObjects, so Qt would not delete them; deleting them here also removes
    // their editors before the frame's base destructor deletes remaining children.
    for (auto& entry : properties)
        delete entry.second;
    properties.clear();
    for (auto& widget : createdWidgets)
        delete widget.data(); // null when a parent took it already
    createdWidgets.clear();
}

} // namespace orvale
