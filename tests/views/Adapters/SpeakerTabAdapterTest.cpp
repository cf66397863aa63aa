// The speakers/analysis tab adapter with a real entity list, array panel and views
// (created, never shown): every panel edit of an array and of its beams undone and
// redone within the beam's limits; the stored comment shown after load, paste, undo and
// redo; set to maximum gain over a selection as one undo step; the side plane and the
// side camera following the selected array and its yaw, with the real SPL adapter; the
// read-only surfaces; the send slot against a real listener on 127.0.0.1 standing in for
// the DSP software.
#include "ModelAdapterTestSupport.h"
#include "data/Nodes/ArrayNodesTestSupport.h"
#include "support/LogCapture.h"

#include "acoustics/beams/BeamConstraints.h"
#include "src/data/Settings/AppSettings.h"
#include "src/export/BeamXmlGenerator.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/IBindablePropertyUpdater.h"
#include "src/views/Render/BeamSpeakerAdornerEntity.h"
#include "src/views/Render/BeamSpeakerEntity.h"
#include "src/views/Render/SpeakerLinesAdornerEntity.h"
#include "src/views/Tabs/Speaker/BeamSpeakerPropertiesControl.h"

#include <QApplication>
#include <QHostAddress>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

using namespace orvale;
using namespace orvale::adapter_test;
using Id = PropertyFieldId::FieldId;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Multiplying by this turns degrees into radians, the unit of the angles handed to the adapter and
// read from the nodes. For example, 20 * kDeg is about 0.349.
constexpr double kDeg = kPi / 180.0;
// An upper bound for the waits on the local connection, not a fixed delay: QSignalSpy::wait and
// QTest::qWaitFor return as soon as the signal or condition arrives. Only a failing run takes the
// full 20 seconds.
constexpr int kWaitMs = 20000;

// The adapter and the panel identify a field by its text name, while the tests use the
// enumeration. Going through the same conversion everywhere avoids spelling field names by hand.
QString Name(Id id)
{
    return PropertyFieldId::ItemString(id);
}

// The speakers tab: a page with the entity list, the array panel attached to it, two
// views and the adapter.
struct SpeakerTab
{
    // The page comes first because it is the Qt parent of the list, both views and the adapter.
    // The panel is attached to the list before the adapter is built on that list, and both views
    // are handed over before Clean(true) puts the adapter into its starting state.
    SpeakerTab()
    {
        page = std::make_unique<QWidget>();
        list = new EntitySelectionControl(TabUtil::SpeakerTab, "SpeakerTab", page.get());
        list->setBoundProperties(&panel);
        plan = new view::VenueView3D(page.get());
        side = new view::VenueView3D(page.get());
        for (view::VenueView3D* view : {plan, side}) {
            view->resize(600, 400);
            // Qt holds back the resize event of a widget that has not been shown, so resizing the
            // widget alone may not reach the viewport. Setting the viewport to the same 600 x 400
            // directly gives the mouse and camera tests defined screen coordinates.
            view->viewport().Resize(600, 400);
        }
        adapter = new SpeakerTabAdapter(list, page.get());
        adapter->AddPlanView(plan);
        adapter->AddSideView(side);
        adapter->Clean(true);
    }

    // This body runs while the page and its children still exist, so the list pointer is still
    // valid here. Detaching the panel later, from a member's destructor, would be too late.
    ~SpeakerTab()
    {
        // The adapter goes with the page; the list must not report to it afterwards.
        list->setBoundProperties(nullptr);
    }

    // Declared before the page, so it is destroyed after it: members go in reverse order of
    // declaration. The panel thus outlives the list that was attached to it. Keep this order when
    // adding members.
    BeamSpeakerPropertiesControl panel;
    std::unique_ptr<QWidget> page;
    EntitySelectionControl* list = nullptr;
    view::VenueView3D* plan = nullptr;
    view::VenueView3D* side = nullptr;
    // Like the list and the two views, this is a plain pointer to an object owned by the page
    // through Qt's parent link. It must not be deleted here.
    SpeakerTabAdapter* adapter = nullptr;
};

class SpeakerTabAdapterTest : public AdapterFixture
{
protected:
    // The base fixture is set up first, then the catalogue, then the tab. The catalogue has to be
    // loaded before a test creates arrays, since the modules are built from its loudspeaker model;
    // if loading fails, the assertion ends the set-up before a tab exists.
    void SetUp() override
    {
        AdapterFixture::SetUp();
        ASSERT_TRUE(nodes_test::LoadSampleCatalogue());
        tab = std::make_unique<SpeakerTab>();
    }

    // The tab is destroyed before the base fixture is taken down, the reverse of SetUp, so the
    // adapter and its views are gone before the surroundings they were created in are torn down.
    void TearDown() override
    {
        tab.reset();
        AdapterFixture::TearDown();
    }

    // A new array of the modules at the position, added to the venue without undo.
    std::shared_ptr<BeamSpeakerClusterNode> AddArray(const std::string& name, int modules = 1,
                                                     const math::Vec3& at = math::Vec3())
    {
        auto array = nodes_test::NewArray(name, modules);
        array->setTransform(math::Mat4::Translation(at) * array->transform());
        tab->adapter->AddNode(array, false, true, false, ModelAdapter::GroupPos::Single);
        return array;
    }

    std::shared_ptr<view::BeamSpeakerEntity> EntityOf(const std::shared_ptr<Node>& node) const
    {
        return std::dynamic_pointer_cast<view::BeamSpeakerEntity>(tab->adapter->FirstEntity(node->id()));
    }

    // Looks up each node's entity in the adapter and passes the entities on in the order of the
    // given nodes. The nodes must therefore already have been added to the scene, through AddArray
    // or by loading the venue.
    void Select(const std::vector<std::shared_ptr<Node>>& nodes)
    {
        std::vector<std::shared_ptr<view::Entity>> entities;
        for (const auto& node : nodes)
            entities.push_back(tab->adapter->FirstEntity(node->id()));
        tab->adapter->ChangeEntitySelection(true, entities, true, false);
    }

    // One panel edit as the entity list reports it.
    void Edit(const std::shared_ptr<Node>& node, Id id, const QVariant& value)
    {
        tab->adapter->onSelectedPropertyChanged(node->id(), Name(id), PropertyValueType::Double, value);
    }

    BindableProperty* Panel(Id id) const { return tab->panel.findProperty(Name(id)); }

    std::unique_ptr<SpeakerTab> tab;
};

// Without the "QLA40" model no array can be added, and the user is told so. The test
// command runs every test suite in a process of its own, whose catalogue is empty until
// a test loads the sample one; no test of this suite loads it.
class SpeakerTabAdapterWithoutCatalogueTest : public AdapterFixture
{
};

TEST_F(SpeakerTabAdapterWithoutCatalogueTest, AddingAnArrayWithoutTheModelWarnsTheUser)
{
    // The test needs a process in which the model is unknown. If the catalogue is already there,
    // the add would succeed and no message would appear, so the test is skipped and not reported
    // as failed.
    if (LoudspeakerNodeFactory::instance().getLoudspeaker("QLA40"))
        GTEST_SKIP() << "this process has loaded the sample catalogue already";
    SpeakerTab tab;
    QString shown;
    // The message box blocks inside its own event loop until it is closed, so the code that reads
    // and closes it must be queued before the call that opens it. The zero timer fires from within
    // that loop; without the close() the test would hang.
    QTimer::singleShot(0, [&shown] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                shown = label->text();
            box->close();
        }
    });
    test::LogCapture log(LogLevel::Error);
    tab.adapter->onBoundPropertyChanged(BoundPropertyEvent::ValueChanged, Name(Id::Toolbar_AddEntity), QVariant());
    EXPECT_TRUE(shown.contains(QStringLiteral("QLA40"))) << shown.toStdString();
    EXPECT_TRUE(log.contains("Could not allocate speaker"));
    // A failed add has to leave no trace: neither an undo step nor a row in the entity list.
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(tab.list->rowCount(), 0);
}

// --- Edits ------------------------------------------------------------------------------

