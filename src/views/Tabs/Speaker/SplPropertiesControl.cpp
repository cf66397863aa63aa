/*
 * Translates in both directions between the display texts of the SPL editors and the typed values
 * behind them. Edits enter through onBoundPropertyChanged, which converts them, refuses limits
 * that meet or cross, and hands the result to the base grid; stored values enter through
 * updateBoundPropertyValue, which converts the other way before the base grid shows them. Both
 * paths share m_mode, needed to read or write a frequency text, and m_lowerSpl and m_upperSpl, the
 * last accepted limits. The colour bar follows both paths and may be absent.
 */
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/views/GridControl/AppStyleFormatter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/LineEditUnitType.h"
#include "src/views/GridControl/MyPropertyButton.h"
#include "src/views/GridControl/PropertyFieldId.h"
#include "src/views/Tabs/Speaker/SPLVerticalRangeSliderWidget.h"

#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QWidget>

#include <stdexcept>

namespace orvale {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("orvale::SplPropertiesControl", text);
}

constexpr const char* kSourceFile = "../../src/views/Tabs/Speaker/SplPropertiesControl";
constexpr int kConstructorLine = 63;
// Equal to the starting values of m_lowerSpl and m_upperSpl; keep them in step, so that the
// crossing tests begin with the widest range the fields accept.
constexpr double kLowestSpl = 36.0;
constexpr double kHighestSpl = 132.0;

QString Name(int fieldId)
{
    return PropertyFieldId::ItemString(static_cast<PropertyFieldId::FieldId>(fieldId));
}

bool Is(const QString& name, PropertyFieldId::FieldId fieldId)
{
    return name == PropertyFieldId::ItemString(fieldId);
}

// The mode a value carries: a SplTypes::Mode, or its number.
SplTypes::Mode ModeOf(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<SplTypes::Mode>())
        return value.value<SplTypes::Mode>();
    // toInt() gives 0 for a value that holds no number, so such a value ends as the mode numbered
    // 0 rather than as an error.
    return static_cast<SplTypes::Mode>(value.toInt());
}

bool HasBandList(SplTypes::Mode mode)
{
    return mode != SplTypes::AllBands && mode != SplTypes::VocalBands;
}

} // namespace

SplPropertiesControl::SplPropertiesControl()
    : BoundPropertiesGrid(QStringLiteral("SplPropertiesControl"))
    , m_modeText(SplTypes::modeToString(SplTypes::VocalBands))
{
    // Virtual calls in a constructor reach this class's versions and no further. Binding comes
    // first because setupUi looks its editors up through findProperty.
    try {
        bindProperties();
        setupUi();
    } catch (const std::exception& e) {
        DuskwingLogger::instance()->logStdEx(e, kSourceFile, "SplPropertiesControl", kConstructorLine);
        // The destructor does not run when the constructor throws, so a button that setupUi
        // created but has not yet placed under a parent must be deleted here.
        if (m_adjustButton != nullptr && m_adjustButton->parent() == nullptr)
            delete m_adjustButton;
        throw std::exception();
    }
}

SplPropertiesControl::~SplPropertiesControl() = default;

void SplPropertiesControl::bindProperties()
{
    const auto bind = [this](BindableProperty* property) {
        CheckAlloc(property);
        bindProperty(property);
        return property;
    };
    BindableProperty* mode = bind(BindableProperty::createComboBox(Name(PropertyFieldId::Spl_Mode)));
    BindableProperty::setComboBoxOptions(mode, SplTypes::modeComboOptions());
    BindableProperty* frequency = bind(BindableProperty::createComboBox(Name(PropertyFieldId::Spl_Freq)));
    BindableProperty::setComboBoxOptions(frequency, SplTypes::frequencyComboOptions(m_mode));
    frequency->getWidget()->setMaximumWidth(135);
    // Both fields accept the full span and so do not keep the limits apart; the comparisons with
    // m_lowerSpl and m_upperSpl do that.
    for (const auto fieldId : {PropertyFieldId::Spl_Max_dB, PropertyFieldId::Spl_Min_dB})
        bind(BindableProperty::createLineEdit(Name(fieldId), LineEditUnitType::Decibel, 50, kLowestSpl, kHighestSpl,
                                              0));
    bind(BindableProperty::createToggleSwitch(Name(PropertyFieldId::Spl_Auto_Adjust), tr("OFF"), tr("ON")));
    BindableProperty* resolution = bind(BindableProperty::createComboBox(Name(PropertyFieldId::Spl_Res)));
    BindableProperty::setComboBoxOptions(resolution, SplTypes::resolutionComboOptions());
    resolution->getWidget()->setMaximumWidth(80);
}

