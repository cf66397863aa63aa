/*
 * Exercises the tree node: its ids, allocation counts, property texts, links to parent and
 * children, depth limit and pre-order walk. Several property tests preload the target variable
 * with a value other than the expected one, which exposes both a missing write and an unwanted
 * write on failure. Many tree tests start from a small fixture tree and compare the outcome as
 * lists of names. RecordingNode puts its callbacks into a journal, so the order of steps inside a
 * move can be checked as well.
 */
#include "NodesTestSupport.h"

#include "src/data/Nodes/Node.h"
#include "src/data/Nodes/TreeIterT.h"
#include "src/data/Nodes/UniqueId.h"

#include <gtest/gtest.h>

#include <cstring>
#include <locale>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace orvale;
using orvale::nodes_test::CountLinesEndingWith;
using orvale::test::LogCapture;

namespace {

// A node that records the tree calls made on it into a shared journal.
class RecordingNode : public Node
{
public:
    // The journal is held by reference and must outlive the node, so a test declares it before its
    // nodes.
    explicit RecordingNode(std::vector<std::string>& journal, const std::string& name)
        : m_journal(journal)
    {
        setName(name);
    }

    // The self pointer must own this very object; a mismatch adds a suffix to the entry, which
    // then fails the journal comparison.
    void OnAdded(const std::shared_ptr<Node>& self) override
    {
        m_journal.push_back("added " + name() + (self.get() == this ? "" : " (wrong self)"));
    }
    void OnRemoving(const std::shared_ptr<Node>& self) override
    {
        m_journal.push_back("removing " + name() + (self.get() == this ? "" : " (wrong self)"));
    }
    // The entry is written before the base class does the removal, so it comes ahead of the
    // "removing" entry that the removal itself causes.
    void RemoveChildAt(int index) override
    {
        m_journal.push_back(name() + " removes at " + std::to_string(index));
        Node::RemoveChildAt(index);
    }

private:
    std::vector<std::string>& m_journal;
};

std::shared_ptr<Node> MakeNode(const std::string& name)
{
    auto node = std::make_shared<Node>();
    node->setName(name);
    return node;
}

std::vector<std::string> Names(const std::vector<std::shared_ptr<Node>>& nodes)
{
    std::vector<std::string> names;
    for (const auto& n : nodes)
        names.push_back(n ? n->name() : "<null>");
    return names;
}

// Names in walk order. The walk is bounded by the starting node, so the result covers that subtree
// and nothing beside or above it.
std::vector<std::string> PreOrder(const std::shared_ptr<Node>& from)
{
    std::vector<std::string> names;
    for (TreeIterT<Node> it(from); !it.AtEnd(); ++it)
        names.push_back((*it)->name());
    return names;
}

using Strings = std::vector<std::string>;

// R with children A (child A1) and B.
class NodeTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        R->AddChild(A);
        A->AddChild(A1);
        R->AddChild(B);
    }

    // The fixture keeps its own reference to each node, so a node taken out of the tree stays
    // alive until the matching member is reset as well.
    std::shared_ptr<Node> R = MakeNode("R");
    std::shared_ptr<Node> A = MakeNode("A");
    std::shared_ptr<Node> A1 = MakeNode("A1");
    std::shared_ptr<Node> B = MakeNode("B");
};

} // namespace

TEST(UniqueIdTest, IdsNeverRepeatAcrossThreadsAndObjects)
{
    std::vector<std::vector<std::uint64_t>> drawn(4);
    std::vector<std::thread> threads;
    // Each thread fills its own vector, and the outer vector is not resized while they run, so the
    // ids need no lock.
    for (auto& ids : drawn)
        threads.emplace_back([&ids] {
            for (int i = 0; i < 5000; ++i)
                ids.push_back(UniqueId::Generate());
        });
    for (auto& t : threads)
        t.join();
    std::set<std::uint64_t> all;
    for (const auto& ids : drawn)
        all.insert(ids.begin(), ids.end());
    // The set drops duplicates, so a single repeated id would bring the size below 20000.
    EXPECT_EQ(all.size(), 4u * 5000u);

    // Objects draw from the same counter: a node's id is never one handed out before.
    const std::uint64_t before = UniqueId::Generate();
    auto node = std::make_shared<Node>();
    EXPECT_GT(node->id(), before);
    EXPECT_EQ(all.count(node->id()), 0u);
}

