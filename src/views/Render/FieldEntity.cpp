#include "src/views/Render/FieldEntity.h"

#include "src/data/Logging/DuskwingLogger.h"

#include <QOpenGLContext>

#include <cmath>
#include <cstdint>

namespace orvale::view {

namespace {

// Where t = 0 and t = 1 land in the colour map: the centres of texels 1 and 1022, so
// interpolation never reaches the two outermost texels.
constexpr double kPackScale = 1021.0 / 1024.0;
constexpr double kPackOffset = 1.5 / 1024.0;
constexpr double kPackMax = 4294967295.0; // 2^32 - 1

const QColor kUntexturedColor(255, 0, 255);

bool HasCurrentContext()
{
    return QOpenGLContext::currentContext() != nullptr;
}

} // namespace

FieldEntity::FieldEntity(const std::string& name)
    : Entity(name)
    , colorMapGeometry_(std::make_shared<opengl::GeometryGL>())
    , tiler_(std::make_unique<TextureTiler>())
{
}

FieldEntity::~FieldEntity()
{
    // The tiles are freed with the geometry list by the base; the colour map is not in it.
    if (colorMapGeometry_)
        colorMapGeometry_->FreeGLResources();
}

QColor FieldEntity::PackTexel(double t)
{
    if (!(t >= 0.0)) // also NaN
        t = 0.0;
    if (t > 1.0)
        t = 1.0;
    const auto p = static_cast<std::uint32_t>(std::floor((t * kPackScale + kPackOffset) * kPackMax + 0.5));
    return QColor(int((p >> 24) & 0xFF), int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF));
}

std::size_t FieldEntity::PointCount() const
{
    if (gridWidth_ <= 0 || gridHeight_ <= 0)
        return 0;
    return static_cast<std::size_t>(gridWidth_) * static_cast<std::size_t>(gridHeight_);
}

void FieldEntity::SetTextureInfo(const std::vector<int>& uIndices, const std::vector<int>& vIndices, int nx,
                                 int ny)
{
    const bool validSize = nx >= 0 && ny >= 0;
    const std::size_t count = validSize ? static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) : 0;
    if (!validSize || uIndices.size() != count || vIndices.size() != count) {
        DuskwingLogger::instance()->log(LogLevel::Error, "FieldEntity called without enough texture data");
        return;
    }
    gridWidth_ = nx;
    gridHeight_ = ny;
    uCoords_.assign(uIndices.begin(), uIndices.end());
    vCoords_.assign(vIndices.begin(), vIndices.end());
}

void FieldEntity::SetSplValues(const std::vector<double>& values, double min, double max,
                               std::function<QColor(double)> colorOf)
{
    const double range = max - min;
    if (!colorOf || !std::isfinite(min) || !std::isfinite(max) || !(min < max) || !std::isfinite(range))
        return;

    texels_.clear();
    texels_.reserve(values.size());
    for (double x : values)
        texels_.push_back(PackTexel((x - min) / range));

    QImage map(kColorMapWidth, 1, QImage::Format_ARGB32);
    for (int i = 1; i <= kColorMapWidth - 2; ++i)
        map.setPixel(i, 0, colorOf(min + (double(i) / double(kColorMapWidth - 2)) * range).rgba());
    map.setPixel(0, 0, map.pixel(1, 0));
    map.setPixel(kColorMapWidth - 1, 0, map.pixel(kColorMapWidth - 2, 0));
    m_colorMapImage = map;
    m_colorMapPending = true;

    splCacheDirty_ = true;
    MarkDirty();
}

std::shared_ptr<HitPoint> FieldEntity::HitTest(const math::Ray&, EntityPtr, double)
{
    return nullptr;
}

math::BBox FieldEntity::boundingBox() const
{
    return math::BBox();
}

