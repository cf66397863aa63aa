/*
 * Keeps three things in step: the node's child list, the modules of its cluster and the cluster's
 * registration with the engine. Children enter and leave through AddChild and RemoveChildAt, which
 * change the cluster together with the tree, while OnAdded and OnRemoving only register or
 * unregister the cluster and pass the event down. A change of transform or angle ends in
 * updateLocationOrientation, which derives the cluster's placement from the stored values. Gain,
 * mute and delay have no copy here, so without a cluster their setters do nothing.
 */
#include "src/data/Nodes/LoudspeakerClusterNode.h"

#include "acoustics/core/Orientation.h"
#include "acoustics/engine/IOrvaleAcoustics.h"
#include "acoustics/math/MathUtil.h"
#include "src/data/App/OrvaleApp.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/data/Nodes/LoudspeakerNode.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

namespace orvale {

namespace {

// The keys are the saved form of the node: after a renaming, UpdateFromPropertyMap rejects maps
// written before it, except for "Pitch", which would silently read as 0.
const char* const kUserNoteKey = "UserNote";
const char* const kLockedKey = "Locked";
const char* const kVisibleKey = "Visible";
const char* const kZRotationKey = "ZRotation";
const char* const kPitchKey = "Pitch";
const char* const kGainKey = "ClusterGain";
const char* const kMutedKey = "Muted";
const char* const kDelayKey = "ClusterDelay";

// The engine of the application, or null when there is no application object or
// it holds no engine (tests, tools).
std::shared_ptr<acoustics::IOrvaleAcoustics> Engine()
{
    OrvaleApp* app = OrvaleApp::Get();
    return app ? app->engine : nullptr;
}

// Rz(yaw) Ry(pitch) Rx(roll).
math::Mat4 Rotation(double roll, double pitch, double yaw)
{
    // Applied to a column vector, the rightmost factor acts first: roll, then pitch, then yaw.
    return math::Mat4::RotationZ(yaw) * math::Mat4::RotationY(pitch) * math::Mat4::RotationX(roll);
}

} // namespace

LoudspeakerClusterNode::LoudspeakerClusterNode(std::shared_ptr<acoustics::LoudspeakerCluster> cluster)
    : m_cluster(std::move(cluster))
{
}

LoudspeakerClusterNode::~LoudspeakerClusterNode() = default;

void LoudspeakerClusterNode::OnAdded(const std::shared_ptr<Node>& self)
{
    if (!std::dynamic_pointer_cast<LoudspeakerClusterNode>(self))
        return;
    // The cluster is registered before the children hear of it, so a child's reaction already
    // finds it in the engine.
    if (m_cluster) {
        if (auto engine = Engine())
            engine->AddCluster(m_cluster);
    }
    // A copy: a child's reaction must not disturb the walk.
    const auto children = this->children();
    for (const auto& child : children)
        child->OnAdded(child);
}

void LoudspeakerClusterNode::OnRemoving(const std::shared_ptr<Node>& self)
{
    if (!std::dynamic_pointer_cast<LoudspeakerClusterNode>(self))
        return;
    if (m_cluster) {
        if (auto engine = Engine())
            engine->RemoveCluster(m_cluster);
    }
    const auto children = this->children();
    for (const auto& child : children)
        child->OnRemoving(child);
}

void LoudspeakerClusterNode::AddChild(const std::shared_ptr<Node>& child)
{
    // All tests up to canAddComponent come before the module leaves its old parent, so a child
    // refused by them stays where it was.
    auto module = std::dynamic_pointer_cast<LoudspeakerNode>(child);
    if (!module || !module->definition() || !m_cluster)
        return;
    // Without an owner the base class would take no child, and the cluster must
    // never hold a module that has no node.
    if (!weak_from_this().lock())
        return;
    // Without this test the code below would take the child out of this very list and mount it
    // again at the end, changing the module order.
    if (std::find(children().begin(), children().end(), child) != children().end())
        return;
    if (!m_cluster->canAddComponent(module->definition()))
        return;

    // Take the module from its old array before it is mounted here: the engine
    // module is then released by the old cluster first. (A removed child keeps its
    // parent link, so the old parent's list decides.)
    if (auto oldParent = module->parent()) {
        // This is the old parent's live list, so the index is worked out before RemoveChildAt
        // changes it. That call is virtual: an old cluster node also releases the module from its
        // cluster.
        const auto& siblings = oldParent->children();
        const auto found = std::find(siblings.begin(), siblings.end(), child);
        if (found != siblings.end())
            oldParent->RemoveChildAt(static_cast<int>(found - siblings.begin()));
    }
    if (!m_cluster->addComponent(module->definition()))
        return;
    // The base call returns nothing, so the child count is the only sign of success: with 3
    // children before, 4 means accepted, and 3 means refused, in which case the module just
    // mounted is taken out again.
    const std::size_t before = children().size();
    PhysicalNode::AddChild(child);
    if (children().size() == before) // refused by the tree (a cycle)
        m_cluster->removeComponent(module->definition());
}

void LoudspeakerClusterNode::RemoveChildAt(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= children().size())
        return;
    // Fetched before the base call, which erases the list entry; this pointer keeps the module
    // alive until its definition has left the cluster.
    auto module = std::dynamic_pointer_cast<LoudspeakerNode>(children()[static_cast<std::size_t>(index)]);
    PhysicalNode::RemoveChildAt(index);
    if (m_cluster && module)
        m_cluster->removeComponent(module->definition());
}

