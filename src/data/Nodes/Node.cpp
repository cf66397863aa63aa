#include "src/data/Nodes/Node.h"

#include "src/data/Logging/DuskwingLogger.h"
#include "src/data/Nodes/TreeIterT.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

namespace orvale {

namespace {

const char* const kNameKey = "Name";

// Searched from the back: the child looked for is most often the one added last.
int IndexOfChild(const std::vector<std::shared_ptr<Node>>& children, std::uint64_t id)
{
    for (std::size_t i = children.size(); i-- > 0;) {
        if (children[i]->id() == id)
            return static_cast<int>(i);
    }
    return -1;
}

// The number of levels below the node in its subtree (0 for a leaf).
int SubtreeHeight(const std::shared_ptr<Node>& node)
{
    if (node->children().empty())
        return 0;
    int height = 0;
    for (TreeIterT<Node> it(node); !it.AtEnd(); ++it)
        height = std::max(height, it.depth());
    return height;
}

} // namespace

Node::Node()
    : m_name("<unnamed node>")
{
}

Node::~Node() = default;

void Node::OnAdded(const std::shared_ptr<Node>&)
{
}

void Node::OnRemoving(const std::shared_ptr<Node>&)
{
}

void Node::AddChild(const std::shared_ptr<Node>& child)
{
    if (!child)
        return;
    std::shared_ptr<Node> self = weak_from_this().lock();
    if (!self)
        return;
    // Refuse to close a cycle: the child must not be this node or one above it. The
    // same walk up counts the levels above this node.
    int depth = 0;
    for (std::shared_ptr<Node> ancestor = self; ancestor; ancestor = ancestor->parent(), ++depth) {
        if (ancestor.get() == child.get())
            return;
    }
    if (depth + SubtreeHeight(child) > kMaxDepth) {
        DuskwingLogger::instance()->log(LogLevel::Error,
                                        QStringLiteral("Unable to add %1 to %2: the tree would be deeper than %3 levels")
                                            .arg(QString::fromStdString(child->name()),
                                                 QString::fromStdString(m_name))
                                            .arg(kMaxDepth));
        return;
    }

    if (std::shared_ptr<Node> oldParent = child->m_parent.lock()) {
        const int index = IndexOfChild(oldParent->m_children, child->id());
        if (index >= 0)
            oldParent->RemoveChildAt(index);
    }
    child->m_parent = self;
    m_children.push_back(child);
    child->OnAdded(child);
}

void Node::RemoveChildAt(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_children.size())
        return;
    // Keep the child alive to the end, even when OnRemoving changes the list.
    std::shared_ptr<Node> child = m_children[static_cast<std::size_t>(index)];
    child->OnRemoving(child);
    // OnRemoving may have changed the list; only then is the child looked for.
    int now = index;
    if (static_cast<std::size_t>(now) >= m_children.size() || m_children[static_cast<std::size_t>(now)] != child)
        now = IndexOfChild(m_children, child->id());
    if (now >= 0)
        m_children.erase(m_children.begin() + now);
}

std::string Node::TypeName() const
{
    return "Node";
}

void Node::ToPropertyMap(PropertyMap& map) const
{
    map[kNameKey] = m_name;
}

bool Node::UpdateFromPropertyMap(const PropertyMap& map)
{
    std::string name;
    if (!ReadFromPropertyMap(map, kNameKey, name)) {
        LogUnreadableProperty(kNameKey);
        return false;
    }
    m_name = name;
    return true;
}

void Node::setName(const std::string& name)
{
    m_name = name;
}

std::shared_ptr<Node> Node::parent() const
{
    return m_parent.lock();
}

std::shared_ptr<Node> Node::FindChildById(std::uint64_t id) const
{
    const int index = IndexOfChild(m_children, id);
    return index >= 0 ? m_children[static_cast<std::size_t>(index)] : nullptr;
}

std::shared_ptr<Node> Node::FindDescendantById(std::uint64_t id) const
{
    std::shared_ptr<const Node> self = weak_from_this().lock();
    if (!self) {
        // Not owned by a shared pointer: only the children can be handed out.
        for (const auto& child : m_children) {
            if (auto found = child->FindDescendantById(id))
                return found;
        }
        return nullptr;
    }
    for (TreeIterT<Node> it(std::const_pointer_cast<Node>(self)); !it.AtEnd(); ++it) {
        if ((*it)->id() == id)
            return *it;
    }
    return nullptr;
}

bool Node::RemoveChildById(std::uint64_t id)
{
    const int index = IndexOfChild(m_children, id);
    if (index < 0)
        return false;
    RemoveChildAt(index);
    return true;
}

