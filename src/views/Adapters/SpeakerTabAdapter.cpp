/*
 * Runs the editing tab for beam-steering arrays and keeps three copies of an array in step: the
 * project node, the drawn entity and the property panel. Panel edits and handle drags end in
 * methods that share one path: check the value, offer the edit to ExecuteEdit as a pair of redo
 * and undo functors that run unrecorded, then write the node, refresh the entity from it and
 * refill the panel. Venue surfaces are loaded beside the arrays as a backdrop. The side camera
 * follows a single selected array, and the SPL adapter hears of moves, turns and selection
 * changes.
 */
#include "src/views/Adapters/SpeakerTabAdapter.h"

#include "acoustics/beams/BeamConstraints.h"
#include "acoustics/beams/BeamConstraintsSpiral.h"
#include "acoustics/cluster/LoudspeakerCluster.h"
#include "acoustics/math/MathUtil.h"
#include "src/Utility/ApiChecker.h"
#include "src/Utility/WarningMessageBox.h"
#include "src/data/App/OrvaleApp.h"
#include "src/data/Commands/CommandProcessor.h"
#include "src/data/Commands/GenericFunctorCommand.h"
#include "src/data/Commands/ScopedUndoGroup.h"
#include "src/data/File/SafeFileWriter.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/data/Nodes/LoudspeakerClusterNode.h"
#include "src/data/Nodes/LoudspeakerNode.h"
#include "src/data/Nodes/LoudspeakerNodeFactory.h"
#include "src/data/Nodes/QuadNode.h"
#include "src/data/Nodes/TreeIterT.h"
#include "src/data/Nodes/Venue.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Selection/SelectionManager.h"
#include "src/export/BeamXmlGenerator.h"
#include "src/views/Adapters/SpeakerEntityHelper.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/Render/AdornerEntity.h"
#include "src/views/Render/BeamSpeakerAdornerEntity.h"
#include "src/views/Render/BeamSpeakerEntity.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/ListenerPlaneAdorner.h"
#include "src/views/Render/MouseAction.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Render/SpeakerAdornerEntity.h"
#include "src/views/Render/SpeakerLinesAdornerEntity.h"
#include "src/views/Render/SpeakerPlanMouseHandler.h"
#include "src/views/Render/SpeakerSideMouseHandler.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace orvale {

