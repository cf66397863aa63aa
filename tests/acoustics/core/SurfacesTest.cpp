/*
 * Checks a registry that asks its surfaces, in the order they were added, whether a ray hits
 * within a distance, and stops at the first hit. The registry does not keep surfaces alive, so
 * entries can outlive their objects and must be passed over. The fake surface answers with a fixed
 * result and counts its calls, which shows who was asked as well as what was returned.
 */
#include "acoustics/core/Surfaces.h"

#include <gtest/gtest.h>

#include <memory>

using namespace orvale::acoustics;
using orvale::math::Ray;
using orvale::math::Vec3;

namespace {

struct FakeSurface : ISurface
{
    explicit FakeSurface(bool hits) : hits(hits) {}
    bool hitTest(const Ray& ray, double distance) const override
    {
        ++calls;
        lastRay = ray;
        lastDistance = distance;
        return hits;
    }
    bool hits;
    // The recording members are mutable because hitTest is const in the interface.
    mutable int calls = 0;
    mutable Ray lastRay;
    mutable double lastDistance = 0;
};

} // namespace

TEST(SurfacesTest, RayHitsAnyStopsAtTheFirstHitInRegistrationOrder)
{
    Surfaces registry;
    const Ray ray(Vec3(1, 2, 3), Vec3(0, 0, 2));
    EXPECT_FALSE(registry.rayHitsAny(ray, 5.0));

    auto miss = std::make_shared<FakeSurface>(false);
    auto hit = std::make_shared<FakeSurface>(true);
    auto after = std::make_shared<FakeSurface>(true);
    registry.addSurface(miss);
    registry.addSurface(hit);
    registry.addSurface(after);

    EXPECT_TRUE(registry.rayHitsAny(ray, 5.0));
    EXPECT_EQ(miss->calls, 1);
    EXPECT_EQ(hit->calls, 1);
    // The surface added after the hit would also answer true, so only its call count can show that
    // the search ended early.
    EXPECT_EQ(after->calls, 0);
    EXPECT_EQ(hit->lastRay, ray);
    EXPECT_DOUBLE_EQ(hit->lastDistance, 5.0);

    registry.clearAll();
    EXPECT_FALSE(registry.rayHitsAny(ray, 5.0));
    // The count staying at 1 proves that the entry is gone, since a surface that misses would give
    // the same false result.
    EXPECT_EQ(miss->calls, 1);
}

TEST(SurfacesTest, RemovingASurfaceRemovesEveryEntryOfIt)
{
    Surfaces registry;
    auto twice = std::make_shared<FakeSurface>(false);
    auto other = std::make_shared<FakeSurface>(false);
    registry.addSurface(twice);
    registry.addSurface(other);
    // The repeated entries sit on both sides of the other surface, so removal has to continue past
    // the first match and keep what lies between.
    registry.addSurface(twice);
    registry.removeSurface(twice);
    registry.removeSurface(std::make_shared<FakeSurface>(false)); // not registered: nothing happens

    registry.rayHitsAny(Ray(Vec3(), Vec3(1, 0, 0)), 1.0);
    EXPECT_EQ(twice->calls, 0);
    EXPECT_EQ(other->calls, 1);
}

TEST(SurfacesTest, ExpiredSurfacesAreSkippedAndRemovedTogether)
{
    Surfaces registry;
    auto live = std::make_shared<FakeSurface>(false);
    auto gone1 = std::make_shared<FakeSurface>(true);
    auto gone2 = std::make_shared<FakeSurface>(true);
    // Taken while gone1 still owns its surface. It expires at the reset below, because the
    // registry's entry does not count as an owner.
    std::weak_ptr<ISurface> expired = gone1;
    registry.addSurface(gone1);
    registry.addSurface(live);
    registry.addSurface(gone2);
    gone1.reset();
    gone2.reset();

    // the destroyed surfaces would report a hit; their entries are skipped
    EXPECT_FALSE(registry.rayHitsAny(Ray(Vec3(), Vec3(1, 0, 0)), 1.0));
    EXPECT_EQ(live->calls, 1);

    // an expired pointer removes every expired entry and leaves the live one
    registry.removeSurface(expired);
    registry.removeSurface(std::weak_ptr<ISurface>()); // empty equals expired: nothing left to remove
    registry.rayHitsAny(Ray(Vec3(), Vec3(1, 0, 0)), 1.0);
    // A live surface that was removed by mistake would stay at one call here. After its own
    // removal the count stays at two.
    EXPECT_EQ(live->calls, 2);
    registry.removeSurface(live);
    registry.rayHitsAny(Ray(Vec3(), Vec3(1, 0, 0)), 1.0);
    EXPECT_EQ(live->calls, 2);
}
