// SPL field layer: texel packing, the tiling of the sample grid, the colour map and the
// textured triangles of a rebuild (offscreen: no textures are made here).

#include "support/LogCapture.h"

#include "src/views/Render/FieldEntity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvale::view {
namespace {

using math::Vec3;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(FieldEntityTest, PacksTheNormalisedValueAsFixedPoint)
{
    // P = floor((t * 1021/1024 + 1.5/1024) * (2^32 - 1) + 0.5), bytes R G B A from the top.
    struct Case
    {
        double t;
        QColor packed;
    };
    const Case cases[] = {
        {0.5, QColor(128, 0, 0, 0)},      // 512/1024 -> 0x80000000
        {0.25, QColor(64, 48, 0, 0)},     // 256.75/1024 -> 0x40300000
        {0.0, QColor(0, 96, 0, 0)},       // 1.5/1024 -> 0x00600000
        {-3.0, QColor(0, 96, 0, 0)},      // clamped
        {kNaN, QColor(0, 96, 0, 0)},      // bottom of the scale
        {-kInf, QColor(0, 96, 0, 0)},
        {1.0, QColor(255, 159, 255, 255)}, // 1022.5/1024 -> 0xFF9FFFFF
        {kInf, QColor(255, 159, 255, 255)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FieldEntity::PackTexel(c.t).rgba(), c.packed.rgba()) << c.t;
}

struct TileCase
{
    int nx, ny;
    int tilesPerRow, tileRows;
    std::vector<std::array<int, 4>> ranges; // c0, r0, c1, r1 (ends exclusive)
};

TEST(FieldEntityTest, TilesShareOneSampleColumnAndRow)
{
    const TileCase cases[] = {
        {120, 60, 3, 2,
         {{0, 0, 50, 50}, {49, 0, 99, 50}, {98, 0, 120, 50}, {0, 49, 50, 60}, {49, 49, 99, 60}, {98, 49, 120, 60}}},
        {50, 50, 2, 2, {{0, 0, 50, 50}, {49, 0, 50, 50}, {0, 49, 50, 50}, {49, 49, 50, 50}}},
        {3, 2, 1, 1, {{0, 0, 3, 2}}},
        {0, 0, 0, 0, {}},
    };
    for (const TileCase& c : cases) {
        TextureTiler tiler;
        ASSERT_TRUE(tiler.BuildTiles(c.nx, c.ny, 50, 50));
        EXPECT_EQ(tiler.tilesPerRow(), c.tilesPerRow) << c.nx;
        EXPECT_EQ(tiler.tileRows(), c.tileRows) << c.nx;
        ASSERT_EQ(tiler.tiles().size(), c.ranges.size()) << c.nx;
        for (std::size_t i = 0; i < c.ranges.size(); ++i) {
            const auto& t = tiler.tiles()[i];
            EXPECT_EQ((std::array<int, 4>{t.c0, t.r0, t.c1, t.r1}), c.ranges[i]) << c.nx << " tile " << i;
            EXPECT_TRUE(t.geometry);
        }
    }
}

TEST(FieldEntityTest, FindTileAtSeamsAndOutOfRange)
{
    TextureTiler tiler;
    ASSERT_TRUE(tiler.BuildTiles(120, 60, 50, 50));
    const auto at = [](int column, int row) { return row * 120 + column; };
    struct Case
    {
        std::array<int, 3> triangle;
        int tile; // -1: none
        bool overlapMessage;
    };
    const Case cases[] = {
        {{at(48, 0), at(49, 0), at(49, 1)}, 0, false},    // column 49 still belongs to the first tile
        {{at(49, 0), at(50, 0), at(50, 1)}, 1, false},    // shared column starts the second tile
        {{at(97, 48), at(98, 48), at(98, 49)}, 1, false}, // both seams, tile before each
        {{at(98, 49), at(99, 49), at(99, 50)}, 5, false}, // last tile
        {{at(10, 0), at(60, 0), at(60, 1)}, -1, true},    // spans two tiles
        {{at(0, 10), at(0, 55), at(1, 55)}, -1, true},
        {{at(0, 59), at(1, 59), 120 * 60 + 1}, -1, false}, // beyond the last row
        {{-1, 0, 1}, -1, false},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        const TextureTiler::Tile* tile = tiler.FindTile(c.triangle);
        if (c.tile < 0)
            EXPECT_EQ(tile, nullptr) << c.triangle[0] << "," << c.triangle[1];
        else
            EXPECT_EQ(tile, &tiler.tiles()[std::size_t(c.tile)]) << c.triangle[0] << "," << c.triangle[1];
        EXPECT_EQ(log.contains("Cannot match tile overlaps"), c.overlapMessage) << c.triangle[0];
    }
}

// A 3 x 2 grid (1 m spacing) with two triangles per cell, as the SPL adapter sends it.
std::shared_ptr<FieldEntity> SmallField(int nx = 3, int ny = 2)
{
    auto field = std::make_shared<FieldEntity>("SPL");
    std::vector<int> u, v;
    for (int k = 0; k < nx * ny; ++k) {
        field->points_.push_back(Vec3(k % nx, k / nx, 0.0));
        u.push_back(k % nx);
        v.push_back(k / nx);
    }
    for (int r = 0; r + 1 < ny; ++r) {
        for (int c = 0; c + 1 < nx; ++c) {
            const int p = r * nx + c;
            field->triangles_.push_back({p, p + 1, p + nx + 1});
            field->triangles_.push_back({p + nx + 1, p + nx, p});
        }
    }
    field->SetTextureInfo(u, v, nx, ny);
    field->geometryDirty_ = true;
    return field;
}

QColor Grey(double value)
{
    const int g = qRound(value);
    return QColor(g, g, g);
}

TEST(FieldEntityTest, SplValuesFillTexelsAndTheColourMap)
{
    auto field = SmallField();
    field->setDirty(false);
    ASSERT_FALSE(field->dirty());
    int calls = 0;
    const auto colorOf = [&calls](double v) {
        ++calls;
        return Grey(v);
    };
    // Refused ranges change nothing, not even the dirty flag.
    for (const auto& range : {std::pair<double, double>{5, 5}, {6, 5}, {kNaN, 5}, {0, kInf}, {-1e308, 1e308}}) {
        field->SetSplValues({0, 1, 2, 3, 4, 5}, range.first, range.second, colorOf);
        EXPECT_FALSE(field->dirty()) << range.first << " " << range.second;
    }
    field->SetSplValues({0, 1, 2, 3, 4, 5}, 0, 1, nullptr);
    EXPECT_FALSE(field->dirty());
    EXPECT_EQ(calls, 0);

    // Range 0 .. 204.4: texel i of the map is the colour of i * 0.2.
    field->SetSplValues({0, 102.2, 204.4, kNaN, -5, 300}, 0, 204.4, colorOf);
    EXPECT_TRUE(field->dirty());
    EXPECT_TRUE(field->splCacheDirty_);
    EXPECT_EQ(calls, 1022);
    const QImage& map = field->colorMapImage();
    ASSERT_EQ(map.size(), QSize(1024, 1));
    EXPECT_EQ(map.pixelColor(1, 0), Grey(0.2));
    EXPECT_EQ(map.pixelColor(500, 0), Grey(100.0));
    EXPECT_EQ(map.pixelColor(1022, 0), Grey(204.4));
    EXPECT_EQ(map.pixelColor(0, 0), map.pixelColor(1, 0));
    EXPECT_EQ(map.pixelColor(1023, 0), map.pixelColor(1022, 0));
    const std::vector<QRgb> expected = {QColor(0, 96, 0, 0).rgba(), QColor(128, 0, 0, 0).rgba(),
                                        QColor(255, 159, 255, 255).rgba(), QColor(0, 96, 0, 0).rgba(),
                                        QColor(0, 96, 0, 0).rgba(), QColor(255, 159, 255, 255).rgba()};
    ASSERT_EQ(field->texels().size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(field->texels()[k].rgba(), expected[k]) << k;
}

TEST(FieldEntityTest, RebuildGivesEachCornerTheCentreOfItsSample)
{
    auto field = SmallField();
    field->SetSplValues(std::vector<double>(6, 1.0), 0, 2, Grey);
    ASSERT_TRUE(field->RebuildGeometry());
    ASSERT_EQ(field->geometries().size(), 1u);
    auto tile = std::dynamic_pointer_cast<opengl::GeometryGL>(field->geometries().front());
    ASSERT_TRUE(tile);
    // Four triangles, both windings: 24 vertices. The tile is 3 x 2 texels: column c has
    // s = (c + 0.5) / 3, row r has t = (r + 0.5) / 2.
    ASSERT_EQ(tile->vertexData_.size(), 24u * 12u);
    const float* first = tile->vertexData_.data();
    const float expectedST[3][2] = {{0.5f / 3, 0.25f}, {1.5f / 3, 0.25f}, {1.5f / 3, 0.75f}}; // points 0, 1, 4
    for (int corner = 0; corner < 3; ++corner) {
        EXPECT_FLOAT_EQ(first[corner * 12 + 10], expectedST[corner][0]) << corner;
        EXPECT_FLOAT_EQ(first[corner * 12 + 11], expectedST[corner][1]) << corner;
    }
    // The vertex colour (shown only untextured) is magenta.
    EXPECT_FLOAT_EQ(first[6], 1.0f);
    EXPECT_FLOAT_EQ(first[7], 0.0f);
    EXPECT_FLOAT_EQ(first[8], 1.0f);
    EXPECT_EQ(field->HitTest(math::Ray(Vec3(0.5, 0.5, 5), Vec3(0, 0, -1)), field, 50.0), nullptr);
    EXPECT_TRUE(field->boundingBox().IsEmpty());
}

TEST(FieldEntityTest, InvalidDataIsRefusedWithItsMessage)
{
    {
        // Index vectors one short: logged, the earlier grid size stays.
        auto field = SmallField();
        test::LogCapture log;
        field->SetTextureInfo({0, 1, 2, 0, 1}, {0, 0, 0, 1, 1}, 3, 2);
        field->SetTextureInfo({0}, {0}, -1, -1);
        EXPECT_TRUE(log.contains("FieldEntity called without enough texture data"));
        EXPECT_EQ(field->gridWidth(), 3);
        EXPECT_EQ(field->gridHeight(), 2);
    }
    {
        // A point count other than nx * ny: nothing is drawn, the rebuild succeeds.
        auto field = SmallField();
        field->points_.pop_back();
        field->SetSplValues(std::vector<double>(6, 1.0), 0, 2, Grey);
        test::LogCapture log;
        EXPECT_TRUE(field->RebuildGeometry());
        EXPECT_TRUE(log.contains("RebuildGeometry for FieldEntity has invalid data"));
        EXPECT_TRUE(field->geometries().empty());
    }
    {
        // A triangle out of range, and one spanning tiles: the rebuild fails and stays
        // failed only until the next paint, which keeps the partial geometry.
        auto field = SmallField(120, 2);
        field->triangles_.insert(field->triangles_.begin() + 1, {10, 60, 130});
        field->SetSplValues(std::vector<double>(240, 1.0), 0, 2, Grey);
        test::LogCapture log;
        field->setDirty(false);
        EXPECT_TRUE(field->dirty());
        EXPECT_TRUE(log.contains("Cannot match tile overlaps"));
        EXPECT_TRUE(log.contains("Cannot find triangle in Tiler lookup"));
        auto tile = std::dynamic_pointer_cast<opengl::GeometryGL>(field->geometries().front());
        EXPECT_EQ(tile->vertexData_.size(), 6u * 12u) << "the triangle before the bad one stays";
        field->setDirty(false);
        EXPECT_FALSE(field->dirty());

        auto outOfRange = SmallField();
        outOfRange->triangles_.push_back({0, 1, 6});
        outOfRange->SetSplValues(std::vector<double>(6, 1.0), 0, 2, Grey);
        EXPECT_FALSE(outOfRange->RebuildGeometry());
    }
}

} // namespace
} // namespace orvale::view
