/*
 * Writes the document to a tree of named elements and reads it back, and keeps the document's
 * state in step with the file. Save builds Project with its Venue and Settings parts first and
 * touches the name, the modified flag and the recent-file list only after the file is stored. Load
 * works the other way on the live document, settings before venue, and a failure at any step ends
 * in one cleanup branch. The loading and clearing flags keep settings changes made on the way from
 * counting as edits. The undo stack drives the same modified flag.
 */
#include "src/data/Project/ProjectDefinitionImpl.h"

#include "src/data/Commands/CommandProcessor.h"
#include "src/data/File/HierarchicalFile.h"
#include "src/data/File/HierarchicalFileElement.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/data/Nodes/BeamSpeakerClusterNode.h"
#include "src/data/Nodes/NodeSerializationHelper.h"
#include "src/data/Spl/SplTypes.h"
#include "src/export/EaseExport.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QUndoStack>

#include <cmath>
#include <new>

namespace orvale {

namespace {

// These names are the file format, shared by the storing and the loading code. If one changes,
// files already saved no longer yield that value: most settings then fall back to their default,
// while a missing air model key or Venue element makes the load fail.
const QString kProjectElement = QStringLiteral("Project");
const QString kVersionAttribute = QStringLiteral("Version");
const QString kVenueElement = QStringLiteral("Venue");
const QString kSettingsElement = QStringLiteral("Settings");
const QString kChildrenElement = QStringLiteral("Children");
const QString kRecentFileKey = QStringLiteral("RecentFileList");
// Compared with TypeName() to pick out the arrays in ExportEaseData, so it must stay equal to what
// that class returns.
const char* const kArrayTypeName = "BeamSpeakerClusterNode";
constexpr int kMaxRecentFiles = 5;

const QString kDesigner = QStringLiteral("SettingsDesigner");
const QString kVersion = QStringLiteral("SettingsVersion");
const QString kVenueName = QStringLiteral("SettingsVenue");
const QString kNotes = QStringLiteral("SettingsNotes");
const QString kAirAbsorption = QStringLiteral("AirAbsorption");
const QString kTemperature = QStringLiteral("Temperature");
const QString kHumidity = QStringLiteral("Humidity");
// A stem, not a whole key: ViewKey appends the view's index, giving ViewZoom0 to ViewZoom3. The
// camera and ZoomPaired keys are built the same way.
const QString kViewZoom = QStringLiteral("ViewZoom");
const QString kViewCamera = QStringLiteral("ViewCameraTranslation");
const QString kZoomPaired = QStringLiteral("ZoomPaired");
const QString kSplVisibility = QStringLiteral("SplVisibility");
const QString kSplOctaveMode = QStringLiteral("SplOctaveMode");
const QString kSplFreqCtr = QStringLiteral("SplFreqCtr");
const QString kSplLowValue = QStringLiteral("SplLowValue");
const QString kSplHighValue = QStringLiteral("SplHighValue");
const QString kSplAutoAdjustRange = QStringLiteral("SplAutoAdjustRange");
const QString kSplRelative = QStringLiteral("SplRelative");
const QString kSplResolution = QStringLiteral("SplResolution");
const QString kThrowLines = QStringLiteral("ThrowLines");
const QString kEarHeight = QStringLiteral("DefaultEarHeight");

// The defaults written in place of a setting that holds no finite number.
constexpr double kDefaultTemperature = ProjectSettings::DEFAULT_TEMPERATURE;
constexpr double kDefaultHumidity = ProjectSettings::DEFAULT_HUMIDITY;
constexpr double kDefaultZoom = ProjectSettings::DEFAULT_ZOOM;
constexpr double kDefaultFrequencyCenter = ProjectSettings::DEFAULT_SPL_FREQUENCY_CENTER;
constexpr double kDefaultLowValue = ProjectSettings::DEFAULT_SPL_LOW_VALUE;
constexpr double kDefaultHighValue = ProjectSettings::DEFAULT_SPL_HIGH_VALUE;
constexpr double kDefaultEarHeight = ProjectSettings::DEFAULT_EAR_HEIGHT;
// The indices 0 to 3 are cast to ProjectSettings::View and also end up in the keys, so renumbering
// that enum would give the saved zooms and cameras to other views.
constexpr int kViewCount = 4;

// Where a node of the file goes: the names from the venue root down to its parent
// and its position in the parent's list, such as "Venue root/Stage/3".
QString NodePlace(const std::shared_ptr<Node>& parent)
{
    QStringList names;
    for (const std::shared_ptr<Node>& node : parent->PathToRoot())
        names.prepend(QString::fromStdString(node->name()));
    // The node is not in the list yet when this is called, so the count plus one is the place it
    // would take: with two children present the result ends in "/3". Nodes refused earlier are not
    // counted.
    names.append(QString::number(parent->children().size() + 1));
    return names.join(QLatin1Char('/'));
}

void LogError(const QString& text)
{
    DuskwingLogger::instance()->log(LogLevel::Error, text);
}

QString ViewKey(const QString& key, int index)
{
    return key + QString::number(index);
}

// Each call opens the store anew. QSettings cannot be copied, so returning it by value relies on
// the object being built directly in the caller. The two names select where the list is kept; with
// other names the existing list would not be found.
QSettings RecentFileStore()
{
    return QSettings(QObject::tr("Orvale Audio"), QObject::tr("Halvard"));
}

} // namespace

// Both sources of change are connected for the life of this object. As it is the receiver, Qt
// drops the connections when it is destroyed.
ProjectDefinition::Impl::Impl(ProjectDefinition& owner) : q(owner)
{
    connect(&settings, &ProjectSettings::settingsChanged, this, &Impl::onFileChanged);
    connect(CommandProcessor::Instance()->GetUndoStack(), &QUndoStack::cleanChanged, this,
            &Impl::onUndoCleanChanged);
}

ProjectDefinition::Impl::~Impl() = default;

void ProjectDefinition::Impl::setFileName(const QString& name)
{
    // Setting the same name again emits nothing. This also covers Save without a path, which
    // passes this very member in as the argument.
    if (name == fileName)
        return;
    // Stored before the signal, so that a slot asking for the file name gets the new one.
    fileName = name;
    emit q.fileNameChanged();
}

void ProjectDefinition::Impl::setModified(bool value)
{
    // Listeners hear only real transitions; a second edit of an already modified project emits
    // nothing.
    if (value == modified)
        return;
    modified = value;
    emit q.fileModifiedChanged();
}

void ProjectDefinition::Impl::onFileChanged()
{
    // LoadSettings and clear call the settings' setters, which can land here. Without this test
    // the project would turn modified in the middle of a load and clean again at its end, with a
    // signal for each turn.
    if (loading || clearing)
        return;
    setModified(true);
}

void ProjectDefinition::Impl::onUndoCleanChanged(bool clean)
{
    // Undoing back to the saved state makes the stack clean and so clears the flag; a command that
    // leaves that state sets it.
    setModified(!clean);
}

void ProjectDefinition::Impl::markFileClean()
{
    // The stack reports only a change of its clean state. If just a setting was edited, the stack
    // was clean all along and setClean emits nothing, so the flag has to be cleared by the next
    // line as well.
    CommandProcessor::Instance()->GetUndoStack()->setClean();
    setModified(false);
}

// ---------------------------------------------------------------------------------
// Saving

bool ProjectDefinition::Impl::Save(const QString& path)
{
    HierarchicalFile file;
    const std::shared_ptr<HierarchicalFileElement> project = file.CreateChildElement(kProjectElement);
    if (!project)
        return false;
    // AddKeyValue throws when an element cannot be created. Catching it here, before Store, means
    // that nothing has been written to the path yet.
    try
    {
        project->AddAttribute(kVersionAttribute, QStringLiteral("1"));
        StoreVenue(*project);
        StoreSettings(*project);
    }
    catch (const std::bad_alloc&)
    {
        return false; // already logged where it happened
    }

    // The document takes the path only once the file is completely written, so that
    // a failed save never passes for a saved project.
    if (!file.Store(path))
        return false;
    // The recent-file signal comes last, so its listeners already find the new name and a clean
    // project.
    setFileName(path);
    markFileClean();
    updateMostRecentFile(path);
    return true;
}

void ProjectDefinition::Impl::StoreVenue(HierarchicalFileElement& project) const
{
    // The root node is written as an element inside Venue, and LoadVenue expects that extra level
    // when it takes the first child of Venue.
    const std::shared_ptr<HierarchicalFileElement> element = project.CreateChildElement(kVenueElement);
    if (element)
        StoreNode(venue.root(), *element);
}

// Writes one node and, by recursion, its subtree. The element is named after the node's type and
// holds one child per property. The node's children follow inside a Children element, so a quad
// becomes QuadNode with P1, P2 and so on below it.
void ProjectDefinition::Impl::StoreNode(const std::shared_ptr<Node>& node, HierarchicalFileElement& parent) const
{
    const std::shared_ptr<HierarchicalFileElement> element =
        parent.CreateChildElement(QString::fromStdString(node->TypeName()));
    if (!element)
        return;

    Node::PropertyMap properties;
    node->ToPropertyMap(properties);
    // Property keys become element names next to Children. A property must therefore not be called
    // Children, because LoadNode would skip it as the child list.
    for (const auto& [key, value] : properties)
    {
        const std::shared_ptr<HierarchicalFileElement> keyElement =
            element->CreateChildElement(QString::fromStdString(key));
        if (keyElement)
            keyElement->SetValue(ProjectSettings::storableText(QString::fromStdString(value)));
    }

    // A leaf gets no Children element at all, and the loading code reads its absence as "no
    // children", not as damage.
    if (node->children().empty())
        return;
    const std::shared_ptr<HierarchicalFileElement> children = element->CreateChildElement(kChildrenElement);
    if (!children)
        return;
    for (const std::shared_ptr<Node>& child : node->children())
        StoreNode(child, *children);
}

void ProjectDefinition::Impl::StoreSettings(HierarchicalFileElement& project) const
{
    const std::shared_ptr<HierarchicalFileElement> element = project.CreateChildElement(kSettingsElement);
    if (!element)
        return;
    HierarchicalFileElement& s = *element;

    // The order of these calls does not matter for loading, which finds each value by its key. A
    // setting added here needs its counterpart in LoadSettings, or it is saved and then ignored.
    AddKeyValue(kDesigner, settings.designer(), s);
    AddKeyValue(kVersion, settings.version(), s);
    AddKeyValue(kVenueName, settings.venue(), s);
    AddKeyValue(kNotes, settings.notes(), s);
    AddKeyValue(kAirAbsorption, BoolToString(settings.airAbsorptionEnabled()), s);
    AddKeyValue(kTemperature, NumberToString(settings.temperature(), kDefaultTemperature), s);
    AddKeyValue(kHumidity, NumberToString(settings.humidity(), kDefaultHumidity), s);
    for (int i = 0; i < kViewCount; ++i)
    {
        const auto view = static_cast<ProjectSettings::View>(i);
        AddKeyValue(ViewKey(kViewZoom, i), NumberToString(settings.viewZoom(view), kDefaultZoom), s);
        AddKeyValue(ViewKey(kViewCamera, i), settings.viewCameraTranslation(view), s);
    }
    AddKeyValue(ViewKey(kZoomPaired, 0), BoolToString(settings.zoomIsPaired(ProjectSettings::VenueTab)), s);
    AddKeyValue(ViewKey(kZoomPaired, 1), BoolToString(settings.zoomIsPaired(ProjectSettings::SpeakerTab)), s);
    AddKeyValue(kSplVisibility, BoolToString(settings.splVisible()), s);
    // Stored as the enum's number, so the numeric values of SplTypes::Mode are part of the file
    // format.
    AddKeyValue(kSplOctaveMode, QString::number(static_cast<int>(settings.splOctaveMode())), s);
    AddKeyValue(kSplFreqCtr, NumberToString(settings.splFrequencyCenter(), kDefaultFrequencyCenter), s);
    AddKeyValue(kSplLowValue, NumberToString(settings.splLowValue(), kDefaultLowValue), s);
    AddKeyValue(kSplHighValue, NumberToString(settings.splHighValue(), kDefaultHighValue), s);
    AddKeyValue(kSplAutoAdjustRange, BoolToString(settings.splAutoAdjustRange()), s);
    AddKeyValue(kSplRelative, BoolToString(settings.splRelative()), s);
    AddKeyValue(kSplResolution, NumberToString(settings.splResolution(), SplTypes::defaultResolution()), s);
    AddKeyValue(kThrowLines, BoolToString(settings.throwLinesVisible()), s);
    AddKeyValue(kEarHeight, NumberToString(settings.earHeight(), kDefaultEarHeight), s);
}

void ProjectDefinition::Impl::AddKeyValue(const QString& key, const QString& text, HierarchicalFileElement& element)
{
    const std::shared_ptr<HierarchicalFileElement> child = element.CreateChildElement(key);
    if (!child)
    {
        // Throwing abandons the whole save, so that a file with a setting left out is not stored.
        // The error is logged here because Save catches it silently.
        const std::bad_alloc error;
        DuskwingLogger::instance()->logStdEx(error, __FILE__, "AddKeyValue", __LINE__);
        throw error;
    }
    child->SetValue(ProjectSettings::storableText(text));
}

void ProjectDefinition::Impl::AddKeyValue(const QString& key, const math::Vector3T<double>& vector,
                                          HierarchicalFileElement& element)
{
    // The numbers 1.5, 0 and -2 become "(1.5,0,-2)", the form GetSettingsVector3D takes apart. A
    // component that is not finite is written as 0 without affecting the other two.
    const QString text = QStringLiteral("(%1,%2,%3)")
                             .arg(NumberToString(vector.x, 0.0), NumberToString(vector.y, 0.0),
                                  NumberToString(vector.z, 0.0));
    AddKeyValue(key, text, element);
}

QString ProjectDefinition::Impl::BoolToString(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString ProjectDefinition::Impl::NumberToString(double value, double fallback)
{
    return QString::number(std::isfinite(value) ? value : fallback, 'g', QLocale::FloatingPointShortest);
}

// ---------------------------------------------------------------------------------
// Loading

bool ProjectDefinition::Impl::Load(const QString& path)
{
    // The former value is put back at the end instead of false, so a load inside another one would
    // not end the outer one's muting of settings changes.
    const bool wasLoading = loading;
    loading = true;

    bool loaded = false;
    loadFailureReason.clear();
    const std::shared_ptr<HierarchicalFile> file = HierarchicalFile::CreateFromFile(path);
    if (!file)
    {
        LogError(QStringLiteral("Unable to read project file"));
        // The reader gives only null on failure, so the file is probed again to find the reason
        // for the user. Existence is tested first, then opening; if both succeed, the content must
        // be what could not be read.
        QFile device(path);
        if (!device.exists())
            loadFailureReason = ProjectDefinition::tr("The file does not exist.");
        else if (!device.open(QIODevice::ReadOnly))
            loadFailureReason = ProjectDefinition::tr("The file cannot be read: %1.").arg(device.errorString());
        else
            loadFailureReason = ProjectDefinition::tr("The file is not a well-formed XML document.");
    }
    else
    {
        // Taken before the content is checked; when a later step fails, clear empties it again.
        setFileName(path);
        const std::shared_ptr<HierarchicalFileElement> project = file->GetTopLevelElement();
        // The chain stops at the first failing step, so the venue is not read when the settings
        // were refused, and the reason names the step that failed.
        if (!project || project->GetName() != kProjectElement)
        {
            LogError(QStringLiteral("Unable to find %1 element in project").arg(kProjectElement));
            loadFailureReason = ProjectDefinition::tr("The file holds no project.");
        }
        else if (!LoadSettings(*project))
        {
            LogError(QStringLiteral("Load of settings failed"));
            loadFailureReason = ProjectDefinition::tr("The project settings in the file are missing or damaged.");
        }
        else if (!LoadVenue(*project))
        {
            LogError(QStringLiteral("Load of venue failed"));
            loadFailureReason = ProjectDefinition::tr("The venue in the file is damaged.");
        }
        else
        {
            loaded = true;
        }
    }

    if (loaded)
    {
        updateMostRecentFile(path);
        markFileClean();
    }
    else
    {
        // clear resets the name and the settings but leaves the nodes alone, so those already
        // loaded, or left from the project before, are removed separately.
        clear(false);
        RemoveAllChildren(venue.root());
        pruneFileFromRecentList(path);
    }
    loading = wasLoading;
    return loaded;
}

// One rule for every element: a value the reader cannot use (missing, unreadable or
// one the settings would refuse) is logged with its key and the setting takes its
// default. The air model is the exception: absorption, temperature and humidity
// decide the levels the project predicts, so a default in their place would show
// other levels than the ones saved, without a word; such a file is refused.
bool ProjectDefinition::Impl::LoadSettings(const HierarchicalFileElement& project)
{
    const std::shared_ptr<HierarchicalFileElement> element = project.GetFirstChild(kSettingsElement);
    if (!element)
        return false;
    const HierarchicalFileElement& s = *element;
    // A refused key does not end the reading. The remaining settings are still read, so that one
    // attempt logs every unusable key.
    bool complete = true;

    // A missing text is logged by GetSettingsString and becomes empty; it does not make the load
    // fail.
    const auto readText = [&s](const QString& key) {
        QString text;
        return GetSettingsString(s, key, text) ? text : QString();
    };
    settings.setDesigner(readText(kDesigner));
    settings.setVersion(readText(kVersion));
    settings.setVenue(readText(kVenueName));
    settings.setNotes(readText(kNotes));

    const auto refuseAirModel = [&complete](const QString& key) {
        LogError(QStringLiteral("Settings %1 cannot be used: it decides the predicted levels, so no default is "
                                "put in its place")
                     .arg(key));
        complete = false;
    };
    bool flag = false;
    double number = 0.0;
    if (GetSettingsBool(s, kAirAbsorption, flag))
        settings.setAirAbsorptionEnabled(flag);
    else
        refuseAirModel(kAirAbsorption);
    // The number is passed to the setter only after it was parsed, found finite and accepted by
    // the check of ProjectSettings. Otherwise the setting is left as it was and the load is marked
    // as failed, which makes Load clear everything.
    if (GetSettingsDouble(s, kTemperature, number, ProjectSettings::isValidTemperature))
        settings.setTemperature(number);
    else
        refuseAirModel(kTemperature);
    if (GetSettingsDouble(s, kHumidity, number, ProjectSettings::isValidHumidity))
        settings.setHumidity(number);
    else
        refuseAirModel(kHumidity);

    // Everything else: the value, or the default when it cannot be used.
    const auto readSwitch = [&s](const QString& key) {
        bool value = true; // every switch is on by default
        return GetSettingsBool(s, key, value) ? value : true;
    };
    // The check is a plain function pointer, so each setting can hand in its own static test. An
    // ear height of "abc", for instance, is logged by the parser and one outside the accepted
    // range by the check; both give the fallback.
    const auto readNumber = [&s](const QString& key, bool (*accepts)(double), double fallback) {
        double value = fallback;
        return GetSettingsDouble(s, key, value, accepts) ? value : fallback;
    };
    settings.setZoomIsPaired(ProjectSettings::VenueTab, readSwitch(ViewKey(kZoomPaired, 0)));
    settings.setZoomIsPaired(ProjectSettings::SpeakerTab, readSwitch(ViewKey(kZoomPaired, 1)));
    settings.setThrowLinesVisible(readSwitch(kThrowLines));
    settings.setSplVisible(readSwitch(kSplVisibility));
    settings.setEarHeight(readNumber(kEarHeight, ProjectSettings::isValidEarHeight, kDefaultEarHeight));

    for (int i = 0; i < kViewCount; ++i)
    {
        const auto view = static_cast<ProjectSettings::View>(i);
        settings.setViewZoom(view, readNumber(ViewKey(kViewZoom, i), ProjectSettings::isValidZoom, kDefaultZoom));
        math::Vector3T<double> translation;
        // A failed read replaces the camera position by a default vector, so the view does not
        // keep the one of the project open before.
        if (!GetSettingsVector3D(s, ViewKey(kViewCamera, i), translation))
            translation = math::Vector3T<double>();
        settings.setViewCameraTranslation(view, translation);
    }

    // A missing or unreadable number leaves this default in place, as GetSettingsInt writes only
    // on success. A number that reads but names no mode is caught by the second test, which has to
    // come before the cast to the enum.
    int mode = SplTypes::VocalBands;
    if (GetSettingsInt(s, kSplOctaveMode, mode) && !ProjectSettings::isValidOctaveMode(mode))
    {
        LogError(QStringLiteral("Settings %1 value %2 cannot be used").arg(kSplOctaveMode).arg(mode));
        mode = SplTypes::VocalBands;
    }
    settings.setSplOctaveMode(static_cast<SplTypes::Mode>(mode));
    settings.setSplFrequencyCenter(
        readNumber(kSplFreqCtr, ProjectSettings::isValidSplFrequencyCenter, kDefaultFrequencyCenter));
    settings.setSplLowValue(readNumber(kSplLowValue, ProjectSettings::isValidSplLevel, kDefaultLowValue));
    settings.setSplHighValue(readNumber(kSplHighValue, ProjectSettings::isValidSplLevel, kDefaultHighValue));
    settings.setSplAutoAdjustRange(readSwitch(kSplAutoAdjustRange));
    settings.setSplRelative(readSwitch(kSplRelative));
    settings.setSplResolution(
        readNumber(kSplResolution, SplTypes::isValidResolution, SplTypes::defaultResolution()));

    // False only because of the air model keys; the other settings have their defaults by now.
    return complete;
}

bool ProjectDefinition::Impl::LoadVenue(const HierarchicalFileElement& project)
{
    const std::shared_ptr<Node> root = venue.root();
    // Loading replaces the venue, so the old nodes go first; otherwise the file's nodes would be
    // added behind them.
    RemoveAllChildren(root);

    const std::shared_ptr<HierarchicalFileElement> element = project.GetFirstChild(kVenueElement);
    if (!element)
        return false;
    const auto rootElements = element->GetChildren();
    if (rootElements.empty())
        return false;

    // The root keeps its own name and id; only its children are read.
    const std::shared_ptr<HierarchicalFileElement> children = rootElements.front()->GetFirstChild(kChildrenElement);
    // A root saved without children has no such element, which makes an empty venue a valid one.
    if (!children)
        return true;
    bool complete = true;
    // The call stands left of && so that it runs even after a failure. The siblings of a bad node
    // are still tried and their errors logged, though the result stays false.
    for (const auto& child : children->GetChildren())
        complete = LoadNode(root, *child) && complete;
    return complete;
}

// Builds one node from its element, adds it to the parent and recurses into its children. False
// means that something in this subtree could not be restored. Nodes added before the failure stay
// in the tree, and Load removes them in its failure branch.
bool ProjectDefinition::Impl::LoadNode(const std::shared_ptr<Node>& parent, const HierarchicalFileElement& element)
{
    Node::PropertyMap properties;
    // Properties and the child list are siblings in the file, so the list is sorted out by its
    // name. If a key occurs twice, the later value wins.
    for (const auto& key : element.GetChildren())
    {
        const QString name = key->GetName();
        if (name != kChildrenElement)
            properties[name.toStdString()] = key->GetValue().toStdString();
    }

    const std::string typeName = element.GetName().toStdString();
    // Asked separately from the creation below, so the log can tell a type this program does not
    // know from a known one with unreadable properties.
    if (!NodeSerializationHelper::SupportsNodeType(typeName))
    {
        LogError(QStringLiteral("Unknown node type %1 at %2").arg(element.GetName(), NodePlace(parent)));
        return false;
    }
    const std::shared_ptr<Node> node = NodeSerializationHelper::CreateNodeFromPropertyMap(typeName, properties);
    if (!node)
    {
        LogError(QStringLiteral("Unable to read %1 at %2").arg(element.GetName(), NodePlace(parent)));
        return false;
    }

    // The node joins the tree (and with it the engine) before its children are read.
    parent->AddChild(node);
    // AddChild is judged by its effect: an accepted node is the last in the list. After a refusal
    // the method returns at once, so the children of the refused node are not read.
    if (parent->children().empty() || parent->children().back() != node)
    {
        // The parent refused the node (an array refuses a module it cannot mount).
        LogError(QStringLiteral("Unable to add %1 %2 to %3")
                     .arg(QString::fromStdString(typeName), QString::fromStdString(node->name()),
                          QString::fromStdString(parent->name())));
        return false;
    }

    bool complete = true;
    if (const std::shared_ptr<HierarchicalFileElement> children = element.GetFirstChild(kChildrenElement))
    {
        for (const auto& child : children->GetChildren())
            complete = LoadNode(node, *child) && complete;
    }

    // An array builds its beams only once it holds every module it was saved with;
    // one still waiting would load without its beams.
    const auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node);
    // Asked only after the loop above, since the modules are children of the array and it may well
    // be waiting until the last one is added. For other node types the cast gives null and the
    // test is skipped.
    if (array && array->waitingForModules())
    {
        LogError(QStringLiteral("Array %1 lacks modules it was saved with").arg(QString::fromStdString(node->name())));
        return false;
    }
    return complete;
}

void ProjectDefinition::Impl::RemoveAllChildren(const std::shared_ptr<Node>& node)
{
    // From the back, so that no removal moves the children after it.
    while (!node->children().empty())
    {
        const int last = static_cast<int>(node->children().size()) - 1;
        // This pointer keeps the child alive once the parent has let go of it, so that its own
        // children can still be removed below. With children A, B and C, C leaves first, then
        // everything under C, then B.
        const std::shared_ptr<Node> child = node->children().back();
        node->RemoveChildAt(last);
        // Not every node passes its removal on to its children, so a subtree is
        // taken apart as well: a node nested where it does not belong still leaves
        // the engine.
        RemoveAllChildren(child);
    }
}

bool ProjectDefinition::Impl::GetSettingsString(const HierarchicalFileElement& settingsElement, const QString& key,
                                                QString& value)
{
    // A missing key leaves the value untouched, and the readers built on this one keep to the same
    // rule. If a key occurs twice, the first one counts. An element that is present but empty is
    // found, and it is left to the caller to refuse its text.
    const std::shared_ptr<HierarchicalFileElement> element = settingsElement.GetFirstChild(key);
    if (!element)
    {
        LogError(QStringLiteral("Unable to find %1 key in settings").arg(key));
        return false;
    }
    value = element->GetValue();
    return true;
}

bool ProjectDefinition::Impl::GetSettingsBool(const HierarchicalFileElement& settingsElement, const QString& key,
                                              bool& value)
{
    QString text;
    if (!GetSettingsString(settingsElement, key, text))
        return false;
    // Case is ignored, so "True" reads as true, but other spellings such as "1" or "yes" are
    // refused and logged.
    if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        value = true;
    else if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        value = false;
    else
    {
        LogError(QStringLiteral("Unable to parse settings %1 value %2 as bool").arg(key, text));
        return false;
    }
    return true;
}

bool ProjectDefinition::Impl::GetSettingsDouble(const HierarchicalFileElement& settingsElement, const QString& key,
                                                double& value)
{
    QString text;
    if (!GetSettingsString(settingsElement, key, text))
        return false;
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number))
    {
        LogError(QStringLiteral("Unable to parse settings %1 value %2 as double").arg(key, text));
        return false;
    }
    value = number;
    return true;
}