// Needs the field to be bound already. The two limit fields get their fixed size here as a side
// effect of the lookup, so setupUi sets none for them.
QWidget* SplPropertiesControl::editorWidget(int fieldId) const
{
    BindableProperty* property = findProperty(Name(fieldId));
    CheckAlloc(property);
    QWidget* widget = property->getWidget();
    CheckAlloc(widget);
    if (fieldId == PropertyFieldId::Spl_Max_dB || fieldId == PropertyFieldId::Spl_Min_dB)
        widget->setFixedSize(95, 20);
    return widget;
}

QVariant SplPropertiesControl::editorValue(int fieldId) const
{
    BindableProperty* property = findProperty(Name(fieldId));
    return property != nullptr ? property->boundValue() : QVariant();
}

// Sets the editor directly, without the conversions of updateBoundPropertyValue, so the value must
// already be in display form, such as a bandwidth text rather than a mode. An unbound field is
// skipped.
void SplPropertiesControl::showValue(int fieldId, const QVariant& value, bool notify)
{
    if (BindableProperty* property = findProperty(Name(fieldId)))
        property->setBoundValue(value, notify);
}

// Fills two columns from top to bottom: headings, rules and empty rows span both, while field()
// puts a label in column 0 and its editor in column 1. Row numbers are fixed, so inserting a row
// means renumbering those below it.
void SplPropertiesControl::setupUi()
{
    QWidget* frame = getWidget();
    CheckAlloc(frame);
    const Qt::Alignment none;
    const auto label = [this](const QString& text) {
        QLabel* made = createLabel(text, -1);
        CheckAlloc(made);
        return made;
    };
    const auto emptyRow = [this, &label, none](int row) { addWidget(label(QString()), row, 0, 1, 2, none); };
    const auto heading = [this, &label, none](const QString& text, int row) {
        QLabel* title = label(text);
        QFont font = title->font();
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
        title->setFont(font);
        addWidget(title, row, 0, 1, 2, none);
    };
    const auto line = [this, none](int row) {
        QFrame* made = createLine(QFrame::HLine);
        CheckAlloc(made);
        made->setFixedHeight(1);
        addWidget(made, row, 0, 1, 2, none);
        return made;
    };
    const auto field = [this, &label, none](const QString& text, int fieldId, int row, Qt::Alignment alignment) {
        addWidget(label(text), row, 0, 1, 1, none);
        QWidget* editor = editorWidget(fieldId);
        addWidget(editor, row, 1, 1, 1, alignment);
        return editor;
    };

    heading(tr("SPL MODE"), 0);
    m_modeLine = line(1);
    emptyRow(2);
    QWidget* mode = field(tr("Bandwidth:"), PropertyFieldId::Spl_Mode, 3, none);
    mode->setFixedHeight(20);
    mode->setToolTip(tr("Bandwidth"));
    // The same text as m_modeText, so a change report caused by this call finds no new bandwidth
    // and leaves the frequency list alone.
    showValue(PropertyFieldId::Spl_Mode, SplTypes::modeToString(SplTypes::VocalBands), true);
    emptyRow(4);
    QWidget* frequency = field(tr("Frequency:"), PropertyFieldId::Spl_Freq, 5, none);
    frequency->setFixedSize(135, 20);
    frequency->setToolTip(tr("Frequency of SPL data"));
    emptyRow(6);
    QWidget* resolution = field(tr("Resolution:"), PropertyFieldId::Spl_Res, 7, none);
    resolution->setFixedHeight(20);
    resolution->setToolTip(tr("Resolution"));
    showValue(PropertyFieldId::Spl_Res, SplTypes::resolutionToString(SplTypes::Medium), true);
    emptyRow(8);
    emptyRow(9);

    heading(tr("SPL RANGE"), 10);
    m_rangeLine = line(11);
    emptyRow(12);
    field(tr("Upper SPL:"), PropertyFieldId::Spl_Max_dB, 13, Qt::AlignRight);
    showValue(PropertyFieldId::Spl_Max_dB, 112.0, true);
    field(tr("Lower SPL:"), PropertyFieldId::Spl_Min_dB, 14, Qt::AlignRight);
    showValue(PropertyFieldId::Spl_Min_dB, 80.0, true);
    emptyRow(15);

    m_adjustButton = BindableProperty::createButton(Name(PropertyFieldId::Spl_Adjust_Spl_Range),
                                                    tr("Adjust range to data"), false);
    CheckAlloc(m_adjustButton);
    m_adjustButton->setFixedSize(160, 24);
    m_adjustButton->setToolTip(tr("Adjust SPL range to fit the current SPL data"));
    addWidget(m_adjustButton, 16, 0, 1, 2, Qt::AlignHCenter);
    // The frame is the context object, so the connection ends when the frame is destroyed. The
    // button is not a bound property, hence the direct call to the base grid.
    QObject::connect(m_adjustButton, &QPushButton::clicked, frame, [this](bool checked) {
        BoundPropertiesGrid::onBoundPropertyChanged(BoundPropertyEvent::ValueChanged,
                                                    Name(PropertyFieldId::Spl_Adjust_Spl_Range), checked);
    });

    auto* autoAdjust = new QWidget();
    auto* row = new QHBoxLayout(autoAdjust);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label(tr("Auto-adjust:")));
    QWidget* toggle = editorWidget(PropertyFieldId::Spl_Auto_Adjust);
    toggle->setToolTip(tr("Automatically adjust SPL range to fit the current SPL data"));
    row->addWidget(toggle);
    addWidget(autoAdjust, 17, 0, 1, 2, Qt::AlignHCenter);
    emptyRow(18);
    emptyRow(19);
    addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 20, 0, 1, 1, none);
}

