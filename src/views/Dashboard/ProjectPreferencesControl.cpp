/*
 * Builds a grid of named editors for a project's report texts, air values and ear height, and
 * keeps their focus and colours in step. The constructor makes the reset button, binds the editors
 * and then lays them out; setupUi finds the editors by the names bindProperties gave them, so both
 * must use the same strings. Changes arrive in onBoundPropertyChanged, which may first take the
 * focus from the fields in m_focusList and then hands the event to the base grid. The reset button
 * writes the ProjectSettings defaults through the same bound properties.
 */
#include "src/views/Dashboard/ProjectPreferencesControl.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/views/GridControl/AppStyleFormatter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/LineEditUnitType.h"
#include "src/views/GridControl/MyPropertyButton.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QSpacerItem>
#include <QWidget>

#include <limits>
#include <stdexcept>

namespace orvale {

namespace {

// Looks texts up under the class's qualified name; another context string would miss the entries
// stored for this class.
QString tr(const char* text)
{
    return QCoreApplication::translate("orvale::ProjectPreferencesControl", text);
}

// Text fields come from the same factory call as numeric ones, which takes a range; the full span
// of double sets them no practical bound.
constexpr double kTextMax = std::numeric_limits<double>::max();

} // namespace

ProjectPreferencesControl::ProjectPreferencesControl()
    : BoundPropertiesGrid(QStringLiteral("ProjectPreferencesControl"))
{
    try {
        // The button must exist before setupUi, which dereferences it, and the properties must be
        // bound before setupUi looks them up. Both virtual calls reach this class's own versions,
        // because a constructor does not dispatch to a further derived class.
        m_resetButton = BindableProperty::createButton(QStringLiteral("ResetButton"), QStringLiteral("Reset"), false);
        bindProperties();
        setupUi();
    } catch (const std::exception& e) {
        DuskwingLogger::instance()->logStdEx(e, __FILE__, "ProjectPreferencesControl", __LINE__);
        // The destructor does not run when a constructor throws, so a button not yet placed is
        // deleted here. Once it has a parent, that parent deletes it, and a second delete here
        // would be wrong.
        if (m_resetButton != nullptr && m_resetButton->parent() == nullptr)
            delete m_resetButton;
        // The new exception carries nothing of the original message, so the log entry above is
        // where the cause can be found.
        throw std::exception();
    }
}

ProjectPreferencesControl::~ProjectPreferencesControl() = default;

void ProjectPreferencesControl::bindProperties()
{
    // Checks the new property before the grid gets it, and returns it so that the pointer can also
    // go into m_focusList.
    const auto bind = [this](BindableProperty* property) {
        CheckAlloc(property);
        bindProperty(property);
        return property;
    };
    const auto text = [&bind](const char* name) {
        return bind(BindableProperty::createLineEdit(name, LineEditUnitType::Text, 50, -kTextMax, kTextMax, 2));
    };
    BindableProperty* venue = text("ProjectVenue");
    BindableProperty* designer = text("ProjectDesigner");
    BindableProperty* version = text("ProjectVersion");
    BindableProperty* notes = bind(BindableProperty::createMultiLineEdit("ProjectNotes", 280));
    // The switch is bound but kept out of m_focusList, because clearTextFieldFocus uses its focus
    // as the condition for leaving the fields alone.
    bind(BindableProperty::createToggleSwitch("AirAbsorb", tr("OFF"), tr("ON")));
    BindableProperty* temperature =
        bind(BindableProperty::createLineEdit("Temperature", LineEditUnitType::Temperature, 50,
                                                      ProjectSettings::MIN_TEMPERATURE,
                                                      ProjectSettings::MAX_TEMPERATURE, 1));
    BindableProperty* humidity =
        bind(BindableProperty::createLineEdit("Humidity", LineEditUnitType::Percent, 50,
                                                   ProjectSettings::MIN_HUMIDITY, ProjectSettings::MAX_HUMIDITY, 0));
    BindableProperty* earHeight =
        bind(BindableProperty::createLineEdit("EarHeight", LineEditUnitType::Distance, 50,
                                                   ProjectSettings::MIN_EAR_HEIGHT, ProjectSettings::MAX_EAR_HEIGHT, 2));
    // Plain pointers that this class does not delete. A new typed field has to be added here as
    // well, or clearTextFieldFocus will pass over it.
    m_focusList = {venue, designer, version, notes, temperature, humidity, earHeight};
}

void ProjectPreferencesControl::setupUi()
{
    QWidget* frame = getWidget();
    CheckAlloc(frame);
    const auto editor = [this](const char* name) {
        BindableProperty* property = findProperty(QString::fromLatin1(name));
        CheckAlloc(property);
        return property->getWidget();
    };

    m_title = createLabel(tr("PROJECT SETTINGS"), -1);
    QFont titleFont = m_title->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
    m_title->setFont(titleFont);
    m_title->setFixedHeight(28);
    addWidget(m_title, 0, 0, 1, 2, Qt::Alignment());

    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    int row = 1;
    const struct
    {
        const char* label;
        const char* name;
    } texts[] = {{"Venue:", "ProjectVenue"}, {"Designer:", "ProjectDesigner"}, {"Version:", "ProjectVersion"}};
    // With addBreak moving row on by one, a pass uses two rows: Venue sits in row 1, Designer in 3
    // and Version in 5, which leaves 7 for the notes. The empty label fills column 2, between the
    // text half and the number half.
    for (const auto& text : texts) {
        addWidget(createLabel(tr(text.label), -1), row, 0, 1, 1, left);
        QWidget* field = editor(text.name);
        field->setMaximumWidth(300);
        addWidget(field, row, 1, 1, 1, Qt::Alignment());
        addWidget(createLabel(QString(), -1), row, 2, 1, 1, Qt::Alignment());
        addBreak(frame, &row, 0);
        ++row;
    }
    // row is now 7
    addWidget(createLabel(tr("Notes:"), -1), row, 0, 5, 1, Qt::AlignLeft | Qt::AlignTop);
    QWidget* notes = editor("ProjectNotes");
    // The notes span five rows, 7 to 11, beside the ear height in 7, the reset button in 9 and the
    // spacer in 10, so their height is not forced on a single row.
    notes->setMaximumSize(300, 150);
    addWidget(notes, row, 1, 5, 1, Qt::AlignTop);

    addWidget(createLabel(tr("Air Absorption:"), -1), 1, 3, 1, 1, left);
    addWidget(editor("AirAbsorb"), 1, 5, 1, 1, Qt::Alignment());
    const struct
    {
        const char* label;
        const char* name;
        // Written out to line up with the left half: 3 is the Designer row, 5 the Version row and
        // 7 the first row of the notes. Another text field on the left would move that half alone,
        // so these numbers would have to follow.
        int row;
        Qt::Alignment labelAlignment;
    } numbers[] = {{"Temperature:", "Temperature", 3, left},
                   {"Humidity:", "Humidity", 5, Qt::AlignLeft | Qt::AlignTop},
                   {"Default Ear Height:", "EarHeight", 7, Qt::AlignLeft | Qt::AlignTop}};
    for (const auto& number : numbers) {
        addWidget(createLabel(tr(number.label), -1), number.row, 3, 1, 1, number.labelAlignment);
        QWidget* field = editor(number.name);
        field->setMaximumWidth(70);
        addWidget(field, number.row, 5, 1, 1, Qt::AlignRight);
    }

    // Places the break relative to the ear height row. The rows 9 and 10 used below are constants
    // and do not read the value addBreak leaves in row.
    row = 7;
    addBreak(frame, &row, 0);
    m_resetButton->setText(tr("Restore Defaults"));
    m_resetButton->setMinimumSize(120, 24);
    addWidget(m_resetButton, 9, 3, 1, 3, Qt::AlignRight);
    // The frame is the context object, so Qt drops the connection, and with it the captured this,
    // when the frame is destroyed.
    QObject::connect(m_resetButton, &QPushButton::clicked, frame, [this] { restoreDefaults(); });
    // The expanding spacer takes up spare height, which keeps the rows above it together.
    addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 10, 0, 1, 1, Qt::Alignment());

