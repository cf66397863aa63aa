// The loudspeaker entity helper: an array entity built from a "QLA40" array node with
// one, two and three modules, kept in step with the node, and its theme colours.
#include "data/Nodes/ArrayNodesTestSupport.h"

#include "acoustics/beams/BeamConstraintsSpiral.h"
#include "acoustics/loudspeakers/HardwareComponentImpl.h"
#include "src/data/Nodes/QuadNode.h"
#include "src/views/Adapters/SpeakerEntityHelper.h"
#include "src/views/Render/BeamSpeakerEntity.h"
#include "src/views/Render/QuadEntity.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace orvale;
using nodes_test::Module;
using nodes_test::NewArray;
using Algorithm = acoustics::BeamSteer::BeamAlgorithm;

namespace {

// The cast gives null both when the helper returns nothing and when it returns an entity of some
// other class, so a caller cannot tell the two apart and has to check the result before using it.
// The tests below do this with ASSERT_TRUE right after the call.
std::shared_ptr<view::BeamSpeakerEntity> EntityOf(const std::shared_ptr<Node>& node)
{
    return std::dynamic_pointer_cast<view::BeamSpeakerEntity>(SpeakerEntityHelper::CreateSpeakerEntityFromNode(node));
}

void ExpectSameMatrix(const math::Mat4& actual, const math::Mat4& expected, double tolerance)
{
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(actual(r, c), expected(r, c), tolerance) << "element " << r << ", " << c;
}

// The beam number b indexes the node's settings from 0. The algorithm is passed separately because
// the entity reports a view::Beam value while the node uses the acoustics enumeration, so the two
// cannot be compared directly. The caller states the expected view value for the node's algorithm.
void ExpectSameBeam(view::Beam& beam, const BeamSpeakerClusterNode& array, unsigned b, int algorithm)
{
    EXPECT_EQ(beam.algorithm(), algorithm);
    EXPECT_EQ(beam.automatic(), array.automatic(b));
    EXPECT_EQ(beam.evenness(), array.evenness(b));
    EXPECT_DOUBLE_EQ(beam.gain(), array.gain(b));
    EXPECT_DOUBLE_EQ(beam.topRearDistance(), array.topRearDistance(b));
    EXPECT_DOUBLE_EQ(beam.topRearAngle(), array.topRearAngle(b));
    EXPECT_DOUBLE_EQ(beam.bottomFrontDistance(), array.bottomFrontDistance(b));
    EXPECT_DOUBLE_EQ(beam.bottomFrontAngle(), array.bottomFrontAngle(b));
    EXPECT_DOUBLE_EQ(beam.steering(), array.steering(b));
    EXPECT_DOUBLE_EQ(beam.spreading(), array.spreading(b));
    EXPECT_EQ(beam.smoothing(), array.smoothing(b));
}

} // namespace

