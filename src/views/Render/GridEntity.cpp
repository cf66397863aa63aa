/*
 * Lays out and builds a measured grid behind a 3D scene in two stages. Refresh reads the widget
 * size, scale and camera, measures the texts, and stores corners, steps, line counts and a
 * finished text overlay. RebuildGeometry turns that stored layout into GL lines and triangles
 * without looking at the viewport. The setters only store values and mark the grid dirty, so a
 * change of units, titles or text colour needs a Refresh before it shows. Both stages walk the
 * grid lines through ForEachGridPoint with the same offsets, which keeps labels and lines
 * together.
 */
#include "src/views/Render/GridEntity.h"

#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/Viewport.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace orvale::view {

QColor GridEntity::originColor_ = QColor(QStringLiteral("#D9A400"));

namespace {

constexpr double kFoot = 0.3048;
constexpr double kLineWidth = 0.75;
constexpr double kGridDepth = 2500.0;
// Larger than kGridDepth, so the frame ends up at depth 2500 - 6000 = -3500 along the camera's
// forward axis, well in front of the grid.
constexpr double kFrameDepth = 6000.0;
constexpr int kMaxGridLines = 10000;
// Stands in for the widest expected value label: its width sets the left margin and the least
// distance between vertical lines.
const QString kSampleLabel = QStringLiteral("-10000.0");
const QString kHeightSample = QStringLiteral("1.2345");

QSize TextSize(const QString& family, double pointSize, const QString& text)
{
    return qpainter::TextQP::GetTextSize(family, pointSize, text, false);
}

// A zero direction stays zero instead of being normalised, so a collapsed rectangle gives
// coinciding points.
math::Vec3 UnitOrZero(const math::Vec3& v)
{
    return math::IsZero(v.LengthSquared()) ? math::Vec3() : v.Normalized();
}

} // namespace

GridEntity::GridEntity(const std::string& name, const std::string& fontFamily, double labelPointSize,
                       double secondPointSize)
    : Entity(name)
    , m_fontFamily(QString::fromLatin1(fontFamily.c_str()))
    , m_labelPointSize(labelPointSize)
    , m_secondPointSize(secondPointSize)
{
}

GridEntity::~GridEntity() = default;

void GridEntity::SetMetric(bool metric)
{
    if (metric == m_metric)
        return;
    m_metric = metric;
    MarkDirty();
}

// Line and frame colours are read at the next rebuild, while the text colour is copied into the
// overlay by Refresh.
void GridEntity::SetColors(QColor lineColour, QColor textColour, QColor frameColour)
{
    if (lineColour == m_lineColour && textColour == m_textColour && frameColour == m_frameColour)
        return;
    m_lineColour = lineColour;
    m_textColour = textColour;
    m_frameColour = frameColour;
    MarkDirty();
}

void GridEntity::SetLabels(const std::string& horizontal, const std::string& vertical, const std::string& title)
{
    // The padding spaces count in the measured width, and so in the right margin that Refresh
    // derives from this title.
    m_horizontalTitle = QStringLiteral(" ") + QString::fromStdString(horizontal) + QStringLiteral(" ");
    m_verticalTitle = QStringLiteral(" ") + QString::fromStdString(vertical) + QStringLiteral(" ");
    m_viewTitle = QString::fromStdString(title);
    MarkDirty();
}

double GridEntity::ChooseStep(double minimum)
{
    static constexpr double kSteps[] = {0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};
    for (double step : kSteps) {
        if (step >= minimum)
            return step;
    }
    // NaN fails every comparison above and would also skip the doubling loop, so it gets the
    // smallest step.
    if (!(minimum > 1000.0)) // NaN
        return kSteps[0];
    double step = 2000.0;
    // A minimum of 3000 gives 4000; an infinite minimum ends the loop once the step itself
    // overflows to infinity.
    while (step < minimum && std::isfinite(step))
        step *= 2.0;
    return step;
}

