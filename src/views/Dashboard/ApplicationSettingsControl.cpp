/*
 * Builds a settings panel in two passes: one table creates and binds the named toggle switches,
 * then a second table gives three of them a label and an editor, looking each switch up by name.
 * The names link the two tables, so a renamed switch must be renamed in both. On a theme change
 * the title and the label margins are styled here and the base class handles the rest.
 */
#include "src/views/Dashboard/ApplicationSettingsControl.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/views/GridControl/AppStyleFormatter.h"
#include "src/views/GridControl/BindableProperty.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QSpacerItem>
#include <QWidget>

#include <stdexcept>

namespace orvale {

namespace {

QString tr(const char* text)
{
    // The context string is part of the translation lookup key; a text without a translation comes
    // back unchanged.
    return QCoreApplication::translate("orvale::ApplicationSettingsControl", text);
}

} // namespace

ApplicationSettingsControl::ApplicationSettingsControl()
    : BoundPropertiesGrid(QStringLiteral("ApplicationSettingsControl"))
{
    // The switches must exist before setupUi looks them up by name. Both calls are virtual, but in
    // a constructor they run this class's versions, never those of a further subclass.
    try {
        bindProperties();
        setupUi();
    } catch (const std::exception& e) {
        DuskwingLogger::instance()->logStdEx(e, __FILE__, "ApplicationSettingsControl", __LINE__);
        throw std::exception();
    }
}

void ApplicationSettingsControl::bindProperties()
{
    const struct
    {
        const char* name;
        const char* off;
        const char* on;
    } switches[] = {{"MeasurementUnits", "Metric (m/kg)", "Imperial (ft/lbs)"},
                    {"TemperatureUnits", "Celsius (°C)", "Fahrenheit (°F)"},
                    {"ToolbarLocation", "Docked Top", "Docked Right"},
                    {"ColorTheme", "Dark", "Light"}};
    for (const auto& entry : switches) {
        BindableProperty* property =
            BindableProperty::createToggleSwitch(QString::fromLatin1(entry.name), tr(entry.off), tr(entry.on));
        CheckAlloc(property);
        bindProperty(property);
    }
}

void ApplicationSettingsControl::setupUi()
{
    QWidget* frame = getWidget();
    CheckAlloc(frame);

    m_title = createLabel(tr("APPLICATION SETTINGS"), -1);
    QFont titleFont = m_title->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
    m_title->setFont(titleFont);
    m_title->setFixedHeight(28);
    int row = 0;
    // The row counter is passed by address, so the title's row r is whatever addBreak leaves.
    // Labels then take r+1, r+3 and r+5, editors r+2, r+4 and r+6, and the spacer r+7.
    addBreak(frame, &row, 0);
    addWidget(m_title, row, 0, 1, 1, Qt::AlignLeft);

    const struct
    {
        const char* label;
        const char* name;
    } rows[] = {{"Measurement Units:", "MeasurementUnits"},
                {"Temperature Units:", "TemperatureUnits"},
                {"Color Theme:", "ColorTheme"}};
    for (const auto& entry : rows) {
        addWidget(createLabel(tr(entry.label), -1), ++row, 0, 1, 1, Qt::Alignment());
        BindableProperty* property = findProperty(QString::fromLatin1(entry.name));
        CheckAlloc(property);
        QWidget* editor = property->getWidget();
        editor->setMaximumWidth(231);
        editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        addWidget(editor, ++row, 0, 1, 1, Qt::Alignment());
    }
    // Takes up the spare height, so the rows stay together at the top.
    addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), ++row, 0, 1, 1, Qt::Alignment());
    if (QLayout* layout = frame->layout())
        layout->setContentsMargins(8, 8, 20, 0);

    // No row above shows this switch, but it still gets a starting value.
    findProperty(QStringLiteral("ToolbarLocation"))->setBoundValue(false, true);
}

void ApplicationSettingsControl::onAppThemeChanged(const UiTypes::UiTheme& theme)
{
    // The title stays null until setupUi has run.
    if (m_title != nullptr)
        m_title->setStyleSheet(AppStyleFormatter::create(
            QString(), {{"color", theme == UiTypes::Day ? "#242424" : "#F8F8F8"},
                        {"font-family", "\"Montserrat Bold\""},
                        {"font-size", "14px"}}));
    if (QWidget* frame = getWidget())
        frame->setStyleSheet(AppStyleFormatter::create("QLabel", {{"margin", "8px 0px 0px 0px"}}));
    BoundPropertiesGrid::onAppThemeChanged(theme);
}

} // namespace orvale
