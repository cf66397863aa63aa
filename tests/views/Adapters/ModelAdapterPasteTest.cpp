// Copy, cut and paste through the node clipboard, paste names and default names.

#include "ModelAdapterTestSupport.h"

#include "src/data/Nodes/NodeClipboard.h"
#include "src/views/Adapters/ItemPlacement.h"

#include <gtest/gtest.h>

using namespace orvale;
using namespace orvale::adapter_test;
using GroupPos = ModelAdapter::GroupPos;

namespace {

// Holds one surfaces tab and starts and ends with an empty clipboard. NodeClipboard is a
// process-wide instance, so its content would otherwise pass from one test to the next.
class ModelAdapterPasteTest : public AdapterFixture
{
protected:
    void SetUp() override
    {
        AdapterFixture::SetUp();
        NodeClipboard::instance().setClipboard({}, false);
        tab = std::make_unique<Tab>(TestAdapter::Surfaces);
    }

    void TearDown() override
    {
        tab.reset();
        NodeClipboard::instance().setClipboard({}, false);
        AdapterFixture::TearDown();
    }

    TestAdapter& adapter() { return *tab->adapter; }
    std::shared_ptr<Node> root() const { return ProjectDefinition::instance()->venue()->root(); }

    // Adds unrecorded and unselected, so undo counts and selections in the tests come from the
    // paste under test.
    std::shared_ptr<QuadNode> Show(const std::string& name, const math::Vec3& at = math::Vec3())
    {
        auto node = MakeSurface(name, at);
        adapter().AddNode(node, false, true, false, GroupPos::Single);
        return node;
    }

    void Select(const std::vector<std::shared_ptr<QuadNode>>& nodes)
    {
        std::vector<std::shared_ptr<view::Entity>> entities;
        for (const auto& node : nodes)
            entities.push_back(adapter().FirstEntity(node->id()));
        adapter().ChangeEntitySelection(true, entities, true, false);
    }

    // Lists the root's direct children in tree order, which also shows where a pasted node was put
    // in.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& child : root()->children())
            names.push_back(child->name());
        return names;
    }

    std::vector<std::string> SelectedNames() const
    {
        std::vector<std::string> names;
        // The selection holds entity ids, not node ids, so each has to be led back to its node
        // before the name can be read.
        for (const auto id : tab->adapter->selection().getSetSelected())
            names.push_back(tab->adapter->FirstNode(id)->name());
        return names;
    }

    std::unique_ptr<Tab> tab;
};

TEST_F(ModelAdapterPasteTest, CopiesAreNumberedAndACutItemKeepsItsName)
{
    auto floor = Show("Floor");
    Select({floor});
    adapter().CopySelectedEntities(false, false);
    adapter().PasteEntities();
    // The clipboard survives a paste. The second one finds "Copy 1 of Floor" in the tree and moves
    // on to 2.
    adapter().PasteEntities();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Floor", "Copy 1 of Floor", "Copy 2 of Floor"}));
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"Copy 2 of Floor"});
    EXPECT_EQ(stack()->text(stack()->count() - 1), "Add Copy 2 of Floor"); // one item: no group

    Select({floor});
    adapter().CopySelectedEntities(true, true);
    // A cut is two calls, copy first and then remove. In the other order there would be no
    // selection left to copy.
    adapter().RemoveSelected(true);
    // The removal has freed the name Floor, so the pasted item takes it unchanged and goes to the
    // end of the children.
    adapter().PasteEntities();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Copy 1 of Floor", "Copy 2 of Floor", "Floor"}));
    EXPECT_TRUE(NodeClipboard::instance().isCutOperation());

    // Pasting makes fresh nodes: the pasted Floor is not the cut one.
    EXPECT_NE(root()->children().back()->id(), floor->id());
}

TEST_F(ModelAdapterPasteTest, ItemsPastedTogetherGetNamesApartFromEachOther)
{
    // Two items of one name: their copies, and the items themselves after a cut.
    auto first = Show("x");
    auto second = Show("x", {0, 5, 0});
    // Occupies number 2 beforehand, so that the numbering has to step over it.
    Show("Copy 2 of x", {0, 10, 0});
    Select({first, second});
    adapter().CopySelectedEntities(false, false);
    adapter().PasteEntities();
    // The first copy takes 1. For the second, 1 is held by its neighbour from the same paste and 2
    // by the tree, so it gets 3.
    EXPECT_EQ(Names(), (std::vector<std::string>{"x", "x", "Copy 2 of x", "Copy 1 of x", "Copy 3 of x"}));
    EXPECT_EQ(stack()->text(stack()->count() - 1), "Paste");
    stack()->undo();
    stack()->redo();
    // Redo has to bring back the names given at first and not work out new ones.
    EXPECT_EQ(Names(), (std::vector<std::string>{"x", "x", "Copy 2 of x", "Copy 1 of x", "Copy 3 of x"}));

    Select({first, second});
    adapter().CopySelectedEntities(true, true);
    adapter().RemoveSelected(true);
    adapter().PasteEntities();
    // With both originals gone the first item keeps "x". The second finds it taken, and as 1, 2
    // and 3 are in use as well, it becomes "Copy 4 of x".
    EXPECT_EQ(Names(), (std::vector<std::string>{"Copy 2 of x", "Copy 1 of x", "Copy 3 of x", "x", "Copy 4 of x"}));
}