bool Node::RemoveDescendantById(std::uint64_t id) const
{
    std::shared_ptr<Node> node = FindDescendantById(id);
    if (!node)
        return false;
    std::shared_ptr<Node> parent = node->parent();
    if (!parent)
        return false;
    const int index = IndexOfChild(parent->m_children, id);
    if (index >= 0)
        parent->RemoveChildAt(index);
    return true;
}

int Node::TreeSize() const
{
    std::shared_ptr<const Node> self = weak_from_this().lock();
    if (!self) {
        int size = 1;
        for (const auto& child : m_children)
            size += child->TreeSize();
        return size;
    }
    int size = 0;
    for (TreeIterT<Node> it(std::const_pointer_cast<Node>(self)); !it.AtEnd(); ++it)
        ++size;
    return size;
}

std::vector<std::shared_ptr<Node>> Node::PathToRoot() const
{
    std::vector<std::shared_ptr<Node>> path;
    std::shared_ptr<const Node> self = weak_from_this().lock();
    if (!self)
        return path;
    path.push_back(std::const_pointer_cast<Node>(self));
    while (std::shared_ptr<Node> parent = path.back()->parent())
        path.push_back(std::move(parent));
    return path;
}

std::shared_ptr<Node> Node::FromPropertyMap(const PropertyMap& map)
{
    auto node = std::make_shared<Node>();
    if (!node->UpdateFromPropertyMap(map))
        return nullptr;
    return node;
}

void Node::AddToPropertyMap(PropertyMap& map, const std::string& key, const QColor& value)
{
    map[key] = QStringLiteral("(%1,%2,%3,%4)")
                   .arg(value.red())
                   .arg(value.green())
                   .arg(value.blue())
                   .arg(value.alpha())
                   .toStdString();
}

void Node::AddToPropertyMap(PropertyMap& map, const std::string& key, bool value)
{
    map[key] = value ? "true" : "false";
}

bool Node::ReadFromPropertyMap(const PropertyMap& map, const std::string& key, std::string& out)
{
    const auto it = map.find(key);
    if (it == map.end())
        return false;
    out = it->second;
    return true;
}

bool Node::ReadFromPropertyMap(const PropertyMap& map, const std::string& key, QColor& out)
{
    const auto it = map.find(key);
    if (it == map.end())
        return false;

    static const QRegularExpression pattern(
        QStringLiteral("^\\((?<Red>[0-9]+),(?<Green>[0-9]+),(?<Blue>[0-9]+),(?<Alpha>[0-9]+)\\)$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromStdString(it->second));
    if (!match.hasMatch())
        return false;

    // A component too large for an int converts as 0, like any failed conversion.
    const int red = match.captured(QStringLiteral("Red")).toInt();
    const int green = match.captured(QStringLiteral("Green")).toInt();
    const int blue = match.captured(QStringLiteral("Blue")).toInt();
    const int alpha = match.captured(QStringLiteral("Alpha")).toInt();
    const auto inRange = [](int v) { return v >= 0 && v <= 255; };
    if (inRange(red) && inRange(green) && inRange(blue) && inRange(alpha))
        out = QColor(red, green, blue, alpha);
    else
        out = QColor();
    return true;
}

bool Node::ReadFromPropertyMap(const PropertyMap& map, const std::string& key, bool& out)
{
    const auto it = map.find(key);
    if (it == map.end())
        return false;
    out = it->second == "true";
    return true;
}

std::string Node::DoubleToText(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

std::istringstream& Node::TextReader(const std::string& text)
{
    thread_local std::istringstream in = [] {
        std::istringstream stream;
        stream.imbue(std::locale::classic());
        return stream;
    }();
    in.clear();
    in.str(text);
    return in;
}

bool Node::DoubleFromText(const std::string& text, double& out)
{
    std::istringstream& in = TextReader(text);
    double value = 0.0;
    in >> value;
    if (in.fail() || in.bad())
        return false;
    out = value;
    return true;
}

std::string Node::NumberToText(const std::string& key, double value, double fallback)
{
    if (!std::isfinite(value)) {
        DuskwingLogger::instance()->log(
            LogLevel::Error, QStringLiteral("Property %1 is not a finite number").arg(QString::fromStdString(key)));
        value = fallback;
    }
    return DoubleToText(value);
}

bool Node::ReadNumber(const PropertyMap& map, const std::string& key, double& out)
{
    std::string text;
    double value = 0.0;
    if (!ReadFromPropertyMap(map, key, text) || !DoubleFromText(text, value) || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

void Node::LogUnreadableProperty(const std::string& key)
{
    DuskwingLogger::instance()->log(
        LogLevel::Error, QStringLiteral("Unable to read property %1").arg(QString::fromStdString(key)));
}

} // namespace orvale
