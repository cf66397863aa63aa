#pragma once

#include "src/views/Tabs/BaseComponents/PropertyValueType.h"

#include <QColor>
#include <QString>
#include <QVariant>

namespace orvale {

// The typed form of a value that an entity list or a property panel reports with a
// change: only the member that the type tag names is filled from the variant, the
// others keep their initial values. A tag outside the five types fills nothing. A
// colour that does not convert is an invalid QColor. Plain value; any thread.
struct PropertyValue
{
    PropertyValue(const PropertyValueType& type, const QVariant& value);

    bool boolValue = false;
    QColor colorValue = QColor(Qt::yellow);
    double doubleValue = 0.0;
    int intValue = 0;
    QString stringValue;
};

} // namespace orvale
