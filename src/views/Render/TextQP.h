#pragma once

#include "src/views/Render/GeometryQP.h"

#include <QColor>
#include <QSize>
#include <QString>

#include <vector>

namespace orvale::qpainter {

// A list of text labels painted with QPainter, such as the grid's axis labels. The
// owner sets the font, size, opacity, colour and box settings and then adds labels,
// each of which keeps the settings current when it was added. Ownership and thread as
// GeometryQP.
class TextQP : public GeometryQP
{
public:
    struct TextItem
    {
        QString fontFamily;
        QString text;
        double pointSize = 0.0;
        double opacity = 0.0;
        QColor color;
        // Left end of the baseline in widget pixels.
        int x = 0;
        int y = 0;
        bool boxed = false;
    };

    ~TextQP() override = default;

    // Size of the text in the font (family, int(pointSize)): the advance width and the
    // line height, or with tight the size of the tight bounding rectangle.
    static QSize GetTextSize(const QString& fontFamily, double pointSize, const QString& text, bool tight);

    void AddText(int x, int y, const QString& text);
    // Paints the labels in order; a boxed label first gets an outline in the colour
    // opposite to its own. The last label's pen, font and opacity stay on the painter.
    void Draw(QPainter& painter) override;

    QString fontFamily = QStringLiteral("Arial");
    double fontSize = 20.0;
    double opacity = 0.7;
    QColor color = QColor(255, 0, 255);
    bool boxed = false;
    std::vector<TextItem> items;
};

} // namespace orvale::qpainter