namespace {

using Field = PropertyFieldId;

// Texts passed to Translate are looked up under this context name; another spelling would no
// longer find their translations.
constexpr const char* kContext = "SpeakerTabAdapter";
// The catalogue key for the modules of new and lengthened arrays: GetDefaultNode and
// SetModuleCount both ask the factory for it.
constexpr const char* kModelName = "QLA40";

void LogError(const QString& text)
{
    DuskwingLogger::instance()->log(LogLevel::Error, text);
}

// Looks the text up at the time of the call. A caller that keeps the result, as the static label
// tables below do, keeps the language of that moment.
QString Translate(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

// The catalogue lacks the array's module model: the user is told, as nothing can be added.
void WarnModelMissing()
{
    LogError(QStringLiteral("Could not allocate speaker"));
    showWarningMessageBox(Translate("The loudspeaker library has no \"%1\" module, so no array or module can be "
                                    "added.")
                              .arg(QString::fromLatin1(kModelName)),
                          Translate("WARNING"));
}

// Tests the squared length against kZeroFloor, so a vector of almost no length counts as exactly
// zero. GetMedialPlane relies on this before it divides by a width or height.
double LengthOrZero(const math::Vec3& v)
{
    const double sq = v.LengthSquared();
    return sq < math::kZeroFloor ? 0.0 : std::sqrt(sq);
}

// A null node gives false as well, because the cast of a null pointer is null. Callers can
// therefore pass the result of a lookup without testing it first.
bool IsBeamArray(const std::shared_ptr<Node>& node)
{
    return std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node) != nullptr;
}

bool IsSpeakerEntity(const std::shared_ptr<view::Entity>& entity)
{
    return std::dynamic_pointer_cast<view::SpeakerEntity>(entity) != nullptr;
}

// The beam of a "1" field (beam 0) or a "2" field (beam 1) of the aiming values.
bool IsSecondBeamAimingField(PropertyFieldId::FieldId id)
{
    // An id outside these four gives false and so counts as beam 0. The test is meant for the
    // eight aiming fields, which are what ModifyGenericNodeAngleDistance is called with.
    return id == Field::Beam_TopRearDistance2 || id == Field::Beam_TopRearAngle2 ||
           id == Field::Beam_BottomFrontDistance2 || id == Field::Beam_BottomFrontAngle2;
}

// Keeps the edit's beam values and the panel's: drops nothing, clamps to [low, high].
double Clamp(double value, double low, double high)
{
    // A NaN fails both comparisons and comes back unchanged, so the callers test with
    // std::isfinite before they clamp. With limits 1 and 60, 0.2 becomes 1, 75 becomes 60 and 30
    // stays.
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------------------

const QMap<int, QString>& SpeakerTabAdapter::BeamCountToLabel()
{
    // Built on the first call and kept. The texts must equal those in LabelToBeamCount, since the
    // panel hands the label back and the number is found again by that text.
    static const QMap<int, QString> table{{1, Translate("Single")}, {2, Translate("Dual (Dante)")}};
    return table;
}

const QMap<QString, int>& SpeakerTabAdapter::LabelToBeamCount()
{
    // The reverse of BeamCountToLabel. A label missing here would be shown by the panel, but
    // choosing it would change nothing.
    static const QMap<QString, int> table{{Translate("Single"), 1}, {Translate("Dual (Dante)"), 2}};
    return table;
}

const QMap<int, QString>& SpeakerTabAdapter::AlgorithmToLabel()
{
    // Keyed by the entity's algorithm values, not the engine's. FillPanelFromEntity looks an
    // algorithm up here, and LabelToAlgorithm must hold the same three texts for the way back.
    static const QMap<int, QString> table{{view::Beam::SteerSpread, Translate("Steer / Spread")},
                                          {view::Beam::FlatFloor, Translate("Flat Floor")},
                                          {view::Beam::RakedFloor, Translate("Raked Floor")}};
    return table;
}

const QMap<QString, int>& SpeakerTabAdapter::LabelToAlgorithm()
{
    static const QMap<QString, int> table{{Translate("Steer / Spread"), view::Beam::SteerSpread},
                                          {Translate("Flat Floor"), view::Beam::FlatFloor},
                                          {Translate("Raked Floor"), view::Beam::RakedFloor}};
    return table;
}

acoustics::BeamSteer::BeamAlgorithm SpeakerTabAdapter::EngineAlgorithm(int viewAlgorithm)
{
    // The inverse of the mapping that SpeakerEntityHelper uses to fill the entity. Both must
    // change together: otherwise an algorithm chosen in the panel would come back from the node as
    // a different one on the next refresh.
    switch (viewAlgorithm) {
    case view::Beam::FlatFloor:
        return acoustics::BeamSteer::AsymmetricalSteer;
    case view::Beam::RakedFloor:
        return acoustics::BeamSteer::AsymmetricalSpiral;
    default:
        return acoustics::BeamSteer::SymmetricalSpreadSteer;
    }
}

// Wraps functions that work on one beam into functions that take an entity or a node with a beam
// index. A table row can then be applied without knowing the array types, and the casts are
// written once.
template <typename T>
SpeakerTabAdapter::BeamFuncEntry<T> SpeakerTabAdapter::MakeBeamEntry(
    PropertyFieldId::FieldId id, int beam, const QString& undoText, std::function<T(view::Beam*)> getter,
    std::function<void(view::Beam*, T)> setter, std::function<void(BeamSpeakerClusterNode*, unsigned, T)> nodeSetter)
{
    BeamFuncEntry<T> entry;
    entry.id = id;
    entry.undoText = undoText;
    entry.beam = beam;
    // An entity that is not an array gives a default value, such as 0.0 or false, in place of a
    // beam's.
    entry.getter = [getter](std::shared_ptr<view::Entity> entity, int index) -> T {
        auto* array = dynamic_cast<view::BeamSpeakerEntity*>(entity.get());
        return array != nullptr ? getter(array->beam(index)) : T();
    };
    entry.entitySetter = [setter](std::shared_ptr<view::Entity> entity, int index, T value) {
        if (auto* array = dynamic_cast<view::BeamSpeakerEntity*>(entity.get())) {
            setter(array->beam(index), value);
            // The setter sees the beam alone, so the array that draws it is marked here for
            // redrawing.
            array->setDirty(true);
        }
    };
    // Does nothing for a node of another type. The index is the row's own beam number, 0 or 1, so
    // the conversion to unsigned loses nothing.
    entry.nodeSetter = [nodeSetter](std::shared_ptr<Node> node, int index, T value) {
        if (auto* array = dynamic_cast<BeamSpeakerClusterNode*>(node.get()))
            nodeSetter(array, static_cast<unsigned>(index), value);
    };
    return entry;
}

const ModelAdapter::FuncEntry<int>* SpeakerTabAdapter::IntegerUpdateFunctions()
{
    // No integer field goes through the generic path: the table holds just the default-made
    // closing row. The module and beam counts have methods of their own, because they change more
    // than one value.
    static const FuncEntry<int> table[] = {FuncEntry<int>()};
    return table;
}

const ModelAdapter::FuncEntry<double>* SpeakerTabAdapter::DoubleUpdateFunctions()
{
    using E = view::BeamSpeakerEntity;
    using N = BeamSpeakerClusterNode;
    // Each real row ties a field to its undo text, entity getter, entity setter and node setter.
    // The default-made row closes the table and must stay last.
    static const FuncEntry<double> table[] = {
        MakeEntry<double, E, N>(
            Field::Cluster_Delay, QStringLiteral("Modify %1 delay"), [](E* e) { return e->delay(); },
            [](E* e, double v) { e->setDelay(v); }, [](N* n, double v) { n->setDelay(v); }),
        FuncEntry<double>()};
    return table;
}

const ModelAdapter::FuncEntry<bool>* SpeakerTabAdapter::BoolUpdateFunctions()
{
    using E = view::BeamSpeakerEntity;
    using N = BeamSpeakerClusterNode;
    // These three flags belong to the whole array. Smoothing, which is held per beam, is in
    // BeamBoolUpdateFunctions instead.
    static const FuncEntry<bool> table[] = {
        MakeEntry<bool, E, N>(
            Field::Entity_Lock, QStringLiteral("Modify %1 lock"), [](E* e) { return e->locked(); },
            [](E* e, bool v) { e->setLocked(v); }, [](N* n, bool v) { n->setLocked(v); }),
        MakeEntry<bool, E, N>(
            Field::Entity_Visibility, QStringLiteral("Modify %1 visible"), [](E* e) { return e->visible(); },
            [](E* e, bool v) { e->setVisible(v); }, [](N* n, bool v) { n->setVisible(v); }),
        MakeEntry<bool, E, N>(
            Field::Entity_Mute, QStringLiteral("Modify %1 mute"), [](E* e) { return e->muted(); },
            [](E* e, bool v) { e->setMuted(v); }, [](N* n, bool v) { n->setMuted(v); }),
        FuncEntry<bool>()};
    return table;
}

const ModelAdapter::FuncEntry<QColor>* SpeakerTabAdapter::QColorUpdateFunctions()
{
    static const FuncEntry<QColor> table[] = {FuncEntry<QColor>()};
    return table;
}

const ModelAdapter::FuncEntry<std::string>* SpeakerTabAdapter::StringUpdateFunctions()
{
    using E = view::BeamSpeakerEntity;
    using N = BeamSpeakerClusterNode;
    // The comments have different names on the two sides: the entity holds them as comments, the
    // node as its user note.
    static const FuncEntry<std::string> table[] = {
        MakeEntry<std::string, E, N>(
            Field::Entity_Name, QStringLiteral("Modify %1 name"), [](E* e) { return e->name(); },
            [](E* e, std::string v) { e->setName(v); }, [](N* n, std::string v) { n->setName(v); }),
        // The comments row shares the name row's undo text.
        MakeEntry<std::string, E, N>(
            Field::Beam_Comments, QStringLiteral("Modify %1 name"), [](E* e) { return e->comments(); },
            [](E* e, std::string v) { e->setComments(v); }, [](N* n, std::string v) { n->setUserNote(v); }),
        FuncEntry<std::string>()};
    return table;
}

const SpeakerTabAdapter::BeamFuncEntry<double>* SpeakerTabAdapter::BeamDoubleUpdateFunctions()
{
    // One row per beam: the functions are the same, and the beam number in the second argument
    // tells them apart. ProcessGenericBeamValue hands that number to the getter and setters, and
    // stops its search at the row without undo text.
    static const BeamFuncEntry<double> table[] = {
        MakeBeamEntry<double>(
            Field::Beam_MainGain1, 0, QStringLiteral("Modify %1 gain"), [](view::Beam* b) { return b->gain(); },
            [](view::Beam* b, double v) { b->setGain(v); },
            [](BeamSpeakerClusterNode* n, unsigned i, double v) { n->setGain(i, v); }),
        MakeBeamEntry<double>(
            Field::Beam_MainGain2, 1, QStringLiteral("Modify %1 gain"), [](view::Beam* b) { return b->gain(); },
            [](view::Beam* b, double v) { b->setGain(v); },
            [](BeamSpeakerClusterNode* n, unsigned i, double v) { n->setGain(i, v); }),
        BeamFuncEntry<double>()};
    return table;
}

const SpeakerTabAdapter::BeamFuncEntry<bool>* SpeakerTabAdapter::BeamBoolUpdateFunctions()
{
    // Built like the gain table: field, beam number, undo text, getter and setters. A further
    // per-beam flag needs a row for beam 0 and one for beam 1, both before the closing row.
    static const BeamFuncEntry<bool> table[] = {
        MakeBeamEntry<bool>(
            Field::Beam_Smoothing1, 0, QStringLiteral("Modify %1 smoothing"),
            [](view::Beam* b) { return b->smoothing(); }, [](view::Beam* b, bool v) { b->setSmoothing(v); },
            [](BeamSpeakerClusterNode* n, unsigned i, bool v) { n->setSmoothing(i, v); }),
        MakeBeamEntry<bool>(
            Field::Beam_Smoothing2, 1, QStringLiteral("Modify %1 smoothing"),
            [](view::Beam* b) { return b->smoothing(); }, [](view::Beam* b, bool v) { b->setSmoothing(v); },
            [](BeamSpeakerClusterNode* n, unsigned i, bool v) { n->setSmoothing(i, v); }),
        BeamFuncEntry<bool>()};
    return table;
}

// ---------------------------------------------------------------------------------------
// Frame
// ---------------------------------------------------------------------------------------

SpeakerTabAdapter::SpeakerTabAdapter(EntitySelectionControl* control, QObject* parent)
    : ModelAdapter(control, parent)
    , m_transferer(nullptr)
{
    // Passes the transferer's result on as this adapter's own signal, so listeners need not know
    // the transferer. With this as the context object, the connection ends when the adapter is
    // destroyed.
    connect(&m_transferer, &VtxFileTransferer::transferCompleted, this,
            [this](bool wasSuccessful, QString message, bool sentUnconfirmed) {
                emit vtxTransferCompleted(wasSuccessful, message, sentUnconfirmed);
            });
    connect(projectSettings(), &ProjectSettings::throwLinesChanged, this, &SpeakerTabAdapter::RefreshGeometry);
    // Later changes arrive through the two settings handlers; these direct calls bring the adapter
    // to the settings as they stand now.
    RefreshGeometry();
    onZoomPairedChanged(GetSettingsTab());
}

SpeakerTabAdapter::~SpeakerTabAdapter() = default;

// Marks the adorners and leaves the drawing to the views. It is the slot for the throw-line
// setting, which can change what adorners show while the arrays themselves stay as they were.
void SpeakerTabAdapter::RefreshGeometry()
{
    for (const auto& adorner : associations().adorners()) {
        if (adorner)
            adorner->setDirty(true);
    }
}

// Puts the node's name in place of %1: "Modify %1 yaw" for a node named Left becomes "Modify Left
// yaw". The node is dereferenced, so callers check it first.
QString SpeakerTabAdapter::UndoText(const char* text, const std::shared_ptr<Node>& node)
{
    return QString::fromLatin1(text).arg(QString::fromStdString(node->name()));
}

// Accepts a node's id or an entity's. The node lookup is tried first; otherwise the entity with
// that id leads to its node. The result is null when neither is known.
std::shared_ptr<Node> SpeakerTabAdapter::NodeOfId(unsigned long long id) const
{
    if (std::shared_ptr<Node> node = FirstNode(id))
        return node;
    // The entity list names its rows by node id.
    if (const std::shared_ptr<view::Entity> entity = FirstEntity(id))
        return FirstNode(entity->id());
    return nullptr;
}

// Null for a null node, for a node without an entity in this tab and for an entity of another
// kind. The edit methods treat that as nothing to do.
std::shared_ptr<view::BeamSpeakerEntity> SpeakerTabAdapter::ArrayEntityOf(const std::shared_ptr<Node>& node) const
{
    if (!node)
        return nullptr;
    return std::dynamic_pointer_cast<view::BeamSpeakerEntity>(FirstEntity(node->id()));
}

// Null when there is no entity list or the list has no such property, so callers test the result
// before reading a value.
BindableProperty* SpeakerTabAdapter::PanelProperty(PropertyFieldId::FieldId id) const
{
    EntitySelectionControl* list = entityList();
    return list != nullptr ? list->findProperty(PropertyFieldId::ItemString(id)) : nullptr;
}

// The entry point for edits in the panel of a selected array. It turns the property name into a
// field id and hands the value to the method that owns the field, with recording on so that the
// edit can be undone. Nodes that are not arrays are ignored.
void SpeakerTabAdapter::onSelectedPropertyChanged(unsigned long long id, const QString& name,
                                                  const PropertyValueType&, const QVariant& value)
{
    const std::shared_ptr<Node> node = NodeOfId(id);
    if (!IsBeamArray(node))
        return;
    const int field = static_cast<int>(PropertyFieldId::ItemId(name));
    switch (field) {
    case Field::Entity_Name: {
        // Names are held as UTF-8, so the text is converted before the comparison. An unchanged
        // name is dropped here and leaves no undo step.
        const std::string text = value.toString().toUtf8().toStdString();
        if (text != node->name())
            SetString(node, Field::Entity_Name, text, true);
        break;
    }
    case Field::Entity_Visibility:
    case Field::Entity_Lock:
    case Field::Entity_Mute:
        SetBool(node, static_cast<PropertyFieldId::FieldId>(field), value.toBool(), true);
        break;
    case Field::Beam_Comments: {
        // The box reports its text whenever it loses the focus, typed in or not.
        const std::string text = value.toString().toUtf8().toStdString();
        // Compares with the entity, which holds the note in the form the panel shows. Without an
        // entity the text is passed on without comparison.
        const auto entity = ArrayEntityOf(node);
        if (!entity || text != entity->comments())
            SetString(node, Field::Beam_Comments, text, true);
        break;
    }
    // These four depend on each other through the array's height, so one handler reads them all
    // from the panel and takes the field id to know which was edited.
    case Field::Beam_Modules:
    case Field::Beam_TopPosition:
    case Field::Beam_CenterPosition:
    case Field::Beam_BottomPosition:
        handleZPositionChanged(node, static_cast<PropertyFieldId::FieldId>(field));
        break;
    case Field::Beam_Beams: {
        // The panel reports the label, not the number. An unknown label is ignored. No snapshot
        // exists for a beam that is being added, so the algorithm argument is just a filler here.
        const auto it = LabelToBeamCount().find(value.toString());
        if (it != LabelToBeamCount().end())
            ModifyBeamCount(node, it.value(), nullptr, acoustics::BeamSteer::None, true);
        break;
    }
    // The new value is already in the panel, so the handler reads the whole position from there
    // and needs no field id.
    case Field::Beam_PosX:
    case Field::Beam_PosY:
        handlePositionChangeViaProperties(node);
        break;
    case Field::Beam_YawPosition:
        ModifyYaw(node, value.toDouble(), true);
        break;
    case Field::Beam_PitchPosition:
        // The panel shows the pitch with the opposite sign of the model's.
        ModifyPitch(node, -value.toDouble(), true);
        break;
    // Choosing the beam to show changes the entity alone. Nothing is written to the node and no
    // undo step is made.
    case Field::Beam_BeamSelection:
        if (const auto entity = ArrayEntityOf(node))
            entity->setSelectedBeam(value.toBool() ? 1 : 0);
        break;
    case Field::Cluster_Gain:
        SetSpeakerGain(node, value.toDouble(), true);
        break;
    case Field::Cluster_Delay:
        SetValue(node, Field::Cluster_Delay, value.toDouble(), true);
        break;
    case Field::Beam_Manual1:
    case Field::Beam_Manual2: {
        // The label gives the entity's algorithm value; SetBeamAlgorithm converts it for the node.
        // The field id tells which beam is meant.
        const auto it = LabelToAlgorithm().find(value.toString());
        if (it != LabelToAlgorithm().end())
            SetBeamAlgorithm(node, static_cast<PropertyFieldId::FieldId>(field), it.value(), nullptr, true);
        break;
    }
    case Field::Beam_MainGain1:
    case Field::Beam_MainGain2:
        // The setter passed along is the one the undo and redo functors call, so it must belong to
        // the same value type and table.
        ProcessGenericBeamValue<double>(node, static_cast<PropertyFieldId::FieldId>(field), value.toDouble(), true,
                                        BeamDoubleUpdateFunctions(), &SpeakerTabAdapter::SetBeamDoubleValue);
        break;
    // The two ends of both beams share one method, because a change of distance or angle at either
    // end also changes the derived steering and spreading.
    case Field::Beam_TopRearDistance1:
    case Field::Beam_TopRearAngle1:
    case Field::Beam_BottomFrontDistance1:
    case Field::Beam_BottomFrontAngle1:
    case Field::Beam_TopRearDistance2:
    case Field::Beam_TopRearAngle2:
    case Field::Beam_BottomFrontDistance2:
    case Field::Beam_BottomFrontAngle2:
        ModifyGenericNodeAngleDistance(node, static_cast<PropertyFieldId::FieldId>(field), value.toDouble());
        break;
    case Field::Beam_SteeringAngle1:
    case Field::Beam_SteeringAngle2:
        ModifySteering(node, field == Field::Beam_SteeringAngle1 ? 0 : 1, value.toDouble(), true);
        break;
    case Field::Beam_SpreadingAngle1:
    case Field::Beam_SpreadingAngle2:
        ModifySpreading(node, field == Field::Beam_SpreadingAngle1 ? 0 : 1, value.toDouble(), true);
        break;
    case Field::Beam_Smoothing1:
    case Field::Beam_Smoothing2:
        ProcessGenericBeamValue<bool>(node, static_cast<PropertyFieldId::FieldId>(field), value.toBool(), true,
                                      BeamBoolUpdateFunctions(), &SpeakerTabAdapter::SetBeamBoolValue);
        break;
    default:
        LogError(QStringLiteral("Unknown property %1 in speaker adapter").arg(field));
        break;
    }
}

// Highlights in the array's beam handles the value whose box has the focus. It changes no data, so
// nothing is recorded.
void SpeakerTabAdapter::onSelectedPropertyFocusChanged(unsigned long long id, const QString& name, bool focus)
{
    const std::shared_ptr<Node> node = NodeOfId(id);
    if (!IsBeamArray(node))
        return;
    const auto entity = ArrayEntityOf(node);
    if (!entity)
        return;
    // Losing the focus passes None to the adorners, which replaces the field highlighted before.
    const PropertyFieldId::FieldId field = focus ? PropertyFieldId::ItemId(name) : Field::None;
    // An array can have an adorner in the plan view and another in the side view, so the search
    // goes on after the first match.
    for (const auto& adorner : associations().adorners()) {
        if (!adorner || adorner->owner() != entity)
            continue;
        if (auto beams = std::dynamic_pointer_cast<view::BeamSpeakerAdornerEntity>(adorner))
            beams->setHighlight(field);
    }
}

void SpeakerTabAdapter::onPropertyChanged(const QString&, const PropertyValueType&, const QVariant&)
{
}

void SpeakerTabAdapter::onFocusChanged(const QString&, bool)
{
}

// Handles the toolbar and SPL controls that do not belong to one array. The base class gets the
// event afterwards in every case, including those handled here.
void SpeakerTabAdapter::onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value)
{
    if (event == BoundPropertyEvent::Action && name == PropertyFieldId::ItemString(Field::Spl_RecalculateButton)) {
        if (splAdapter() != nullptr)
            splAdapter()->RecalculateSPL();
    } else if (event == BoundPropertyEvent::ValueChanged) {
        if (name == PropertyFieldId::ItemString(Field::Toolbar_ThrowLines)) {
            projectSettings()->setThrowLinesVisible(value.toBool());
        } else if (name == PropertyFieldId::ItemString(Field::Spl_ShowSplMap)) {
            handleShowSPLMapClicked(value.toBool());
        } else if (name == PropertyFieldId::ItemString(Field::Spl_AutoCalculate)) {
            handleAutoCalculateClicked(value.toBool());
        }
    }
    ModelAdapter::onBoundPropertyChanged(event, name, value);
}

// Sends the beam data of the first selected array; further selected items are not looked at. The
// checks run from the cheapest on, and the document is written only when the transferer is free to
// take it.
void SpeakerTabAdapter::handleSendToVTXClicked()
{
    const std::vector<std::uint64_t> ids = selection().getSetSelected();
    if (ids.empty()) {
        showWarningMessageBox(Translate("No items were selected for the Vantix Composer"), Translate("WARNING"));
        return;
    }
    if (m_transferer.isTransferInProgress()) {
        // The transferer takes one text at a time and would drop this one unannounced.
        showWarningMessageBox(Translate("The beam information of an array is still being sent to the Vantix "
                                        "Composer. Send again once it has arrived."),
                              Translate("WARNING"));
        return;
    }
    // A selected item that is not an array ends the call without a message.
    const auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(FirstNode(ids.front()));
    if (!array)
        return;
    QString document;
    BeamXmlGenerator::writeBeamDocument(document, array);
    m_transferer.transferVtxFile(document);

    const OrvaleApp* app = OrvaleApp::Get();
    // In debug mode a copy of the document goes to beamInfo.xml in the application data folder. It
    // is written after the transfer has been started, so a failure here is logged and does not
    // affect the sending.
    if (app != nullptr && app->debugMode) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        const QString path = folder + QDir::separator() + QStringLiteral("beamInfo.xml");
        QString reason = QStringLiteral("the folder cannot be made");
        // The default reason stands for a failed mkpath, which stops the condition before Write
        // can supply its own.
        if (!QDir().mkpath(folder) ||
            SafeFileWriter::Write(path, document.toUtf8() + '\n', &reason) != SafeFileWriter::Outcome::Written)
            LogError(QStringLiteral("Unable to write %1: %2").arg(path, reason));
    }
}

