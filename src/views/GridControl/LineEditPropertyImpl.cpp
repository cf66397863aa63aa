/*
 * Edits one value in a line edit with an optional unit label, keeping the number in stored units
 * apart from the text on screen. A number from the model goes through onSetBoundValue into m_value
 * and is converted and formatted for display. Typing sets m_edited; losing focus then parses the
 * text, clamps it, updates m_value and tells the listener, which can read the result through
 * boundValue. A numeric field turns Return into that same commit by dropping focus and taking it
 * back. Text fields skip parsing and units: their text is the value. Set the unit type before
 * other use, since parsing, conversion and styling branch on it.
 */
#include "src/views/GridControl/LineEditPropertyImpl.h"

#include "acoustics/math/MathUtil.h"
#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/data/Settings/AppSettings.h"
#include "src/views/GridControl/AppStyleFormatter.h"
#include "src/views/GridControl/MyLineEdit.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>
#include <utility>

namespace orvale {

namespace {

const char* const SourceFile = "../../src/views/GridControl/LineEditPropertyImpl";

// Unit suffix per kind: column 0 metric (or Celsius), column 1 imperial (or Fahrenheit).
const std::map<LineEditUnitType, std::pair<const char*, const char*>> UNIT_SUFFIXES = {
    {LineEditUnitType::NoUnit, {"", ""}},
    {LineEditUnitType::Decibel, {"dB", "dB"}},
    {LineEditUnitType::Percent, {"%", "%"}},
    {LineEditUnitType::Distance, {"m", "ft"}},
    {LineEditUnitType::Angle, {"\xC2\xB0", "\xC2\xB0"}},
    {LineEditUnitType::Temperature, {"C", "F"}},
    {LineEditUnitType::Weight, {"kg", "lbs"}},
    {LineEditUnitType::Milliseconds, {"ms", "ms"}},
};

// Identity for the kinds shown as stored. Listing them in both maps lets at() succeed for each
// numeric kind; Text has no entry and must not reach the maps.
double Same(double x)
{
    return x;
}

// Stored units to shown units.
const std::map<LineEditUnitType, std::function<double(double)>> TO_DISPLAY_CONVERSIONS = {
    {LineEditUnitType::NoUnit, Same},
    {LineEditUnitType::Decibel, Same},
    {LineEditUnitType::Percent, Same},
    {LineEditUnitType::Milliseconds, Same},
    {LineEditUnitType::Distance, [](double x) { return x / 0.3048; }},
    {LineEditUnitType::Angle, [](double x) { return x * math::kRadToDeg; }},
    {LineEditUnitType::Temperature, [](double x) { return x * 1.8 + 32; }},
    {LineEditUnitType::Weight, [](double x) { return x * 2.20462262185; }},
};

// Shown units to stored units.
const std::map<LineEditUnitType, std::function<double(double)>> TO_STORED_CONVERSIONS = {
    {LineEditUnitType::NoUnit, Same},
    {LineEditUnitType::Decibel, Same},
    {LineEditUnitType::Percent, Same},
    {LineEditUnitType::Milliseconds, Same},
    {LineEditUnitType::Distance, [](double x) { return x * 0.3048; }},
    {LineEditUnitType::Angle, [](double x) { return x * math::kDegToRad; }},
    {LineEditUnitType::Temperature, [](double x) { return (x - 32) / 1.8; }},
    {LineEditUnitType::Weight, [](double x) { return x / 2.20462262185; }},
};

// Looked up on each call, so conversions follow the setting in force at that moment.
UnitSettings* Units()
{
    return AppSettings::Instance()->GetUnitSettings();
}

} // namespace

LineEditPropertyImpl::LineEditPropertyImpl(QString const& name)
    : QWidget(nullptr)
    , IBindablePropertyImpl(BindablePropertyType::LineEdit)
    , m_min(std::numeric_limits<double>::lowest())
    , m_max(std::numeric_limits<double>::max())
{
    try {
        // Children of the editor from the start, so that a refused construction frees them.
        m_edit = new MyLineEdit(this);
        m_unitLabel = new QLabel(this);
        CheckAlloc(m_edit);
        CheckAlloc(m_unitLabel);
        CheckTextEmpty(name);
        auto* layout = new QHBoxLayout(this);
        CheckAlloc(layout);
        setContentsMargins(0, 0, 0, 0);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_edit);
        layout->addWidget(m_unitLabel);
        // The kind starts as Text, which has no suffix; setUnitType shows the label when one is
        // needed.
        m_unitLabel->hide();
        m_edit->setAlignment(Qt::AlignLeft);
        // Disabling sets the policy to NoFocus, so the original is kept here for enabling to
        // restore.
        m_savedFocusPolicy = m_edit->focusPolicy();
        setObjectName(name);
        setBoundName(name);
        m_edit->setObjectName(name + QStringLiteral("Edit"));
        m_unitLabel->setObjectName(name + QStringLiteral("Label"));
        connect(m_edit, &QLineEdit::returnPressed, this, &LineEditPropertyImpl::onReturnPressed);
        // The inner edit takes the keyboard focus, not this widget. Its focus changes are passed
        // on with a null event, which tells the handlers to skip the QWidget part.
        connect(m_edit, &MyLineEdit::focusGained, this, [this] { focusInEvent(nullptr); });
        connect(m_edit, &MyLineEdit::focusLost, this, [this] { focusOutEvent(nullptr); });
        // textEdited comes from user edits and not from setText, so the field's own reformatting
        // does not count as typing.
        connect(m_edit, &QLineEdit::textEdited, this, [this] { m_edited = true; });
        // Return on text the validator does not accept (a lone minus sign, "1,5") is seen
        // here: the edit itself stays silent about it.
        m_edit->installEventFilter(this);
    } catch (const std::exception& e) {
        // The reason stays in the log; the caller gets a bare std::exception.
        DuskwingLogger::instance()->logStdEx(e, SourceFile, "LineEditPropertyImpl", __LINE__);
        throw std::exception();
    }
}

