#pragma once

#include "src/views/Render/GeometryGL.h"

#include <QColor>

#include <array>
#include <memory>
#include <vector>

namespace orvale::view {

// Cuts a regular grid of nx x ny samples into tiles of at most maxW x maxH samples,
// each with its own geometry and texture. Neighbouring tiles share one sample column or
// row, so interpolation stays continuous across tile borders; a triangle whose corners
// lie on such a shared column or row belongs to the tile before it.
//
// Owned by its FieldEntity; UI thread only. Textures are made only with a GL context
// current.
class TextureTiler
{
public:
    struct Tile
    {
        int c0 = 0;
        int r0 = 0;
        // Exclusive ends.
        int c1 = 0;
        int r1 = 0;
        std::shared_ptr<opengl::GeometryGL> geometry;
    };

    // Releases the old tiles and makes the new ones in row-major order. False only when
    // a tile geometry cannot be created.
    bool BuildTiles(int gridWidth, int gridHeight, int maxTileWidth, int maxTileHeight);
    // The tile that holds the triangle of three point indices (row-major grid order), or
    // null when its corners span tiles ("Cannot match tile overlaps" is logged) or lie
    // outside the grid.
    Tile* FindTile(const std::array<int, 3>& triangle);
    // Gives every tile the texture of its samples: the red, green and blue bytes of the
    // packed texels. Needs the view's context current.
    void UploadTextures(const std::vector<QColor>& texels);

    const std::vector<Tile>& tiles() const { return m_tiles; }
    int tilesPerRow() const { return tilesPerRow_; }
    int tileRows() const { return tileRows_; }

private:
    std::vector<Tile> m_tiles;
    int m_gridWidth = 0;
    int m_gridHeight = 0;
    int m_maxTileWidth = 0;
    int m_maxTileHeight = 0;
    int tilesPerRow_ = 0;
    int tileRows_ = 0;
};

// Logs "Failed to create texture" the first time in the process that a texture could not
// be made, then runs the GL error check. Shared by the field layer and its tiler.
void ReportMissingTexture(const opengl::GeometryGL& geometry);

} // namespace orvale::view
