#pragma once

#include "src/views/Render/Entity.h"
#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/TextureTiler.h"

#include <QColor>
#include <QImage>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvale::view {

// The SPL map over one listener surface or one array's medial plane: a regular grid of
// points with the triangles that join them, one SPL value per point and a colour scale.
// Every value becomes one texel that packs the value, normalised to the display range,
// as a 32-bit fixed-point number in red (most significant) to alpha; the grid is cut
// into tiles of at most 50 x 50 samples, each a textured geometry; the colour scale is
// sampled into a 1024 x 1 colour map. The main program interpolates the packed value
// across each triangle and looks the colour up afterwards, so colours change smoothly
// in SPL rather than in RGB. Never hit by a pick ray; not counted in bounding boxes.
//
// Owned by the SPL adapter, which writes points_ and triangles_ directly, and shared
// with the draw lists of the views. UI thread only. Textures are created and uploaded
// only inside the rebuild of a view's paint, with its GL context current; the setters
// only prepare the data.
class FieldEntity : public Entity
{
    Q_OBJECT

public:
    static constexpr int kTileSize = 50;
    static constexpr int kColorMapWidth = 1024;

    explicit FieldEntity(const std::string& name);
    ~FieldEntity() override;

    // Column and row index of every grid point; both must hold nx * ny entries, else
    // "FieldEntity called without enough texture data" is logged and nothing changes.
    void SetTextureInfo(const std::vector<int>& uIndices, const std::vector<int>& vIndices, int nx, int ny);
    // One value per grid point, in grid order, shown over [min, max] in the colours of
    // colorOf. Refused (nothing changes) when min >= max, when either end or the range is
    // not finite, or without a colour function. A NaN value shows the bottom colour.
    void SetSplValues(const std::vector<double>& values, double min, double max,
                      std::function<QColor(double)> colorOf);

    std::shared_ptr<HitPoint> HitTest(const math::Ray& ray, EntityPtr self, double pixelsPerMeter) override;
    math::BBox boundingBox() const override;
    bool RebuildGeometry() override;
    void FreeGLResources() override;

    bool RebuildDirtyGeometry();
    bool RebuildDirtySplCache();
    void CheckUVConsistency() {}

    // The packed texel of a value normalised to t (clamped to [0, 1]; NaN counts as 0).
    static QColor PackTexel(double t);

    const std::vector<QColor>& texels() const { return texels_; }
    const QImage& colorMapImage() const { return m_colorMapImage; }
    const TextureTiler* tiler() const { return tiler_.get(); }
    int gridWidth() const { return gridWidth_; }
    int gridHeight() const { return gridHeight_; }

    // Written by the SPL adapter (see the class comment).
    std::vector<math::Vec3> points_;
    std::vector<std::array<int, 3>> triangles_;
    bool geometryDirty_ = false;
    bool splCacheDirty_ = false;

    // Holds only the colour-map texture; never in the geometry list.
    std::shared_ptr<opengl::GeometryGL> colorMapGeometry_;

private:
    std::size_t PointCount() const;

    std::vector<double> uCoords_;
    std::vector<double> vCoords_;
    int gridWidth_ = 0;
    int gridHeight_ = 0;
    std::vector<QColor> texels_;
    // The colour map waiting for its upload at the next rebuild.
    QImage m_colorMapImage;
    bool m_colorMapPending = false;
    bool rebuilding_ = false;
    std::unique_ptr<TextureTiler> tiler_;
};

} // namespace orvale::view