QString GridEntity::FormatGridValue(bool metric, double value, double step)
{
    if (!metric) {
        value /= kFoot;
        step /= kFoot;
    }
    // The cast to float drops the tiny residue that dividing by kFoot can leave, so a step of 5
    // feet still counts as whole. A step of 0.5 rounds to 1, differs from it, and gets one
    // decimal.
    const double rounded = std::round(static_cast<float>(step)); // halves away from zero
    const int decimals = math::IsZero(step - rounded) ? 0 : 1;
    QString text = QString::number(value, 'f', decimals);
    // A value that rounds to zero is written without a sign.
    if (text.startsWith(QLatin1Char('-')) && text.midRef(1).toDouble() == 0.0)
        text.remove(0, 1);
    return text;
}

void GridEntity::ForEachGridPoint(const math::Vec3& to, const math::Vec3& from, int count,
                                  const std::function<void(const math::Vec3&)>& callback, double firstOffset,
                                  double step)
{
    // The unsigned comparison also rejects negative counts, including the -1 that lineCount
    // returns for an unusable range. A count of 0 is valid and gives one point.
    if (static_cast<unsigned>(count) > static_cast<unsigned>(kMaxGridLines))
        return;
    const math::Vec3 d = UnitOrZero(to - from);
    for (int k = 0; k <= count; ++k)
        callback(from + d * (firstOffset + k * step));
}