// ---------------------------------------------------------------------------------------
// Array edits
// ---------------------------------------------------------------------------------------

double SpeakerTabAdapter::calcSpeakerHeight()
{
    // The height follows the count shown in the panel, not the one stored in the node. While a new
    // count is being processed the two differ, and the new height is the one needed. With 3
    // modules the result is three times kModuleHeight.
    BindableProperty* modules = PanelProperty(Field::Beam_Modules);
    if (modules == nullptr) {
        LogError(QStringLiteral("Unable to find property for Beam_Modules"));
        return 0.0;
    }
    return modules->boundValue().toInt() * kModuleHeight;
}

void SpeakerTabAdapter::handlePositionChangeViaProperties(std::shared_ptr<Node> node)
{
    // X and Y come with the top height, since the array's origin is its top. The method turns the
    // three values into a move, so limits, undo and notifications are handled in MoveNode.
    BindableProperty* x = PanelProperty(Field::Beam_PosX);
    BindableProperty* y = PanelProperty(Field::Beam_PosY);
    BindableProperty* top = PanelProperty(Field::Beam_TopPosition);
    if (x == nullptr || y == nullptr || top == nullptr) {
        LogError(QStringLiteral("Unable to get property"));
        return;
    }
    const math::Vec3 target(x->boundValue().toDouble(), y->boundValue().toDouble(), top->boundValue().toDouble());
    const auto entity = ArrayEntityOf(node);
    if (!entity)
        return;
    // The panel holds an absolute position and MoveEntity takes an offset. With the array at (2,
    // 0, 6) and (5, 0, 6) in the panel, the offset is (3, 0, 0). An unchanged position gives zero
    // and is dropped in MoveNode.
    const math::Vec3 position = entity->transform().TransformPoint(math::Vec3());
    MoveEntity(entity, target - position, true, true, GroupPos::Single);
}

// Top, centre, bottom and module count describe one vertical extent, and the top is the value that
// is stored. An edited centre or bottom is therefore converted into a top height first, then the
// count and the position are applied.
void SpeakerTabAdapter::handleZPositionChanged(std::shared_ptr<Node> node, PropertyFieldId::FieldId id)
{
    BindableProperty* modules = PanelProperty(Field::Beam_Modules);
    BindableProperty* top = PanelProperty(Field::Beam_TopPosition);
    BindableProperty* centre = PanelProperty(Field::Beam_CenterPosition);
    BindableProperty* bottom = PanelProperty(Field::Beam_BottomPosition);
    if (modules == nullptr || top == nullptr || centre == nullptr || bottom == nullptr) {
        LogError(QStringLiteral("Could not get property"));
        return;
    }
    const int count = modules->boundValue().toInt();
    // For an edited top or module count this value is used as it is: the array hangs from its top,
    // so a new count extends or shortens it downward.
    double t = top->boundValue().toDouble();
    const double h = calcSpeakerHeight();
    const auto entity = std::dynamic_pointer_cast<view::SpeakerEntity>(node ? FirstEntity(node->id()) : nullptr);
    if (!entity)
        return;

    if (id == Field::Beam_BottomPosition || id == Field::Beam_CenterPosition) {
        // Along the array's own axis, so that a tilted array's top is found.
        const math::Mat4& M = entity->transform();
        math::Mat4 inverse;
        try {
            inverse = M.Inverted();
        } catch (const std::domain_error&) {
            LogError(QStringLiteral("Singular array transform in height change"));
            return;
        }
        const math::Vec3 origin = M.TransformPoint(math::Vec3());
        const double given = (id == Field::Beam_BottomPosition ? bottom : centre)->boundValue().toDouble();
        // Takes the point straight above or below the origin at the typed height into the array's
        // own space, moves it up by the full or half height and converts it back. With height 2
        // and bottom 3, an upright array gets top 5; one tilted by 60 degrees gets 3 + 2 * 0.5 =
        // 4.
        math::Vec3 local = inverse.TransformPoint(math::Vec3(origin.x, origin.y, given));
        local.z += id == Field::Beam_BottomPosition ? h : h / 2.0;
        t = M.TransformPoint(local).z;
    }
    // The position handler below reads the top from the panel, so the computed value has to be
    // there before it is called.
    top->setBoundValue(t, false);
    // Returns early when the count is unchanged, as it is for an edited top, centre or bottom.
    // Such an edit then consists of the move alone.
    ModifyModuleCount(node, count, nullptr, true);
    handlePositionChangeViaProperties(node);
    // Centre and bottom have to follow the new top. The refill also puts the stored values back
    // when an edit was refused or shortened.
    FillPanelFromEntity(entity);
}

// Turns the array about the vertical axis and lets the side view and the SPL map follow. The angle
// is in radians, as SetSideCameraView uses it with pi.
void SpeakerTabAdapter::ModifyYaw(std::shared_ptr<Node> node, double yaw, bool record)
{
    const auto entity = ArrayEntityOf(node);
    const auto cluster = std::dynamic_pointer_cast<LoudspeakerClusterNode>(node);
    if (!entity || !cluster)
        return;
    const double old = entity->rotation();
    if (math::IsEqual(old, yaw))
        return;
    // A recorded call ends here when ExecuteEdit returns true: the redo functor does the work by
    // calling back with record false, and that call goes on below. The functors hold the node and
    // look its entity up again on each run.
    if (ExecuteEdit(
            node, Field::Beam_YawPosition, record, UndoText("Modify %1 yaw", node),
            [this, node, yaw] { ModifyYaw(node, yaw, false); }, [this, node, old] { ModifyYaw(node, old, false); }))
        return;
    // Entity and node are both written. The camera is aimed after that, because SetSideCameraView
    // reads the yaw from the node.
    entity->setRotation(yaw);
    cluster->setZRotation(yaw);
    FillPanelFromEntity(entity);
    SetSideCameraView();
    if (splAdapter() != nullptr)
        splAdapter()->SpeakerYawChanged(node);
    emit entitiesChanged();
}

// Takes the pitch with the model's sign: 0.1 typed in the panel arrives here as -0.1, and
// FillPanelFromEntity turns the sign round again for display.
void SpeakerTabAdapter::ModifyPitch(std::shared_ptr<Node> node, double pitch, bool record)
{
    const auto entity = ArrayEntityOf(node);
    const auto cluster = std::dynamic_pointer_cast<LoudspeakerClusterNode>(node);
    if (!entity || !cluster)
        return;
    const double old = entity->pitch();
    if (math::IsEqual(old, pitch))
        return;
    if (ExecuteEdit(
            node, Field::Beam_PitchPosition, record, UndoText("Modify %1 pitch", node),
            [this, node, pitch] { ModifyPitch(node, pitch, false); },
            [this, node, old] { ModifyPitch(node, old, false); }))
        return;
    entity->setPitch(pitch);
    cluster->setPitch(pitch);
    FillPanelFromEntity(entity);
    emit entitiesChanged();
}

// Changes the number of modules and, on undo, brings back the beams as they were. The caller
// passes null for the snapshot; a filled one comes from the undo functor.
void SpeakerTabAdapter::ModifyModuleCount(std::shared_ptr<Node> node, int count, ModuleSnapshot snapshot,
                                          bool record)
{
    const auto entity = ArrayEntityOf(node);
    const auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node);
    if (!entity || !array)
        return;
    const int old = entity->numModules();
    if (old == count)
        return;
    // An array has one to three modules. A count outside that range is logged and leaves the array
    // as it is; handleZPositionChanged then refills the panel with the stored count.
    if (count < 1 || count > 3) {
        LogError(QStringLiteral("Module count %1 out of range").arg(count));
        return;
    }
    // The beam constraints are copied before the modules change, with one entry per beam, so an
    // array with two beams gives two. Unrecorded calls skip this, because they have no use for an
    // undo state.
    if (record && !snapshot) {
        snapshot = std::make_shared<std::vector<BeamSnapshot>>();
        CheckAlloc(snapshot.get());
        for (unsigned i = 0; i < array->numBeams(); ++i)
            snapshot->push_back(array->CopyConstraints(i));
    }
    // Redo passes no snapshot and so repeats the change as it first ran. Undo passes the one taken
    // above.
    if (ExecuteEdit(
            node, Field::Beam_Modules, record, UndoText("Modify %1 module count", node),
            [this, node, count] { ModifyModuleCount(node, count, nullptr, false); },
            [this, node, old, snapshot] { ModifyModuleCount(node, old, snapshot, false); }))
        return;
    entity->setNumModules(count);
    SetModuleCount(array, count);
    // The snapshot is written back after the modules, so it replaces whatever the new module count
    // did to the beams. Both sizes limit the loop, in case the number of beams differs from when
    // the copy was made.
    if (snapshot) {
        for (std::size_t i = 0; i < array->numBeams() && i < snapshot->size(); ++i) {
            const BeamSnapshot& beam = (*snapshot)[i];
            array->CopyConstraintsIn(static_cast<unsigned>(i), beam);
            // The aiming points come back through the constraints; the gain, which the
            // constraints do not carry, is put back here.
            if (beam)
                array->setGain(static_cast<unsigned>(i), beam->gain);
        }
    }
    // The entity takes its count from the node's children here. If a module could not be added, it
    // shows the number the array really has rather than the one asked for.
    SpeakerEntityHelper::UpdateEntityFromNode(array, entity);
    FillPanelFromEntity(entity);
    emit entitiesChanged();
}

// Adds or removes modules at the end of the list until the count is reached. A missing model or a
// refused module stops the adding, and the array keeps the modules it has by then.
void SpeakerTabAdapter::SetModuleCount(std::shared_ptr<BeamSpeakerClusterNode> node, int count)
{
    if (!node)
        return;
    int c = static_cast<int>(node->children().size());
    while (c > count) {
        // Removing the last child leaves the indexes of the others as they were.
        node->RemoveChildAt(c - 1);
        c = static_cast<int>(node->children().size());
    }
    while (c < count) {
        const std::shared_ptr<LoudspeakerNode> module = LoudspeakerNodeFactory::instance().getLoudspeaker(kModelName);
        if (!module) {
            WarnModelMissing();
            return;
        }
        node->AddChild(module);
        const int now = static_cast<int>(node->children().size());
        // A size that did not grow means the array refused the module. Without this test the loop
        // would ask for modules without end.
        if (now == c) {
            LogError(QStringLiteral("Could not mount speaker module"));
            return;
        }
        c = now;
    }
}

