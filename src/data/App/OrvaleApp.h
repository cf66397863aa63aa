#pragma once

#include "acoustics/engine/IOrvaleAcoustics.h"

#include <QApplication>
#include <QString>

#include <memory>

namespace orvale {

namespace field {
class AudioEngineHandler;
}

// The program's QApplication and the one point through which every part of the
// program reaches the acoustic engine: it holds engine 0 and the engine side of the
// SPL map pipeline, replaces the engine when a project is cleared and tears both
// down in a fixed order at exit. It also keeps the path of the last file-open event
// and the debug flag of the command line.
class OrvaleApp : public QApplication
{
public:
    // Creates the application object unless one exists.
    static void CreateAppInstance(int& argc, char** argv);
    // The application object; null before CreateAppInstance and after OnExitAppInstance.
    static OrvaleApp* Get();
    // The application's engine as seen from any thread (null without application
    // object or engine). Threads other than the UI thread use this instead of
    // reading `engine` directly, which the UI thread replaces.
    static std::shared_ptr<acoustics::IOrvaleAcoustics> CurrentEngine();
    // Stops and releases the handler, releases and destroys engine 0, deletes the
    // application object.
    static void OnExitAppInstance();

    // Throws std::bad_alloc when no engine can be obtained.
    OrvaleApp(int& argc, char** argv);
    ~OrvaleApp() override;

    // Takes engine 0 from the factory and creates a new handler for it, releasing
    // any previous one; true when there is an engine.
    bool createAcousticsEngine();
    // createAcousticsEngine.
    bool initializeApp();
    // Destroys engine 0, takes a fresh one and registers the same handler with it;
    // true when there is an engine.
    bool RecreateEngine();

    // Remembers the path of a file-open event; every event then goes to QApplication.
    bool event(QEvent* e) override;

    std::shared_ptr<acoustics::IOrvaleAcoustics> engine;
    QString pendingFilePath;
    std::shared_ptr<field::AudioEngineHandler> engineHandler;
    bool debugMode = false;

private:
    void setEngine(std::shared_ptr<acoustics::IOrvaleAcoustics> newEngine);

    static OrvaleApp* sm_theApp;
};

} // namespace orvale