TEST(NodeTest, CountsConstructionsAndDestructionsOfWholeSubtrees)
{
    // The counters are shared by the whole process and already hold the nodes of earlier tests, so
    // only differences from these starting values mean anything.
    const auto alloc = AllocationCounter<Node>::alloc.load();
    const auto dealloc = AllocationCounter<Node>::dealloc.load();
    {
        auto root = MakeNode("root");
        root->AddChild(MakeNode("child"));
        root->children().front()->AddChild(MakeNode("grandchild"));
        EXPECT_EQ(AllocationCounter<Node>::alloc.load() - alloc, 3u);
        EXPECT_EQ(AllocationCounter<Node>::dealloc.load() - dealloc, 0u);
    }
    // Leaving the scope drops the root, which owns its child, which owns the grandchild: three
    // destructions from one release.
    EXPECT_EQ(AllocationCounter<Node>::dealloc.load() - dealloc, 3u);
}

TEST(NodeTest, ReadsAndWritesItsName)
{
    LogCapture log;
    auto wall = Node::FromPropertyMap({{"Name", "Wall"}});
    ASSERT_TRUE(wall);
    EXPECT_EQ(wall->name(), "Wall");
    EXPECT_EQ(wall->TypeName(), "Node");

    Node::PropertyMap map;
    std::make_shared<Node>()->ToPropertyMap(map);
    // A node that was never named still writes a Name, so its map can be read back.
    EXPECT_EQ(map, (Node::PropertyMap{{"Name", "<unnamed node>"}}));

    EXPECT_EQ(Node::FromPropertyMap({}), nullptr);
    EXPECT_EQ(Node::FromPropertyMap({{"name", "lower-case key"}}), nullptr);
    // Both refused maps log the same line. Keys are case-sensitive, so "name" counts as missing.
    EXPECT_EQ(CountLinesEndingWith(log, "Unable to read property Name"), 2);

    // An empty name is a name.
    auto unnamed = Node::FromPropertyMap({{"Name", ""}});
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(unnamed->name(), "");
}

TEST(NodeTest, WritesColoursAndBools)
{
    Node::PropertyMap map;
    Node::AddToPropertyMap(map, "Color", QColor(10, 20, 30, 255));
    // QColor sets alpha to 255 when none is given, and the text still spells it out as the fourth
    // number.
    Node::AddToPropertyMap(map, "Orange", QColor(255, 128, 0));
    Node::AddToPropertyMap<QColor>(map, "Clear", QColor(1, 2, 3, 0));
    Node::AddToPropertyMap(map, "On", true);
    Node::AddToPropertyMap<bool>(map, "Off", false);
    Node::AddToPropertyMap(map, "On", false); // replaces
    EXPECT_EQ(map, (Node::PropertyMap{{"Clear", "(1,2,3,0)"},
                                      {"Color", "(10,20,30,255)"},
                                      {"Off", "false"},
                                      {"On", "false"},
                                      {"Orange", "(255,128,0,255)"}}));
}

