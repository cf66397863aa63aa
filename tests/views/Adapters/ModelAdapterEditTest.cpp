// Generic undoable property edits through the adapter's tables and the real command
// processor.

#include "ModelAdapterTestSupport.h"

#include "src/views/Tabs/BaseComponents/EntitySelectionData.h"
#include "support/AllEditorsPanel.h"
#include "support/LogCapture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace orvale;
using namespace orvale::adapter_test;
using GroupPos = ModelAdapter::GroupPos;
using Field = PropertyFieldId::FieldId;

namespace {

// Shows one surface in an adapter and keeps hold of both sides of it, the node in the project and
// the entity in the view, so that a test can check that an edit reaches the two together.
class ModelAdapterEditTest : public AdapterFixture
{
protected:
    void SetUp() override
    {
        AdapterFixture::SetUp();
        tab = std::make_unique<Tab>(TestAdapter::Surfaces);
        tab->list->setBoundProperties(&panel); // the list shows model values only with a panel
        node = MakeSurface("Floor");
        // Starts opaque, so that the transparency case, which sets true, is a real change and its
        // undo can be told from its redo.
        node->setTransparent(false);
        tab->adapter->AddNode(node, false, true, false, GroupPos::Single);
        entity = std::dynamic_pointer_cast<view::QuadEntity>(tab->adapter->FirstEntity(node->id()));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // entity without checking it.
        ASSERT_TRUE(entity);
    }

    void TearDown() override
    {
        // The tab is a member of this class and would otherwise outlive the base fixture's
        // TearDown.
        tab.reset();
        AdapterFixture::TearDown();
    }

    // The name as the list shows it, which can differ from the name in the node after a direct
    // edit.
    QString ListedName() const { return tab->list->findRowData(static_cast<unsigned long long>(node->id()))->name(); }

