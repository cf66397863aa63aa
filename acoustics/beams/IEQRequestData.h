#pragma once

namespace orvale::acoustics {

// Polymorphic base of the lookup requests handed to an IEQData table.
class IEQRequestData
{
public:
    virtual ~IEQRequestData() = default;

    // The request itself; tables find the concrete request by dynamic type.
    virtual IEQRequestData* getRequest() { return this; }
};

} // namespace orvale::acoustics
