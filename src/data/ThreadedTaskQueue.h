#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace orvale {

// Runs work items on one worker thread of its own, first in, first out, and queues
// each item's continuation for the thread that calls ExecuteContinuations (the UI
// thread in this program), in the same order. An item with an empty task still gets
// its continuation run, after those of all earlier items.
//
// Owned by the SPL adapter, which starts it in its constructor. EnqueueTask may be
// called from any thread; Start, Stop, ExecuteContinuations and destruction from the
// owner's thread. No lock is held while a task or continuation runs, so either may
// enqueue more work.
//
// Failures: an exception from a task is logged on the worker, which pauses 500 ms;
// that item's continuation never runs. An exception from a continuation is logged
// and the next continuation runs.
class ThreadedTaskQueue
{
public:
    struct TaskPair
    {
        std::function<void()> task;
        std::function<void()> continuation;
    };

    ThreadedTaskQueue();
    // Stops and joins the worker, then drops every queued item unrun.
    virtual ~ThreadedTaskQueue();

    ThreadedTaskQueue(const ThreadedTaskQueue&) = delete;
    ThreadedTaskQueue& operator=(const ThreadedTaskQueue&) = delete;

    // Starts the worker unless one exists; it goes on with the items already queued.
    void Start();
    // Stops and joins the worker (waiting for the task that runs); items stay queued.
    void Stop();

    void EnqueueTask(std::function<void()> task, std::function<void()> continuation);

    // Runs the oldest finished item's continuation, up to max of them (at least one
    // when one is waiting).
    void ExecuteContinuations(int max);

    // Runs the oldest waiting task on the calling thread and queues its continuation;
    // false when no task was waiting.
    virtual bool ProcessOneTask();

private:
    void TaskProcessor();
    // Waits the time, or less when a stop is requested.
    void Pause(std::chrono::milliseconds time);

    std::atomic<bool> m_stopRequested{false};
    std::unique_ptr<std::thread> m_worker;
    std::recursive_mutex m_taskLock;
    std::deque<std::shared_ptr<TaskPair>> m_tasks;
    std::recursive_mutex m_continuationLock;
    std::deque<std::shared_ptr<TaskPair>> m_continuations;
    std::mutex m_pauseMutex;
    std::condition_variable m_pauseWake;
};

} // namespace orvale