struct EditCase
{
    const char* what;
    Id id;
    QVariant input;
    // Reads the edited value back from the node, not from the panel or the entity, so each case
    // checks what is really stored. It is called before the edit and again after the edit, the
    // undo and the redo.
    std::function<QVariant(BeamSpeakerClusterNode&)> read;
    QVariant expected; // a double is compared within 1e-9
};

// The type of the expected value picks the comparison. A double such as -10 * kDeg may differ by
// rounding, up to 1e-9; text, flags and the whole-number cases, for instance a beam count of 2,
// must match exactly.
void ExpectValue(const QVariant& actual, const QVariant& expected, const char* when)
{
    if (expected.type() == QVariant::Double)
        EXPECT_NEAR(actual.toDouble(), expected.toDouble(), 1e-9) << when;
    else
        EXPECT_EQ(actual, expected) << when;
}

TEST_F(SpeakerTabAdapterTest, EveryPanelEditIsUndoneAndRedoneWithinTheBeamsLimits)
{
    using Node_ = BeamSpeakerClusterNode;
    // Each row gives the value typed in and the value the node should end up with, which differ
    // where a limit or a sign applies: 2000 m is stored as 1000 m, -5 degrees of spreading as 0,
    // and a pitch of 10 degrees as -10.
    const std::vector<EditCase> cases = {
        {"name", Id::Entity_Name, QStringLiteral("Stage left"),
         [](Node_& n) { return QVariant(QString::fromStdString(n.name())); },
         QStringLiteral("Stage left")},
        {"mute", Id::Entity_Mute, true, [](Node_& n) { return QVariant(n.muted()); }, true},
        {"visibility", Id::Entity_Visibility, false, [](Node_& n) { return QVariant(n.visible()); }, false},
        {"comments", Id::Beam_Comments, QStringLiteral("near the bar"),
         [](Node_& n) { return QVariant(QString::fromStdString(n.userNote())); }, QStringLiteral("near the bar")},
        {"yaw", Id::Beam_YawPosition, 0.5, [](Node_& n) { return QVariant(n.zRotation()); }, 0.5},
        // The panel shows the pitch negated.
        {"pitch", Id::Beam_PitchPosition, 10 * kDeg, [](Node_& n) { return QVariant(n.pitch()); }, -10 * kDeg},
        {"cluster gain", Id::Cluster_Gain, -4.5, [](Node_& n) { return QVariant(n.clusterGain()); }, -4.5},
        {"delay", Id::Cluster_Delay, 12.5, [](Node_& n) { return QVariant(n.delay()); }, 12.5},
        {"beam count", Id::Beam_Beams, QStringLiteral("Dual (Dante)"),
         [](Node_& n) { return QVariant(static_cast<int>(n.numBeams())); }, 2},
        {"algorithm", Id::Beam_Manual1, QStringLiteral("Flat Floor"),
         [](Node_& n) { return QVariant(static_cast<int>(n.algorithm(0))); },
         static_cast<int>(acoustics::BeamSteer::AsymmetricalSteer)},
        {"beam gain", Id::Beam_MainGain1, -3.0, [](Node_& n) { return QVariant(n.gain(0)); }, -3.0},
        {"smoothing", Id::Beam_Smoothing1, true, [](Node_& n) { return QVariant(n.smoothing(0)); }, true},
        // 30 degrees is held at the steering limit of 20 degrees.
        {"steering", Id::Beam_SteeringAngle1, 30 * kDeg, [](Node_& n) { return QVariant(n.steering(0)); },
         20 * kDeg},
        {"spreading below 0", Id::Beam_SpreadingAngle1, -5 * kDeg,
         [](Node_& n) { return QVariant(n.spreading(0)); }, 0.0},
        {"top distance above 1000 m", Id::Beam_TopRearDistance1, 2000.0,
         [](Node_& n) { return QVariant(n.topRearDistance(0)); }, 1000.0},
        {"bottom distance", Id::Beam_BottomFrontDistance1, 12.0,
         [](Node_& n) { return QVariant(n.bottomFrontDistance(0)); }, 12.0},
    };

    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts with an empty history and an array of its own, so the count of 1 after
        // the edit belongs to that edit alone. Adding and selecting the array record nothing.
        stack()->clear();
        const auto array = AddArray(c.what);
        Select({array});
        const QVariant before = c.read(*array);
        Edit(array, c.id, c.input);
        ASSERT_EQ(stack()->count(), 1);
        ExpectValue(c.read(*array), c.expected, "after the edit");
        stack()->undo();
        ExpectValue(c.read(*array), before, "after undo");
        stack()->redo();
        ExpectValue(c.read(*array), c.expected, "after redo");
        // The entity shows what the node holds.
        const auto entity = EntityOf(array);
        ASSERT_TRUE(entity);
        // These checks run after every case, whichever field was edited. They catch an edit that
        // reaches the node but leaves the drawn entity behind, and one that disturbs a setting it
        // should not touch on only one of the two.
        EXPECT_NEAR(entity->beam(0)->steering(), array->steering(0), 1e-12);
        EXPECT_NEAR(entity->beam(0)->topRearDistance(), array->topRearDistance(0), 1e-12);
        EXPECT_EQ(entity->numBeams(), static_cast<int>(array->numBeams()));
        EXPECT_NEAR(entity->rotation(), array->zRotation(), 1e-12);
    }
}

TEST_F(SpeakerTabAdapterTest, LimitsAreKeptAndNoValueBecomesNonFinite)
{
    const auto array = AddArray("Main");
    Select({array});
    // The lower distance limit is taken from the beam's own constraints and not written out as a
    // number, so the test keeps to the rule even when the sample model's limit changes.
    const auto constraints = array->constBeamConstraints(0);
    ASSERT_TRUE(constraints);

    // A top distance below the minimum is held at the minimum, and undo returns exactly.
    const double distance = array->topRearDistance(0);
    Edit(array, Id::Beam_TopRearDistance1, 0.01);
    EXPECT_NEAR(array->topRearDistance(0), constraints->topDistanceMinimum(), 1e-12);
    stack()->undo();
    EXPECT_DOUBLE_EQ(array->topRearDistance(0), distance);

    // Typing the limit again once it is held only refills the panel.
    Edit(array, Id::Beam_SteeringAngle1, 30 * kDeg);
    // The first edit asked for 30 degrees and was held at 20. Asking for 25 is held at 20 as well,
    // equal to what the array already has, so there is nothing to record; the panel must still go
    // back from the typed 25 to 20.
    const int steps = stack()->count();
    Edit(array, Id::Beam_SteeringAngle1, 25 * kDeg);
    EXPECT_EQ(stack()->count(), steps);
    EXPECT_NEAR(Panel(Id::Beam_SteeringAngle1)->boundValue().toDouble(), 20 * kDeg, 1e-9);

    // Non-finite values change nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Tries NaN and infinity on angles, a distance and a gain. The step count must stay where it
    // was before the loop, and the check afterwards goes over every beam, so a bad value cannot
    // slip in without a step either.
    for (Id id : {Id::Beam_SteeringAngle1, Id::Beam_SpreadingAngle1, Id::Beam_TopRearAngle1,
                  Id::Beam_BottomFrontDistance1, Id::Beam_MainGain1}) {
        for (double value : {nan, inf}) {
            SCOPED_TRACE(Name(id).toStdString());
            Edit(array, id, value);
            EXPECT_EQ(stack()->count(), steps);
        }
    }
    for (unsigned b = 0; b < array->numBeams(); ++b) {
        EXPECT_TRUE(std::isfinite(array->steering(b)));
        EXPECT_TRUE(std::isfinite(array->spreading(b)));
        EXPECT_TRUE(std::isfinite(array->topRearAngle(b)));
        EXPECT_TRUE(std::isfinite(array->bottomFrontDistance(b)));
        EXPECT_TRUE(std::isfinite(array->gain(b)));
    }
}

