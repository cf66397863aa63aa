/*
 * Exercises a tree of nodes: consecutive ids, adding, inserting and removing children, the path to
 * the root, and copying. Children are handed over as shared pointers while a child reports its
 * parent as a plain pointer, so several tests check that this pointer is set, cleared and never
 * left dangling. Each test starts with four fresh, unattached nodes from the fixture and links
 * them as it needs. Refused calls are checked for leaving the tree as it was.
 */
#include "acoustics/core/Node.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace orvale::acoustics;

namespace {

// Flattens the child list to plain pointers so that order and identity compare in one step. The
// result owns nothing and is valid only while the nodes live.
std::vector<Node*> childObjects(const Node& n)
{
    std::vector<Node*> out;
    for (const auto& c : n.getChildren())
        out.push_back(c.get());
    return out;
}

// Named apart from the NodeTest suite of tests/data: suite names are unique across the
// test programs.
class AcousticsNodeTest : public ::testing::Test
{
protected:
    // Members are initialised in declaration order, so parent gets the lowest uid, then a, b and
    // c. Reordering them breaks the id test.
    std::shared_ptr<Node> parent = std::make_shared<Node>();
    std::shared_ptr<Node> a = std::make_shared<Node>();
    std::shared_ptr<Node> b = std::make_shared<Node>();
    std::shared_ptr<Node> c = std::make_shared<Node>();
};

} // namespace

TEST_F(AcousticsNodeTest, IdsAreConsecutiveInCreationOrder)
{
    // Ids are compared relative to each other, because nodes made by earlier tests in the same
    // process have already moved the counter on.
    EXPECT_EQ(a->getUid(), parent->getUid() + 1);
    EXPECT_EQ(b->getUid(), a->getUid() + 1);
    Node next;
    EXPECT_EQ(next.getUid(), c->getUid() + 1);
    EXPECT_EQ(Node::getNextUid(), next.getUid() + 1);
}

TEST_F(AcousticsNodeTest, AddChildAppendsOnceAndSetsTheParent)
{
    EXPECT_TRUE(parent->addChild(a));
    EXPECT_FALSE(parent->addChild(a));
    EXPECT_FALSE(parent->addChild(nullptr));
    EXPECT_TRUE(parent->addChild(b));
    EXPECT_EQ(parent->getNumChildren(), 2u);
    EXPECT_EQ(childObjects(*parent), (std::vector<Node*>{a.get(), b.get()}));
    EXPECT_EQ(a->getParent(), parent.get());

    // The result counts only new children: c is added, a is already there and null is skipped.
    EXPECT_EQ(parent->addChildren({c, a, nullptr}), 1u);
    EXPECT_EQ(childObjects(*parent), (std::vector<Node*>{a.get(), b.get(), c.get()}));
}

TEST_F(AcousticsNodeTest, InsertChildPlacesNextToTheAnchor)
{
    auto d = std::make_shared<Node>();
    EXPECT_TRUE(parent->insertChild(a, nullptr, false)); // first child
    EXPECT_FALSE(parent->insertChild(b, nullptr, true)); // empty anchor only for the first child
    EXPECT_TRUE(parent->insertChild(b, a, false));       // before a
    EXPECT_TRUE(parent->insertChild(c, a, true));        // after a
    EXPECT_TRUE(parent->insertChild(d, b, true));        // between b and a
    // The list grew as a; b, a; b, a, c; then b, d, a, c.
    EXPECT_EQ(childObjects(*parent), (std::vector<Node*>{b.get(), d.get(), a.get(), c.get()}));

    auto stranger = std::make_shared<Node>();
    auto e = std::make_shared<Node>();
    EXPECT_FALSE(parent->insertChild(e, stranger, true)); // anchor not a child
    EXPECT_FALSE(parent->insertChild(a, c, true));        // already a child
    EXPECT_FALSE(parent->insertChild(e, e, true));        // next to itself
    EXPECT_FALSE(stranger->insertChild(e, a, true));      // anchor in a node without children
    // The refused inserts must leave neither an extra child nor a parent pointer behind in e.
    EXPECT_EQ(parent->getNumChildren(), 4u);
    EXPECT_EQ(e->getParent(), nullptr);
}