LineEditPropertyImpl::~LineEditPropertyImpl() = default;

// Each numeric call adds a validator, and for some kinds a connection, so a repeated call would
// stack them up.
void LineEditPropertyImpl::setUnitType(LineEditUnitType const& unitType)
{
    try {
        m_unitLabel->hide();
        if (unitType == LineEditUnitType::Text) {
            m_unitType = unitType;
            handleUnitsChanged();
            return;
        }
        m_edit->setStyleSheet(AppStyleFormatter::create(QStringLiteral("QLineEdit"),
                                                        {{QStringLiteral("font-family"), QStringLiteral("\"Montserrat\"")}}));
        m_edit->setAlignment(Qt::AlignRight);
        // QLineEdit does not take ownership of its validator; the parent given here frees it.
        m_edit->setValidator(new QDoubleValidator(this));
        CheckAlloc(m_edit->validator());
        if (unitType != LineEditUnitType::NoUnit)
            m_unitLabel->show();
        if (unitType == LineEditUnitType::Distance || unitType == LineEditUnitType::Weight) {
            // Connected just for kinds whose number and suffix depend on the setting. Angle is
            // shown in degrees under either system.
            connect(Units(), &UnitSettings::measurementUnitsChanged, this, &LineEditPropertyImpl::handleUnitsChanged);
        } else if (unitType == LineEditUnitType::Temperature) {
            connect(Units(), &UnitSettings::temperatureUnitsChanged, this, &LineEditPropertyImpl::handleUnitsChanged);
        }
        // Set before handleUnitsChanged, which picks suffix and conversion by m_unitType.
        m_unitType = unitType;
        handleUnitsChanged();
    } catch (const std::exception& e) {
        DuskwingLogger::instance()->logStdEx(e, SourceFile, "setUnitType", __LINE__);
        throw std::exception();
    }
}

