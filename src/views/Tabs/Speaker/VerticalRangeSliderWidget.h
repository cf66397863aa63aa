#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>

#include <cstdint>

namespace orvale {

// A hand-painted vertical slider with two handles that select a sub-range [low, high]
// of the range [minimum, maximum]. Dragging the space outside the handles or turning
// the mouse wheel moves both handles together in whole units. Every value change emits
// valuesChanged first and then the handle's own signal; range changes emit
// rangeChanged last. Belongs to its Qt parent; UI thread only.
class VerticalRangeSliderWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VerticalRangeSliderWidget(QWidget* parent = nullptr);

    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double lowValue() const { return m_lowValue; }
    double highValue() const { return m_highValue; }

    // Handle rectangles (x 0, full handle size) of the lower and the upper handle, and
    // of a handle whose top is at y.
    QRect lowHandleRect() const;
    QRect topHandleRect() const;
    QRect handleRect(int y) const;
    // Height over which the handles' tops travel.
    int validHeight() const;
    // The track, centred in the widget over its whole height.
    QRect getBackgroundRect() const;

    QSize minimumSizeHint() const override;

signals:
    void lowValueChanged(double low);
    void highValueChanged(double high);
    void valuesChanged(double low, double high);
    void rangeChanged(double minimum, double maximum);
    void clicked();
    void doubleClicked();

public slots:
    // The value is limited to the range; it is not checked against the other handle.
    void setFirstValue(double value);
    void setSecondValue(double value);
    // Moves both handles by the increment, limited so that neither leaves the range.
    void shiftValues(double increment);
    // Ignored when it would put the minimum above the maximum (or is not a number);
    // handle values outside the new range are pulled in first.
    void setMinimum(double value);
    void setMaximum(double value);
    // No repaint: the caller sizes the widget before it is shown.
    void setHandleEdgeDimensions(int length, int height);
    void setSliderBarHeight(int value);

protected:
    // Top of the handle that shows the value.
    int handleTop(double value) const;
    void setHandleHoverStates(bool low, bool high);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

    int32_t m_margin = 1;
    double m_minimum = 0.0;
    double m_maximum = 100.0;
    double m_lowValue = 0.0;
    double m_highValue = 100.0;
    bool m_lowHovered = false;
    bool m_highHovered = false;
    bool m_lowGrabbed = false;
    bool m_highGrabbed = false;
    bool m_barGrabbed = false;
    // Pointer offset from the grabbed handle's centre, or the last pointer y of a bar drag.
    int32_t m_grabOffset = 0;
    QColor m_enabledColor = QColor(30, 144, 255);
    QColor m_disabledColor = QColor(Qt::darkGray);
    QColor m_rangeColor = QColor(30, 144, 255);
    int32_t m_handleLength = 30;
    int32_t m_handleHeight = 6;
    int32_t m_barWidth = 5;

private:
    // Stores a changed value and emits valuesChanged and the handle's own signal.
    void storeLowValue(double value);
    void storeHighValue(double value);
    double limited(double value) const;
};

} // namespace orvale