TEST_F(SpeakerTabAdapterTest, UnchangedValuesLockedArraysAndUnknownFieldsRecordNothing)
{
    const auto array = AddArray("Main");
    Select({array});

    Edit(array, Id::Entity_Name, QStringLiteral("Main"));
    // The comments box reports its text whenever it loses the focus.
    Edit(array, Id::Beam_Comments, QString::fromStdString(array->userNote()));
    Edit(array, Id::Beam_YawPosition, array->zRotation());
    // Neither this beam count nor the algorithm name in the next line is one the panel offers.
    // Such text must be dropped without an undo step and must not fall back to some default
    // choice.
    Edit(array, Id::Beam_Beams, QStringLiteral("Triple"));
    Edit(array, Id::Beam_Manual1, QStringLiteral("Curved"));
    EXPECT_EQ(stack()->count(), 0);

    // The selected beam is a view matter only.
    Edit(array, Id::Beam_BeamSelection, true);
    // The field is a flag: true selects the second beam, index 1. The choice lives in the entity
    // and does not enter the undo history.
    EXPECT_EQ(EntityOf(array)->selectedBeam(), 1);
    EXPECT_EQ(stack()->count(), 0);

    {
        test::LogCapture log(LogLevel::Error);
        // Colour is a known field that this adapter does not handle, so the log shows its own
        // number, 2. The made-up name in the next call has no number and is reported as -1.
        // Neither call may end in a recorded step or a changed array.
        Edit(array, Id::Entity_Color, QColor(Qt::red));
        tab->adapter->onSelectedPropertyChanged(array->id(), QStringLiteral("No_Such_Field"),
                                                PropertyValueType::Double, 1.0);
        EXPECT_TRUE(log.contains("Unknown property 2 in speaker adapter"));
        EXPECT_TRUE(log.contains("Unknown property -1 in speaker adapter"));
    }

    // A locked array ignores every edit but the lock itself.
    Edit(array, Id::Entity_Lock, true);
    ASSERT_TRUE(array->locked());
    // Counted after the lock edit, so a step made by locking is already included and only the
    // edits that follow are measured.
    const int steps = stack()->count();
    Edit(array, Id::Beam_YawPosition, 1.0);
    Edit(array, Id::Cluster_Gain, -6.0);
    Edit(array, Id::Beam_SteeringAngle1, 5 * kDeg);
    Edit(array, Id::Beam_MainGain1, -2.0);
    Edit(array, Id::Beam_TopRearAngle1, 5 * kDeg);
    EXPECT_EQ(stack()->count(), steps);
    EXPECT_DOUBLE_EQ(array->zRotation(), 0.0);
    EXPECT_DOUBLE_EQ(array->clusterGain(), 0.0);
    Edit(array, Id::Entity_Lock, false);
    EXPECT_FALSE(array->locked());
}

// Lowering the beam count discards the second beam, and changing the module count affects the
// beams too, so undo has to restore every setting from a saved copy. The second beam is first
// given its own algorithm, gain, smoothing and distance, which makes a beam restored with defaults
// easy to notice.
TEST_F(SpeakerTabAdapterTest, ModuleAndBeamCountUndoBringBackEveryBeamSetting)
{
    const auto array = AddArray("Main");
    Select({array});
    Edit(array, Id::Beam_Beams, QStringLiteral("Dual (Dante)"));
    ASSERT_EQ(array->numBeams(), 2u);
    Edit(array, Id::Beam_Manual2, QStringLiteral("Flat Floor"));
    Edit(array, Id::Beam_MainGain2, -4.0);
    Edit(array, Id::Beam_Smoothing2, true);
    Edit(array, Id::Beam_BottomFrontDistance2, 9.0);
    // The copy is taken while the second beam still exists, after its last edit. It is the
    // reference for both undo checks below.
    const auto saved = array->CopyConstraints(1);
    ASSERT_TRUE(saved);

    auto expectSecondBeamAsSaved = [&] {
        // An ASSERT inside a lambda leaves only the lambda, not the test. Here it keeps the lines
        // below from reading beam 1 of an array that has just one beam.
        ASSERT_EQ(array->numBeams(), 2u);
        EXPECT_EQ(array->algorithm(1), acoustics::BeamSteer::AsymmetricalSteer);
        EXPECT_NEAR(array->gain(1), saved->gain, 1e-9);
        EXPECT_EQ(array->smoothing(1), saved->smoothing);
        EXPECT_NEAR(array->topRearDistance(1), saved->topRearDistance, 1e-9);
        EXPECT_NEAR(array->topRearAngle(1), saved->topRearAngle, 1e-9);
        EXPECT_NEAR(array->bottomFrontDistance(1), saved->bottomFrontDistance, 1e-9);
        EXPECT_NEAR(array->bottomFrontAngle(1), saved->bottomFrontAngle, 1e-9);
    };

    const int steps = stack()->count();
    Edit(array, Id::Beam_Beams, QStringLiteral("Single"));
    EXPECT_EQ(array->numBeams(), 1u);
    EXPECT_EQ(stack()->count(), steps + 1);
    stack()->undo();
    expectSecondBeamAsSaved();

    // A module count typed into the panel: one step; its undo restores the beams.
    Panel(Id::Beam_Modules)->setBoundValue(QStringLiteral("3"), false);
    Edit(array, Id::Beam_Modules, QStringLiteral("3"));
    EXPECT_EQ(array->children().size(), 3u);
    EXPECT_EQ(EntityOf(array)->numModules(), 3);
    // index() is the position after the last executed command, so index() - 1 is the step just
    // made.
    EXPECT_EQ(stack()->text(stack()->index() - 1), QStringLiteral("Modify Main module count"));
    stack()->undo();
    EXPECT_EQ(array->children().size(), 1u);
    expectSecondBeamAsSaved();
    stack()->redo();
    EXPECT_EQ(array->children().size(), 3u);
}

TEST_F(SpeakerTabAdapterTest, HeightFieldsMoveTheTopAlongTheArray)
{
    // An untilted array of 3 modules: bottom 2 m puts the top at 2 + 3 x 0.985 m,
    // centre 2 m at 2 + 1.5 x 0.985 m.
    const auto array = AddArray("Main", 3, math::Vec3(1.0, 2.0, 6.0));
    Select({array});
    ASSERT_EQ(Panel(Id::Beam_Modules)->boundValue().toInt(), 3);

    Panel(Id::Beam_BottomPosition)->setBoundValue(2.0, false);
    Edit(array, Id::Beam_BottomPosition, 2.0);
    // The array's origin is its top, so transforming the zero point gives the top's world
    // position. With three modules the length is 2.955 m; a bottom at 2 m puts the top at 4.955 m,
    // which the panel's top field must show as well.
    EXPECT_NEAR(array->transform().TransformPoint(math::Vec3()).z, 4.955, 1e-9);
    EXPECT_NEAR(Panel(Id::Beam_TopPosition)->boundValue().toDouble(), 4.955, 1e-9);

    Panel(Id::Beam_CenterPosition)->setBoundValue(2.0, false);
    Edit(array, Id::Beam_CenterPosition, 2.0);
    // From the centre only half the length counts: 2 + 1.4775 = 3.4775 m. The new height replaces
    // the one set through the bottom field and is not added to it.
    EXPECT_NEAR(array->transform().TransformPoint(math::Vec3()).z, 3.4775, 1e-9);
    const math::Vec3 at = array->transform().TransformPoint(math::Vec3());
    EXPECT_NEAR(at.x, 1.0, 1e-9);
    EXPECT_NEAR(at.y, 2.0, 1e-9);
}