TEST(NodeTest, ReadsColourTexts)
{
    const QColor untouched(1, 2, 3, 4);
    struct Case
    {
        const char* text;
        bool ok;
        QColor expected; // invalid when the text reads as an invalid colour
    };
    // There are three outcomes. A text of the wrong form returns false and leaves the variable
    // alone. A text of the right form returns true and sets the colour. A component above 255, as
    // in (10,20,30,256), still has the right form, so the read returns true but the colour it
    // stores is invalid.
    const Case cases[] = {
        {"(10,20,30,255)", true, QColor(10, 20, 30, 255)},
        {"(0,0,0,0)", true, QColor(0, 0, 0, 0)},
        {"(007,020,255,128)", true, QColor(7, 20, 255, 128)},
        {"(10,20,30,256)", true, QColor()},
        {"(256,0,0,255)", true, QColor()},
        // Too large for an int: converts as 0.
        {"(99999999999,20,30,40)", true, QColor(0, 20, 30, 40)},
        {"(10, 20,30,255)", false, untouched},
        {"(10,20,30)", false, untouched},
        {"(10,20,30,255,5)", false, untouched},
        {"(-1,20,30,255)", false, untouched},
        {" (10,20,30,255)", false, untouched},
        {"(10,20,30,255) ", false, untouched},
        // One line feed at the end is taken, as a pattern anchored with '$' takes it.
        {"(10,20,30,255)\n", true, QColor(10, 20, 30, 255)},
        {"(10,20,30,255)\n\n", false, untouched},
        {"10,20,30,255", false, untouched},
        {"(1a,20,30,255)", false, untouched},
        {"(\xd9\xa1,20,30,255)", false, untouched}, // an Arabic-Indic digit one
        {"", false, untouched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QColor colour = untouched;
        EXPECT_EQ(Node::ReadFromPropertyMap({{"C", c.text}}, "C", colour), c.ok);
        // An invalid QColor still reports black from rgba(), so validity is compared first and the
        // components only when a valid colour is expected.
        EXPECT_EQ(colour.isValid(), c.expected.isValid());
        if (c.expected.isValid()) {
            EXPECT_EQ(colour.rgba(), c.expected.rgba());
        }
    }

    QColor colour = untouched;
    EXPECT_FALSE(Node::ReadFromPropertyMap<QColor>({{"Other", "(1,1,1,1)"}}, "C", colour));
    EXPECT_EQ(colour, untouched);
}

// Numbers read as a stream in the C locale reads them, which is how they were always
// read: the same texts succeed, with the same value to the last bit.
TEST(NodeTest, ReadsNumbersAsACLocaleStreamDoes)
{
    const char* texts[] = {
        "1", "-0.5", "+3", " \t\n\v\f\r2", ".5", "-.5", "+.5", "5.", "007", "1e5", "1E-3", "-2.5e+1",
        "0.1000000000000000055511151231257827", "123456789012345678901234567890", "1.2.3", "1,5", "1.5abc",
        "5e5.5", "0x1p3", "4.9e-324", "2.2250738585072011e-308", "1e-400", "-1e-400",
        // Texts that do not read.
        "", " ", "1e", "1E+", "1e-x", "+-1", "++1", "+", "-", ".", ".e5", "e5", "inf", "-inf", "nan",
        "infinity", "1e999", "-1e999", "x1",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // The expected result comes from a real stream at run time, not from the table, so the two
        // groups of texts are only a guide for the reader.
        std::istringstream stream(text);
        // The global locale could use another decimal separator; the classic locale fixes it to a
        // point whatever the process has set.
        stream.imbue(std::locale::classic());
        double expected = -7.0;
        stream >> expected;
        const bool expectedOk = !stream.fail();

        double value = -7.0;
        EXPECT_EQ(Node::DoubleFromText(text, value), expectedOk);
        if (expectedOk) {
            // A byte comparison tells -0.0 from 0.0, which == treats as equal; a tiny negative
            // number that underflows may end up as such a zero.
            EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << value << " " << expected;
        } else {
            // A failed stream read may overwrite its target, but DoubleFromText must leave the old
            // value in place.
            EXPECT_EQ(value, -7.0);
        }
    }
}

TEST(NodeTest, ReadsBoolAndTextValues)
{
    const std::pair<const char*, bool> cases[] = {
        {"true", true}, {"false", false}, {"True", false}, {"TRUE", false}, {"1", false}, {"", false}, {"true ", false},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        // Starting from the opposite value makes a read that stores nothing fail.
        bool value = !expected;
        // The read succeeds for each of these texts because the key is there; whatever is not
        // exactly "true" gives false, even "True" or "1".
        EXPECT_TRUE(Node::ReadFromPropertyMap({{"B", text}}, "B", value));
        EXPECT_EQ(value, expected);
    }
    bool value = true;
    EXPECT_FALSE(Node::ReadFromPropertyMap<bool>({{"b", "false"}}, "B", value));
    EXPECT_TRUE(value);

    std::string text = "untouched";
    // Text is taken whole, with its leading blank and its line feed.
    EXPECT_TRUE(Node::ReadFromPropertyMap<std::string>({{"T", " a b\n"}}, "T", text));
    EXPECT_EQ(text, " a b\n");
    text = "untouched";
    EXPECT_FALSE(Node::ReadFromPropertyMap({{"t", "x"}}, "T", text));
    EXPECT_EQ(text, "untouched");
}

TEST(NodeTest, ValuesSurviveARoundTrip)
{
    Node::PropertyMap map;
    Node::AddToPropertyMap(map, "C", QColor(255, 0, 127, 64));
    Node::AddToPropertyMap(map, "T", true);
    Node::AddToPropertyMap(map, "F", false);
    QColor colour;
    bool t = false;
    bool f = true;
    ASSERT_TRUE(Node::ReadFromPropertyMap(map, "C", colour));
    ASSERT_TRUE(Node::ReadFromPropertyMap(map, "T", t));
    ASSERT_TRUE(Node::ReadFromPropertyMap(map, "F", f));
    EXPECT_EQ(colour.rgba(), QColor(255, 0, 127, 64).rgba());
    EXPECT_TRUE(t);
    EXPECT_FALSE(f);

    auto node = MakeNode("Stage left \xc3\xa9"); // UTF-8 kept as it is
    Node::PropertyMap nodeMap;
    node->ToPropertyMap(nodeMap);
    auto copy = Node::FromPropertyMap(nodeMap);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), node->name());
    // The map does not carry the id, so the copy draws a new one.
    EXPECT_NE(copy->id(), node->id());
}

