#pragma once

#include <QString>

#include <map>

namespace orvale {

// Builds one style-sheet rule from a selector and an ordered map of property names to
// values: "sel { a: 1; b: 2; }", or, with an empty selector, the bare declaration list
// "a: 1; b: 2;" for a widget's own style sheet. Keys and values are copied as they are
// (a font family that needs quotes carries them). Stateless; any thread may call.
class AppStyleFormatter
{
public:
    static QString create(const QString& selector, const std::map<QString, QString>& properties);
};

} // namespace orvale