TEST(SpeakerEntityHelperTest, ArrayEntityIsBuiltFromTheFirstModulesDrawingForOneTwoAndThreeModules)
{
    REQUIRE_SAMPLE_CATALOGUE();
    for (int modules = 1; modules <= 3; ++modules) {
        SCOPED_TRACE(modules);
        auto array = NewArray("Main", modules);
        // The translation is multiplied on the left, so it shifts the array in world space and
        // keeps whatever transform the new array already had. Moving it off its starting place
        // also means that an entity left at its default transform would not pass the matrix check
        // below.
        array->setTransform(math::Mat4::Translation(math::Vec3(2.0, -3.0, 4.5)) * array->transform());
        const auto entity = EntityOf(array);
        ASSERT_TRUE(entity);
        EXPECT_EQ(entity->name(), "Main");
        EXPECT_EQ(entity->numModules(), modules);
        EXPECT_EQ(entity->numBeams(), 1);
        ExpectSameMatrix(entity->transform(), array->transform(), 0.0);

        // One outline quad per face of the module, corner k and edge flag bit k of each.
        const auto& faces = std::static_pointer_cast<LoudspeakerNode>(array->children().front())->getDXFFaces();
        ASSERT_FALSE(faces.empty());
        const auto& quads = entity->outline().quads;
        ASSERT_EQ(quads.size(), faces.size());
        // Both extremes start from a real corner, not from 0. A drawing lying wholly below z = 0,
        // say from -1.0 to -0.2, would otherwise give a height of 1.0 instead of 0.8 and spoil the
        // box check after the loop.
        double low = faces[0].getPoints()[0].z;
        double high = low;
        for (std::size_t i = 0; i < faces.size(); ++i)
            for (std::size_t k = 0; k < 4; ++k) {
                const math::Vec3 p = faces[i].getPoints()[k];
                EXPECT_EQ(quads[i].corners[k].x, p.x);
                EXPECT_EQ(quads[i].corners[k].y, p.y);
                EXPECT_EQ(quads[i].corners[k].z, p.z);
                // Bit k of the face code switches edge k on. A code of 5, binary 0101, therefore
                // expects edges 0 and 2 to be drawn and edges 1 and 3 to be left out.
                EXPECT_EQ(quads[i].edges[k], ((faces[i].getCode() >> k) & 1) == 1);
                low = std::min(low, p.z);
                high = std::max(high, p.z);
            }
        // The modules stack downwards, one drawing height each.
        ASSERT_TRUE(entity->RebuildGeometry());
        EXPECT_NEAR(entity->localBox().Max().z - entity->localBox().Min().z, modules * (high - low), 1e-9);
    }
}

// Covers the inputs for which the helper has to return null: no node, an array without modules, a
// lone module outside an array, a wall, and an array whose first module has an empty drawing. The
// last one has a child, so checking for children alone would not be enough.
TEST(SpeakerEntityHelperTest, NodesThatCannotBeDrawnGiveNoEntity)
{
    REQUIRE_SAMPLE_CATALOGUE();
    EXPECT_EQ(SpeakerEntityHelper::CreateSpeakerEntityFromNode(nullptr), nullptr);
    EXPECT_EQ(SpeakerEntityHelper::CreateSpeakerEntityFromNode(NewArray(0)), nullptr);
    EXPECT_EQ(SpeakerEntityHelper::CreateSpeakerEntityFromNode(Module()), nullptr);
    auto wall = std::make_shared<QuadNode>("Wall", math::Vec3(0, 1, 0), math::Vec3(0, 3, 0), math::Vec3(0, 3, 4),
                                           math::Vec3(0, 1, 4), QColor(200, 200, 200, 255), 1.2, 0.0);
    EXPECT_EQ(SpeakerEntityHelper::CreateSpeakerEntityFromNode(wall), nullptr);

    // A first module whose model has no drawing.
    auto bare = Module();
    const auto definition = std::dynamic_pointer_cast<acoustics::HardwareComponentImpl>(bare->definition());
    ASSERT_TRUE(definition);
    definition->setDXFFaces({});
    auto array = NewArray(0);
    array->AddChild(bare);
    // The array started with no modules, so a count of 1 proves that the bare module was accepted
    // and is the first one. Without this check the null result below could come from an array that
    // is still empty, a case already covered above.
    ASSERT_EQ(array->children().size(), 1u);
    EXPECT_EQ(SpeakerEntityHelper::CreateSpeakerEntityFromNode(array), nullptr);
}