// Checked against the current maximum, so order matters when a range moves: from 0..10 to 20..30,
// setMax(30) must come first, as setMin(20) would throw. The value in force is not clamped again.
void LineEditPropertyImpl::setMin(double min)
{
    if (min >= m_max)
        throw std::logic_error("Min must be less than max");
    m_min = min;
}

void LineEditPropertyImpl::setMax(double max)
{
    if (max <= m_min)
        throw std::logic_error("Max must be greater than min");
    m_max = max;
}

// Applies from the next formatting on; text already shown stays as it is.
void LineEditPropertyImpl::setDisplayPrecision(int precision)
{
    if (precision < 0)
        throw std::logic_error("Precision must be greater than or equal to 0");
    m_precision = precision;
}

// The limit cuts text put in by setText too, so for a number it must leave room for the longest
// formatted value.
void LineEditPropertyImpl::setMaxLength(int maxLength)
{
    if (maxLength <= 0)
        throw std::logic_error("Max length must be greater than 0");
    m_edit->setMaxLength(maxLength);
}

int LineEditPropertyImpl::maxLength() const
{
    return m_edit->maxLength();
}

// A small negative number can round to zero and keep its sign: -0.004 at precision 2 gives
// "-0.00". When the rest equals a formatted zero, the sign is dropped.
QString LineEditPropertyImpl::formatDisplayDouble(double value) const
{
    QString text = locale().toString(value, 'f', m_precision);
    if (text.startsWith(QLatin1Char('-')) && text.mid(1) == locale().toString(0.0, 'f', m_precision))
        text.remove(0, 1);
    return text;
}

// Takes a value from the model without clamping it; the limits apply to typed numbers. On refusal
// the field and m_value stay unchanged and the result is false.
bool LineEditPropertyImpl::onSetBoundValue(QVariant const& value)
{
    if (m_unitType == LineEditUnitType::Text) {
        if (value.userType() == QMetaType::QString) {
            m_edit->setText(value.toString());
            return true;
        }
    } else {
        bool parses = false;
        value.toString().toDouble(&parses);
        const double stored = value.toDouble();
        // A finite stored number can overflow when converted: 1e308 m divided by 0.3048 is
        // infinite, and is refused while feet are shown.
        const double shown = toShown(stored);
        // Infinity and NaN parse as numbers, but a field cannot show or commit them.
        if (parses && std::isfinite(stored) && std::isfinite(shown)) {
            // A focused field gets the editing form with six significant digits, otherwise the
            // display precision applies.
            m_edit->setText(m_edit->hasFocus() ? locale().toString(shown, 'g', 6) : formatDisplayDouble(shown));
            m_value = stored;
            m_edited = false;
            return true;
        }
    }
    DuskwingLogger::instance()->logStdEx(std::logic_error("Property Control got an invalid property type"),
                                         SourceFile, "onSetBoundValue", __LINE__);
    return false;
}

// A number comes from m_value, so typing that is not committed yet does not show here. Text is
// read live from the edit.
QVariant LineEditPropertyImpl::boundValue() const
{
    if (m_unitType == LineEditUnitType::Text)
        return QVariant(m_edit->text());
    return QVariant(m_value);
}

void LineEditPropertyImpl::setBoundPropertyFocus(bool focus)
{
    if (focus)
        m_edit->setFocus(Qt::OtherFocusReason);
    else
        m_edit->clearFocus();
}

bool LineEditPropertyImpl::boundPropertyFocus() const
{
    return m_edit->hasFocus();
}

void LineEditPropertyImpl::setBoundPropertyEnabled(bool enabled, bool clear)
{
    // Read-only is set besides disabled because focusInEvent and eventFilter test it.
    m_edit->setReadOnly(!enabled);
    setEnabled(enabled);
    if (enabled) {
        m_edit->setFocusPolicy(m_savedFocusPolicy);
        return;
    }
    m_edit->setFocusPolicy(Qt::NoFocus);
    if (clear) {
        // Focus goes before the text is erased, so typed input is committed while it still stands.
        // In the other order the focus loss would find an empty number and write the old value
        // back. m_value itself is not cleared.
        if (m_edit->hasFocus())
            m_edit->clearFocus();
        m_edit->setText(QString());
    }
}

