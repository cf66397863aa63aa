#pragma once

#include "src/views/GridControl/BoundPropertyEvent.h"

#include <QString>
#include <QVariant>

namespace orvale {

// Widget-to-model direction: receives what the user did in a bound editor.
class IBindablePropertyEventListener
{
public:
    virtual ~IBindablePropertyEventListener() = default;
    virtual void onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value) = 0;
};

} // namespace orvale