bool FieldEntity::RebuildGeometry()
{
    opengl::GeometryGL::OpenGLSanityCheck();
    if (rebuilding_)
        return false;
    rebuilding_ = true;
    struct ClearOnExit
    {
        bool& flag;
        ~ClearOnExit() { flag = false; }
    } clearOnExit{rebuilding_};

    if (!tiler_) {
        DuskwingLogger::instance()->log(LogLevel::Error, "TextureTiler missing in FieldEntity");
        return true;
    }
    const bool result = RebuildDirtyGeometry();
    if (result)
        RebuildDirtySplCache();
    opengl::GeometryGL::OpenGLSanityCheck();
    return result;
}

bool FieldEntity::RebuildDirtySplCache()
{
    // Textures are made only with a view's context current; without one the upload
    // waits for the next rebuild.
    if (!HasCurrentContext())
        return true;
    if (m_colorMapPending && colorMapGeometry_) {
        m_colorMapPending = false;
        colorMapGeometry_->SetTexture(m_colorMapImage);
        ReportMissingTexture(*colorMapGeometry_);
    }
    if (splCacheDirty_) {
        splCacheDirty_ = false;
        if (texels_.size() == PointCount() && tiler_)
            tiler_->UploadTextures(texels_);
    }
    return true;
}

bool FieldEntity::RebuildDirtyGeometry()
{
    if (!geometryDirty_)
        return true;
    geometryDirty_ = false;

    ClearGeometries();

    if (!tiler_->BuildTiles(gridWidth_, gridHeight_, kTileSize, kTileSize)) {
        DuskwingLogger::instance()->log(LogLevel::Error, "Failed to create texture tiling");
        return false;
    }
    // New tiles have no textures yet: upload the texels again.
    splCacheDirty_ = true;

    const std::size_t count = PointCount();
    if (texels_.size() != count || points_.size() != count) {
        DuskwingLogger::instance()->log(LogLevel::Error, "RebuildGeometry for FieldEntity has invalid data");
        return true;
    }
    for (const auto& tile : tiler_->tiles())
        m_geometries.push_back(tile.geometry);
    if (texels_.empty())
        return true;

    const bool haveCoords = uCoords_.size() == points_.size() && vCoords_.size() == points_.size();
    const auto pointCount = static_cast<long long>(points_.size());
    for (const auto& triangle : triangles_) {
        for (int index : triangle) {
            if (index < 0 || index >= pointCount)
                return false;
        }
        TextureTiler::Tile* tile = tiler_->FindTile(triangle);
        if (tile == nullptr || !tile->geometry) {
            DuskwingLogger::instance()->log(LogLevel::Error, "Cannot find triangle in Tiler lookup");
            return false;
        }
        const math::Vec3& p0 = points_[std::size_t(triangle[0])];
        const math::Vec3& p1 = points_[std::size_t(triangle[1])];
        const math::Vec3& p2 = points_[std::size_t(triangle[2])];
        double s[3] = {-1.0, -1.0, -1.0};
        double t[3] = {-1.0, -1.0, -1.0};
        if (haveCoords) {
            // The centre of each sample's pixel in the tile's texture.
            const double w = tile->c1 - tile->c0;
            const double h = tile->r1 - tile->r0;
            for (std::size_t k = 0; k < 3; ++k) {
                s[k] = (uCoords_[std::size_t(triangle[k])] - tile->c0 + 0.5) / w;
                t[k] = (vCoords_[std::size_t(triangle[k])] - tile->r0 + 0.5) / h;
            }
        }
        tile->geometry->addTriangle(p0, p1, p2, kUntexturedColor, kUntexturedColor, kUntexturedColor, s[0], t[0],
                                    s[1], t[1], s[2], t[2]);
    }
    return true;
}

void FieldEntity::FreeGLResources()
{
    Entity::FreeGLResources();
    if (colorMapGeometry_) {
        colorMapGeometry_->FreeGLResources();
        // Made again from the kept image at the next rebuild.
        m_colorMapPending = !m_colorMapImage.isNull();
    }
    if (!texels_.empty())
        splCacheDirty_ = true;
    // Only a rebuild uploads them again, and only a dirty entity is rebuilt: without this a
    // view whose context was made anew (moved to another window) would draw the layer with
    // no textures until the next levels arrive.
    if (m_colorMapPending || splCacheDirty_)
        MarkDirty();
}

} // namespace orvale::view