// Creates the entity from a plain one-module array, changes nearly everything on the node, and
// then updates once. The entity has seen none of these edits before that call, so every new value
// it shows must have come through UpdateEntityFromNode.
TEST(SpeakerEntityHelperTest, EntityIsKeptInStepWithTheArray)
{
    REQUIRE_SAMPLE_CATALOGUE();
    auto array = NewArray("Main", 1);
    const auto entity = EntityOf(array);
    ASSERT_TRUE(entity);

    array->AddChild(Module());
    array->setNumBeams(2);
    // The settings below address beam 1, which exists only once the array has two beams. Stopping
    // here keeps a refused beam count from turning into a string of misleading failures further
    // down.
    ASSERT_EQ(array->numBeams(), 2u);
    array->setAlgorithm(0, Algorithm::AsymmetricalSteer);
    array->setAlgorithm(1, Algorithm::AsymmetricalSpiral);
    array->setGain(0, -2.5);
    array->setTopRearValues(0, 0.1, 15.0);
    array->setBottomFrontValues(1, -0.3, 5.0);
    array->setSmoothing(1, true);
    array->setName("Balcony");
    array->setClusterGain(-4.0);
    array->setDelay(12.5);
    array->setLocked(true);
    array->setVisible(false);
    array->setMuted(true);
    array->setZRotation(0.75);
    array->setPitch(-0.2);
    array->setTransform(math::Mat4::Translation(math::Vec3(5.0, 1.0, 3.0)) * array->transform());

    // A bottom outline the flat-floor beam must keep.
    const math::Vec3 marker[5] = {{1, 2, 0}, {3, 4, 0}, {5, 6, 0}, {7, 8, 0}, {9, 10, 0}};
    entity->beam(0)->setBottomBoundingArea(marker[0], marker[1], marker[2], marker[3], marker[4]);

    // The spies are attached after the node edits and before the update, so they count only what
    // the update emits. Locked, visible and muted were all switched away from the values the
    // entity was created with, hence one signal each.
    QSignalSpy locked(entity.get(), &view::Entity::lockedChanged);
    QSignalSpy visible(entity.get(), &view::Entity::visibleChanged);
    QSignalSpy muted(entity.get(), &view::Entity::mutedChanged);
    // Clearing the flag first makes the later dirty check meaningful: a true value can then only
    // come from the update.
    entity->setDirty(false);
    SpeakerEntityHelper::UpdateEntityFromNode(array, entity);

    EXPECT_TRUE(entity->dirty());
    EXPECT_EQ(entity->name(), "Balcony");
    EXPECT_EQ(entity->numModules(), 2);
    EXPECT_EQ(entity->numBeams(), 2);
    EXPECT_TRUE(entity->locked());
    EXPECT_FALSE(entity->visible());
    EXPECT_TRUE(entity->muted());
    EXPECT_DOUBLE_EQ(entity->clusterGain(), array->clusterGain());
    EXPECT_DOUBLE_EQ(entity->delay(), 12.5);
    EXPECT_DOUBLE_EQ(entity->rotation(), 0.75);
    EXPECT_DOUBLE_EQ(entity->pitch(), -0.2);
    // Exactly the array's transform: the yaw and pitch it carries are not applied twice.
    ExpectSameMatrix(entity->transform(), array->transform(), 0.0);
    // The node's AsymmetricalSteer appears on the entity as FlatFloor, and its AsymmetricalSpiral
    // as RakedFloor. Giving the two beams different algorithms and different values also shows up
    // any mix-up of beam 0 and beam 1.
    ExpectSameBeam(*entity->beam(0), *array, 0, view::Beam::FlatFloor);
    ExpectSameBeam(*entity->beam(1), *array, 1, view::Beam::RakedFloor);
    EXPECT_EQ(locked.count(), 1);
    EXPECT_EQ(visible.count(), 1);
    EXPECT_EQ(muted.count(), 1);

    // The raked-floor beam's bottom outline, from its spiral constraints' top values.
    const auto spiral =
        std::dynamic_pointer_cast<const acoustics::BeamConstraintsSpiral>(array->constBeamConstraints(1));
    ASSERT_TRUE(spiral);
    math::Vec3 expected[5];
    // Computes the five expected points from the same constraints object the array holds, so the
    // test follows the model's own geometry and not fixed numbers. Only x and y are compared
    // below; z is left out of the comparison.
    spiral->getPointsFromTopValues(math::Angle(array->topRearAngle(1)), array->topRearDistance(1), expected[0],
                                   expected[1], expected[2], expected[3], expected[4]);
    math::Vec3 bound[5];
    entity->beam(1)->bottomBoundingArea(bound[0], bound[1], bound[2], bound[3], bound[4]);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(bound[i].x, expected[i].x) << i;
        EXPECT_EQ(bound[i].y, expected[i].y) << i;
    }
    // A flat-floor beam keeps whatever bottom outline it had.
    math::Vec3 flat[5];
    entity->beam(0)->bottomBoundingArea(flat[0], flat[1], flat[2], flat[3], flat[4]);
    // The marker's y values are 2, 4, 6, 8 and 10, all different, so this comparison notices
    // points that were swapped as well as points that were overwritten.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(flat[i].y, marker[i].y) << i;

    // The same array again: no flag signal fires a second time.
    SpeakerEntityHelper::UpdateEntityFromNode(array, entity);
    EXPECT_EQ(locked.count(), 1);
    EXPECT_EQ(visible.count(), 1);
    EXPECT_EQ(muted.count(), 1);

    // A turn of the array alone (no entity setter first) leaves the entity turned once.
    array->setZRotation(-1.1);
    array->setPitch(0.15);
    SpeakerEntityHelper::UpdateEntityFromNode(array, entity);
    EXPECT_DOUBLE_EQ(entity->rotation(), -1.1);
    ExpectSameMatrix(entity->transform(), array->transform(), 0.0);

    // Null on either side does nothing.
    SpeakerEntityHelper::UpdateEntityFromNode(nullptr, entity);
    SpeakerEntityHelper::UpdateEntityFromNode(array, nullptr);
}

