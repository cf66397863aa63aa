/*
 * Checks how a loudspeaker component is centred, bounded, copied and wired to its electro-acoustic
 * parts. A drawing given as faces sets the component transform and the stored bounds, from which
 * height, width and depth are read. A prototype only holds filtered, sorted lists of polars,
 * drivers and transformers; copying it builds the node tree of loudspeaker, transformers and
 * drivers. Most copy tests therefore start from one shared prototype and compare the copies with
 * it and with each other.
 */
#include "acoustics/loudspeakers/LoudspeakerImpl.h"

#include "acoustics/loudspeakers/Polar.h"
#include "acoustics/math/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvale::acoustics;
using orvale::math::Angle;
using orvale::math::BBox;
using orvale::math::Mat4;
using orvale::math::Vec3;

namespace {

using orvale::math::kPi;

// The resolution and band count only have to be acceptable to the constructor; the tests look at
// nothing but the id, which drivers use to find their polar.
std::shared_ptr<Polar> polarWithId(int id)
{
    auto polar = std::make_shared<Polar>(Angle::FromDegrees(90.0), 28);
    polar->polarId = id;
    return polar;
}

// Two horizontal rectangles, 2 wide in x and 4 deep in y, so only the z range differs between
// cases. The first face lies at zLow and the second at zHigh, which lets a test read either end
// from one point.
std::vector<DXFFace> boxFaces(double zLow, double zHigh)
{
    return {DXFFace(1, {Vec3(-1, -2, zLow), Vec3(1, -2, zLow), Vec3(1, 2, zLow), Vec3(-1, 2, zLow)}),
            DXFFace(1, {Vec3(-1, -2, zHigh), Vec3(1, -2, zHigh), Vec3(1, 2, zHigh), Vec3(-1, 2, zHigh)})};
}

// A prototype with two transformers and three drivers at z = 0.1, 0.2, 0.3 (before the
// drawing from z = 0 to 0.5 centres them), all sharing polar 1.
std::shared_ptr<LoudspeakerImpl> makePrototype(int thirdTransformerId = 2)
{
    auto prototype = std::make_shared<LoudspeakerImpl>();
    std::vector<std::shared_ptr<Transducer>> drivers;
    // By default driver 0 belongs to transformer 1 and drivers 1 and 2 to transformer 2. An id
    // that no transformer has, such as 99, leaves the last driver without a match.
    const int transformerIds[] = {1, 2, thirdTransformerId};
    for (int i = 0; i < 3; ++i)
    {
        auto driver = std::make_shared<Transducer>("D" + std::to_string(i), i, transformerIds[i], 1);
        driver->setLocation(Vec3(0.01, 0.0, 0.1 * (i + 1)));
        drivers.push_back(driver);
    }
    // The transformers go in as 2, 1, so a test that finds them as 1, 2 proves the sorting.
    EXPECT_TRUE(prototype->setElectroAcoustic({polarWithId(1)}, drivers,
                                              {std::make_shared<Transformer>(2, "T2", 100),
                                               std::make_shared<Transformer>(1, "T1", 70)}));
    prototype->setDXFFaces(boxFaces(0.0, 0.5));
    return prototype;
}

} // namespace

TEST(HardwareComponentImpl, DrawingIsCentredByHalfItsHeight)
{
    struct Case
    {
        double zLow, zHigh, shift, boundsLow, boundsHigh;
    };
    // Half the height, not the distance to the box's middle.
    for (const Case& c : {Case{0.0, 0.5, -0.25, -0.25, 0.25}, Case{2.0, 3.0, -0.5, 1.5, 2.5}})
    {
        LoudspeakerImpl component;
        component.setDXFFaces(boxFaces(c.zLow, c.zHigh));
        // For z from 2.0 to 3.0 the height of 1.0 gives a shift of -0.5, so the box ends up at 1.5
        // to 2.5 and not around zero.
        EXPECT_EQ(component.getComponentTransform(), Mat4::Translation(0, 0, c.shift));
        ASSERT_EQ(component.getDXFFaces().size(), 2u);
        EXPECT_DOUBLE_EQ(component.getDXFFaces()[0].getPoints()[0].z, c.boundsLow);
        EXPECT_DOUBLE_EQ(component.getDXFFaces()[1].getPoints()[2].z, c.boundsHigh);
        EXPECT_EQ(component.getDXFFaces()[1].getCode(), 1);
        EXPECT_EQ(component.getBounds(), BBox(-1, -2, c.boundsLow, 1, 2, c.boundsHigh));
        EXPECT_DOUBLE_EQ(component.getHeight(), c.zHigh - c.zLow);
        EXPECT_DOUBLE_EQ(component.getWidth(), 2.0);
        EXPECT_DOUBLE_EQ(component.getDepth(), 4.0);
    }
}

