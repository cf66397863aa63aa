// The venue adapter: its value record, tables and predicates, the default surface, the
// surface fields typed into the real panel and undone (metres and feet), the fields of
// the entity list row, the shape fields' geometry, focus highlights, and the arrays of
// the speaker tab shown read-only.

#include "VenueTabAdapterTestSupport.h"

#include "GridControl/EditorTestSupport.h"
#include "data/Nodes/ArrayNodesTestSupport.h"
#include "data/Nodes/SampleCatalogueSupport.h"
#include "support/LogCapture.h"

#include "src/data/Nodes/BeamSpeakerClusterNode.h"
#include "src/views/Adapters/PropertyValue.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/LineEditPropertyImpl.h"
#include "src/views/GridControl/MyLineEdit.h"
#include "src/views/Render/BeamSpeakerEntity.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace orvale;
using namespace orvale::venue_test;
using GroupPos = ModelAdapter::GroupPos;
using V = math::Vec3;
using adapter_test::CountIn;

namespace {

// Turns the degrees typed into the panel into the radians a node stores: 30 becomes about 0.5236.
constexpr double kPi = 3.14159265358979323846;
// Factor from typed feet to stored metres, so "6" typed in feet is expected as 1.8288.
constexpr double kMetresPerFoot = 0.3048;

// Adds two shortcuts to the shared fixture. Change enters an edit at the adapter and Shown reads
// back what the panel then holds, so a test can follow a value from the edit through the node to
// the display without touching a widget.
class VenueTabAdapterTest : public VenueTabFixture
{
protected:
    // Goes past the line edits, so the value is not converted: lengths are metres and angles
    // radians, whatever units are set. The field is named by its text, as the panel does it.
    void Change(const std::shared_ptr<Node>& node, const char* field, PropertyValueType type, const QVariant& value)
    {
        tab->adapter->onSelectedPropertyChanged(node->id(), field, type, value);
    }

    // Reads the bound value, not the text on screen, so the result stays in metres or radians when
    // the panel displays feet or degrees. The field must be one the panel has, as the result of
    // the lookup is used unchecked.
    double Shown(const char* field) const { return tab->panel.findProperty(field)->boundValue().toDouble(); }
};

// Everything a field edit may change, in world terms.
struct State
{
    // In the order P1 to P4, so index 0 is P1. P1 and P4 bound the front edge, P2 and P3 the back
    // edge.
    std::array<V, 4> corners;
    double rotation;
    double listenerHeight;

    // Takes copies, so a state kept from before an edit does not follow the node. Name, colour and
    // flags are not part of it; tests that need them compare them separately.
    static State Of(const QuadNode& node) { return {WorldCorners(node), node.rotation(), node.listenerHeight()}; }

    // Compares with small tolerances because corners pass through the node's transform and an undo
    // may leave rounding noise. Corners may lie 1e-9 apart, while rotation and listener height get
    // the tighter 1e-12. The rotation is compared as a plain number, so a full turn more counts as
    // different.
    bool operator==(const State& other) const
    {
        for (std::size_t i = 0; i < 4; ++i) {
            if ((corners[i] - other.corners[i]).Length() > 1e-9)
                return false;
        }
        return std::fabs(rotation - other.rotation) < 1e-12 && std::fabs(listenerHeight - other.listenerHeight) < 1e-12;
    }
};

// Midpoint of the front edge in world axes, which is the point the Quad_P0 fields move. It
// averages P1 and P4 in the surface's own frame and then transforms once; front corners at (0, 3,
// 0) and (0, -3, 0) with no transform give the origin.
V Mid(const QuadNode& node)
{
    return node.transform().TransformPoint((node.p1() + node.p4()) * 0.5);
}

} // namespace

TEST(PropertyValueTest, OnlyTheMemberOfTheTypeIsFilled)
{
    // The members not chosen by the type keep their defaults, which are false, yellow, 0, 0.0 and
    // an empty string. A reader must therefore go by the type, as a default looks like a real
    // value.
    const PropertyValue b(PropertyValueType::Bool, QVariant(true));
    EXPECT_TRUE(b.boolValue);
    EXPECT_EQ(b.colorValue, QColor(Qt::yellow));
    EXPECT_EQ(b.doubleValue, 0.0);

    // A colour may arrive as a QColor or as its text. A number converts to neither and leaves an
    // invalid colour, which differs from the yellow default: the member was filled, but from
    // something unusable.
    EXPECT_EQ(PropertyValue(PropertyValueType::Color, QVariant(QColor("#123456"))).colorValue, QColor("#123456"));
    EXPECT_EQ(PropertyValue(PropertyValueType::Color, QVariant(QStringLiteral("#654321"))).colorValue,
              QColor("#654321"));
    EXPECT_FALSE(PropertyValue(PropertyValueType::Color, QVariant(2.5)).colorValue.isValid());

    // The text "2.5" is converted to a number, yet the integer member stays 0 instead of becoming
    // 2, so one value never fills two members.
    const PropertyValue d(PropertyValueType::Double, QVariant(QStringLiteral("2.5")));
    EXPECT_EQ(d.doubleValue, 2.5);
    EXPECT_EQ(d.intValue, 0);
    EXPECT_EQ(PropertyValue(PropertyValueType::Integer, QVariant(7)).intValue, 7);
    const PropertyValue s(PropertyValueType::String, QVariant(QStringLiteral("Stage")));
    EXPECT_EQ(s.stringValue, "Stage");
    EXPECT_FALSE(s.boolValue);

    // A type outside the handled ones fills nothing. The value 1 would read as true or as 1 if any
    // branch took it, so the defaults prove that none did.
    const PropertyValue none(static_cast<PropertyValueType>(9), QVariant(1));
    EXPECT_FALSE(none.boolValue);
    EXPECT_EQ(none.colorValue, QColor(Qt::yellow));
    EXPECT_EQ(none.intValue, 0);
    EXPECT_TRUE(none.stringValue.isEmpty());
}

