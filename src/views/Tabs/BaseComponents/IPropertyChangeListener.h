#pragma once

#include "src/views/Tabs/BaseComponents/PropertyValueType.h"

#include <QString>
#include <QVariant>

namespace orvale {

// Receives a changed value or focus of a property named by its bound name.
class IPropertyChangeListener
{
public:
    virtual void onPropertyChanged(const QString& name, const PropertyValueType& type, const QVariant& value) = 0;
    virtual void onFocusChanged(const QString& name, bool focus) = 0;

protected:
    ~IPropertyChangeListener() = default;
};

} // namespace orvale
