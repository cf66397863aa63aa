#pragma once

#include "src/data/Nodes/AllocationCounter.h"
#include "src/data/Nodes/HasUniqueId.h"

#include <QColor>

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace orvale {

// Base of every node of the project tree. A node has a unique id, a name, a weak
// link to its parent and an ordered list of owned children, and converts itself to
// and from a property map (text keys to text values), the exchange format of the
// project model.
//
// Nodes live under std::shared_ptr only: every factory creates them with
// std::make_shared (or a shared_ptr constructor), which records the node's own
// owning pointer as its self reference. The tree is changed on the UI thread only.
class Node : public HasUniqueId,
             private AllocationCounter<Node>,
             public std::enable_shared_from_this<Node>
{
public:
    // Ordered by byte-wise comparison of the keys; one value per key.
    using PropertyMap = std::map<std::string, std::string>;

    Node();
    virtual ~Node();

    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Called on a node right after it was appended to a parent, with its own pointer.
    virtual void OnAdded(const std::shared_ptr<Node>& self);
    // Called on a node right before it leaves its parent's list, with its own pointer.
    virtual void OnRemoving(const std::shared_ptr<Node>& self);

    // The most levels a tree may have below its root. Loading, saving and removing
    // a tree recurse once per level, so no tree grows deeper than this.
    static constexpr int kMaxDepth = 200;

    // Appends the child, taking it from its old parent first. Refuses (does nothing
    // with) a null child, the node itself, one of its ancestors, any child while
    // this node is not owned by a shared pointer, and a child whose subtree would
    // reach below kMaxDepth levels under the root (logged).
    virtual void AddChild(const std::shared_ptr<Node>& child);
    // Removes the child at the index; an index outside the list is ignored. The
    // removed child keeps its parent link until it is added elsewhere.
    virtual void RemoveChildAt(int index);

    // The class's key in the node factory and its element name in project files.
    virtual std::string TypeName() const;

    // Writes "Name".
    virtual void ToPropertyMap(PropertyMap& map) const;
    // Reads "Name"; false (logged) when it is missing.
    virtual bool UpdateFromPropertyMap(const PropertyMap& map);

    const std::string& name() const { return m_name; }
    void setName(const std::string& name);

    // The parent, or null when there is none or it is gone.
    std::shared_ptr<Node> parent() const;
    const std::vector<std::shared_ptr<Node>>& children() const { return m_children; }

    // The first direct child with the id, or null.
    std::shared_ptr<Node> FindChildById(std::uint64_t id) const;
    // The first node with the id in pre-order from this node (itself included), or null.
    std::shared_ptr<Node> FindDescendantById(std::uint64_t id) const;
    // Removes the first direct child with the id; false when there is none.
    bool RemoveChildById(std::uint64_t id);
    // Removes the node with the id found in pre-order from this node (this node
    // included) from its parent; false when there is no such node or it has no parent.
    bool RemoveDescendantById(std::uint64_t id) const;
    // The number of nodes in pre-order from this node, itself included.
    int TreeSize() const;
    // This node, its parent, its parent's parent and so on up to the top.
    std::vector<std::shared_ptr<Node>> PathToRoot() const;

    // A new plain node filled from the map; null when the map cannot be read.
    static std::shared_ptr<Node> FromPropertyMap(const PropertyMap& map);

    // Property value texts shared by all node classes.
    // Colour as "(r,g,b,a)"; bool as "true" or "false".
    static void AddToPropertyMap(PropertyMap& map, const std::string& key, const QColor& value);
    static void AddToPropertyMap(PropertyMap& map, const std::string& key, bool value);

    // Reads the key into out; false when the key is absent (out untouched).
    // Text: the value itself. Bool: true only for exactly "true".
    // Colour: "(r,g,b,a)" with decimal components; components outside 0..255 give an
    // invalid colour; a text of another form fails and leaves out untouched.
    static bool ReadFromPropertyMap(const PropertyMap& map, const std::string& key, std::string& out);
    static bool ReadFromPropertyMap(const PropertyMap& map, const std::string& key, QColor& out);
    static bool ReadFromPropertyMap(const PropertyMap& map, const std::string& key, bool& out);

    // A double as the shortest text that reads back as exactly the same double, in
    // the C locale whatever the user's locale. Reading takes any number of digits
    // (files written with six significant digits still load), skips leading white
    // space, and is false (out untouched) when the text does not start with a number.
    static std::string DoubleToText(double value);
    static bool DoubleFromText(const std::string& text, double& out);

    // The same operations by value type: AddToPropertyMap<QColor>, AddToPropertyMap<bool>,
    // ReadFromPropertyMap<std::string>, ReadFromPropertyMap<QColor>, ReadFromPropertyMap<bool>.
    template <typename T>
    static void AddToPropertyMap(PropertyMap& map, const std::string& key, const T& value)
    {
        static_assert(std::is_same_v<T, QColor> || std::is_same_v<T, bool>,
                      "property values of this type are written by the node class itself");
        AddToPropertyMap(map, key, value);
    }
    template <typename T>
    static bool ReadFromPropertyMap(const PropertyMap& map, const std::string& key, T& out)
    {
        static_assert(std::is_same_v<T, std::string> || std::is_same_v<T, QColor> || std::is_same_v<T, bool>,
                      "property values of this type are read by the node class itself");
        return ReadFromPropertyMap(map, key, out);
    }

protected:
    // Logs "Unable to read property <key>" at level error.
    static void LogUnreadableProperty(const std::string& key);
    // The number as DoubleToText writes it; a number that is not finite is written
    // as the fallback instead, and the key logged, so that a saved file always loads.
    static std::string NumberToText(const std::string& key, double value, double fallback);
    // Reads a finite number under the key; false (out untouched) otherwise.
    static bool ReadNumber(const PropertyMap& map, const std::string& key, double& out);
    // Reads a text from its start as a stream in the C locale reads it with >>: each
    // read skips leading white space, and after the first failed read every later
    // read fails too. Plain numbers are read without a stream's cost (std::from_chars),
    // the rest through a stream, so that every text reads as it always did. It refers
    // to the text, which must outlive it.
    class TextCursor
    {
    public:
        explicit TextCursor(const std::string& text);
        // The next character that is not white space.
        bool Read(char& out);
        // The next number; out untouched on failure.
        bool Read(double& out);

    private:
        void SkipSpace();
        const char* m_at;
        const char* m_end;
        bool m_failed = false;
    };

private:
    std::weak_ptr<Node> m_parent;
    std::vector<std::shared_ptr<Node>> m_children;
    std::string m_name;
};

} // namespace orvale