// Switches between one and two beams. A second beam that is dropped can be brought back by undo
// with its constraints, algorithm and gain; a newly added one starts with what the node gives it.
void SpeakerTabAdapter::ModifyBeamCount(std::shared_ptr<Node> node, int count, BeamSnapshot snapshot,
                                        acoustics::BeamSteer::BeamAlgorithm algorithm, bool record)
{
    const auto entity = ArrayEntityOf(node);
    const auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node);
    if (!entity || !array)
        return;
    const int old = entity->numBeams();
    if (old == count)
        return;
    if (count < 1 || count > 2) {
        LogError(QStringLiteral("Beam count %1 out of range").arg(count));
        return;
    }
    // The second beam is copied before it is dropped, and its algorithm is kept beside it. From
    // one beam to two there is nothing to keep: the snapshot stays empty, and undo simply drops
    // the beam again.
    if (old == 2 && count == 1 && !snapshot) {
        snapshot = array->CopyConstraints(1);
        algorithm = array->algorithm(1);
    }
    if (ExecuteEdit(
            node, Field::Beam_Beams, record, UndoText("Modify %1 beam count", node),
            [this, node, count, algorithm] { ModifyBeamCount(node, count, nullptr, algorithm, false); },
            [this, node, old, snapshot, algorithm] { ModifyBeamCount(node, old, snapshot, algorithm, false); }))
        return;
    // The count is set first, since the lines below address beam 1. The algorithm comes before the
    // constraints, because the copy was taken while the beam used that algorithm.
    array->setNumBeams(static_cast<unsigned>(count));
    if (count == 2 && snapshot) {
        array->setAlgorithm(1, algorithm);
        array->CopyConstraintsIn(1, snapshot);
        // The constraints do not carry the gain; the returning beam gets its own back.
        array->setGain(1, snapshot->gain);
    }
    SpeakerEntityHelper::UpdateEntityFromNode(array, entity);
    FillPanelFromEntity(entity);
    // The beam selected before may have gone, so entity and panel both return to the first. The
    // panel shows the choice as a flag, with false for beam 0.
    entity->setSelectedBeam(0);
    SetPanelValue(node, Field::Beam_BeamSelection, false);
}

// Sets the gain of the whole array, which is separate from the gains of its beams. The entity is
// refreshed from the node, so it shows the value the node holds after the call.
void SpeakerTabAdapter::SetSpeakerGain(std::shared_ptr<Node> node, double gain, bool record)
{
    const auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node);
    const auto entity = ArrayEntityOf(node);
    if (!array || !entity)
        return;
    const double old = array->clusterGain();
    if (math::IsEqual(old, gain))
        return;
    if (ExecuteEdit(
            node, Field::Cluster_Gain, record, UndoText("Modify %1 gain", node),
            [this, node, gain] { SetSpeakerGain(node, gain, false); },
            [this, node, old] { SetSpeakerGain(node, old, false); }))
        return;
    array->setClusterGain(gain);
    SpeakerEntityHelper::UpdateEntityFromNode(array, entity);
    FillPanelFromEntity(entity);
}

// Raises the selected arrays by one common amount, the smallest headroom among them, so their
// levels relative to each other stay. With gains -10 and -4 and headrooms 6 and 3, both rise by 3,
// to -7 and -1.
void SpeakerTabAdapter::SetMaxGainOnSelected()
{
    const std::vector<std::uint64_t> ids = selection().getSetSelected();
    if (ids.empty())
        return;
    // Several arrays undo as one step; the group closes on every path.
    std::optional<ScopedUndoGroup> group;
    if (ids.size() > 1)
        group.emplace(tr("Set speakers to max gain"));
    // A start value far above real headrooms. It is never applied as it stands unless an array
    // reports at least as much: without an array in the selection the second loop changes nothing.
    double headroom = 1e10;
    // The headrooms are all read before the first gain is changed, so the amount is the same for
    // each array.
    for (const std::uint64_t id : ids) {
        if (const auto cluster = std::dynamic_pointer_cast<LoudspeakerClusterNode>(FirstNode(id)))
            headroom = std::min(headroom, cluster->maxHeadroom());
    }
    for (const std::uint64_t id : ids) {
        const std::shared_ptr<Node> node = FirstNode(id);
        if (const auto cluster = std::dynamic_pointer_cast<LoudspeakerClusterNode>(node))
            SetSpeakerGain(node, cluster->clusterGain() + headroom, true);
    }
}

// ---------------------------------------------------------------------------------------
// Beam edits
// ---------------------------------------------------------------------------------------

void SpeakerTabAdapter::SetBeamAlgorithm(std::shared_ptr<Node> node, PropertyFieldId::FieldId id, int algorithm,
                                         BeamSnapshot snapshot, bool record)
{
    const auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node);
    const auto entity = ArrayEntityOf(node);
    if (!array || !entity)
        return;
    // The caller passes one of the two algorithm fields, so anything but the first means the
    // second beam.
    const unsigned b = id == Field::Beam_Manual1 ? 0 : 1;
    const int old = entity->beam(static_cast<int>(b))->algorithm();
    if (old == algorithm)
        return;
    // Another algorithm can give the beam other constraints, so the present ones are copied for
    // undo. The copy is made before the node is touched.
    if (record && !snapshot)
        snapshot = array->CopyConstraints(b);
    // Redo passes no snapshot, so the beam again gets what the algorithm change itself produces.
    // Undo returns to the old algorithm together with its constraints.
    if (ExecuteEdit(
            node, id, record, UndoText("Modify %1 algorithm", node),
            [this, node, id, algorithm] { SetBeamAlgorithm(node, id, algorithm, nullptr, false); },
            [this, node, id, old, snapshot] { SetBeamAlgorithm(node, id, old, snapshot, false); }))
        return;
    // The algorithm is set before the snapshot goes in, because the snapshot belongs to the
    // algorithm being restored.
    array->setAlgorithm(b, EngineAlgorithm(algorithm));
    if (snapshot)
        array->CopyConstraintsIn(b, snapshot);
    SpeakerEntityHelper::UpdateEntityFromNode(array, entity);
    entity->setDirty(true);
    FillPanelFromEntity(entity);
}

// Sets the steering angle of one beam within limits that are the same for every beam. The entity
// is refreshed from the node afterwards, so aiming points that follow from the steering are shown
// as well.
void SpeakerTabAdapter::ModifySteering(std::shared_ptr<Node> node, unsigned beam, double angle, bool record)
{
    const auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node);
    const auto entity = ArrayEntityOf(node);
    if (!array || !entity || beam > 1 || !array->constBeamConstraints(beam))
        return;
    // An infinite or NaN angle is not stored. The refill replaces the rejected text in the box
    // with the angle the beam has.
    if (!std::isfinite(angle)) {
        FillPanelFromEntity(entity);
        return;
    }
    const double clamped =
        Clamp(angle, acoustics::BeamConstraints::steerMinimum(), acoustics::BeamConstraints::steerMaximum());
    const double old = entity->beam(static_cast<int>(beam))->steering();
    // The clamped angle is compared, not the typed one. If the beam is at a limit of 0.5 and 0.9
    // is typed, nothing changes and no undo step is made, but the box must go back to 0.5.
    if (math::IsEqual(clamped, old)) {
        FillPanelFromEntity(entity);
        return;
    }
    // The functors carry the clamped angle, so redo repeats the angle that was reached and not the
    // one that was typed.
    if (ExecuteEdit(
            node, beam == 0 ? Field::Beam_SteeringAngle1 : Field::Beam_SteeringAngle2, record,
            UndoText("Modify %1 steering", node),
            [this, node, beam, clamped] { ModifySteering(node, beam, clamped, false); },
            [this, node, beam, old] { ModifySteering(node, beam, old, false); }))
        return;
    array->setSteering(beam, clamped);
    SpeakerEntityHelper::UpdateEntityFromNode(array, entity);
    entity->setDirty(true);
    FillPanelFromEntity(entity);
}

// Works as ModifySteering does, except that the upper limit comes from the beam's own constraints.
// They are therefore fetched first, and a beam without constraints is left alone.
void SpeakerTabAdapter::ModifySpreading(std::shared_ptr<Node> node, unsigned beam, double angle, bool record)
{
    const auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node);
    const auto entity = ArrayEntityOf(node);
    if (!array || !entity || beam > 1)
        return;
    const auto constraints = array->constBeamConstraints(beam);
    if (!constraints)
        return;
    if (!std::isfinite(angle)) {
        FillPanelFromEntity(entity);
        return;
    }
    // The lower limit is common to all beams; the upper one is asked for at each call, as it
    // belongs to this beam's constraints.
    const double clamped = Clamp(angle, acoustics::BeamConstraints::spreadMinimum(), constraints->spreadMaximum());
    const double old = entity->beam(static_cast<int>(beam))->spreading();
    if (math::IsEqual(clamped, old)) {
        FillPanelFromEntity(entity);
        return;
    }
    if (ExecuteEdit(
            node, beam == 0 ? Field::Beam_SpreadingAngle1 : Field::Beam_SpreadingAngle2, record,
            UndoText("Modify %1 spreading", node),
            [this, node, beam, clamped] { ModifySpreading(node, beam, clamped, false); },
            [this, node, beam, old] { ModifySpreading(node, beam, old, false); }))
        return;
    array->setSpreading(beam, clamped);
    SpeakerEntityHelper::UpdateEntityFromNode(array, entity);
    entity->setDirty(true);
    FillPanelFromEntity(entity);
}

// Turns a typed aiming value into an offset for ModifyAngleDistance, which drags use too. One
// field is one value, so a single one of the four offsets is other than zero.
void SpeakerTabAdapter::ModifyGenericNodeAngleDistance(std::shared_ptr<Node> node, PropertyFieldId::FieldId id,
                                                       double value)
{
    const auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node);
    if (!array)
        return;
    if (!std::isfinite(value)) {
        FillPanelFromEntity(ArrayEntityOf(node));
        return;
    }
    const unsigned beam = IsSecondBeamAimingField(id) ? 1 : 0;
    // Beam, end and kind are read from the field id. Beam_BottomFrontAngle2 gives beam 1, bottom
    // and angle, so the difference ends up as the bottom angle's offset.
    const bool top = id == Field::Beam_TopRearDistance1 || id == Field::Beam_TopRearAngle1 ||
                     id == Field::Beam_TopRearDistance2 || id == Field::Beam_TopRearAngle2;
    const bool distance = id == Field::Beam_TopRearDistance1 || id == Field::Beam_BottomFrontDistance1 ||
                          id == Field::Beam_TopRearDistance2 || id == Field::Beam_BottomFrontDistance2;
    // The offset is the typed value less the stored one: 25 typed over a distance of 20 gives 5.
    // It is added to the entity's value later, which works because entity and node agree outside a
    // drag.
    double angleDelta = 0.0;
    double distanceDelta = 0.0;
    if (distance)
        distanceDelta = value - (top ? array->topRearDistance(beam) : array->bottomFrontDistance(beam));
    else
        angleDelta = value - (top ? array->topRearAngle(beam) : array->bottomFrontAngle(beam));
    if (math::IsZero(angleDelta) && math::IsZero(distanceDelta))
        return;
    if (top)
        ModifyAngleDistance(array, beam, angleDelta, distanceDelta, 0.0, 0.0, true, true);
    else
        ModifyAngleDistance(array, beam, 0.0, 0.0, angleDelta, distanceDelta, true, true);
}

