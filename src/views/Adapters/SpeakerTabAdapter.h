#pragma once

#include "acoustics/beams/BeamSteer.h"
#include "src/data/Nodes/BeamSpeakerClusterNode.h"
#include "src/views/Adapters/ModelAdapter.h"
#include "src/views/Adapters/VtxFileTransferer.h"
#include "src/views/Render/Beam.h"
#include "src/views/Render/Entity.h"
#include "src/views/Tabs/BaseComponents/IPropertyChangeListener.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvale {

class BindableProperty;
class LoudspeakerClusterNode;

namespace view {
class BeamSpeakerAdornerEntity;
class BeamSpeakerEntity;
class SpeakerEntity;
} // namespace view

// The editing controller of the speakers/analysis tab. Its items are the venue's
// beam-steering arrays (BeamSpeakerClusterNode), drawn as view::BeamSpeakerEntity in
// the tab's plan and side views and listed in the tab's entity list; the venue's
// surfaces are shown as a read-only backdrop. Panel edits arrive by field id and
// become undoable commands (array position, height, yaw, pitch, module and beam
// counts, gains, and per beam the algorithm, aiming points, steering, spreading and
// smoothing); the beam handles of the one selected array are dragged in the side
// view; the side view's camera follows that array and the SPL adapter gets its
// medial plane. The send slot hands the selected array's beam document to the DSP
// software through the adapter's own VtxFileTransferer.
//
// Created by the speakers/analysis tab page (its Qt parent, a widget) with the tab's
// entity list; does not own the views, the list or the SPL adapter (see ModelAdapter).
// UI thread only. Failures are logged at error level and leave the model unchanged;
// values outside a beam's limits are clamped, never refused.
class SpeakerTabAdapter : public ModelAdapter, public IPropertyChangeListener
{
    Q_OBJECT

public:
    // One row of a per-beam property table: the field, its undo text (%1 the array's
    // name), the beam it belongs to and the functions that read the entity's beam,
    // write the entity's beam and write the node's beam. A table ends with a row whose
    // undo text is empty.
    template <typename T>
    struct BeamFuncEntry
    {
        PropertyFieldId::FieldId id = PropertyFieldId::None;
        QString undoText;
        int beam = 0;
        std::function<T(std::shared_ptr<view::Entity>, int)> getter;
        std::function<void(std::shared_ptr<view::Entity>, int, T)> entitySetter;
        std::function<void(std::shared_ptr<Node>, int, T)> nodeSetter;
    };

    // A per-beam row from functions of a view::Beam and of the array node; entities and
    // nodes of other classes read as T() and are not written. The entity setter marks
    // the entity dirty.
    template <typename T>
    static BeamFuncEntry<T> MakeBeamEntry(PropertyFieldId::FieldId id, int beam, const QString& undoText,
                                          std::function<T(view::Beam*)> getter,
                                          std::function<void(view::Beam*, T)> setter,
                                          std::function<void(BeamSpeakerClusterNode*, unsigned, T)> nodeSetter);

    // The panel's labels of the beam count and of the beam algorithms, both ways.
    static const QMap<int, QString>& BeamCountToLabel();
    static const QMap<QString, int>& LabelToBeamCount();
    static const QMap<int, QString>& AlgorithmToLabel();
    static const QMap<QString, int>& LabelToAlgorithm();

    // The engine's algorithm of a view algorithm (steer/spread 1, flat floor 2, raked
    // floor 3; anything else 1).
    static acoustics::BeamSteer::BeamAlgorithm EngineAlgorithm(int viewAlgorithm);

    // The aiming distances of the beam edits never exceed this (metres).
    static constexpr double kMaxAimingDistance = 1000.0;
    // Height of one module for the panel's top, centre and bottom heights (metres).
    static constexpr double kModuleHeight = 0.985;

    SpeakerTabAdapter(EntitySelectionControl* control, QObject* parent);
    ~SpeakerTabAdapter() override;