// An empty widget leaves the previous layout untouched. Otherwise the order matters: margins come
// from the text sizes, corners from the margins, steps and counts from the corners, and the labels
// need all of them.
void GridEntity::Refresh(Viewport& viewport)
{
    const int W = viewport.width();
    const int H = viewport.height();
    if (W <= 0 || H <= 0)
        return;
    const Camera& camera = viewport.camera();
    const math::Vec3 right = camera.worldRight();
    const math::Vec3 up = camera.worldUp();
    const math::Vec3 forward = camera.worldForward();

    // The floor keeps the divisions by this scale finite here and in RebuildGeometry.
    m_pixelsPerMeter = std::max(viewport.pixelsPerMeter(), 0.001);

    const QSize s1 = TextSize(m_fontFamily, m_labelPointSize, m_horizontalTitle);
    const QSize s2 = TextSize(m_fontFamily, m_labelPointSize, m_verticalTitle);
    const QSize s3 = TextSize(m_fontFamily, m_labelPointSize, m_viewTitle);
    const QSize sS = TextSize(m_fontFamily, m_labelPointSize, kSampleLabel);

    m_leftMargin = sS.width() + 11;
    m_topMargin = s3.height() + 8;
    m_rightMargin = s1.width() + 6;
    m_bottomMargin = sS.height() + 6;

    // Expresses a pixel in camera-plane metres: x along the right axis, y along the up axis.
    // Corners run c0 top left, c1 top right, c2 bottom right, c3 bottom left, so c0.y is normally
    // greater than c3.y.
    const auto screenPlane = [&](int x, int y) {
        const math::Vec3 o = viewport.ScreenCoordToRay(x, y).Origin();
        return math::Vec3(o.Dot(right), o.Dot(up), 0.0);
    };
    math::Vec3 c0 = screenPlane(m_leftMargin, m_topMargin);
    math::Vec3 c1 = screenPlane(W - 1 - m_rightMargin, m_topMargin);
    math::Vec3 c2 = screenPlane(W - 1 - m_rightMargin, H - 1 - m_bottomMargin);
    math::Vec3 c3 = screenPlane(m_leftMargin, H - 1 - m_bottomMargin);

    // Keep the rectangle at least one pixel high and wide.
    const double p = 1.0 / m_pixelsPerMeter;
    if (c3.y >= c0.y - p) {
        c2.y = c1.y - p;
        c3.y = c0.y - p;
    }
    if (c0.x >= c1.x - p) {
        c2.x = c3.x - p;
        c1.x = c0.x - p;
    }

    // Lines at least one sample label apart (1.2 label heights vertically).
    const math::Vec3 a = viewport.ScreenCoordToRay(0, 0).Origin();
    const math::Vec3 b = viewport.ScreenCoordToRay(sS.width(), sS.height()).Origin();
    double minH = b.Dot(right) - a.Dot(right);
    // Screen y grows downwards while the up coordinate falls, hence the minus sign.
    double minV = -1.2 * (b.Dot(up) - a.Dot(up));
    // The step is chosen in feet and converted back to metres, so imperial lines fall on round
    // feet while the layout stays metric.
    if (!m_metric) {
        minH /= kFoot;
        minV /= kFoot;
    }
    m_hStep = ChooseStep(minH);
    m_vStep = ChooseStep(minV);
    if (!m_metric) {
        m_hStep *= kFoot;
        m_vStep *= kFoot;
    }

    // The first line is the first multiple of the step strictly beyond the corner.
    const auto firstOffset = [](double corner, double step) {
        // The second fmod brings negative corners into 0..s. With corner -3 and step 2, q is 1 and
        // the offset 1, so the first line is at -2. A corner exactly on a multiple gives q = 0 and
        // a full step.
        const double s = std::fabs(step);
        const double q = std::fmod(std::fmod(corner, s) + s, s);
        return step - q;
    };
    const auto lineCount = [](double from, double to, double first, double step) {
        // Counts the steps after the first line, not the lines: from -3 to 5 with offset 1 and
        // step 2 it is trunc(3.5) = 3, for lines at -2, 0, 2 and 4. The range test comes before
        // the cast, since converting an out-of-range double to int is undefined.
        const double n = std::trunc((to - (from + first)) / step);
        // Out-of-range counts draw nothing (see ForEachGridPoint).
        return std::isfinite(n) && std::fabs(n) <= 2.0 * kMaxGridLines ? static_cast<int>(n) : -1;
    };
    m_hFirst = firstOffset(c0.x, m_hStep);
    m_hCount = lineCount(c0.x, c1.x, m_hFirst, m_hStep);
    m_vFirst = firstOffset(c3.y, m_vStep);
    m_vCount = lineCount(c3.y, c0.y, m_vFirst, m_vStep);

    const int hL = TextSize(m_fontFamily, m_labelPointSize, kHeightSample).height();
    const double hLMetres = hL / m_pixelsPerMeter;
    const double rectHeight = std::fabs(c3.y - c0.y);

    // Goes back from plane coordinates to world space at the grid's depth. A dot product with
    // right or up recovers the coordinate, which is how the labels below get their values.
    const auto toWorld = [&](const math::Vec3& c) { return right * c.x + up * c.y + forward * kGridDepth; };
    m_c0 = toWorld(c0);
    m_c1 = toWorld(c1);
    m_c2 = toWorld(c2);
    m_c3 = toWorld(c3);
    // One metre nearer along the forward axis than the grid, so the marker is not at the same
    // depth as the lines.
    m_originCentre = forward * (kGridDepth - 1.0);
    m_frameOffset = forward * -kFrameDepth;

    auto text = std::make_shared<qpainter::TextQP>();
    // Painted on top of the GL scene, because the frame bands would otherwise cover the labels in
    // the margins.
    text->overlay = 1;
    text->fontFamily = m_fontFamily;
    text->fontSize = m_labelPointSize;
    text->color = m_textColour;
    text->opacity = 1.0;
    text->boxed = false;
    text->AddText(W - s1.width() - 4, H - sS.height() - 7, m_horizontalTitle);
    text->AddText(sS.width() + 11 - s2.width() / 2, s3.height() + 3, m_verticalTitle);
    text->AddText(sS.width() + s2.width() + 31, s3.height() + 3, m_viewTitle);
    // Bottom labels are left out when the widget is too low to hold about two label heights.
    if ((H - 4) - 2.1 * hL > 0) {
        ForEachGridPoint(
            m_c1, m_c0, m_hCount,
            [&](const math::Vec3& point) {
                const QString label = FormatGridValue(m_metric, point.Dot(right), m_hStep);
                const int w = TextSize(m_fontFamily, m_labelPointSize, label).width();
                text->AddText(viewport.WorldToScreen(point).x() - w / 2, H - 4, label);
            },
            m_hFirst, m_hStep);
    }
    if (rectHeight > hLMetres) {
        ForEachGridPoint(
            m_c0, m_c3, m_vCount,
            [&](const math::Vec3& point) {
                const QString label = FormatGridValue(m_metric, point.Dot(up), m_vStep);
                const QSize size = TextSize(m_fontFamily, m_labelPointSize, label);
                // Subtracting the label's own width lines the values up at a common right edge, 8
                // pixels short of the left margin.
                text->AddText(sS.width() + 3 - size.width(), viewport.WorldToScreen(point).y() + size.height() / 2,
                              label);
            },
            m_vFirst, m_vStep);
    }
    m_text = text;

    m_gridRect = QRect(viewport.WorldToScreen(m_c0), viewport.WorldToScreen(m_c2));
    m_refreshed = true;
    MarkDirty();
}

