#pragma once

#include "acoustics/engine/CalcListener.h"
#include "src/data/Field/FieldChunk.h"
#include "src/data/Field/FieldMessage.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace orvale::acoustics {
class IOrvaleAcoustics;
}

namespace orvale::field {

class IFieldMessenger;

// The engine side of the SPL map pipeline. Its message thread takes field messages
// from the engine-side messenger of the field manager and registers, re-registers and
// removes the point sets of field chunks with the engine; as the engine's calculation
// listener it keeps new results in their chunk and posts them back to the UI side.
// It reaches the engine only through OrvaleApp::CurrentEngine(), never through a
// pointer of its own, and does nothing where there is no engine or no messenger.
// OrvaleApp is its only owner.
//
// Threads: construction, Start, Stop, DetachMessenger, RecalcAllChunks and
// destruction on the UI thread; the message thread; engine worker threads call the
// listener operations.
//
// Locking: the engine calls the listener operations with its result-list lock held,
// so the handler never calls the engine while it holds its own lock (it copies what
// it needs, lets go, then calls). Its lock guards the chunk set and the messenger
// pointer; posting to the messenger happens under it, so once DetachMessenger has
// returned no thread of the handler or of the engine reaches the field manager.
class AudioEngineHandler : public acoustics::CalcListener
{
public:
    // Stop flag cleared, no message thread, no messenger, no chunks. Registers the
    // handler as a calculation listener of the engine when there is one; the pointer
    // is not kept.
    explicit AudioEngineHandler(std::shared_ptr<acoustics::IOrvaleAcoustics> engine);
    // Unregisters from the application's engine (when there is one), stops, joins the
    // message thread if it was started.
    ~AudioEngineHandler() override;

    AudioEngineHandler(const AudioEngineHandler&) = delete;
    AudioEngineHandler& operator=(const AudioEngineHandler&) = delete;

    // Sets the engine-side messenger of the field manager (not owned) and, unless the
    // message thread runs, clears the stop flag and starts it. With a thread running,
    // only the messenger is replaced.
    void Start(IFieldMessenger* messenger);

    // Sets the stop flag (the message thread leaves its loop at its next check) and
    // stops the application's engine thread, so that jobs queued from now on stay
    // parked. Does not wait; may be called more than once.
    void Stop();

    // Before the field manager goes: stops and joins the message thread, forgets the
    // messenger and the chunks, and removes their point sets from the engine.
    void DetachMessenger();

    // Registers the handler as a calculation listener of the application's present
    // engine, after the engine was replaced; nothing else changes.
    void ReconnectListener();

    // Hands every registered chunk's points to the engine again, each under an
    // ownership ticket when one can be had.
    void RecalcAllChunks();

    // Whether Stop was called (and no start since).
    bool stopRequested() const { return m_stopRequested.load(); }
    // The chunks whose point sets are registered with the engine, in set order.
    std::vector<std::shared_ptr<FieldChunk>> RegisteredChunks() const;

    void OnCalcStart() override;
    void OnCalcEnd(bool cancelled) override;
    void OnData(unsigned long long pointSetId) override;

private:
    void MessageProcessor();
    void ProcessMessage(const std::shared_ptr<FieldMessage>& message);
    // Hands a copy of the chunk's points, aimed at its cluster, to the engine.
    void ProcessChunk(const std::shared_ptr<FieldChunk>& chunk);
    // Waits for the message thread to end, when it was started, and forgets it.
    void JoinThread();
    // Waits the time, or less when a stop is requested.
    void Pause(std::chrono::milliseconds time);

    std::atomic<bool> m_stopRequested{false};
    std::unique_ptr<std::thread> m_thread;
    // Guarded by m_chunksLock.
    IFieldMessenger* m_messenger = nullptr;
    std::set<std::shared_ptr<FieldChunk>> m_chunks;
    mutable std::recursive_timed_mutex m_chunksLock;
    std::mutex m_pauseMutex;
    std::condition_variable m_pauseWake;
};

} // namespace orvale::field