    if (QLayout* layout = frame->layout())
        layout->setContentsMargins(16, 12, 16, 0);

    // The switch starts at off. It was already looked up through editor above, so the result is
    // used without a null test.
    findProperty(QStringLiteral("AirAbsorb"))->setBoundValue(false, false);
}

void ProjectPreferencesControl::onBoundPropertyChanged(BoundPropertyEvent event, const QString& name,
                                                       const QVariant& value)
{
    // The focus is dealt with before the base class handles the event, so a half-typed field is
    // left before the switch's change is passed on.
    if (event == BoundPropertyEvent::ValueChanged && name == QLatin1String("AirAbsorb"))
        clearTextFieldFocus();
    BoundPropertiesGrid::onBoundPropertyChanged(event, name, value);
}

void ProjectPreferencesControl::clearTextFieldFocus()
{
    // A switch that is not found counts as unfocused, and the fields then lose their focus.
    BindableProperty* airAbsorb = findProperty(QStringLiteral("AirAbsorb"));
    if (airAbsorb != nullptr && airAbsorb->boundPropertyFocus())
        return;
    for (BindableProperty* property : m_focusList)
        property->setBoundPropertyFocus(false);
}

void ProjectPreferencesControl::restoreDefaults()
{
    // The report texts are not in this table and keep their content. The switch comes first, so a
    // ValueChanged event raised while it is being set can clear the field focus before the three
    // numbers are written.
    const std::pair<const char*, QVariant> defaults[] = {{"AirAbsorb", ProjectSettings::DEFAULT_AIRLOSS},
                                                         {"Temperature", ProjectSettings::DEFAULT_TEMPERATURE},
                                                         {"Humidity", ProjectSettings::DEFAULT_HUMIDITY},
                                                         {"EarHeight", ProjectSettings::DEFAULT_EAR_HEIGHT}};
    for (const auto& entry : defaults)
        if (BindableProperty* property = findProperty(QString::fromLatin1(entry.first)))
            property->setBoundValue(entry.second, true);
}

