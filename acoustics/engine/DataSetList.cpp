/*
 * Changes the results and the step count and tells the listeners within one hold of a recursive
 * mutex, so events are delivered in the order in which they happened. The step count rises and
 * falls with the calculation steps, and listeners hear just its moves away from zero and back; a
 * cancel forces it to zero at once.
 */
#include "acoustics/engine/DataSetList.h"

namespace orvale::acoustics {

namespace {
using Lock = std::lock_guard<std::recursive_timed_mutex>;
}

template <typename Call>
void DataSetList::callListeners(Call call)
{
    // A listener may add or remove listeners from inside its call (the lock is
    // recursive): go over a copy, calling only those still registered.
    const auto current = listeners;
    // A listener added during this round first hears the next event.
    for (auto* listener : current)
        if (listener != nullptr && listeners.count(listener) != 0)
            call(*listener);
}

void DataSetList::addData(std::uint64_t id, std::shared_ptr<FieldPointsData> data)
{
    Lock lock(mutex);
    results[id] = std::move(data);
    callListeners([id](CalcListener& l) { l.OnData(id); });
}

bool DataSetList::addDataIf(std::uint64_t id, std::shared_ptr<FieldPointsData> data,
                            const std::function<bool()>& wanted)
{
    // Held over both the question and the storing; addData locks again, which needs the recursive
    // mutex.
    Lock lock(mutex);
    if (!wanted || !wanted())
        return false;
    addData(id, std::move(data));
    return true;
}

void DataSetList::removeData(std::uint64_t id)
{
    Lock lock(mutex);
    results.erase(id);
}

std::shared_ptr<FieldPointsData> DataSetList::getData(std::uint64_t id) const
{
    Lock lock(mutex);
    auto it = results.find(id);
    return it == results.end() ? nullptr : it->second;
}

bool DataSetList::hasData() const
{
    Lock lock(mutex);
    return !results.empty();
}

void DataSetList::addCalcDataListener(CalcListener* listener)
{
    Lock lock(mutex);
    listeners.insert(listener);
}

void DataSetList::removeCalcDataListener(CalcListener* listener)
{
    Lock lock(mutex);
    listeners.erase(listener);
}

void DataSetList::onCalcStepStart()
{
    Lock lock(mutex);
    // Two overlapping steps take the count through 0, 1, 2, 1, 0 and give one OnCalcStart and one
    // OnCalcEnd.
    if (steps.load() == 0)
        callListeners([](CalcListener& l) { l.OnCalcStart(); });
    ++steps;
}

void DataSetList::onCalcStepEnd()
{
    Lock lock(mutex);
    if (steps.load() < 1)
        return;
    if (--steps < 1)
        callListeners([](CalcListener& l) { l.OnCalcEnd(false); });
}

void DataSetList::onMaybeCancelSteps()
{
    Lock lock(mutex);
    if (steps.load() <= 0)
        return;
    // Cleared before the calls, so a listener that ends a step from inside one changes nothing.
    steps.store(0);
    callListeners([](CalcListener& l) { l.OnCalcEnd(true); });
}

} // namespace orvale::acoustics
