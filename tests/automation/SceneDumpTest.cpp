// The scene dump of a view: the draw list in order with flags, placement and the
// vertices of the OpenGL pieces, in the compact reply form.
#include "automation/AutomationTestSupport.h"

#include "src/views/Render/Geometry.h"
#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/GridEntity.h"
#include "src/views/Render/QuadEntity.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace orvale::automation_test {
namespace {

// A drawn piece of another kind, like the painter overlays: never dumped.
class OverlayPiece : public view::Geometry
{
};

// An entity with hand-made pieces: one OpenGL piece per vertex list, and one overlay.
class ProbeEntity : public view::Entity
{
public:
    ProbeEntity(const std::string& name, std::initializer_list<std::vector<float>> pieces) : Entity(name)
    {
        m_geometries.push_back(std::make_shared<OverlayPiece>());
        for (const auto& vertices : pieces) {
            auto piece = std::make_shared<opengl::GeometryGL>();
            piece->vertexData_ = vertices;
            m_geometries.push_back(piece);
        }
    }
};

// A vertex record: position, normal, colour, texture.
std::vector<float> Vertex(float x, float y, float z, float r, float g, float b, float a)
{
    return {x, y, z, 0.0f, 0.0f, 1.0f, r, g, b, a, -1.0f, 0.0f};
}

std::vector<float> Join(std::initializer_list<std::vector<float>> parts)
{
    std::vector<float> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Turned by the angle about z (degrees, a quarter turn either way), then moved by (tx, ty, 0).
math::Mat4 Turned(int quarterTurns, double tx, double ty)
{
    const double c = quarterTurns == 0 ? 1.0 : 0.0;
    const double s = quarterTurns == 1 ? 1.0 : quarterTurns == -1 ? -1.0 : 0.0;
    return math::Mat4(c, -s, 0, tx, s, c, 0, ty, 0, 0, 1, 0, 0, 0, 0, 1);
}

using SceneDumpTest = AutomationFixture;

TEST_F(SceneDumpTest, AViewWithoutItemsListsItsBuiltInEntities)
{
    const QJsonArray entities = Parse(Text("getView3dObj", "openGLSideSpkr"))["entities"].toArray();
    ASSERT_EQ(entities.size(), 2);
    EXPECT_EQ(entities[0]["name"].toString(), QStringLiteral("Selection box"));
    EXPECT_EQ(entities[1]["name"].toString(), QStringLiteral("Background grid"));
    EXPECT_EQ(entities[1]["id"].toVariant().toULongLong(), sideSpkr->grid()->id());
    EXPECT_EQ(Text("getView3dObj", "openGLSideSpkrs"), NotFound("openGLSideSpkrs"));
}

TEST_F(SceneDumpTest, AnEntityIsDumpedMemberByMemberInNameOrder)
{
    // One vertex at local (1, 0, 0) on an entity turned a quarter turn and moved to (3, 4):
    // in the world it lies at (3, 5, 0). Blue 0.5 is 127.5, truncated to 127 (7f).
    auto probe = std::make_shared<ProbeEntity>("Probe", std::initializer_list<std::vector<float>>{
                                                            Vertex(1, 0, 0, 1, 0, 0.5f, 1)});
    probe->setTransform(Turned(1, 3, 4));
    probe->setLocked(true);
    plan->addEntity(probe);

    const QString expected =
        QStringLiteral("{\"geos\":[{\"vertexBufferId\":0,\"vertices\":[{\"col\":{\"a\":1,\"b\":0.5,\"g\":0,"
                       "\"hex\":\"#ff07f\",\"hexa\":\"#ff07fff\",\"ia\":255,\"ib\":127,\"ig\":0,\"ir\":255,\"r\":1},"
                       "\"localpos\":{\"x\":1,\"y\":0,\"z\":0},\"norm\":{\"x\":0,\"y\":0,\"z\":1},"
                       "\"worldpos\":{\"x\":3,\"y\":5,\"z\":0}}]}],\"id\":%1,\"locked\":true,\"name\":\"Probe\","
                       "\"pos\":{\"x\":3,\"y\":4,\"z\":0},\"selected\":false,\"transparent\":true,\"visible\":true,"
                       "\"yaw\":90}")
            .arg(probe->id());
    const QString reply = Text("getView3dObj", "openGLPlan");
    const QString prefix = QStringLiteral("{\"entities\":[");
    ASSERT_TRUE(reply.startsWith(prefix)) << reply.left(200).toStdString();
    // The probe comes third, after the built-in entities, and last.
    const int at = reply.indexOf(QStringLiteral("{\"geos\":[{\"vertexBufferId\":0,\"vertices\":[{\"col\":{\"a\":1,\"b\":0.5"));
    ASSERT_GT(at, 0);
    EXPECT_EQ(reply.mid(at), expected + QStringLiteral("]}"));
    EXPECT_EQ(Parse(reply)["entities"].toArray().size(), 3);
}

TEST_F(SceneDumpTest, ColoursPlacementAndHeadingFollowTheStoredValues)
{
    auto pieces = std::initializer_list<std::vector<float>>{
        Join({Vertex(0, 0, 0, 1, 1, 1, 1), Vertex(0, 1, 0, 0, 0, 0, 1), Vertex(2, 0, 1, 1, 0, 0.0216f, 1),
              Vertex(0, 0, 0, 0.1f, 0, 0, 0)}),
        {},                                                  // no vertices
        {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, -1, 0, 9, 9, 9}, // one whole vertex and a remainder
    };
    auto straight = std::make_shared<ProbeEntity>("Straight", pieces);
    auto left = std::make_shared<ProbeEntity>("Left", pieces);
    left->setTransform(Turned(1, -2, 5));
    auto right = std::make_shared<ProbeEntity>("Right", pieces);
    right->setTransform(Turned(-1, 0, 0));
    right->setTransparent(false);
    right->setSelected(true);
    right->setVisible(false);
    for (const auto& e : {straight, left, right})
        side->addEntity(e);

    const QJsonArray entities = Parse(Text("getView3dObj", "openGLSide"))["entities"].toArray();
    ASSERT_EQ(entities.size(), 5);

    struct Row
    {
        std::shared_ptr<ProbeEntity> entity;
        double x, y, yaw;
        bool transparent, selected, visible;
    };
    const std::vector<Row> rows = {
        {straight, 0, 0, 0, true, false, true},
        {left, -2, 5, 90, true, false, true},
        {right, 0, 0, -90, false, true, false},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const QJsonObject e = entities[int(i) + 2].toObject();
        SCOPED_TRACE(row.entity->name());
        EXPECT_EQ(e["id"].toVariant().toULongLong(), row.entity->id());
        EXPECT_EQ(e["name"].toString().toStdString(), row.entity->name());
        EXPECT_EQ(e["pos"].toObject(), (QJsonObject{{"x", row.x}, {"y", row.y}, {"z", 0.0}}));
        EXPECT_DOUBLE_EQ(e["yaw"].toDouble(), row.yaw);
        EXPECT_EQ(e["transparent"].toBool(), row.transparent);
        EXPECT_EQ(e["selected"].toBool(), row.selected);
        EXPECT_EQ(e["visible"].toBool(), row.visible);
        EXPECT_FALSE(e.contains("listenerHeight"));
        EXPECT_FALSE(e.contains("listenerHeightEnabled"));
        EXPECT_FALSE(e.contains("muted"));

        // The overlay piece is left out; the empty piece has no vertices; a remainder of
        // fewer than 12 floats is ignored.
        const QJsonArray geos = e["geos"].toArray();
        ASSERT_EQ(geos.size(), 3);
        EXPECT_TRUE(geos[1]["vertices"].toArray().isEmpty());
        EXPECT_EQ(geos[2]["vertices"].toArray().size(), 1);

        const QJsonArray vertices = geos[0]["vertices"].toArray();
        ASSERT_EQ(vertices.size(), 4);
        // White, black, red 255 green 0 blue 5, and a transparent 0.1 red.
        const std::vector<std::pair<QString, QString>> hexes = {
            {"#ffffff", "#ffffffff"}, {"#000", "#000ff"}, {"#ff05", "#ff05ff"}, {"#1900", "#19000"}};
        for (int v = 0; v < 4; ++v) {
            const QJsonObject col = vertices[v]["col"].toObject();
            EXPECT_EQ(col["hex"].toString(), hexes[v].first) << v;
            EXPECT_EQ(col["hexa"].toString(), hexes[v].second) << v;
        }
        const QJsonObject faint = vertices[3]["col"].toObject();
        EXPECT_EQ(faint["r"].toDouble(), 0.10000000149011612);
        EXPECT_EQ(faint["ir"].toInt(), 25);
        EXPECT_EQ(faint["ia"].toInt(), 0);

        // World positions: the local point turned and moved by the entity's placement.
        const QJsonObject third = vertices[2].toObject();
        EXPECT_EQ(third["localpos"].toObject(), (QJsonObject{{"x", 2}, {"y", 0}, {"z", 1}}));
        const QJsonObject world = third["worldpos"].toObject();
        const double turn = row.yaw == 90 ? 1 : row.yaw == -90 ? -1 : 0;
        const double wx = row.x + (turn == 0 ? 2 : 0);
        const double wy = row.y + 2 * turn;
        EXPECT_EQ(world, (QJsonObject{{"x", wx}, {"y", wy}, {"z", 1}}));
    }
}

TEST_F(SceneDumpTest, ASurfaceAddsItsListenerHeightAndShowsItsCornersInTheWorld)
{
    auto surface = std::make_shared<view::QuadEntity>("Stalls", math::Vec3(0, 0, 0), math::Vec3(4, 0, 0),
                                                      math::Vec3(4, 3, 0), math::Vec3(0, 3, 0), 1.7, 0.0,
                                                      QColor(0, 128, 255));
    surface->setTransform(math::Mat4::Translation(10, 20, 2));
    ASSERT_TRUE(surface->RebuildGeometry());
    plan->addEntity(surface);
    const bool dirtyBefore = surface->dirty();

    const QJsonArray entities = Parse(Text("getView3dObj", "openGLPlan"))["entities"].toArray();
    ASSERT_EQ(entities.size(), 3);
    const QJsonObject e = entities[2].toObject();
    EXPECT_EQ(e["name"].toString(), QStringLiteral("Stalls"));
    EXPECT_DOUBLE_EQ(e["listenerHeight"].toDouble(), 1.7);
    EXPECT_TRUE(e["listenerHeightEnabled"].toBool());
    EXPECT_EQ(e["pos"].toObject(), (QJsonObject{{"x", 10}, {"y", 20}, {"z", 2}}));

    // Every corner of the surface appears among the world positions, and no vertex lies
    // outside the surface's world rectangle (drawn at its own height).
    std::vector<bool> cornerSeen(4, false);
    const double corners[4][2] = {{10, 20}, {14, 20}, {14, 23}, {10, 23}};
    int vertexCount = 0;
    for (const QJsonValue geo : e["geos"].toArray()) {
        EXPECT_EQ(geo["vertexBufferId"].toInt(), 0); // never drawn
        for (const QJsonValue vertex : geo["vertices"].toArray()) {
            ++vertexCount;
            const QJsonObject w = vertex["worldpos"].toObject();
            const QJsonObject l = vertex["localpos"].toObject();
            EXPECT_NEAR(w["x"].toDouble() - l["x"].toDouble(), 10.0, 1e-6);
            EXPECT_NEAR(w["y"].toDouble() - l["y"].toDouble(), 20.0, 1e-6);
            EXPECT_GE(w["x"].toDouble(), 10.0 - 1.0);
            EXPECT_LE(w["x"].toDouble(), 14.0 + 1.0);
            for (int c = 0; c < 4; ++c)
                if (std::abs(w["x"].toDouble() - corners[c][0]) < 1e-6 &&
                    std::abs(w["y"].toDouble() - corners[c][1]) < 1e-6)
                    cornerSeen[c] = true;
        }
    }
    EXPECT_GT(vertexCount, 0);
    EXPECT_EQ(cornerSeen, std::vector<bool>(4, true));
    // The dump changed nothing.
    EXPECT_EQ(surface->dirty(), dirtyBefore);
    EXPECT_TRUE(surface->needsRedraw(plan->id()));
}

} // namespace
} // namespace orvale::automation_test