void ProjectPreferencesControl::onAppThemeChanged(const UiTypes::UiTheme& theme)
{
    // Themes other than Day share the dark colours.
    const bool light = theme == UiTypes::Day;
    const QString text = light ? "#000000" : "#F8F8F8";
    if (m_title != nullptr)
        m_title->setStyleSheet(AppStyleFormatter::create(
            QString(), {{"color", text}, {"font-family", "\"Montserrat Bold\""}, {"font-size", "14px"},
                        {"margin", "0px 0px 16px 0px"}}));
    // A new style sheet replaces the widget's old one, so the rules for the button's states are
    // joined and set in one call. Hovering flips the contrast: in Day, black on light grey becomes
    // near-white on dark grey.
    if (m_resetButton != nullptr)
        m_resetButton->setStyleSheet(
            AppStyleFormatter::create("QPushButton", {{"color", text},
                                                      {"border-radius", "12px"},
                                                      {"background-color", light ? "#e0e0e0" : "#3b3b3b"}}) +
            AppStyleFormatter::create("QPushButton:hover", {{"color", light ? "#F8F8F8" : "#242424"},
                                                            {"background-color", light ? "#575757" : "#cccccc"}}) +
            AppStyleFormatter::create("QPushButton:focus",
                                      {{"outline", light ? "1px solid #000000" : "1px solid #FFFFFF"},
                                       {"outline-style", "outset"},
                                       {"outline-radius", "10px"},
                                       {"border", "none"}}) +
            AppStyleFormatter::create("QPushButton:pressed", {{"border-style", "offset"}, {"border-width", "4px"}}));
    BoundPropertiesGrid::onAppThemeChanged(theme);
}

} // namespace orvale
