/*
 * Links a loudspeaker's flat part lists into a tree and keeps its mute flag and cluster index
 * under one lock. setElectroAcoustic prepares the lists; the copy constructor then clones the
 * transformers and transducers and runs initElectroAcoustic on the clones. Linking changes the
 * transducers it touches, so the lists must be filled first and each set is linked only once.
 */
#include "acoustics/loudspeakers/LoudspeakerImpl.h"

#include "acoustics/loudspeakers/Polar.h"

#include <algorithm>

namespace orvale::acoustics {

LoudspeakerImpl::LoudspeakerImpl() = default;

// Node and Placement (virtual bases) are default-constructed: a copy is a new node at the
// origin. The component data is copied; the polars and EQ tables are shared.
LoudspeakerImpl::LoudspeakerImpl(const LoudspeakerImpl& prototype)
    : Node(),
      Placement(),
      HardwareComponent(),
      Loudspeaker(),
      HardwareComponentImpl(prototype),
      m_polars(prototype.m_polars),
      m_mute(prototype.getMute()),
      m_maxBeams(prototype.m_maxBeams),
      m_algorithmTypes(prototype.m_algorithmTypes),
      m_eqTables(prototype.m_eqTables)
{
    // Empty slots stay empty, so positions match the prototype. Sharing the parts instead would
    // let the tree build move the prototype's own transducers, and the next copy would start from
    // shifted locations.
    m_transformers.reserve(prototype.m_transformers.size());
    for (const auto& transformer : prototype.m_transformers)
        m_transformers.push_back(transformer ? std::make_shared<Transformer>(*transformer) : nullptr);
    m_transducers.reserve(prototype.m_transducers.size());
    for (const auto& transducer : prototype.m_transducers)
        m_transducers.push_back(transducer ? std::make_shared<Transducer>(*transducer) : nullptr);
    // Comes last because it works on the lists filled above. The built flag is not copied and
    // starts as false, which lets the build run here.
    initElectroAcoustic();
}

std::uint32_t LoudspeakerImpl::getClusterIndex() const
{
    std::lock_guard<std::recursive_timed_mutex> lock(m_lock);
    return m_clusterIndex;
}

void LoudspeakerImpl::setClusterIndex(std::uint32_t index)
{
    std::lock_guard<std::recursive_timed_mutex> lock(m_lock);
    m_clusterIndex = index;
}

void LoudspeakerImpl::setMute(bool mute)
{
    std::lock_guard<std::recursive_timed_mutex> lock(m_lock);
    m_mute = mute;
}

bool LoudspeakerImpl::getMute() const
{
    std::lock_guard<std::recursive_timed_mutex> lock(m_lock);
    return m_mute;
}

void LoudspeakerImpl::toggleMute()
{
    // Held across the read and the write so that no other setMute can slip in between. Both calls
    // lock the same mutex again, which works only because it is recursive.
    std::lock_guard<std::recursive_timed_mutex> lock(m_lock);
    setMute(!getMute());
}

bool LoudspeakerImpl::hasBeamSupport() const
{
    return getMaxBeams() != 0;
}

bool LoudspeakerImpl::setElectroAcoustic(std::vector<std::shared_ptr<Polar>> polars,
                                         std::vector<std::shared_ptr<Transducer>> transducers,
                                         std::vector<std::shared_ptr<Transformer>> transformers)
{
    if (polars.empty() || transducers.empty() || transformers.empty())
        return false;

    // Has to run before the sorts, whose comparisons dereference every pointer.
    auto dropEmpty = [](auto& list) { list.erase(std::remove(list.begin(), list.end(), nullptr), list.end()); };
    dropEmpty(polars);
    dropEmpty(transducers);
    dropEmpty(transformers);

    std::sort(polars.begin(), polars.end(), [](const auto& a, const auto& b) { return a->polarId < b->polarId; });
    std::sort(transducers.begin(), transducers.end(),
              [](const auto& a, const auto& b) { return a->getIndex() < b->getIndex(); });
    std::sort(transformers.begin(), transformers.end(),
              [](const auto& a, const auto& b) { return a->getId() < b->getId(); });

    m_polars = std::move(polars);
    m_transducers = std::move(transducers);
    m_transformers = std::move(transformers);
    return true;
}

bool LoudspeakerImpl::initElectroAcoustic()
{
    if (m_treeBuilt || m_polars.empty())
        return false;
    if (m_transformers.empty() || m_transducers.empty())
        return false;
    // Set before linking, so a build that stops halfway is not repeated; a second pass would shift
    // the transducers already moved.
    m_treeBuilt = true;

    for (const auto& transformer : m_transformers)
        addChild(transformer);

    const math::Mat4& shift = getComponentTransform();
    for (const auto& transducer : m_transducers)
    {
        if (!transducer)
            continue;
        const auto polar = std::find_if(m_polars.begin(), m_polars.end(), [&](const auto& p) {
            return p && p->polarId == transducer->getPolarId();
        });
        const auto transformer = std::find_if(m_transformers.begin(), m_transformers.end(), [&](const auto& t) {
            return t && t->getId() == transducer->getTransformerId();
        });
        // With polar ids 1 and 2, a transducer asking for 3 ends the build here, itself unchanged
        // and the later ones not linked.
        if (polar == m_polars.end() || transformer == m_transformers.end())
            return false;
        transducer->setPolar(*polar);
        (*transformer)->addChild(transducer);
        transducer->setLocation(shift.TransformPoint(transducer->getLocation()));
    }
    return true;
}

} // namespace orvale::acoustics
