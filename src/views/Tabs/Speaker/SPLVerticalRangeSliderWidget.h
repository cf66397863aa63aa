#pragma once

#include "src/views/Tabs/Speaker/VerticalRangeSliderWidget.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>
#include <vector>

class QPainter;

namespace orvale {

// The SPL colour bar beside the SPL settings panel: a two-handle range slider whose
// track shows the SPL colour scale as a vertical gradient (maximum at the top), with
// nine value labels. The colour function comes from the SPL settings panel; without
// one the gradient is magenta. Belongs to its Qt parent; UI thread only.
class SPLVerticalRangeSliderWidget : public VerticalRangeSliderWidget
{
    Q_OBJECT

public:
    // One value label: drawn in white instead of black when light is set.
    struct Label
    {
        bool light = false;
        double y = 0.0;
        double value = 0.0;
        QString text;
    };

    explicit SPLVerticalRangeSliderWidget(QWidget* parent = nullptr);

    // Pixel row of a level (the scale ends 10 pixels above the widget's bottom margin)
    // and the level of a pixel row.
    double SPLToHeight(double spl) const;
    double HeightToSPL(double y) const;
    // Nine labels from the maximum downwards, an eighth of the range (whole dB) apart.
    void MakeLabels();
    const std::vector<Label>& labels() const { return m_labels; }

    // Not repainted here: the caller repaints when it is done.
    void setColorFunction(std::function<QColor(double)> colorFunction);
    const std::function<QColor(double)>& colorFunction() const { return m_colorFunction; }
    void setLabelFont(const QFont& font);
    const QFont& labelFont() const { return m_labelFont; }

protected:
    void DrawBackgroundGradient(QPainter* painter);
    void paintEvent(QPaintEvent* event) override;

private:
    int scaleTop() const;
    int scaleBottom() const;

    QFont m_labelFont;
    std::vector<Label> m_labels;
    std::function<QColor(double)> m_colorFunction;
};

} // namespace orvale