    // Declared before the tab, so it is destroyed after the list that is bound to it.
    test::AllEditorsPanel panel;
    std::unique_ptr<Tab> tab;
    std::shared_ptr<QuadNode> node;
    std::shared_ptr<view::QuadEntity> entity;
};

// One field (the lock last: a locked surface refuses the others): the edit with the new value, and whether entity and node hold the new or
// the old value.
struct FieldCase
{
    const char* what;
    std::function<void(TestAdapter&, std::shared_ptr<Node>, bool record)> edit;
    // Both checks return true for the new value. The tests read false as the old value, so a case
    // must set something other than what the surface starts with.
    std::function<bool(const view::QuadEntity&)> entityNew;
    std::function<bool(const QuadNode&)> nodeNew;
    // The text carries the name from before the edit, so renaming to "Stage" still reads "Modify
    // Floor name".
    QString undoText;
};

const std::vector<FieldCase>& Cases()
{
    // Built once and shared by the tests. The functions get adapter and node as arguments and
    // capture nothing, so they stay valid when a fixture is gone.
    static const std::vector<FieldCase> cases = {
        {"listener height",
         [](TestAdapter& a, std::shared_ptr<Node> n, bool r) { a.SetValue(n, PropertyFieldId::Quad_ListenerHeight, 2.5, r); },
         [](const view::QuadEntity& e) { return e.listenerHeight() == 2.5; },
         [](const QuadNode& n) { return n.listenerHeight() == 2.5; }, "Modify Floor listener"},
        {"visibility",
         [](TestAdapter& a, std::shared_ptr<Node> n, bool r) { a.ModifyVisibility(n, PropertyFieldId::Entity_Visibility, false, r); },
         [](const view::QuadEntity& e) { return !e.visible(); }, [](const QuadNode& n) { return !n.visible(); },
         "Modify Floor visible"},
        {"transparency",
         [](TestAdapter& a, std::shared_ptr<Node> n, bool r) { a.SetBool(n, PropertyFieldId::Entity_Transparency, true, r); },
         [](const view::QuadEntity& e) { return e.transparent(); }, [](const QuadNode& n) { return n.transparent(); },
         "Modify Floor transparent"},
        {"colour",
         [](TestAdapter& a, std::shared_ptr<Node> n, bool r) { a.SetColor(n, PropertyFieldId::Entity_Color, QColor("#00ff00"), r); },
         [](const view::QuadEntity& e) { return e.color() == QColor("#00ff00"); },
         [](const QuadNode& n) { return n.color() == QColor("#00ff00"); }, "Modify Floor color"},
        {"name", [](TestAdapter& a, std::shared_ptr<Node> n, bool r) { a.SetString(n, PropertyFieldId::Entity_Name, "Stage", r); },
         [](const view::QuadEntity& e) { return e.name() == "Stage"; }, [](const QuadNode& n) { return n.name() == "Stage"; },
         "Modify Floor name"},
        {"lock", [](TestAdapter& a, std::shared_ptr<Node> n, bool r) { a.SetBool(n, PropertyFieldId::Entity_Lock, true, r); },
         [](const view::QuadEntity& e) { return e.locked(); }, [](const QuadNode& n) { return n.locked(); },
         "Modify Floor lock"},
    };
    return cases;
}

TEST_F(ModelAdapterEditTest, RecordedEditsUndoAndRedoAsOneStepEach)
{
    for (const FieldCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        // The index moves where count() would not. After the first case it is back at 0 with one
        // undone command left; the next push replaces that command, so count() stays 1 while the
        // index goes from 0 to 1.
        const int count = stack()->index(); // a push drops the undone edit before it
        c.edit(*tab->adapter, node, true);
        ASSERT_EQ(stack()->index(), count + 1);
        EXPECT_EQ(stack()->text(count), c.undoText);
        EXPECT_TRUE(c.entityNew(*entity));
        EXPECT_TRUE(c.nodeNew(*node));
        stack()->undo();
        EXPECT_FALSE(c.entityNew(*entity));
        EXPECT_FALSE(c.nodeNew(*node));
        stack()->redo();
        EXPECT_TRUE(c.entityNew(*entity));
        EXPECT_TRUE(c.nodeNew(*node));
        // Puts the surface back for the next case, whose undo text expects the name "Floor" again.
        stack()->undo();
    }
}

TEST_F(ModelAdapterEditTest, DirectEditsChangeEntityAndNodeButNotThePanel)
{
    // Nothing is undone here, so the edits pile up on the same surface. This is why the lock has
    // to come last.
    for (const FieldCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        // A new spy for each case, so the count of 1 belongs to that edit alone.
        QSignalSpy changed(tab->adapter, &ModelAdapter::entitiesChanged);
        c.edit(*tab->adapter, node, false);
        EXPECT_TRUE(c.entityNew(*entity));
        EXPECT_TRUE(c.nodeNew(*node));
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(stack()->count(), 0);
    }
    EXPECT_EQ(ListedName(), "Floor"); // the direct path leaves the list alone
}

TEST_F(ModelAdapterEditTest, TheCommandWritesThePanelOnDoAndUndo)
{
    tab->adapter->SetString(node, PropertyFieldId::Entity_Name, "Stage", true);
    EXPECT_EQ(ListedName(), "Stage");
    stack()->undo();
    EXPECT_EQ(ListedName(), "Floor");
}

TEST_F(ModelAdapterEditTest, ALockedSurfaceTakesOnlyTheLockAndUnknownFieldsAreRefused)
{
    tab->adapter->SetBool(node, PropertyFieldId::Entity_Lock, true, true);
    // The lock itself was recorded, so the count is 1 here. Both height edits, recorded and
    // direct, must leave it there and the height at 1.2.
    const int count = stack()->count();
    tab->adapter->SetValue(node, PropertyFieldId::Quad_ListenerHeight, 3.0, true);
    tab->adapter->SetValue(node, PropertyFieldId::Quad_ListenerHeight, 3.0, false);
    EXPECT_EQ(stack()->count(), count);
    EXPECT_EQ(node->listenerHeight(), 1.2);
    // Unlocking is accepted while locked. It also has to come before the refusals below, so that
    // these come from the field or the node and not from the lock.
    tab->adapter->SetBool(node, PropertyFieldId::Entity_Lock, false, true);
    EXPECT_FALSE(node->locked());

    struct Refusal
    {
        std::function<void()> edit;
        const char* message;
    };
    // The first two name a field that the generic edit does not handle; the last two pass a node
    // the adapter has no entity for, one never added and one null.
    const Refusal refusals[] = {
        {[&] { tab->adapter->SetIntValue(node, PropertyFieldId::Spl_Res, 2, true); }, "Unknown field id in process generic value"},
        {[&] { tab->adapter->SetValue(node, PropertyFieldId::None, 2.0, true); }, "Unknown field id in process generic value"},
        {[&] { tab->adapter->SetValue(MakeSurface("unshown"), PropertyFieldId::Quad_ListenerHeight, 2.0, true); },
         "Mismatched entity in model adapter set value"},
        {[&] { tab->adapter->SetValue(nullptr, PropertyFieldId::Quad_ListenerHeight, 2.0, true); },
         "Mismatched entity in model adapter set value"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.message);
        // Made anew for each case, because two cases share each message and an earlier one must
        // not satisfy a later check.
        test::LogCapture log;
        const int before = stack()->count();
        r.edit();
        EXPECT_EQ(stack()->count(), before);
        EXPECT_TRUE(log.contains(r.message));
    }
}

TEST_F(ModelAdapterEditTest, QuadEntityFromNodeCopiesEveryField)
{
    auto quad = MakeSurface("Q", {3, 4, 5});
    // The lock is set to true and the other flags to false, so a lock mixed up with one of them
    // would show.
    quad->setLocked(true);
    quad->setVisible(false);
    quad->setTransparent(false);
    quad->setListenerHeightEnabled(false);
    auto made = std::dynamic_pointer_cast<view::QuadEntity>(ModelAdapter::CreateQuadEntityFromNode(quad));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name(), "Q");
    EXPECT_EQ(made->p2(), quad->p2());
    EXPECT_EQ(made->listenerHeight(), 1.2);
    EXPECT_FALSE(made->listenerHeightEnabled());
    EXPECT_TRUE(made->locked());
    EXPECT_FALSE(made->visible());
    EXPECT_FALSE(made->transparent());
    EXPECT_EQ(made->color(), QColor("#336699"));
    // Moving the origin by the transform gives its translation, the position the surface was made
    // with.
    EXPECT_EQ(made->transform().TransformPoint(math::Vec3()), math::Vec3(3, 4, 5));
    // A node of another class and a null node both give an empty pointer, not an exception.
    EXPECT_FALSE(ModelAdapter::CreateQuadEntityFromNode(MakeItem("I")));
    EXPECT_FALSE(ModelAdapter::CreateQuadEntityFromNode(nullptr));
}

} // namespace
