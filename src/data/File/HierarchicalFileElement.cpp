#include "src/data/File/HierarchicalFileElement.h"

#include "src/data/File/HierarchicalFileImpl.h"

#include <QDomNode>
#include <QDomNodeList>
#include <QDomText>

namespace orvale {

HierarchicalFileElement::HierarchicalFileElement(const QDomElement& element)
    : m_impl(std::make_unique<Impl>(element))
{
}

HierarchicalFileElement::~HierarchicalFileElement() = default;

QString HierarchicalFileElement::GetName() const
{
    return m_impl->element.tagName();
}

void HierarchicalFileElement::SetName(const QString& name)
{
    m_impl->element.setTagName(name);
}

QString HierarchicalFileElement::GetValue() const
{
    return m_impl->element.text();
}

void HierarchicalFileElement::SetValue(const QString& value)
{
    QDomElement& element = m_impl->element;
    if (element.isNull())
        return;
    if (element.hasChildNodes())
    {
        QDomNode first = element.firstChild();
        if (first.isText())
            first.toText().setData(value);
        return;
    }
    element.appendChild(element.ownerDocument().createTextNode(value));
}

void HierarchicalFileElement::AddChild(HierarchicalFileElement& child)
{
    m_impl->element.appendChild(child.m_impl->element);
}

std::vector<std::shared_ptr<HierarchicalFileElement>> HierarchicalFileElement::GetChildren() const
{
    std::vector<std::shared_ptr<HierarchicalFileElement>> children;
    for (QDomNode node = m_impl->element.firstChild(); !node.isNull(); node = node.nextSibling())
    {
        if (node.isElement())
            children.push_back(std::make_shared<HierarchicalFileElement>(node.toElement()));
    }
    return children;
}

std::shared_ptr<HierarchicalFileElement> HierarchicalFileElement::GetFirstChild(const QString& name) const
{
    const QDomElement child = m_impl->element.firstChildElement(name);
    if (child.isNull())
        return nullptr;
    return std::make_shared<HierarchicalFileElement>(child);
}

std::shared_ptr<HierarchicalFileElement> HierarchicalFileElement::CreateChildElement(const QString& name)
{
    QDomElement& element = m_impl->element;
    QDomElement child;
    {
        StrictDomNames strict;
        child = element.ownerDocument().createElement(name);
    }
    if (child.isNull() || element.isNull())
        return nullptr;
    element.appendChild(child);
    return std::make_shared<HierarchicalFileElement>(child);
}

void HierarchicalFileElement::AddAttribute(const QString& name, const QString& value)
{
    m_impl->element.setAttribute(name, value);
}

QString HierarchicalFileElement::GetAttribute(const QString& name) const
{
    return m_impl->element.attribute(name);
}

} // namespace orvale