// Follows one array through previews, recorded moves, the world limit and the lock, looking at
// node and entity separately all the way. The node holds the stored position and the entity the
// drawn one; they may differ only during a preview.
TEST_F(SpeakerTabAdapterTest, MovesAreUndoableKeptInTheWorldAndPreviewOnlyTheEntity)
{
    const auto array = AddArray("Main", 1, math::Vec3(1, 2, 5));
    const auto entity = EntityOf(array);
    auto nodeAt = [&] { return array->transform().TransformPoint(math::Vec3()); };
    auto entityAt = [&] { return entity->transform().TransformPoint(math::Vec3()); };
    QSignalSpy changed(tab->adapter, &ModelAdapter::entitiesChanged);

    // A preview moves the entity only, whatever the lock.
    tab->adapter->MoveNode(array, math::Vec3(3, 0, 0), false, false, ModelAdapter::GroupPos::Single);
    EXPECT_NEAR(entityAt().x, 4.0, 1e-12);
    EXPECT_NEAR(nodeAt().x, 1.0, 1e-12);
    tab->adapter->MoveNode(array, math::Vec3(-3, 0, 0), false, false, ModelAdapter::GroupPos::Single);
    EXPECT_EQ(changed.count(), 0);

    // Recorded: one step, entitiesChanged once; undo goes back exactly.
    tab->adapter->MoveNode(array, math::Vec3(2, -1, 0.5), true, true, ModelAdapter::GroupPos::Single);
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->text(0), QStringLiteral("Move Main"));
    EXPECT_NEAR(nodeAt().x, 3.0, 1e-12);
    EXPECT_NEAR(nodeAt().y, 1.0, 1e-12);
    EXPECT_NEAR(entityAt().z, 5.5, 1e-12);
    EXPECT_EQ(changed.count(), 1);
    stack()->undo();
    EXPECT_NEAR(nodeAt().x, 1.0, 1e-12);
    EXPECT_NEAR(entityAt().x, 1.0, 1e-12);

    // Beyond the world limit the move is shortened so that the array touches it.
    tab->adapter->MoveNode(array, math::Vec3(5000, 0, 0), true, true, ModelAdapter::GroupPos::Single);
    EXPECT_LE(entity->boundingBox().Max().x, ModelAdapter::kWorldRange + 1e-9);
    // The limit applies to the edge of the bounding box and not to the array's origin, so the
    // origin ends up short of the limit by the array's own extent. The check before it allows
    // nothing beyond the limit, and this one shows that the move was not cut shorter than needed.
    EXPECT_NEAR(entity->boundingBox().Max().x, ModelAdapter::kWorldRange, 1e-9);
    EXPECT_NEAR(nodeAt().x, entityAt().x, 1e-9);
    // Pushed further out from there it stays: no step, and the redo history stays.
    tab->adapter->MoveNode(array, math::Vec3(-1, 0, 0), true, true, ModelAdapter::GroupPos::Single);
    stack()->undo();
    const int atEdge = stack()->count();
    ASSERT_TRUE(stack()->canRedo());
    EXPECT_FALSE(tab->adapter->AcceptsMove(entity, math::Vec3(10, 0, 0)));
    EXPECT_TRUE(tab->adapter->AcceptsMove(entity, math::Vec3(-1, 0, 0)));
    tab->adapter->MoveNode(array, math::Vec3(10, 0, 0), true, true, ModelAdapter::GroupPos::Single);
    EXPECT_EQ(stack()->count(), atEdge);
    EXPECT_TRUE(stack()->canRedo());
    EXPECT_NEAR(entity->boundingBox().Max().x, ModelAdapter::kWorldRange, 1e-9);

    // A locked array does not move; a zero move does nothing.
    array->setLocked(true);
    const int steps = stack()->count();
    // This move would be possible inside the world, so only the lock can stop it. The zero move
    // after it is also made while the array is locked.
    tab->adapter->MoveNode(array, math::Vec3(-10, 0, 0), true, true, ModelAdapter::GroupPos::Single);
    tab->adapter->MoveNode(array, math::Vec3(), true, true, ModelAdapter::GroupPos::Single);
    EXPECT_EQ(stack()->count(), steps);
    EXPECT_NEAR(nodeAt().x, entityAt().x, 1e-9);

    // Undo gives back the very transforms, also where moving back would not:
    // 0.1 + 0.7 - 0.7 is 0.09999999999999998 in doubles.
    ASSERT_NE((0.1 + 0.7) - 0.7, 0.1);
    const auto side = AddArray("Side", 1, math::Vec3(0.1, 0.3, 5));
    // Compares element by element without any tolerance, since an error in the last digit is just
    // what this part is looking for. EXPECT_NEAR with a small tolerance would let it pass.
    const auto same = [](const math::Mat4& a, const math::Mat4& b) {
        for (std::size_t r = 0; r < 4; ++r)
            for (std::size_t c = 0; c < 4; ++c)
                if (a(r, c) != b(r, c))
                    return false;
        return true;
    };
    const math::Mat4 nodeStart = side->transform();
    const math::Mat4 entityStart = EntityOf(side)->transform();
    tab->adapter->MoveNode(side, math::Vec3(0.7, 0.4, 0), true, true, ModelAdapter::GroupPos::Single);
    const math::Mat4 nodeMoved = side->transform();
    // Two rounds show that errors do not build up: a second undo and redo must land on the same
    // bits as the first.
    for (int round = 0; round < 2; ++round) {
        stack()->undo();
        EXPECT_TRUE(same(side->transform(), nodeStart)) << round;
        EXPECT_TRUE(same(EntityOf(side)->transform(), entityStart)) << round;
        stack()->redo();
        EXPECT_TRUE(same(side->transform(), nodeMoved)) << round;
    }
}

// All selected arrays are raised by the same amount, the smallest headroom among them, so their
// balance is kept. With gains of 0, -6 and -12 and a least headroom of 4, they would become 4, -2
// and -8. Undoing the single step puts all three back.
TEST_F(SpeakerTabAdapterTest, SetMaxGainRaisesTheSelectionByTheLeastHeadroomAsOneUndoStep)
{
    const auto a = AddArray("A");
    const auto b = AddArray("B", 2, math::Vec3(5, 0, 0));
    const auto c = AddArray("C", 1, math::Vec3(10, 0, 0));
    b->setClusterGain(-6.0);
    c->setClusterGain(-12.0);
    const std::vector<std::shared_ptr<BeamSpeakerClusterNode>> arrays{a, b, c};
    // A start value far above a real headroom, so the first array replaces it. The gains are saved
    // in the same loop, and in the same order as the arrays, because the checks below match them
    // by index.
    double least = 1e10;
    std::vector<double> gains;
    for (const auto& array : arrays) {
        least = std::min(least, array->maxHeadroom());
        gains.push_back(array->clusterGain());
    }
    ASSERT_GT(least, 0.0);

    Select({a, b, c});
    tab->adapter->SetMaxGainOnSelected();
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->text(0), QStringLiteral("Set speakers to max gain"));
    for (std::size_t i = 0; i < arrays.size(); ++i)
        EXPECT_NEAR(arrays[i]->clusterGain(), gains[i] + least, 1e-9) << i;
    double remaining = 1e10;
    for (const auto& array : arrays)
        remaining = std::min(remaining, array->maxHeadroom());
    // The array with the least headroom must now have none left. Taking the minimum over all of
    // them also shows that no array was pushed past its limit, as that would make the result
    // negative.
    EXPECT_NEAR(remaining, 0.0, 1e-6);

    stack()->undo();
    for (std::size_t i = 0; i < arrays.size(); ++i)
        EXPECT_NEAR(arrays[i]->clusterGain(), gains[i], 1e-9) << i;

    // One array: one gain step of its own.
    Select({c});
    tab->adapter->SetMaxGainOnSelected();
    // A single array gets the ordinary gain step with its own name in the text, not the group text
    // used for a selection of several. It may also use up its own headroom fully, as no other
    // array holds it back.
    EXPECT_EQ(stack()->text(stack()->index() - 1), QStringLiteral("Modify C gain"));
    EXPECT_NEAR(c->maxHeadroom(), 0.0, 1e-6);

    // Only locked arrays selected: nothing changes, no step, and the undone gain step
    // can still be redone.
    stack()->undo();
    Select({a, b});
    a->setLocked(true);
    b->setLocked(true);
    const int count = stack()->count();
    tab->adapter->SetMaxGainOnSelected();
    EXPECT_EQ(stack()->count(), count);
    ASSERT_TRUE(stack()->canRedo());
    stack()->redo();
    EXPECT_NEAR(c->maxHeadroom(), 0.0, 1e-6);
}

