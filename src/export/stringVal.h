#pragma once

#include "src/export/stringable.h"

#include <string>

namespace orvale {

// A text value: written between double quotes with nothing escaped (the file
// format has no escaping), so the text must hold no double quote or line break.
class stringVal : public stringable
{
public:
    explicit stringVal(std::string text = std::string());

    const std::string& text() const { return m_text; }
    std::string toString() const override;

private:
    std::string m_text;
};

} // namespace orvale