TEST_F(NodeTreeTest, IteratesInPreOrderWithinTheSubtree)
{
    EXPECT_EQ(PreOrder(R), (Strings{"R", "A", "A1", "B"}));
    // After A1 the walk ends instead of climbing past A to its sibling B.
    EXPECT_EQ(PreOrder(A), (Strings{"A", "A1"}));
    EXPECT_EQ(PreOrder(A1), (Strings{"A1"}));
    EXPECT_EQ(PreOrder(B), (Strings{"B"}));
    EXPECT_EQ(R->TreeSize(), 4);
    EXPECT_EQ(A->TreeSize(), 2);
    EXPECT_EQ(B->TreeSize(), 1);

    // A deeper, wider tree: the walk climbs several levels back to the next sibling.
    auto a2 = MakeNode("A2");
    auto a11 = MakeNode("A11");
    A->AddChild(a2);
    A1->AddChild(a11);
    EXPECT_EQ(PreOrder(R), (Strings{"R", "A", "A1", "A11", "A2", "B"}));
    EXPECT_EQ(PreOrder(A1), (Strings{"A1", "A11"}));

    // The tree now has six nodes, so six steps from R lead just past B.
    TreeIterT<Node> it(R);
    for (int i = 0; i < 6; ++i)
        ++it;
    EXPECT_TRUE(it.AtEnd());
    ++it; // stays at the end
    EXPECT_EQ(it.current(), nullptr);
}

TEST_F(NodeTreeTest, LinksParentsAndFindsNodesById)
{
    EXPECT_EQ(A1->parent(), A);
    EXPECT_EQ(A->parent(), R);
    EXPECT_EQ(R->parent(), nullptr);
    EXPECT_EQ(Names(R->children()), (Strings{"A", "B"}));

    EXPECT_EQ(Names(A1->PathToRoot()), (Strings{"A1", "A", "R"}));
    EXPECT_EQ(Names(R->PathToRoot()), (Strings{"R"}));

    EXPECT_EQ(R->FindChildById(B->id()), B);
    // FindChildById looks at direct children only, and A1 is a grandchild of R.
    EXPECT_EQ(R->FindChildById(A1->id()), nullptr);
    EXPECT_EQ(R->FindDescendantById(A1->id()), A1);
    // The descendant search includes the node it starts from.
    EXPECT_EQ(R->FindDescendantById(R->id()), R);
    EXPECT_EQ(A->FindDescendantById(B->id()), nullptr);
    EXPECT_EQ(R->FindDescendantById(UniqueId::Generate()), nullptr);
}

