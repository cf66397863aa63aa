#pragma once

#include "src/export/floatN.h"
#include "src/export/stringVal.h"
#include "src/export/stringable.h"

#include <cstddef>

#include <memory>
#include <string>
#include <vector>

namespace orvale {

// One line of an EASE configuration file: a quoted name followed by its values,
// each after a comma and a blank. Lines are indented by three blanks per nesting
// level and end with CR LF.
class EaseLine
{
public:
    using Values = std::vector<std::shared_ptr<const stringable>>;

    explicit EaseLine(std::string name, Values values = Values());

    // The line without indentation and line end: "Name", v1, v2 ...
    std::string text() const;
    // The line indented for the level, with its line end.
    std::string text(unsigned level) const;

    // An empty line: the line end alone.
    static std::string emptyLine();

    // Shared copies of record fields as line values: a text field is written like a
    // stringVal, a flag as "Yes" or "No" in quotes, a count as a number without
    // decimals.
    static std::shared_ptr<const stringable> value(const stringVal& value);
    static std::shared_ptr<const stringable> value(const floatN& value);
    static std::shared_ptr<const stringable> textValue(const std::string& text);
    static std::shared_ptr<const stringable> flagValue(bool set);
    static std::shared_ptr<const stringable> countValue(std::size_t count);

private:
    std::string m_name;
    Values m_values;
};

} // namespace orvale