TEST_F(VenueTabAdapterTest, TablesHoldTheSurfaceFieldsAndAreBuiltOnce)
{
    VenueTabAdapter& a = *tab->adapter;
    // The integer table has no fields, so its first row is already the closing row. Code that
    // walks the tables can treat it like the others.
    EXPECT_EQ(a.IntegerUpdateFunctions()[0].id, PropertyFieldId::None);
    EXPECT_TRUE(a.IntegerUpdateFunctions()[0].undoText.isEmpty());

    // Walks a table by pointer until a row without undo text. Every table must therefore end in
    // such a row, and a real row must have a text, or the walk would stop early or run past the
    // end.
    const auto ids = [](auto* table) {
        std::vector<std::pair<int, QString>> rows;
        for (; !table->undoText.isEmpty(); ++table)
            rows.emplace_back(table->id, table->undoText);
        EXPECT_EQ(table->id, PropertyFieldId::None); // the closing row
        return rows;
    };
    using Rows = std::vector<std::pair<int, QString>>;
    // The rows are compared in order as well as by content. The %1 is later replaced by the
    // surface's name, as in "Modify Floor name".
    EXPECT_EQ(ids(a.DoubleUpdateFunctions()), (Rows{{PropertyFieldId::Quad_ListenerHeight, "Modify %1 listener"}}));
    EXPECT_EQ(ids(a.BoolUpdateFunctions()),
              (Rows{{PropertyFieldId::Quad_ListenerHeightEnabled, "Modify %1 listener height enabled"},
                    {PropertyFieldId::Entity_Lock, "Modify %1 lock"},
                    {PropertyFieldId::Entity_Visibility, "Modify %1 visible"},
                    {PropertyFieldId::Entity_Transparency, "Modify %1 transparent"}}));
    EXPECT_EQ(ids(a.QColorUpdateFunctions()), (Rows{{PropertyFieldId::Entity_Color, "Modify %1 color"}}));
    EXPECT_EQ(ids(a.StringUpdateFunctions()), (Rows{{PropertyFieldId::Entity_Name, "Modify %1 name"}}));

    // One table for every adapter.
    VenueTab other;
    // Compares addresses, not rows: a second adapter must hand out the very same table, not an
    // equal copy.
    EXPECT_EQ(other.adapter->BoolUpdateFunctions(), a.BoolUpdateFunctions());
    EXPECT_EQ(other.adapter->StringUpdateFunctions(), a.StringUpdateFunctions());

    // An integer edit finds no row; a colour row reads nothing from a non-surface.
    test::LogCapture log;
    const auto node = Add(MakeFloor("Floor"));
    // Rotation is a number field and has no row in the integer table. The edit is logged and
    // dropped before any command is made, which is why the stack stays empty.
    a.SetIntValue(node, PropertyFieldId::Quad_Rotation, 3, true);
    EXPECT_TRUE(log.contains("Unknown field id in process generic value"));
    EXPECT_EQ(stack()->count(), 0);
    // The getter is called with an entity of another kind. It must answer with an invalid
    // QVariant, so that a missing value cannot be mistaken for a colour.
    EXPECT_FALSE(a.QColorUpdateFunctions()[0].getter(std::make_shared<view::BeamSpeakerEntity>(
                                                          "Array", V(), 1, 1, 0, 0.0, 0.0,
                                                          [](int, int, bool&) { return V(); }))
                     .isValid());
}