// The one place where aiming points change. It adds the offsets to the entity's values, keeps the
// result within the beam's limits and derives steering and spreading from it. During a drag record
// and applyToNode are both false, so the entity moves alone and the node waits for the final call.
void SpeakerTabAdapter::ModifyAngleDistance(std::shared_ptr<BeamSpeakerClusterNode> node, unsigned beam,
                                            double topAngleDelta, double topDistanceDelta, double bottomAngleDelta,
                                            double bottomDistanceDelta, bool record, bool applyToNode)
{
    const auto entity = ArrayEntityOf(node);
    if (!entity || beam > 1)
        return;
    const auto constraints = node->constBeamConstraints(beam);
    if (!constraints)
        return;
    // Every value stored stays finite: a non-finite offset changes nothing.
    if (!std::isfinite(topAngleDelta) || !std::isfinite(topDistanceDelta) || !std::isfinite(bottomAngleDelta) ||
        !std::isfinite(bottomDistanceDelta))
        return;
    // Starts from the entity and not from the node, because during a drag the entity is ahead of
    // the node.
    view::Beam* v = entity->beam(static_cast<int>(beam));
    double topAngle = v->topRearAngle() + topAngleDelta;
    double topDistance = v->topRearDistance() + topDistanceDelta;
    double bottomAngle = v->bottomFrontAngle() + bottomAngleDelta;
    double bottomDistance = v->bottomFrontDistance() + bottomDistanceDelta;

    // An end without an offset is not clamped, so moving one end cannot shift the other. After
    // clamping the offset is worked out anew: from 58, an offset of 10 against a limit of 60
    // becomes 2.
    if (topAngleDelta != 0.0 || topDistanceDelta != 0.0) {
        topAngle = Clamp(topAngle, constraints->getMinTopAngle(), constraints->getMaxTopAngle());
        topDistance = Clamp(topDistance, constraints->topDistanceMinimum(), kMaxAimingDistance);
        topAngleDelta = topAngle - v->topRearAngle();
        topDistanceDelta = topDistance - v->topRearDistance();
    }
    const acoustics::BeamSteer::BeamAlgorithm algorithm = node->algorithm(beam);
    if (bottomAngleDelta != 0.0 || bottomDistanceDelta != 0.0) {
        bottomAngle = Clamp(bottomAngle, constraints->getMinBottomAngle(), constraints->getMaxBottomAngle());
        bottomDistance = Clamp(bottomDistance, constraints->bottomDistanceMinimum(), kMaxAimingDistance);
        // For the spiral the angle and distance limits are not enough, since the two must also fit
        // each other. A pair that does not is replaced before the offsets are worked out again, so
        // that they describe the final point.
        if (algorithm == acoustics::BeamSteer::AsymmetricalSpiral) {
            const auto spiral = std::dynamic_pointer_cast<const acoustics::BeamConstraintsSpiral>(constraints);
            if (spiral && !spiral->isValid(math::Angle(bottomAngle), bottomDistance))
                spiral->closestValidPoint(bottomAngle, bottomDistance);
        }
        bottomAngleDelta = bottomAngle - v->bottomFrontAngle();
        bottomDistanceDelta = bottomDistance - v->bottomFrontDistance();
    }
    double steering = 0.0;
    double spreading = 0.0;
    // Both ends enter here, also the one that was not moved, because steering and spreading depend
    // on the pair.
    constraints->getSteerSpreadFromAngles(math::Angle(topAngle), topDistance, math::Angle(bottomAngle),
                                          bottomDistance, steering, spreading);

    // The command moves the beam to the values reached, and back to the values it had;
    // the offsets are taken at the time, so that undo returns exactly even when the
    // beam held a value at a limit.
    const double ta = topAngleDelta;
    const double td = topDistanceDelta;
    const double ba = bottomAngleDelta;
    const double bd = bottomDistanceDelta;
    // Top angle, top distance, bottom angle, bottom distance: goTo reads both arrays by index in
    // this order.
    const std::array<double, 4> reached{topAngle, topDistance, bottomAngle, bottomDistance};
    const std::array<double, 4> previous{v->topRearAngle(), v->topRearDistance(), v->bottomFrontAngle(),
                                         v->bottomFrontDistance()};
    // Looks the entity up by node on each run and does not hold on to the one in use now. Without
    // an entity in the tab the command does nothing.
    auto goTo = [this, node, beam](const std::array<double, 4>& values) {
        const auto shown = ArrayEntityOf(node);
        if (!shown)
            return;
        view::Beam* now = shown->beam(static_cast<int>(beam));
        ModifyAngleDistance(node, beam, values[0] - now->topRearAngle(), values[1] - now->topRearDistance(),
                            values[2] - now->bottomFrontAngle(), values[3] - now->bottomFrontDistance(), false, true);
    };
    if (ExecuteEdit(
            node, Field::None, record, UndoText("Modify %1 beam shape", node), [goTo, reached] { goTo(reached); },
            [goTo, previous] { goTo(previous); }))
        return;

    v->setTopRearDistance(topDistance);
    v->setTopRearAngle(topAngle);
    v->setBottomFrontDistance(bottomDistance);
    v->setBottomFrontAngle(bottomAngle);
    v->setSteering(steering);
    v->setSpreading(spreading);
    // The outline is computed from the top values the entity holds, so it has to follow the
    // setters above.
    if (algorithm == acoustics::BeamSteer::AsymmetricalSpiral)
        SpeakerEntityHelper::UpdateRakedBottomQuad(constraints, entity, beam);
    entity->setDirty(true);
    if (applyToNode) {
        // The beam stores the distance before the angle, and the distance's lower limit
        // depends on the angle: the second pass holds the distance at the new angle's limit.
        if (ta != 0.0 || td != 0.0) {
            node->setTopRearValues(beam, topAngle, topDistance);
            node->setTopRearValues(beam, topAngle, topDistance);
        }
        if (ba != 0.0 || bd != 0.0) {
            node->setBottomFrontValues(beam, bottomAngle, bottomDistance);
            node->setBottomFrontValues(beam, bottomAngle, bottomDistance);
        }
        // The entity is filled from the node again, so any limit the node applied to the stored
        // values shows in the drawing too.
        SpeakerEntityHelper::UpdateEntityFromNode(node, entity);
    }
    FillPanelFromEntity(entity);
}

// Binds the generic method to the table of double values. Its own address is passed as the setter,
// so undo and redo come back here and need to know neither the table nor the value type.
void SpeakerTabAdapter::SetBeamDoubleValue(std::shared_ptr<Node> node, PropertyFieldId::FieldId id, double value,
                                           bool record)
{
    ProcessGenericBeamValue<double>(node, id, value, record, BeamDoubleUpdateFunctions(),
                                    &SpeakerTabAdapter::SetBeamDoubleValue);
}

void SpeakerTabAdapter::SetBeamBoolValue(std::shared_ptr<Node> node, PropertyFieldId::FieldId id, bool value,
                                         bool record)
{
    ProcessGenericBeamValue<bool>(node, id, value, record, BeamBoolUpdateFunctions(),
                                  &SpeakerTabAdapter::SetBeamBoolValue);
}

// Applies a value to one beam through a table row, which supplies the undo text, beam number and
// accessors. A missing table, entity or field is logged and changes nothing.
template <typename T>
void SpeakerTabAdapter::ProcessGenericBeamValue(std::shared_ptr<Node> node, PropertyFieldId::FieldId field, T value,
                                                bool record, const BeamFuncEntry<T>* table,
                                                void (SpeakerTabAdapter::*setter)(std::shared_ptr<Node>,
                                                                                  PropertyFieldId::FieldId, T, bool))
{
    if (table == nullptr) {
        LogError(QStringLiteral("Missing table in process generic value"));
        return;
    }
    const std::shared_ptr<view::Entity> entity = node ? FirstEntity(node->id()) : nullptr;
    if (!entity) {
        LogError(QStringLiteral("Mismatched entity in model adapter set value"));
        return;
    }
    const BeamFuncEntry<T>* row = table;
    // The closing row has an empty undo text. Stopping there keeps the search inside the table,
    // and the test after the loop tells a match from the end.
    for (; !row->undoText.isEmpty(); ++row) {
        if (row->id == field)
            break;
    }
    if (row->undoText.isEmpty()) {
        LogError(QStringLiteral("Unknown field id in process generic value"));
        return;
    }
    if constexpr (std::is_floating_point_v<T>) {
        // Every value stored stays finite.
        if (!std::isfinite(value)) {
            FillPanelFromEntity(entity);
            return;
        }
    }
    // Read before anything is written, since the undo functor needs the value the entity holds
    // now.
    const T old = row->getter(entity, row->beam);
    const QString text = row->undoText.arg(QString::fromStdString(node->name()));
    // The functors call the given setter with record false. That call finds the row again by field
    // id, so nothing from this row needs to be captured.
    if (ExecuteEdit(
            node, field, record, text,
            [this, setter, node, field, value] { (this->*setter)(node, field, value, false); },
            [this, setter, node, field, old] { (this->*setter)(node, field, old, false); }))
        return;
    row->entitySetter(entity, row->beam, value);
    row->nodeSetter(node, row->beam, value);
    const auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node);
    const auto arrayEntity = std::dynamic_pointer_cast<view::BeamSpeakerEntity>(entity);
    if (array && arrayEntity) {
        // The node applies the beam's limits; the entity shows what it kept.
        SpeakerEntityHelper::UpdateEntityFromNode(array, arrayEntity);
        FillPanelFromEntity(arrayEntity);
    }
}

template void SpeakerTabAdapter::ProcessGenericBeamValue<double>(
    std::shared_ptr<Node>, PropertyFieldId::FieldId, double, bool, const BeamFuncEntry<double>*,
    void (SpeakerTabAdapter::*)(std::shared_ptr<Node>, PropertyFieldId::FieldId, double, bool));
template void SpeakerTabAdapter::ProcessGenericBeamValue<bool>(
    std::shared_ptr<Node>, PropertyFieldId::FieldId, bool, bool, const BeamFuncEntry<bool>*,
    void (SpeakerTabAdapter::*)(std::shared_ptr<Node>, PropertyFieldId::FieldId, bool, bool));

// ---------------------------------------------------------------------------------------
// Predicates, entities and moves
// ---------------------------------------------------------------------------------------

bool SpeakerTabAdapter::IsSelectable(std::shared_ptr<view::Entity> entity)
{
    // A hidden or locked array cannot be picked. Surfaces are not loudspeaker entities and so
    // cannot be picked in this tab either.
    return IsSpeakerEntity(entity) && entity->visible() && !entity->locked();
}

bool SpeakerTabAdapter::IsAddable(std::shared_ptr<Node> node)
{
    return IsBeamArray(node) || std::dynamic_pointer_cast<QuadNode>(node) != nullptr;
}

// Surfaces count as well, so zooming to the contents can take in the venue around the arrays.
// Hidden entities do not count.
bool SpeakerTabAdapter::IsZoomable(std::shared_ptr<view::Entity> entity)
{
    if (!entity)
        return false;
    const bool kind = IsSpeakerEntity(entity) || std::dynamic_pointer_cast<view::QuadEntity>(entity) ||
                      std::dynamic_pointer_cast<view::ListenerPlaneAdorner>(entity);
    return kind && entity->visible();
}

bool SpeakerTabAdapter::IsHittable(std::shared_ptr<view::Entity> entity)
{
    return IsSpeakerEntity(entity);
}

bool SpeakerTabAdapter::IsEditable(std::shared_ptr<Node> node, PropertyFieldId::FieldId field)
{
    // A locked array refuses every field except the lock itself; otherwise it could not be
    // unlocked again.
    if (const auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node))
        return field == Field::Entity_Lock || !array->locked();
    return std::dynamic_pointer_cast<QuadNode>(node) != nullptr;
}

bool SpeakerTabAdapter::IsPasteable(std::shared_ptr<Node> node)
{
    return IsBeamArray(node);
}

bool SpeakerTabAdapter::IsHorizontallyMoveableInView(std::shared_ptr<view::Entity> entity, unsigned long long viewId)
{
    if (!IsSpeakerEntity(entity))
        return false;
    // The side view rules out horizontal moves of an array. Other views, and a tab without a side
    // view, allow them.
    return !(sideView() != nullptr && sideView()->id() == viewId);
}

bool SpeakerTabAdapter::IsLocked(std::shared_ptr<Node> node)
{
    const auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node);
    return array && array->locked();
}

void SpeakerTabAdapter::SetLock(std::shared_ptr<Node> node, bool locked)
{
    if (const auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node))
        array->setLocked(locked);
}

// The array's origin taken into world space, which is the middle of its top edge as far as height
// goes. Other entities give the zero vector.
math::Vec3 SpeakerTabAdapter::EntityWorldPosition(std::shared_ptr<view::Entity> entity)
{
    if (!IsSpeakerEntity(entity))
        return math::Vec3();
    return entity->transform().TransformPoint(math::Vec3());
}

// Moves are requested for entities, but the node is what counts: an entity whose node is not an
// array, such as a surface, stays where it is.
void SpeakerTabAdapter::MoveEntity(std::shared_ptr<view::Entity> entity, const math::Vec3& delta, bool record,
                                   bool apply, GroupPos pos)
{
    if (!entity)
        return;
    const std::shared_ptr<Node> node = FirstNode(entity->id());
    if (IsBeamArray(node))
        MoveNode(node, delta, record, apply, pos);
}

// Moves node and entity by the same world offset. With apply false the entity moves alone, as a
// preview, and neither undo nor notifications take part.
void SpeakerTabAdapter::MoveNode(std::shared_ptr<Node> node, math::Vec3 delta, bool record, bool apply,
                                 GroupPos pos)
{
    if (delta.LengthSquared() < math::kZeroFloor)
        return;
    const auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node);
    const auto entity = std::dynamic_pointer_cast<view::SpeakerEntity>(node ? FirstEntity(node->id()) : nullptr);
    if (!array || !entity)
        return;
    // Shortens the offset before it is captured below, so redo repeats the move that was really
    // made.
    EnforceSpeakerPlacementRules(entity, delta);
    // An array already at the world's edge, pushed further out, stays: no step.
    if (delta.LengthSquared() < math::kZeroFloor)
        return;
    if (apply) {
        // Undo puts both saved transforms back and does not move by the negative offset, so no
        // rounding is left behind.
        const math::Mat4 nodeBefore = array->transform();
        const math::Mat4 entityBefore = entity->transform();
        if (ExecuteEdit(
                node, Field::None, record, UndoText("Move %1", node),
                [this, node, delta, pos] { MoveNode(node, delta, false, true, pos); },
                [this, node, nodeBefore, entityBefore, pos] {
                    // A group is undone from its last array to its first, so the group position is
                    // turned round as well. The notice of changed entities still goes out once, at
                    // the end.
                    RestorePlace(node, nodeBefore, entityBefore, ReverseGroupPosition(pos));
                }))
            return;
        // The translation stands on the left, so it acts in world space: an offset along x moves a
        // turned array along the world's x and not its own.
        array->setTransform(math::Mat4::Translation(delta) * array->transform());
    }
    entity->translateCenterPt(delta);
    if (apply) {
        if (splAdapter() != nullptr)
            splAdapter()->VenueChanged(VenueNodeChanged, node);
        // In a group move just the last array sends the signal, so listeners update once rather
        // than once per array.
        if (pos == GroupPos::Last || pos == GroupPos::Single)
            emit entitiesChanged();
    }
    FillPanelFromEntity(entity);
}

