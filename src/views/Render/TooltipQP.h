#pragma once

#include "src/views/Render/GeometryQP.h"

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

namespace orvale::qpainter {

// A multi-line text box with a background and an outline, painted on top of the scene,
// such as the coordinate tooltip of the surface handles. Lines are separated by line
// feeds and left-aligned at pos. With keepMaxWidth on, the reported width never
// shrinks. Ownership and thread as GeometryQP.
class TooltipQP : public GeometryQP
{
public:
    ~TooltipQP() override = default;

    void SetPos(int x, int y);
    // Stores the text and moves the tooltip into the pass on top of the scene.
    void SetText(const QString& text);
    void SetTheme(const QString& fontFamily, int pointSize, QColor textColor, QColor backgroundColor);
    void KeepMaxWidth(bool keep, int width);
    // The text block: the widest line's tight width and the sum of the lines' tight
    // heights. Not const: it may raise maxWidth.
    QSize size();
    // The box reaches 3 pixels beyond the text on the left, top and right, and below the
    // text one pixel per line plus 4.
    void Draw(QPainter& painter) override;

    QString fontFamily = QStringLiteral("Arial");
    QString text;
    double fontSize = 20.0;
    QColor textColor = QColor(255, 0, 255);
    QColor backgroundColor;
    QPoint pos;
    bool keepMaxWidth = false;
    int maxWidth = 0;

private:
    QStringList Lines() const;
};

} // namespace orvale::qpainter