TEST_F(VenueTabAdapterTest, TheDefaultSurfaceFollowsTheUnitsAndTheProjectsEarHeight)
{
    struct Case
    {
        UnitSettings::MeasurementType units;
        double width;
        double depth;
    };
    // The sizes are round in the user's own units but stored in metres: 50 by 35 feet become 15.24
    // by 10.668.
    const Case cases[] = {{UnitSettings::Metric, 15.0, 10.0}, {UnitSettings::Imperial, 50 * 0.3048, 35 * 0.3048}};
    const double ear = ProjectDefinition::instance()->projectSettings()->earHeight();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        // The setting is shared by the whole application and has to be in place before the default
        // node is requested, because the size is chosen at that moment.
        AppSettings::Instance()->GetUnitSettings()->setMeasurementUnits(c.units);
        const auto node = std::dynamic_pointer_cast<QuadNode>(tab->adapter->GetDefaultNode());
        ASSERT_TRUE(node);
        // The front edge lies on x = 0 and is centred on y = 0. In metres the corners are (0, 5),
        // (15, 5), (15, -5) and (0, -5), so what this case calls width runs along x and depth
        // along y.
        EXPECT_TRUE(Near(node->p1(), V(0, c.depth / 2, 0), 1e-12));
        EXPECT_TRUE(Near(node->p2(), V(c.width, c.depth / 2, 0), 1e-12));
        EXPECT_TRUE(Near(node->p3(), V(c.width, -c.depth / 2, 0), 1e-12));
        EXPECT_TRUE(Near(node->p4(), V(0, -c.depth / 2, 0), 1e-12));
        EXPECT_TRUE(node->transparent());
        EXPECT_EQ(node->color(), QColor("#ff8632"));
        EXPECT_EQ(node->listenerHeight(), ear);
        EXPECT_EQ(node->rotation(), 0.0);
        // Numbering goes on from one default surface to the next, giving "Surface 1" and then
        // "Surface 2". The first is added to the tab before the second is requested.
        EXPECT_EQ(node->name(), "Surface " + std::to_string(++n));
        tab->adapter->AddNode(node, false, true, false, GroupPos::Single);
    }
    // Without a node there is no type to derive a name from, so a fixed text comes back and the
    // null pointer is not followed.
    EXPECT_EQ(tab->adapter->BaseName(nullptr), "unspecified item name");

    // Without a plan view there is no default surface.
    test::LogCapture log;
    QWidget page;
    // A null plan view is allowed at construction. It matters once a default node is wanted, and
    // then the answer is a log entry and a null pointer.
    VenueTabAdapter bare(nullptr, &page);
    EXPECT_EQ(bare.GetDefaultNode(), nullptr);
    EXPECT_TRUE(log.contains("No plan view"));
}

TEST_F(VenueTabAdapterTest, ALockedOrHiddenSurfaceCannotBeSelectedAndALockedOneOnlyUnlocked)
{
    const auto node = Add(MakeFloor("Floor"), false);
    VenueTabAdapter& a = *tab->adapter;
    EXPECT_TRUE(a.IsSelectable(entity));
    EXPECT_TRUE(a.IsHittable(entity));
    EXPECT_TRUE(a.IsZoomable(entity));
    EXPECT_TRUE(a.IsPasteable(node));
    EXPECT_GE(tab->list->findRowIndex(node->id()), 0);

    // The lock itself travels the same way as any other edit and is recorded, which accounts for
    // the single command counted below.
    Change(node, "Entity_Lock", PropertyValueType::Bool, true);
    EXPECT_TRUE(node->locked());
    EXPECT_TRUE(a.IsLocked(node));
    EXPECT_FALSE(a.IsSelectable(entity));
    // Editability is decided per field. If the lock field were refused along with the rest, a
    // locked surface could not be unlocked from the panel.
    EXPECT_FALSE(a.IsEditable(node, PropertyFieldId::Entity_Name));
    EXPECT_TRUE(a.IsEditable(node, PropertyFieldId::Entity_Lock));
    const State before = State::Of(*node);
    // The four edits cover a text, a position, the rotation and the listener height. All are
    // refused without a command, so undo has no empty steps.
    Change(node, "Entity_Name", PropertyValueType::String, "Other");
    Change(node, "Quad_P0X", PropertyValueType::Double, 4.0);
    Change(node, "Quad_Rotation", PropertyValueType::Double, 1.0);
    Change(node, "Quad_ListenerHeight", PropertyValueType::Double, 2.0);
    EXPECT_EQ(node->name(), "Floor");
    EXPECT_TRUE(State::Of(*node) == before);
    EXPECT_EQ(stack()->count(), 1); // the lock
    Change(node, "Entity_Lock", PropertyValueType::Bool, false);
    EXPECT_FALSE(node->locked());
    EXPECT_TRUE(a.IsSelectable(entity));

    // The surface is unlocked by now, so a refusal here comes from hiding alone. A hidden surface
    // also drops out of zoom to fit.
    Change(node, "Entity_Visibility", PropertyValueType::Bool, false);
    EXPECT_FALSE(a.IsSelectable(entity));
    EXPECT_FALSE(a.IsZoomable(entity));
}