// Tells beforehand whether MoveNode would do something, by shortening a copy of the offset with
// the same rule and comparing it with the same limit. Both must keep using that rule and limit.
bool SpeakerTabAdapter::AcceptsMove(std::shared_ptr<view::Entity> entity, const math::Vec3& delta)
{
    // As MoveNode shortens it at the world's edge: a move shortened to nothing changes nothing.
    const auto speaker = std::dynamic_pointer_cast<view::SpeakerEntity>(entity);
    if (!speaker || !IsBeamArray(FirstNode(speaker->id())))
        return false;
    math::Vec3 move = delta;
    EnforceSpeakerPlacementRules(speaker, move);
    return move.LengthSquared() >= math::kZeroFloor;
}

void SpeakerTabAdapter::RestorePlace(const std::shared_ptr<Node>& node, const math::Mat4& nodeTransform,
                                     const math::Mat4& entityTransform, GroupPos pos)
{
    const auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node);
    const auto entity = std::dynamic_pointer_cast<view::SpeakerEntity>(node ? FirstEntity(node->id()) : nullptr);
    // An array that is locked by the time of the undo stays where it is, since it is not editable
    // for anything but the lock.
    if (!array || !entity || !IsEditable(node, Field::None))
        return;
    array->setTransform(nodeTransform);
    // A move leaves yaw and pitch as they were: the transform is the whole place.
    entity->setTransform(entityTransform);
    if (splAdapter() != nullptr)
        splAdapter()->VenueChanged(VenueNodeChanged, node);
    if (pos == GroupPos::Last || pos == GroupPos::Single)
        emit entitiesChanged();
    FillPanelFromEntity(entity);
}

// Changes the offset so that the array's bounding box ends up within the allowed range. Both
// corners are tested, because the array's origin can be inside while its far end is outside.
void SpeakerTabAdapter::EnforceSpeakerPlacementRules(std::shared_ptr<view::SpeakerEntity> entity, math::Vec3& delta)
{
    if (!entity)
        return;
    const math::BBox box = entity->boundingBox();
    math::Vec3 p = box.Min() + delta;
    if (!VectorInRange(p)) {
        math::Vec3 q = p;
        AdjustVectorToFitInRange(q);
        // Adds the correction to the offset. If the range ended at -1000 and the corner would land
        // at -1003, q - p is 3, so an offset of -5 becomes -2.
        delta += q - p;
    }
    // The far corner is tested with the offset already corrected for the near one, so the two
    // corrections add up.
    p = box.Max() + delta;
    if (!VectorInRange(p)) {
        math::Vec3 q = p;
        AdjustVectorToFitInRange(q);
        delta += q - p;
    }
}

std::shared_ptr<view::Entity> SpeakerTabAdapter::CreateEntityFromNode(std::shared_ptr<Node> node)
{
    // A new array entity starts unselected and gets its adorners at once. A null entity, such as
    // for an array without modules, is passed back as it is.
    if (IsBeamArray(node)) {
        const std::shared_ptr<view::Entity> entity = SpeakerEntityHelper::CreateSpeakerEntityFromNode(node);
        if (entity) {
            SetAdorner(entity, false, AdornerReason::Selection);
            RefreshEntityTheme(entity);
        }
        return entity;
    }
    const auto quad = std::dynamic_pointer_cast<view::QuadEntity>(CreateQuadEntityFromNode(node));
    if (!quad)
        return nullptr;
    // Surfaces are a backdrop here: their transparent fill is fainter than in the venue tab.
    const double alpha = quad->transparentFillAlpha() * 0.6;
    // An alpha of 0.5 becomes 0.3. A fully transparent surface stays at 0, and the setter is then
    // not called.
    if (!math::IsEqual(alpha, quad->transparentFillAlpha()))
        quad->setTransparentFillAlpha(alpha);
    return quad;
}

void SpeakerTabAdapter::AddNodeToControl(std::shared_ptr<Node> node)
{
    const auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node);
    // Surfaces get no row in the list: they are shown in this tab but not edited. The row carries
    // the node's id, which is what NodeOfId is later asked about.
    if (!array || entityList() == nullptr)
        return;
    entityList()->addEntity(array->id(), QString::fromStdString(array->name()), false, array->visible(),
                            array->locked(), QColor(), array->muted());
}

void SpeakerTabAdapter::RefreshEntityTheme(std::shared_ptr<view::Entity> entity)
{
    // The base class goes first, so the loudspeaker and adorner colours set below are the ones
    // that remain.
    ModelAdapter::RefreshEntityTheme(entity);
    const bool light = lightTheme();
    SpeakerEntityHelper::RefreshEntityTheme(entity, light);
    // Adorners come through this method too, as entities of their own. Each cast picks out one
    // kind, and an entity of none of them keeps what the base class gave it.
    if (auto beams = std::dynamic_pointer_cast<view::BeamSpeakerAdornerEntity>(entity)) {
        beams->setBoundingQuadColor(QColor(light ? "#b5b5b5" : "#777777"));
        beams->setUnselectedBeamColor(QColor(light ? "#aaaaaa" : "#777777"));
    }
    if (auto speaker = std::dynamic_pointer_cast<view::SpeakerAdornerEntity>(entity))
        speaker->SetColor(QColor(light ? "#000000" : "#FFFFFF"));
    else if (auto lines = std::dynamic_pointer_cast<view::SpeakerLinesAdornerEntity>(entity))
        lines->SetColor(QColor("#777777"));
}

// Builds a new array with one module, registered with the engine and named, and returns it without
// adding it to the venue. Null means that something was missing, which has been logged.
std::shared_ptr<Node> SpeakerTabAdapter::GetDefaultNode()
{
    if (planView() == nullptr) {
        LogError(QStringLiteral("No plan view"));
        return nullptr;
    }
    // The module is looked up before the cluster is made, so a missing model leaves no empty
    // cluster in the engine.
    const std::shared_ptr<LoudspeakerNode> model = LoudspeakerNodeFactory::instance().getLoudspeaker(kModelName);
    if (!model) {
        WarnModelMissing();
        return nullptr;
    }
    const std::shared_ptr<acoustics::LoudspeakerCluster> cluster = acoustics::LoudspeakerCluster::create();
    const std::shared_ptr<BeamSpeakerClusterNode> node = cluster ? BeamSpeakerClusterNode::Create(cluster) : nullptr;
    if (!node) {
        LogError(QStringLiteral("Could not allocate speaker cluster"));
        return nullptr;
    }
    // The engine needs the cluster itself, not the node around it. Without an application or
    // engine the node is still made.
    if (const OrvaleApp* app = OrvaleApp::Get(); app != nullptr && app->engine)
        app->engine->AddCluster(cluster);
    node->AddChild(model);
    node->setName(GetUniqueName(node));
    return node;
}

std::string SpeakerTabAdapter::BaseName(const std::shared_ptr<Node>& node)
{
    return IsBeamArray(node) ? "QLA40 Array" : "unspecified item name";
}

ProjectSettings::View SpeakerTabAdapter::GetPlanViewSettingId()
{
    return ProjectSettings::SpeakerPlanView;
}

ProjectSettings::View SpeakerTabAdapter::GetSideViewSettingId()
{
    return ProjectSettings::SpeakerSideView;
}

ProjectSettings::Tab SpeakerTabAdapter::GetSettingsTab()
{
    return ProjectSettings::SpeakerTab;
}

// Writes the whole state of an array from its entity into the panel. The edit methods call it at
// the end and also after a refused value, so the panel shows what is stored and not what was
// typed.
void SpeakerTabAdapter::FillPanelFromEntity(std::shared_ptr<view::Entity> entity)
{
    const auto array = std::dynamic_pointer_cast<view::BeamSpeakerEntity>(entity);
    if (!array)
        return;
    const std::shared_ptr<Node> node = FirstNode(array->id());
    if (!node)
        return;
    SetPanelValue(node, Field::Entity_Name, QString::fromStdString(array->name()));
    SetPanelValue(node, Field::Entity_Transparency, array->transparent());
    SetPanelValue(node, Field::Entity_Visibility, array->visible());
    SetPanelValue(node, Field::Entity_Lock, array->locked());
    SetPanelValue(node, Field::Entity_Mute, array->muted());
    SetPanelValue(node, Field::Beam_Comments, QString::fromStdString(array->comments()));
    SetPanelValue(node, Field::Beam_Modules, array->numModules());
    // A count without a label leaves the row as it was, where a plain lookup would have written an
    // empty text.
    if (BeamCountToLabel().contains(array->numBeams()))
        SetPanelValue(node, Field::Beam_Beams, BeamCountToLabel().value(array->numBeams()));
    const math::Mat4& M = array->transform();
    const math::Vec3 origin = M.TransformPoint(math::Vec3());
    SetPanelValue(node, Field::Beam_PosX, origin.x);
    SetPanelValue(node, Field::Beam_PosY, origin.y);
    SetPanelValue(node, Field::Beam_TopPosition, origin.z);
    // The height is read back from the panel's module count, so Beam_Modules has to be written
    // before this line.
    const double h = calcSpeakerHeight();
    // The array extends downward from its origin along its own axis. With height 2 and the origin
    // at 6, an upright array has its centre at 5 and bottom at 4; tilted by 60 degrees they are at
    // 5.5 and 5.
    SetPanelValue(node, Field::Beam_CenterPosition, M.TransformPoint(math::Vec3(0.0, 0.0, -h / 2.0)).z);
    SetPanelValue(node, Field::Beam_BottomPosition, M.TransformPoint(math::Vec3(0.0, 0.0, -h)).z);
    SetPanelValue(node, Field::Beam_YawPosition, array->rotation());
    SetPanelValue(node, Field::Beam_PitchPosition, -array->pitch());
    SetPanelValue(node, Field::Cluster_Gain, array->clusterGain());
    SetPanelValue(node, Field::Cluster_Delay, array->delay());
    // Both beams are read even when the array uses one, so the second beam's rows hold the
    // entity's values too.
    view::Beam* b0 = array->beam(0);
    view::Beam* b1 = array->beam(1);
    SetPanelValue(node, Field::Beam_BottomFrontDistance1, b0->bottomFrontDistance());
    SetPanelValue(node, Field::Beam_BottomFrontDistance2, b1->bottomFrontDistance());
    SetPanelValue(node, Field::Beam_BottomFrontAngle1, b0->bottomFrontAngle());
    SetPanelValue(node, Field::Beam_BottomFrontAngle2, b1->bottomFrontAngle());
    SetPanelValue(node, Field::Beam_TopRearDistance1, b0->topRearDistance());
    SetPanelValue(node, Field::Beam_TopRearDistance2, b1->topRearDistance());
    SetPanelValue(node, Field::Beam_TopRearAngle1, b0->topRearAngle());
    SetPanelValue(node, Field::Beam_TopRearAngle2, b1->topRearAngle());
    SetPanelValue(node, Field::Beam_SteeringAngle1, b0->steering());
    SetPanelValue(node, Field::Beam_SteeringAngle2, b1->steering());
    SetPanelValue(node, Field::Beam_SpreadingAngle1, b0->spreading());
    SetPanelValue(node, Field::Beam_SpreadingAngle2, b1->spreading());
    SetPanelValue(node, Field::Beam_Smoothing1, b0->smoothing());
    SetPanelValue(node, Field::Beam_Smoothing2, b1->smoothing());
    SetPanelValue(node, Field::Beam_MainGain1, b0->gain());
    SetPanelValue(node, Field::Beam_MainGain2, b1->gain());
    if (AlgorithmToLabel().contains(b0->algorithm()))
        SetPanelValue(node, Field::Beam_Manual1, AlgorithmToLabel().value(b0->algorithm()));
    if (AlgorithmToLabel().contains(b1->algorithm()))
        SetPanelValue(node, Field::Beam_Manual2, AlgorithmToLabel().value(b1->algorithm()));
}

