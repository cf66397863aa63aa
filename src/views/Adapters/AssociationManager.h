#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>

namespace orvale {

class Node;

namespace view {
class AdornerEntity;
class Entity;
class VenueView3D;
} // namespace view

// The bookkeeping of one editing adapter: for every unique id (of a node, a view
// entity, an adorner or a view) the views, adorners, entities and nodes associated
// with that object, and one global set per kind. Associations are two-way; an id
// without a record yields a shared empty set. The sets share ownership of what they
// hold and are ordered by pointer value.
//
// A plain member of ModelAdapter. UI thread only. Views are not owned and leave the
// manager only through Clear.
class AssociationManager
{
public:
    using ViewSet = std::set<view::VenueView3D*>;
    using AdornerSet = std::set<std::shared_ptr<view::AdornerEntity>>;
    using EntitySet = std::set<std::shared_ptr<view::Entity>>;
    using NodeSet = std::set<std::shared_ptr<Node>>;

    struct Associations
    {
        ViewSet views;
        AdornerSet adorners;
        EntitySet entities;
        NodeSet nodes;
    };

    // Two-way association of two objects of different kinds; nothing when either is
    // null. An adorner must be passed as an adorner, not as a plain entity.
    void Associate(const std::shared_ptr<view::Entity>& entity, const std::shared_ptr<Node>& node);
    void Associate(const std::shared_ptr<view::Entity>& entity, view::VenueView3D* view);
    void Associate(const std::shared_ptr<Node>& node, view::VenueView3D* view);
    void Associate(const std::shared_ptr<view::AdornerEntity>& adorner, view::VenueView3D* view);
    void Associate(const std::shared_ptr<view::AdornerEntity>& adorner, const std::shared_ptr<view::Entity>& entity);
    void Associate(const std::shared_ptr<view::AdornerEntity>& adorner, const std::shared_ptr<Node>& node);

    // The set of kind T (view::Entity, Node or view::AdornerEntity) of the record of id,
    // or the shared empty set.
    template <typename T>
    const std::set<std::shared_ptr<T>>& GetAssociated(std::uint64_t id) const;
    // The views associated with id (empty set without a record).
    const ViewSet& GetAssociatedViews(std::uint64_t id) const;

    // The first element (lowest pointer) of a set of id, or null.
    std::shared_ptr<view::Entity> FirstEntity(std::uint64_t id) const;
    std::shared_ptr<Node> FirstNode(std::uint64_t id) const;
    std::shared_ptr<view::AdornerEntity> FirstAdorner(std::uint64_t id) const;

    // Removes the object from its global set and from every record; records stay.
    void Remove(const std::shared_ptr<view::AdornerEntity>& adorner);
    void Remove(const std::shared_ptr<view::Entity>& entity);
    void Remove(const std::shared_ptr<Node>& node);

    void Clear();

    bool HasRecord(std::uint64_t id) const { return m_map.count(id) != 0; }

    const ViewSet& views() const { return m_views; }
    const AdornerSet& adorners() const { return m_adorners; }
    const EntitySet& entities() const { return m_entities; }
    const NodeSet& nodes() const { return m_nodes; }

    // One empty set per element type, alive until program exit.
    template <typename T>
    static const std::set<std::shared_ptr<T>>& Empty()
    {
        static const std::set<std::shared_ptr<T>> empty;
        return empty;
    }

private:
    static void Insert(Associations& record, const std::shared_ptr<view::Entity>& entity) { record.entities.insert(entity); }
    static void Insert(Associations& record, const std::shared_ptr<view::AdornerEntity>& adorner)
    {
        record.adorners.insert(adorner);
    }
    static void Insert(Associations& record, const std::shared_ptr<Node>& node) { record.nodes.insert(node); }
    static void Insert(Associations& record, view::VenueView3D* view) { record.views.insert(view); }

    static std::uint64_t IdOf(const std::shared_ptr<view::Entity>& entity);
    static std::uint64_t IdOf(const std::shared_ptr<view::AdornerEntity>& adorner);
    static std::uint64_t IdOf(const std::shared_ptr<Node>& node);
    static std::uint64_t IdOf(view::VenueView3D* view);

    template <typename A, typename B>
    void AssociatePair(const A& a, const B& b);

    std::map<std::uint64_t, Associations> m_map;
    ViewSet m_views;
    AdornerSet m_adorners;
    EntitySet m_entities;
    NodeSet m_nodes;
};

template <>
const std::set<std::shared_ptr<view::Entity>>& AssociationManager::GetAssociated<view::Entity>(std::uint64_t id) const;
template <>
const std::set<std::shared_ptr<Node>>& AssociationManager::GetAssociated<Node>(std::uint64_t id) const;
template <>
const std::set<std::shared_ptr<view::AdornerEntity>>&
AssociationManager::GetAssociated<view::AdornerEntity>(std::uint64_t id) const;

} // namespace orvale
