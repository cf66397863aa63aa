/*
 * Lets a test driver inspect and steer the running program through calls that take and return
 * plain texts, numbers and flags. Methods that do work run inside Guarded, which turns an
 * exception into a log entry and a neutral result. The view methods look a view up by object name
 * below the first main window and answer in JSON, with an "error" member when the argument or the
 * view is no good. getSplMap starts from the window's SplAdapter instead and reads computed levels
 * out of its chunks, taking their locks briefly. The undo methods share the stack of the
 * CommandProcessor instance.
 */
#include "src/automation/SquishCommandProcessor.h"

#include "acoustics/core/Bandwidth.h"
#include "acoustics/engine/DataSet.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/math/Geometry.h"
#include "src/automation/TestCommand.h"
#include "src/data/Commands/CommandProcessor.h"
#include "src/data/Field/FieldChunk.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/data/Nodes/Node.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/GridEntity.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Render/VenueView3D.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QMainWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QUndoStack>

#include <exception>
#include <mutex>
#include <typeinfo>
#include <vector>

namespace orvale {

namespace {

const char* const kRecentFileKey = "RecentFileList";
// Zoom values that setCameraPos applies lie strictly between these.
constexpr double kLowestSettableZoom = 0.02;
constexpr double kHighestSettableZoom = 500.0;
// GeometryObject reads a vertex as position at offsets 0 to 2, normal at 3 to 5 and RGBA colour at
// 6 to 9, so this stride has to cover at least those ten floats.
constexpr int kFloatsPerVertex = opengl::GeometryGL::kFloatsPerVertex;

// Runs body and returns its result; an exception is logged with the method's name and
// answered with fallback, so that nothing leaves an invokable method.
template <typename Result, typename Body>
Result Guarded(const char* function, Result fallback, Body body)
{
    try {
        // Result is deduced from the fallback argument, and the body's value converts to it: a
        // QString() fallback makes a text reply, false makes a flag.
        return body();
    } catch (const std::exception& e) {
        DuskwingLogger::instance()->logStdEx(e, __FILE__, function, __LINE__);
    } catch (...) {
        // Catches what does not derive from std::exception; there is no message to log then, just
        // the place.
        DuskwingLogger::instance()->logUnkEx(__FILE__, function, __LINE__);
    }
    return fallback;
}

// Compact form keeps the reply on one line. JSON has no notation for infinity or NaN, so Qt writes
// such a number as null.
QString ToText(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The argument as an object: false for text that is neither a JSON object nor an
// array (an array reads as an object without members), with the parser's message.
bool ParseArgument(const QString& text, QJsonObject& object, QString& error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    // On this path the caller's object stays untouched and the parser's message is handed back for
    // the error reply.
    if (document.isNull() || document.isEmpty()) {
        error = parseError.errorString();
        return false;
    }
    // Since an array passes as an object without members, callers see their defaults instead of an
    // error: "[1,2,3]" given to worldToRealCordinates converts the point (0, 0, 0).
    object = document.object();
    return true;
}

QJsonObject Vector(double x, double y, double z)
{
    return QJsonObject{{QStringLiteral("x"), x}, {QStringLiteral("y"), y}, {QStringLiteral("z"), z}};
}

QJsonObject Vector(const math::Vec3& v)
{
    return Vector(v.x, v.y, v.z);
}

QJsonObject CameraReply(const view::Viewport& viewport)
{
    const math::Vec3& position = viewport.camera().position();
    QJsonObject reply = Vector(position);
    // The reported zoom has a floor: a viewport value below kMinPixelsPerMeter is answered as that
    // minimum, so the reply can differ from the stored number.
    reply.insert(QStringLiteral("ppm"), std::max(viewport.pixelsPerMeter(), view::Viewport::kMinPixelsPerMeter));
    return reply;
}

// A colour channel of 0 to 1 as 0 to 255, multiplied in single precision and truncated.
int ChannelByte(float channel)
{
    const float scaled = channel * 255.0f;
    // Only finite values in the int range convert; vertex colours come from QColor.
    if (!(scaled > -2147483648.0f && scaled < 2147483648.0f))
        return 0;
    // The fraction is cut off, not rounded: 0.5 becomes 127.5 and then 127. Nothing clamps to 0 to
    // 255 either, so a channel of 2.0 gives 510.
    return static_cast<int>(scaled);
}

// Needs four readable floats at rgba. The reply carries each channel as the stored fraction, as an
// integer under the "i" names, and combined in two hex texts.
QJsonObject ColourObject(const float* rgba)
{
    const int r = ChannelByte(rgba[0]);
    const int g = ChannelByte(rgba[1]);
    const int b = ChannelByte(rgba[2]);
    const int a = ChannelByte(rgba[3]);
    QJsonObject colour;
    colour.insert(QStringLiteral("r"), double(rgba[0]));
    colour.insert(QStringLiteral("g"), double(rgba[1]));
    colour.insert(QStringLiteral("b"), double(rgba[2]));
    colour.insert(QStringLiteral("a"), double(rgba[3]));
    colour.insert(QStringLiteral("ir"), r);
    colour.insert(QStringLiteral("ig"), g);
    colour.insert(QStringLiteral("ib"), b);
    colour.insert(QStringLiteral("ia"), a);
    // No minimum width: a channel of 5 is "5", so #ff05 is red 255, green 0, blue 5.
    colour.insert(QStringLiteral("hex"), QStringLiteral("#%1%2%3").arg(r, 0, 16).arg(g, 0, 16).arg(b, 0, 16));
    // Alpha comes last, unlike Qt's own #AARRGGBB colour names, and is unpadded too: red 255,
    // green 0, blue 5, alpha 255 reads "#ff05ff".
    colour.insert(QStringLiteral("hexa"),
                  QStringLiteral("#%1%2%3%4").arg(r, 0, 16).arg(g, 0, 16).arg(b, 0, 16).arg(a, 0, 16));
    return colour;
}

QJsonObject GeometryObject(const opengl::GeometryGL& geometry, const math::Mat4& transform)
{
    const std::vector<float>& data = geometry.vertexData_;
    // Whole vertices only: the integer division drops an incomplete one at the end, which keeps
    // the reads below inside the array.
    const std::size_t count = data.size() / kFloatsPerVertex;
    QJsonArray vertices;
    for (std::size_t i = 0; i < count; ++i) {
        const float* v = data.data() + i * kFloatsPerVertex;
        const math::Vec3 local(v[0], v[1], v[2]);
        QJsonObject vertex;
        vertex.insert(QStringLiteral("localpos"), Vector(local));
        // The normal goes out as stored, without the entity's transform; the position is the one
        // value given both locally and in the world.
        vertex.insert(QStringLiteral("norm"), Vector(v[3], v[4], v[5]));
        vertex.insert(QStringLiteral("col"), ColourObject(v + 6));
        vertex.insert(QStringLiteral("worldpos"), Vector(transform.TransformPoint(local)));
        vertices.append(vertex);
    }
    QJsonObject object;
    object.insert(QStringLiteral("vertexBufferId"), static_cast<qint64>(geometry.vertexBuffer_.bufferId()));
    object.insert(QStringLiteral("vertices"), vertices);
    return object;
}

QJsonObject EntityObject(const view::Entity& entity)
{
    const math::Mat4& transform = entity.transform();
    QJsonArray geos;
    // Geometries of another type than GeometryGL have no vertex data to read here and are left
    // out, so "geos" can be shorter than the entity's own list.
    for (const auto& geometry : entity.geometries())
        if (const auto* gl = dynamic_cast<const opengl::GeometryGL*>(geometry.get()))
            geos.append(GeometryObject(*gl, transform));

    // The entity's position is where its local origin lands in the world.
    const math::Vec3 position = transform.TransformPoint(math::Vec3(0.0, 0.0, 0.0));
    const math::Vec3 unitX = transform.TransformPoint(math::Vec3(1.0, 0.0, 0.0));
    // Heading of the local x axis in the horizontal plane, in degrees from -180 to 180.
    // Subtracting the position removes the translation: with the origin at (5, 5, 0) and the unit
    // point at (5, 6, 0), atan2(1, 0) gives 90.
    const double yaw = std::atan2(unitX.y - position.y, unitX.x - position.x) * math::kRadToDeg;

    QJsonObject object;
    object.insert(QStringLiteral("id"), static_cast<qint64>(entity.id()));
    object.insert(QStringLiteral("name"), QString::fromStdString(entity.name()));
    object.insert(QStringLiteral("transparent"), entity.transparent());
    object.insert(QStringLiteral("visible"), entity.visible());
    object.insert(QStringLiteral("locked"), entity.locked());
    object.insert(QStringLiteral("selected"), entity.selected());
    object.insert(QStringLiteral("geos"), geos);
    object.insert(QStringLiteral("pos"), Vector(position));
    object.insert(QStringLiteral("yaw"), yaw);
    // These two members exist for quads alone; a test should check for them before reading them on
    // other entities.
    if (const auto* quad = dynamic_cast<const view::QuadEntity*>(&entity)) {
        object.insert(QStringLiteral("listenerHeight"), quad->listenerHeight());
        object.insert(QStringLiteral("listenerHeightEnabled"), quad->listenerHeightEnabled());
    }
    return object;
}

// Takes the first QMainWindow in Qt's list of top-level widgets, visible or not. That list
// promises no order, so with several main windows the choice is not fixed.
QMainWindow* FirstMainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<QMainWindow*>(widget))
            return window;
    return nullptr;
}

// An empty text marks a type without a name here, and getSplMap leaves such a pairing out of its
// reply. A new pairing type therefore needs a case here to be reported.
QString PairingTypeName(int type)
{
    switch (type) {
    case SplAdapter::SurfaceSpl:
        return QStringLiteral("Surface");
    case SplAdapter::SpeakerSpl:
        return QStringLiteral("Speaker");
    case SplAdapter::ChunkSpl:
        return QStringLiteral("Chunk");
    default:
        return QString();
    }
}

// Works like PairingTypeName: an empty text makes getSplMap skip the whole pairing, whereas None
// is a valid destination and is reported as "none".
QString DestinationName(int destination)
{
    switch (destination) {
    case field::FieldChunk::None:
        return QStringLiteral("none");
    case field::FieldChunk::Side:
        return QStringLiteral("side");
    case field::FieldChunk::Plan:
        return QStringLiteral("plan");
    case field::FieldChunk::All:
        return QStringLiteral("all");
    default:
        return QString();
    }
}

// The computed points of the chunk's current results, each with its level, paired with
// the levels by position; false (no "points") when there are no results with data.
bool PointsOfChunk(field::FieldChunk& chunk, acoustics::Bandwidth bandwidth, double frequency, QJsonArray& points)
{
    std::shared_ptr<acoustics::FieldPointsData> results;
    {
        // Held just long enough to copy the pointer. The copy keeps these results alive even if
        // the chunk is given new ones while the points are being collected.
        std::lock_guard<std::recursive_timed_mutex> guard(chunk.lock);
        results = chunk.results;
    }
    if (!results)
        return false;
    std::shared_ptr<acoustics::DataSet> dataSet;
    {
        // Taken after the chunk's lock is released, so this function does not hold both at once
        // and adds no lock order that other code would have to follow.
        std::lock_guard<std::recursive_timed_mutex> guard(results->getDataSetMutex());
        dataSet = results->getDataSet();
    }
    if (!dataSet)
        return false;
    acoustics::DataSet::LevelList levels;
    dataSet->GetSPL(levels, bandwidth, frequency);
    const std::vector<acoustics::FieldPoint> fieldPoints = results->getPoints();
    // Stops at the end of the shorter list: 10 points with 8 levels give 8 entries. Pairing by
    // position relies on both lists having the same order.
    for (std::size_t i = 0; i < fieldPoints.size() && i < levels.size(); ++i) {
        const acoustics::FieldPoint& p = fieldPoints[i];
        QJsonObject point = Vector(p.x, p.y, p.z);
        point.insert(QStringLiteral("spl"), levels[i].second);
        points.append(point);
    }
    // True means that a data set existed, even if it gave no points; the reply then holds an empty
    // "points" array instead of none.
    return true;
}

} // namespace

