#include "src/data/Nodes/Node.h"

#include "src/data/Logging/DuskwingLogger.h"
#include "src/data/Nodes/TreeIterT.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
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

    // "(r,g,b,a)" with decimal components (and, as a pattern anchored with '$' would
    // take it, one line feed at the end). A component too large for an int reads as
    // 0, like any failed conversion.
    const std::string& text = it->second;
    const char* p = text.data();
    const char* end = p + text.size();
    if (p < end && *(end - 1) == '\n')
        --end;
    if (p == end || *p++ != '(')
        return false;
    int components[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const char* const start = p;
        long long value = 0;
        for (; p < end && *p >= '0' && *p <= '9'; ++p) {
            if (value <= std::numeric_limits<int>::max())
                value = value * 10 + (*p - '0');
        }
        if (p == start || p == end || *p++ != (i < 3 ? ',' : ')'))
            return false;
        components[i] = value <= std::numeric_limits<int>::max() ? static_cast<int>(value) : 0;
    }
    if (p != end)
        return false;
    const int red = components[0];
    const int green = components[1];
    const int blue = components[2];
    const int alpha = components[3];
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
    // Shortest round-trip form: a saved value comes back bit for bit, so that values
    // derived from it on load are derived from what the user set.
    char text[32];
    const std::to_chars_result result = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, result.ptr);
}

Node::TextCursor::TextCursor(const std::string& text)
    : m_at(text.data())
    , m_end(text.data() + text.size())
{
}

void Node::TextCursor::SkipSpace()
{
    // The white space of the C locale: blank, tab, line feed, vertical tab, form feed, return.
    while (m_at < m_end && (*m_at == ' ' || (*m_at >= '\t' && *m_at <= '\r')))
        ++m_at;
}

bool Node::TextCursor::Read(char& out)
{
    SkipSpace();
    if (m_failed || m_at == m_end) {
        m_failed = true;
        return false;
    }
    out = *m_at++;
    return true;
}

bool Node::TextCursor::Read(double& out)
{
    SkipSpace();
    if (m_failed || m_at == m_end) {
        m_failed = true;
        return false;
    }
    // The plain case: a sign, then a digit or a decimal point, and a number that ends
    // where a stream would stop reading too. A stream takes a leading '+', which
    // std::from_chars does not, and goes on over an 'e' that no exponent follows
    // (and then fails); std::from_chars also reads "inf" and "nan" and reports a
    // number out of range where a stream takes one that underflows. Those cases go
    // to the stream.
    const char* start = m_at;
    if (*start == '+' && m_end - start > 1 && *(start + 1) != '-')
        ++start;
    const char* digits = start < m_end && *start == '-' ? start + 1 : start;
    if (digits < m_end && ((*digits >= '0' && *digits <= '9') || *digits == '.')) {
        double value = 0.0;
        const std::from_chars_result result = std::from_chars(start, m_end, value);
        if (result.ec == std::errc() && (result.ptr == m_end || (*result.ptr != 'e' && *result.ptr != 'E'))) {
            out = value;
            m_at = result.ptr;
            return true;
        }
    }

    // One stream per thread, in the C locale, is reused, so that the rare text that
    // comes here costs no stream set-up.
    thread_local std::istringstream in = [] {
        std::istringstream stream;
        stream.imbue(std::locale::classic());
        return stream;
    }();
    in.clear();
    in.str(std::string(m_at, m_end));
    double value = 0.0;
    in >> value;
    if (in.fail()) {
        m_failed = true;
        return false;
    }
    // A read up to the end leaves the stream unable to tell its position.
    m_at = in.eof() ? m_end : m_at + static_cast<std::ptrdiff_t>(in.tellg());
    out = value;
    return true;
}

bool Node::DoubleFromText(const std::string& text, double& out)
{
    TextCursor in(text);
    return in.Read(out);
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
