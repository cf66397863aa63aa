/*
 * Splits a grid of samples into overlapping texture tiles that respect a maximum size, finds the
 * tile that holds a given triangle, and fills the tiles from one row-major colour array.
 * BuildTiles must run first, since lookup and upload both depend on the grid size and tile list it
 * stores. The one-sample overlap lets a triangle between neighbouring samples fit wholly into one
 * tile, even at a seam.
 */
#include "src/views/Render/TextureTiler.h"

#include "src/data/Logging/DuskwingLogger.h"

#include <QImage>

#include <algorithm>
#include <cstdint>

namespace orvale::view {

void ReportMissingTexture(const opengl::GeometryGL& geometry)
{
    // Shared by all geometries for the life of the process, so a texture that fails on each upload
    // is logged once. The OpenGL check below still runs every time.
    static bool reported = false;
    if (geometry.texture_ && geometry.texture_->textureId() != 0)
        return;
    if (!reported) {
        reported = true;
        DuskwingLogger::instance()->log(LogLevel::Error, "Failed to create texture");
    }
    opengl::GeometryGL::OpenGLSanityCheck();
}

bool TextureTiler::BuildTiles(int gridWidth, int gridHeight, int maxTileWidth, int maxTileHeight)
{
    m_gridWidth = gridWidth;
    m_gridHeight = gridHeight;
    m_maxTileWidth = maxTileWidth;
    m_maxTileHeight = maxTileHeight;
    // Cleared before the size check, so unusable limits leave an empty tiling in which FindTile
    // finds nothing.
    m_tiles.clear();
    tilesPerRow_ = 0;
    tileRows_ = 0;
    // Tiles overlap by one sample, so a tile needs two samples each way to advance.
    if (maxTileWidth < 2 || maxTileHeight < 2)
        return true;

    for (int r0 = 0; r0 < gridHeight; r0 += maxTileHeight - 1) {
        // Starts are one less than the tile width apart. Ten columns with a maximum of 4 give the
        // half-open ranges 0-4, 3-7, 6-10 and 9-10, the last holding just the shared column.
        for (int c0 = 0; c0 < gridWidth; c0 += maxTileWidth - 1) {
            Tile tile;
            tile.geometry = std::make_shared<opengl::GeometryGL>();
            if (!tile.geometry)
                return false;
            tile.c0 = c0;
            tile.r0 = r0;
            tile.c1 = std::min(c0 + maxTileWidth, gridWidth);
            tile.r1 = std::min(r0 + maxTileHeight, gridHeight);
            m_tiles.push_back(std::move(tile));
        }
        // After the first row of tiles the list size is the number of tiles per row, which
        // FindTile uses to compute its index.
        if (r0 == 0)
            tilesPerRow_ = static_cast<int>(m_tiles.size());
    }
    tileRows_ = tilesPerRow_ < 1 ? 0 : static_cast<int>(m_tiles.size()) / tilesPerRow_;
    return true;
}

namespace {

// Matches the corners' tile indices along one axis: every corner must be in the
// smallest tile m, or in m + 1 on its shared first column (row). Returns m, or -1.
int MatchTiles(const std::array<int, 3>& tile, const std::array<bool, 3>& shared)
{
    // The smallest index is the only candidate, because a shared sample is also in the tile before
    // it but never in the one after.
    const int m = *std::min_element(tile.begin(), tile.end());
    for (std::size_t k = 0; k < 3; ++k) {
        if (tile[k] != m && !(tile[k] == m + 1 && shared[k]))
            return -1;
    }
    return m;
}

} // namespace

// The three values are row-major sample indices. The returned pointer refers into m_tiles, so the
// next BuildTiles invalidates it.
TextureTiler::Tile* TextureTiler::FindTile(const std::array<int, 3>& triangle)
{
    const int sc = m_maxTileWidth - 1;
    const int sr = m_maxTileHeight - 1;
    if (m_gridWidth <= 0 || sc <= 0 || sr <= 0)
        return nullptr;
    std::array<int, 3> columnTile{};
    std::array<int, 3> rowTile{};
    std::array<bool, 3> columnShared{};
    std::array<bool, 3> rowShared{};
    // Computed in 64 bits so that a large grid cannot overflow the bound.
    const long long pointCount = static_cast<long long>(m_gridWidth) * std::max(m_gridHeight, 0);
    for (std::size_t k = 0; k < 3; ++k) {
        const int p = triangle[k];
        if (p < 0 || p >= pointCount)
            return nullptr;
        const int x = p % m_gridWidth;
        const int y = p / m_gridWidth;
        columnTile[k] = x / sc;
        // With sc = 3, column 3 is the first of tile 1 and also the last of tile 0. Corners in
        // columns 2, 3 and 3 get tiles 0, 1 and 1, and the shared flag lets MatchTiles settle on
        // tile 0.
        columnShared[k] = columnTile[k] > 0 && x % sc == 0;
        rowTile[k] = y / sr;
        rowShared[k] = rowTile[k] > 0 && y % sr == 0;
    }
    const int m = MatchTiles(columnTile, columnShared);
    // Rows are matched only once the columns agree; either failure is logged and gives null.
    const int mr = m < 0 ? -1 : MatchTiles(rowTile, rowShared);
    if (m < 0 || mr < 0) {
        DuskwingLogger::instance()->log(LogLevel::Error, "Cannot match tile overlaps");
        return nullptr;
    }
    // A corner below the grid's last row would name a tile that does not exist.
    if (m >= tilesPerRow_)
        return nullptr;
    // Tiles are stored row by row, as BuildTiles adds them.
    const std::int64_t index = std::int64_t(mr) * tilesPerRow_ + m;
    if (index >= static_cast<std::int64_t>(m_tiles.size()))
        return nullptr;
    return &m_tiles[static_cast<std::size_t>(index)];
}

void TextureTiler::UploadTextures(const std::vector<QColor>& texels)
{
    const std::size_t nx = static_cast<std::size_t>(std::max(m_gridWidth, 0));
    for (Tile& tile : m_tiles) {
        if (!tile.geometry)
            continue;
        QImage image(tile.c1 - tile.c0, tile.r1 - tile.r0, QImage::Format_RGB888);
        for (int y = tile.r0; y < tile.r1; ++y) {
            for (int x = 0; x < tile.c1 - tile.c0; ++x) {
                // Maps a tile pixel back to the whole grid: in a grid 10 wide, the first pixel of
                // a tile starting at column 3, row 3 reads index 33. Neighbouring tiles read the
                // same colours along their shared samples.
                const std::size_t k = nx * static_cast<std::size_t>(y) + static_cast<std::size_t>(tile.c0 + x);
                if (k < texels.size())
                    image.setPixel(x, y - tile.r0, texels[k].rgb());
            }
        }
        tile.geometry->SetTexture(image);
        ReportMissingTexture(*tile.geometry);
    }
}

} // namespace orvale::view