TEST_F(VenueTabAdapterTest, ListRowFieldsAreEditedAndUndoneOneCommandEach)
{
    const auto node = Add(MakeFloor("Floor"));
    struct Case
    {
        const char* field;
        PropertyValueType type;
        QVariant value;
        // Must hold on both the node and its entity after the edit and fail after the undo. Each
        // case therefore needs a value that differs from what the new floor starts with.
        std::function<bool(const QuadNode&, const view::QuadEntity&)> changed;
        QString undoText;
    };
    // The name contains a letter outside ASCII on purpose: it has to survive the way from QString
    // to the node's own string and on to the entity.
    const Case cases[] = {
        {"Entity_Name", PropertyValueType::String, QStringLiteral("Bühne"),
         [](const QuadNode& n, const view::QuadEntity& e) { return n.name() == "Bühne" && e.name() == "Bühne"; },
         "Modify Floor name"},
        {"Entity_Color", PropertyValueType::Color, QColor("#00ff00"),
         [](const QuadNode& n, const view::QuadEntity& e) {
             return n.color() == QColor("#00ff00") && e.color() == QColor("#00ff00");
         },
         "Modify Floor color"},
        {"Entity_Transparency", PropertyValueType::Bool, true,
         [](const QuadNode& n, const view::QuadEntity& e) { return n.transparent() && e.transparent(); },
         "Modify Floor transparent"},
        {"Entity_Visibility", PropertyValueType::Bool, false,
         [](const QuadNode& n, const view::QuadEntity& e) { return !n.visible() && !e.visible(); },
         "Modify Floor visible"},
        {"Quad_ListenerHeightEnabled", PropertyValueType::Bool, false,
         [](const QuadNode& n, const view::QuadEntity& e) {
             return !n.listenerHeightEnabled() && !e.listenerHeightEnabled();
         },
         "Modify Floor listener height enabled"},
        {"Entity_Lock", PropertyValueType::Bool, true,
         [](const QuadNode& n, const view::QuadEntity& e) { return n.locked() && e.locked(); }, "Modify Floor lock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Emptied for every case so that the count and the text at index 0 belong to this edit.
        stack()->clear();
        Change(node, c.field, c.type, c.value);
        ASSERT_EQ(stack()->count(), 1);
        EXPECT_EQ(stack()->text(0), c.undoText);
        EXPECT_TRUE(c.changed(*node, *entity));
        // In the lock case the surface is locked when this runs. Undo must still work then, so it
        // may not be subject to the check that refuses panel edits.
        stack()->undo();
        EXPECT_FALSE(c.changed(*node, *entity));
    }

    // The same name again records nothing; an entity id reaches the node too.
    stack()->clear();
    // The floor is called "Floor" again after the undos, so this is an edit without a difference.
    Change(node, "Entity_Name", PropertyValueType::String, QStringLiteral("Floor"));
    EXPECT_EQ(stack()->count(), 0);
    // This rename is the one command still counted at the end of the test; the two unknown fields
    // after it add none.
    tab->adapter->onSelectedPropertyChanged(entity->id(), "Entity_Name", PropertyValueType::String, "Stage");
    EXPECT_EQ(node->name(), "Stage");

    // A field the venue does not edit is logged and changes nothing.
    test::LogCapture log;
    Change(node, "Entity_Mute", PropertyValueType::Bool, true);
    Change(node, "Beam_Modules", PropertyValueType::Integer, 3);
    EXPECT_TRUE(log.contains("Unknown property 6 in quad adapter"));
    EXPECT_TRUE(log.contains("Unknown property 30 in quad adapter"));
    EXPECT_EQ(stack()->count(), 1);
}

// Every number field of the surface panel, typed as the user types it, in metres and in
// feet: the surface takes the value in metres, one command records it, undo restores
// the surface exactly.
TEST_F(VenueTabAdapterTest, EveryPanelFieldTypedInMetresOrFeetIsAppliedAndUndone)
{
    // Placed away from the origin so that world and own coordinates differ. A field that mixed
    // them up would pass on a floor at the origin.
    const auto node = Add(MakeFloor("Floor", V(2, 3, 0)));
    // Builds a measure for one world coordinate of one corner: corner(1, 2) reads the z of P2.
    const auto corner = [](int i, int axis) {
        return [i, axis](const QuadNode& n) { return WorldCorners(n)[static_cast<std::size_t>(i)][axis]; };
    };
    struct Case
    {
        const char* field;
        const char* typed;
        bool angle; // degrees on screen, radians stored
        // Reads the result from the node itself, independently of the panel. Lengths, depth and
        // height are taken in the surface's own frame, positions in world axes.
        std::function<double(const QuadNode&)> measure;
    };
    // Each number must differ from the floor's starting value in metres as well as in feet, since
    // an unchanged value records no command and the count would fail.
    const Case cases[] = {
        {"Quad_P0X", "6", false, [](const QuadNode& n) { return Mid(n).x; }},
        {"Quad_P0Y", "-4", false, [](const QuadNode& n) { return Mid(n).y; }},
        {"Quad_P0Z", "1.5", false, [](const QuadNode& n) { return Mid(n).z; }},
        {"Quad_FrontWidth", "6", false, [](const QuadNode& n) { return (n.p1() - n.p4()).Length(); }},
        {"Quad_BackWidth", "4", false, [](const QuadNode& n) { return (n.p2() - n.p3()).Length(); }},
        {"Quad_BackDepth", "7", false, [](const QuadNode& n) { return n.p2().x - n.p1().x; }},
        {"Quad_BackHeight", "2", false, [](const QuadNode& n) { return n.p3().z; }},
        {"Quad_ListenerHeight", "1.7", false, [](const QuadNode& n) { return n.listenerHeight(); }},
        {"Quad_Rotation", "30", true, [](const QuadNode& n) { return n.rotation(); }},
        {"Quad_P1X", "1", false, corner(0, 0)},
        {"Quad_P1Y", "9", false, corner(0, 1)},
        {"Quad_P1Z", "0.5", false, corner(0, 2)},
        {"Quad_P2X", "15", false, corner(1, 0)},
        {"Quad_P2Y", "10", false, corner(1, 1)},
        {"Quad_P2Z", "0.5", false, corner(1, 2)},
        {"Quad_P3X", "14", false, corner(2, 0)},
        {"Quad_P3Y", "-6", false, corner(2, 1)},
        {"Quad_P3Z", "0.5", false, corner(2, 2)},
        {"Quad_P4X", "1.5", false, corner(3, 0)},
        {"Quad_P4Y", "-3", false, corner(3, 1)},
        {"Quad_P4Z", "0.5", false, corner(3, 2)},
    };

    test::Host host(tab->panel.getWidget());
    // Taken once for both unit systems. All cases start from the same surface, so an undo that
    // left a trace would also disturb the cases after it.
    const State start = State::Of(*node);
    for (const auto units : {UnitSettings::Metric, UnitSettings::Imperial}) {
        AppSettings::Instance()->GetUnitSettings()->setMeasurementUnits(units);
        // Metres per typed unit. A typed "6" is expected as 6.0 in the first pass and as 1.8288 in
        // the second.
        const double unit = units == UnitSettings::Metric ? 1.0 : kMetresPerFoot;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.field) + (units == UnitSettings::Metric ? " m" : " ft"));
            stack()->clear();
            auto* field = qobject_cast<LineEditPropertyImpl*>(tab->panel.findProperty(c.field)->getWidget());
            ASSERT_NE(field, nullptr);
            ASSERT_TRUE(field->isEnabled());
            // The field gets the focus first and the event loop is allowed to settle, so the old
            // text is cleared and the new one typed in the state a user would meet.
            field->setBoundPropertyFocus(true);
            test::Host::settle();
            field->getLineEditRef()->clear();
            QTest::keyClicks(field->getLineEditRef(), c.typed);
            // No Enter key is sent; the value is handed over by the time the focus has moved away.
            // The single command counted below also shows that the separate keystrokes of "1.5"
            // are not recorded one by one.
            host.other->setFocus();
            test::Host::settle();

            const double typed = QString(c.typed).toDouble();
            // Angles ignore the length unit, so 30 gives the same radians in both passes.
            const double expected = c.angle ? typed * kPi / 180.0 : typed * unit;
            EXPECT_NEAR(c.measure(*node), expected, 1e-6);
            EXPECT_NEAR(Shown(c.field), expected, 1e-6);
            // Stops the test unless there is exactly one command, because the single undo below
            // could not restore the surface otherwise.
            ASSERT_EQ(stack()->count(), 1);
            stack()->undo();
            EXPECT_TRUE(State::Of(*node) == start);
            // The entity is what the views draw. It has to return together with the node, or the
            // picture would disagree with the data after an undo.
            const State shown{WorldCorners(*entity), entity->rotation(), entity->listenerHeight()};
            EXPECT_TRUE(State::Of(*node) == shown);
        }
    }
}

