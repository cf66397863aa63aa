/*
 * Offers option texts in a combo box and reports the user's choices to the listener held by the
 * base. Qt's currentTextChanged becomes ValueChanged and textHighlighted becomes Action, both
 * silent while the being-set guard is up. Closing an open list queues one more ValueChanged that
 * runs after such a guard is down, so m_programValues is compared to drop it if the program put in
 * a value meanwhile. Colours depend on theme and enabled state, so enabling or disabling also
 * restyles the box.
 */
#include "src/views/GridControl/ComboBoxPropertyImpl.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/views/Adapters/AppThemeAdapter.h"
#include "src/views/GridControl/AppStyleFormatter.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QTimer>
#include <QWheelEvent>

#include <stdexcept>

namespace orvale {

namespace {

const char* const SourceFile = "../../src/views/GridControl/ComboBoxPropertyImpl";

} // namespace

ComboBoxPropertyImpl::ComboBoxPropertyImpl(const QString& name)
    : QComboBox(nullptr)
    , IBindablePropertyImpl(BindablePropertyType::ComboBox)
    , m_lightTheme(AppThemeAdapter::instance()->currentTheme() == UiTypes::Day)
{
    CheckTextEmpty(name);
    setBoundName(name);
    setObjectName(name);
    // Not Qt's wheel focus: a box the wheel passes over while a panel scrolls must not
    // take the focus, and with it the wheel.
    setFocusPolicy(Qt::StrongFocus);
    // Kept because disabling sets Qt::NoFocus; enabling puts this policy back.
    m_savedFocusPolicy = focusPolicy();
    setCursor(Qt::PointingHandCursor);
    connect(this, &QComboBox::textHighlighted, this,
            [this](const QString& text) { firePropertyEventListener(BoundPropertyEvent::Action, text); });
    // The listener does not get this text: for ValueChanged the base reads boundValue() afresh.
    connect(this, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { firePropertyEventListener(BoundPropertyEvent::ValueChanged, text); });
}

void ComboBoxPropertyImpl::setSelectableOptions(const QStringList& options)
{
    // Drops a report still queued by hidePopup; the guard below silences the text changes made
    // while refilling. With no options the index stays -1 and the bound value is an empty string.
    ++m_programValues;
    setIsPropertyBeingSet(true);
    clear();
    addItems(options);
    setCurrentIndex(0);
    setIsPropertyBeingSet(false);
}

bool ComboBoxPropertyImpl::onSetBoundValue(const QVariant& value)
{
    // Matches the whole text, case included: with options "Low" and "High", the value "high" gives
    // -1 and is rejected. Of duplicates, the first is selected.
    const int index = findText(value.toString());
    if (index < 0) {
        DuskwingLogger::instance()->logStdEx(std::logic_error("Bound value specified is not a combo box option"),
                                             SourceFile, "onSetBoundValue", __LINE__);
        return false;
    }
    ++m_programValues;
    setCurrentIndex(index);
    return true;
}

QVariant ComboBoxPropertyImpl::boundValue() const
{
    return QVariant(currentText());
}

void ComboBoxPropertyImpl::setBoundPropertyFocus(bool focus)
{
    if (focus)
        setFocus(Qt::OtherFocusReason);
    else
        clearFocus();
}

bool ComboBoxPropertyImpl::boundPropertyFocus() const
{
    return hasFocus();
}

void ComboBoxPropertyImpl::setBoundPropertyEnabled(bool enabled, bool clear)
{
    setEnabled(enabled);
    if (enabled) {
        setFocusPolicy(m_savedFocusPolicy);
    } else {
        setFocusPolicy(Qt::NoFocus);
        if (clear) {
            ++m_programValues;
            // Guarded by hand, since this reset does not pass through setBoundValue.
            setIsPropertyBeingSet(true);
            setCurrentIndex(0);
            setIsPropertyBeingSet(false);
        }
    }
    // Must follow setEnabled, because the text colour is chosen by isEnabled().
    onAppThemeChanged(m_lightTheme ? UiTypes::Day : UiTypes::Night);
}

void ComboBoxPropertyImpl::onAppThemeChanged(const UiTypes::UiTheme& theme)
{
    m_lightTheme = theme == UiTypes::Day;
    QString text;
    if (isEnabled())
        text = m_lightTheme ? QStringLiteral("#000000") : QStringLiteral("#FFFFFF");
    else
        text = m_lightTheme ? QStringLiteral("#cccccc") : QStringLiteral("#575757");
    const QString background = m_lightTheme ? QStringLiteral("#e0e0e0") : QStringLiteral("#3b3b3b");
    const QString border = m_lightTheme ? QStringLiteral("1px solid #000000") : QStringLiteral("1px solid #FFFFFF");
    setStyleSheet(AppStyleFormatter::create(QStringLiteral("QComboBox"),
                                            {{QStringLiteral("background-color"), background},
                                             {QStringLiteral("color"), text}})
                  + AppStyleFormatter::create(QStringLiteral("QComboBox:focus"), {{QStringLiteral("border"), border}}));
}

QWidget* ComboBoxPropertyImpl::getWidget() const
{
    return const_cast<ComboBoxPropertyImpl*>(this);
}

void ComboBoxPropertyImpl::squish_set_display_value(const QVariant& value)
{
    squish_set_bound_value(value);
}

QVariant ComboBoxPropertyImpl::squish_display_value() const
{
    return boundValue();
}

void ComboBoxPropertyImpl::showPopup()
{
    QComboBox::showPopup();
    m_listShown = true;
}

void ComboBoxPropertyImpl::hidePopup()
{
    // Qt asks to close the list also when the box is disabled or hidden, whether a list
    // is open or not: only a list the user opened, and still shown, settles a listener
    // on a choice.
    const bool listOpen = m_listShown && view()->isVisible();
    // The view's visibility had to be read before the base call, which hides it.
    m_listShown = false;
    QComboBox::hidePopup();
    if (!listOpen)
        return;
    // Settles a listener that previewed highlighted options on the final choice. A value
    // the program put in meanwhile (the model's, a refill, a reset) is not the user's.
    const unsigned long long programValues = m_programValues;
    // Runs from the event loop, once the code that closed the list has finished, so the settled
    // value is read. Destroying the box cancels it. For example, 4 is captured, a refill raises
    // the count to 5, and nothing is reported.
    QTimer::singleShot(0, this, [this, programValues] {
        if (isVisible() && isEnabled() && m_programValues == programValues)
            firePropertyEventListener(BoundPropertyEvent::ValueChanged, QVariant());
    });
}

void ComboBoxPropertyImpl::focusInEvent(QFocusEvent* event)
{
    firePropertyEventListener(BoundPropertyEvent::FocusGained, QVariant());
    QComboBox::focusInEvent(event);
}

void ComboBoxPropertyImpl::focusOutEvent(QFocusEvent* event)
{
    firePropertyEventListener(BoundPropertyEvent::FocusLost, QVariant());
    QComboBox::focusOutEvent(event);
}

void ComboBoxPropertyImpl::keyPressEvent(QKeyEvent* event)
{
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        step = -1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        step = 1;
        break;
    default:
        break;
    }
    // Ctrl and the keypad flag do not stop a step; with Shift or Alt the key goes to Qt's own
    // handling.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::ControlModifier | Qt::KeypadModifier);
    if (step == 0 || modifiers != Qt::NoModifier) {
        QComboBox::keyPressEvent(event);
        return;
    }
    const int index = currentIndex() + step;
    // The ends do not wrap: with 3 options and index 2, Down gives 3 and nothing changes, yet the
    // key is still accepted. A step is unguarded, so a changed text is reported as the user's.
    if (index >= 0 && index < count())
        setCurrentIndex(index);
    event->accept();
}

void ComboBoxPropertyImpl::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

} // namespace orvale