std::string LoudspeakerClusterNode::TypeName() const
{
    return "LoudspeakerClusterNode";
}

void LoudspeakerClusterNode::ToPropertyMap(PropertyMap& map) const
{
    PhysicalNode::ToPropertyMap(map);
    map[kUserNoteKey] = m_userNote;
    AddToPropertyMap(map, kLockedKey, m_locked);
    AddToPropertyMap(map, kVisibleKey, m_visible);
    map[kZRotationKey] = NumberToText(kZRotationKey, m_zRotation, 0.0);
    map[kPitchKey] = NumberToText(kPitchKey, m_pitch, 0.0);
    // Gain, mute and delay are asked of the cluster. Without one, 0, false and 0 are written, so
    // the keys that reading requires are still present. A non-finite number is logged and saved as
    // 0.
    map[kGainKey] = NumberToText(kGainKey, clusterGain(), 0.0);
    AddToPropertyMap(map, kMutedKey, muted());
    map[kDelayKey] = NumberToText(kDelayKey, delay(), 0.0);
}

bool LoudspeakerClusterNode::UpdateFromPropertyMap(const PropertyMap& map)
{
    if (!PhysicalNode::UpdateFromPropertyMap(map))
        return false;

    // Logs the key and yields false, so that each failed read below can leave in one statement.
    const auto fail = [](const char* key) {
        LogUnreadableProperty(key);
        return false;
    };
    std::string userNote;
    if (!ReadFromPropertyMap(map, kUserNoteKey, userNote))
        return fail(kUserNoteKey);
    m_userNote = userNote;
    bool flag = false;
    if (!ReadFromPropertyMap(map, kLockedKey, flag))
        return fail(kLockedKey);
    m_locked = flag;
    if (!ReadFromPropertyMap(map, kVisibleKey, flag))
        return fail(kVisibleKey);
    m_visible = flag;
    double value = 0.0;
    if (!ReadNumber(map, kZRotationKey, value))
        return fail(kZRotationKey);
    // Both angles go straight into the fields. The setters would also turn the transform; here the
    // angles are only taken over, and the call at the end hands them to the cluster.
    m_zRotation = value;
    // A failed ReadNumber leaves value untouched, so it would still hold the z rotation; hence the
    // explicit 0. An unreadable pitch is treated like a missing one and does not fail the load.
    m_pitch = ReadNumber(map, kPitchKey, value) ? value : 0.0;
    if (!ReadNumber(map, kDelayKey, value))
        return fail(kDelayKey);
    setDelay(value);
    if (!ReadNumber(map, kGainKey, value))
        return fail(kGainKey);
    setClusterGain(value);
    if (!ReadFromPropertyMap(map, kMutedKey, flag))
        return fail(kMutedKey);
    setMuted(flag);
    // Reached only when every required key has been read; after an earlier failure the new angles
    // are in the fields but have not been passed on from here.
    updateLocationOrientation();
    return true;
}

void LoudspeakerClusterNode::setTransform(const math::Mat4& transform)
{
    if (!transform.IsFinite())
        return;
    // Stored first, because updateLocationOrientation reads the matrix back through transform().
    PhysicalNode::setTransform(transform);
    updateLocationOrientation();
}

std::shared_ptr<Node> LoudspeakerClusterNode::FromPropertyMap(const PropertyMap& map)
{
    auto node = std::make_shared<LoudspeakerClusterNode>(acoustics::LoudspeakerCluster::create());
    if (!node->UpdateFromPropertyMap(map))
        return nullptr;
    return node;
}

double LoudspeakerClusterNode::clusterGain() const
{
    return m_cluster ? m_cluster->getGain() : 0.0;
}

bool LoudspeakerClusterNode::muted() const
{
    return m_cluster ? m_cluster->getMute() : false;
}

double LoudspeakerClusterNode::delay() const
{
    return m_cluster ? m_cluster->getDelay() : 0.0;
}

void LoudspeakerClusterNode::setClusterGain(double gainDb)
{
    if (m_cluster)
        m_cluster->setGain(gainDb);
}

