#pragma once

#include "src/data/File/HierarchicalFile.h"
#include "src/data/File/HierarchicalFileElement.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomImplementation>

namespace orvale {

class HierarchicalFile::Impl
{
public:
    QDomDocument document;

    // Appends the element to the document.
    void SetTopLevelElement(HierarchicalFileElement& element);
};

class HierarchicalFileElement::Impl
{
public:
    explicit Impl(const QDomElement& e) : element(e) {}
    QDomElement element;
};

// Makes the DOM refuse invalid names (a null node instead of a node that would
// write a file nobody can read back) while it lives.
class StrictDomNames
{
public:
    StrictDomNames() : m_previous(QDomImplementation::invalidDataPolicy())
    {
        QDomImplementation::setInvalidDataPolicy(QDomImplementation::ReturnNullNode);
    }
    ~StrictDomNames() { QDomImplementation::setInvalidDataPolicy(m_previous); }
    StrictDomNames(const StrictDomNames&) = delete;
    StrictDomNames& operator=(const StrictDomNames&) = delete;

private:
    QDomImplementation::InvalidDataPolicy m_previous;
};

} // namespace orvale