bool ProjectDefinition::Impl::GetSettingsDouble(const HierarchicalFileElement& settingsElement, const QString& key,
                                                double& value, bool (*accepts)(double))
{
    // Read into a local first, so that a number which parses but is then refused does not reach
    // the caller's variable.
    double number = 0.0;
    if (!GetSettingsDouble(settingsElement, key, number))
        return false;
    if (!accepts(number))
    {
        // The number is known to be finite here, so the fallback argument is not used; the text
        // shows the value as it was read.
        LogError(QStringLiteral("Settings %1 value %2 cannot be used").arg(key, NumberToString(number, number)));
        return false;
    }
    value = number;
    return true;
}

bool ProjectDefinition::Impl::GetSettingsInt(const HierarchicalFileElement& settingsElement, const QString& key,
                                             int& value)
{
    QString text;
    if (!GetSettingsString(settingsElement, key, text))
        return false;
    bool ok = false;
    // The whole text has to be a decimal integer within the range of int; "3.5" is refused, not
    // cut to 3.
    const int number = text.toInt(&ok, 10);
    if (!ok)
    {
        LogError(QStringLiteral("Unable to parse settings %1 value %2 as integer").arg(key, text));
        return false;
    }
    value = number;
    return true;
}

bool ProjectDefinition::Impl::GetSettingsVector3D(const HierarchicalFileElement& settingsElement, const QString& key,
                                                  math::Vector3T<double>& value)
{
    QString text;
    // The result can be ignored: without the key the text stays empty, the pattern does not match
    // and the method returns false below, after a second log entry.
    GetSettingsString(settingsElement, key, text);
    static const QRegularExpression pattern(QStringLiteral("^\\((?<X>.*),(?<Y>.*),(?<Z>.*)\\)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    double components[3] = {0.0, 0.0, 0.0};
    bool ok = match.hasMatch();
    const char* const groups[3] = {"X", "Y", "Z"};
    for (int i = 0; ok && i < 3; ++i)
    {
        components[i] = match.captured(QString::fromLatin1(groups[i])).toDouble(&ok);
        ok = ok && std::isfinite(components[i]);
    }
    if (!ok)
    {
        LogError(QStringLiteral("Unable to parse settings %1 value %2 as vector 3D").arg(key, text));
        return false;
    }
    value = math::Vector3T<double>(components[0], components[1], components[2]);
    return true;
}

// ---------------------------------------------------------------------------------
// Clearing, recent files, export

void ProjectDefinition::Impl::clear(bool markModified)
{
    const bool wasClearing = clearing;
    // Resetting the settings can emit settingsChanged, and onFileChanged ignores it while this is
    // set. The modified state at the end thus depends on the argument alone.
    clearing = true;
    setFileName(QString());
    settings.clear();
    markFileClean();
    // Comes after markFileClean, which would undo it. The undo stack itself stays clean; just the
    // flag is raised.
    if (markModified)
        setModified(true);
    clearing = wasClearing;
}

QStringList ProjectDefinition::Impl::ReadRecentFiles()
{
    // On a first run the key does not exist, and the invalid value converts to an empty list.
    return RecentFileStore().value(kRecentFileKey).toStringList();
}

void ProjectDefinition::Impl::updateMostRecentFile(const QString& path)
{
    QStringList files = ReadRecentFiles();
    // Removing before prepending moves a known path to the front instead of listing it twice: a,
    // b, c with c opened again becomes c, a, b. Paths are compared as exact text.
    files.removeAll(path);
    files.prepend(path);
    // The oldest entries sit at the end and are dropped. The loop also shortens a stored list that
    // is longer than the limit by more than one.
    while (files.size() > kMaxRecentFiles)
        files.removeLast();
    RecentFileStore().setValue(kRecentFileKey, files);
    emit q.recentFilesChanged();
}

void ProjectDefinition::Impl::pruneFileFromRecentList(const QString& path)
{
    QStringList files = ReadRecentFiles();
    // If the path is not in the list, this changes nothing, yet the list is still written back and
    // the signal sent.
    files.removeAll(path);
    RecentFileStore().setValue(kRecentFileKey, files);
    emit q.recentFilesChanged();
}

bool ProjectDefinition::Impl::ExportEaseData(const QString& folder, const QString& name) const
{
    const std::shared_ptr<Node> root = venue.root();
    if (!root)
        return false;
    const QDir target(folder);
    // File names already taken by this export, compared as the case-insensitive file
    // systems of the supported platforms compare them: arrays whose names map to one
    // file name get " (2)", " (3)" ... before the extension.
    QSet<QString> taken;
    bool found = false;
    bool succeeded = true;
    for (const std::shared_ptr<Node>& child : root->children())
    {
        // Only direct children of the root are looked at; an array nested deeper is not exported.
        if (!child || child->TypeName() != kArrayTypeName)
            continue;
        found = true;
        const QString fileName = EaseExport::fileName(name, QString::fromStdString(child->name()));
        // Cuts the extension off so that a number can be put before it; this relies on
        // EaseExport::fileName ending its result in ".xglc".
        const QString stem = fileName.chopped(QStringLiteral(".xglc").size());
        QString unique = fileName;
        // Starts at 2 because the plain name counts as the first. If "Show-Main.xglc" is taken, an
        // array called "main" gives "Show-main.xglc", which is equal after case folding, and so is
        // written as "Show-main (2).xglc". Files already in the folder are not considered.
        for (int n = 2; taken.contains(unique.toCaseFolded()); ++n)
            unique = stem + QStringLiteral(" (%1).xglc").arg(n);
        // Recorded before the export runs, so the name stays reserved even if this array's export
        // fails.
        taken.insert(unique.toCaseFolded());
        EaseExport exporter(child, target.filePath(unique));
        // The export stands left of && so that one failure does not keep the later arrays from
        // being written.
        succeeded = exporter.exportConfig() && succeeded;
    }
    // Without the first part, a venue that has no array would report success although no file was
    // written.
    return found && succeeded;
}

} // namespace orvale