// An edit that throws part way through leaves no group open: the arrays already raised
// form one step that undoes, and the next edit is a step of its own.
TEST_F(SpeakerTabAdapterTest, SetMaxGainClosesItsGroupWhenAnEditThrows)
{
    const auto a = AddArray("A");
    const auto b = AddArray("B", 2, math::Vec3(5, 0, 0));
    a->setClusterGain(-6.0);
    b->setClusterGain(-6.0);
    Select({a, b});
    // Each array's view entity is refreshed from its node after the gain edit; the second
    // refresh throws.
    int refreshed = 0;
    std::vector<QMetaObject::Connection> connections;
    for (const auto& array : {a, b}) {
        const auto entity = EntityOf(array);
        ASSERT_TRUE(entity);
        // Makes the entity differ from its node, which is visible. The refresh after the gain edit
        // then sets it back and emits visibleChanged. The handler is connected only afterwards, so
        // this call itself is not counted.
        entity->setVisible(false);
        // The handler runs directly inside the signal, on the same thread, so its exception
        // travels up through the refresh into SetMaxGainOnSelected. That is how the test
        // interrupts the loop over the arrays without a special hook in the adapter.
        connections.push_back(QObject::connect(entity.get(), &view::Entity::visibleChanged, [&refreshed] {
            if (++refreshed == 2)
                throw std::runtime_error("refresh failed");
        }));
    }
    EXPECT_THROW(tab->adapter->SetMaxGainOnSelected(), std::runtime_error);
    for (const auto& connection : connections)
        QObject::disconnect(connection);
    ASSERT_EQ(refreshed, 2);

    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->text(0), QStringLiteral("Set speakers to max gain"));
    ASSERT_TRUE(stack()->canUndo());
    // The gain reached by the first array is kept, so that the redo can be compared with it
    // exactly. It must lie above the -6 it started from, otherwise the undo below would prove
    // nothing.
    const double raised = a->clusterGain();
    EXPECT_GT(raised, -6.0);
    stack()->undo();
    EXPECT_NEAR(a->clusterGain(), -6.0, 1e-9);
    stack()->redo();
    EXPECT_NEAR(a->clusterGain(), raised, 1e-9);

    // Were the group still open, this edit would be swallowed by it as a part of the earlier step.
    // A second entry on the stack with its own text shows that the group was closed on the way out
    // of the exception.
    tab->adapter->SetSpeakerGain(a, -3.0, true);
    EXPECT_EQ(stack()->count(), 2);
    EXPECT_EQ(stack()->text(1), QStringLiteral("Modify A gain"));
}

// Records what the adapter shows in the toolbars, with the array count at that moment.
class ToolbarRecorder : public IBindablePropertyUpdater
{
public:
    // Keeps a reference to the plan view and no copy, so the view must outlive the recorder. The
    // view is asked for its array count at each update, not when the recorder is created.
    explicit ToolbarRecorder(const view::VenueView3D& plan) : m_plan(plan) {}
    void updateBoundPropertyValue(const QString& name, const QVariant& value) override
    {
        // The number of arrays in the plan is taken at the moment of the update. This is what lets
        // the test check the order of loading and not just its end result.
        updates.push_back({name, value, CountIn<view::BeamSpeakerEntity>(m_plan)});
    }
    struct Update
    {
        QString name;
        QVariant value;
        int arraysShown;
    };
    std::vector<Update> updates;

private:
    const view::VenueView3D& m_plan;
};

// The settings and nodes are put straight into the project, past the adapter, and the recorder is
// attached before LoadVenue so that it hears the first updates. The values chosen for the three
// settings are not all alike, which helps to show up swapped fields.
TEST_F(SpeakerTabAdapterTest, LoadingShowsTheProjectsSettingsFirstThenArraysAndSurfaces)
{
    ProjectSettings* settings = ProjectDefinition::instance()->projectSettings();
    settings->setThrowLinesVisible(false);
    settings->setSplVisible(true);
    settings->setSplAutocalculate(false);
    root()->AddChild(MakeSurface("Floor"));
    root()->AddChild(nodes_test::NewArray("Main", 2));
    root()->AddChild(nodes_test::NewArray("Delay", 1));
    ToolbarRecorder toolbar(*tab->plan);
    tab->adapter->setToolbarUpdater(&toolbar);

    tab->adapter->LoadVenue();
    ASSERT_GE(toolbar.updates.size(), 3u);
    EXPECT_EQ(toolbar.updates[0].name, Name(Id::Toolbar_ThrowLines));
    EXPECT_EQ(toolbar.updates[0].value, QVariant(false));
    // No array may be in the plan yet when the first setting is shown; both are there once loading
    // has finished.
    EXPECT_EQ(toolbar.updates[0].arraysShown, 0);
    EXPECT_EQ(toolbar.updates[1].name, Name(Id::Spl_ShowSplMap));
    EXPECT_EQ(toolbar.updates[1].value, QVariant(true));
    EXPECT_EQ(toolbar.updates[2].name, Name(Id::Spl_AutoCalculate));
    EXPECT_EQ(toolbar.updates[2].value, QVariant(false));

    EXPECT_EQ(CountIn<view::BeamSpeakerEntity>(*tab->plan), 2);
    EXPECT_EQ(CountIn<view::QuadEntity>(*tab->plan), 1);
    EXPECT_EQ(tab->list->rowCount(), 2);
    EXPECT_EQ(stack()->count(), 0);
    // The recorder is a local object, while the adapter lives on until TearDown. Taking it out
    // here keeps the adapter from holding a pointer to something already destroyed.
    tab->adapter->setToolbarUpdater(nullptr);
}

// The comments box shows the note an array holds whenever the array is selected: an
// array read from the project, its pasted copy, and the loaded array after undo and
// redo of a comment edit (undo gives back the loaded note, not an empty one).
TEST_F(SpeakerTabAdapterTest, CommentsBoxShowsTheStoredNoteAfterLoadPasteUndoAndRedo)
{
    const std::string loaded = "near the bar";
    const std::string edited = "by the stage";
    auto array = nodes_test::NewArray("Main", 1);
    array->setUserNote(loaded);
    root()->AddChild(array);
    tab->adapter->LoadVenue();
    // Reads the text from the panel on each call, while the userNote() checks read the node. Using
    // both tells a wrong stored note from a panel that was merely not refreshed.
    const auto shown = [this] { return Panel(Id::Beam_Comments)->boundValue().toString().toStdString(); };

    Select({array});
    EXPECT_EQ(shown(), loaded) << "after loading";

    tab->adapter->CopySelectedEntities(false, false);
    tab->adapter->PasteEntities();
    ASSERT_EQ(root()->children().size(), 2u);
    // The pasted node is appended after the original, so it is the last child. It is compared with
    // the original before use, because a test that looked at the same node twice would pass
    // without any paste.
    const auto copy = root()->children().back();
    ASSERT_NE(copy, array);
    ASSERT_TRUE(EntityOf(copy)->selected()) << "the paste selects its copy";
    EXPECT_EQ(shown(), loaded) << "the pasted copy";

    Select({array});
    Edit(array, Id::Beam_Comments, QString::fromStdString(edited));
    // The array stays selected during undo and redo, so the panel has to refresh on its own; no
    // new selection does it here.
    stack()->undo();
    EXPECT_EQ(array->userNote(), loaded) << "the note after undo";
    EXPECT_EQ(shown(), loaded) << "after undo";
    stack()->redo();
    EXPECT_EQ(array->userNote(), edited) << "the note after redo";
    EXPECT_EQ(shown(), edited) << "after redo";
}

// --- Adorners, side plane and side camera -----------------------------------------------

TEST_F(SpeakerTabAdapterTest, OnlyTheSingleSelectedArrayShowsBeamHandles)
{
    const auto a = AddArray("A");
    const auto b = AddArray("B", 1, math::Vec3(5, 0, 0));
    // Each array has its line adorner whether or not it is selected. The beam handles are
    // different: they appear in both views for exactly one selected array and go away as soon as a
    // second joins the selection.
    EXPECT_EQ(CountIn<view::SpeakerLinesAdornerEntity>(*tab->plan), 2);
    Select({a});
    EXPECT_EQ(CountIn<view::BeamSpeakerAdornerEntity>(*tab->plan), 1);
    EXPECT_EQ(CountIn<view::BeamSpeakerAdornerEntity>(*tab->side), 1);
    Select({a, b});
    EXPECT_EQ(CountIn<view::BeamSpeakerAdornerEntity>(*tab->plan), 0);
    EXPECT_EQ(CountIn<view::BeamSpeakerAdornerEntity>(*tab->side), 0);
}