TEST_F(NodeTreeTest, RemovesChildrenButKeepsTheirParentLink)
{
    std::weak_ptr<Node> a1 = A1;
    // With the fixture's reference gone, the tree alone owns A1, and the weak pointer shows when
    // the subtree is released.
    A1.reset();

    // Indexes outside the list are ignored: A has one child, so -1 and 1 both miss, and R has two,
    // so 2 misses.
    A->RemoveChildAt(-1);
    A->RemoveChildAt(1);
    R->RemoveChildAt(2);
    EXPECT_EQ(R->TreeSize(), 4);

    std::shared_ptr<Node> keptA = A;
    R->RemoveChildAt(0);
    EXPECT_EQ(Names(R->children()), (Strings{"B"}));
    // The removed node still points to R although R no longer lists it, so a parent link alone
    // does not prove membership.
    EXPECT_EQ(A->parent(), R);
    EXPECT_EQ(Names(A->children().front()->PathToRoot()), (Strings{"A1", "A", "R"}));
    EXPECT_FALSE(a1.expired());

    // Releasing the last owner releases the subtree.
    A.reset();
    keptA.reset();
    EXPECT_TRUE(a1.expired());
}

TEST_F(NodeTreeTest, RemovesByIdDirectOrAnywhereBelow)
{
    EXPECT_FALSE(R->RemoveChildById(A1->id())); // not a direct child
    EXPECT_TRUE(A->RemoveChildById(A1->id()));
    EXPECT_TRUE(A->children().empty());

    EXPECT_FALSE(R->RemoveDescendantById(UniqueId::Generate()));
    // The search does find R itself, but there is no parent to take it from, so the result is
    // false.
    EXPECT_FALSE(R->RemoveDescendantById(R->id())); // the root has no parent
    // A1 still has A as its parent from before the removal, and adding it again must work despite
    // that leftover link.
    A->AddChild(A1);
    EXPECT_TRUE(R->RemoveDescendantById(A1->id()));
    EXPECT_TRUE(A->children().empty());
    // A node removes itself by its own id.
    EXPECT_TRUE(B->RemoveDescendantById(B->id()));
    EXPECT_EQ(Names(R->children()), (Strings{"A"}));
}

TEST(NodeTest, AddChildTakesTheNodeFromItsOldParentFirst)
{
    std::vector<std::string> journal;
    auto p = std::make_shared<RecordingNode>(journal, "P");
    auto q = std::make_shared<RecordingNode>(journal, "Q");
    auto c = std::make_shared<RecordingNode>(journal, "C");
    auto d = std::make_shared<RecordingNode>(journal, "D");
    p->AddChild(c);
    p->AddChild(d);
    // A node without an old parent goes straight to "added", with no removal step before it.
    EXPECT_EQ(journal, (Strings{"added C", "added D"}));

    journal.clear();
    q->AddChild(c);
    // The old parent is asked through its virtual RemoveChildAt, so an override there sees the
    // move, and the child hears of its removal before it hears of its new place.
    EXPECT_EQ(journal, (Strings{"P removes at 0", "removing C", "added C"}));
    EXPECT_EQ(c->parent(), q);
    EXPECT_EQ(Names(p->children()), (Strings{"D"}));
    EXPECT_EQ(Names(q->children()), (Strings{"C"}));

    // Adding to the parent it already has moves it to the end.
    q->AddChild(d);
    journal.clear();
    q->AddChild(c);
    EXPECT_EQ(journal, (Strings{"Q removes at 0", "removing C", "added C"}));
    // The list was C, D. C is taken out at index 0 and then appended, which gives D, C.
    EXPECT_EQ(Names(q->children()), (Strings{"D", "C"}));
}

