#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

namespace orvale {

class ICommand;
class SplAdapter;

namespace view {
class VenueView3D;
}

// The named object ("SquishCommandProcessor") through which an external GUI-test tool
// queries and drives the running application by method name: the undo stack, the 3D
// views' world/pixel mapping and cameras, a dump of a view's scene and of the SPL map.
// Every method is invokable through the meta-object system with string arguments, and
// every parameter has a default, so the tool may leave trailing arguments out. Views
// are found by object name under the application's first top-level QMainWindow.
//
// JSON replies are compact objects with their members in name order; a failure is the
// object {"error": text}. No exception leaves an invokable method: an unexpected one is
// logged and answered with false, 0 or the empty text. Nothing in the application
// calls these methods.
//
// Created by the main window as its child (the window owns it); holds no state. UI
// thread only.
class SquishCommandProcessor : public QObject
{
    Q_OBJECT

public:
    explicit SquishCommandProcessor(QObject* parent = nullptr);
    ~SquishCommandProcessor() override;

    // The writable per-user application data folder.
    Q_INVOKABLE QString getAppDataLocation();
    // Empties the stored recent-project list; nothing is refreshed.
    Q_INVOKABLE void clearRecentProjectFiles();

    // The application's undo stack.
    Q_INVOKABLE bool canUndo();
    Q_INVOKABLE bool canRedo();
    Q_INVOKABLE bool undo();
    Q_INVOKABLE bool redo();
    Q_INVOKABLE int getUndoStackSize();
    // Empties a non-empty stack (true). A project with unsaved changes keeps them.
    Q_INVOKABLE bool clearUndoStack();

    // World point {"x","y","z"} to view pixel {"x","y"}.
    Q_INVOKABLE QString worldToRealCordinates(const QString& view3dObjectName = QString(QLatin1String("")),
                                              const QString& jsonVectorStr = QStringLiteral(
                                                  "{\"x\":0.0,\"y\":0.0,\"z\":0.0}"));
    // View pixel {"x","y"} to the world point on its pick ray's origin {"x","y","z"}.
    Q_INVOKABLE QString realToWorldCordinates(const QString& view3dObjectName = QString(QLatin1String("")),
                                              const QString& jsonPosStr = QStringLiteral("{\"x\":0.0,\"y\":0.0}"));
    // Camera position and zoom {"ppm","x","y","z"}.
    Q_INVOKABLE QString getCameraPos(const QString& view3dObjectName = QString(QLatin1String("")));
    // Moves the camera across its viewing direction and sets the zoom when "ppm" lies
    // strictly between 0.02 and 500; answers as getCameraPos.
    Q_INVOKABLE QString setCameraPos(const QString& view3dObjectName = QString(QLatin1String("")),
                                     const QString& jsonVectorStr = QStringLiteral(
                                         "{\"x\":0.0,\"y\":0.0,\"z\":0.0}"));
    // Every entity of the view's draw list with its flags, placement and GL vertices.
    Q_INVOKABLE QString getView3dObj(const QString& view3dObjectName = QString(QLatin1String("")));
    // Every pairing of the SPL map with its computed points and levels.
    Q_INVOKABLE QString getSplMap();
    // The pixel rectangle of the view's background grid {"height","width","x","y"}.
    Q_INVOKABLE QString rectFor3DView(const QString& view3dObjectName = QString(QLatin1String("")));

    // Test reports of the tool: accepted and ignored.
    Q_INVOKABLE void startTest(const QString& testName = QString(QLatin1String("")));
    Q_INVOKABLE void finishTest(const QString& result = QString(QLatin1String("")));
    Q_INVOKABLE void addTestHtmlComment(const QString& html = QString(QLatin1String("")));
    Q_INVOKABLE void clearTestHtmlComment();

    // The test message ("orig" until a test command changes it).
    Q_INVOKABLE QString getTestMsg();
    // Runs an undoable test command that sets the test message; false when it failed.
    Q_INVOKABLE bool test(const QString& msg = QString(QLatin1String("")));

private:
    // The VenueView3D of that object name under the first top-level QMainWindow, or null.
    static view::VenueView3D* findView(const QString& objectName);
    // The reply {"error": message}.
    static QString jsonError(const QString& message);
    // The error reply for a view name that findView finds nothing under.
    static QString viewNotFound(const QString& objectName);
    // Runs the command through the command processor; false, with a log line, when it
    // throws.
    static bool safeExecute(const ICommand& command);
    // The SPL map adapter of the main window, or null. The window creates it as its
    // child; the first one found in its object tree is taken.
    static SplAdapter* findSplAdapter(QObject* window);
};

} // namespace orvale
