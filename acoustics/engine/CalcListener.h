#pragma once

namespace orvale::acoustics {

/// What a client of the engine hears of its calculations: one started, one ended
/// (cancelled or not), and new results for one point-set id.
///
/// Every call is made with the engine's result-list lock held. A listener may call
/// GetData from inside a call, must return promptly, and must neither wait for engine
/// jobs nor change the model.
class CalcListener
{
public:
    virtual void OnCalcStart() = 0;
    virtual void OnCalcEnd(bool cancelled) = 0;
    virtual void OnData(unsigned long long pointSetId) = 0;
    virtual ~CalcListener() = default;
};

} // namespace orvale::acoustics