TEST_F(ModelAdapterPasteTest, AGroupPastesAsOneUndoStepAndKeepsItsShapeAndHeights)
{
    auto a = Show("A", {0, 0, 2});
    auto b = Show("B", {3, 1, 5});
    auto c = Show("C", {0, -2, 5});
    c->setLocked(true);
    // Node and entity hold separate lock flags, so the test sets both.
    adapter().FirstEntity(c->id())->setLocked(true);
    Select({a, b});
    // The leading false adds C to the selection and keeps A and B.
    adapter().ChangeEntitySelection(false, {adapter().FirstEntity(c->id())}, true, false);
    ASSERT_EQ(adapter().GetNumberSelected(), 3);

    adapter().CopySelectedEntities(false, false); // copies the locked one too
    ASSERT_EQ(NodeClipboard::instance().getClipboard().size(), 3u);
    const int before = stack()->count();
    adapter().PasteEntities();
    ASSERT_EQ(stack()->count(), before + 1);
    EXPECT_EQ(stack()->text(before), "Paste");
    EXPECT_EQ(stack()->command(before)->childCount(), 3);
    ASSERT_EQ(root()->children().size(), 6u);

    std::vector<std::shared_ptr<PhysicalNode>> pasted;
    // Children 0 to 2 are the sources. The copies follow in the order of the selection, so index 3
    // is A's, 4 is B's and 5 is C's.
    for (std::size_t i = 3; i < 6; ++i)
        pasted.push_back(std::dynamic_pointer_cast<PhysicalNode>(root()->children()[i]));
    const math::Vec3 pa = ItemPlacement::CurrentPosition(pasted[0]);
    const math::Vec3 pb = ItemPlacement::CurrentPosition(pasted[1]);
    const math::Vec3 pc = ItemPlacement::CurrentPosition(pasted[2]);
    // Heights are kept as they were, while the plan position may shift for the group as a whole.
    EXPECT_EQ(pa.z, 2.0);
    EXPECT_EQ(pb.z, 5.0);
    EXPECT_EQ(pc.z, 5.0);
    // The distances between the items must survive: B - A is (3, 1), and C lies 2 m below A in y.
    EXPECT_NEAR(pb.x - pa.x, 3.0, 1e-9);
    EXPECT_NEAR(pb.y - pa.y, 1.0, 1e-9);
    EXPECT_NEAR(pc.y - pa.y, -2.0, 1e-9);
    EXPECT_FALSE(pa.x == 0.0 && pa.y == 0.0); // moved off the source
    // The lock is not inherited, so a copy of a locked item can be moved at once.
    EXPECT_FALSE(std::dynamic_pointer_cast<QuadNode>(pasted[2])->locked());
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"Copy 1 of A", "Copy 1 of B", "Copy 1 of C"}));

    stack()->undo();
    EXPECT_EQ(root()->children().size(), 3u);

    // A cut skips the locked item, and the delete leaves it in place.
    Select({a, b});
    adapter().ChangeEntitySelection(false, {adapter().FirstEntity(c->id())}, true, false);
    adapter().CopySelectedEntities(true, true);
    EXPECT_EQ(NodeClipboard::instance().getClipboard().size(), 2u);
}

TEST_F(ModelAdapterPasteTest, PasteIntoAnEmptyAndIntoAFullView)
{
    // Empty: the pasted item lands in the visible plan although its source was far away.
    NodeClipboard::NODE_REC_TYPE record;
    auto far = MakeSurface("Far", {500, 500, 1});
    record.typeName = far->TypeName();
    far->ToPropertyMap(record.properties);
    // A record of an unknown type, put first on purpose: it has to be passed over without stopping
    // the good record behind it.
    NodeClipboard::NODE_REC_TYPE broken{"NoSuchNode", {}, {}};
    NodeClipboard::instance().setClipboard({broken, record}, false);
    // Brings the visible box up to date before it is read for the comparison below.
    tab->plan->viewport().UpdateBoundingBox();
    const math::BBox visible = tab->plan->viewport().boundingBox();
    adapter().PasteEntities();
    ASSERT_EQ(root()->children().size(), 1u);
    auto pasted = std::dynamic_pointer_cast<PhysicalNode>(root()->children().front());
    // Nothing in the tree is called "Far", so the name is used as it is, although the clipboard
    // isn't marked as a cut.
    EXPECT_EQ(pasted->name(), "Far");
    EXPECT_TRUE(ItemPlacement::IsPointInView(ItemPlacement::CurrentPosition(pasted), visible));
    EXPECT_EQ(ItemPlacement::CurrentPosition(pasted).z, 1.0);

    // Full: a small view crowded with items still takes pasted ones inside it.
    Tab small(TestAdapter::Surfaces, 60, 40);
    small.adapter->setPlanViewZoomLevel(100.0); // 500 px/m: 0.12 m x 0.08 m
    // Thirty surfaces in a view this small leave hardly a free spot, so placing the next one can't
    // count on finding a gap.
    for (int i = 0; i < 30; ++i)
        small.adapter->AddDefaultEntity(false);
    small.plan->viewport().UpdateBoundingBox();
    const math::BBox tiny = small.plan->viewport().boundingBox();
    NodeClipboard::instance().setClipboard({record}, false);
    small.adapter->PasteEntities();
    const auto last = std::dynamic_pointer_cast<PhysicalNode>(root()->children().back());
    const math::Vec3 at = ItemPlacement::CurrentPosition(last);
    // Tested before the range, to tell a broken position apart from one that is merely outside.
    EXPECT_TRUE(at.IsFinite());
    EXPECT_TRUE(ItemPlacement::IsPointInView(at, tiny));
}

