#include "src/views/Adapters/PropertyValue.h"

namespace orvale {

PropertyValue::PropertyValue(const PropertyValueType& type, const QVariant& value)
{
    switch (type) {
    case PropertyValueType::Bool:
        boolValue = value.toBool();
        break;
    case PropertyValueType::Color:
        // A QColor is taken as it is; anything else goes through QVariant's conversion,
        // which gives an invalid colour when it fails.
        colorValue = value.value<QColor>();
        break;
    case PropertyValueType::Double:
        doubleValue = value.toDouble();
        break;
    case PropertyValueType::Integer:
        intValue = value.toInt();
        break;
    case PropertyValueType::String:
        stringValue = value.toString();
        break;
    default:
        break;
    }
}

} // namespace orvale
