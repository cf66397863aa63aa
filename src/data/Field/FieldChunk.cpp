/*
 * Keeps results in two slots: SetData fills pendingResults from the engine side, and PromoteData
 * moves them to results, which GetSpl and GetMinMax read. The UI side thus keeps working with one
 * result set until it switches itself. Both slots are accessed under the chunk's lock.
 */
#include "src/data/Field/FieldChunk.h"

#include "src/data/Nodes/UniqueId.h"

namespace orvale::field {

namespace {

using Lock = std::lock_guard<std::recursive_timed_mutex>;

// Creation time of the result set the results hold; 0 without one.
std::uint64_t ResultTime(const acoustics::FieldPointsData& data)
{
    const auto dataSet = data.getDataSet();
    return dataSet ? dataSet->getCreationTime() : 0;
}

} // namespace

FieldChunk::FieldChunk(std::int32_t destination_)
    : destination(destination_), id(UniqueId::Generate())
{
}

void FieldChunk::Reset()
{
    Lock guard(lock);
    transform = math::Mat4::Identity();
    // A fresh set: no points, stamped now.
    points = acoustics::FieldPoints();
    results.reset();
    triangles.clear();
    pointColumns.clear();
    pointRows.clear();
}

void FieldChunk::SetData(const std::shared_ptr<acoustics::FieldPointsData>& data)
{
    if (!data)
        return;
    const auto dataSet = data->getDataSet();
    if (!dataSet)
        return;
    const std::uint64_t time = dataSet->getCreationTime();
    Lock guard(lock);
    // The pending set counts before the one in use: with pending at 50 and results at 40, a set of
    // 45 is dropped, and so is another of 50. With neither, a set is taken even at time 0.
    const std::uint64_t current = pendingResults ? ResultTime(*pendingResults) : results ? ResultTime(*results) : 0;
    const bool newer = (!pendingResults && !results) || current < time;
    if (newer)
        pendingResults = data;
}

void FieldChunk::PromoteData()
{
    Lock guard(lock);
    // With nothing pending, the results in use stay.
    if (pendingResults)
        results = std::move(pendingResults);
    pendingResults.reset();
}

void FieldChunk::GetSpl(acoustics::DataSet::LevelList& levels, acoustics::Bandwidth bandwidth, double frequency)
{
    Lock guard(lock);
    if (!results)
        return;
    if (const auto dataSet = results->getDataSet())
        dataSet->GetSPL(levels, bandwidth, frequency);
}

void FieldChunk::GetMinMax(double& minimum, double& maximum)
{
    Lock guard(lock);
    if (!results)
        return;
    if (const auto dataSet = results->getDataSet())
        dataSet->GetMinMax(minimum, maximum);
}

FieldChunk::Mesh FieldChunk::CopyMesh() const
{
    Lock guard(lock);
    return Mesh{triangles, columns, rows, pointColumns, pointRows};
}

std::int64_t FieldChunk::ClusterId() const
{
    Lock guard(lock);
    return clusterId;
}

void FieldChunk::SetClusterId(std::int64_t cluster)
{
    // Only stores the id; the engine gets it the next time the handler processes the chunk.
    Lock guard(lock);
    clusterId = cluster;
}

} // namespace orvale::field