TEST_F(ModelAdapterPasteTest, DefaultNamesTakeTheFirstFreeNumber)
{
    adapter().AddDefaultEntity(true);
    adapter().AddDefaultEntity(true);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Surface 1", "Surface 2"}));
    stack()->undo();
    stack()->undo();
    // Takes the name "Surface 1" by hand after both undos have freed it, so the default item has
    // to go on to 2.
    Show("Surface 1");
    adapter().AddDefaultEntity(true);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Surface 1", "Surface 2"}));

    EXPECT_EQ(adapter().FindName("Venue root", 0), root()); // the root takes part
    Show("Surface 1");
    // The second argument counts matches from 0. The children are now Surface 1, Surface 2,
    // Surface 1, so match 1 is child 2 and there is no match 2.
    EXPECT_EQ(adapter().FindName("Surface 1", 1), root()->children()[2]);
    EXPECT_FALSE(adapter().FindName("Surface 1", 2));
    EXPECT_EQ(adapter().ItemCount(nullptr), 3);
}

TEST_F(ModelAdapterPasteTest, CopyingNothingEmptiesTheClipboard)
{
    Select({Show("Floor")});
    adapter().CopySelectedEntities(false, false);
    ASSERT_FALSE(NodeClipboard::instance().isEmpty());
    adapter().ChangeEntitySelection(true, {}, true, false);
    // A copy with nothing selected replaces the old content with nothing. If it left the old
    // content, the next paste would bring back an item the user didn't pick.
    adapter().CopySelectedEntities(false, false);
    EXPECT_TRUE(NodeClipboard::instance().isEmpty());
    const int count = stack()->count();
    adapter().PasteEntities();
    EXPECT_EQ(stack()->count(), count);
    EXPECT_EQ(root()->children().size(), 1u);
}

} // namespace

// ---- Redo of a paste ----

// A pasted group undone and redone: the same names come back, with the same places,
// shown in the view, as one step.
TEST_F(ModelAdapterPasteTest, RedoPastesTheGroupAgainWithItsNamesAndPlaces)
{
    auto a = Show("A", {0, 0, 2});
    auto b = Show("B", {3, 1, 5});
    Select({a, b});
    adapter().CopySelectedEntities(false, false);
    adapter().PasteEntities();
    const int index = stack()->index();
    const std::vector<std::string> pastedNames = Names();
    ASSERT_EQ(pastedNames.size(), 4u);
    // The adapter chooses where the group lands, so the places are noted after the paste and serve
    // as the expectation for each redo.
    std::vector<math::Vec3> places;
    for (std::size_t i = 2; i < 4; ++i)
        places.push_back(ItemPlacement::CurrentPosition(std::dynamic_pointer_cast<PhysicalNode>(root()->children()[i])));

    for (int round = 0; round < 2; ++round) {
        stack()->undo();
        EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));
        stack()->redo();
        EXPECT_EQ(stack()->index(), index);
        // Asserted because the loop below indexes the children and would run past the end if a
        // node were missing.
        ASSERT_EQ(Names(), pastedNames);
        for (std::size_t i = 2; i < 4; ++i) {
            const auto node = std::dynamic_pointer_cast<PhysicalNode>(root()->children()[i]);
            SCOPED_TRACE(node->name());
            const math::Vec3 at = ItemPlacement::CurrentPosition(node);
            EXPECT_NEAR((at - places[i - 2]).Length(), 0.0, 1e-9);
            // Node and entity are both looked up again in each round, so the test doesn't assume
            // that a redo reuses the same objects.
            const auto shown = adapter().FirstEntity(node->id());
            ASSERT_TRUE(shown) << "no entity in the view";
            EXPECT_NEAR((shown->transform().TransformPoint(math::Vec3()) - node->transform().TransformPoint(math::Vec3()))
                            .Length(),
                        0.0, 1e-9);
        }
    }
}