TEST_F(SpeakerTabAdapterTest, MedialPlaneIsAtLeastFifteenMetresWideAndFiveHigh)
{
    // A 10 m deep venue along the aim: 20 m wide plane, its ends moved 5 m outward.
    auto floor = std::make_shared<QuadNode>("Floor", math::Vec3(0, 5, 0), math::Vec3(10, 5, 0),
                                            math::Vec3(10, -5, 0), math::Vec3(0, -5, 0), QColor("#336699"), 1.2, 0.0);
    root()->AddChild(floor);
    tab->adapter->LoadSurfaces();
    math::Vec3 p1, p2, p3, p4;
    // The four points run round the plane: p1 and p2 are the lower and upper corner at the far
    // end, p3 and p4 the upper and lower corner at the near end. The floor reaches from x = 0 to
    // 10, so moving each end out by 5 gives 15 and -5.
    tab->adapter->GetMedialPlane(nullptr, p1, p2, p3, p4);
    // Without a speaker: y = 0 from the floor (z 0) to 3 m above the top, which the
    // height rule raises to 5 m.
    EXPECT_NEAR(p1.x, 15.0, 1e-9);
    EXPECT_NEAR(p4.x, -5.0, 1e-9);
    EXPECT_NEAR(p1.y, 0.0, 1e-12);
    EXPECT_NEAR(p1.z, 0.0, 1e-9);
    EXPECT_NEAR(p2.z, 5.0, 1e-9);
    EXPECT_NEAR(p3.z, 5.0, 1e-9);
    EXPECT_NEAR(p4.z, 0.0, 1e-9);
}

TEST_F(SpeakerTabAdapterTest, SidePlaneAndSideCameraFollowTheSelectedArrayAndItsYaw)
{
    auto floor = std::make_shared<QuadNode>("Floor", math::Vec3(-20, 20, 0), math::Vec3(20, 20, 0),
                                            math::Vec3(20, -20, 0), math::Vec3(-20, -20, 0), QColor("#336699"), 1.2,
                                            0.0);
    root()->AddChild(floor);
    SplAdapter spl(nullptr);
    tab->adapter->setSplAdapter(&spl);
    // The SPL adapter gets its plane through this callback, so the pairings checked below come
    // from the tab adapter's own GetMedialPlane. The callback refers to the tab, which outlives
    // the local SPL adapter.
    spl.setMedialPlaneFunction([this](std::shared_ptr<LoudspeakerClusterNode> speaker) {
        SplAdapter::QuadPoints q;
        tab->adapter->GetMedialPlane(speaker, q.p1, q.p2, q.p3, q.p4);
        return q;
    });
    tab->adapter->LoadSurfaces();
    // The SPL adapter follows array changes while it calculates automatically.
    tab->adapter->handleAutoCalculateClicked(true);
    const auto a = AddArray("A", 1, math::Vec3(2, 3, 6));
    const auto b = AddArray("B", 1, math::Vec3(-5, -5, 6));

    // The plane's direction and place: along (cos yaw, sin yaw) through the array.
    auto expectPlaneAlong = [&](const std::shared_ptr<BeamSpeakerClusterNode>& array, double yaw) {
        const SplAdapter::Pairing* found = nullptr;
        // The found pointer refers to an element of this local list, so the list has to stay alive
        // until the last check in the lambda.
        const std::list<SplAdapter::Pairing> pairings = spl.pairings();
        for (const auto& pairing : pairings)
            if (pairing.node == array)
                found = &pairing;
        ASSERT_NE(found, nullptr);
        const math::Vec3 along = found->quad.p1 - found->quad.p4;
        ASSERT_GT(along.Length(), 15.0 - 1e-9);
        EXPECT_NEAR(along.x / along.Length(), std::cos(yaw), 1e-9);
        EXPECT_NEAR(along.y / along.Length(), std::sin(yaw), 1e-9);
        // The array's position lies on the line p4 -> p1.
        const math::Vec3 at = array->transform().TransformPoint(math::Vec3());
        const math::Vec3 rel = at - found->quad.p4;
        // This is the cross product of the plane's direction and the way from p4 to the array,
        // seen from above. It is 0 when the array lies on the line, however far along it, so the
        // test does not depend on the plane's length.
        EXPECT_NEAR(rel.x * along.y - rel.y * along.x, 0.0, 1e-6);
        EXPECT_GE(found->quad.p2.z - found->quad.p1.z, 5.0 - 1e-9);
    };

    Select({a});
    expectPlaneAlong(a, 0.0);
    EXPECT_NEAR(tab->adapter->sideCameraYaw(), 0.0, 1e-12);
    // The side view shows the selected array only, the camera looking along its y axis.
    EXPECT_EQ(CountIn<view::SpeakerEntity>(*tab->side), 1);
    EXPECT_TRUE(tab->side->hasEntity(EntityOf(a)));
    math::Vec3 forward = tab->side->viewport().camera().worldForward();
    // Only the size of the component is checked, so the camera may look along the axis from either
    // side. A yaw of 90 degrees turns the same check over to the x axis below.
    EXPECT_NEAR(std::abs(forward.y), 1.0, 1e-9);

    Edit(a, Id::Beam_YawPosition, kPi / 2);
    expectPlaneAlong(a, kPi / 2);
    EXPECT_NEAR(tab->adapter->sideCameraYaw(), kPi / 2, 1e-12);
    forward = tab->side->viewport().camera().worldForward();
    EXPECT_NEAR(std::abs(forward.x), 1.0, 1e-9);

    // Facing the other way: the camera turns round, the stored yaw is normalised.
    Edit(a, Id::Beam_YawPosition, kPi);
    expectPlaneAlong(a, kPi);
    // Turned by 180 degrees, the array's plane covers the same line as at 0, and the side camera's
    // yaw is brought back to 0. The plane itself still runs in the array's direction, which is why
    // it is checked with the full angle.
    EXPECT_NEAR(tab->adapter->sideCameraYaw(), 0.0, 1e-9);

    stack()->undo();
    expectPlaneAlong(a, kPi / 2);

    Select({b});
    EXPECT_TRUE(tab->side->hasEntity(EntityOf(b)));
    EXPECT_FALSE(tab->side->hasEntity(EntityOf(a)));

    // Two arrays: every array back in the side view, the camera reset once.
    Select({a, b});
    EXPECT_EQ(CountIn<view::SpeakerEntity>(*tab->side), 2);
    EXPECT_NEAR(tab->adapter->sideCameraYaw(), 0.0, 1e-12);
    // The SPL adapter is a local object and is destroyed before the tab, so the tab adapter has to
    // let go of it here.
    tab->adapter->setSplAdapter(nullptr);
}

TEST_F(SpeakerTabAdapterTest, SurfacesAreAReadOnlyBackdropRebuiltWithoutUndo)
{
    root()->AddChild(MakeSurface("Floor"));
    root()->AddChild(MakeSurface("Balcony", math::Vec3(0, 10, 3)));
    const auto array = AddArray("Main");
    tab->adapter->handleSurfacesChanged();
    EXPECT_EQ(CountIn<view::QuadEntity>(*tab->plan), 2);
    EXPECT_EQ(CountIn<view::ListenerPlaneAdorner>(*tab->side), 2);
    root()->AddChild(MakeSurface("Stage", math::Vec3(20, 0, 1)));
    // The second call has to replace the surfaces already shown. Adding to them would give two old
    // ones plus three new, five in all, instead of the three expected.
    tab->adapter->handleSurfacesChanged();
    EXPECT_EQ(CountIn<view::QuadEntity>(*tab->plan), 3);
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(tab->list->rowCount(), 1); // the array only

    for (const auto& entity : tab->plan->drawList()) {
        if (auto quad = std::dynamic_pointer_cast<view::QuadEntity>(entity)) {
            EXPECT_FALSE(tab->adapter->IsSelectable(quad));
            EXPECT_FALSE(tab->adapter->IsHittable(quad));
            EXPECT_NEAR(quad->transparentFillAlpha(), 0.3, 1e-12);
        }
    }
    // Three surfaces and one array are in the plan, yet only the array may be picked up. This
    // checks that selecting everything follows the same rule as IsSelectable above.
    tab->adapter->SelectAll();
    EXPECT_EQ(tab->adapter->GetNumberSelected(), 1);
    EXPECT_TRUE(EntityOf(array)->selected());
}

