/*
 * Keeps a list of points with a creation time and a target, holding the set's own mutex for each
 * access made here. Copying and assignment carry over the creation time and the point ids
 * unchanged. Readers receive values, which later changes to the set don't touch.
 */
#include "acoustics/engine/FieldPoints.h"

#include "acoustics/core/ScopedLockPair.h"
#include "acoustics/core/SteadyClock.h"

namespace orvale::acoustics {

namespace {

using Lock = std::lock_guard<std::recursive_timed_mutex>;

} // namespace

FieldPoints::FieldPoints() : creationTime(steadyMilliseconds()) {}

// The time starts as 0 because the source may be read only once its lock is held in the body.
FieldPoints::FieldPoints(const FieldPoints& other) : creationTime(0)
{
    Lock lock(other.mutex);
    creationTime = other.creationTime;
    points = other.points;
    target = other.target;
}

FieldPoints& FieldPoints::operator=(const FieldPoints& other)
{
    if (this == &other)
        return *this;
    ScopedLockPair lock(other.mutex, mutex);
    creationTime = other.creationTime;
    points = other.points;
    target = other.target;
    return *this;
}

void FieldPoints::addPoint(double x, double y, double z)
{
    Lock lock(mutex);
    // The id is drawn under the lock, so ids within a set rise with the index.
    points.push_back({x, y, z, FieldPoint::getNextId()});
}

std::uint64_t FieldPoints::getCreationTime() const
{
    Lock lock(mutex);
    return creationTime;
}

std::uint64_t FieldPoints::getTarget() const
{
    Lock lock(mutex);
    return target;
}

void FieldPoints::setTarget(std::uint64_t newTarget)
{
    Lock lock(mutex);
    target = newTarget;
}

std::size_t FieldPoints::getNumPoints() const
{
    Lock lock(mutex);
    return points.size();
}

bool FieldPoints::isEmpty() const
{
    Lock lock(mutex);
    return points.empty();
}

bool FieldPoints::getPoint(std::size_t index, FieldPoint& point) const
{
    Lock lock(mutex);
    // Covers the empty set too: index 0 >= size 0.
    if (index >= points.size())
        return false;
    point = points[index];
    return true;
}

std::vector<FieldPoint> FieldPoints::getPoints() const
{
    Lock lock(mutex);
    return points;
}

} // namespace orvale::acoustics
