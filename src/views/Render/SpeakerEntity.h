#pragma once

#include "src/views/Render/Entity.h"

#include <QColor>

#include <array>
#include <functional>
#include <vector>

namespace orvale::view {

// One loudspeaker, or one module of an array, drawn as flat faces from the loudspeaker
// model's drawing faces, placed by the entity transform and turned by yaw and pitch.
// Hit on the box of its drawn faces; bounded by that box mapped to the world. Holds
// copies of node values (colours, gain, delay); nothing here talks to the engine.
//
// Created by the editing adapters from loudspeaker nodes and shared with the draw
// lists. UI thread only.
class SpeakerEntity : public Entity
{
    Q_OBJECT
    Q_PROPERTY(QColor selectedColor READ selectedColor WRITE setSelectedColor)
    Q_PROPERTY(QColor unselectedColor READ unselectedColor WRITE setUnselectedColor)
    Q_PROPERTY(orvale::math::Vec3 centerPt READ centerPt)
    Q_PROPERTY(double rotation READ rotation WRITE setRotation)

public:
    // The corner k of quad i, in local coordinates; edge receives the flag of the edge
    // from corner k to corner k + 1.
    using VertexFunction = std::function<math::Vec3(int quad, int corner, bool& edge)>;

    struct EdgedQuads
    {
        struct Quad
        {
            std::array<math::Vec3, 4> corners;
            std::array<bool, 4> edges{};
        };

        EdgedQuads() = default;
        EdgedQuads(int count, const VertexFunction& vertexFn);

        std::vector<Quad> quads;
        math::BBox box;
    };

    SpeakerEntity(const std::string& name, const math::Vec3& centre, double rotation, double pitch, int quadCount,
                  const VertexFunction& vertexFn);

    std::shared_ptr<HitPoint> HitTest(const math::Ray& ray, EntityPtr self, double pixelsPerMeter) override;
    math::BBox boundingBox() const override;

    QColor selectedColor() const { return m_selectedColor; }
    QColor unselectedColor() const { return m_unselectedColor; }
    const EdgedQuads& outline() const { return m_outline; }
    const math::BBox& localBox() const { return m_localBox; }

    double delay() const { return m_delay; }
    void setDelay(double delay) { m_delay = delay; }
    double clusterGain() const { return m_clusterGain; }
    void setClusterGain(double gain) { m_clusterGain = gain; }

    // Adds one geometry of the quads shifted by offset; index 0 replaces the local box,
    // any other index grows it.
    void AddEdgedQuads(const EdgedQuads& quads, int index, math::Vec3 offset);

public slots:
    math::Vec3 centerPt() const { return math::Vec3(); }
    // Moves by a world vector whatever the orientation.
    void translateCenterPt(math::Vec3 delta);
    double rotation() const { return m_yaw; }
    void setRotation(double newRotation);
    double pitch() const { return m_pitch; }
    void setPitch(double newPitch);
    bool RebuildGeometry() override;
    void setSelectedColor(QColor color);
    void setUnselectedColor(QColor color);

private:
    // Applies new yaw and pitch to the transform.
    void Turn(double newPitch, double newYaw);

    QColor m_selectedColor;
    QColor m_unselectedColor;
    EdgedQuads m_outline;
    math::BBox m_localBox;
    double m_yaw = 0.0;
    double m_clusterGain = 0.0;
    double m_delay = 0.0;
    double m_pitch = 0.0;
};

} // namespace orvale::view