// A press on a beam handle, drag steps and the release, as the side view reports them.
view::MouseAction HandleAction(view::MouseActionType type, const view::VenueView3D* view,
                               const std::shared_ptr<view::Entity>& adorner, int handle, QPoint position)
{
    view::MouseAction action = Action(type, view, adorner, false, position);
    // The hit point carries the number of the handle. From it the adapter learns which beam and
    // which end is being dragged, or which beam's lines were pressed.
    action.hitPoint = std::make_shared<view::HitPoint>(adorner, nullptr, math::Ray(), handle, 1.0);
    return action;
}

TEST_F(SpeakerTabAdapterTest, DraggingABeamHandleInTheSideViewIsOneUndoableChange)
{
    struct Case
    {
        int handle;
        unsigned beam;
        bool top;
    };
    // The two cases together cover both beams and both kinds of handle: the top rear one of the
    // first beam and the bottom front one of the second.
    for (const Case c : {Case{view::Beam1TopRear, 0, true}, Case{view::Beam2BottomFront, 1, false}}) {
        SCOPED_TRACE(c.handle);
        stack()->clear();
        const auto array = AddArray("Drag " + std::to_string(c.handle), 1, math::Vec3(0, 0, 8));
        Select({array});
        Edit(array, Id::Beam_Beams, QStringLiteral("Dual (Dante)"));
        Edit(array, Id::Beam_BeamSelection, c.beam == 1);
        // Cleared a second time because setting two beams has recorded steps of its own. After
        // this, a count of 1 can only come from the drag.
        stack()->clear();
        // Stores four values per beam in a row: top distance, top angle, bottom distance, bottom
        // angle. Value i of beam b is at 4 * b + i, so the bottom distance of the second beam is
        // at 4 * 1 + 2 = 6.
        const auto before = [&] {
            std::vector<double> v;
            for (unsigned b = 0; b < 2; ++b)
                v.insert(v.end(), {array->topRearDistance(b), array->topRearAngle(b), array->bottomFrontDistance(b),
                                   array->bottomFrontAngle(b)});
            return v;
        }();
        std::shared_ptr<view::BeamSpeakerAdornerEntity> adorner;
        for (const auto& entity : tab->side->drawList())
            if (auto beams = std::dynamic_pointer_cast<view::BeamSpeakerAdornerEntity>(entity))
                adorner = beams;
        ASSERT_TRUE(adorner);
        // The anchors read below come from the adorner's geometry, so it is rebuilt first to match
        // the array as it now stands with two beams.
        adorner->RebuildGeometry();
        const auto constraints = array->constBeamConstraints(c.beam);
        ASSERT_TRUE(constraints);

        // The mouse ends 6 m from the handle's anchor, at the middle of the angle range,
        // in the array's vertical plane (its x axis is the world's x axis here).
        const double angle = c.top ? (constraints->getMinTopAngle() + constraints->getMaxTopAngle()) / 2
                                   : (constraints->getMinBottomAngle() + constraints->getMaxBottomAngle()) / 2;
        const math::Vec3 anchor = c.top ? adorner->topRearAnchor() : adorner->bottomFrontAnchor();
        const math::Vec3 target = anchor + math::Vec3(6.0 * std::cos(angle), 0.0, 6.0 * std::sin(angle));
        view::Viewport& viewport = tab->side->viewport();
        // Screen positions are whole pixels, so the target is rounded here. The tolerances further
        // down are derived from the size of a pixel for this reason.
        const QPoint end = viewport.WorldToScreen(target);
        const QPoint middle = viewport.WorldToScreen(anchor + math::Vec3(3.0, 0.0, 0.0));

        // A press in the plan view starts nothing.
        tab->adapter->ProcessMouseAction(HandleAction(view::AdornerPress, tab->plan, adorner, c.handle, middle));
        EXPECT_FALSE(tab->adapter->hasIncrementalEdit());

        tab->adapter->ProcessMouseAction(HandleAction(view::AdornerPress, tab->side, adorner, c.handle, middle));
        ASSERT_TRUE(tab->adapter->hasIncrementalEdit());
        // The first drag step goes to a point 3 m from the anchor, not to the final place. The
        // node must still have its old values afterwards; it is written only on release, which is
        // what makes the whole gesture one step.
        tab->adapter->ProcessMouseAction(HandleAction(view::AdornerDrag, tab->side, adorner, c.handle, middle));
        // Live preview: the entity follows, the node keeps its values.
        EXPECT_EQ(array->topRearDistance(c.beam), before[4 * c.beam]);
        EXPECT_EQ(array->bottomFrontDistance(c.beam), before[4 * c.beam + 2]);
        tab->adapter->ProcessMouseAction(HandleAction(view::AdornerDrag, tab->side, adorner, c.handle, end));
        tab->adapter->ProcessMouseAction(HandleAction(view::AdornerRelease, tab->side, adorner, c.handle, end));
        EXPECT_FALSE(tab->adapter->hasIncrementalEdit());
        ASSERT_EQ(stack()->count(), 1);

        // Two pixels expressed in metres. At 50 pixels per metre this would be 0.04 m, so the
        // distance may be off by 0.08 m, and the angle by 0.08 / 6, about 0.013 radians, since an
        // error across the line counts for less the longer the line is.
        const double pixel = 2.0 / viewport.pixelsPerMeter();
        const double distance = c.top ? array->topRearDistance(c.beam) : array->bottomFrontDistance(c.beam);
        const double reached = c.top ? array->topRearAngle(c.beam) : array->bottomFrontAngle(c.beam);
        EXPECT_NEAR(distance, 6.0, 2 * pixel);
        EXPECT_NEAR(reached, angle, 2 * pixel / 6.0 + 1e-6);
        // The other handle and the other beam are untouched.
        for (unsigned b = 0; b < 2; ++b) {
            // Skips just the pair of values that was dragged. For the top handle of beam 0, its
            // bottom pair and both pairs of beam 1 are compared; for the bottom handle of beam 1,
            // its top pair and both pairs of beam 0.
            if (b != c.beam || !c.top) {
                EXPECT_NEAR(array->topRearDistance(b), before[4 * b], 1e-12) << b;
                EXPECT_NEAR(array->topRearAngle(b), before[4 * b + 1], 1e-12) << b;
            }
            if (b != c.beam || c.top) {
                EXPECT_NEAR(array->bottomFrontDistance(b), before[4 * b + 2], 1e-12) << b;
                EXPECT_NEAR(array->bottomFrontAngle(b), before[4 * b + 3], 1e-12) << b;
            }
        }
        EXPECT_NEAR(EntityOf(array)->beam(static_cast<int>(c.beam))->topRearDistance(),
                    array->topRearDistance(c.beam), 1e-12);

        stack()->undo();
        for (unsigned b = 0; b < 2; ++b) {
            EXPECT_NEAR(array->topRearDistance(b), before[4 * b], 1e-9) << b;
            EXPECT_NEAR(array->topRearAngle(b), before[4 * b + 1], 1e-9) << b;
            EXPECT_NEAR(array->bottomFrontDistance(b), before[4 * b + 2], 1e-9) << b;
            EXPECT_NEAR(array->bottomFrontAngle(b), before[4 * b + 3], 1e-9) << b;
        }

        // Behind the anchor the distance asked for is 0, held at the lower limit.
        tab->adapter->ProcessMouseAction(HandleAction(view::AdornerPress, tab->side, adorner, c.handle, middle));
        // The point lies 4 m to the back of the anchor and slightly above it. The distance is
        // measured forward, so it cannot become negative and ends at the beam's minimum.
        const QPoint behind = viewport.WorldToScreen(anchor + math::Vec3(-4.0, 0.0, 0.5));
        tab->adapter->ProcessMouseAction(HandleAction(view::AdornerDrag, tab->side, adorner, c.handle, behind));
        tab->adapter->ProcessMouseAction(HandleAction(view::AdornerRelease, tab->side, adorner, c.handle, behind));
        const double held = c.top ? array->topRearDistance(c.beam) : array->bottomFrontDistance(c.beam);
        EXPECT_NEAR(held, c.top ? constraints->topDistanceMinimum() : constraints->bottomDistanceMinimum(), 1e-9);
        // The array is taken away so that the next case starts with only its own array and adorner
        // in the scene.
        tab->adapter->RemoveNodeFromScene(array, false, true, true, ModelAdapter::GroupPos::Single);
    }
}

