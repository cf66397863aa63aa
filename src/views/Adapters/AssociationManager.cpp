/*
 * Records which views, adorners, entities and nodes belong together, so that the partners of an
 * object can be found from its id alone. The Associate overloads all end in AssociatePair, which
 * writes a record for both objects and adds them to the global sets. Lookups read a single record,
 * while Remove has to visit all of them. Ids of all four kinds are keys of the same map, so they
 * must be unique across kinds.
 */
#include "src/views/Adapters/AssociationManager.h"

#include "src/data/Nodes/Node.h"
#include "src/views/Render/AdornerEntity.h"
#include "src/views/Render/Entity.h"
#include "src/views/Render/VenueView3D.h"

namespace orvale {

namespace {

// Views are held as raw pointers, so the header's Empty template, which makes sets of shared
// pointers, cannot supply this one.
const AssociationManager::ViewSet& EmptyViews()
{
    static const AssociationManager::ViewSet empty;
    return empty;
}

} // namespace

// The IdOf overloads dereference their argument; AssociatePair rejects null before it calls them.
std::uint64_t AssociationManager::IdOf(const std::shared_ptr<view::Entity>& entity)
{
    return entity->id();
}

std::uint64_t AssociationManager::IdOf(const std::shared_ptr<view::AdornerEntity>& adorner)
{
    return adorner->id();
}

std::uint64_t AssociationManager::IdOf(const std::shared_ptr<Node>& node)
{
    return node->id();
}

std::uint64_t AssociationManager::IdOf(view::VenueView3D* view)
{
    return view->id();
}

// Each object is also entered in its own record. Associating entity 3 with node 7 leaves records 3
// and 7 both holding that entity and that node, so a lookup by an object's own id finds the object
// too. Repeating the call changes nothing, since sets drop duplicates.
template <typename A, typename B>
void AssociationManager::AssociatePair(const A& a, const B& b)
{
    if (!a || !b)
        return;
    Associations& recordA = m_map[IdOf(a)];
    Insert(recordA, b);
    Insert(recordA, a);
    Associations& recordB = m_map[IdOf(b)];
    Insert(recordB, a);
    Insert(recordB, b);
    // A temporary record lets the Insert overloads pick the right set by type; its contents then
    // go into the global sets.
    Associations global;
    Insert(global, a);
    Insert(global, b);
    m_views.insert(global.views.begin(), global.views.end());
    m_adorners.insert(global.adorners.begin(), global.adorners.end());
    m_entities.insert(global.entities.begin(), global.entities.end());
    m_nodes.insert(global.nodes.begin(), global.nodes.end());
}

void AssociationManager::Associate(const std::shared_ptr<view::Entity>& entity, const std::shared_ptr<Node>& node)
{
    AssociatePair(entity, node);
}

void AssociationManager::Associate(const std::shared_ptr<view::Entity>& entity, view::VenueView3D* view)
{
    AssociatePair(entity, view);
}

void AssociationManager::Associate(const std::shared_ptr<Node>& node, view::VenueView3D* view)
{
    AssociatePair(node, view);
}

void AssociationManager::Associate(const std::shared_ptr<view::AdornerEntity>& adorner, view::VenueView3D* view)
{
    AssociatePair(adorner, view);
}

void AssociationManager::Associate(const std::shared_ptr<view::AdornerEntity>& adorner,
                                   const std::shared_ptr<view::Entity>& entity)
{
    AssociatePair(adorner, entity);
}

void AssociationManager::Associate(const std::shared_ptr<view::AdornerEntity>& adorner,
                                   const std::shared_ptr<Node>& node)
{
    AssociatePair(adorner, node);
}

// Uses find, because operator[] would create a record for an unknown id and make HasRecord true.
// The returned reference is to the live set, so later Associate or Remove calls show through it.
template <>
const std::set<std::shared_ptr<view::Entity>>& AssociationManager::GetAssociated<view::Entity>(std::uint64_t id) const
{
    const auto it = m_map.find(id);
    return it == m_map.end() ? Empty<view::Entity>() : it->second.entities;
}

template <>
const std::set<std::shared_ptr<Node>>& AssociationManager::GetAssociated<Node>(std::uint64_t id) const
{
    const auto it = m_map.find(id);
    return it == m_map.end() ? Empty<Node>() : it->second.nodes;
}

template <>
const std::set<std::shared_ptr<view::AdornerEntity>>&
AssociationManager::GetAssociated<view::AdornerEntity>(std::uint64_t id) const
{
    const auto it = m_map.find(id);
    return it == m_map.end() ? Empty<view::AdornerEntity>() : it->second.adorners;
}

const AssociationManager::ViewSet& AssociationManager::GetAssociatedViews(std::uint64_t id) const
{
    const auto it = m_map.find(id);
    return it == m_map.end() ? EmptyViews() : it->second.views;
}

// The lowest pointer is not the entity associated first, so with several entities the choice is
// arbitrary.
std::shared_ptr<view::Entity> AssociationManager::FirstEntity(std::uint64_t id) const
{
    const auto& set = GetAssociated<view::Entity>(id);
    return set.empty() ? nullptr : *set.begin();
}

std::shared_ptr<Node> AssociationManager::FirstNode(std::uint64_t id) const
{
    const auto& set = GetAssociated<Node>(id);
    return set.empty() ? nullptr : *set.begin();
}

std::shared_ptr<view::AdornerEntity> AssociationManager::FirstAdorner(std::uint64_t id) const
{
    const auto& set = GetAssociated<view::AdornerEntity>(id);
    return set.empty() ? nullptr : *set.begin();
}

// Scans every record, so no list of partners is needed. The adorner's own record keeps its other
// partners and still answers lookups by its id.
void AssociationManager::Remove(const std::shared_ptr<view::AdornerEntity>& adorner)
{
    if (!adorner)
        return;
    m_adorners.erase(adorner);
    for (auto& entry : m_map)
        entry.second.adorners.erase(adorner);
}

void AssociationManager::Remove(const std::shared_ptr<view::Entity>& entity)
{
    if (!entity)
        return;
    m_entities.erase(entity);
    for (auto& entry : m_map)
        entry.second.entities.erase(entity);
}

void AssociationManager::Remove(const std::shared_ptr<Node>& node)
{
    if (!node)
        return;
    m_nodes.erase(node);
    for (auto& entry : m_map)
        entry.second.nodes.erase(node);
}

// Also gives up the shared ownership, which destroys objects that nobody else holds.
void AssociationManager::Clear()
{
    m_map.clear();
    m_views.clear();
    m_adorners.clear();
    m_entities.clear();
    m_nodes.clear();
}

} // namespace orvale
