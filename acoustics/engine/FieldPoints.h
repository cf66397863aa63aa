#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "acoustics/engine/FieldPoint.h"

namespace orvale::acoustics {

/// A set of field points with its creation time and its target: the uid of the one
/// cluster (its component-tree node) whose arrivals are wanted, or all bits set for all
/// clusters. The set's recursive mutex guards every member; each accessor takes it.
class FieldPoints
{
public:
    /// Target meaning every cluster.
    static constexpr std::uint64_t kAllClusters = ~std::uint64_t{0};

    /// Empty, target all clusters, created now (steady clock, milliseconds).
    FieldPoints();
    /// Copies time, points and target under the source's lock; the copy has its own mutex.
    FieldPoints(const FieldPoints& other);
    /// Copies time, points and target under both locks (pair lock, source first);
    /// assigning a set to itself does nothing.
    FieldPoints& operator=(const FieldPoints& other);
    virtual ~FieldPoints() = default;

    /// Appends a point at the position with the next point id.
    void addPoint(double x, double y, double z);

    std::uint64_t getCreationTime() const;
    std::uint64_t getTarget() const;
    void setTarget(std::uint64_t target);

    std::size_t getNumPoints() const;
    bool isEmpty() const;
    /// The point at the index; false (and the point untouched) for an index out of range.
    bool getPoint(std::size_t index, FieldPoint& point) const;
    /// A copy of all points.
    std::vector<FieldPoint> getPoints() const;

    /// For callers that must hold the set across several accesses (the lock is
    /// recursive, so the accessors may be used meanwhile).
    std::recursive_timed_mutex& getMutex() const { return mutex; }

private:
    std::uint64_t creationTime;
    mutable std::recursive_timed_mutex mutex;
    std::vector<FieldPoint> points;
    std::uint64_t target = kAllClusters;
};

} // namespace orvale::acoustics