// The base call at the end also runs for a refused limit, which is then reported with the previous
// value. Apart from a frequency Action, which becomes a ValueChanged in hertz, events other than
// ValueChanged pass through untouched.
void SplPropertiesControl::onBoundPropertyChanged(BoundPropertyEvent event, const QString& name,
                                                  const QVariant& value)
{
    QVariant passed = value;
    if (event == BoundPropertyEvent::Action) {
        if (Is(name, PropertyFieldId::Spl_Freq)) {
            passed = SplTypes::frequencyToDoubleHz(m_mode, value.toString());
            m_lastFrequency = value.toString();
            event = BoundPropertyEvent::ValueChanged;
        }
    } else if (event == BoundPropertyEvent::ValueChanged) {
        if (Is(name, PropertyFieldId::Spl_Mode)) {
            // m_mode changes first because the refill and the update below work with the new
            // bandwidth, while m_modeText still names the old one.
            m_mode = SplTypes::modeFromString(value.toString());
            passed = QVariant::fromValue(m_mode);
            // The same bandwidth again (its list closing without a new pick) keeps the
            // frequency list and its choice: a refill would show the first band while the
            // project keeps its frequency.
            if (SplTypes::modeToString(m_mode) != m_modeText) {
                BindableProperty::setComboBoxOptions(findProperty(Name(PropertyFieldId::Spl_Freq)),
                                                     SplTypes::frequencyComboOptions(m_mode));
                // The bandwidth really changed: keep the frequency, read in the old list.
                const double hz =
                    SplTypes::frequencyToDoubleHz(SplTypes::modeFromString(m_modeText), m_lastFrequency.toString());
                // The update path writes the frequency as a text of the new bandwidth and stores
                // it in m_lastFrequency; under a combined bandwidth it returns at once and shows
                // nothing.
                updateBoundPropertyValue(Name(PropertyFieldId::Spl_Freq), hz);
            }
            // Must stay last: set earlier, it would make the comparison above find no change and
            // lose the bandwidth needed to read the old frequency text.
            m_modeText = SplTypes::modeToString(m_mode);
        } else if (Is(name, PropertyFieldId::Spl_Freq)) {
            passed = SplTypes::frequencyToDoubleHz(m_mode, value.toString());
            m_lastFrequency = value.toString();
        } else if (Is(name, PropertyFieldId::Spl_Res)) {
            passed = SplTypes::resolutionToDouble(SplTypes::resolutionFromString(value.toString()));
        } else if (Is(name, PropertyFieldId::Spl_Auto_Adjust)) {
            updateBoundPropertyValue(name, value);
        } else if (Is(name, PropertyFieldId::Spl_Min_dB)) {
            const double v = value.toDouble();
            // With limits of 80 and 112, a lower value of 115 is refused: the field goes back to
            // 80, and 80 is also what the bar and the listener get. Equality is refused too, so
            // 112 fails while 111 is accepted.
            if (v >= m_upperSpl) {
                passed = m_lowerSpl;
                updateBoundPropertyValue(name, m_lowerSpl);
            } else {
                m_lowerSpl = v;
            }
            setColorbarFirstValue(passed.toDouble());
        } else if (Is(name, PropertyFieldId::Spl_Max_dB)) {
            const double v = value.toDouble();
            if (v <= m_lowerSpl) {
                passed = m_upperSpl;
                updateBoundPropertyValue(name, m_upperSpl);
            } else {
                m_upperSpl = v;
            }
            setColorbarSecondValue(passed.toDouble());
        }
    }
    BoundPropertiesGrid::onBoundPropertyChanged(event, name, passed);
}