QWidget* LineEditPropertyImpl::getWidget() const
{
    return const_cast<LineEditPropertyImpl*>(this);
}

void LineEditPropertyImpl::onAppThemeChanged(UiTypes::UiTheme const& theme)
{
    const bool light = theme == UiTypes::Day;
    std::map<QString, QString> enabledRule = {
        {QStringLiteral("border"), QStringLiteral("none")},
        {QStringLiteral("border-bottom"), light ? QStringLiteral("0.5px solid #aaaaaa") : QStringLiteral("0.5px solid #777777")},
        {QStringLiteral("color"), light ? QStringLiteral("#000000") : QStringLiteral("#FFFFFF")},
    };
    // The sheet set below replaces the one from setUnitType, so the numeric font has to be named
    // again.
    if (m_unitType != LineEditUnitType::Text)
        enabledRule[QStringLiteral("font-family")] = QStringLiteral("Montserrat");
    const std::map<QString, QString> disabledRule = {
        {QStringLiteral("border"), QStringLiteral("none")},
        {QStringLiteral("border-bottom"), light ? QStringLiteral("0.5px solid #aaaaaa") : QStringLiteral("0.5px solid #575757")},
        {QStringLiteral("color"), light ? QStringLiteral("#aaaaaa") : QStringLiteral("#575757")},
    };
    m_edit->setStyleSheet(AppStyleFormatter::create(QStringLiteral("QLineEdit"), enabledRule) + QLatin1Char(' ')
                          + AppStyleFormatter::create(QStringLiteral("QLineEdit:disabled"), disabledRule));
}

void LineEditPropertyImpl::squish_set_display_value(QVariant const& value)
{
    if (value.userType() != QMetaType::QString) {
        DuskwingLogger::instance()->logStdEx(std::logic_error("QVariant is not of type String expected by API."),
                                             SourceFile, "squish_set_display_value", __LINE__);
        return;
    }
    // With everything selected, the first character typed replaces the old text. An empty string
    // sends no keys and leaves the text in place.
    m_edit->selectAll();
    const QString text = value.toString();
    for (const QChar c : text) {
        // Characters up to 0xFF use their code as the key, others use 0 and are carried by the
        // event's text: "é" gives 0xE9, "€" gives 0.
        const int key = c.unicode() <= 0xFF ? c.unicode() : 0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        // Called directly, so the event filter does not see these keys. Accepted characters still
        // mark the field as edited.
        m_edit->keyPressEvent(&press);
        m_edit->keyReleaseEvent(&release);
    }
}

QVariant LineEditPropertyImpl::squish_display_value() const
{
    return QVariant(m_edit->text());
}

// A read-only field reports no focus gain and keeps its display text.
void LineEditPropertyImpl::focusInEvent(QFocusEvent* event)
{
    if (m_edit->isReadOnly())
        return;
    // Deferred until the current event is done, so a mouse press that gave the focus cannot undo
    // the selection made there.
    if (m_unitType != LineEditUnitType::Text)
        QTimer::singleShot(0, this, &LineEditPropertyImpl::reformatForEditing);
    firePropertyEventListener(BoundPropertyEvent::FocusGained, QVariant());
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    if (event != nullptr)
        QWidget::focusInEvent(event);
}

void LineEditPropertyImpl::reformatForEditing()
{
    // Focus may have gone again before this deferred step ran; the field then keeps
    // the text its commit gave it.
    if (!m_edit->hasFocus() && !hasFocus())
        return;
    // Six significant digits show more than the resting text may: 12.3456 at precision 2 rests as
    // "12.35" and is edited as "12.3456". m_value is not touched.
    QString text = locale().toString(toShown(m_value), 'g', 6);
    // A number so small that it needs a negative exponent is offered as zero.
    if (text.contains(QStringLiteral("e-")))
        text = locale().toString(0.0, 'g', 6);
    m_edit->setText(text);
    m_edit->selectAll();
}

