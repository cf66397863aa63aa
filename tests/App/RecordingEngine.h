#pragma once

// An engine that records the calls made to it, and a fixture that puts one in the
// application object's place for the duration of a test.
#include "src/data/App/OrvaleApp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orvale::app_test {

// An engine that only records the calls the handler makes, with the listener passed,
// and keeps the clusters registered with it.
class RecordingEngine : public acoustics::IOrvaleAcoustics
{
public:
    struct Call
    {
        std::string name;
        const acoustics::CalcListener* listener;
        bool operator==(const Call& b) const { return name == b.name && listener == b.listener; }
    };
    std::vector<Call> calls;
    // The surface passed with each surface call, in order.
    std::vector<std::shared_ptr<acoustics::ISurface>> surfaces;
    // The clusters added and not yet removed.
    std::set<acoustics::LoudspeakerCluster*> clusters;

    std::pair<int, int> GetLibVersion() const override { return {1, 2}; }
    void StartEngine() override { calls.push_back({"StartEngine", nullptr}); }
    void StopEngine() override { calls.push_back({"StopEngine", nullptr}); }
    void AddSurface(std::weak_ptr<acoustics::ISurface> s) override
    {
        calls.push_back({"AddSurface", nullptr});
        surfaces.push_back(s.lock());
    }
    void RemoveSurface(std::weak_ptr<acoustics::ISurface> s) override
    {
        calls.push_back({"RemoveSurface", nullptr});
        surfaces.push_back(s.lock());
    }
    void AddCluster(std::shared_ptr<acoustics::LoudspeakerCluster> c) override { clusters.insert(c.get()); }
    void RemoveCluster(std::shared_ptr<acoustics::LoudspeakerCluster> c) override { clusters.erase(c.get()); }
    void AddFieldPoints(std::uint64_t, std::shared_ptr<const acoustics::FieldPoints>) override {}
    void RemoveFieldPoints(std::uint64_t) override {}
    void SetAutocalc(bool) override {}
    bool GetAutocalc() const override { return false; }
    void Calculate(bool) override { calls.push_back({"Calculate", nullptr}); }
    std::shared_ptr<acoustics::FieldPointsData> GetData(std::uint64_t) const override { return nullptr; }
    void AddListener(acoustics::CalcListener* l) override { calls.push_back({"AddListener", l}); }
    void RemoveListener(acoustics::CalcListener* l) override { calls.push_back({"RemoveListener", l}); }
    bool AnyJobsRunning() const override { return false; }
};

using Calls = std::vector<RecordingEngine::Call>;

// Puts a recording engine in the application's place for the test's duration: before
// the base fixture sets up, until after it has torn down.
template <typename Base>
class EngineSwapped : public Base
{
protected:
    void SetUp() override
    {
        app = OrvaleApp::Get();
        ASSERT_NE(app, nullptr);
        saved = app->engine;
        app->engine = recorder;
        Base::SetUp();
    }
    void TearDown() override
    {
        Base::TearDown();
        if (app)
            app->engine = saved;
    }

    OrvaleApp* app = nullptr;
    std::shared_ptr<acoustics::IOrvaleAcoustics> saved;
    std::shared_ptr<RecordingEngine> recorder = std::make_shared<RecordingEngine>();
};

using EngineSwapTest = EngineSwapped<::testing::Test>;

} // namespace orvale::app_test
