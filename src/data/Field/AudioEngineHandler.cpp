/*
 * Moves point grids to the engine and results back. A message thread polls the messenger, and
 * ProcessMessage updates m_chunks and passes chunks to ProcessChunk, which sends the engine a copy
 * of the points under the chunk's id. OnData receives that id, looks the chunk up in m_chunks,
 * offers it the results and posts a Recalculate message. A chunk therefore has to be in m_chunks
 * before its points go out, and stopping has to come before joining.
 */
#include "src/data/Field/AudioEngineHandler.h"

#include "acoustics/engine/FieldPoints.h"
#include "acoustics/engine/IOrvaleAcoustics.h"
#include "src/data/App/OrvaleApp.h"
#include "src/data/Field/IFieldMessenger.h"
#include "src/data/Logging/DuskwingLogger.h"

#include <QDebug>

#include <exception>

namespace orvale::field {

namespace {

using namespace std::chrono_literals;
using Lock = std::lock_guard<std::recursive_timed_mutex>;

// The place reported with a failure of the message thread in the log.
constexpr const char* kSourceFile = "../../src/data/Field/AudioEngineHandler";
constexpr int kMessageProcessorLine = 175;

// A pass takes up to 10 messages and then waits 100 ms even if more are queued, so at most about
// 100 messages a second are handled.
constexpr int kMessagesPerPass = 10;
constexpr auto kPassPause = 100ms;
constexpr auto kFailurePause = 1s;

} // namespace

AudioEngineHandler::AudioEngineHandler(std::shared_ptr<acoustics::IOrvaleAcoustics> engine)
{
    if (engine)
        engine->AddListener(this);
}

AudioEngineHandler::~AudioEngineHandler()
{
    // Once this returns, the engine calls the handler no more: it unregisters under
    // the lock it holds for every listener call.
    if (const auto engine = OrvaleApp::CurrentEngine())
        engine->RemoveListener(this);
    // The thread leaves its loop only on the stop flag, so joining without Stop would wait
    // forever.
    Stop();
    JoinThread();
}

void AudioEngineHandler::Start(IFieldMessenger* messenger)
{
    {
        Lock lock(m_chunksLock);
        m_messenger = messenger;
    }
    if (m_thread)
        return;
    // Cleared before the thread exists; with the flag left true by an earlier Stop, the new thread
    // would end at once.
    m_stopRequested.exchange(false);
    m_thread = std::make_unique<std::thread>([this] { MessageProcessor(); });
}

void AudioEngineHandler::Stop()
{
    {
        // Setting the flag under the pause mutex keeps it from falling between Pause's check and
        // its wait, where the wake-up would be lost and the thread would sleep out its full time,
        // up to 1 s.
        std::lock_guard<std::mutex> lock(m_pauseMutex);
        m_stopRequested.exchange(true);
    }
    m_pauseWake.notify_all();
    if (const auto engine = OrvaleApp::CurrentEngine())
        engine->StopEngine();
}

void AudioEngineHandler::DetachMessenger()
{
    Stop();
    // The thread may hold a message of the manager: it must be done with it first.
    JoinThread();
    std::set<std::shared_ptr<FieldChunk>> forgotten;
    {
        Lock lock(m_chunksLock);
        m_messenger = nullptr;
        forgotten.swap(m_chunks);
    }
    if (const auto engine = OrvaleApp::CurrentEngine())
        for (const auto& chunk : forgotten)
            engine->RemoveFieldPoints(chunk->id);
}

void AudioEngineHandler::ReconnectListener()
{
    if (const auto engine = OrvaleApp::CurrentEngine())
        engine->AddListener(this);
}

void AudioEngineHandler::RecalcAllChunks()
{
    std::vector<std::shared_ptr<FieldChunk>> chunks = RegisteredChunks();
    for (const auto& chunk : chunks) {
        // Declared outside the locked block so that the ticket lives until ProcessChunk has
        // returned.
        std::shared_ptr<FieldMessage> ticket;
        {
            Lock lock(m_chunksLock);
            if (m_messenger && !m_stopRequested.load())
                ticket = m_messenger->GetOwnership({chunk});
        }
        // Handed over even without a ticket.
        ProcessChunk(chunk);
    }
}

std::vector<std::shared_ptr<FieldChunk>> AudioEngineHandler::RegisteredChunks() const
{
    Lock lock(m_chunksLock);
    return {m_chunks.begin(), m_chunks.end()};
}

void AudioEngineHandler::OnCalcStart()
{
}

void AudioEngineHandler::OnCalcEnd(bool cancelled)
{
    if (cancelled)
        return;
    Lock lock(m_chunksLock);
    if (m_messenger)
        m_messenger->PostFieldEvent(FieldMessage::CalculationFinished);
}

void AudioEngineHandler::OnData(unsigned long long pointSetId)
{
    // This shared pointer keeps the chunk alive after the lock is released, even if the message
    // thread unregisters it meanwhile.
    std::shared_ptr<FieldChunk> chunk;
    {
        Lock lock(m_chunksLock);
        for (const auto& candidate : m_chunks) {
            if (candidate->id == pointSetId) {
                chunk = candidate;
                break;
            }
        }
    }
    if (!chunk)
        return;
    const auto engine = OrvaleApp::CurrentEngine();
    if (!engine)
        return;
    chunk->SetData(engine->GetData(pointSetId));
    // Posted even when the chunk kept nothing.
    Lock lock(m_chunksLock);
    if (m_messenger)
        m_messenger->PostFieldMessage(FieldMessage::Recalculate, {chunk});
}

void AudioEngineHandler::MessageProcessor()
{
    while (!m_stopRequested.load()) {
        // Catching inside the loop ends only the current pass; an exception that left the thread
        // function would terminate the process.
        try {
            for (int n = 0; n < kMessagesPerPass && !m_stopRequested.load(); ++n) {
                std::shared_ptr<FieldMessage> message;
                {
                    Lock lock(m_chunksLock);
                    if (!m_messenger)
                        break;
                    message = m_messenger->GetFieldMessage();
                }
                if (!message)
                    break;
                ProcessMessage(message);
                // Dropping the message gives its chunks back.
            }
            Pause(kPassPause);
        } catch (const std::exception& e) {
            DuskwingLogger::instance()->logStdEx(e, kSourceFile, "MessageProcessor", kMessageProcessorLine);
            Pause(kFailurePause);
        } catch (...) {
            DuskwingLogger::instance()->logUnkEx(kSourceFile, "MessageProcessor", kMessageProcessorLine);
            Pause(kFailurePause);
        }
    }
}

void AudioEngineHandler::ProcessMessage(const std::shared_ptr<FieldMessage>& message)
{
    if (!message)
        return;
    switch (message->type) {
    case FieldMessage::AddChunks: {
        {
            // The chunks go into the set before the first is handed over, so results that come
            // back quickly find their chunk. Adding a registered chunk again leaves one entry but
            // still resends its points.
            Lock lock(m_chunksLock);
            for (const auto& chunk : message->owned)
                if (chunk)
                    m_chunks.insert(chunk);
        }
        for (const auto& chunk : message->owned)
            ProcessChunk(chunk);
        break;
    }
    case FieldMessage::RemoveChunks: {
        {
            // Taken out of the set first, so an OnData that starts after this finds no chunk and
            // returns.
            Lock lock(m_chunksLock);
            for (const auto& chunk : message->owned)
                m_chunks.erase(chunk);
        }
        // Also for a chunk that was never registered.
        if (const auto engine = OrvaleApp::CurrentEngine())
            for (const auto& chunk : message->owned)
                if (chunk)
                    engine->RemoveFieldPoints(chunk->id);
        break;
    }
    case FieldMessage::Recalculate:
        // A chunk that is not registered is handed over too; its results never return.
        for (const auto& chunk : message->owned)
            ProcessChunk(chunk);
        break;
    case FieldMessage::Calculate:
        if (const auto engine = OrvaleApp::CurrentEngine())
            engine->Calculate(false);
        break;
    case FieldMessage::DebugDump: {
        qDebug().noquote() << "Dump SPL EngineHandler:";
        Lock lock(m_chunksLock);
        for (const auto& chunk : m_chunks)
            qDebug().noquote().nospace() << "  chunk: " << chunk->id;
        break;
    }
    default:
        break;
    }
}

void AudioEngineHandler::ProcessChunk(const std::shared_ptr<FieldChunk>& chunk)
{
    if (!chunk)
        return;
    std::shared_ptr<acoustics::FieldPoints> copy;
    // The cast below turns -1 into 18446744073709551615, while a cluster id of 3 stays 3.
    std::int64_t cluster = -1;
    {
        // Points and cluster are read under one lock so that they belong together; it is released
        // before the engine is called.
        Lock lock(chunk->lock);
        copy = std::make_shared<acoustics::FieldPoints>(chunk->points);
        cluster = chunk->clusterId;
    }
    const auto engine = OrvaleApp::CurrentEngine();
    if (!engine)
        return;
    // -1 becomes the engine's "all clusters".
    copy->setTarget(static_cast<std::uint64_t>(cluster));
    engine->AddFieldPoints(chunk->id, copy);
}

void AudioEngineHandler::JoinThread()
{
    // Resetting the pointer lets Start create a new thread and makes a second call, as in the
    // destructor after DetachMessenger, do nothing.
    if (m_thread) {
        if (m_thread->joinable())
            m_thread->join();
        m_thread.reset();
    }
}

void AudioEngineHandler::Pause(std::chrono::milliseconds time)
{
    std::unique_lock<std::mutex> lock(m_pauseMutex);
    // The flag is tested before sleeping and at each wake-up, so a stop already requested returns
    // at once and a spurious wake-up does not shorten the pause.
    m_pauseWake.wait_for(lock, time, [this] { return m_stopRequested.load(); });
}

} // namespace orvale::field