TEST_F(VenueTabAdapterTest, ShapeFieldsMoveTheCornersTheyNameAlongTheSurfacesOwnAxes)
{
    // The front width is laid out about the front midpoint.
    auto node = Add(MakeFloor("Floor"));
    // The width of 6 is split evenly, so P1 goes to y = 3 and P4 to y = -3 while the midpoint
    // stays at the origin.
    Change(node, "Quad_FrontWidth", PropertyValueType::Double, 6.0);
    EXPECT_TRUE(Near(WorldCorners(*node)[0], V(0, 3, 0)));
    EXPECT_TRUE(Near(WorldCorners(*node)[3], V(0, -3, 0)));
    EXPECT_TRUE(Near(Mid(*node), V()));
    EXPECT_NEAR(Shown("Quad_FrontWidth"), 6.0, 1e-12);

    // A back width of 0 closes the back edge to its midpoint; a negative depth stops at
    // the front; a front width beyond the limit springs back.
    Change(node, "Quad_BackWidth", PropertyValueType::Double, 0.0);
    // Both back corners fall on one point, which is allowed. The depth of 10 is untouched.
    EXPECT_TRUE(Near(WorldCorners(*node)[1], V(10, 0, 0)));
    EXPECT_TRUE(Near(WorldCorners(*node)[2], V(10, 0, 0)));
    Change(node, "Quad_BackDepth", PropertyValueType::Double, -4.0);
    // The requested -4 is limited to 0 and still applied, so the back edge never passes in front
    // of the front edge.
    EXPECT_NEAR(node->p2().x - node->p1().x, 0.0, 1e-12);
    // Counted before the refused edit because the earlier ones are still on the stack. In contrast
    // to the depth, a width that is too large is not limited but rejected whole, and the panel
    // returns to 6.
    const int commands = stack()->count();
    Change(node, "Quad_FrontWidth", PropertyValueType::Double, 300.02);
    EXPECT_EQ(stack()->count(), commands);
    EXPECT_NEAR(Shown("Quad_FrontWidth"), 6.0, 1e-12);

    // Turned by 30 degrees, raising P1X by 1 m moves the front edge 1 m along the
    // surface's own depth: (0.866, 0.5) in world axes.
    tab->adapter->Clean(true);
    node = MakeFloor("Turned");
    // Set before the node is added, so the rotation is part of the starting surface and not an
    // edit.
    node->setRotation(kPi / 6);
    Add(node);
    const std::array<V, 4> before = WorldCorners(*node);
    // The request of (1, 0) in world axes is (0.866, -0.5) in the own frame. The part along the
    // depth is the larger one, so the whole metre goes there and none across. A move in depth
    // takes the complete front edge along, hence P4 moves too.
    Change(node, "Quad_P1X", PropertyValueType::Double, before[0].x + 1.0);
    const V moved(std::sqrt(3.0) / 2, 0.5, 0);
    EXPECT_TRUE(Near(WorldCorners(*node)[0], before[0] + moved));
    EXPECT_TRUE(Near(WorldCorners(*node)[3], before[3] + moved));
    EXPECT_TRUE(Near(WorldCorners(*node)[1], before[1]));
    // The panel shows where the corner ended up, about 0.866 further, not the 1 m that was
    // entered.
    EXPECT_NEAR(Shown("Quad_P1X"), before[0].x + std::sqrt(3.0) / 2, 1e-9);

    // Turned by atan(2), lowering P1X by sqrt(5)/2 asks for (-0.5, 1) in the own frame:
    // the corner moves the full sqrt(5)/2 across and not in depth, that is by (-1, 0.5)
    // in world axes, and alone.
    tab->adapter->Clean(true);
    node = MakeFloor("Steep");
    node->setRotation(std::atan(2.0));
    Add(node);
    const std::array<V, 4> steep = WorldCorners(*node);
    // Here the part across the surface is larger, 1 against -0.5, so the full length of about
    // 1.118 goes across. Such a move changes the width and concerns P1 alone, unlike the move in
    // depth above.
    Change(node, "Quad_P1X", PropertyValueType::Double, steep[0].x - std::sqrt(5.0) / 2);
    EXPECT_TRUE(Near(WorldCorners(*node)[0], steep[0] + V(-1, 0.5, 0)));
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_TRUE(Near(WorldCorners(*node)[i], steep[i])) << i;

    // The rotation is applied as the difference to the current one: the same value
    // records nothing.
    const int count = stack()->count();
    // The difference to the current angle is 0. Turning by it would change nothing, so no command
    // may appear.
    Change(node, "Quad_Rotation", PropertyValueType::Double, std::atan(2.0));
    EXPECT_EQ(stack()->count(), count);
}

