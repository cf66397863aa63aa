#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "acoustics/engine/CalcListener.h"
#include "acoustics/engine/FieldPointsData.h"

namespace orvale::acoustics {

/// The latest published result per point-set id, the calculation listeners and the
/// count of calculation steps begun and not yet ended.
///
/// Listener calls are made with the list's recursive lock held, so a listener may call
/// getData from inside one.
class DataSetList
{
public:
    /// Stores the result under the id (replacing the previous one), then calls OnData(id)
    /// on every listener.
    void addData(std::uint64_t id, std::shared_ptr<FieldPointsData> data);
    /// As addData, but only when wanted(), asked under the list's lock, is true; false
    /// when nothing was stored. A removal that runs removeData after making wanted()
    /// false can therefore never be followed by a publication of the removed id.
    bool addDataIf(std::uint64_t id, std::shared_ptr<FieldPointsData> data, const std::function<bool()>& wanted);
    /// Forgets the published result of the id.
    void removeData(std::uint64_t id);
    /// The published result of the id, or empty.
    std::shared_ptr<FieldPointsData> getData(std::uint64_t id) const;
    /// Whether any result has been published.
    bool hasData() const;

    /// A duplicate is ignored; a null pointer is stored but never called.
    void addCalcDataListener(CalcListener* listener);
    void removeCalcDataListener(CalcListener* listener);

    /// The first step of an idle list calls OnCalcStart on every listener.
    void onCalcStepStart();
    /// When the last step ends, every listener gets OnCalcEnd(false). A step that ends
    /// after its calculation was cancelled (the count already forced to 0) changes
    /// nothing.
    void onCalcStepEnd();
    /// If steps are outstanding, forgets them and calls OnCalcEnd(true) on every listener.
    void onMaybeCancelSteps();

private:
    template <typename Call>
    void callListeners(Call call);

    std::unordered_map<std::uint64_t, std::shared_ptr<FieldPointsData>> results;
    std::unordered_set<CalcListener*> listeners;
    std::atomic<int> steps{0};
    mutable std::recursive_timed_mutex mutex;
};

} // namespace orvale::acoustics