// Uses only what Refresh stored, and returns false with the old geometry untouched until a Refresh
// has succeeded.
bool GridEntity::RebuildGeometry()
{
    if (!m_refreshed)
        return false;
    ClearGeometries();

    auto lines = std::make_shared<opengl::GeometryGL>();
    m_geometries.push_back(lines);
    const math::Vec3 zero;
    // Pushes the outline 20 metres further along the frame offset than the masking bands, so they
    // cannot hide it.
    const math::Vec3 o = m_frameOffset.Normalized() * (20.0 + m_frameOffset.Length());
    lines->addLine(m_c0 + o, m_c1 + o, m_lineColour, kLineWidth, zero);
    lines->addLine(m_c1 + o, m_c2 + o, m_lineColour, kLineWidth, zero);
    lines->addLine(m_c2 + o, m_c3 + o, m_lineColour, kLineWidth, zero);
    lines->addLine(m_c3 + o, m_c0 + o, m_lineColour, kLineWidth, zero);
    // Inner lines span the whole rectangle and stay at the grid's depth without the frame offset,
    // so nearer scene objects can cover them.
    const math::Vec3 down = m_c3 - m_c0;
    const math::Vec3 across = m_c1 - m_c0;
    ForEachGridPoint(
        m_c1, m_c0, m_hCount,
        [&](const math::Vec3& point) { lines->addLine(point, point + down, m_lineColour, kLineWidth, zero); },
        m_hFirst, m_hStep);
    ForEachGridPoint(
        m_c0, m_c3, m_vCount,
        [&](const math::Vec3& point) { lines->addLine(point, point + across, m_lineColour, kLineWidth, zero); },
        m_vFirst, m_vStep);

    // A geometry holds one primitive mode, so the filled shapes cannot share the object with the
    // lines.
    auto triangles = std::make_shared<opengl::GeometryGL>();
    m_geometries.push_back(triangles);
    // Three pixels in metres, for example 0.06 at 50 pixels per metre. Discs in the three
    // coordinate planes keep the marker visible from any camera direction.
    const double r = 3.0 / m_pixelsPerMeter;
    const math::Vec3 ax(r, 0, 0), ay(0, r, 0), az(0, 0, r);
    triangles->addEllipse(m_originCentre, ax, ay, originColor_, 13);
    triangles->addEllipse(m_originCentre, ay, az, originColor_, 13);
    triangles->addEllipse(m_originCentre, az, ax, originColor_, 13);

    // E points right and N up on screen, each 10000 metres long, so the four bands reach far past
    // the rectangle. The top and bottom bands run the full width, and the side bands overlap them
    // at the corners.
    const math::Vec3 E = UnitOrZero(m_c2 - m_c3) * 10000.0;
    const math::Vec3 N = UnitOrZero(m_c0 - m_c3) * 10000.0;
    const math::Vec3& F = m_frameOffset;
    const auto band = [&](const math::Vec3& a, const math::Vec3& b, const math::Vec3& c, const math::Vec3& d) {
        triangles->addQuad(a + F, b + F, c + F, d + F, m_frameColour, false);
    };
    band(m_c0 - E, m_c1 + E, m_c1 + E + N, m_c0 - E + N);
    band(m_c3 - E, m_c3 - E - N, m_c2 + E - N, m_c2 + E);
    band(m_c1 + E + N, m_c1 + N, m_c2 - N, m_c2 + E - N);
    band(m_c0 + N, m_c0 - E + N, m_c3 - E - N, m_c3 - N);

    if (m_text)
        m_geometries.push_back(m_text);
    return true;
}

// Covers the grid rectangle at its own depth; the frame bands, the origin marker and the texts are
// not included.
math::BBox GridEntity::boundingBox() const
{
    if (!m_refreshed)
        return math::BBox();
    return BoundsOf({m_c0, m_c1, m_c2, m_c3});
}

} // namespace orvale::view