TEST_F(VenueTabAdapterTest, NonFiniteNumbersFromThePanelChangeNothing)
{
    const auto node = Add(MakeFloor("Floor"));
    const State before = State::Of(*node);
    test::LogCapture log;
    // One field from each group is tried: position, width, corner, rotation and listener height. A
    // check placed in just one of these paths would not be enough.
    for (const char* field : {"Quad_P0X", "Quad_FrontWidth", "Quad_P2Y", "Quad_Rotation", "Quad_ListenerHeight"}) {
        Change(node, field, PropertyValueType::Double, std::nan(""));
        Change(node, field, PropertyValueType::Double, INFINITY);
    }
    EXPECT_TRUE(State::Of(*node) == before);
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_TRUE(log.contains("is not a finite number"));
    // The panel must show the surface's real value again, not the number that was refused.
    EXPECT_NEAR(Shown("Quad_P0X"), 0.0, 1e-12);
}

TEST_F(VenueTabAdapterTest, FocusedFieldsHighlightTheirHandles)
{
    const auto node = Add(MakeFloor("Floor"));
    std::vector<std::shared_ptr<view::QuadAdornerEntity>> adorners;
    for (const auto& adorner : tab->adapter->associations().adorners())
        if (auto quad = std::dynamic_pointer_cast<view::QuadAdornerEntity>(adorner))
            adorners.push_back(quad);
    // Also guards the loops below, which would pass without checking anything if no adorner had
    // been found.
    ASSERT_EQ(adorners.size(), 2u); // plan and side view

    using P = view::QuadAdornerEntity;
    // The back height moves P2 and P3 together, so both handles and the edge between them light
    // up, in both views, while the front stays plain.
    tab->adapter->onSelectedPropertyFocusChanged(node->id(), "Quad_BackHeight", true);
    for (const auto& adorner : adorners) {
        EXPECT_EQ(adorner->highlight(), PropertyFieldId::Quad_BackHeight);
        EXPECT_TRUE(adorner->PointIsHighlighted(P::PointP2));
        EXPECT_TRUE(adorner->PointIsHighlighted(P::PointP3));
        EXPECT_TRUE(adorner->PointIsHighlighted(P::PointP2P3));
        EXPECT_FALSE(adorner->PointIsHighlighted(P::PointP1));
    }
    tab->adapter->onSelectedPropertyFocusChanged(node->id(), "Quad_BackHeight", false);
    for (const auto& adorner : adorners) {
        // Losing the focus resets the field as well as the handles. Otherwise a handle would stay
        // lit with no field active.
        EXPECT_EQ(adorner->highlight(), PropertyFieldId::None);
        EXPECT_FALSE(adorner->PointIsHighlighted(P::PointP2));
    }
}

