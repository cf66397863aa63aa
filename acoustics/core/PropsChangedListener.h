#pragma once

namespace orvale::acoustics {

class PropChangeCollection;

/// Told of every change that reaches the change collection; the engine facade implements it.
class PropsChangedListener
{
public:
    virtual ~PropsChangedListener() = default;
    virtual void onPropsChanged(PropChangeCollection& collection) = 0;
};

} // namespace orvale::acoustics