TEST_F(AcousticsNodeTest, ChildWithTheParentsUidIsRefused)
{
    // the only node sharing a uid with the parent is the parent itself
    EXPECT_FALSE(parent->addChild(parent));
    // Had the link been made, the node would hold a shared pointer to itself and could never be
    // freed.
    EXPECT_EQ(parent->getNumChildren(), 0u);
    EXPECT_EQ(parent->getParent(), nullptr);
}

TEST_F(AcousticsNodeTest, RootPathRunsUpToTheTopmostAncestor)
{
    // The path excludes the node itself, so a topmost node has an empty path and a null root
    // rather than being its own root.
    EXPECT_TRUE(parent->getRootPath().empty());
    EXPECT_EQ(parent->getRoot(), nullptr);

    parent->addChild(a);
    a->addChild(b);
    b->addChild(c);
    // Nearest ancestor first, so the root is the last element.
    EXPECT_EQ(c->getRootPath(), (std::list<Node*>{b.get(), a.get(), parent.get()}));
    EXPECT_EQ(c->getRoot(), parent.get());
    EXPECT_EQ(a->getRoot(), parent.get());

    // a circular attachment must not make the walk endless
    c->addChild(parent);
    // After parent the next step up would be c, where the walk began; it ends there and does not
    // list c.
    EXPECT_EQ(c->getRootPath(), (std::list<Node*>{b.get(), a.get(), parent.get()}));
    // Opens the ring again; otherwise the four nodes would keep each other alive through their
    // shared pointers after the fixture is gone.
    c->removeChild(parent);
}

TEST_F(AcousticsNodeTest, RemoveChildByObjectAndByUid)
{
    parent->addChildren({a, b, c});
    EXPECT_FALSE(parent->removeChild(std::make_shared<Node>()));
    EXPECT_FALSE(parent->removeChild(std::shared_ptr<Node>()));
    EXPECT_FALSE(parent->removeChild(parent->getUid()));

    EXPECT_TRUE(parent->removeChild(b->getUid()));
    // Removal by uid and by object must both clear the child's parent pointer.
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_TRUE(parent->removeChild(a));
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_FALSE(parent->removeChild(a));
    EXPECT_EQ(childObjects(*parent), (std::vector<Node*>{c.get()}));
}

TEST_F(AcousticsNodeTest, CopySharesChildrenAndParentButTakesANewUid)
{
    parent->addChild(a);
    a->addChildren({b, c});

    Node copy(*a);
    EXPECT_NE(copy.getUid(), a->getUid());
    EXPECT_EQ(copy.getParent(), parent.get());
    EXPECT_EQ(childObjects(copy), (std::vector<Node*>{b.get(), c.get()}));
    EXPECT_EQ(b->getParent(), a.get()); // children are shared, not re-attached

    Node assigned;
    // Remembered because assignment takes over the children but must keep the target's own uid.
    const auto uid = assigned.getUid();
    assigned = *a;
    EXPECT_EQ(assigned.getUid(), uid);
    EXPECT_EQ(childObjects(assigned), (std::vector<Node*>{b.get(), c.get()}));
    const auto& itself = assigned;
    // Dropping the old children before copying would leave a self-assigned node with none.
    assigned = itself;
    EXPECT_EQ(assigned.getNumChildren(), 2u);

    // copying a node from itself is refused by the pair lock
    alignas(Node) unsigned char storage[sizeof(Node)];
    // Raw storage lets the new node have the same address as its source. As the constructor
    // throws, no object comes into being and no destructor call is due.
    Node* self = reinterpret_cast<Node*>(storage);
    try {
        new (storage) Node(*self);
        FAIL() << "expected std::invalid_argument";
    } catch (const std::invalid_argument& e) {
        // The message text is part of the check, so rewording it fails the test.
        EXPECT_EQ(std::string(e.what()), "ScopedLockPair cctor");
    }
}

TEST_F(AcousticsNodeTest, ChildrenOutlivingTheirParentForgetIt)
{
    {
        // The fixture still holds a, so only the parent dies at the end of this block.
        auto shortLived = std::make_shared<Node>();
        shortLived->addChild(a);
        EXPECT_EQ(a->getParent(), shortLived.get());
    }
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(a->getRoot(), nullptr);
}
