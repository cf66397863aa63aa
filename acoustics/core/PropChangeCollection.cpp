#include "acoustics/core/PropChangeCollection.h"

#include "acoustics/core/SteadyClock.h"

#include <thread>
#include <vector>

namespace orvale::acoustics {

namespace {

using Lock = std::unique_lock<std::recursive_timed_mutex>;

/// Runs body with the collection's lock and every source's lock held. A change runs from
/// its source into the collection (source lock first), so the sources are only tried
/// here: when one is busy, everything is released and taken again after a yield.
template <typename Body>
void withCollectionAndSources(std::recursive_timed_mutex& collectionMutex,
                              const std::unordered_set<PropChange*>& sources, Body body)
{
    for (;;) {
        Lock collectionLock(collectionMutex);
        std::vector<Lock> sourceLocks;
        sourceLocks.reserve(sources.size());
        bool all = true;
        for (PropChange* source : sources) {
            Lock l(source->getPropChangeLock(), std::try_to_lock);
            if (!l.owns_lock()) {
                all = false;
                break;
            }
            sourceLocks.push_back(std::move(l));
        }
        if (all) {
            body();
            return;
        }
        sourceLocks.clear();
        collectionLock.unlock();
        std::this_thread::yield();
    }
}

} // namespace

std::uint64_t PropChangeCollection::nowMilliseconds()
{
    return steadyMilliseconds();
}

PropChangeCollection::PropChangeCollection() : m_changeStamp(nowMilliseconds())
{
}

PropChangeCollection::~PropChangeCollection()
{
    // Sources (clusters held by the model, the process-wide air model) may outlive the
    // collection; they must not keep a pointer to it.
    withCollectionAndSources(m_mutex, m_sources, [this] {
        for (PropChange* source : m_sources)
            source->removeListener(this);
        m_sources.clear();
    });
}

void PropChangeCollection::onPropChange(PropChange::ChangeType t)
{
    std::lock_guard<std::recursive_timed_mutex> lock(m_mutex);
    m_changeStamp = nowMilliseconds();
    m_changeTypes.insert(t);
    // A listener may add or remove listeners from inside its call, so walk a copy.
    const std::vector<PropsChangedListener*> listeners(m_listeners.begin(), m_listeners.end());
    for (PropsChangedListener* listener : listeners) {
        if (listener)
            listener->onPropsChanged(*this);
    }
}

void PropChangeCollection::resetChanges()
{
    withCollectionAndSources(m_mutex, m_sources, [this] {
        m_changeStamp = 0;
        for (PropChange* source : m_sources)
            source->resetChanges();
        m_changeTypes.clear();
    });
}

bool PropChangeCollection::hasAnythingChanged() const
{
    std::lock_guard<std::recursive_timed_mutex> lock(m_mutex);
    return !m_changeTypes.empty();
}

std::uint64_t PropChangeCollection::getChangeStamp() const
{
    std::lock_guard<std::recursive_timed_mutex> lock(m_mutex);
    return m_changeStamp;
}

std::unordered_set<PropChange::ChangeType> PropChangeCollection::getChangeTypes() const
{
    std::lock_guard<std::recursive_timed_mutex> lock(m_mutex);
    return m_changeTypes;
}

void PropChangeCollection::addListener(PropsChangedListener* listener)
{
    if (!listener)
        return;
    std::lock_guard<std::recursive_timed_mutex> lock(m_mutex);
    m_listeners.insert(listener);
}

void PropChangeCollection::removeListener(PropsChangedListener* listener)
{
    if (!listener)
        return;
    std::lock_guard<std::recursive_timed_mutex> lock(m_mutex);
    m_listeners.erase(listener);
}

void PropChangeCollection::addProp(PropChange* source)
{
    if (!source)
        return;
    {
        std::lock_guard<std::recursive_timed_mutex> lock(m_mutex);
        m_sources.insert(source);
    }
    // Taken after the collection's lock is released: a change holds the source's lock
    // while it waits for the collection's, so holding both here in the other order could deadlock.
    source->addListener(this);
}

void PropChangeCollection::removeProp(PropChange* source)
{
    if (!source)
        return;
    {
        std::lock_guard<std::recursive_timed_mutex> lock(m_mutex);
        m_sources.erase(source);
    }
    source->removeListener(this);
}

} // namespace orvale::acoustics