// The parent matters beyond ownership: getSplMap compares it with the main window it finds and
// answers with an empty text when they differ.
SquishCommandProcessor::SquishCommandProcessor(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("SquishCommandProcessor"));
}

SquishCommandProcessor::~SquishCommandProcessor() = default;

// ---------------------------------------------------------------------------------------
// Settings

QString SquishCommandProcessor::getAppDataLocation()
{
    // Qt derives this folder from the application's organisation and name, and does not create it:
    // the path returned may not exist yet.
    return Guarded(__func__, QString(),
                   [] { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); });
}

void SquishCommandProcessor::clearRecentProjectFiles()
{
    Guarded(__func__, false, [] {
        // The store is picked by translated texts, so translating either of them would make this
        // method address a different store.
        QSettings store(tr("Orvale Audio"), tr("Halvard"));
        // Writes an empty list under the key instead of removing it. Nothing here updates a list
        // that is already held in memory.
        store.setValue(QLatin1String(kRecentFileKey), QStringList());
        // The value is discarded; it is there because Guarded needs a result type and cannot work
        // with void.
        return true;
    });
}

// ---------------------------------------------------------------------------------------
// Undo stack

bool SquishCommandProcessor::canUndo()
{
    return Guarded(__func__, false, [] { return CommandProcessor::Instance()->GetUndoStack()->canUndo(); });
}

