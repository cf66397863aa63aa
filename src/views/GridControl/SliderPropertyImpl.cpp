/*
 * Combines two step buttons and a slider into one integer editor. The slider holds the only copy
 * of the value: button clicks, bound values and test input all end in its setValue, which clamps
 * to the range, and its valueChanged signal is the one place where a change is reported. Focus
 * signals of the three children are routed into the editor's own focus handlers. Call configure
 * before setting values, because until then Qt's default range of 0 to 99 clamps them.
 */
#include "src/views/GridControl/SliderPropertyImpl.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/views/GridControl/AppStyleFormatter.h"
#include "src/views/GridControl/MyPropertyButton.h"
#include "src/views/GridControl/MySlider.h"

#include <QHBoxLayout>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace orvale {

namespace {

const char* const SourceFile = "../../src/views/GridControl/SliderPropertyImpl";

// Both buttons share this style and differ only in font size, which suits the different widths of
// the two signs.
QString ButtonStyle(const QString& fontSize)
{
    return AppStyleFormatter::create(QString(), {{QStringLiteral("border"), QStringLiteral("none")},
                                                 {QStringLiteral("font-size"), fontSize},
                                                 {QStringLiteral("font-weight"), QStringLiteral("bold")}});
}

} // namespace

SliderPropertyImpl::SliderPropertyImpl(QString const& name)
    : QWidget(nullptr), IBindablePropertyImpl(BindablePropertyType::Slider)
{
    // Children of the editor from the start, so that a refused construction frees them.
    m_subtractButton = new MyPropertyButton(this);
    m_slider = new MySlider(this);
    m_addButton = new MyPropertyButton(this);
    CheckTextEmpty(name);
    CheckAlloc(m_subtractButton);
    CheckAlloc(m_slider);
    setObjectName(name);
    setBoundName(name);
    // Child names are derived from the editor's name, so "Spl_Res" gives "Spl_ResSubtractButton",
    // "Spl_ResSlider" and "Spl_ResAddButton". Code that looks the children up by name depends on
    // these suffixes.
    m_subtractButton->setObjectName(name + QStringLiteral("SubtractButton"));
    m_slider->setObjectName(name + QStringLiteral("Slider"));
    m_addButton->setObjectName(name + QStringLiteral("AddButton"));
    auto* layout = new QHBoxLayout(this);
    CheckAlloc(layout);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    setSizePolicy(QSizePolicy());

    m_subtractButton->setText(QStringLiteral("-"));
    // A fixed size replaces the minimum height of 30 that MyPropertyButton sets for itself.
    m_subtractButton->setFixedSize(16, 11);
    m_subtractButton->setStyleSheet(ButtonStyle(QStringLiteral("24px")));
    m_slider->setOrientation(Qt::Horizontal);
    m_slider->setTracking(true);
    m_slider->setFixedHeight(16);
    m_addButton->setText(QStringLiteral("+"));
    m_addButton->setFixedSize(16, 10);
    m_addButton->setStyleSheet(ButtonStyle(QStringLiteral("22px")));

    layout->addWidget(m_subtractButton);
    layout->addWidget(m_slider);
    layout->addWidget(m_addButton);
    // Two buttons of 16 pixels and two gaps of 1 leave 110 - 34 = 76 pixels for the slider.
    setFixedWidth(110);
    m_savedFocusPolicy = m_addButton->focusPolicy();

    for (MyPropertyButton* button : {m_subtractButton, m_addButton}) {
        // The null event marks a focus change of a child: the handler then reports it but skips
        // the QWidget call, which needs a real event. Moving from one child to another reports a
        // loss and then a gain.
        connect(button, &MyPropertyButton::focusGained, this, [this] { focusInEvent(nullptr); });
        connect(button, &MyPropertyButton::focusLost, this, [this] { focusOutEvent(nullptr); });
    }
    connect(m_slider, &MySlider::focusGained, this, [this] { focusInEvent(nullptr); });
    connect(m_slider, &MySlider::focusLost, this, [this] { focusOutEvent(nullptr); });
    // At the minimum setValue clamps back to the same value, valueChanged is not emitted and
    // nothing is reported.
    connect(m_subtractButton, &QAbstractButton::clicked, this, [this] { m_slider->setValue(m_slider->value() - 1); });
    connect(m_slider, &QAbstractSlider::valueChanged, this,
            [this] { firePropertyEventListener(BoundPropertyEvent::ValueChanged, QVariant()); });
    connect(m_addButton, &QAbstractButton::clicked, this, [this] { m_slider->setValue(m_slider->value() + 1); });
    m_slider->setFocusPolicy(Qt::NoFocus);
}