// Settles m_value and the text first, then reports ValueChanged if something was committed, then
// FocusLost. Listeners thus find the final value in boundValue.
void LineEditPropertyImpl::focusOutEvent(QFocusEvent* event)
{
    bool commit = m_edited;
    if (m_unitType != LineEditUnitType::Text) {
        // Without typing the text is not parsed at all, so the rounded editing form cannot replace
        // a more precise m_value.
        const std::optional<double> typed = m_edited ? parseDisplayed(m_edit->text()) : std::nullopt;
        if (!typed) {
            // Nothing typed, or empty or unreadable text (a lone minus sign, "1,5"):
            // nothing is committed, and the field shows the value in force again. The
            // number offered for editing is not read back: it may be rounded.
            m_edit->setText(formatDisplayDouble(toShown(m_value)));
            commit = false;
        } else {
            // Limits are converted to compare with the typed number in the same units. An unset
            // limit may become infinite here, which no finite number passes.
            const double lo = toShown(m_min);
            const double hi = toShown(m_max);
            const auto clampTo = [this, lo, hi](double limitShown, double limitStored) {
                m_edit->setText(formatDisplayDouble(limitShown));
                // The shown text is read back so that the committed number matches it where
                // possible. In feet at precision 2, a limit of 1 m is 3.2808 and shows "3.28". As
                // a maximum, 3.28 is in range and 0.999744 m is committed; as a minimum, 3.28 lies
                // below the limit and exactly 1 m is committed.
                const double rounded = *parseDisplayed(m_edit->text());
                // Rounding to the display precision may leave the range: the exact limit
                // is committed then.
                m_value = rounded >= lo && rounded <= hi ? toStored(rounded) : limitStored;
            };
            if (*typed < lo) {
                clampTo(lo, m_min);
            } else if (*typed > hi) {
                clampTo(hi, m_max);
            } else {
                // Only the text is rounded: 1.23456 at precision 2 shows "1.23" while the full
                // number is stored.
                m_edit->setText(formatDisplayDouble(*typed));
                m_value = toStored(*typed);
            }
        }
    }
    if (commit)
        firePropertyEventListener(BoundPropertyEvent::ValueChanged, QVariant());
    firePropertyEventListener(BoundPropertyEvent::FocusLost, QVariant());
    if (event != nullptr)
        QWidget::focusOutEvent(event);
    m_edited = false;
    // What was typed is committed: the undo keys now belong to the project.
    m_edit->clearTypingHistory();
}

void LineEditPropertyImpl::onReturnPressed()
{
    // Text needs no parsing or clamping, so it is reported at once and focus stays where it is.
    if (m_unitType == LineEditUnitType::Text) {
        firePropertyEventListener(BoundPropertyEvent::ValueChanged, QVariant());
        m_edit->clearTypingHistory();
        return;
    }
    // Commit through a focus cycle; the field then stays focused with its text selected.
    // Presses that come before the cycle has run (a held key's repeats, keys typed by a
    // tool) share it: the listener hears one commit, not a focus loss and gain per press.
    if (m_returnPending)
        return;
    m_returnPending = true;
    // The flag is cleared before focus is dropped, so a Return after this point starts a new
    // cycle. Dropping focus runs the commit in focusOutEvent.
    QTimer::singleShot(0, this, [this] {
        m_returnPending = false;
        setBoundPropertyFocus(false);
    });
    // Queued second with the same zero delay, so it runs after the commit. Regaining focus brings
    // back the editing form and selects it.
    QTimer::singleShot(0, this, [this] { setBoundPropertyFocus(true); });
}

