/*
 * Guards the result pointer with its own mutex, apart from the one over the points.
 */
#include "acoustics/engine/FieldPointsData.h"

namespace orvale::acoustics {

namespace {
using Lock = std::lock_guard<std::recursive_timed_mutex>;
}

FieldPointsData::FieldPointsData(const FieldPoints& points) : FieldPoints(points) {}

std::shared_ptr<DataSet> FieldPointsData::getDataSet() const
{
    Lock lock(dataSetMutex);
    return dataSet;
}

void FieldPointsData::setDataSet(std::shared_ptr<DataSet> newDataSet)
{
    // The mutex is recursive, so the caller may already hold it.
    Lock lock(dataSetMutex);
    dataSet = std::move(newDataSet);
}

} // namespace orvale::acoustics
