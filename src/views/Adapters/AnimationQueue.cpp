#include "src/views/Adapters/AnimationQueue.h"

#include "src/data/Logging/DuskwingLogger.h"

namespace orvale {

AnimationQueue::AnimationQueue()
{
    m_timer.setTimerType(Qt::PreciseTimer);
}

AnimationQueue::~AnimationQueue() = default;

void AnimationQueue::Initialize(int intervalMs)
{
    if (m_timer.isActive())
        return;
    connect(&m_timer, &QTimer::timeout, this, &AnimationQueue::ExecuteStep);
    m_timer.start(intervalMs);
}

void AnimationQueue::Enqueue(StepFunction&& step, DoneFunction&& done)
{
    Entry entry;
    entry.step = std::move(step);
    entry.done = std::move(done);
    m_animations.push_back(std::move(entry));
}

void AnimationQueue::Cancel(bool all)
{
    if (m_animations.empty())
        return;
    if (!all) {
        m_animations.front().cancelled = true;
        return;
    }
    for (Entry& entry : m_animations)
        entry.cancelled = true;
}

void AnimationQueue::ExecuteStep()
{
    if (m_animations.empty())
        return;
    Entry& front = m_animations.front();
    // An entry without functions cannot run; it is dropped instead of raising from the
    // timer slot, which would end the event loop.
    if (!front.step || !front.done) {
        DuskwingLogger::instance()->log(LogLevel::Error, "Animation without step or completion function skipped");
        m_animations.pop_front();
        return;
    }
    const bool more = front.step(front.count);
    front.count += 1;
    if (more && !front.cancelled)
        return;
    // The entry leaves the queue before its completion runs, so that a completion
    // function may enqueue or cancel without touching a finished entry.
    Entry finished = std::move(front);
    m_animations.pop_front();
    finished.done(finished.cancelled);
}

} // namespace orvale
