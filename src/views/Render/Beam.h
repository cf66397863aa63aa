#pragma once

#include "acoustics/math/Geometry.h"
#include "src/views/Render/RenderMetaTypes.h"

#include <QObject>

namespace orvale::view {

// The shape of one beam of a beam-steering array, as the beam adorner draws it and the
// speaker adapter edits it. Every setter is a plain store: no comparison, no signal and
// no dirty mark on the owning entity, which its adapter marks dirty itself.
//
// Held by value by its BeamSpeakerEntity (no Qt parent). UI thread only.
class Beam : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool automatic READ automatic WRITE setAutomatic)
    Q_PROPERTY(bool evenness READ evenness WRITE setEvenness)
    Q_PROPERTY(int algorithm READ algorithm WRITE setAlgorithm)
    Q_PROPERTY(double gain READ gain WRITE setGain)
    Q_PROPERTY(double topRearDistance READ topRearDistance WRITE setTopRearDistance)
    Q_PROPERTY(double topRearAngle READ topRearAngle WRITE setTopRearAngle)
    Q_PROPERTY(double bottomFrontDistance READ bottomFrontDistance WRITE setBottomFrontDistance)
    Q_PROPERTY(double bottomFrontAngle READ bottomFrontAngle WRITE setBottomFrontAngle)
    Q_PROPERTY(double steering READ steering WRITE setSteering)
    Q_PROPERTY(double spreading READ spreading WRITE setSpreading)
    Q_PROPERTY(bool smoothing READ smoothing WRITE setSmoothing)

public:
    // Named after the labels of the speaker panel.
    enum Algorithm
    {
        SteerSpread = 0,
        FlatFloor = 1,
        RakedFloor = 2
    };

    Beam() = default;

public slots:
    bool automatic() const { return m_automatic; }
    void setAutomatic(bool value) { m_automatic = value; }
    bool evenness() const { return m_evenness; }
    void setEvenness(bool value) { m_evenness = value; }
    int algorithm() const { return m_algorithm; }
    void setAlgorithm(int value) { m_algorithm = value; }
    double gain() const { return m_gain; }
    void setGain(double value) { m_gain = value; }
    double topRearDistance() const { return m_topRearDistance; }
    void setTopRearDistance(double value) { m_topRearDistance = value; }
    double topRearAngle() const { return m_topRearAngle; }
    void setTopRearAngle(double value) { m_topRearAngle = value; }
    double bottomFrontDistance() const { return m_bottomFrontDistance; }
    void setBottomFrontDistance(double value) { m_bottomFrontDistance = value; }
    double bottomFrontAngle() const { return m_bottomFrontAngle; }
    void setBottomFrontAngle(double value) { m_bottomFrontAngle = value; }
    double steering() const { return m_steering; }
    void setSteering(double value) { m_steering = value; }
    double spreading() const { return m_spreading; }
    void setSpreading(double value) { m_spreading = value; }
    bool smoothing() const { return m_smoothing; }
    void setSmoothing(bool value) { m_smoothing = value; }
    void setBottomBoundingArea(orvale::math::Vec3 boundP1, orvale::math::Vec3 boundP2, orvale::math::Vec3 boundP3,
                               orvale::math::Vec3 boundP4, orvale::math::Vec3 boundP5);
    void bottomBoundingArea(orvale::math::Vec3& boundP1, orvale::math::Vec3& boundP2, orvale::math::Vec3& boundP3,
                            orvale::math::Vec3& boundP4, orvale::math::Vec3& boundP5) const;

private:
    bool m_automatic = false;
    bool m_evenness = true;
    int m_algorithm = SteerSpread;
    double m_gain = 0.0;
    double m_topRearDistance = 1.0;
    double m_topRearAngle = 0.0;
    double m_bottomFrontDistance = 1.0;
    double m_bottomFrontAngle = 0.0;
    double m_steering = 0.0;
    double m_spreading = 0.0;
    bool m_smoothing = false;
    math::Vec3 m_bound[5];
};

} // namespace orvale::view
