#pragma once

#include "acoustics/cluster/LoudspeakerCluster.h"
#include "acoustics/core/BOM.h"
#include "acoustics/math/Geometry.h"
#include "src/data/Nodes/PhysicalNode.h"

#include <memory>
#include <string>

namespace orvale {

// A loudspeaker array in the project tree. The node owns the engine's array (the
// cluster) and keeps it in step: its position, pitch and rotation about the vertical
// axis go to the cluster's placement; gain, delay and mute live in the cluster; its
// children, one LoudspeakerNode per module, are the cluster's modules in the same
// order; and while the node is in the tree its cluster is registered with the engine.
//
// Everything runs on the UI thread.
class LoudspeakerClusterNode : public PhysicalNode
{
public:
    // Identity transform, empty user note, unlocked, visible, both angles 0.
    explicit LoudspeakerClusterNode(std::shared_ptr<acoustics::LoudspeakerCluster> cluster);
    ~LoudspeakerClusterNode() override;

    // Registers the cluster with the engine (when there is one), then tells the children.
    void OnAdded(const std::shared_ptr<Node>& self) override;
    // Unregisters the cluster from the engine (when there is one), then tells the children.
    void OnRemoving(const std::shared_ptr<Node>& self) override;

    // Takes a loudspeaker node whose model the cluster can mount below its last
    // module, and mounts it; any other child is left out, and the child list is
    // then unchanged. A child that is already one of this node's is left where it is.
    void AddChild(const std::shared_ptr<Node>& child) override;
    // Removes the child and its module.
    void RemoveChildAt(int index) override;

    // "LoudspeakerClusterNode".
    std::string TypeName() const override;

    // PhysicalNode's keys, then "UserNote", "Locked", "Visible", "ZRotation", "Pitch",
    // "ClusterGain", "Muted" and "ClusterDelay".
    void ToPropertyMap(PropertyMap& map) const override;
    // Reads those keys ("Pitch" is optional and reads as 0); false (logged) at the
    // first required key that is missing or unreadable, with the earlier values kept.
    bool UpdateFromPropertyMap(const PropertyMap& map) override;

    // Stores the transform and passes position and angles to the cluster. A matrix
    // with a non-finite element is refused.
    void setTransform(const math::Mat4& transform) override;

    // A new array around a new cluster, filled from the map; null when the map does
    // not read. The cluster is registered once the node is added to the tree.
    static std::shared_ptr<Node> FromPropertyMap(const PropertyMap& map);

    // Gain (dB), mute and delay (ms) of the cluster; 0, false and 0 without one. The
    // setters pass the value on; the cluster clamps it and reports the change.
    double clusterGain() const;
    bool muted() const;
    double delay() const;
    void setClusterGain(double gainDb);
    void setMuted(bool muted);
    void setDelay(double delayMs);

    // dB by which the gain can still rise; 0 without a cluster.
    double maxHeadroom() const;
    // Raises (or lowers) the gain by the headroom, to the most the modules allow.
    void setMaxGain() const;

    // A copy of the cluster's bill of materials.
    acoustics::BOM getBOM() const;

    bool locked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }
    bool visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    const std::string& userNote() const { return m_userNote; }
    void setUserNote(const std::string& note) { m_userNote = note; }

    // Radians, as set; the cluster's placement gets them clamped to [-pi/2, pi/2]
    // and [-pi, pi].
    double pitch() const { return m_pitch; }
    double zRotation() const { return m_zRotation; }
    // Turns the transform from the present angles to the new one and passes it on.
    // A non-finite angle is refused.
    void setPitch(double pitch);
    void setZRotation(double zRotation);

    const std::shared_ptr<acoustics::LoudspeakerCluster>& cluster() const { return m_cluster; }

    // Passes the position (the image of the origin under the transform) and the
    // clamped angles to the cluster's placement.
    void updateLocationOrientation();

    // transform x R(roll, pitch, yaw)^T x R(newRoll, newPitch, newYaw), where
    // R(r, p, y) = Rz(y) Ry(p) Rx(r); the translation column is kept. Sets roll,
    // pitch and yaw to the new angles (the same variable may be passed as old and new).
    static math::Mat4 UpdateRollPitchYaw(double& roll, double& pitch, double& yaw, const double& newRoll,
                                         const double& newPitch, const double& newYaw,
                                         const math::Mat4& transform);

protected:
    // Reads a whole decimal integer (blanks around it allowed); false when the key is
    // missing or does not read. Numbers go through Node::NumberToText and ReadNumber.
    static bool ReadInteger(const PropertyMap& map, const std::string& key, long long& out);

private:
    std::shared_ptr<acoustics::LoudspeakerCluster> m_cluster;
    std::string m_userNote;
    bool m_locked = false;
    bool m_visible = true;
    double m_zRotation = 0.0;
    double m_pitch = 0.0;
};

} // namespace orvale
