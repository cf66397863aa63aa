#pragma once

#include "acoustics/core/Bandwidth.h"
#include "acoustics/engine/DataSet.h"
#include "acoustics/engine/FieldPoints.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/math/Geometry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace orvale::field {

// One point grid of the SPL map: the points of a listener surface or of an array's
// side plane (world coordinates), the triangle mesh over them, and the latest results
// the engine computed for them.
//
// Created by the SPL adapter and shared (std::shared_ptr) by its pairing, the field
// manager, messages in flight and the engine-side handler. Used from the UI thread,
// the tesselation worker, the engine-side message thread and engine worker threads:
// every member but `points` is read and written under `lock`; `points` has its own
// lock, taken after `lock` when both are needed. The grid generator builds a new mesh
// and point set aside and installs them under `lock` in one step, so a reader that
// holds `lock` (or uses CopyMesh) never sees half a grid.
struct FieldChunk
{
    // Where the chunk's layer is shown.
    enum Destination : std::int32_t
    {
        None = 0,
        Side = 1, // an array's side plane
        Plan = 2, // a listener surface
        All = 3
    };

    using Triangle = std::array<std::int32_t, 3>;

    // The grid's mesh and indices as one copy (see CopyMesh).
    struct Mesh
    {
        std::vector<Triangle> triangles;
        std::int32_t columns = 0;
        std::int32_t rows = 0;
        std::vector<std::int32_t> pointColumns;
        std::vector<std::int32_t> pointRows;
    };

    // A new id, target all clusters, empty grid, no results, identity transform.
    explicit FieldChunk(std::int32_t destination);

    FieldChunk(const FieldChunk&) = delete;
    FieldChunk& operator=(const FieldChunk&) = delete;

    // Empties the grid before a new one: identity transform, no points, no results in
    // use, empty mesh and indices. Pending results, `columns` and `rows` are kept.
    void Reset();

    // Engine side: keeps the results as pending when they hold a result set that is
    // newer than the pending ones (or, with none pending, than those in use).
    void SetData(const std::shared_ptr<acoustics::FieldPointsData>& data);
    // UI side: brings pending results into use.
    void PromoteData();
    // UI side: the level of every point for the bandwidth and frequency (Hz), appended
    // to the list; the list is left as it is without results in use.
    void GetSpl(acoustics::DataSet::LevelList& levels, acoustics::Bandwidth bandwidth, double frequency);
    // UI side: lowest and highest level of the last GetSpl; untouched without results.
    void GetMinMax(double& minimum, double& maximum);

    // The mesh, counts and indices, copied under the lock.
    Mesh CopyMesh() const;
    // `clusterId` read under the lock.
    std::int64_t ClusterId() const;
    void SetClusterId(std::int64_t cluster);

    std::vector<Triangle> triangles;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    std::vector<std::int32_t> pointColumns;
    std::vector<std::int32_t> pointRows;
    const std::int32_t destination;
    const std::uint64_t id;
    // The engine cluster the points are computed for; -1 for all clusters.
    std::int64_t clusterId = -1;
    acoustics::FieldPoints points;
    std::shared_ptr<acoustics::FieldPointsData> results;
    std::shared_ptr<acoustics::FieldPointsData> pendingResults;
    math::Mat4 transform;
    mutable std::recursive_timed_mutex lock;
};

} // namespace orvale::field
