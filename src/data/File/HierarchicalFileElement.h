#pragma once

#include <QString>

#include <memory>
#include <vector>

class QDomElement;

namespace orvale {

// One element of a HierarchicalFile. It refers to a node of its document, so it
// stays usable after the file object that handed it out is gone; two element
// objects may refer to the same node.
class HierarchicalFileElement
{
public:
    explicit HierarchicalFileElement(const QDomElement& element);
    virtual ~HierarchicalFileElement();

    HierarchicalFileElement(const HierarchicalFileElement&) = delete;
    HierarchicalFileElement& operator=(const HierarchicalFileElement&) = delete;

    QString GetName() const;
    void SetName(const QString& name);

    // All character data inside the element, its descendants' too, in document order.
    QString GetValue() const;
    // Replaces the first child when it is text, adds a text child when there are no
    // children, and changes nothing when the first child is anything else.
    void SetValue(const QString& value);

    // Appends the child's node to this element; a node that has a parent moves.
    void AddChild(HierarchicalFileElement& child);
    // The child elements in document order (text, comments etc. are skipped).
    std::vector<std::shared_ptr<HierarchicalFileElement>> GetChildren() const;
    // The first child element with exactly this tag name, or null.
    std::shared_ptr<HierarchicalFileElement> GetFirstChild(const QString& name) const;
    // A new last child element; null when the name is not a valid element name.
    std::shared_ptr<HierarchicalFileElement> CreateChildElement(const QString& name);

    void AddAttribute(const QString& name, const QString& value);
    // The attribute's value, or the empty text when it is missing.
    QString GetAttribute(const QString& name) const;

    class Impl;
    Impl& GetImpl() const { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace orvale
