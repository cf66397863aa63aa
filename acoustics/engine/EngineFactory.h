#pragma once

#include <memory>

namespace orvale::acoustics {

class IOrvaleAcoustics;

/// The process-wide registry of engines by id. The program uses engine 0.
class EngineFactory
{
public:
    enum EngineId : int
    {
        DefaultEngine = 0
    };

    EngineFactory() = delete;

    /// The engine of the id, created on first use; never empty. Raises what the engine's
    /// construction raises, and then registers nothing.
    static std::shared_ptr<IOrvaleAcoustics> GetEngine(EngineId id);
    static std::shared_ptr<IOrvaleAcoustics> GetEngine(int id) { return GetEngine(static_cast<EngineId>(id)); }

    /// Drops the registry's reference to the engine of the id (nothing when absent). The
    /// engine ends with its last owner; a later GetEngine creates a fresh one.
    static void DestroyEngine(EngineId id);
    static void DestroyEngine(int id) { DestroyEngine(static_cast<EngineId>(id)); }
};

} // namespace orvale::acoustics