SliderPropertyImpl::~SliderPropertyImpl() = default;

// The bounds may be applied one after the other because Qt moves the opposite bound when they
// would cross. From 0 to 99, configure(100, 200) first gives 100 to 100 and then 100 to 200. A
// current value outside the new range is clamped, which emits valueChanged.
void SliderPropertyImpl::configure(int min, int max)
{
    if (min >= max) {
        const std::logic_error error("min is greater than or equal to max");
        DuskwingLogger::instance()->logStdEx(error, SourceFile, "configure", __LINE__);
        throw error;
    }
    m_slider->setMinimum(min);
    m_slider->setMaximum(max);
}

// Accepts whatever reads as a decimal integer, so 12 and "12" both pass, while 3.5, true and an
// empty value are logged and refused with the slider unchanged. An integer outside the range is
// clamped and still returns true: 25 in a range of 0 to 10 sets 10.
bool SliderPropertyImpl::onSetBoundValue(QVariant const& value)
{
    bool isInteger = false;
    value.toString().toInt(&isInteger, 10);
    if (!isInteger) {
        DuskwingLogger::instance()->logStdEx(std::logic_error("Unexpected bound value type received"), SourceFile,
                                             "onSetBoundValue", __LINE__);
        return false;
    }
    m_slider->setValue(value.toInt());
    return true;
}

QVariant SliderPropertyImpl::boundValue() const
{
    return QVariant(m_slider->value());
}

void SliderPropertyImpl::setBoundPropertyFocus(bool focus)
{
    if (focus)
        m_slider->setFocus(Qt::OtherFocusReason);
    else
        m_slider->clearFocus();
}

// Answers for the slider alone, the child that setBoundPropertyFocus targets; focus on a step
// button does not count.
bool SliderPropertyImpl::boundPropertyFocus() const
{
    return m_slider->hasFocus();
}

// Enabling gives all three children the policy saved from the "+" button, so the slider, which
// starts with no focus policy, joins the tab order here. Clearing sets half the maximum in integer
// division: 25 gives 12.
void SliderPropertyImpl::setBoundPropertyEnabled(bool enabled, bool clear)
{
    setEnabled(enabled);
    const Qt::FocusPolicy policy = enabled ? m_savedFocusPolicy : Qt::NoFocus;
    m_addButton->setFocusPolicy(policy);
    m_slider->setFocusPolicy(policy);
    m_subtractButton->setFocusPolicy(policy);
    if (!enabled && clear)
        m_slider->setValue(m_slider->maximum() / 2);
}

QWidget* SliderPropertyImpl::getWidget() const
{
    return const_cast<SliderPropertyImpl*>(this);
}

void SliderPropertyImpl::onAppThemeChanged(UiTypes::UiTheme const&)
{
    // The application style sheet styles sliders and push buttons.
}

void SliderPropertyImpl::squish_set_display_value(QVariant const& value)
{
    if (value.userType() != QMetaType::Int) {
        DuskwingLogger::instance()->logStdEx(std::logic_error("QVariant is not of type integer expected by API."),
                                             SourceFile, "squish_set_display_value", __LINE__);
        return;
    }
    // Widened to 64 bits because negating the smallest int would overflow, as would the difference
    // of two extreme bounds.
    const std::int64_t steps = value.toInt();
    // More steps than the range holds change nothing more, so a huge count stays cheap.
    const std::int64_t range = static_cast<std::int64_t>(m_slider->maximum()) - m_slider->minimum();
    // With a range of 0 to 10, a request of 500 becomes 10 clicks on "+", and -3 becomes 3 clicks
    // on "-".
    const std::int64_t clicks = std::min(steps < 0 ? -steps : steps, range);
    MyPropertyButton* button = steps >= 0 ? m_addButton : m_subtractButton;
    for (std::int64_t i = 0; i < clicks; ++i)
        button->click();
}

QVariant SliderPropertyImpl::squish_display_value() const
{
    return boundValue();
}

// Reached both by the editor's own focus events and by those of its children, which pass null.
void SliderPropertyImpl::focusInEvent(QFocusEvent* event)
{
    firePropertyEventListener(BoundPropertyEvent::FocusGained, QVariant());
    if (event != nullptr)
        QWidget::focusInEvent(event);
}

void SliderPropertyImpl::focusOutEvent(QFocusEvent* event)
{
    firePropertyEventListener(BoundPropertyEvent::FocusLost, QVariant());
    if (event != nullptr)
        QWidget::focusOutEvent(event);
}

} // namespace orvale