TEST_F(SpeakerTabAdapterTest, BeamSelectorsAndFocusHighlightActOnTheSelectedArray)
{
    const auto array = AddArray("Main");
    Select({array});
    Edit(array, Id::Beam_Beams, QStringLiteral("Dual (Dante)"));
    std::shared_ptr<view::BeamSpeakerAdornerEntity> adorner;
    for (const auto& entity : tab->side->drawList())
        if (auto beams = std::dynamic_pointer_cast<view::BeamSpeakerAdornerEntity>(entity))
            adorner = beams;
    ASSERT_TRUE(adorner);
    const int steps = stack()->count();
    // Pressing a beam's lines, unlike pressing one of its handles, only selects that beam. Entity
    // and panel must both follow, and the step count taken before must not change, since the
    // choice is not part of the project.
    tab->adapter->ProcessMouseAction(HandleAction(view::AdornerPress, tab->side, adorner, view::Beam2Lines, QPoint()));
    EXPECT_EQ(EntityOf(array)->selectedBeam(), 1);
    EXPECT_TRUE(Panel(Id::Beam_BeamSelection)->boundValue().toBool());
    tab->adapter->ProcessMouseAction(HandleAction(view::AdornerPress, tab->side, adorner, view::Beam1Lines, QPoint()));
    EXPECT_EQ(EntityOf(array)->selectedBeam(), 0);
    EXPECT_EQ(stack()->count(), steps);

    // A panel field that gains the focus highlights the handle it controls, and losing the focus
    // removes the highlight again. The bottom handle of the same beam is checked too, so
    // highlighting the whole beam would not pass.
    tab->adapter->onSelectedPropertyFocusChanged(array->id(), Name(Id::Beam_TopRearAngle1), true);
    EXPECT_TRUE(adorner->PointIsHighlighted(view::BeamSpeakerAdornerEntity::TopRear1));
    EXPECT_FALSE(adorner->PointIsHighlighted(view::BeamSpeakerAdornerEntity::BottomFront1));
    tab->adapter->onSelectedPropertyFocusChanged(array->id(), Name(Id::Beam_TopRearAngle1), false);
    EXPECT_FALSE(adorner->PointIsHighlighted(view::BeamSpeakerAdornerEntity::TopRear1));

    // With the side view current and the beam handles shown, a gesture cannot change
    // the selection there; the plan view and the list can.
    const std::vector<unsigned long long> current{EntityOf(array)->id()};
    tab->adapter->SetLastUsedView(tab->side->id());
    EXPECT_FALSE(tab->adapter->IsSelectionChangeAllowed(current, {}, true));
    EXPECT_TRUE(tab->adapter->IsSelectionChangeAllowed(current, {}, false));
    tab->adapter->SetLastUsedView(tab->plan->id());
    EXPECT_TRUE(tab->adapter->IsSelectionChangeAllowed(current, {}, true));
}

// --- The DSP link ------------------------------------------------------------------------

// The DSP software's side: collects what arrives until the sender closes.
class Listener
{
public:
    Listener()
    {
        // Port 0 lets the system pick a free port, so test runs at the same time do not get in
        // each other's way. The tests read the port back with port() and put it into the settings
        // before sending.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One newConnection signal may stand for several waiting connections, so all of them
            // are taken. Counting each one lets the tests notice a second, unwanted transfer.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++m_connections;
                QObject::connect(socket, &QTcpSocket::readyRead, &m_server,
                                 [this, socket] { m_received += socket->readAll(); });
                QObject::connect(socket, &QTcpSocket::readChannelFinished, &m_server, [this, socket] {
                    // Data can still be waiting when the sender closes. It is read before m_closed
                    // is set, so a test that waits for the flag finds the document complete.
                    m_received += socket->readAll();
                    m_closed = true;
                });
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    QTcpServer m_server;
    QByteArray m_received;
    int m_connections = 0;
    bool m_closed = false;
};

TEST_F(SpeakerTabAdapterTest, SendHandsTheSelectedArraysBeamDocumentToTheDspSoftware)
{
    Listener listener;
    AppSettings::Instance()->SetDspPort(listener.port());
    // The name contains a letter outside ASCII, which takes two bytes in UTF-8, and an ampersand,
    // which has a special meaning in XML. A size counted in characters or a text sent in another
    // encoding would not match the checks below.
    const auto array = AddArray("Bühne & Saal", 2);
    AddArray("Other", 1, math::Vec3(5, 0, 0));
    Select({array});
    QString expected;
    BeamXmlGenerator::writeBeamDocument(expected, array);
    ASSERT_FALSE(expected.isEmpty());

    QSignalSpy spy(tab->adapter, &SpeakerTabAdapter::vtxTransferCompleted);
    tab->adapter->handleSendToVTXClicked();
    ASSERT_TRUE(spy.wait(kWaitMs));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy[0][0].toBool());
    EXPECT_EQ(spy[0][1].toString(), QString::number(expected.toUtf8().size()));
    // The sender may report success before the listener has read everything, as both run in the
    // same event loop. The received bytes are compared only once the listener has seen the
    // connection close.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.m_closed; }, kWaitMs));
    EXPECT_EQ(listener.m_received, expected.toUtf8());
    EXPECT_EQ(listener.m_connections, 1);
}

TEST_F(SpeakerTabAdapterTest, ASecondSendWhileOneRunsIsRefusedWithAWarning)
{
    Listener listener;
    AppSettings::Instance()->SetDspPort(listener.port());
    const auto array = AddArray("Main");
    Select({array});
    QString expected;
    BeamXmlGenerator::writeBeamDocument(expected, array);
    QSignalSpy spy(tab->adapter, &SpeakerTabAdapter::vtxTransferCompleted);
    tab->adapter->handleSendToVTXClicked();
    // The second send makes sense only while the first is still running. Nothing has let the event
    // loop run since the first send, and this check confirms that the transfer is pending.
    ASSERT_TRUE(tab->adapter->transferer().isTransferInProgress());

    QString warning;
    QTimer::singleShot(0, [&warning] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Title and text are joined with a bar, so one comparison checks both. If no message
            // box appears, the string stays empty and the comparison fails.
            warning = box->windowTitle() + "|" + box->text();
            box->close();
        }
    });
    tab->adapter->handleSendToVTXClicked();
    EXPECT_EQ(warning, "WARNING|The beam information of an array is still being sent to the Vantix Composer. "
                       "Send again once it has arrived.");

    // The first transfer goes on undisturbed, alone.
    ASSERT_TRUE(spy.wait(kWaitMs));
    EXPECT_TRUE(spy[0][0].toBool());
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.m_closed; }, kWaitMs));
    EXPECT_EQ(listener.m_received, expected.toUtf8());
    EXPECT_EQ(listener.m_connections, 1);
    // The spy was created before the first send, so it has counted everything since. One signal
    // and one connection show that the refused send neither started a transfer nor reported a
    // result.
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(SpeakerTabAdapterTest, SendWithNothingSelectedWarnsAndSendsNothing)
{
    Listener listener;
    AppSettings::Instance()->SetDspPort(listener.port());
    AddArray("Main");
    QString warning;
    QTimer::singleShot(0, [&warning] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            warning = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")) != nullptr
                          ? box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text()
                          : QString();
            box->close();
        }
    });
    QSignalSpy spy(tab->adapter, &SpeakerTabAdapter::vtxTransferCompleted);
    tab->adapter->handleSendToVTXClicked();
    EXPECT_EQ(warning, QStringLiteral("No items were selected for the Vantix Composer"));
    EXPECT_FALSE(tab->adapter->transferer().isTransferInProgress());
    // Gives the event loop a short time to deliver a connection or a signal. Without it the two
    // checks for 0 would hold simply because nothing had had a chance to arrive.
    QTest::qWait(50);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(listener.m_connections, 0);
}

} // namespace
