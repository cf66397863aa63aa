#pragma once

#include "src/views/Tabs/BaseComponents/PropertyValueType.h"

#include <QString>
#include <QVariant>

namespace orvale {

// Receives the edits of one entity of an entity list, by entity id and field name:
// implemented by the editing adapters.
class IEntityChangeListener
{
public:
    virtual void onSelectedPropertyChanged(unsigned long long id, const QString& name, const PropertyValueType& type,
                                           const QVariant& value) = 0;
    virtual void onSelectedPropertyFocusChanged(unsigned long long id, const QString& name, bool focus) = 0;

protected:
    ~IEntityChangeListener() = default;
};

} // namespace orvale
