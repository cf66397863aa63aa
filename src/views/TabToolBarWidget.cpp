/*
 * Builds a one-row grid of a menu button and three page buttons, and keeps the highlight on one
 * page whether the change comes from a click or from code. bindProperties() creates the buttons
 * under their names and setupUi() finds them by those names, so the first must run before the
 * second. Clicks enter through onBoundPropertyChanged() and calls from code through
 * updateBoundPropertyValue(); both pass select() before the base class takes over. The separator
 * lines are kept in m_lines so that a theme change can restyle them.
 */
#include "src/views/TabToolBarWidget.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/views/GridControl/AppStyleFormatter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/IconRenderer.h"

#include <QCoreApplication>
#include <QLabel>

#include <stdexcept>

namespace orvale {

namespace {

const QString kMenu = QStringLiteral("buttonMainMenu");
const QString kVenue = QStringLiteral("buttonVenueTab");
const QString kSpeaker = QStringLiteral("buttonSpeakerTab");
const QString kBom = QStringLiteral("buttonBomTab");
constexpr int kPageButtonWidth = 229;

// Qt looks a text up by context and source text together, so this context must match the one in
// the translation files; without a match the source text comes back.
QString tr(const char* text)
{
    return QCoreApplication::translate("orvale::TabToolBarWidget", text);
}

} // namespace

TabToolBarWidget::TabToolBarWidget(QWidget* parent) : BoundPropertiesGrid(kMenu)
{
    try {
        // Virtual calls made while a constructor runs reach this class's versions, not those of a
        // class derived from it.
        bindProperties();
        setupUi();
        getWidget()->setParent(parent);
    } catch (const std::exception& e) {
        DuskwingLogger::instance()->logStdEx(e, __FILE__, "TabToolBarWidget", __LINE__);
        throw std::exception();
    }
}

void TabToolBarWidget::bindProperties()
{
    IconRenderer menuIcon;
    for (auto theme : {UiTypes::Day, UiTypes::Night})
        for (auto mode : {QIcon::Normal, QIcon::Active, QIcon::Disabled})
            menuIcon.addFile(IconRenderer::Hamburger, theme, mode, QIcon::Off);
    const struct
    {
        const QString& name;
        const char* label;
    } pages[] = {{kVenue, "VENUE"}, {kSpeaker, "SPEAKERS / ANALYSIS"}, {kBom, "REPORT"}};

    BindableProperty* menu = BindableProperty::createTabButton(
        kMenu, QString(), menuIcon, QKeySequence::fromString(QStringLiteral("Alt+F"), QKeySequence::NativeText));
    CheckAlloc(menu);
    bindProperty(menu);
    for (const auto& page : pages) {
        BindableProperty* button =
            BindableProperty::createTabButton(page.name, tr(page.label), IconRenderer(), QKeySequence());
        CheckAlloc(button);
        bindProperty(button);
    }
}

void TabToolBarWidget::setupUi()
{
    const auto button = [this](const QString& name) {
        BindableProperty* property = findProperty(name);
        CheckAlloc(property);
        return property->getWidget();
    };
    addWidget(createLabel(QStringLiteral("      "), -1), 0, 0, 1, 1, Qt::Alignment());
    QWidget* menu = button(kMenu);
    addWidget(menu, 0, 1, 1, 1, Qt::Alignment());
    menu->setToolTip(tr("Menu"));
    addWidget(createLabel(QStringLiteral("              "), -1), 0, 2, 1, 1, Qt::Alignment());

    QFont font = button(kVenue)->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    const struct
    {
        const QString& name;
        const char* toolTip;
        int column;
    } pages[] = {{kVenue, "Open Venue tab", 3},
                 {kSpeaker, "Open Speakers/Analysis tab", 5},
                 {kBom, "Open Report tab", 7}};
    for (const auto& page : pages) {
        // Pages sit in odd columns and a separator takes the even column before its page: 5 puts
        // one in 4, and 7 puts one in 6. Column 3 gets none because the blank label in column 2
        // already parts it from the menu.
        if (page.column > 3)
            addWidget(buildVLine(), 0, page.column - 1, 1, 1, Qt::Alignment());
        QWidget* widget = button(page.name);
        addWidget(widget, 0, page.column, 1, 1, Qt::Alignment());
        widget->setFont(font);
        widget->setToolTip(tr(page.toolTip));
        widget->setFixedWidth(kPageButtonWidth);
    }
    // Goes through select() like a later change, so Venue starts highlighted and the other two are
    // cleared.
    updateBoundPropertyValue(kVenue, true);
}

QFrame* TabToolBarWidget::buildVLine()
{
    QFrame* line = createLine(QFrame::VLine);
    CheckAlloc(line);
    m_lines.push_back(line);
    return line;
}

void TabToolBarWidget::select(const QString& name)
{
    // The menu button is no page: a click on it keeps the highlighted page.
    if (name != kVenue && name != kSpeaker && name != kBom)
        return;
    // For the name kSpeaker the three buttons get false, true and false.
    for (const QString& page : {kVenue, kSpeaker, kBom})
        if (BindableProperty* property = findProperty(page))
            property->setBoundValue(page == name, false);
}

void TabToolBarWidget::onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value)
{
    if (event != BoundPropertyEvent::ValueChanged)
        return;
    // The highlight has already moved when the base class handles the click.
    select(name);
    BoundPropertiesGrid::onBoundPropertyChanged(event, name, value);
}

void TabToolBarWidget::updateBoundPropertyValue(const QString& name, const QVariant& value)
{
    select(name);
    BoundPropertiesGrid::updateBoundPropertyValue(name, value);
}

void TabToolBarWidget::onAppThemeChanged(const UiTypes::UiTheme& theme)
{
    if (QWidget* widget = getWidget())
        widget->setStyleSheet(AppStyleFormatter::create(
            "QFrame", {{"background-color", theme == UiTypes::Day ? "#FFFFFF" : "#000000"},
                       {"font-family", "\"Montserrat Bold\""}}));
    // Each line carries its own sheet, since its colour is the same in both themes and the grid's
    // sheet sets none.
    for (QFrame* line : m_lines)
        line->setStyleSheet(AppStyleFormatter::create("QFrame", {{"color", "#777777"}}));
    BoundPropertiesGrid::onAppThemeChanged(theme);
}

} // namespace orvale