TEST_F(NodeTreeTest, AddChildRefusesCyclesAndNull)
{
    // These calls would put R below itself, close the loops R-A-A1-R and A-A1-A, or add null. Each
    // must leave the tree exactly as it was, as a loop would keep a recursive walk from ending.
    R->AddChild(R);
    A1->AddChild(R);
    A1->AddChild(A);
    A->AddChild(nullptr);
    EXPECT_EQ(PreOrder(R), (Strings{"R", "A", "A1", "B"}));
    EXPECT_EQ(R->parent(), nullptr);
    EXPECT_EQ(A->parent(), R);

    // Moving a node below its own sibling is fine.
    B->AddChild(A);
    EXPECT_EQ(PreOrder(R), (Strings{"R", "B", "A", "A1"}));
}

// Loading, saving and removing a tree recurse once per level, so no tree may grow
// deeper than Node::kMaxDepth levels below its root, whichever end it grows from.
TEST(NodeTest, NoTreeGrowsDeeperThanTheLimit)
{
    // A chain of `levels` levels below its top; returns {top, bottom}.
    const auto chain = [](int levels) {
        // The top is level 0, so chain(3) makes four nodes. The caller must hold on to the top,
        // because parents own their children and not the other way round.
        auto top = MakeNode("top");
        auto bottom = top;
        for (int i = 0; i < levels; ++i)
        {
            auto next = MakeNode("level " + std::to_string(i + 1));
            bottom->AddChild(next);
            bottom = next;
        }
        return std::make_pair(top, bottom);
    };
    const int limit = Node::kMaxDepth;

    LogCapture capture;
    auto [top, bottom] = chain(limit);
    EXPECT_EQ(top->TreeSize(), limit + 1);
    EXPECT_EQ(static_cast<int>(bottom->PathToRoot().size()), limit + 1);

    struct Case
    {
        const char* what;
        std::shared_ptr<Node> parent;
        std::shared_ptr<Node> child;
        bool added;
    };
    // With a limit of 200, shortBottom is at level 100 and halfBottom at level 99. A chain of 100
    // levels added below them has its top one level further down, so it ends at 201 in the first
    // case and at 200 in the second.
    auto [shortTop, shortBottom] = chain(limit / 2);
    auto [halfTop, halfBottom] = chain(limit / 2 - 1);
    const std::vector<Case> cases = {
        {"a leaf below the deepest node", bottom, MakeNode("leaf"), false},
        {"a leaf one level higher", bottom->parent(), MakeNode("leaf"), true},
        {"a chain that ends one level too deep", shortBottom, chain(limit / 2).first, false},
        {"a chain that ends at the limit", halfBottom, chain(limit / 2).first, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clearing the log first means that the message found below belongs to this case.
        capture.clear();
        const std::size_t before = c.parent->children().size();
        c.parent->AddChild(c.child);
        EXPECT_EQ(c.parent->children().size(), before + (c.added ? 1 : 0));
        EXPECT_EQ(capture.contains("the tree would be deeper than 200 levels"), !c.added);
    }
    // The accepted chain fills the tree to the limit: 100 nodes from the upper part and 101 from
    // the added one make 201.
    EXPECT_EQ(halfTop->TreeSize(), limit + 1);
}

// The walk keeps its place while the tree changes behind it: a node removed ahead
// of it is skipped, one added ahead of it is visited.
TEST_F(NodeTreeTest, IterationFollowsChangesAheadOfIt)
{
    auto C = MakeNode("C");
    Strings seen;
    for (TreeIterT<Node> it(R); !it.AtEnd(); ++it)
    {
        seen.push_back((*it)->name());
        if ((*it)->name() == "A")
        {
            // Depth counts from the starting node, so R is 0 and its child A is 1.
            EXPECT_EQ(it.depth(), 1);
            R->RemoveChildAt(1); // B
            R->AddChild(C);
            R->AddChild(B);
        }
    }
    // The children of R are A, C, B by the time the walk leaves A1. It looks for the next sibling
    // only then, so it meets C and finds B once, in its new place.
    EXPECT_EQ(seen, (Strings{"R", "A", "A1", "C", "B"}));
}