TEST_F(VenueTabAdapterTest, ArraysOfTheSpeakerTabAreShownReadOnly)
{
    REQUIRE_SAMPLE_CATALOGUE();
    const auto floor = Add(MakeFloor("Floor"), false);
    auto array = nodes_test::NewArray("Main", 2);
    ASSERT_TRUE(array);
    // The array goes straight into the project, not through this tab. The tab learns of it when
    // handleSpeakersChanged is called.
    root()->AddChild(array);

    tab->adapter->handleSpeakersChanged();
    // Called a second time on purpose: the arrays must be matched or rebuilt, not added again, so
    // each view still holds one.
    tab->adapter->handleSpeakersChanged();
    EXPECT_EQ(CountIn<view::BeamSpeakerEntity>(*tab->plan), 1);
    EXPECT_EQ(CountIn<view::BeamSpeakerEntity>(*tab->side), 1);
    const auto shown = tab->adapter->FirstEntity(array->id());
    ASSERT_TRUE(std::dynamic_pointer_cast<view::BeamSpeakerEntity>(shown));
    EXPECT_FALSE(tab->adapter->isLoading());

    // Not listed, not selectable, not hit, but counted by zoom to fit.
    EXPECT_EQ(tab->list->findRowIndex(array->id()), -1);
    EXPECT_FALSE(tab->adapter->IsSelectable(shown));
    EXPECT_FALSE(tab->adapter->IsHittable(shown));
    EXPECT_TRUE(tab->adapter->IsZoomable(shown));
    EXPECT_FALSE(tab->adapter->IsPasteable(array));
    // Select all has to pass over the array on its own account. The floor is the one thing left to
    // count.
    tab->adapter->SelectAll();
    EXPECT_FALSE(shown->selected());
    EXPECT_EQ(tab->adapter->GetNumberSelected(), 1); // the floor

    // Edits addressed to the array change nothing.
    const math::Mat4 transform = array->transform();
    // Both ways in are tried, the panel edit by id and the move by entity. Each has to refuse, as
    // the array belongs to another tab and undo here must not carry its changes.
    tab->adapter->onSelectedPropertyChanged(array->id(), "Entity_Name", PropertyValueType::String, "Other");
    tab->adapter->MoveEntity(shown, V(1, 0, 0), true, true, GroupPos::Single);
    EXPECT_EQ(array->name(), "Main");
    EXPECT_TRUE(array->transform() == transform);
    EXPECT_EQ(stack()->count(), 0);

    // Cleaning the arrays leaves them in the project and the surfaces in the tab.
    tab->adapter->CleanSpeakers();
    EXPECT_EQ(CountIn<view::BeamSpeakerEntity>(*tab->plan), 0);
    // Cleaning takes away what the tab displays and must not detach the node, or the array would
    // be lost from the project.
    EXPECT_EQ(array->parent(), root());
    EXPECT_TRUE(tab->adapter->FirstEntity(floor->id()));
}

