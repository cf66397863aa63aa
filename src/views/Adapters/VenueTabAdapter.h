#pragma once

#include "src/views/Adapters/ModelAdapter.h"

#include <QColor>
#include <QString>

#include <array>
#include <memory>
#include <string>

namespace orvale {

class QuadNode;

namespace view {
class QuadEntity;
}

// The editing adapter of the venue tab. Its surfaces (QuadNode, drawn as
// view::QuadEntity) are listed, selected and edited: the fields of the surface panel
// and the entity list through undoable commands, and the shape, position and turn
// through the shape rules (corners keep their order, edges stay level, size and world
// limits hold) from the panel, from nudges and drags of the whole surface and from
// drags of the surface's handles. The beam-steering arrays of the project are shown in
// its views read-only: never listed, selected, hit or edited here.
//
// Every change of a surface's geometry reaches the node only through its corner,
// position and rotation setters, so that the engine sees each change as a whole. A
// change the rules refuse is dropped without a message and the panel shows the
// current values again; a value that is not a finite number changes nothing.
//
// Created by the venue tab page (the Qt parent, see ModelAdapter). UI thread only.
class VenueTabAdapter : public ModelAdapter
{
    Q_OBJECT

public:
    // Colour of a new surface.
    static const QColor defaultColor;
    // Base of the names of new surfaces ("Surface 1", "Surface 2", ...).
    static const QString surfaceBaseName;

    VenueTabAdapter(EntitySelectionControl* control, QObject* parent);
    ~VenueTabAdapter() override;

    // --- Frame overrides ---
    const FuncEntry<int>* IntegerUpdateFunctions() override;
    const FuncEntry<double>* DoubleUpdateFunctions() override;
    const FuncEntry<bool>* BoolUpdateFunctions() override;
    const FuncEntry<QColor>* QColorUpdateFunctions() override;
    const FuncEntry<std::string>* StringUpdateFunctions() override;
    std::shared_ptr<view::Entity> GetAdornerForEntity(view::Viewport& viewport, std::shared_ptr<view::Entity> entity,
                                                      double size, bool isSideView, AdornerReason reason) override;
    AdornerReason GetAdornerPurpose(std::shared_ptr<view::AdornerEntity> adorner) override;
    void ProcessAdornerEditStart(const view::MouseAction& action) override;
    std::shared_ptr<view::MouseHandler> CreateMouseHandler(view::VenueView3D* view) override;
    void FillPanelFromEntity(std::shared_ptr<view::Entity> entity) override;
    bool IsSelectable(std::shared_ptr<view::Entity> entity) override;
    bool IsAddable(std::shared_ptr<Node> node) override;
    bool IsZoomable(std::shared_ptr<view::Entity> entity) override;
    bool IsHittable(std::shared_ptr<view::Entity> entity) override;
    bool IsEditable(std::shared_ptr<Node> node, PropertyFieldId::FieldId field) override;
    bool IsPasteable(std::shared_ptr<Node> node) override;
    math::Vec3 EntityWorldPosition(std::shared_ptr<view::Entity> entity) override;
    void MoveEntity(std::shared_ptr<view::Entity> entity, const math::Vec3& delta, bool record, bool apply,
                    GroupPos pos) override;
    bool AcceptsMove(std::shared_ptr<view::Entity> entity, const math::Vec3& delta) override;
    std::shared_ptr<view::Entity> CreateEntityFromNode(std::shared_ptr<Node> node) override;
    bool IsLocked(std::shared_ptr<Node> node) override;
    void SetLock(std::shared_ptr<Node> node, bool locked) override;
    void AddNodeToControl(std::shared_ptr<Node> node) override;
    std::shared_ptr<Node> GetDefaultNode() override;
    ProjectSettings::View GetPlanViewSettingId() override;
    ProjectSettings::View GetSideViewSettingId() override;
    ProjectSettings::Tab GetSettingsTab() override;
    void RefreshEntityTheme(std::shared_ptr<view::Entity> entity) override;
    std::string BaseName(const std::shared_ptr<Node>& node) override;
    void GenericValueApplied(const std::shared_ptr<Node>& node, PropertyFieldId::FieldId field) override;

    // --- Edits from the entity list and the surface panel ---
    void onSelectedPropertyChanged(unsigned long long id, const QString& name, const PropertyValueType& type,
                                   const QVariant& value) override;
    void onSelectedPropertyFocusChanged(unsigned long long id, const QString& name, bool focused) override;
    // One shape field (position coordinate, width, back depth or height, corner
    // coordinate; metres, world axes for coordinates) as a geometry change.
    void ModifyShapeProperty(std::shared_ptr<QuadNode> node, PropertyFieldId::FieldId field, double value,
                             bool record);