// ---------------------------------------------------------------------------------------
// Beam handles
// ---------------------------------------------------------------------------------------

ModelAdapter::AdornerReason SpeakerTabAdapter::GetAdornerPurpose(std::shared_ptr<view::AdornerEntity> adorner)
{
    // The reason follows from what the adorner belongs to: a surface keeps its adorner for as long
    // as it is in the scene, while an array's adorner depends on the selection.
    if (!adorner)
        return AdornerReason::None;
    if (std::dynamic_pointer_cast<view::QuadEntity>(adorner->owner()))
        return AdornerReason::Added;
    return AdornerReason::Selection;
}

std::shared_ptr<view::Entity> SpeakerTabAdapter::GetAdornerForEntity(view::Viewport& viewport,
                                                                     std::shared_ptr<view::Entity> entity,
                                                                     double size, bool isSideView, AdornerReason)
{
    if (!entity)
        return nullptr;
    std::shared_ptr<view::Entity> adorner;
    if (std::dynamic_pointer_cast<view::QuadEntity>(entity)) {
        adorner = std::make_shared<view::ListenerPlaneAdorner>(viewport, entity, size);
    } else {
        // Beam handles are for one selected array. While a selection rectangle is being drawn the
        // number selected can still change, so even a single array gets the plain selected form
        // until it ends.
        const bool single = GetNumberSelected() == 1 && !selectionRectangleActive();
        // The order matters: an unselected array gets the lines form, whatever the number selected
        // is. The two selected forms come after that.
        if (!entity->selected())
            adorner = std::make_shared<view::SpeakerLinesAdornerEntity>(viewport, entity, isSideView, size);
        else if (single)
            adorner = std::make_shared<view::BeamSpeakerAdornerEntity>(viewport, entity, isSideView, size);
        else
            adorner = std::make_shared<view::SpeakerAdornerEntity>(viewport, entity, isSideView, size);
    }
    if (adorner)
        RefreshEntityTheme(adorner);
    return adorner;
}

void SpeakerTabAdapter::SetAdorner(const std::shared_ptr<view::Entity>& entity, bool selected, AdornerReason)
{
    if (!entity)
        return;
    // setSelected marks dirty, signals and calls HandleSelectionChanged for a change only.
    entity->setSelected(selected);
    if (planView() != nullptr)
        RemoveAdorners(planView(), entity, AdornerReason::Selection);
    if (sideView() != nullptr)
        RemoveAdorners(sideView(), entity, AdornerReason::Selection);
    // The old adorners are removed from both views before new ones are added, so an array does not
    // carry the forms for two states at once.
    if (planView() != nullptr)
        AddAdorner(planView(), entity, AdornerReason::Selection);
    if (sideView() != nullptr)
        AddAdorner(sideView(), entity, AdornerReason::Selection);
}

// Decides what a press on a beam adorner starts. Pressing an end handle begins a drag; pressing a
// beam's lines selects that beam. Other adorners and actions are ignored.
void SpeakerTabAdapter::ProcessAdornerEditStart(const view::MouseAction& action)
{
    if (action.type != view::AdornerPress)
        return;
    const auto adorner = std::dynamic_pointer_cast<view::BeamSpeakerAdornerEntity>(action.entity);
    if (!adorner)
        return;
    const auto owner = std::dynamic_pointer_cast<view::BeamSpeakerEntity>(adorner->owner());
    if (!owner)
        return;
    const std::shared_ptr<Node> node = FirstNode(owner->id());
    if (!node)
        return;
    const int handle = action.hitPoint ? action.hitPoint->handleId : 0;
    switch (handle) {
    case view::Beam1TopRear:
    case view::Beam1BottomFront:
    case view::Beam2TopRear:
    case view::Beam2BottomFront:
        StartAdornerDrag(action, owner, adorner);
        break;
    case view::Beam1Lines:
    case view::Beam2Lines: {
        const bool second = handle == view::Beam2Lines;
        // Panel and entity are set together, as neither updates the other here. No undo step is
        // made, because choosing a beam changes no stored data.
        SetPanelValue(node, Field::Beam_BeamSelection, second);
        owner->setSelectedBeam(second ? 1 : 0);
        break;
    }
    default:
        break;
    }
}

// Sets up the drag of one end of a beam. The step functor moves the entity alone, and the commit
// functor turns the whole drag into one undoable edit. Dragging works just in the side view, where
// distance and angle lie in the picture plane.
void SpeakerTabAdapter::StartAdornerDrag(const view::MouseAction& action,
                                         std::shared_ptr<view::BeamSpeakerEntity> owner,
                                         std::shared_ptr<view::BeamSpeakerAdornerEntity> adorner)
{
    view::VenueView3D* view = GetViewById(action.viewId);
    if (view == nullptr || view != sideView())
        return;
    if (!owner || !adorner)
        return;
    const auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(FirstNode(owner->id()));
    if (!array)
        return;
    const int handle = action.hitPoint ? action.hitPoint->handleId : 0;
    const unsigned beam = handle == view::Beam2TopRear || handle == view::Beam2BottomFront ? 1 : 0;
    const bool topRear = handle == view::Beam1TopRear || handle == view::Beam2TopRear;
    view::Beam* shape = owner->beam(static_cast<int>(beam));
    // The values at the press are kept, because the entity changes with each step and the commit
    // needs the beginning.
    const double startDistance = topRear ? shape->topRearDistance() : shape->bottomFrontDistance();
    const double startAngle = topRear ? shape->topRearAngle() : shape->bottomFrontAngle();
    const std::string name =
        tr("Drag %1").arg(topRear ? tr("top/rear") : tr("bottom/front")).toUtf8().toStdString();
    // The view can be destroyed before the drag ends; the guarded pointer then becomes null and
    // the steps do nothing.
    QPointer<view::VenueView3D> guarded(view);

    auto step = [this, owner, adorner, guarded, array, beam, topRear](const view::MouseAction& step) {
        if (owner->locked() || !guarded)
            return;
        math::Mat4 M;
        try {
            // Working in the array's own space removes its position, yaw and pitch, so the angle
            // is measured from the array's own forward axis.
            M = owner->transform().Inverted();
        } catch (const std::domain_error&) {
            return;
        }
        const math::Vec3 mouse =
            M.TransformPoint(guarded->viewport().ScreenCoordToRay(step.position.x(), step.position.y()).Origin());
        const math::Vec3 anchor =
            M.TransformPoint(topRear ? adorner->topRearAnchor() : adorner->bottomFrontAnchor());
        // The side camera looks across the array, so the y difference is just depth and is left
        // out.
        const double dx = mouse.x - anchor.x;
        const double dz = mouse.z - anchor.z;
        const double sum = dx * dx + dz * dz;
        double distance = sum > 0.0 ? std::sqrt(sum) : 0.0;
        if (!(distance > 0.0))
            return;
        // With dx 4 and dz -3 the distance is 5 and the angle asin(-0.6), about -0.64 radians. A
        // mouse exactly on the anchor has no angle and was turned away above.
        const double angle = static_cast<double>(std::asin(static_cast<float>(dz / distance)));
        // The arcsine gives the same angle in front of the array and behind it. Behind it the
        // distance is set to 0, which ModifyAngleDistance raises to the beam's lower limit.
        if (dx < 0.0)
            distance = 0.0;
        view::Beam* v = owner->beam(static_cast<int>(beam));
        if (topRear)
            ModifyAngleDistance(array, beam, angle - v->topRearAngle(), distance - v->topRearDistance(), 0.0, 0.0,
                                false, false);
        else
            ModifyAngleDistance(array, beam, 0.0, 0.0, angle - v->bottomFrontAngle(),
                                distance - v->bottomFrontDistance(), false, false);
        UpdateViews();
        // The handles belong to the adorner, which has to be rebuilt to follow the moved beam.
        adorner->setDirty(true);
    };
    auto commit = [this, owner, array, beam, topRear, startDistance, startAngle](bool modified,
                                                                                 const view::MouseAction&) {
        // A press and release without a move makes no undo step.
        if (!modified)
            return;
        view::Beam* v = owner->beam(static_cast<int>(beam));
        const double angle = (topRear ? v->topRearAngle() : v->bottomFrontAngle()) - startAngle;
        const double distance = (topRear ? v->topRearDistance() : v->bottomFrontDistance()) - startDistance;
        // The entity is first taken back to the start without recording, then moved to the end
        // with recording. A drag from 10 to 14 goes back by 4 and forward by 4, so the command
        // stores 10 as its earlier value and undo returns there.
        if (topRear) {
            ModifyAngleDistance(array, beam, -angle, -distance, 0.0, 0.0, false, false);
            ModifyAngleDistance(array, beam, angle, distance, 0.0, 0.0, true, true);
        } else {
            ModifyAngleDistance(array, beam, 0.0, 0.0, -angle, -distance, false, false);
            ModifyAngleDistance(array, beam, 0.0, 0.0, angle, distance, true, true);
        }
    };
    StartIncrementalEdit(name, action, commit, step);
}