void LoudspeakerClusterNode::setMuted(bool muted)
{
    if (m_cluster)
        m_cluster->setMute(muted);
}

void LoudspeakerClusterNode::setDelay(double delayMs)
{
    if (m_cluster)
        m_cluster->setDelay(delayMs);
}

double LoudspeakerClusterNode::maxHeadroom() const
{
    return m_cluster ? m_cluster->getHeadroom() : 0.0;
}

void LoudspeakerClusterNode::setMaxGain() const
{
    // With a gain of -6 dB and a headroom of 4 dB the new gain is -2 dB; a headroom of -3 dB gives
    // -9 dB. The method can be const because only the cluster pointed to changes.
    if (m_cluster)
        m_cluster->setGain(m_cluster->getGain() + m_cluster->getHeadroom());
}

acoustics::BOM LoudspeakerClusterNode::getBOM() const
{
    return m_cluster ? m_cluster->getBOM() : acoustics::BOM();
}

void LoudspeakerClusterNode::setPitch(double pitch)
{
    if (!std::isfinite(pitch))
        return;
    double roll = 0.0;
    double yaw = m_zRotation;
    // m_pitch goes in as the old angle and comes back as the new one, so it is already up to date
    // when setTransform passes the angles to the cluster. Yaw is a local copy, as it does not
    // change.
    const math::Mat4 turned = UpdateRollPitchYaw(roll, m_pitch, yaw, 0.0, pitch, m_zRotation, transform());
    setTransform(turned);
}

void LoudspeakerClusterNode::setZRotation(double zRotation)
{
    if (!std::isfinite(zRotation))
        return;
    double roll = 0.0;
    double pitch = m_pitch;
    // The mirror image of setPitch: here m_zRotation is the old angle that gets overwritten, and
    // the pitch is passed unchanged as old and new.
    const math::Mat4 turned = UpdateRollPitchYaw(roll, pitch, m_zRotation, 0.0, m_pitch, zRotation, transform());
    setTransform(turned);
}

void LoudspeakerClusterNode::updateLocationOrientation()
{
    if (!m_cluster)
        return;
    const math::Mat4 m = transform();
    const double w = m(3, 3);
    // The fourth column divided by w is the image of the origin: (2, 4, 6) with w = 2 gives the
    // location (1, 2, 3).
    const math::Vec3 location(m(0, 3) / w, m(1, 3) / w, m(2, 3) / w);
    // Only the values handed over are clamped. A pitch of 2.0 reaches the cluster as pi/2, about
    // 1.571, while m_pitch stays 2.0 and the next turn starts from it.
    const acoustics::Orientation orientation(0.0, std::clamp(m_pitch, -math::kHalfPi, math::kHalfPi),
                                             std::clamp(m_zRotation, -math::kPi, math::kPi));
    m_cluster->setLocation(location);
    m_cluster->setOrientation(orientation);
}

math::Mat4 LoudspeakerClusterNode::UpdateRollPitchYaw(double& roll, double& pitch, double& yaw, const double& newRoll,
                                                      const double& newPitch, const double& newYaw,
                                                      const math::Mat4& transform)
{
    // Read every angle before any is written: callers pass one variable for both.
    const double oldRoll = roll;
    const double oldPitch = pitch;
    const double oldYaw = yaw;
    const double toRoll = newRoll;
    const double toPitch = newPitch;
    const double toYaw = newYaw;

    // The transpose of a rotation is its inverse, so this undoes the old angles and then applies
    // the new ones. With roll and pitch 0 and yaw going from 0.5 to 0.75, the turn is a rotation
    // by 0.25 about z. For a transform A x R(old) the result is A x R(new), so whatever else A
    // holds is kept.
    math::Mat4 turn = Rotation(oldRoll, oldPitch, oldYaw).Transposed() * Rotation(toRoll, toPitch, toYaw);
    // A pure rotation: no translation, so the transform's position stays.
    for (std::size_t i = 0; i < 3; ++i) {
        turn(i, 3) = 0.0;
        turn(3, i) = 0.0;
    }
    turn(3, 3) = 1.0;

    roll = toRoll;
    pitch = toPitch;
    yaw = toYaw;
    return transform * turn;
}

bool LoudspeakerClusterNode::ReadInteger(const PropertyMap& map, const std::string& key, long long& out)
{
    std::string text;
    if (!ReadFromPropertyMap(map, key, text))
        return false;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    long long value = 0;
    // Also fails for a number too large for long long. The caller's variable is written only after
    // every test has passed.
    if (!(in >> value))
        return false;
    // A whole number only: "2.5" or "1e3" is no count.
    in >> std::ws;
    // Only the end of the text counts, not the fail state: for "12" the number itself already ran
    // to the end, and skipping blanks after that may set the fail flag.
    if (!in.eof())
        return false;
    out = value;
    return true;
}

} // namespace orvale
