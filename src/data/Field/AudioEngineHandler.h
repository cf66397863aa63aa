#pragma once

#include "acoustics/engine/CalcListener.h"

#include <atomic>
#include <memory>
#include <thread>

namespace orvale::acoustics {
class IOrvaleAcoustics;
}

namespace orvale::field {

// The engine side of the SPL map pipeline: the engine's calculation listener, with a
// message thread of its own that hands field chunks to the engine. It reaches the
// engine only through OrvaleApp::Get()->engine, never through a pointer of its own;
// OrvaleApp is its only owner.
//
// Locking: the engine calls the listener operations with its result-list lock held,
// so this handler never holds a lock of its own while it calls into the engine.
class AudioEngineHandler : public acoustics::CalcListener
{
public:
    // Stop flag cleared, no message thread, no chunks. Registers the handler as a
    // calculation listener of the engine when there is one; the pointer is not kept.
    explicit AudioEngineHandler(std::shared_ptr<acoustics::IOrvaleAcoustics> engine);
    // Unregisters from the application's engine (when there is one), stops, joins the
    // message thread if it was started.
    ~AudioEngineHandler() override;

    AudioEngineHandler(const AudioEngineHandler&) = delete;
    AudioEngineHandler& operator=(const AudioEngineHandler&) = delete;

    // Sets the stop flag (the message thread leaves its loop at its next check) and
    // stops the application's engine thread, so that jobs queued from now on stay
    // parked. Does not wait; may be called more than once.
    void Stop();

    // Registers the handler as a calculation listener of the application's present
    // engine, after the engine was replaced; nothing else changes.
    void ReconnectListener();

    // Whether Stop was called.
    bool stopRequested() const { return m_stop.load(); }

    void OnCalcStart() override;
    void OnCalcEnd(bool cancelled) override;
    void OnData(unsigned long long pointSetId) override;

private:
    std::atomic<bool> m_stop{false};
    std::thread m_messageThread;
};

} // namespace orvale::field
