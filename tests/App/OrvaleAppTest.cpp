/*
 * Checks the application object shared by the whole test process: its engine and handler, the
 * replacement of the engine and the handling of file open events. Each test fetches the same
 * object through Get(), so an engine or a path that one test sets is still there for the next.
 */
#include "src/data/App/OrvaleApp.h"
#include "src/data/Field/AudioEngineHandler.h"

#include <QFileOpenEvent>

#include <gtest/gtest.h>

using namespace orvale;

TEST(OrvaleAppTest, IsTheOneApplicationObjectWithAnEngineAndHandler)
{
    OrvaleApp* app = OrvaleApp::Get();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(QCoreApplication::instance(), app);
    EXPECT_TRUE(app->engine);
    EXPECT_TRUE(app->engineHandler);
    EXPECT_EQ(OrvaleApp::CurrentEngine(), app->engine);
    EXPECT_FALSE(app->debugMode);

    int argc = 1;
    char name[] = "second";
    char* argv[] = {name, nullptr};
    // An application object already exists, so this call has to leave it in place.
    OrvaleApp::CreateAppInstance(argc, argv);
    EXPECT_EQ(OrvaleApp::Get(), app);
}

TEST(OrvaleAppTest, RecreateEngineSwapsTheEngineAndKeepsTheHandler)
{
    OrvaleApp* app = OrvaleApp::Get();
    ASSERT_NE(app, nullptr);
    // Held here, so the new engine cannot take the old one's address.
    const auto oldEngine = app->engine;
    const auto handler = app->engineHandler;
    ASSERT_TRUE(oldEngine);

    EXPECT_TRUE(app->RecreateEngine());
    ASSERT_TRUE(app->engine);
    EXPECT_NE(app->engine, oldEngine);
    EXPECT_EQ(app->engineHandler, handler);
    EXPECT_EQ(OrvaleApp::CurrentEngine(), app->engine);
    // The same handler goes on with the new engine, so no stop request may be left on it.
    EXPECT_FALSE(handler->stopRequested());
}

TEST(OrvaleAppTest, KeepsThePathOfTheLastFileOpenEvent)
{
    OrvaleApp* app = OrvaleApp::Get();
    ASSERT_NE(app, nullptr);
    app->pendingFilePath.clear();
    QFileOpenEvent first(QStringLiteral("/projects/First.at"));
    QFileOpenEvent second(QStringLiteral("/projects/Second.at"));
    // sendEvent delivers synchronously, so both events are handled before the check without an
    // event loop.
    QCoreApplication::sendEvent(app, &first);
    QCoreApplication::sendEvent(app, &second);
    EXPECT_EQ(app->pendingFilePath, "/projects/Second.at");
}