bool SquishCommandProcessor::canRedo()
{
    return Guarded(__func__, false, [] { return CommandProcessor::Instance()->GetUndoStack()->canRedo(); });
}

bool SquishCommandProcessor::undo()
{
    return Guarded(__func__, false, [] {
        QUndoStack* stack = CommandProcessor::Instance()->GetUndoStack();
        // QUndoStack::undo returns nothing and silently does nothing when there is no step, so the
        // check is what lets the result tell a test whether something was undone.
        if (!stack->canUndo())
            return false;
        stack->undo();
        return true;
    });
}

bool SquishCommandProcessor::redo()
{
    return Guarded(__func__, false, [] {
        QUndoStack* stack = CommandProcessor::Instance()->GetUndoStack();
        // Same reason as in undo. A new command pushed after an undo discards the undone ones, and
        // from then on this answers false.
        if (!stack->canRedo())
            return false;
        stack->redo();
        return true;
    });
}

int SquishCommandProcessor::getUndoStackSize()
{
    // Counts undone commands that can still be redone as well: after three commands and one undo
    // the answer is 3, not 2.
    return Guarded(__func__, 0, [] { return CommandProcessor::Instance()->GetUndoStack()->count(); });
}

bool SquishCommandProcessor::clearUndoStack()
{
    return Guarded(__func__, false, [] {
        QUndoStack* stack = CommandProcessor::Instance()->GetUndoStack();
        // With nothing to clear, the stack keeps its clean state as it was and the caller gets
        // false.
        if (stack->count() <= 0)
            return false;
        // Clearing makes the stack clean, and a clean stack is the project's saved state.
        // Unless the current state already was the saved one, the stack is left without a
        // clean state, so unsaved changes stay unsaved until the project is saved.
        const bool saved = stack->isClean();
        stack->clear();
        if (!saved)
            stack->resetClean();
        return true;
    });
}