    // Marks every adorner dirty, so that beam handles and throw lines are rebuilt.
    void RefreshGeometry();

    // --- Entity list and panel ---
    void onSelectedPropertyChanged(unsigned long long id, const QString& name, const PropertyValueType& type,
                                   const QVariant& value) override;
    void onSelectedPropertyFocusChanged(unsigned long long id, const QString& name, bool focus) override;
    void onPropertyChanged(const QString& name, const PropertyValueType& type, const QVariant& value) override;
    void onFocusChanged(const QString& name, bool focus) override;

    // --- ModelAdapter operations ---
    void ZoomToFitContents() override;
    void LoadVenue() override;
    bool IsSelectionChangeAllowed(const std::vector<unsigned long long>& current,
                                  const std::vector<unsigned long long>& requested, bool gesture) override;
    void SelectionChanged(const std::vector<unsigned long long>& previous,
                          const std::vector<unsigned long long>& current) override;
    const FuncEntry<int>* IntegerUpdateFunctions() override;
    const FuncEntry<double>* DoubleUpdateFunctions() override;
    const FuncEntry<bool>* BoolUpdateFunctions() override;
    const FuncEntry<QColor>* QColorUpdateFunctions() override;
    const FuncEntry<std::string>* StringUpdateFunctions() override;
    void SetAdorner(const std::shared_ptr<view::Entity>& entity, bool selected, AdornerReason reason) override;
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
    bool IsHorizontallyMoveableInView(std::shared_ptr<view::Entity> entity, unsigned long long viewId) override;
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
    void PanToCenter(view::VenueView3D* view, const math::Vec3& centre) override;
    std::string BaseName(const std::shared_ptr<Node>& node) override;
    virtual const BeamFuncEntry<double>* BeamDoubleUpdateFunctions();
    virtual const BeamFuncEntry<bool>* BeamBoolUpdateFunctions();

    // --- Array edits (angles in radians, distances in metres, gains in dB) ---
    void handlePositionChangeViaProperties(std::shared_ptr<Node> node);
    void handleZPositionChanged(std::shared_ptr<Node> node, PropertyFieldId::FieldId id);
    void ModifyYaw(std::shared_ptr<Node> node, double yaw, bool record);
    void ModifyPitch(std::shared_ptr<Node> node, double pitch, bool record);
    using BeamSnapshot = std::shared_ptr<BeamSpeakerClusterNode::BeamData>;
    using ModuleSnapshot = std::shared_ptr<std::vector<BeamSnapshot>>;
    void ModifyModuleCount(std::shared_ptr<Node> node, int count, ModuleSnapshot snapshot, bool record);
    // Adds "QLA40" modules or removes the last ones until the array has count modules.
    static void SetModuleCount(std::shared_ptr<BeamSpeakerClusterNode> node, int count);
    void ModifyBeamCount(std::shared_ptr<Node> node, int count, BeamSnapshot snapshot,
                         acoustics::BeamSteer::BeamAlgorithm algorithm, bool record);
    void SetSpeakerGain(std::shared_ptr<Node> node, double gain, bool record);
    // Raises every selected array's gain by the least headroom among them.
    void SetMaxGainOnSelected();
    // The panel's module count times kModuleHeight; 0 (logged) without that field.
    double calcSpeakerHeight();

