#include "src/data/App/OrvaleApp.h"

#include "acoustics/engine/EngineFactory.h"
#include "src/data/Field/AudioEngineHandler.h"

#include <QFileOpenEvent>

#include <atomic>
#include <new>

namespace orvale {

namespace {

constexpr auto kEngineId = static_cast<acoustics::EngineFactory::EngineId>(0);

} // namespace

OrvaleApp* OrvaleApp::sm_theApp = nullptr;

void OrvaleApp::CreateAppInstance(int& argc, char** argv)
{
    if (!sm_theApp)
        sm_theApp = new OrvaleApp(argc, argv);
}

OrvaleApp* OrvaleApp::Get()
{
    return sm_theApp;
}

std::shared_ptr<acoustics::IOrvaleAcoustics> OrvaleApp::CurrentEngine()
{
    OrvaleApp* app = sm_theApp;
    return app ? std::atomic_load(&app->engine) : nullptr;
}

void OrvaleApp::OnExitAppInstance()
{
    OrvaleApp* app = sm_theApp;
    if (!app)
        return;
    if (app->engineHandler) {
        app->engineHandler->Stop();
        // Its destruction unregisters it from the engine, which is still set.
        app->engineHandler.reset();
    }
    app->setEngine(nullptr);
    acoustics::EngineFactory::DestroyEngine(kEngineId);
    delete app;
    sm_theApp = nullptr;
}

OrvaleApp::OrvaleApp(int& argc, char** argv)
    : QApplication(argc, argv)
{
    if (!createAcousticsEngine())
        throw std::bad_alloc();
}

OrvaleApp::~OrvaleApp()
{
    // The handler goes first: it unregisters from the engine while that is still set.
    engineHandler.reset();
    setEngine(nullptr);
    if (sm_theApp == this)
        sm_theApp = nullptr;
}

bool OrvaleApp::createAcousticsEngine()
{
    setEngine(acoustics::EngineFactory::GetEngine(kEngineId));
    engineHandler = std::make_shared<field::AudioEngineHandler>(engine);
    return static_cast<bool>(engine);
}

bool OrvaleApp::initializeApp()
{
    return createAcousticsEngine();
}

bool OrvaleApp::RecreateEngine()
{
    // The old engine may outlive this call in another owner's hands; it must not
    // call a handler that may be gone by then.
    if (engine && engineHandler)
        engine->RemoveListener(engineHandler.get());
    setEngine(nullptr);
    acoustics::EngineFactory::DestroyEngine(kEngineId);
    setEngine(acoustics::EngineFactory::GetEngine(kEngineId));
    if (engineHandler)
        engineHandler->ReconnectListener();
    return static_cast<bool>(engine);
}

bool OrvaleApp::event(QEvent* e)
{
    if (e && e->type() == QEvent::FileOpen)
        pendingFilePath = static_cast<QFileOpenEvent*>(e)->file();
    return QApplication::event(e);
}

void OrvaleApp::setEngine(std::shared_ptr<acoustics::IOrvaleAcoustics> newEngine)
{
    // Published atomically: pool and message threads read it through CurrentEngine.
    std::atomic_store(&engine, std::move(newEngine));
}

} // namespace orvale