// ---------------------------------------------------------------------------------------
// Coordinates and cameras

QString SquishCommandProcessor::worldToRealCordinates(const QString& view3dObjectName, const QString& jsonVectorStr)
{
    return Guarded(__func__, QString(), [&] {
        QJsonObject argument;
        QString error;
        if (!ParseArgument(jsonVectorStr, argument, error))
            return jsonError(QStringLiteral("jsonVectorStr was not valid json: ") + error);
        // The argument is checked before the view, so a call with both bad JSON and an unknown
        // view name reports the JSON error.
        view::VenueView3D* view = findView(view3dObjectName);
        if (view == nullptr)
            return viewNotFound(view3dObjectName);
        // A coordinate that is missing or not a number counts as 0, so {"x": 2} stands for the
        // point (2, 0, 0).
        const math::Vec3 point(argument.value(QStringLiteral("x")).toDouble(0.0),
                               argument.value(QStringLiteral("y")).toDouble(0.0),
                               argument.value(QStringLiteral("z")).toDouble(0.0));
        const QPoint pixel = view->viewport().WorldToScreen(point);
        return ToText(QJsonObject{{QStringLiteral("x"), pixel.x()}, {QStringLiteral("y"), pixel.y()}});
    });
}

QString SquishCommandProcessor::realToWorldCordinates(const QString& view3dObjectName, const QString& jsonPosStr)
{
    return Guarded(__func__, QString(), [&] {
        QJsonObject argument;
        QString error;
        if (!ParseArgument(jsonPosStr, argument, error))
            return jsonError(QStringLiteral("jsonPosStr was not valid json: ") + error);
        view::VenueView3D* view = findView(view3dObjectName);
        if (view == nullptr)
            return viewNotFound(view3dObjectName);
        // A pixel that is not a whole number in the int range reads as 0.
        const int x = argument.value(QStringLiteral("x")).toInt(0);
        const int y = argument.value(QStringLiteral("y")).toInt(0);
        // The answer is the starting point of the ray through the pixel, not a hit on a surface.
        // Converting a world point to a pixel and back therefore need not return the same point.
        return ToText(Vector(view->viewport().ScreenCoordToRay(x, y).Origin()));
    });
}