    // --- Geometry changes and shape rules ---
    // Moves the surface by position (world axes) and its corners by o1..o4 (own frame)
    // within the shape rules. apply false: the view entity only (a drag preview);
    // record: one undoable "Move points %1" command.
    void ModifyQuadPoints(std::shared_ptr<QuadNode> node, const math::Vec3& position, const math::Vec3& o1,
                          const math::Vec3& o2, const math::Vec3& o3, const math::Vec3& o4, bool record, bool apply,
                          bool symmetric, GroupPos pos);
    // Turns the surface by angle (radians) about the vertical axis through its front
    // midpoint; flags as above, the command is "Rotate %1".
    void ModifyQuadRotation(std::shared_ptr<QuadNode> node, double angle, bool record, bool apply);
    // The shape rules on a requested change (all vectors in the entity's own frame):
    // edge-following pairs, no crossing, the front midpoint kept on its axis, and the
    // size and world limits; a change that breaks a limit comes back all zero.
    void EnforceQuadPointRules(std::shared_ptr<view::QuadEntity> entity, math::Vec3& position, math::Vec3& o1,
                               math::Vec3& o2, math::Vec3& o3, math::Vec3& o4, double& rotation, bool symmetric);
    // Depth and width at most 300.01 m, height at most 100.01 m, unless the surface is
    // already larger and does not grow by more than 0.01 m.
    bool CheckQuadWidthDepth(std::shared_ptr<view::QuadEntity> entity, const math::Vec3& o1, const math::Vec3& o2,
                             const math::Vec3& o3, const math::Vec3& o4);
    // Every corner within the world range after the change; a surface already
    // reaching outside may only come back, corner by corner.
    bool CheckQuadBounds(std::shared_ptr<view::QuadEntity> entity, const math::Vec3& position, const math::Vec3& o1,
                         const math::Vec3& o2, const math::Vec3& o3, const math::Vec3& o4, double rotation);

    // --- Handle drags ---
    void StartMouseDrag(const view::MouseAction& action, std::shared_ptr<view::QuadEntity> surface);
    void StartMouseRotate(const view::MouseAction& action, std::shared_ptr<view::QuadEntity> surface);

    // --- The other tab's arrays, read-only ---
    void LoadSpeakers();
    void CleanSpeakers();

public slots:
    // Rebuilds the read-only arrays (connected to the speaker adapter's entitiesChanged).
    void handleSpeakersChanged();

private:
    // The bodies of ModifyQuadPoints and ModifyQuadRotation; a recorded command replays
    // its change without the rules (rules false).
    void ChangeQuadPoints(const std::shared_ptr<QuadNode>& node, const math::Vec3& position,
                          const std::array<math::Vec3, 4>& offsets, bool record, bool apply, bool symmetric,
                          GroupPos pos, bool rules);
    void ChangeQuadRotation(const std::shared_ptr<QuadNode>& node, double angle, bool record, bool apply,
                            bool rules);
    // Passes a change of the entity through the shape rules (position in world axes,
    // offsets in its own frame, both changed in place); false when nothing of it is left.
    bool KeepsPointChange(const std::shared_ptr<view::QuadEntity>& entity, math::Vec3& position,
                          std::array<math::Vec3, 4>& offsets, bool symmetric);
    // The exact geometry of a surface, node and view entity, as a recorded change keeps
    // it for its undo: adding the negated offsets or angle again would not give back
    // the same bits, and repeated undo and redo would drift.
    struct QuadShape
    {
        std::array<math::Vec3, 4> nodeCorners;
        double nodeRotation = 0.0;
        math::Mat4 nodeTransform;
        bool hasEntity = false;
        std::array<math::Vec3, 4> entityCorners;
        double entityRotation = 0.0;
        math::Mat4 entityTransform;
    };
    QuadShape KeepShape(const std::shared_ptr<QuadNode>& node) const;
    // Puts node and entity back to the kept shape (an entity made since then takes the
    // node's); entitiesChanged when pos is Last or Single. Nothing for a surface that
    // is not editable.
    void RestoreShape(const std::shared_ptr<QuadNode>& node, const QuadShape& shape, GroupPos pos);
    // The first surface entity associated with the node (null when none).
    std::shared_ptr<view::QuadEntity> QuadEntityOf(const std::shared_ptr<Node>& node) const;
    // The surface node associated with the id (null when none or not a surface).
    std::shared_ptr<QuadNode> QuadNodeOf(unsigned long long id) const;
};

} // namespace orvale
