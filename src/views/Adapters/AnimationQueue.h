#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <list>

namespace orvale {

// A timer-driven queue of animations: the front entry's step function is called once
// per tick, with the number of its earlier calls, until it reports that it is finished
// (or was cancelled); then its completion function is called with the cancelled flag
// and the next entry starts on the following tick. Only the front entry advances.
//
// Owned by its editing adapter (no Qt parent), which starts the timer once. UI thread
// only. An entry with an empty step or completion function is skipped (logged) rather
// than raising from the timer slot.
class AnimationQueue : public QObject
{
    Q_OBJECT

public:
    using StepFunction = std::function<bool(int)>;
    using DoneFunction = std::function<void(bool)>;

    AnimationQueue();
    ~AnimationQueue() override;

    // Connects the timer and starts it with the interval (precise timer); nothing when
    // the timer already runs.
    void Initialize(int intervalMs);

    void Enqueue(StepFunction&& step, DoneFunction&& done);
    // Marks every entry (all) or only the front one cancelled; nothing for an empty queue.
    void Cancel(bool all);

    bool isEmpty() const { return m_animations.empty(); }
    int size() const { return static_cast<int>(m_animations.size()); }
    bool isRunning() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }

public slots:
    // One tick: advances the front entry.
    void ExecuteStep();

private:
    struct Entry
    {
        StepFunction step;
        DoneFunction done;
        int count = 0;
        bool cancelled = false;
    };

    QTimer m_timer;
    std::list<Entry> m_animations;
};

} // namespace orvale