QString SquishCommandProcessor::getCameraPos(const QString& view3dObjectName)
{
    return Guarded(__func__, QString(), [&] {
        view::VenueView3D* view = findView(view3dObjectName);
        if (view == nullptr)
            return viewNotFound(view3dObjectName);
        // Uses the same reply as setCameraPos, so a test can compare the two texts member by
        // member.
        return ToText(CameraReply(view->viewport()));
    });
}

QString SquishCommandProcessor::setCameraPos(const QString& view3dObjectName, const QString& jsonVectorStr)
{
    return Guarded(__func__, QString(), [&] {
        QJsonObject argument;
        QString error;
        if (!ParseArgument(jsonVectorStr, argument, error))
            return jsonError(QStringLiteral("jsonVectorStr was not valid json: ") + error);
        view::VenueView3D* view = findView(view3dObjectName);
        if (view == nullptr)
            return viewNotFound(view3dObjectName);

        view::Viewport& viewport = view->viewport();
        view::Camera& camera = viewport.camera();
        // Only the axes across the viewing direction move: along it an orthographic
        // camera shows nothing different.
        const math::Vec3 forward = camera.worldForward();
        // Starts from the current position so that an axis with a viewing component keeps its
        // value. Looking straight down, forward is (0, 0, -1): x and y come from the argument and
        // z stays. An axis that may move but is absent from the argument goes to 0 instead of
        // staying put.
        math::Vec3 position = camera.position();
        const QString axes[3] = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
        for (std::size_t k = 0; k < 3; ++k)
            if (math::IsZero(forward[k]))
                position[k] = argument.value(axes[k]).toDouble(0.0);
        camera.setPosition(position);

        // Without "ppm" the value is 0, which fails the range test below and leaves the zoom
        // alone. The limits themselves fail too: 500 is ignored, 499.9 is passed on.
        const double ppm = argument.value(QStringLiteral("ppm")).toDouble(0.0);
        if (ppm > kLowestSettableZoom && ppm < kHighestSettableZoom)
            viewport.setPixelsPerMeter(ppm);
        // Read back from the viewport after the changes, so the caller can see which of the
        // requested values took effect.
        return ToText(CameraReply(viewport));
    });
}