void LineEditPropertyImpl::keyPressEvent(QKeyEvent* event)
{
    // QWidget's handler ignores the key, which sends it on to the parent; a key that keepArrowKey
    // takes must not get there.
    if (!keepArrowKey(event))
        QWidget::keyPressEvent(event);
}

bool LineEditPropertyImpl::eventFilter(QObject* watched, QEvent* event)
{
    // QLineEdit emits returnPressed when its input is acceptable; this condition covers the
    // opposite case, such as an empty number. The event still goes on to the edit.
    if (watched == m_edit && event->type() == QEvent::KeyPress && m_unitType != LineEditUnitType::Text &&
        !m_edit->isReadOnly() && !m_edit->hasAcceptableInput()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            onReturnPressed();
    }
    return QWidget::eventFilter(watched, event);
}

// Runs after the setting has changed, so typed text is still in the previous unit. An empty field
// stays empty and just gets its new suffix.
void LineEditPropertyImpl::handleUnitsChanged()
{
    if (m_unitType == LineEditUnitType::Text)
        return;
    const int column = indexOfEventEnumeration();
    if (!m_edit->text().isEmpty()) {
        if (!m_edited) {
            // The value in force stays as the model has it, bit for bit (an edit of one
            // field reads the others back); only what is shown changes.
            m_edit->setText(formatDisplayDouble(toShown(m_value)));
        } else if (const std::optional<double> typed = parseDisplayed(m_edit->text())) {
            // What the user is typing, not committed yet, is converted as shown.
            const double converted = (m_unitType == LineEditUnitType::Angle || column == 1)
                                         ? TO_DISPLAY_CONVERSIONS.at(m_unitType)(*typed)
                                         : TO_STORED_CONVERSIONS.at(m_unitType)(*typed);
            // Typing "10" in metres and switching to feet gives 10 / 0.3048, shown as "32.81" at
            // precision 2. m_edited stays set, so this text is what the next commit reads.
            m_edit->setText(formatDisplayDouble(converted));
        }
    }
    const auto& suffixes = UNIT_SUFFIXES.at(m_unitType);
    m_unitLabel->setText(QString::fromUtf8(column == 1 ? suffixes.second : suffixes.first));
}

// The setting's enum value serves as the suffix column: 1 picks the second, any other value the
// first.
int LineEditPropertyImpl::indexOfEventEnumeration() const
{
    if (m_unitType == LineEditUnitType::Temperature)
        return Units()->getTemperatureUnits();
    return Units()->getMeasurementUnits();
}

bool LineEditPropertyImpl::doesRequireConversion() const
{
    switch (m_unitType) {
    case LineEditUnitType::Text:
        return false;
    case LineEditUnitType::Angle:
        return true;
    case LineEditUnitType::Temperature:
        return Units()->getTemperatureUnits() == UnitSettings::Fahrenheit;
    default:
        // Unitless numbers, decibels, percent and milliseconds also get here; under imperial units
        // they pass through Same unchanged.
        return Units()->getMeasurementUnits() == UnitSettings::Imperial;
    }
}

// Reads the decimal and group signs of the widget's locale, matching formatDisplayDouble. Infinity
// and NaN count as unreadable.
std::optional<double> LineEditPropertyImpl::parseDisplayed(const QString& text) const
{
    bool ok = false;
    const double value = locale().toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double LineEditPropertyImpl::toShown(double stored) const
{
    return doesRequireConversion() ? TO_DISPLAY_CONVERSIONS.at(m_unitType)(stored) : stored;
}

double LineEditPropertyImpl::toStored(double shown) const
{
    // Never outside the limits, not even by the last bit of a conversion.
    const double stored = doesRequireConversion() ? TO_STORED_CONVERSIONS.at(m_unitType)(shown) : shown;
    // std::clamp needs ordered limits; setMin and setMax refuse a pair that meets or crosses.
    return std::clamp(stored, m_min, m_max);
}

} // namespace orvale