// Limits are tested one at a time against the current pair, so their order matters: to go from 80
// and 112 to 115 and 125, the upper value must come first, because 115 is refused against 112.
void SplPropertiesControl::updateBoundPropertyValue(const QString& name, const QVariant& value)
{
    QVariant shown = value;
    if (Is(name, PropertyFieldId::Spl_Mode)) {
        m_mode = ModeOf(value);
        BindableProperty::setComboBoxOptions(findProperty(Name(PropertyFieldId::Spl_Freq)),
                                             SplTypes::frequencyComboOptions(m_mode));
        shown = SplTypes::modeToString(m_mode);
        if (!m_lastFrequency.toString().isEmpty() && HasBandList(m_mode))
            showValue(PropertyFieldId::Spl_Freq, m_lastFrequency, true);
        // Recorded before the base call shows the bandwidth, so a change report caused by that
        // call counts as no change and does not refill the list.
        m_modeText = SplTypes::modeToString(m_mode);
    } else if (Is(name, PropertyFieldId::Spl_Freq)) {
        // The combined bandwidths have no frequency to show.
        if (!HasBandList(m_mode))
            return;
        // The text depends on m_mode, so when both are updated the bandwidth has to arrive before
        // its frequency.
        const QString text = SplTypes::frequencyToString(m_mode, value.toDouble());
        shown = text;
        m_lastFrequency = text;
        showValue(PropertyFieldId::Spl_Freq, text, true);
    } else if (Is(name, PropertyFieldId::Spl_Res)) {
        shown = SplTypes::resolutionToString(SplTypes::resolutionFromDouble(value.toDouble()));
    } else if (Is(name, PropertyFieldId::Spl_Min_dB)) {
        const double v = value.toDouble();
        if (v >= m_upperSpl)
            shown = m_lowerSpl;
        else
            m_lowerSpl = v;
        setColorbarFirstValue(shown.toDouble());
        setColorbarSecondValue(editorValue(PropertyFieldId::Spl_Max_dB).toDouble());
    } else if (Is(name, PropertyFieldId::Spl_Max_dB)) {
        const double v = value.toDouble();
        if (v <= m_lowerSpl)
            shown = m_upperSpl;
        else
            m_upperSpl = v;
        setColorbarRange(editorValue(PropertyFieldId::Spl_Min_dB).toDouble(), shown.toDouble());
    } else if (Is(name, PropertyFieldId::Spl_Adjust_Spl_Range)) {
        return;
    }
    BoundPropertiesGrid::updateBoundPropertyValue(name, shown);
}

