/*
 * Two deques carry each item through its life: EnqueueTask appends to m_tasks, TaskProcessor on
 * the worker thread takes the front through ProcessOneTask, runs it and moves the same pair to
 * m_continuations, and ExecuteContinuations later empties that deque on the caller's thread. Each
 * deque has its own lock, held only while an item goes in or out. m_stopRequested ends the
 * worker's loops, and m_pauseWake cuts its waits short.
 */
#include "src/data/ThreadedTaskQueue.h"

#include "src/data/Logging/DuskwingLogger.h"

#include <exception>

namespace orvale {

namespace {

using namespace std::chrono_literals;

// The place reported with a task's failure in the log.
constexpr const char* kSourceFile = "../../src/data/ThreadedTaskQueue";
constexpr int kTaskProcessorLine = 75;

constexpr auto kIdlePoll = 10ms;
constexpr auto kFailurePause = 500ms;

} // namespace

ThreadedTaskQueue::ThreadedTaskQueue() = default;

ThreadedTaskQueue::~ThreadedTaskQueue()
{
    // The worker must be gone before the deques are cleared and the members it uses are destroyed.
    Stop();
    // The items still queued go unrun.
    std::lock_guard<std::recursive_mutex> tasks(m_taskLock);
    std::lock_guard<std::recursive_mutex> continuations(m_continuationLock);
    m_tasks.clear();
    m_continuations.clear();
}

void ThreadedTaskQueue::Start()
{
    if (m_worker)
        return;
    // Cleared before the thread exists; otherwise a worker started after an earlier Stop would see
    // the old request and exit at once.
    m_stopRequested.exchange(false);
    m_worker = std::make_unique<std::thread>([this] { TaskProcessor(); });
}

void ThreadedTaskQueue::Stop()
{
    {
        // Setting the flag under the pause mutex keeps it from falling between the worker's check
        // of it and its wait, where the wake-up would be lost.
        std::lock_guard<std::mutex> lock(m_pauseMutex);
        m_stopRequested.exchange(true);
    }
    m_pauseWake.notify_all();
    if (m_worker) {
        if (m_worker->joinable())
            m_worker->join();
        m_worker.reset();
    }
}

void ThreadedTaskQueue::EnqueueTask(std::function<void()> task, std::function<void()> continuation)
{
    auto pair = std::make_shared<TaskPair>(TaskPair{std::move(task), std::move(continuation)});
    std::lock_guard<std::recursive_mutex> lock(m_taskLock);
    m_tasks.push_back(std::move(pair));
}

bool ThreadedTaskQueue::ProcessOneTask()
{
    std::shared_ptr<TaskPair> pair;
    {
        std::lock_guard<std::recursive_mutex> lock(m_taskLock);
        if (m_tasks.empty())
            return false;
        pair = std::move(m_tasks.front());
        m_tasks.pop_front();
    }
    if (pair->task)
        pair->task();
    // Reached only when the task returned normally; an exception leaves here with the pair, which
    // is then dropped.
    std::lock_guard<std::recursive_mutex> lock(m_continuationLock);
    m_continuations.push_back(std::move(pair));
    return true;
}

void ThreadedTaskQueue::ExecuteContinuations(int max)
{
    // The count is tested after the run, so a max of 0 still runs one; with 5 waiting and max 3, 2
    // stay queued.
    int done = 0;
    do {
        std::shared_ptr<TaskPair> pair;
        {
            std::lock_guard<std::recursive_mutex> lock(m_continuationLock);
            if (m_continuations.empty())
                return;
            pair = std::move(m_continuations.front());
            m_continuations.pop_front();
        }
        // Called from a timer of the UI thread: nothing may escape into the event loop.
        try {
            if (pair->continuation)
                pair->continuation();
        } catch (const std::exception& e) {
            DuskwingLogger::instance()->logStdEx(e, kSourceFile, "ExecuteContinuations", __LINE__);
        } catch (...) {
            DuskwingLogger::instance()->logUnkEx(kSourceFile, "ExecuteContinuations", __LINE__);
        }
    } while (++done < max);
}

void ThreadedTaskQueue::TaskProcessor()
{
    while (!m_stopRequested.load()) {
        try {
            while (!m_stopRequested.load() && ProcessOneTask()) {
            }
            // Enqueuing does not wake the worker, so an item that arrives now waits up to about 10
            // ms.
            Pause(kIdlePoll);
        } catch (const std::exception& e) {
            DuskwingLogger::instance()->logStdEx(e, kSourceFile, "TaskProcessor", kTaskProcessorLine);
            Pause(kFailurePause);
        } catch (...) {
            DuskwingLogger::instance()->logUnkEx(kSourceFile, "TaskProcessor", kTaskProcessorLine);
            Pause(kFailurePause);
        }
    }
}

void ThreadedTaskQueue::Pause(std::chrono::milliseconds time)
{
    std::unique_lock<std::mutex> lock(m_pauseMutex);
    m_pauseWake.wait_for(lock, time, [this] { return m_stopRequested.load(); });
}

} // namespace orvale
