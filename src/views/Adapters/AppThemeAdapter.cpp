/*
 * Turns a table of style rules into one application-wide style sheet and applies it when the theme
 * setting changes. A change runs through handleThemeChanged, which reads the setting, has
 * setupAppStyles put the font and the sheet in force, and then tells the listeners, so they find
 * the new look in place. That slot needs configure first, because configure supplies the
 * application that receives the sheet. styleSheet uses no object state and can be called alone.
 */
#include "src/views/Adapters/AppThemeAdapter.h"

#include "src/data/Logging/DuskwingLogger.h"
#include "src/data/Settings/AppSettings.h"
#include "src/views/GridControl/AppStyleFormatter.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

#include <algorithm>
#include <map>
#include <stdexcept>

// The fonts and style-sheet images live in a resource file of the static application
// library; nothing else references its initialiser, so it is pulled in here.
static void InitThemeResources()
{
    // The macro declares the resource initialiser at the place of use, so this function has to
    // stay outside any namespace. Inside orvale the declaration would name a different function
    // and linking would fail.
    Q_INIT_RESOURCE(Theme);
}

namespace orvale {

namespace {

const char* const SourceFile = "../../src/views/Adapters/AppThemeAdapter";

// One rule of the application style sheet: the declarations that hold in both themes,
// then those of the dark (Night) and of the light (Day) theme, each written as
// "name: value; name: value".
struct StyleRule
{
    // Order in the table counts: between equally specific rules a style sheet lets the later one
    // win. QLineEdit first gets the 0.5px frame it shares with QPlainTextEdit, and its own later
    // rule replaces that frame with "border: none", so a full frame remains on plain text edits
    // only.
    const char* selector;
    const char* both;
    const char* night;
    const char* day;
};

// clang-format off
const StyleRule kRules[] = {
    {"QWidget", "font-size: 12px", "", ""},
    {"QMenu::item:selected", "",
     "background-color: #aaaaaa; color: #000000",
     "background-color: #575757; color: #F8F8F8"},
    {"QPushButton:menu-indicator", "image: none", "", ""},
    {"QTableWidget:item:selected, QTableWidget:item:focus", "",
     "background-color: #cccccc; color: #000000",
     "background-color: #575757; color: #F8F8F8"},
    {"QWidget", "",
     "background-color: #141414; color: #aaaaaa",
     "background-color: #F8F8F8; color: #575757"},
    {"QLabel:disabled", "", "color: #575757", "color: #aaaaaa"},
    {"QToolTip", "background-color: #F8F8F8; color: #242424; font-size: 12px", "", ""},
    {"QLineEdit, QPlainTextEdit", "",
     "border: 0.5px solid #777777; color: #FFFFFF",
     "border: 0.5px solid #aaaaaa; color: #000000"},
    {"QLineEdit", "border: none",
     "border-bottom: 0.5px solid #777777; color: #FFFFFF; selection-background-color: #aaaaaa; selection-color: #000000",
     "border-bottom: 0.5px solid #aaaaaa; color: #000000; selection-background-color: #575757; selection-color: #F8F8F8"},
    {"QSpinBox", "",
     "selection-background-color: #aaaaaa; selection-color: #000000",
     "selection-background-color: #575757; selection-color: #F8F8F8"},
    // Disabled entries keep the selection text colour of the enabled rule.
    {"QLineEdit:disabled, QPlainTextEdit:disabled", "border: none",
     "border-bottom: 0.5px solid #575757; color: #575757; selection-background-color: #575757",
     "border-bottom: 0.5px solid #aaaaaa; color: #aaaaaa; selection-background-color: #aaaaaa"},
    {"QSplitter", "border: none; height: 4px; width: 4px",
     "background-color: #000000; color: #000000",
     "background-color: #FFFFFF; color: #FFFFFF"},
    {"QSplitter::handle:vertical", "border: none; margin: 1px; max-width: 25px; width: 25px",
     "background-color: #000000; image: url(:/Resources/Icons/splitter_vert_dark.png)",
     "background-color: #FFFFFF; image: url(:/Resources/Icons/splitter_vert_light.png)"},
    {"QSplitter::handle:horizontal", "border: none; height: 25px; margin: 1px; max-height: 25px",
     "background-color: #000000; image: url(:/Resources/Icons/splitter_horiz_dark.png)",
     "background-color: #FFFFFF; image: url(:/Resources/Icons/splitter_horiz_light.png)"},
    {"QToolBar", "border: 0px", "", ""},
    {"QPushButton", "border-radius: 12px",
     "background-color: #3b3b3b; color: #F8F8F8",
     "background-color: #e0e0e0; color: #000000"},
    {"QPushButton:disabled", "border-radius: 12px",
     "background-color: #3b3b3b; color: #575757",
     "background-color: #e0e0e0; color: #cccccc"},
    {"QPushButton:focus", "border: none; outline-radius: 10.5px; outline-style: outset",
     "outline: 1px solid #FFFFFF",
     "outline: 1px solid #000000"},
    {"QPushButton:pressed", "border-style: offset; border-width: 4px", "", ""},
    {"QPushButton:hover", "",
     "background-color: #cccccc; color: #242424",
     "background-color: #575757; color: #F8F8F8"},
    {"QMessageBox QPushButton", "border-radius: 12px; height: 20px; padding: 1px; width: 80px", "", ""},
    {"QDialog QPushButton", "border-radius: 12px; height: 20px; padding: 1px; width: 80px", "", ""},
    {"QComboBox", "border-radius: 8px",
     "background-color: #3b3b3b; color: #FFFFFF",
     "background-color: #e0e0e0; color: #000000"},
    {"QComboBox:focus", "", "border: 1px solid #FFFFFF", "border: 1px solid #000000"},
    {"QComboBox QAbstractItemView", "",
     "background-color: #3b3b3b; selection-background-color: #aaaaaa; selection-color: #000000",
     "background-color: #e0e0e0; selection-background-color: #575757; selection-color: #F8F8F8"},
    {"QComboBox::drop-down", "border-left-width: 0px", "", ""},
    {"QComboBox::down-arrow", "image: url(:/Resources/Icons/ComboBox_DropDown_Arrow.png)", "", ""},
    {"QScrollBar:vertical", "width: 12px", "background: #141414", "background: #F8F8F8"},
    {"QScrollBar::add-line:vertical", "height: 0px", "background: #575757", "background: #aaaaaa"},
    {"QScrollBar::sub-line:vertical", "height: 0px", "background: #575757", "background: #aaaaaa"},
    {"QScrollBar::add-page:vertical", "", "background: #141414", "background: #F8F8F8"},
    {"QScrollBar::sub-page:vertical", "", "background: #141414", "background: #F8F8F8"},
    {"QScrollBar::handle:vertical", "border-radius: 4px; margin: 0px 2px 2px 2px; min-height: 10px; width: 8px",
     "background: #575757", "background: #aaaaaa"},
    {"QScrollBar:horizontal", "border-radius: 4px; height: 12px", "background: #141414", "background: #F8F8F8"},
    {"QScrollBar::add-line:horizontal", "width: 0px", "background: #575757", "background: #aaaaaa"},
    {"QScrollBar::sub-line:horizontal", "width: 0px", "background: #575757", "background: #aaaaaa"},
    {"QScrollBar::add-page:horizontal", "", "background: #141414", "background: #F8F8F8"},
    {"QScrollBar::sub-page:horizontal", "", "background: #141414", "background: #F8F8F8"},
    {"QScrollBar::handle:horizontal", "border-radius: 4px; height: 6px; margin: 2px 0px 2px 2px; min-width: 10px",
     "background: #575757", "background: #aaaaaa"},
    {"QSlider::handle:horizontal", "border-radius: 3px; height: 6px; margin: -3px 0; width: 6px",
     "background: #F8F8F8; border: 1px solid #F8F8F8; color: #F8F8F8",
     "background: #242424; border: 1px solid #242424; color: #242424"},
    {"QSlider::groove:horizontal", "height: 2px",
     "background: #F8F8F8; color: #F8F8F8",
     "background: #242424; color: #242424"},
    {"QFrame[frameShape=\"4\"], QFrame[frameShape=\"5\"]", "", "color: #000000", "color: #dddddd"},
};
// clang-format on

// Adds "name: value; name: value" to the map.
void AddDeclarations(const char* declarations, std::map<QString, QString>& properties)
{
    // The separator is a semicolon with one space, so table entries must be written exactly that
    // way and without a trailing semicolon. An empty string yields no parts and leaves the map as
    // it was.
    const QStringList parts = QString::fromLatin1(declarations).split(QStringLiteral("; "), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // The colon counts only with a space behind it, and each part must contain that pair. In
        // "image: url(:/Resources/Icons/splitter_vert_dark.png)" the match is at 5, giving the
        // name "image" and a value that keeps its own colon.
        const int colon = part.indexOf(QStringLiteral(": "));
        // Assignment replaces a value stored earlier under the same name, so the declarations
        // added last take precedence.
        properties[part.left(colon)] = part.mid(colon + 2);
    }
}

} // namespace

// The adapter is built on the first call, and its constructor registers fonts, so that call has to
// come after the Qt application object exists.
AppThemeAdapter* AppThemeAdapter::instance()
{
    static AppThemeAdapter adapter;
    return &adapter;
}

AppThemeAdapter::AppThemeAdapter()
{
    // Must precede the font calls: the ":/" paths below resolve only once the resource is
    // registered.
    InitThemeResources();
    QFontDatabase::addApplicationFont(QStringLiteral(":/Resources/Fonts/Montserrat-Regular.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/Resources/Fonts/Montserrat-Bold.ttf"));
}

AppThemeAdapter::~AppThemeAdapter() = default;

// The order of steps matters. The pointer is stored before the styles are applied because
// setupAppStyles dereferences it.
void AppThemeAdapter::configure(QApplication* application)
{
    // Tested before anything is changed, so a failed call leaves an earlier configuration working.
    if (application == nullptr) {
        const std::logic_error error("AppThemeAdapter received a null reference");
        DuskwingLogger::instance()->logStdEx(error, SourceFile, "configure", __LINE__);
        throw error;
    }
    m_application = application;
    // Qt::UniqueConnection can recognise a repeat only because the slot is given as a member
    // function pointer; with a lambda each further call would add another connection, and one
    // change would restyle the application several times.
    connect(AppSettings::Instance()->GetUiSettings(), &UiSettings::themeChanged, this,
            &AppThemeAdapter::handleThemeChanged, Qt::UniqueConnection);
    // The signal reports later changes only, so the value already stored in the settings is
    // applied by hand.
    handleThemeChanged();
}

// Drops the connection and nothing else: the application pointer, the last theme, the style sheet
// and the listeners stay, and configure can connect again.
void AppThemeAdapter::unconfigure()
{
    disconnect(AppSettings::Instance()->GetUiSettings(), &UiSettings::themeChanged, this,
               &AppThemeAdapter::handleThemeChanged);
}

void AppThemeAdapter::handleThemeChanged()
{
    // The theme is stored first because both following steps read m_theme rather than the setting.
    m_theme = AppSettings::Instance()->GetUiSettings()->getTheme();
    setupAppStyles();
    notifyListeners();
}

void AppThemeAdapter::addListener(IAppThemeListener* listener)
{
    // A pointer held twice would be told twice about each change, hence the search before it is
    // appended.
    if (listener == nullptr || std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
        return;
    m_listeners.push_back(listener);
}

void AppThemeAdapter::removeListener(IAppThemeListener* listener)
{
    if (listener == nullptr)
        return;
    // std::remove keeps the remaining listeners in their order, and a pointer that was never
    // registered leaves the list unchanged.
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

// Before the first configure this reports Day, the initial value of m_theme.
void AppThemeAdapter::fireEventListener()
{
    notifyListeners();
}

void AppThemeAdapter::notifyListeners()
{
    // A copy, so that a listener may register or remove listeners while it is told.
    const std::vector<IAppThemeListener*> listeners = m_listeners;
    // A listener added during this loop is not in the copy and so has no part in this round.
    for (IAppThemeListener* listener : listeners) {
        if (listener != nullptr)
            listener->onAppThemeChanged(m_theme);
    }
}

// Every theme value other than Night gets the Day declarations. For QLabel:disabled the shared
// part is empty, so Night yields just "color: #575757" and Day "color: #aaaaaa".
QString AppThemeAdapter::styleSheet(UiTypes::UiTheme theme)
{
    QString sheet;
    for (const StyleRule& rule : kRules) {
        // A fresh map for each rule keeps declarations from leaking into the next selector. It is
        // sorted by name, which puts the shorthand "border" ahead of "border-bottom"; in the
        // reverse order "border: none" would cancel the bottom line of a QLineEdit.
        std::map<QString, QString> properties;
        AddDeclarations(rule.both, properties);
        // Added after the shared part, so a theme can override a shared value.
        AddDeclarations(theme == UiTypes::Night ? rule.night : rule.day, properties);
        sheet += AppStyleFormatter::create(QString::fromLatin1(rule.selector), properties);
        sheet += QLatin1Char('\n');
    }
    return sheet;
}

// The two -1 arguments leave point size and weight at Qt's defaults; the 12px text size comes from
// the first QWidget rule of the sheet.
void AppThemeAdapter::setupAppStyles()
{
    // The family is written with its quotation marks, as the style sheets write it.
    QApplication::setFont(QFont(QStringLiteral("\"Montserrat\""), -1, -1, false));
    // Replaces the whole previous sheet, so no rule of the old theme lingers.
    m_application->setStyleSheet(styleSheet(m_theme));
}

} // namespace orvale