QString SquishCommandProcessor::rectFor3DView(const QString& view3dObjectName)
{
    return Guarded(__func__, QString(), [&] {
        view::VenueView3D* view = findView(view3dObjectName);
        if (view == nullptr)
            return viewNotFound(view3dObjectName);
        // (0, 0, -1, -1) until the grid is first laid out: an empty rectangle at the origin.
        const QRect rect = view->grid() ? view->grid()->gridScreenRect() : QRect();
        // A view without a grid reports zeros in all four members and no error. For a real
        // rectangle, the last pixel column is x + width - 1, as QRect counts it.
        return ToText(QJsonObject{{QStringLiteral("x"), rect.left()},
                                  {QStringLiteral("y"), rect.top()},
                                  {QStringLiteral("width"), rect.width()},
                                  {QStringLiteral("height"), rect.height()}});
    });
}

// ---------------------------------------------------------------------------------------
// Scene and SPL map

QString SquishCommandProcessor::getView3dObj(const QString& view3dObjectName)
{
    return Guarded(__func__, QString(), [&] {
        view::VenueView3D* view = findView(view3dObjectName);
        if (view == nullptr)
            return viewNotFound(view3dObjectName);
        // A copy: the walk keeps its own references to every entity.
        const std::list<view::EntityPtr> drawList = view->drawList();
        // Entities follow the order of the draw list; null entries are passed over, so an index
        // here may differ from the index in that list.
        QJsonArray entities;
        for (const view::EntityPtr& entity : drawList)
            if (entity)
                entities.append(EntityObject(*entity));
        return ToText(QJsonObject{{QStringLiteral("entities"), entities}});
    });
}

QString SquishCommandProcessor::getSplMap()
{
    return Guarded(__func__, QString(), [this] {
        // Only the window this automation object belongs to: another main window (or
        // none) has no SPL map of the application's.
        QMainWindow* window = FirstMainWindow();
        // The answer is an empty text here, not a JSON error, so a caller has to test for
        // emptiness before parsing.
        if (window == nullptr || window != parent())
            return QString();
        SplAdapter* adapter = findSplAdapter(window);
        if (adapter == nullptr)
            return jsonError(QStringLiteral("could not get pointer to SplAdapter"));

        // Held as a separate list, so the walk does not depend on the adapter's own list staying
        // unchanged; the shared pointers inside still refer to the live nodes and chunks.
        const std::list<SplAdapter::Pairing> pairings = adapter->pairings();
        QJsonArray replies;
        for (const SplAdapter::Pairing& pairing : pairings) {
            const QString type = PairingTypeName(pairing.type);
            if (type.isEmpty())
                continue;
            QJsonObject reply{{QStringLiteral("type"), type}};
            // A pairing without a chunk is still listed, but with its type alone: no destination,
            // name, points or frequency.
            if (!pairing.chunk) {
                replies.append(reply);
                continue;
            }
            const QString destination = DestinationName(pairing.chunk->destination);
            if (destination.isEmpty())
                continue;
            reply.insert(QStringLiteral("destination"), destination);
            // The node's name wins. Without a node, a Side chunk gets the fixed name
            // "MedialPlane", and other chunks have no "name" member at all.
            if (pairing.node)
                reply.insert(QStringLiteral("name"), QString::fromStdString(pairing.node->name()));
            else if (pairing.chunk->destination == field::FieldChunk::Side)
                reply.insert(QStringLiteral("name"), QStringLiteral("MedialPlane"));

            // Read anew on every call: the panel may have changed them.
            const ProjectSettings* settings = ProjectDefinition::instance()->projectSettings();
            // The octave setting is carried over by its number, so its values must stay in step
            // with those of acoustics::Bandwidth; renumbering one side would silently select
            // another bandwidth.
            const auto bandwidth = static_cast<acoustics::Bandwidth>(static_cast<int>(settings->splOctaveMode()));
            const double frequency = settings->splFrequencyCenter();
            QJsonArray points;
            // A missing "points" member means that the chunk had no results with data at this
            // moment, which lets a test poll until the calculation has delivered.
            if (PointsOfChunk(*pairing.chunk, bandwidth, frequency, points))
                reply.insert(QStringLiteral("points"), points);
            // Reported with or without points, so a test can see which frequency the levels were,
            // or would be, read at.
            reply.insert(QStringLiteral("freq"), frequency);
            replies.append(reply);
        }
        return ToText(QJsonObject{{QStringLiteral("pairings"), replies}});
    });
}