TEST(HardwareComponentImpl, EmptyDrawingAndOriginFirstPoint)
{
    LoudspeakerImpl component;
    component.setDXFFaces(boxFaces(0.0, 0.5));
    // The second call has to wipe what the first one left: without a reset the shift of -0.25 and
    // the old bounds would survive.
    component.setDXFFaces({});
    EXPECT_TRUE(component.getDXFFaces().empty());
    EXPECT_EQ(component.getComponentTransform(), Mat4());
    EXPECT_TRUE(component.getBounds().IsEmpty());
    EXPECT_EQ(component.getHeight(), 0.0);
    EXPECT_EQ(component.getWidth(), 0.0);
    EXPECT_EQ(component.getDepth(), 0.0);

    // A box that only held the origin counts as empty: the first point is lost.
    const auto bounds = HardwareComponentImpl::calcBoundsFromDXFFaces(
        {DXFFace(0, {Vec3(0, 0, 0), Vec3(1, 1, 1), Vec3(2, 1, 1), Vec3(1, 2, 1)})});
    // The points are added one after another. After (0,0,0) the box is all zeros and still counts
    // as empty, so (1,1,1) replaces it instead of extending it, and the minimum becomes 1 rather
    // than 0.
    EXPECT_EQ(bounds, BBox(1, 1, 1, 2, 2, 1));
}

TEST(HardwareComponentImpl, PlacedBoundsMapOnlyTwoCorners)
{
    LoudspeakerImpl component;
    // The points span z = 0 to 2, so centring shifts them by -1 and the stored box runs from
    // (-1,-1,-1) to (1,1,1). A face may hold fewer than four points here.
    component.setDXFFaces({DXFFace(0, {Vec3(-1, -1, 0), Vec3(1, 1, 0)}), DXFFace(0, {Vec3(1, 1, 2)})});
    component.setOrientation(Orientation(0.0, 0.0, kPi / 4));
    component.setLocation(Vec3(10, 0, 0));
    // Both corners reach x = 0 after the turn, so the placed box has no x extent at all. Mapping
    // all eight corners would give 10 plus or minus sqrt(2) instead.
    const BBox placed = component.getBounds();
    // Corners (-1,-1,-1) and (1,1,1) turned by 45 degrees about z land on x = 0 (+10).
    EXPECT_NEAR(placed.Min().x, 10.0, 1e-12);
    EXPECT_NEAR(placed.Max().x, 10.0, 1e-12);
    EXPECT_NEAR(placed.Max().y, std::sqrt(2.0), 1e-12);
    // The extents use the stored, unplaced bounds.
    EXPECT_DOUBLE_EQ(component.getWidth(), 2.0);
    // Placing the component at x = 10 does not move this value; it stays the zero vector.
    EXPECT_EQ(component.getCenterOfGravity(), Vec3());
}

TEST(LoudspeakerImpl, ElectroAcousticPartsAreFilteredAndSorted)
{
    LoudspeakerImpl loudspeaker;
    auto driver = std::make_shared<Transducer>("D", 0, 1, 1);
    auto transformer = std::make_shared<Transformer>(1, "T", 0);
    // One empty list is enough to refuse the call, and a refused call stores nothing, which the
    // empty polar list below confirms.
    EXPECT_FALSE(loudspeaker.setElectroAcoustic({}, {driver}, {transformer}));
    EXPECT_FALSE(loudspeaker.setElectroAcoustic({polarWithId(1)}, {}, {transformer}));
    EXPECT_FALSE(loudspeaker.setElectroAcoustic({polarWithId(1)}, {driver}, {}));
    EXPECT_TRUE(loudspeaker.getPolars().empty());

    // Null pointers are dropped without failing the call. The remaining polars are ordered by
    // polarId and the drivers by index, so the input order 3, 1 and 5, 0 comes back as 1, 3 and 0,
    // 5.
    EXPECT_TRUE(loudspeaker.setElectroAcoustic({nullptr, polarWithId(3), polarWithId(1)},
                                               {std::make_shared<Transducer>("B", 5, 1, 1), nullptr, driver},
                                               {transformer}));
    ASSERT_EQ(loudspeaker.getPolars().size(), 2u);
    EXPECT_EQ(loudspeaker.getPolars()[0]->polarId, 1);
    EXPECT_EQ(loudspeaker.getPolars()[1]->polarId, 3);
    ASSERT_EQ(loudspeaker.getTransducers().size(), 2u);
    EXPECT_EQ(loudspeaker.getTransducers()[0]->getIndex(), 0);
    EXPECT_EQ(loudspeaker.getTransducers()[1]->getIndex(), 5);
    // A prototype never builds its tree by itself.
    EXPECT_FALSE(loudspeaker.isElectroAcousticBuilt());
    EXPECT_EQ(loudspeaker.getNumChildren(), 0u);
}

