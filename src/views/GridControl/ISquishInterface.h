#pragma once

#include <QVariant>

namespace orvale {

// What the GUI-test tool reads and writes of an editor: the value as the user sees it
// (an option text, a switch label, the typed text).
class ISquishInterface
{
public:
    virtual ~ISquishInterface() = default;
    virtual void squish_set_display_value(const QVariant& value) = 0;
    virtual QVariant squish_display_value() const = 0;
};

} // namespace orvale
