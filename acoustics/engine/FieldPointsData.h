#pragma once

#include <memory>
#include <mutex>

#include "acoustics/engine/DataSet.h"
#include "acoustics/engine/FieldPoints.h"

namespace orvale::acoustics {

/// The result of one point set: a copy of the set taken when its calculation started,
/// and the data set once the result is published. A second recursive mutex guards the
/// data-set pointer.
class FieldPointsData : public FieldPoints
{
public:
    FieldPointsData() = default;
    /// Starts from a copy of the set (time, points, target).
    explicit FieldPointsData(const FieldPoints& points);

    FieldPointsData(const FieldPointsData&) = delete;
    FieldPointsData& operator=(const FieldPointsData&) = delete;
    using FieldPoints::operator=;

    /// Empty until the result is published.
    std::shared_ptr<DataSet> getDataSet() const;
    void setDataSet(std::shared_ptr<DataSet> dataSet);

    std::recursive_timed_mutex& getDataSetMutex() const { return dataSetMutex; }

private:
    std::shared_ptr<DataSet> dataSet;
    mutable std::recursive_timed_mutex dataSetMutex;
};

} // namespace orvale::acoustics