// ---------------------------------------------------------------------------------------
// Test reports and the test command

void SquishCommandProcessor::startTest(const QString& /*testName*/)
{
}

void SquishCommandProcessor::finishTest(const QString& /*result*/)
{
}

void SquishCommandProcessor::addTestHtmlComment(const QString& /*html*/)
{
}

void SquishCommandProcessor::clearTestHtmlComment()
{
}

QString SquishCommandProcessor::getTestMsg()
{
    return Guarded(__func__, QString(), [] { return TestCommand::Message(); });
}

bool SquishCommandProcessor::test(const QString& msg)
{
    // The command is a temporary that ends with this call, so no reference to it may be kept.
    // safeExecute handles exceptions from running it; the guard around it covers building the
    // command.
    return Guarded(__func__, false, [&] { return safeExecute(TestCommand(msg)); });
}

// ---------------------------------------------------------------------------------------
// Helpers

view::VenueView3D* SquishCommandProcessor::findView(const QString& objectName)
{
    // Looked up anew on each call, so no view pointer is kept that could outlive its window.
    QMainWindow* window = FirstMainWindow();
    if (window == nullptr)
        return nullptr;
    // A null name would match any view in Qt's search; it means the empty name here,
    // which matches only an unnamed view.
    const QString name = objectName.isNull() ? QString(QLatin1String("")) : objectName;
    // Searches the whole object tree below the window, not just direct children. If several views
    // share the name, one of them is returned; without a match the result is null, which callers
    // answer with viewNotFound.
    return window->findChild<view::VenueView3D*>(name);
}

QString SquishCommandProcessor::jsonError(const QString& message)
{
    // The "error" member is what tells a failure from a normal reply, so successful replies should
    // not use that name at their top level.
    return ToText(QJsonObject{{QStringLiteral("error"), message}});
}

QString SquishCommandProcessor::viewNotFound(const QString& objectName)
{
    return jsonError(QStringLiteral("could not find VenueView3D using object name: ") + objectName);
}

// Runs a command without letting an exception out. False is ambiguous: either Execute itself
// returned it, or something was thrown, and just the second case leaves a log entry here.
bool SquishCommandProcessor::safeExecute(const ICommand& command)
{
    try {
        return CommandProcessor::Instance()->Execute(command);
    } catch (...) {
        // The name is the compiler's own spelling of the type, which GCC and Clang give in mangled
        // form, so the log text differs between platforms.
        DuskwingLogger::instance()->log(LogLevel::Error,
                                        QStringLiteral("Error: SquishCommandProcessor failed to execute command %1")
                                            .arg(QString::fromLatin1(typeid(command).name())));
        return false;
    }
}

// Searches by type alone, at any depth, so the adapter has to sit in the window's object tree to
// be found. A null window gives null, which getSplMap reports as an error.
SplAdapter* SquishCommandProcessor::findSplAdapter(QObject* window)
{
    return window != nullptr ? window->findChild<SplAdapter*>() : nullptr;
}

} // namespace orvale
