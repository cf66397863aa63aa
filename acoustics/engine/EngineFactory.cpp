#include "acoustics/engine/EngineFactory.h"

#include <mutex>
#include <unordered_map>

#include "acoustics/engine/OrvaleAcousticsImpl.h"

namespace orvale::acoustics {

namespace {

struct Registry
{
    Registry() { engines.max_load_factor(1.0f); }

    std::unordered_map<int, std::shared_ptr<OrvaleAcousticsImpl>> engines;
    std::recursive_timed_mutex mutex;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// Made during static initialisation, so that the registry outlives every static that
// might still reach it.
[[maybe_unused]] Registry& g_registryAtStart = registry();

} // namespace

std::shared_ptr<IOrvaleAcoustics> EngineFactory::GetEngine(EngineId id)
{
    auto& r = registry();
    std::lock_guard<std::recursive_timed_mutex> lock(r.mutex);
    auto it = r.engines.find(id);
    if (it != r.engines.end())
        return it->second;
    auto engine = std::make_shared<OrvaleAcousticsImpl>();
    r.engines.emplace(id, engine);
    return engine;
}

void EngineFactory::DestroyEngine(EngineId id)
{
    std::shared_ptr<OrvaleAcousticsImpl> released; // may end the engine: outside the lock
    auto& r = registry();
    std::lock_guard<std::recursive_timed_mutex> lock(r.mutex);
    auto it = r.engines.find(id);
    if (it == r.engines.end())
        return;
    released = std::move(it->second);
    r.engines.erase(it);
}

} // namespace orvale::acoustics