// Each of the two views gets its own way of handling the mouse. An unknown or null view gets no
// handler.
std::shared_ptr<view::MouseHandler> SpeakerTabAdapter::CreateMouseHandler(view::VenueView3D* view)
{
    if (view == nullptr)
        return nullptr;
    if (view == planView())
        return std::make_shared<view::SpeakerPlanMouseHandler>();
    if (view == sideView())
        return std::make_shared<view::SpeakerSideMouseHandler>();
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// SPL side plane and SPL controls
// ---------------------------------------------------------------------------------------

void SpeakerTabAdapter::GetMedialPlane(std::shared_ptr<LoudspeakerClusterNode> speaker, math::Vec3& p1,
                                       math::Vec3& p2, math::Vec3& p3, math::Vec3& p4)
{
    // The corners run from the bottom at the far end, p1, up to p2, across to p3 and down to p4.
    // The later steps rely on this order when they take p1 - p4 as the width and p2 - p1 as the
    // height.
    const math::BBox extent = GetEntitiesBoundingBox(false);
    const double x0 = extent.Min().x;
    const double y0 = extent.Min().y;
    const double z0 = extent.Min().z;
    const double x1 = extent.Max().x;
    const double y1 = extent.Max().y;
    const double z1 = extent.Max().z;
    // Without a loudspeaker the plane stands on the x axis at y = 0, as wide as the venue and 3 m
    // higher than its highest point.
    if (!speaker) {
        p1 = math::Vec3(x1, 0.0, z0);
        p2 = math::Vec3(x1, 0.0, z1 + 3.0);
        p3 = math::Vec3(x0, 0.0, z1 + 3.0);
        p4 = math::Vec3(x0, 0.0, z0);
    } else {
        const math::Vec3 p = speaker->transform().TransformPoint(math::Vec3());
        const double yaw = speaker->zRotation();
        const double c = std::cos(yaw);
        const double s = std::sin(yaw);
        // The four ground corners of the venue are projected on the line through the loudspeaker
        // along its yaw; the smallest and largest distances give the ends of the plane. With yaw
        // 0, the loudspeaker at (2, 5) and x from 0 to 30, they run from -2 to 28, so the plane
        // spans x 0 to 30 at y = 5.
        const double corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
        double umin = 0.0;
        double umax = 0.0;
        for (int k = 0; k < 4; ++k) {
            const double u = (corners[k][0] - p.x) * c + (corners[k][1] - p.y) * s;
            // The first corner sets both ends. Starting from 0 would stretch the plane to the
            // loudspeaker when it stands outside the venue.
            umin = k == 0 ? u : std::min(umin, u);
            umax = k == 0 ? u : std::max(umax, u);
        }
        p1 = math::Vec3(p.x + umax * c, p.y + umax * s, z0);
        p2 = math::Vec3(p.x + umax * c, p.y + umax * s, z1 + 3.0);
        p3 = math::Vec3(p.x + umin * c, p.y + umin * s, z1 + 3.0);
        p4 = math::Vec3(p.x + umin * c, p.y + umin * s, z0);
    }

    // The plane is at least 15 m wide (each end moved outward by the shortfall) and 5 m high.
    const double w = LengthOrZero(p1 - p4);
    const double h = LengthOrZero(p1 - p2);
    // Both lengths are divisors below. A flat or empty extent is logged and its corners stay as
    // computed.
    if (w < 1e-6 || h < 1e-6) {
        LogError(QStringLiteral("Width or height too small in EnsureMinimumSplBox"));
        return;
    }
    if (w < 15.0) {
        // The width vector is scaled to the length of the shortfall: at 10 m it is 5 m, and with
        // both ends moved by that the plane becomes 20 m wide.
        const math::Vec3 bottom = (p1 - p4) * ((15.0 - w) / w);
        const math::Vec3 top = (p2 - p3) * ((15.0 - w) / w);
        p1 += bottom;
        p4 -= bottom;
        p2 += top;
        p3 -= top;
    }
    // The height grows upward alone, so the lower edge stays on the venue's lowest point. With 3 m
    // already added above, this applies to a venue less than 2 m high: one of 1 m gives 4 m and is
    // raised by 1.
    if (h < 5.0) {
        const math::Vec3 rise = (p2 - p1) * ((5.0 - h) / h);
        p2 += rise;
        p3 += rise;
    }
}

// Aims the side view. With one array selected the camera looks across that array and the view
// shows no other; otherwise it returns to the plain side direction with the arrays of the plan
// view. Nothing happens while a selection rectangle is being drawn, as the selection is not
// settled.
void SpeakerTabAdapter::SetSideCameraView()
{
    view::VenueView3D* side = sideView();
    if (selectionRectangleActive() || side == nullptr)
        return;
    bool single = false;
    std::shared_ptr<LoudspeakerClusterNode> node;
    std::shared_ptr<view::Entity> entity;
    GetSelectedState(single, node, entity);
    view::Viewport& viewport = side->viewport();

    if (single && node) {
        const double yaw = node->zRotation();
        // The inner fmod can be negative, so a full turn is added and the remainder taken again. A
        // yaw of -pi/2 becomes 3*pi/2, and the result lies within one turn from 0.
        const double yn = std::fmod(std::fmod(yaw, math::kTwoPi) + math::kTwoPi, math::kTwoPi);
        // True when the array points toward negative x. The margin of 1e-5 keeps arrays at exactly
        // 90 or 270 degrees from switching sides through rounding.
        const bool away = math::kPi / 2.0 + 1e-5 < yn && yn < 3.0 * math::kPi / 2.0 - 1e-5;
        double beta = 0.0;
        // The quarter turn is added or subtracted so that the camera stays on the negative y side.
        // For yaw 0 it looks from -90 degrees and the array points right; for yaw pi it looks from
        // 270 degrees, the same place, and the array points left.
        if (away) {
            beta = yn + math::kPi / 2.0;
            m_sideCameraYaw = std::fmod(std::fmod(yaw + math::kPi, math::kTwoPi) + math::kTwoPi, math::kTwoPi);
        } else {
            beta = yn - math::kPi / 2.0;
            m_sideCameraYaw = yaw;
        }
        // The array hangs down from its origin, so its middle is half the height below. The camera
        // aims there.
        const double H = calcSpeakerHeight();
        const math::Vec3 target = node->transform().TransformPoint(math::Vec3(0.0, 0.0, -H / 2.0));
        // The length of the camera's present position vector, handed on as the viewing distance so
        // that turning the camera keeps it as far out as before.
        const double distance = LengthOrZero(viewport.camera().matrix().TransformPoint(math::Vec3()));
        viewport.camera().lookFrom(math::Vec3(std::cos(beta), std::sin(beta), 0.0), target,
                                   math::Vec3(0.0, 0.0, 1.0), distance);
        // The array is moved off the middle of the picture. The sign changes with the side it
        // points to, so that the shift is matched to the direction of its beams.
        viewport.relativePan(away ? -0.8 : 0.7, 0.0);
        ComputeGridLabels(side);

        // The selected array can be missing, since an earlier selection of another array took it
        // out of this view.
        if (entity) {
            bool shown = false;
            for (const auto& drawn : side->drawList()) {
                if (drawn && drawn->id() == entity->id())
                    shown = true;
            }
            if (!shown) {
                // If the array's handles are already in the list, the array goes in before them,
                // so the drawing order keeps the two in the right relation. Otherwise it is added
                // at the end.
                view::EntityPtr before;
                for (const auto& drawn : side->drawList()) {
                    const auto beams = std::dynamic_pointer_cast<view::BeamSpeakerAdornerEntity>(drawn);
                    if (beams && beams->owner() == entity) {
                        before = drawn;
                        break;
                    }
                }
                if (before)
                    side->insertEntityBefore(entity, before);
                else
                    side->addEntity(entity);
            }
        }
        // Collected first and removed afterwards, because removing changes the list that the loop
        // walks through.
        std::vector<view::EntityPtr> others;
        for (const auto& drawn : side->drawList()) {
            if (IsSpeakerEntity(drawn) && (!entity || drawn->id() != entity->id()))
                others.push_back(drawn);
        }
        for (const auto& other : others)
            side->removeEntity(other);
        return;
    }

    // The camera is reset only if a selected array had turned it. In the plain direction the
    // user's pan and zoom stay untouched.
    if (std::abs(m_sideCameraYaw) > 1e-7) {
        m_sideCameraYaw = 0.0;
        viewport.camera().lookAt(math::Vec3(0.0, -5000.0, 0.0), math::Vec3(), math::Vec3(0.0, 0.0, 1.0));
        viewport.UpdateScaling();
        SetInitialCameraPos(side);
    }
    ComputeGridLabels(side);
    if (view::VenueView3D* plan = planView()) {
        // The single-array case thins out just the side view, so the plan view's list tells which
        // arrays have to come back. Those already shown are skipped, so none is added twice.
        std::vector<view::EntityPtr> missing;
        for (const auto& drawn : plan->drawList()) {
            if (!IsSpeakerEntity(drawn))
                continue;
            bool shown = false;
            for (const auto& inSide : side->drawList()) {
                if (inSide && inSide->id() == drawn->id())
                    shown = true;
            }
            if (!shown)
                missing.push_back(drawn);
        }
        for (const auto& entity : missing)
            side->addEntity(entity);
    }
}

// Puts an SPL entity into the named view or takes it out. A view that does not exist is passed
// over.
void SpeakerTabAdapter::SplEntityUpdate(bool sideView, bool add, view::EntityPtr entity)
{
    view::VenueView3D* view = sideView ? this->sideView() : planView();
    if (view == nullptr)
        return;
    if (add)
        view->addEntity(entity);
    else
        view->removeEntity(entity);
}

void SpeakerTabAdapter::handleShowSPLMapClicked(bool isOn)
{
    // The setting is stored before the SPL adapter is called, so code that reads it during that
    // call finds the new state.
    projectSettings()->setSplVisible(isOn);
    SetSideCameraView();
    if (splAdapter() != nullptr)
        splAdapter()->ShowSPLMap(isOn);
}

void SpeakerTabAdapter::handleAutoCalculateClicked(bool isOn)
{
    // Kept in the project settings, so that LoadVenue can hand it to the panel and the engine
    // again.
    projectSettings()->setSplAutocalculate(isOn);
    if (splAdapter() != nullptr)
        splAdapter()->SetAutoCalculate(isOn);
}

void SpeakerTabAdapter::handleRecalculateClicked()
{
    if (splAdapter() != nullptr)
        splAdapter()->RecalculateSPL();
}

// ---------------------------------------------------------------------------------------
// Read-only surfaces, selection and loading
// ---------------------------------------------------------------------------------------

void SpeakerTabAdapter::handleSurfacesChanged()
{
    LoadSurfaces();
}

void SpeakerTabAdapter::LoadSurfaces()
{
    // The earlier loading state is put back on both ways out, so a call made during a larger load
    // does not end that load's state too soon.
    const bool wasLoading = isLoading();
    setLoading(true);
    // The old surfaces go first, so repeated calls do not show a surface twice. This happens even
    // when the venue turns out to have no root.
    CleanSurfaces();
    const std::shared_ptr<Node> root = venueRoot();
    if (!root) {
        LogError(QStringLiteral("Missing root node in load venue"));
        setLoading(wasLoading);
        return;
    }
    // The surfaces are gathered before any is added, so the walk through the tree is over when
    // AddNode runs.
    std::vector<std::shared_ptr<Node>> surfaces;
    for (TreeIterT<Node> it(root); !it.AtEnd(); ++it) {
        if (std::dynamic_pointer_cast<QuadNode>(*it))
            surfaces.push_back(*it);
    }
    for (const auto& surface : surfaces)
        AddNode(surface, false, false, true, GroupPos::Single);
    setLoading(wasLoading);
}

void SpeakerTabAdapter::CleanSurfaces()
{
    // A copy of the list, because RemoveNodeFromScene takes nodes out of the associations while
    // the loop runs. Arrays are kept.
    const std::vector<std::shared_ptr<Node>> nodes(associations().nodes().begin(), associations().nodes().end());
    for (const auto& node : nodes) {
        if (std::dynamic_pointer_cast<QuadNode>(node))
            RemoveNodeFromScene(node, false, true, false, GroupPos::Single);
    }
}

// The flag speaks of the number selected alone. It can be true while the node is null, if the
// selected id has no entity or its node is not a loudspeaker cluster, so callers test both.
void SpeakerTabAdapter::GetSelectedState(bool& exactlyOne, std::shared_ptr<LoudspeakerClusterNode>& node,
                                         std::shared_ptr<view::Entity>& entity) const
{
    const std::vector<std::uint64_t> ids = selection().getSetSelected();
    exactlyOne = ids.size() == 1;
    entity = exactlyOne ? FirstEntity(ids.front()) : nullptr;
    node = entity ? std::dynamic_pointer_cast<LoudspeakerClusterNode>(FirstNode(entity->id())) : nullptr;
}

bool SpeakerTabAdapter::IsSelectionChangeAllowed(const std::vector<unsigned long long>& current,
                                                 const std::vector<unsigned long long>&, bool gesture)
{
    // With one array selected and its beam handles showing, a mouse gesture outside the plan view
    // may not change the selection. Otherwise a press that misses a handle would lose the array
    // being aimed. Changes made by code are let through.
    if (!gesture || currentView() == planView() || current.size() != 1)
        return true;
    const std::shared_ptr<view::AdornerEntity> adorner = associations().FirstAdorner(current.front());
    return std::dynamic_pointer_cast<view::BeamSpeakerAdornerEntity>(adorner) == nullptr;
}

void SpeakerTabAdapter::SelectionChanged(const std::vector<unsigned long long>&,
                                         const std::vector<unsigned long long>&)
{
    // The camera comes first, since it also decides which arrays the side view shows for the new
    // selection.
    SetSideCameraView();
    const std::vector<std::uint64_t> ids = selection().getSetSelected();
    if (ids.size() == 1) {
        if (const auto entity = std::dynamic_pointer_cast<view::BeamSpeakerEntity>(FirstEntity(ids.front()))) {
            // A newly selected array always starts on its first beam.
            entity->setSelectedBeam(0);
            if (const std::shared_ptr<Node> node = FirstNode(entity->id()))
                SetPanelValue(node, Field::Beam_BeamSelection, false);
        }
    }
    if (splAdapter() != nullptr) {
        bool single = false;
        std::shared_ptr<LoudspeakerClusterNode> node;
        std::shared_ptr<view::Entity> entity;
        GetSelectedState(single, node, entity);
        // With none or several arrays selected the SPL adapter is given null and so has no single
        // array to follow.
        splAdapter()->ChangeSpeakerSelection(single ? node : nullptr);
    }
}

void SpeakerTabAdapter::ZoomToFitContents()
{
    ModelAdapter::ZoomToFitContents();
    // The base class fits the views to their contents, which would undo the aim at the selected
    // array; it is therefore set again afterwards.
    if (GetNumberSelected() == 1)
        SetSideCameraView();
}

void SpeakerTabAdapter::PanToCenter(view::VenueView3D* view, const math::Vec3& centre)
{
    // With one array selected the side camera is held by SetSideCameraView, so panning is left to
    // the plan view. Otherwise both views pan as usual.
    if (GetNumberSelected() != 1 || view == planView())
        ModelAdapter::PanToCenter(view, centre);
}

void SpeakerTabAdapter::LoadVenue()
{
    ProjectSettings* settings = projectSettings();
    // The three settings are read once before anything is written, so the panel rows and the
    // engine get the same values even if a panel update were to reach the settings.
    const bool throwLines = settings->throwLinesVisible();
    const bool splVisible = settings->splVisible();
    const bool autoCalculate = settings->splAutocalculate();
    updateBoundProperty(PropertyFieldId::ItemString(Field::Toolbar_ThrowLines), throwLines);
    updateBoundProperty(PropertyFieldId::ItemString(Field::Spl_ShowSplMap), splVisible);
    updateBoundProperty(PropertyFieldId::ItemString(Field::Spl_AutoCalculate), autoCalculate);
    // The engine learns about automatic calculation before the venue is loaded, so the loading
    // already runs under the project's own choice.
    if (const OrvaleApp* app = OrvaleApp::Get(); app != nullptr && app->engine)
        app->engine->SetAutocalc(autoCalculate);
    ModelAdapter::LoadVenue();
    // The SPL data is reloaded last, when the nodes and entities of the venue are in place.
    if (splAdapter() != nullptr)
        splAdapter()->ReloadSplFromVenue(false);
}

} // namespace orvale