    // --- Beam edits ---
    void SetBeamAlgorithm(std::shared_ptr<Node> node, PropertyFieldId::FieldId id, int algorithm,
                          BeamSnapshot snapshot, bool record);
    void ModifySteering(std::shared_ptr<Node> node, unsigned beam, double angle, bool record);
    void ModifySpreading(std::shared_ptr<Node> node, unsigned beam, double angle, bool record);
    void ModifyGenericNodeAngleDistance(std::shared_ptr<Node> node, PropertyFieldId::FieldId id, double value);
    // Moves both aiming points of the beam by the offsets, within the beam's limits;
    // with applyToNode false only the entity and the panel follow (drag preview).
    void ModifyAngleDistance(std::shared_ptr<BeamSpeakerClusterNode> node, unsigned beam, double topAngleDelta,
                             double topDistanceDelta, double bottomAngleDelta, double bottomDistanceDelta,
                             bool record, bool applyToNode);
    void SetBeamDoubleValue(std::shared_ptr<Node> node, PropertyFieldId::FieldId id, double value, bool record);
    void SetBeamBoolValue(std::shared_ptr<Node> node, PropertyFieldId::FieldId id, bool value, bool record);
    template <typename T>
    void ProcessGenericBeamValue(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, T value, bool record,
                                 const BeamFuncEntry<T>* table,
                                 void (SpeakerTabAdapter::*setter)(std::shared_ptr<Node>, PropertyFieldId::FieldId,
                                                                   T, bool));

    // --- Moving arrays ---
    void MoveNode(std::shared_ptr<Node> node, math::Vec3 delta, bool record, bool apply, GroupPos pos);
    // Shortens the delta so that the entity's box stays within the world limits.
    void EnforceSpeakerPlacementRules(std::shared_ptr<view::SpeakerEntity> entity, math::Vec3& delta);

    // --- Beam handles ---
    void StartAdornerDrag(const view::MouseAction& action, std::shared_ptr<view::BeamSpeakerEntity> owner,
                          std::shared_ptr<view::BeamSpeakerAdornerEntity> adorner);

    // --- Side plane, side camera, surfaces and selection ---
    void SetSideCameraView();
    double sideCameraYaw() const { return m_sideCameraYaw; }
    void LoadSurfaces();
    void CleanSurfaces();
    // Exactly one item selected; its cluster node (null unless it is one) and entity.
    void GetSelectedState(bool& exactlyOne, std::shared_ptr<LoudspeakerClusterNode>& node,
                          std::shared_ptr<view::Entity>& entity) const;

    VtxFileTransferer& transferer() { return m_transferer; }

signals:
    // sentUnconfirmed: the whole document was sent, but its receipt was not confirmed.
    void vtxTransferCompleted(bool wasSuccessful, QString errorMessage, bool sentUnconfirmed = false);

public slots:
    void handleSendToVTXClicked();
    void handleShowSPLMapClicked(bool isOn);
    void handleAutoCalculateClicked(bool isOn);
    void handleRecalculateClicked();
    void handleSurfacesChanged();
    void SplEntityUpdate(bool sideView, bool add, orvale::view::EntityPtr entity);
    void onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value) override;
    // The corners of the speaker's medial plane (the vertical plane along its aim, as
    // wide as the venue along that aim, from the venue's floor to 3 m above its top),
    // or of the plane y = 0 across the venue without a speaker.
    void GetMedialPlane(std::shared_ptr<orvale::LoudspeakerClusterNode> speaker, orvale::math::Vec3& p1,
                        orvale::math::Vec3& p2, orvale::math::Vec3& p3, orvale::math::Vec3& p4);

private:
    // The node an entity-list or entity id stands for: the node of an entity id, or
    // the node of the first entity of a node id.
    std::shared_ptr<Node> NodeOfId(unsigned long long id) const;
    std::shared_ptr<view::BeamSpeakerEntity> ArrayEntityOf(const std::shared_ptr<Node>& node) const;
    BindableProperty* PanelProperty(PropertyFieldId::FieldId id) const;
    static QString UndoText(const char* text, const std::shared_ptr<Node>& node);
    // The undo of a move: puts back the transforms of node and entity kept before it,
    // exactly (moving back by the negated offset would miss them in the last bits).
    void RestorePlace(const std::shared_ptr<Node>& node, const math::Mat4& nodeTransform,
                      const math::Mat4& entityTransform, GroupPos pos);

    VtxFileTransferer m_transferer;
    double m_sideCameraYaw = 0.0;
};

} // namespace orvale