// Calls the base versions, which skips the crossing test; the caller must pass a value below the
// upper limit, as m_lowerSpl takes it unchecked.
void SplPropertiesControl::updateMinBoundProperties(double value)
{
    setColorbarFirstValue(value);
    const QString name = Name(PropertyFieldId::Spl_Min_dB);
    BoundPropertiesGrid::updateBoundPropertyValue(name, value);
    BoundPropertiesGrid::onBoundPropertyChanged(BoundPropertyEvent::ValueChanged, name, value);
    m_lowerSpl = value;
}

// The same duty falls on the caller here: the value has to lie above m_lowerSpl, because later
// edits are compared with m_upperSpl as stored.
void SplPropertiesControl::updateMaxBoundProperties(double value)
{
    setColorbarSecondValue(value);
    const QString name = Name(PropertyFieldId::Spl_Max_dB);
    BoundPropertiesGrid::updateBoundPropertyValue(name, value);
    BoundPropertiesGrid::onBoundPropertyChanged(BoundPropertyEvent::ValueChanged, name, value);
    m_upperSpl = value;
}

void SplPropertiesControl::updateMinMaxBoundProperties(double minimum, double maximum)
{
    // An empty or reversed pair is opened to one unit below the maximum: 90 and 90 become 89 and
    // 90, and so do 100 and 90. The old limits play no part, so the range can move anywhere in one
    // call.
    const double lower = maximum > minimum ? minimum : maximum - 1.0;
    setColorbarRange(lower, maximum);
    BoundPropertiesGrid::updateBoundPropertyValue(Name(PropertyFieldId::Spl_Min_dB), lower);
    BoundPropertiesGrid::updateBoundPropertyValue(Name(PropertyFieldId::Spl_Max_dB), maximum);
    m_lowerSpl = lower;
    m_upperSpl = maximum;
}

// Does nothing before setColorWidget or after the bar is destroyed, when the QPointer reads as
// null.
void SplPropertiesControl::setColorbarFirstValue(double value)
{
    if (m_colorWidget)
        m_colorWidget->setFirstValue(value);
}

void SplPropertiesControl::setColorbarSecondValue(double value)
{
    if (m_colorWidget)
        m_colorWidget->setSecondValue(value);
}

void SplPropertiesControl::setColorbarRange(double low, double high)
{
    if (m_colorWidget) {
        m_colorWidget->setFirstValue(low);
        m_colorWidget->setSecondValue(high);
    }
}

// Without a bar the function is dropped, not kept for later, so setColorWidget has to come first.
void SplPropertiesControl::setColorFunction(std::function<QColor(double)> colorFunction)
{
    if (m_colorWidget)
        m_colorWidget->setColorFunction(std::move(colorFunction));
}

// The bar does not receive the current limits here; it keeps its own until the next call that sets
// them.
void SplPropertiesControl::setColorWidget(SPLVerticalRangeSliderWidget* colorWidget)
{
    m_colorWidget = colorWidget;
}

void SplPropertiesControl::onAppThemeChanged(const UiTypes::UiTheme& theme)
{
    const QString color = theme == UiTypes::Day ? QStringLiteral("#cccccc") : QStringLiteral("#000000");
    const QString style = AppStyleFormatter::create(QStringLiteral("QFrame"), {{QStringLiteral("background-color"), color}});
    if (m_modeLine)
        m_modeLine->setStyleSheet(style);
    if (m_rangeLine)
        m_rangeLine->setStyleSheet(style);
    BoundPropertiesGrid::onAppThemeChanged(theme);
}

} // namespace orvale