// The SPL map hears of every applied change of a surface's geometry or listener height,
// and of nothing else: not of a preview, not of a value that did not change.
TEST_F(VenueTabAdapterTest, TheSplMapIsToldOfAppliedChangesOnly)
{
    SplAdapter spl(nullptr);
    // Connected before the floor is added, so that the new surface gets its pairing with the map.
    tab->adapter->setSplAdapter(&spl);
    const auto node = Add(MakeFloor("Floor"));
    // Finds the change counter of this floor's pairing. It gives 0 if there is none, which is why
    // the number of pairings is asserted before the first reading.
    const auto changed = [&] {
        for (const auto& pairing : spl.pairings())
            if (pairing.node == node)
                return pairing.changedIndex;
        return std::uint64_t(0);
    };
    ASSERT_EQ(spl.pairings().size(), 1u);
    std::uint64_t last = changed();
    // Reports whether the counter moved since the last call and takes the new value as the
    // baseline. Call it once after each step: a second call in a row would answer false.
    const auto told = [&] {
        const std::uint64_t now = changed();
        const bool result = now != last;
        last = now;
        return result;
    };

    Change(node, "Quad_ListenerHeight", PropertyValueType::Double, 1.8);
    EXPECT_TRUE(told());
    // The same height again is no change, so the map need not be calculated anew.
    Change(node, "Quad_ListenerHeight", PropertyValueType::Double, 1.8);
    EXPECT_FALSE(told());
    // Undo and redo move the listener plane back and forth.
    CommandProcessor::Instance()->GetUndoStack()->undo();
    // 1.2 is the height the floor started with. Undo and redo change the surface just as an edit
    // does, so the map has to hear of them too.
    EXPECT_DOUBLE_EQ(node->listenerHeight(), 1.2);
    EXPECT_TRUE(told());
    CommandProcessor::Instance()->GetUndoStack()->redo();
    EXPECT_DOUBLE_EQ(node->listenerHeight(), 1.8);
    EXPECT_TRUE(told());
    Change(node, "Quad_P0Y", PropertyValueType::Double, 2.0);
    EXPECT_TRUE(told());
    Change(node, "Quad_P0Y", PropertyValueType::Double, 2.0);
    EXPECT_FALSE(told());
    Change(node, "Quad_Rotation", PropertyValueType::Double, 0.25);
    EXPECT_TRUE(told());
    // A preview, as during a drag: the shift is passed on for display but not applied for good, so
    // the counter must stay where it is.
    tab->adapter->ModifyQuadPoints(node, V(1, 0, 0), V(), V(), V(), V(), false, false, true, GroupPos::Single);
    EXPECT_FALSE(told());
    // The SPL adapter is local to this test and is destroyed before the fixture's tab. Without
    // this the tab would keep a pointer to a dead object.
    tab->adapter->setSplAdapter(nullptr);
}

// ---- Redo of field edits ----

// Every kind of surface field, applied, undone and redone: the redo brings back the
// surface as the edit left it, on the node and on its entity, and the panel shows it.
TEST_F(VenueTabAdapterTest, RedoAppliesEveryFieldEditAgain)
{
    const auto node = Add(MakeFloor("Floor", V(2, 3, 0)));
    struct Case
    {
        const char* field;
        PropertyValueType type;
        QVariant value;
    };
    // As above, each value has to differ from the floor's start, or no command would be recorded
    // and there would be nothing to redo.
    const Case cases[] = {
        {"Quad_P0X", PropertyValueType::Double, 6.0},
        {"Quad_P0Z", PropertyValueType::Double, 1.5},
        {"Quad_FrontWidth", PropertyValueType::Double, 6.0},
        {"Quad_BackDepth", PropertyValueType::Double, 7.0},
        {"Quad_BackHeight", PropertyValueType::Double, 2.0},
        {"Quad_ListenerHeight", PropertyValueType::Double, 1.7},
        {"Quad_Rotation", PropertyValueType::Double, 30.0 * kPi / 180.0},
        {"Quad_P2Y", PropertyValueType::Double, 10.0},
        {"Quad_P4Z", PropertyValueType::Double, 0.5},
        {"Entity_Name", PropertyValueType::String, QStringLiteral("Stage")},
        {"Entity_Color", PropertyValueType::Color, QColor("#00ff00")},
        {"Entity_Transparency", PropertyValueType::Bool, true},
        {"Quad_ListenerHeightEnabled", PropertyValueType::Bool, false},
    };
    // Same measure as State::Of, but read from the entity, so node and display can be compared
    // directly.
    const auto shownState = [this] {
        return State{WorldCorners(*entity), entity->rotation(), entity->listenerHeight()};
    };
    // Covers what State leaves out and puts it into one string, such as "Stage #00ff00 transparent
    // listening", so a failed comparison shows at once which part differs.
    const auto look = [](const QuadNode& n) {
        return n.name() + " " + n.color().name().toStdString() + (n.transparent() ? " transparent" : "") +
               (n.listenerHeightEnabled() ? " listening" : "");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        stack()->clear();
        const State before = State::Of(*node);
        const std::string lookBefore = look(*node);
        Change(node, c.field, c.type, c.value);
        ASSERT_EQ(stack()->count(), 1);
        // The state the edit really left is the yardstick for the redo, including any rounding,
        // not the number in the case.
        const State after = State::Of(*node);
        const std::string lookAfter = look(*node);
        stack()->undo();
        EXPECT_TRUE(State::Of(*node) == before);
        EXPECT_EQ(look(*node), lookBefore);
        stack()->redo();
        EXPECT_TRUE(State::Of(*node) == after);
        EXPECT_TRUE(shownState() == after);
        EXPECT_EQ(look(*node), lookAfter);
        EXPECT_EQ(entity->name(), node->name());
        // Text, colour and flag fields have no number to read back. For lengths the panel must
        // show the redone value, not the one the undo had put there.
        if (c.type == PropertyValueType::Double && std::string(c.field) != "Quad_Rotation") {
            EXPECT_NEAR(Shown(c.field), c.value.toDouble(), 1e-6);
        }
        // Back to the start for the next field.
        stack()->undo();
    }
}