// The entity keeps a second beam object even while numBeams() is 1. Distinct values are put into
// it first; an update that copied settings by the entity's two beams, and not by the array's one,
// would overwrite them or read a beam the array does not have.
TEST(SpeakerEntityHelperTest, OneBeamArrayLeavesTheSecondBeamOfTheEntityAlone)
{
    REQUIRE_SAMPLE_CATALOGUE();
    auto array = NewArray("Main", 1);
    const auto entity = EntityOf(array);
    ASSERT_TRUE(entity);
    entity->beam(1)->setGain(7.0);
    entity->beam(1)->setAlgorithm(view::Beam::RakedFloor);
    array->setGain(0, -1.5);
    SpeakerEntityHelper::UpdateEntityFromNode(array, entity);
    EXPECT_EQ(entity->numBeams(), 1);
    EXPECT_DOUBLE_EQ(entity->beam(0)->gain(), array->gain(0));
    EXPECT_DOUBLE_EQ(entity->beam(1)->gain(), 7.0);
    EXPECT_EQ(entity->beam(1)->algorithm(), view::Beam::RakedFloor);
}

// The flag switches the selected colour between #242424 for true and #F8F8F8 for false, while the
// unselected colour stays #777777 in both cases. The dirty flag is cleared before the repeated
// call, so the test can tell a real colour change from a call that merely sets the same colour
// again.
TEST(SpeakerEntityHelperTest, ThemeChangesOnlyTheSelectedColourOfLoudspeakerEntities)
{
    REQUIRE_SAMPLE_CATALOGUE();
    const auto entity = EntityOf(NewArray("Main", 1));
    ASSERT_TRUE(entity);
    SpeakerEntityHelper::RefreshEntityTheme(entity, true);
    EXPECT_EQ(entity->selectedColor(), QColor("#242424"));
    EXPECT_EQ(entity->unselectedColor(), QColor("#777777"));

    // A repeat changes nothing and leaves a clean entity clean.
    entity->setDirty(false);
    SpeakerEntityHelper::RefreshEntityTheme(entity, true);
    EXPECT_FALSE(entity->dirty());

    SpeakerEntityHelper::RefreshEntityTheme(entity, false);
    EXPECT_EQ(entity->selectedColor(), QColor("#F8F8F8"));
    EXPECT_EQ(entity->unselectedColor(), QColor("#777777"));
    EXPECT_TRUE(entity->dirty());

    // Other entities and null are left alone.
    auto quad = std::make_shared<view::QuadEntity>("Floor", math::Vec3(0, 0, 0), math::Vec3(1, 0, 0),
                                                    math::Vec3(1, 1, 0), math::Vec3(0, 1, 0), 1.2, 0.0, QColor(Qt::red));
    SpeakerEntityHelper::RefreshEntityTheme(quad, false);
    SpeakerEntityHelper::RefreshEntityTheme(nullptr, true);
}
