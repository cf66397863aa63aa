#pragma once

#include <string>

namespace orvale {

// A value of one line of an EASE configuration file: anything that has a text of
// its own in the file. Values are held by shared pointer in the lines.
class stringable
{
public:
    virtual ~stringable();

    // The value as it stands in the file, as UTF-8 bytes.
    virtual std::string toString() const = 0;
};

} // namespace orvale
