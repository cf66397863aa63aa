// The frame of the editing adapters: node life with undo groups, the selection kept in
// step between views and entity list, an open panel edit on a view gesture, loading and
// cleaning with two cross-connected adapters, theme, toolbar and zoom pairing.

#include "ModelAdapterTestSupport.h"

#include "src/views/Adapters/AssociationManager.h"
#include "src/views/Adapters/ItemPlacement.h"
#include "src/views/GridControl/LineEditPropertyImpl.h"
#include "src/views/GridControl/MyLineEdit.h"
#include "src/views/Render/GridEntity.h"
#include "src/views/Render/SelectionBoxEntity.h"
#include "support/AllEditorsPanel.h"
#include "support/LogCapture.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvale;
using namespace orvale::adapter_test;
using GroupPos = ModelAdapter::GroupPos;

namespace {

// Offers the tree as a list of names. The tests build their own Tab, because some must change
// project settings or fill the tree before the adapter exists.
class ModelAdapterTest : public AdapterFixture
{
protected:
    std::shared_ptr<Node> root() const { return ProjectDefinition::instance()->venue()->root(); }

    // Names of the venue's nodes below the root, in pre-order.
    std::vector<std::string> TreeNames() const
    {
        std::vector<std::string> names;
        // Walks the whole tree and not just the top level. The root is left out by identity, so a
        // node that shares its name would still be listed.
        for (TreeIterT<Node> it(root()); !it.AtEnd(); ++it)
            if (*it != root())
                names.push_back((*it)->name());
        return names;
    }
};

// Turns nodes into the entities shown for them now, in the same order. A removed and restored node
// has a new entity, so call it again after an undo or redo. A node that isn't shown gives a null
// entry.
std::vector<std::shared_ptr<view::Entity>> Entities(const TestAdapter& adapter,
                                                    const std::vector<std::shared_ptr<Node>>& nodes)
{
    std::vector<std::shared_ptr<view::Entity>> entities;
    for (const auto& node : nodes)
        entities.push_back(adapter.FirstEntity(node->id()));
    return entities;
}

TEST_F(ModelAdapterTest, AddRemoveAndUndoInGroups)
{
    Tab tab(TestAdapter::Surfaces);
    TestAdapter& adapter = *tab.adapter;
    // Watches the signal the other tab reloads on. Its count tells whether a group reports once or
    // once per item.
    QSignalSpy changed(&adapter, &ModelAdapter::entitiesChanged);

    const std::vector<std::shared_ptr<Node>> nodes = {MakeSurface("A"), MakeSurface("B"), MakeSurface("C")};
    // The first true records each addition and the third selects the item. Being Single, they make
    // three undo steps and three signals.
    for (const auto& node : nodes)
        adapter.AddNode(node, true, true, true, GroupPos::Single);
    EXPECT_EQ(stack()->count(), 3);
    EXPECT_EQ(stack()->text(0), "Add A");
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(TreeNames(), (std::vector<std::string>{"A", "B", "C"}));
    // Each surface is in both views, with its listener-plane adorner in the side view
    // only, a list row, and the last one added is the selection.
    EXPECT_EQ(CountIn<view::QuadEntity>(*tab.plan), 3);
    EXPECT_EQ(CountIn<view::QuadEntity>(*tab.side), 3);
    EXPECT_EQ(CountIn<view::ListenerPlaneAdorner>(*tab.side), 3);
    EXPECT_EQ(CountIn<view::ListenerPlaneAdorner>(*tab.plan), 0);
    EXPECT_EQ(tab.list->rowCount(), 3);
    // Each selecting addition replaces the selection, so one id remains and not three.
    EXPECT_EQ(adapter.selection().getSetSelected(),
              std::vector<std::uint64_t>{adapter.FirstEntity(nodes[2]->id())->id()});

    stack()->undo(); // the addition of C
    EXPECT_EQ(TreeNames(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(CountIn<view::QuadEntity>(*tab.plan), 2);
    EXPECT_EQ(CountIn<view::ListenerPlaneAdorner>(*tab.side), 2);
    EXPECT_EQ(CountIn<view::QuadAdornerEntity>(*tab.plan), 0);
    EXPECT_EQ(tab.list->rowCount(), 2);
    // The selection doesn't fall back to B when the selected item goes away.
    EXPECT_EQ(adapter.GetNumberSelected(), 0);
    stack()->redo(); // comes back selected, with a new entity
    EXPECT_EQ(CountIn<view::QuadEntity>(*tab.plan), 3);
    EXPECT_TRUE(adapter.FirstEntity(nodes[2]->id())->selected());
    // The selection adorners are rebuilt along with the entity, one in each view.
    EXPECT_EQ(CountIn<view::QuadAdornerEntity>(*tab.plan), 1);
    EXPECT_EQ(CountIn<view::QuadAdornerEntity>(*tab.side), 1);

    // Deleting three: one undo step of three commands; the signal once each way.
    adapter.ChangeEntitySelection(true, Entities(adapter, nodes), true, false);
    ASSERT_EQ(adapter.GetNumberSelected(), 3);
    // Resets the count, so that one signal for the whole delete can be told from one per command.
    changed.clear();
    adapter.RemoveSelected(true);
    EXPECT_EQ(stack()->count(), 4);
    EXPECT_EQ(stack()->text(3), "Delete");
    EXPECT_EQ(stack()->command(3)->childCount(), 3);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(TreeNames().empty());
    EXPECT_EQ(CountIn<view::QuadEntity>(*tab.plan) + CountIn<view::QuadEntity>(*tab.side), 0);
    EXPECT_EQ(CountIn<view::ListenerPlaneAdorner>(*tab.side), 0);
    EXPECT_EQ(CountIn<view::QuadAdornerEntity>(*tab.plan), 0);
    EXPECT_EQ(tab.list->rowCount(), 0);
    // The lists of live entities and adorners must be empty as well. A leftover there would stand
    // for something no view shows any more.
    EXPECT_TRUE(adapter.associations().entities().empty());
    EXPECT_TRUE(adapter.associations().adorners().empty());

    changed.clear();
    stack()->undo();
    // Undoing the group also reports once, though it puts three nodes back.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(TreeNames().size(), 3u);
    EXPECT_EQ(CountIn<view::QuadEntity>(*tab.plan), 3);
    EXPECT_EQ(tab.list->rowCount(), 3);

    // Nothing selected: no group, nothing recorded.
    adapter.ChangeEntitySelection(true, {}, true, false);
    const int count = stack()->count();
    adapter.RemoveSelected(true);
    // An empty group on the stack would be an undo step that does nothing.
    EXPECT_EQ(stack()->count(), count);
}

TEST_F(ModelAdapterTest, LockedItemsStayOnDeleteAndComeBackLockedAfterAForcedRemoval)
{
    Tab tab(TestAdapter::Surfaces);
    TestAdapter& adapter = *tab.adapter;
    auto free = MakeSurface("Free");
    auto locked = MakeSurface("Locked");
    adapter.AddNode(free, false, true, false, GroupPos::Single);
    adapter.AddNode(locked, false, true, false, GroupPos::Single);
    // The lock is set on the node and on its entity, since each keeps its own flag and the test
    // reads both later.
    locked->setLocked(true);
    adapter.FirstEntity(locked->id())->setLocked(true);

    // A delete of both leaves the locked one in place (the list selection does not look
    // at locks).
    adapter.ChangeEntitySelection(true, Entities(adapter, {free, locked}), true, false);
    adapter.RemoveSelected(true);
    // The delete goes on past the locked item: Free is removed and recorded, Locked isn't touched.
    EXPECT_EQ(TreeNames(), std::vector<std::string>{"Locked"});
    stack()->undo();

    // With only the locked one selected nothing changes: no step, and the undone
    // delete can still be redone.
    adapter.ChangeEntitySelection(true, Entities(adapter, {locked}), true, false);
    adapter.RemoveSelected(true);
    // The count stays 1, from the undone delete. Had anything been pushed here, it would have
    // thrown that delete away and the redo below would fail.
    EXPECT_EQ(stack()->count(), 1);
    ASSERT_TRUE(stack()->canRedo());
    stack()->redo();
    EXPECT_EQ(TreeNames(), std::vector<std::string>{"Locked"});
    stack()->undo();

    // A forced removal unlocks it; undo locks it again, and redo removes it again.
    adapter.RemoveNodeFromScene(locked, true, true, true, GroupPos::Single);
    EXPECT_EQ(TreeNames(), std::vector<std::string>{"Free"});
    EXPECT_FALSE(locked->locked());
    // Two rounds, because the lock has to be restored by each undo and lifted again by each redo,
    // not just the first time.
    for (int round = 0; round < 2; ++round) {
        stack()->undo();
        EXPECT_TRUE(locked->locked());
        // The entity is looked up again after the undo, as the removal took the earlier one out of
        // the records.
        EXPECT_TRUE(adapter.FirstEntity(locked->id())->locked());
        EXPECT_EQ(TreeNames().size(), 2u);
        stack()->redo();
        EXPECT_EQ(TreeNames(), std::vector<std::string>{"Free"}) << round;
        EXPECT_FALSE(adapter.FirstEntity(locked->id())) << round;
    }
}

TEST_F(ModelAdapterTest, ANodeWithoutEntityIsInTheTreeButNotShown)
{
    Tab tab(TestAdapter::Surfaces);
    // Made before the additions, so that it is there to catch the message checked further down.
    test::LogCapture log;
    tab.adapter->failEntityCreation = true;
    auto node = MakeSurface("Ghost");
    tab.adapter->AddNode(node, false, true, true, GroupPos::Single);
    EXPECT_EQ(TreeNames(), std::vector<std::string>{"Ghost"});
    EXPECT_EQ(CountIn<view::QuadEntity>(*tab.plan), 0);
    EXPECT_EQ(tab.adapter->GetNumberSelected(), 0);
    // The node still takes part in placing items, although no view shows it, so new items are
    // placed with it in mind.
    EXPECT_FALSE(tab.adapter->itemPlacement()->GetItems(node).empty());

    tab.adapter->failEntityCreation = false;
    auto shown = MakeSurface("Shown");
    tab.adapter->AddNode(shown, false, true, false, GroupPos::Single);
    // Adding a node that is already shown is reported in the log and leaves the one entity in the
    // view.
    tab.adapter->AddNode(shown, false, false, false, GroupPos::Single);
    EXPECT_TRUE(log.contains("Node double added"));
    EXPECT_EQ(CountIn<view::QuadEntity>(*tab.plan), 1);
}

TEST_F(ModelAdapterTest, SelectionStaysInStepBetweenViewsAndEntityList)
{
    Tab tab(TestAdapter::Surfaces);
    TestAdapter& adapter = *tab.adapter;
    const std::vector<std::shared_ptr<Node>> nodes = {MakeSurface("A"), MakeSurface("B"), MakeSurface("C")};
    for (const auto& node : nodes)
        adapter.AddNode(node, false, true, false, GroupPos::Single);
    const auto entities = Entities(adapter, nodes);
    // Finds the row by node id and asks the list's own selection model, so it reports what the
    // list shows and not what the adapter believes.
    auto rowSelected = [&](int i) {
        return tab.list->selectionModel()->isRowSelected(tab.list->findRowIndex(nodes[i]->id()), QModelIndex());
    };

    // A click in the plan view: entity flag, adorners in both views, selection set,
    // list row and panel all follow.
    adapter.ProcessMouseAction(Action(view::EntityPress, tab.plan, entities[0]));
    adapter.ProcessMouseAction(Action(view::EntityRelease, tab.plan, entities[0]));
    EXPECT_TRUE(entities[0]->selected());
    EXPECT_EQ(CountIn<view::QuadAdornerEntity>(*tab.plan), 1);
    EXPECT_EQ(CountIn<view::QuadAdornerEntity>(*tab.side), 1);
    EXPECT_TRUE(rowSelected(0));
    // One entry for press and release together: the release finds the item already selected alone
    // and doesn't fill the panel again.
    EXPECT_EQ(adapter.fills, std::vector<unsigned long long>{entities[0]->id()});

    // A Control click adds B: two selected, no panel fill, both rows selected.
    adapter.ProcessMouseAction(Action(view::EntityPress, tab.side, entities[1], true));
    EXPECT_EQ(adapter.GetNumberSelected(), 2);
    EXPECT_TRUE(rowSelected(0));
    EXPECT_TRUE(rowSelected(1));
    // The panel shows one item at a time, so the count stays at the one fill made for A.
    EXPECT_EQ(adapter.fills.size(), 1u);
    // A press also makes its view the current one, which later decides where keyboard actions go.
    EXPECT_EQ(adapter.currentView(), tab.side);
    EXPECT_EQ(CountIn<view::QuadAdornerEntity>(*tab.plan), 2);

    // The same selection again changes nothing; naming an entity twice toggles twice.
    const auto before = adapter.selection().getSetSelected();
    // C is toggled on and off again within one call, so the net change is nothing.
    adapter.ChangeEntitySelection(false, {entities[2], entities[2]}, true, true);
    EXPECT_EQ(adapter.selection().getSetSelected(), before);
    EXPECT_FALSE(entities[2]->selected());

    // A selection made in the list reaches the views but is not written back (the
    // list still shows what it showed).
    adapter.onItemsSelected({nodes[2]->id()});
    // The slot is called directly here, without a click on the row, so the list keeps its old
    // rows. Had the adapter written the selection back, row 2 would be selected.
    EXPECT_TRUE(rowSelected(0));
    EXPECT_FALSE(rowSelected(2));
    // The list speaks in node ids and the selection in entity ids, so the adapter has to translate
    // between them.
    EXPECT_EQ(adapter.selection().getSetSelected(), std::vector<std::uint64_t>{entities[2]->id()});
    EXPECT_TRUE(entities[2]->selected());
    EXPECT_FALSE(entities[0]->selected());
    EXPECT_EQ(CountIn<view::QuadAdornerEntity>(*tab.plan), 1);
    EXPECT_EQ(adapter.fills.back(), entities[2]->id());

    // Select all skips what may not be selected (locked); an empty clearing selection
    // deselects everything and clears the list.
    entities[1]->setLocked(true);
    adapter.SelectAll();
    // A and C. The lock on B's entity is enough to keep it out.
    EXPECT_EQ(adapter.GetNumberSelected(), 2);
    EXPECT_FALSE(entities[1]->selected());
    EXPECT_TRUE(rowSelected(0));
    EXPECT_FALSE(rowSelected(1));
    const std::size_t fills = adapter.fills.size();
    adapter.ChangeEntitySelection(true, {}, true, true);
    EXPECT_EQ(adapter.GetNumberSelected(), 0);
    EXPECT_TRUE(tab.list->selectedItems().isEmpty());
    EXPECT_EQ(CountIn<view::QuadAdornerEntity>(*tab.plan) + CountIn<view::QuadAdornerEntity>(*tab.side), 0);
    // Listener planes belong to the surface and selection adorners to the selection. Clearing the
    // selection must take away the second kind alone.
    EXPECT_EQ(CountIn<view::ListenerPlaneAdorner>(*tab.side), 3); // the Added adorners stay
    // With nothing selected there is no item to fill the panel with, so no fill is logged.
    EXPECT_EQ(adapter.fills.size(), fills);

    EXPECT_FALSE(adapter.ToggleSelected(nullptr));
    // The result tells whether the entity was selected before the call: false for the first toggle
    // and true for the second.
    EXPECT_FALSE(adapter.ToggleSelected(entities[0]));
    EXPECT_TRUE(adapter.ToggleSelected(entities[0]));
}

TEST_F(ModelAdapterTest, ViewGestureCommitsAnOpenPanelEditToTheEntitySelectedBefore)
{
    Tab tab(TestAdapter::Surfaces);
    TestAdapter& adapter = *tab.adapter;
    // Keyboard focus needs a real, active window, so the list and the panel are put into one here.
    QWidget window;
    test::AllEditorsPanel panel;
    tab.list->setBoundProperties(&panel);
    auto* layout = new QHBoxLayout(&window);
    // Adding a widget to the layout makes the window its parent, which is why ownership has to be
    // handed back at the end.
    layout->addWidget(tab.list);
    layout->addWidget(panel.getWidget());
    // The panel owns its frame and the tab its list: both leave the window first.
    struct Detach
    {
        QWidget* frame;
        QWidget* list;
        QWidget* page;
        // Locals are destroyed in reverse order, so this runs before the window goes. The window
        // would otherwise delete both widgets as its children, and their owners would delete them
        // again. Being a destructor, it also runs when an ASSERT leaves the test early.
        ~Detach()
        {
            frame->setParent(nullptr);
            list->setParent(page);
        }
    } detach{panel.getWidget(), tab.list, tab.page.get()};
    window.resize(900, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    // Without an active window the editor can't take the focus, and the rest of the test would
    // mean nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    auto a = MakeSurface("A");
    auto b = MakeSurface("B");
    adapter.AddNode(a, false, true, false, GroupPos::Single);
    adapter.AddNode(b, false, true, false, GroupPos::Single);
    adapter.ProcessMouseAction(Action(view::EntityPress, tab.plan, adapter.FirstEntity(a->id())));
    adapter.ProcessMouseAction(Action(view::EntityRelease, tab.plan, adapter.FirstEntity(a->id())));
    ASSERT_EQ(tab.list->activeId(), a->id());

    auto* edit = qobject_cast<LineEditPropertyImpl*>(panel.findProperty("Quad_P0X")->getWidget());
    edit->setBoundPropertyFocus(true);
    ASSERT_TRUE(edit->boundPropertyFocus());
    // Types without Enter, so the edit is still open when the mouse press comes.
    QTest::keyClicks(edit->getLineEditRef(), "5");
    // Empties the log, so its first entry below is the one caused by the press.
    adapter.changes.clear();

    // The edit reaches the adapter for A while A is still the selection.
    std::vector<std::uint64_t> selectedAtCommit;
    const auto entityA = adapter.FirstEntity(a->id());
    // Notes how many changes had arrived when A's selected flag changed. That turns the order of
    // commit and deselection into a number that can be checked.
    QObject::connect(entityA.get(), &view::Entity::selectedChanged, &window, [&] {
        selectedAtCommit.push_back(adapter.changes.size());
    });
    // The press on B has to commit the open edit before it touches the selection. If it came
    // later, the value typed for A could be written to B.
    adapter.ProcessMouseAction(Action(view::EntityPress, tab.plan, adapter.FirstEntity(b->id())));
    ASSERT_FALSE(adapter.changes.empty());
    EXPECT_EQ(adapter.changes.front().id, a->id());
    EXPECT_EQ(adapter.changes.front().name, "Quad_P0X");
    ASSERT_EQ(selectedAtCommit.size(), 1u);
    // If the commit came first, both numbers agree, 1 and 1 for a single change. Deselecting first
    // would have noted 0.
    EXPECT_EQ(selectedAtCommit.front(), adapter.changes.size()); // deselected after the commit
    EXPECT_EQ(tab.list->activeId(), b->id());
    EXPECT_EQ(adapter.fills.back(), adapter.FirstEntity(b->id())->id());
}

TEST_F(ModelAdapterTest, AddingTheDefaultItemPlacesItInTheVisiblePlan)
{
    Tab tab(TestAdapter::Surfaces);
    TestAdapter& adapter = *tab.adapter;
    // Goes through the toolbar event, the way a click arrives, and names the button by its field
    // id string.
    adapter.onBoundPropertyChanged(BoundPropertyEvent::ValueChanged,
                                   PropertyFieldId::ItemString(PropertyFieldId::Toolbar_AddEntity), true);
    adapter.onBoundPropertyChanged(BoundPropertyEvent::ValueChanged,
                                   PropertyFieldId::ItemString(PropertyFieldId::Toolbar_AddEntity), true);
    ASSERT_EQ(root()->children().size(), 2u);
    auto first = std::dynamic_pointer_cast<PhysicalNode>(root()->children()[0]);
    auto second = std::dynamic_pointer_cast<PhysicalNode>(root()->children()[1]);
    EXPECT_EQ(ItemPlacement::CurrentPosition(first), math::Vec3(1.0, 0.0, 0.0));
    // The second item lands 3 m further in x and 2 m in y, so that it doesn't hide the first.
    EXPECT_EQ(ItemPlacement::CurrentPosition(second), math::Vec3(4.0, 2.0, 0.0));
    EXPECT_EQ(stack()->count(), 2);
    // Both additions are recorded, but the selection moves on to the newest item.
    EXPECT_EQ(adapter.GetNumberSelected(), 1);
    EXPECT_TRUE(adapter.FirstEntity(second->id())->selected());
}

// As the main window wires them: each adapter reloads the other's items read-only
// when the other reports entitiesChanged.
class TwoTabsTest : public ModelAdapterTest
{
protected:
    // Builds a venue tab and a speaker tab over the same project and joins them in both
    // directions.
    void SetUp() override
    {
        ModelAdapterTest::SetUp();
        venue = std::make_unique<Tab>(TestAdapter::Surfaces);
        speakers = std::make_unique<Tab>(TestAdapter::Items);
        // The two connections form a circle, so ReloadOther must not emit entitiesChanged itself,
        // or the tabs would reload each other without end. The receiving adapter is the context
        // object, so the connection ends when it is destroyed.
        QObject::connect(venue->adapter, &ModelAdapter::entitiesChanged, speakers->adapter,
                         [this] { speakers->adapter->ReloadOther(); });
        QObject::connect(speakers->adapter, &ModelAdapter::entitiesChanged, venue->adapter,
                         [this] { venue->adapter->ReloadOther(); });
    }

    void TearDown() override
    {
        speakers.reset();
        venue.reset();
        ModelAdapterTest::TearDown();
    }

    // Writes a project file without going through an adapter: the nodes are put straight into an
    // empty tree and saved. The tree is emptied again, so what a test sees later can come from
    // loading alone.
    void SaveProject(const QString& file, const std::vector<std::shared_ptr<Node>>& nodes)
    {
        project_test::EmptyVenue();
        for (const auto& node : nodes)
            root()->AddChild(node);
        // An ASSERT in a helper leaves the helper and not the test. After a failed save the test
        // goes on, with the failure already noted.
        ASSERT_TRUE(document()->Save(path(file)));
        project_test::EmptyVenue();
    }

    // The document has to be loaded first, since LoadVenue reads the tree. Both adapters need the
    // call, as each keeps records and views of its own.
    void Open(const QString& file)
    {
        ASSERT_TRUE(document()->Load(path(file)));
        venue->adapter->LoadVenue();
        speakers->adapter->LoadVenue();
    }

    // Every node below the root is shown once by each adapter, and each lists its own.
    void ExpectShowsTree(const char* where)
    {
        // Puts the caller's label on failures, because this check runs several times in one test.
        SCOPED_TRACE(where);
        int surfaces = 0, items = 0;
        for (const auto& node : root()->children()) {
            const bool surface = std::dynamic_pointer_cast<QuadNode>(node) != nullptr;
            (surface ? surfaces : items) += 1;
            for (Tab* tab : {venue.get(), speakers.get()}) {
                // Exactly one entity: 0 would mean the node isn't shown, 2 that it was loaded on
                // top of itself.
                EXPECT_EQ(tab->adapter->associations().GetAssociated<view::Entity>(node->id()).size(), 1u)
                    << node->name();
                // A tab shows the other's nodes in its views but gives them no list row.
                const bool own = tab->adapter->IsOwn(node);
                EXPECT_EQ(tab->list->findRowIndex(node->id()) >= 0, own) << node->name();
            }
        }
        for (Tab* tab : {venue.get(), speakers.get()}) {
            // The loop above walks the current tree and can't notice entities left over from an
            // earlier project. These totals can, as they count what the views really hold.
            EXPECT_EQ(CountIn<view::QuadEntity>(*tab->plan), surfaces);
            EXPECT_EQ(CountIn<TestItemEntity>(*tab->plan), items);
            EXPECT_EQ(CountIn<view::ListenerPlaneAdorner>(*tab->side), surfaces);
            EXPECT_EQ(static_cast<int>(tab->adapter->associations().nodes().size()), surfaces + items);
        }
    }

    std::unique_ptr<Tab> venue;
    std::unique_ptr<Tab> speakers;
};

TEST_F(TwoTabsTest, OpeningProjectBOverProjectAKeepsBsTreeIntact)
{
    SaveProject("A.at", {MakeSurface("Stage A"), MakeItem("Array A", {1, 2, 3}), MakeSurface("Floor A")});
    // B has two surfaces and two items where A had two and one. A leftover from A would change the
    // totals.
    SaveProject("B.at", {MakeSurface("Stage B"), MakeSurface("Balcony B"), MakeItem("Array B1", {4, 5, 6}),
                         MakeItem("Array B2", {-4, 5, 6})});

    Open("A.at");
    EXPECT_EQ(TreeNames(), (std::vector<std::string>{"Stage A", "Array A", "Floor A"}));
    ExpectShowsTree("A open");

    Open("B.at");
    EXPECT_EQ(TreeNames(), (std::vector<std::string>{"Stage B", "Balcony B", "Array B1", "Array B2"}));
    ExpectShowsTree("B open over A");
    // Loading isn't an edit. A step left from A would act on nodes that are no longer in the tree.
    EXPECT_EQ(stack()->count(), 0);

    // An edit in one tab reloads the other's read-only copy.
    venue->adapter->AddNode(MakeSurface("Extra"), true, true, false, GroupPos::Single);
    // No reload is called here. The speaker tab follows through the signal set up in the fixture,
    // and it does so again after the undo.
    ExpectShowsTree("after adding a surface");
    stack()->undo();
    ExpectShowsTree("after undoing it");
}

TEST_F(TwoTabsTest, DeletingWithTheLastSelectedItemLockedReloadsTheOtherTab)
{
    auto a = MakeSurface("A");
    auto b = MakeSurface("B", {0, 5, 0});
    venue->adapter->AddNode(a, false, true, false, GroupPos::Single);
    venue->adapter->AddNode(b, false, true, false, GroupPos::Single);
    // Brings both surfaces into the speaker tab by hand, so the reload after the delete has
    // something to take away.
    speakers->adapter->ReloadOther();
    venue->adapter->ChangeEntitySelection(true, Entities(*venue->adapter, {a, b}), true, false);
    // B, the last of the selection, is locked from its row after it was selected.
    b->setLocked(true);
    // Locked after the selection was made, so B is still part of it, and last in it, when the
    // delete runs.
    venue->adapter->FirstEntity(b->id())->setLocked(true);

    // The item that would close the group is skipped. The group must still be finished and the
    // signal sent, or the speaker tab would go on showing A.
    venue->adapter->RemoveSelected(true);
    EXPECT_EQ(TreeNames(), std::vector<std::string>{"B"});
    EXPECT_EQ(CountIn<view::QuadEntity>(*speakers->plan), 1);
    ExpectShowsTree("after the delete");
    stack()->undo();
    // The undo has to report as well, so that the restored surface comes back in the other tab.
    EXPECT_EQ(CountIn<view::QuadEntity>(*speakers->plan), 2);
    ExpectShowsTree("after undoing it");
}

TEST_F(TwoTabsTest, CleaningBothTabsForANewProjectEmptiesTheTree)
{
    SaveProject("A.at", {MakeSurface("Stage A"), MakeItem("Array A", {1, 2, 3})});
    Open("A.at");
    venue->adapter->Clean(true);
    // Both tabs are cleaned, since each has its own views, list and records to empty, while the
    // tree is shared between them.
    speakers->adapter->Clean(true);
    EXPECT_TRUE(root()->children().empty());
    for (Tab* tab : {venue.get(), speakers.get()}) {
        EXPECT_TRUE(tab->adapter->associations().nodes().empty());
        EXPECT_EQ(CountIn<view::QuadEntity>(*tab->plan) + CountIn<TestItemEntity>(*tab->plan), 0);
        EXPECT_EQ(tab->list->rowCount(), 0);
    }
}

TEST_F(ModelAdapterTest, LoadVenueRecordsNothingSelectsNothingAndRestoresZoomAndCamera)
{
    // The settings and the tree are filled before the tab exists, and the stored values are then
    // applied by LoadVenue.
    auto settings = ProjectDefinition::instance()->projectSettings();
    root()->AddChild(MakeSurface("S"));
    root()->AddChild(MakeItem("I"));
    // Pairing would give both views one level, so it is switched off for 37 and 80 to stay apart.
    settings->setZoomIsPaired(ProjectSettings::VenueTab, false);
    settings->setViewZoom(ProjectSettings::VenuePlanView, 37.0);
    settings->setViewZoom(ProjectSettings::VenueSideView, 80.0);
    settings->setViewCameraTranslation(ProjectSettings::VenuePlanView, math::Vec3(12.0, -3.0, 5000.0));

    Tab tab(TestAdapter::Surfaces);
    QSignalSpy changed(tab.adapter, &ModelAdapter::entitiesChanged);
    tab.adapter->LoadVenue();
    // Loading must stay silent. In a pair of joined tabs, a signal here would start a reload for
    // each load.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(tab.adapter->GetNumberSelected(), 0);
    // Two nodes: the item belongs to the other tab, but it is loaded and recorded here too.
    EXPECT_EQ(tab.adapter->associations().nodes().size(), 2u);
    EXPECT_EQ(tab.adapter->planZoomLevel(), 37.0);
    EXPECT_EQ(tab.adapter->sideZoomLevel(), 80.0);
    // Checks that the level has reached the view, not just the adapter's own number.
    EXPECT_NEAR(tab.plan->viewport().pixelsPerMeter(), ModelAdapter::ZoomLevelToPixelsPerMeter(37.0), 1e-9);
    EXPECT_EQ(tab.plan->viewport().camera().position(), math::Vec3(12.0, -3.0, 5000.0));
    // A stored camera position takes the place of the anchor. If one were still set, it would
    // decide the camera position anew.
    EXPECT_FALSE(tab.plan->viewport().hasAnchor());
    // The side view had no stored translation: the origin at its initial place.
    EXPECT_TRUE(tab.side->viewport().hasAnchor());
}

TEST_F(ModelAdapterTest, ThemeRecoloursViewsEntitiesAdornersAndSelectionBoxes)
{
    Tab tab(TestAdapter::Surfaces);
    tab.adapter->AddNode(MakeSurface("S"), false, true, false, GroupPos::Single);
    // Searches the side view, the one that holds listener planes. It is called again after the
    // theme change, so it doesn't matter whether the adorner was recoloured or replaced.
    auto plane = [&] {
        for (const auto& e : tab.side->drawList())
            if (auto p = std::dynamic_pointer_cast<view::ListenerPlaneAdorner>(e))
                return p;
        // Written as an empty typed pointer because the returns of a lambda must agree in type. A
        // plain nullptr would not compile here.
        return std::shared_ptr<view::ListenerPlaneAdorner>();
    };
    // Asserted because the lines below follow the pointer at once.
    ASSERT_TRUE(plane());
    EXPECT_EQ(plane()->color(), QColor("#777777"));
    EXPECT_EQ(tab.plan->backgroundColor(), QColor("#FFFFFF"));
    EXPECT_EQ(tab.plan->selectionBox()->color(), QColor(Qt::black));

    tab.adapter->onAppThemeChanged(UiTypes::Night);
    EXPECT_FALSE(tab.adapter->lightTheme());
    // Both views have to change, with their selection boxes: black on white turns into white on
    // black, as a black box would vanish on the dark ground.
    for (auto* view : {tab.plan, tab.side}) {
        EXPECT_EQ(view->backgroundColor(), QColor("#000000"));
        EXPECT_EQ(view->selectionBox()->color(), QColor(Qt::white));
    }
    EXPECT_EQ(plane()->color(), QColor("#cccccc"));
}

TEST_F(ModelAdapterTest, ToolbarEventsAndZoomPairing)
{
    Tab tab(TestAdapter::Surfaces);
    TestAdapter& adapter = *tab.adapter;
    auto settings = ProjectDefinition::instance()->projectSettings();
    // Sends a toolbar event the way the real buttons do, as a value change unless the caller asks
    // for another kind.
    auto send = [&](PropertyFieldId::FieldId id, const QVariant& value,
                    BoundPropertyEvent event = BoundPropertyEvent::ValueChanged) {
        adapter.onBoundPropertyChanged(event, PropertyFieldId::ItemString(id), value);
    };

    // Only value changes count; duplicate does nothing.
    send(PropertyFieldId::Toolbar_AddEntity, true, BoundPropertyEvent::Action);
    send(PropertyFieldId::Toolbar_DuplicateEntity, true);
    EXPECT_TRUE(root()->children().empty());
    EXPECT_EQ(stack()->count(), 0);

    // Paired: the plan slider moves both views, storing whole levels.
    send(PropertyFieldId::Toolbar_SliderPlan, 37.6);
    EXPECT_EQ(adapter.planZoomLevel(), 37.6);
    EXPECT_EQ(adapter.sideZoomLevel(), 37.6);
    // The adapter keeps 37.6 and the project stores 37: the fraction is cut off, not rounded up to
    // 38.
    EXPECT_EQ(settings->viewZoom(ProjectSettings::VenuePlanView), 37.0);
    EXPECT_EQ(settings->viewZoom(ProjectSettings::VenueSideView), 37.0);

    // Unpaired: the side slider moves the side view only; pairing again makes the side
    // view adopt the plan view's level.
    send(PropertyFieldId::Toolbar_LinkViews, false);
    EXPECT_FALSE(settings->zoomIsPaired(ProjectSettings::VenueTab));
    send(PropertyFieldId::Toolbar_SliderSide, 70.0);
    // The side view moves to 70 while the plan stays at 37.6, so the two levels now differ and the
    // pairing below has something to settle.
    EXPECT_EQ(adapter.sideZoomLevel(), 70.0);
    EXPECT_EQ(adapter.planZoomLevel(), 37.6);
    send(PropertyFieldId::Toolbar_LinkViews, true);
    // The plan's level wins: the side view goes from 70 back to 37.6.
    EXPECT_EQ(adapter.sideZoomLevel(), 37.6);

    // Keyboard zoom goes to the current view and stops at 100.
    adapter.SetLastUsedView(tab.side->id());
    // The views are paired again, so this takes the plan to 100 as well.
    adapter.setSideViewZoomLevel(100.0);
    // Already at the upper limit, so the level stays at 100 and doesn't go to 101.
    adapter.ZoomInCurrentView();
    EXPECT_EQ(adapter.sideZoomLevel(), 100.0);
    adapter.ZoomOutCurrentView();
    // One keyboard step is one level: 100 - 1 = 99.
    EXPECT_EQ(adapter.sideZoomLevel(), 99.0);
    EXPECT_EQ(adapter.planZoomLevel(), 99.0); // paired

    // Add, delete, undo and redo through the toolbar.
    send(PropertyFieldId::Toolbar_AddEntity, true);
    EXPECT_EQ(root()->children().size(), 1u);
    // Works without selecting first, because adding an item has just selected it.
    send(PropertyFieldId::Toolbar_DeleteEntity, true);
    EXPECT_TRUE(root()->children().empty());
    send(PropertyFieldId::Toolbar_Undo, true);
    EXPECT_EQ(root()->children().size(), 1u);
    send(PropertyFieldId::Toolbar_Redo, true);
    EXPECT_TRUE(root()->children().empty());

    // The qualified call goes straight to the base version, whatever TestAdapter makes of
    // BaseName, and shows its answer for a null node.
    EXPECT_EQ(adapter.ModelAdapter::BaseName(nullptr), "unspecified item name");

    // Sixteen shortcuts on the page; Backspace deletes the selection.
    const QList<QShortcut*> shortcuts = tab.page->findChildren<QShortcut*>();
    // A fixed number, so a shortcut added or dropped has to be entered here as well.
    EXPECT_EQ(shortcuts.size(), 16);
    send(PropertyFieldId::Toolbar_AddEntity, true);
    ASSERT_EQ(adapter.GetNumberSelected(), 1);
    // Emits the signal itself instead of sending a key press, which would need a shown window with
    // the focus.
    for (QShortcut* shortcut : shortcuts)
        if (shortcut->key() == QKeySequence(Qt::Key_Backspace))
            emit shortcut->activated();
    EXPECT_TRUE(root()->children().empty());
}

// Checks the manager by itself, without an adapter: links work from both ends, and removing an
// object ends its being listed but not its record.
TEST(AssociationManagerTest, RecordsAreTwoWayAndOutliveRemoval)
{
    AssociationManager manager;
    auto node = MakeItem("n");
    auto entity = std::make_shared<TestItemEntity>("e");
    view::VenueView3D view;
    manager.Associate(entity, node);
    manager.Associate(entity, &view);
    // A null partner is ignored. It must not add an empty entry, and the single view counted
    // further down fits that.
    manager.Associate(node, nullptr);
    EXPECT_EQ(manager.FirstNode(entity->id()), node);
    EXPECT_EQ(manager.FirstEntity(node->id()), entity);
    EXPECT_EQ(manager.GetAssociatedViews(entity->id()).count(&view), 1u);
    // The same link read from the other end: the view's id leads back to the entity.
    EXPECT_EQ(manager.GetAssociated<view::Entity>(view.id()).count(entity), 1u);
    EXPECT_TRUE(manager.GetAssociated<Node>(12345678).empty());
    // Compares addresses: an unknown id gets a reference to the one shared empty set, so the
    // result can be used without a check for a missing record.
    EXPECT_EQ(&manager.GetAssociated<Node>(12345678), &AssociationManager::Empty<Node>());

    manager.Remove(entity);
    EXPECT_TRUE(manager.HasRecord(entity->id()));
    // The link now works one way. The node no longer finds the removed entity, but the entity's id
    // still leads to its node, so code that holds just the id can look the node up after the
    // removal.
    EXPECT_FALSE(manager.FirstEntity(node->id()));
    EXPECT_EQ(manager.FirstNode(entity->id()), node);
    EXPECT_TRUE(manager.entities().empty());
    // Removing the entity leaves the view listed, as it is a partner and wasn't removed itself.
    EXPECT_EQ(manager.views().size(), 1u);
    // Clear is what ends the records too, which Remove keeps.
    manager.Clear();
    EXPECT_FALSE(manager.HasRecord(entity->id()));
    EXPECT_TRUE(manager.views().empty());
}

} // namespace