TEST(LoudspeakerImpl, CopyBuildsTheTreeAndSharesOnlyPolarsAndTables)
{
    const auto prototype = makePrototype();
    // The copy constructor is what builds the tree, so no further call is needed before the
    // children are read.
    const LoudspeakerImpl a(*prototype);
    const LoudspeakerImpl b(*prototype);

    EXPECT_TRUE(a.isElectroAcousticBuilt());
    EXPECT_NE(a.getUid(), b.getUid());
    EXPECT_NE(a.getUid(), prototype->getUid());
    EXPECT_EQ(a.getClusterIndex(), 0u);
    // Comparing shared pointers compares identity: the copies refer to the very same polar object,
    // while the drivers below must be different objects.
    EXPECT_EQ(a.getPolars()[0], prototype->getPolars()[0]);
    EXPECT_EQ(a.getPolars()[0], b.getPolars()[0]);
    ASSERT_EQ(a.getTransducers().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        const auto& driver = a.getTransducers()[i];
        EXPECT_NE(driver, b.getTransducers()[i]);
        EXPECT_NE(driver, prototype->getTransducers()[i]);
        // A driver holds its polar weakly, so it has to be locked first; the loudspeaker's polar
        // list is what keeps it alive here.
        EXPECT_EQ(driver->getPolar().lock(), prototype->getPolars()[0]);
        // Moved down by half the drawing's height (0.25 m).
        EXPECT_NEAR(driver->getLocation().z, 0.1 * (i + 1) - 0.25, 1e-12);
        // The shift is applied to the copy's own drivers, so driver 0 sits at 0.1 - 0.25 = -0.15
        // there and stays at 0.1 in the prototype. Shifting shared drivers would add up with each
        // copy.
        EXPECT_NEAR(prototype->getTransducers()[i]->getLocation().z, 0.1 * (i + 1), 1e-12);
    }

    // loudspeaker -> transformers (sorted by id) -> the drivers they feed
    const auto children = a.getChildren();
    ASSERT_EQ(children.size(), 2u);
    auto* t1 = dynamic_cast<Transformer*>(children.front().get());
    auto* t2 = dynamic_cast<Transformer*>(children.back().get());
    ASSERT_TRUE(t1 && t2);
    EXPECT_EQ(t1->getId(), 1);
    EXPECT_EQ(t1->getTap(), 70);
    EXPECT_EQ(t1->getNumChildren(), 1u);
    EXPECT_EQ(t2->getNumChildren(), 2u);
    EXPECT_EQ(a.getTransducers()[0]->getParent(), t1);
    EXPECT_EQ(a.getTransducers()[2]->getParent(), t2);
    EXPECT_NE(t1, prototype->getTransformers()[0].get());
    EXPECT_EQ(prototype->getNumChildren(), 0u);

    // The tree is built once.
    LoudspeakerImpl c(*prototype);
    // The constructor has already built the tree, so a second attempt returns false and adds no
    // duplicate children.
    EXPECT_FALSE(c.initElectroAcoustic());
    EXPECT_EQ(c.getNumChildren(), 2u);
}

TEST(LoudspeakerImpl, TreeStopsAtADriverWithAnUnknownTransformer)
{
    // Drivers 0 and 1 are linked before driver 2 fails on id 99. The copy still reports its tree
    // as built and keeps both transformers.
    const auto prototype = makePrototype(99);
    LoudspeakerImpl copy(*prototype);
    EXPECT_TRUE(copy.isElectroAcousticBuilt());
    EXPECT_EQ(copy.getNumChildren(), 2u);
    EXPECT_NE(copy.getTransducers()[1]->getParent(), nullptr);
    EXPECT_EQ(copy.getTransducers()[2]->getParent(), nullptr);
    // The failed driver does not get its polar either, although polar 1 exists in the list.
    EXPECT_TRUE(copy.getTransducers()[2]->getPolar().expired());
}

TEST(LoudspeakerImpl, MuteClusterIndexAndBeamSupport)
{
    LoudspeakerImpl loudspeaker;
    EXPECT_FALSE(loudspeaker.getMute());
    loudspeaker.toggleMute();
    EXPECT_TRUE(loudspeaker.getMute());
    loudspeaker.setClusterIndex(2);
    EXPECT_EQ(loudspeaker.getClusterIndex(), 2u);
    EXPECT_FALSE(loudspeaker.hasBeamSupport());

    // A copy takes over the mute state but starts again at cluster index 0.
    const LoudspeakerImpl copy(loudspeaker);
    EXPECT_TRUE(copy.getMute());
    EXPECT_EQ(copy.getClusterIndex(), 0u);
    EXPECT_FALSE(copy.isElectroAcousticBuilt()); // nothing to build

    // One object seen through its interfaces.
    auto shared = std::make_shared<LoudspeakerImpl>();
    std::shared_ptr<HardwareComponent> component = shared;
    std::shared_ptr<Node> node = shared;
    std::shared_ptr<Placement> placement = shared;
    EXPECT_EQ(node->getUid(), shared->getUid());
    // The conversions to base pointers may change the address, so the test casts back to the full
    // type before comparing.
    EXPECT_EQ(dynamic_cast<LoudspeakerImpl*>(placement.get()), shared.get());
    EXPECT_EQ(dynamic_cast<LoudspeakerImpl*>(component.get()), shared.get());
}
