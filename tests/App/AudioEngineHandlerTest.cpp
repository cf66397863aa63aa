#include "src/data/App/OrvaleApp.h"
#include "src/data/Field/AudioEngineHandler.h"

#include "RecordingEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace orvale;
using orvale::app_test::Calls;
using orvale::app_test::RecordingEngine;

using AudioEngineHandlerTest = orvale::app_test::EngineSwapTest;

TEST_F(AudioEngineHandlerTest, RegistersWithTheEngineItIsGivenButKeepsNoPointer)
{
    const auto given = std::make_shared<RecordingEngine>();
    auto handler = std::make_unique<field::AudioEngineHandler>(given);
    const acoustics::CalcListener* self = handler.get();
    EXPECT_EQ(given->calls, (Calls{{"AddListener", self}}));
    EXPECT_TRUE(recorder->calls.empty());

    // Everything afterwards goes to the application's engine.
    handler->ReconnectListener();
    handler.reset();
    EXPECT_EQ(given->calls, (Calls{{"AddListener", self}}));
    EXPECT_EQ(recorder->calls, (Calls{{"AddListener", self}, {"RemoveListener", self}, {"StopEngine", nullptr}}));

    field::AudioEngineHandler none(nullptr);
    EXPECT_FALSE(none.stopRequested());
}

TEST_F(AudioEngineHandlerTest, StopStopsTheEngineEveryTimeWithoutWaiting)
{
    field::AudioEngineHandler handler(nullptr);
    handler.Stop();
    handler.Stop();
    EXPECT_TRUE(handler.stopRequested());
    EXPECT_EQ(recorder->calls, (Calls{{"StopEngine", nullptr}, {"StopEngine", nullptr}}));

    // Without an engine there is no one to tell.
    app->engine.reset();
    handler.Stop();
    handler.ReconnectListener();
    EXPECT_EQ(recorder->calls.size(), 2u);
}

TEST_F(AudioEngineHandlerTest, CallbacksChangeNothingAndCallNothing)
{
    field::AudioEngineHandler handler(nullptr);
    handler.OnCalcStart();
    handler.OnCalcEnd(false);
    handler.OnCalcEnd(true);
    handler.OnData(42);
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_FALSE(handler.stopRequested());
}
