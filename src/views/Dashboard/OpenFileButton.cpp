/*
 * Implements a tile that acts as one large button. A mouse or key press shrinks the tile and
 * schedules a delayed click on an inner button, and that button's click emits the tile's signal
 * with its type and file. Type, file, theme and hover state are kept in members, and a single
 * styling method redraws the tile from them after a change. A tile must be given the recent type
 * before it is given a file, or the file is ignored.
 */
#include "src/views/Dashboard/OpenFileButton.h"

#include "src/Utility/ApiChecker.h"
#include "src/views/GridControl/AppStyleFormatter.h"
#include "src/views/GridControl/MyPropertyButton.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

// Stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void InitShellButtonResources()
{
    Q_INIT_RESOURCE(Shell);
}

namespace orvale {

namespace {

constexpr int kTileWidth = 150;
constexpr int kTileHeight = 140;
// The pressed look is the tile made 5 pixels smaller each way.
constexpr int kPressedWidth = 145;
constexpr int kPressedHeight = 135;
constexpr int kClickDelayMs = 50;
constexpr int kMaxShownNameLength = 12;

QLabel* MakeInfoLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    label->setMinimumHeight(22);
    label->setMaximumHeight(22);
    return label;
}

} // namespace

// Child widgets of the tile, owned by it through Qt's parent links; this struct only points at
// them.
struct OpenFileButton::Form
{
    MyPropertyButton* proxyButton = nullptr;
    QFrame* line = nullptr;
    QLabel* recentFileLabel = nullptr;
    QLabel* timeLabel = nullptr;

    void setupUi(QFrame* tile)
    {
        if (tile->objectName().isEmpty())
            tile->setObjectName("orvale__OpenFileButton");
        tile->resize(kTileWidth, kTileHeight);
        tile->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        tile->setMinimumSize(kTileWidth, kTileHeight);
        tile->setMaximumSize(kTileWidth, kTileHeight);
        tile->setFocusPolicy(Qt::TabFocus);
        tile->setFrameShape(QFrame::Box);
        tile->setWindowTitle("Frame");

        auto* verticalLayout = new QVBoxLayout(tile);
        verticalLayout->setObjectName("verticalLayout");
        verticalLayout->setSpacing(0);
        int left = 0, top = 0, right = 0, bottom = 0;
        verticalLayout->getContentsMargins(&left, &top, &right, &bottom);
        // Keeps the side margins and drops the top and bottom ones; the expanding spacers share
        // out the height instead.
        verticalLayout->setContentsMargins(left, 0, right, 0);

        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        auto* horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName("horizontalLayout");
        proxyButton = new MyPropertyButton(tile);
        proxyButton->setObjectName("proxyButton");
        proxyButton->setText("PushButton");
        horizontalLayout->addWidget(proxyButton);
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout->addLayout(horizontalLayout);
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

        line = new QFrame(tile);
        line->setObjectName("line");
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        verticalLayout->addWidget(line);

        recentFileLabel = MakeInfoLabel(tile, "recentFileLabel");
        recentFileLabel->setText(OpenFileButton::tr("OPEN"));
        verticalLayout->addWidget(recentFileLabel);
        timeLabel = MakeInfoLabel(tile, "timeLabel");
        timeLabel->setText(OpenFileButton::tr("saved"));
        verticalLayout->addWidget(timeLabel);
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    }
};

OpenFileButton::OpenFileButton(QWidget* parent) : QFrame(parent), m_form(std::make_unique<Form>())
{
    InitShellButtonResources();
    // The click signal carries the type, also through queued connections and spies.
    qRegisterMetaType<OpenFileButton::ButtonType>("OpenFileButton::ButtonType");
    // Lookup by name finds only a registered spelling, so both the short and the qualified one are
    // registered.
    qRegisterMetaType<OpenFileButton::ButtonType>("orvale::OpenFileButton::ButtonType");
    CheckAlloc(m_form);
    m_form->setupUi(this);
    // Removes the placeholder text, as the button shows only an icon. With NoFocus on the button,
    // keyboard focus stays on the tile, whose key handler then does the work.
    m_form->proxyButton->setText(QString());
    m_form->proxyButton->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::TabFocus);
    // Presses on the tile and clicks on the inner button all end here, so there is one place that
    // emits. Type and file are read at the time of the click, not when it was scheduled.
    connect(m_form->proxyButton, &QPushButton::clicked, this,
            [this] { emit onOpenFileButtonClicked(m_buttonType, m_file); });
}

OpenFileButton::~OpenFileButton() = default;

// Switching to the recent type leaves both labels empty and takes the tile out of the Tab order
// until setRecentFile supplies a file. The tile is not restyled here.
void OpenFileButton::setButtonType(ButtonType const& type)
{
    m_buttonType = type;
    m_form->recentFileLabel->clear();
    m_form->timeLabel->clear();
    setFocusPolicy(Qt::NoFocus);
    if (type == OpenFile)
    {
        m_form->recentFileLabel->setText(tr("OPEN"));
        m_form->timeLabel->setText(tr("saved"));
        setFocusPolicy(Qt::TabFocus);
    }
}

// An empty QFileInfo blanks the tile: no text, no tooltip, no icon button, no Tab stop, and
// disabled. A later call with a file undoes all of that.
void OpenFileButton::setRecentFile(QFileInfo const& file)
{
    if (m_buttonType != RecentFile)
        return;
    m_file = file;
    // The base name ends at the first dot, so "Tower.v2.dat" gives "Tower"; the tooltip shows the
    // full file name. A name of 15 characters is cut to its first 12 plus dots.
    const QString baseName = file.baseName();
    m_form->recentFileLabel->setText(baseName.size() < kMaxShownNameLength
                                         ? baseName
                                         : baseName.left(kMaxShownNameLength) + tr("..."));
    if (!m_form->recentFileLabel->text().isEmpty())
    {
        setToolTip(tr("Opens ") + file.fileName());
        // An unreadable or missing file has no valid time, which counts as 0 days.
        m_form->timeLabel->setText(formatTime(file.lastModified().daysTo(QDateTime::currentDateTime())));
        setFocusPolicy(Qt::TabFocus);
        m_form->proxyButton->show();
        setEnabled(true);
    }
    else
    {
        setToolTip(QString());
        m_form->timeLabel->clear();
        setFocusPolicy(Qt::NoFocus);
        m_form->proxyButton->hide();
        setEnabled(false);
    }
    // Must follow setEnabled, because the tile's own sheet is renewed only while the tile is
    // enabled.
    handleApplyingAppTheme(false);
}

// The first matching limit wins, and divisions round down: 13 days is 1 week, 20 days is 20 / 7 =
// 2 weeks, 45 days is 1 month, 75 days is 75 / 30 = 2 months. A time in the future gives a
// negative count and reads as today.
QString OpenFileButton::formatTime(int days)
{
    if (days <= 0)
        return tr("today");
    if (days == 1)
        return tr("yesterday");
    if (days < 7)
        return tr("%1 days ago").arg(days);
    if (days < 14)
        return tr("%1 week ago").arg(1);
    if (days < 30)
        return tr("%1 weeks ago").arg(days / 7);
    if (days < 60)
        return tr("%1 month ago").arg(1);
    return tr("%1 months ago").arg(days / 30);
}

// Rebuilds the whole look from the current members, so callers change the state first and then
// call this. The argument only decides whether the grey focus border is drawn.
void OpenFileButton::handleApplyingAppTheme(bool hasFocus)
{
    // Also ends the pressed look: the next focus, hover or theme change brings the tile back to
    // full size.
    setFixedSize(kTileWidth, kTileHeight);

    QFont nameFont = m_form->recentFileLabel->font();
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    nameFont.setCapitalization(QFont::AllUppercase);
    m_form->recentFileLabel->setFont(nameFont);
    QFont timeFont = m_form->timeLabel->font();
    timeFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    timeFont.setCapitalization(QFont::AllLowercase);
    m_form->timeLabel->setFont(timeFont);

    const bool active = isActive();
    // The labels have sheets with a colour of their own, which the tile's hover rule cannot
    // change, so the hover colour is chosen here. In the light theme it goes from #575757 to
    // #F8F8F8, to stand out on the hover background #575757.
    const QString text = m_light ? (m_hover ? "#F8F8F8" : "#575757") : (m_hover ? "#777777" : "#aaaaaa");
    const QString page = m_light ? "#FFFFFF" : "#000000";
    const QString tile = active ? (m_light ? "#F8F8F8" : "#242424") : page;

    // A disabled tile keeps the style sheet it had.
    if (isEnabled())
    {
        setStyleSheet(AppStyleFormatter::create("QFrame", {{"background-color", tile},
                                                           {"border", hasFocus ? "1px solid grey" : "none"},
                                                           {"border-radius", "0px"}}) +
                      AppStyleFormatter::create("QFrame:hover",
                                                {{"background-color", m_light ? "#575757" : "#cccccc"},
                                                 {"border-radius", "0px"},
                                                 {"color", m_light ? "#F8F8F8" : "#777777"}}));
    }
    m_form->proxyButton->setStyleSheet(AppStyleFormatter::create(
        "QPushButton", {{"background-color", "transparent"}, {"border", "none"}, {"border-radius", "0px"}}));
    m_form->recentFileLabel->setStyleSheet(AppStyleFormatter::create(
        "QLabel", {{"background-color", "transparent"},
                   {"border", "none"},
                   {"color", text},
                   {"font-family", "\"Montserrat Bold\""}}));
    m_form->timeLabel->setStyleSheet(AppStyleFormatter::create("QLabel", {{"background-color", "transparent"},
                                                                          {"border", "none"},
                                                                          {"color", text},
                                                                          {"font-family", "\"Montserrat\""},
                                                                          {"font-weight", "normal"}}));

    // The name is put together from type, theme and hover state: a recent tile under the mouse in
    // the light theme uses "RecentFile_Light_Hover_On.png". The resource files must follow this
    // pattern.
    const QString iconPath = tr(":/Resources/Buttons/") + (m_buttonType == OpenFile ? "OpenFile" : "RecentFile") +
                             (m_light ? "_Light" : "_Dark") + (m_hover ? "_Hover" : "_Active") + "_On.png";
    m_form->proxyButton->setIcon(active ? QIcon(iconPath) : QIcon());
    m_form->proxyButton->setIconSize(QSize(26, 32));
    m_form->proxyButton->setFixedSize(32, 32);

    // On an inactive tile the line takes the page colour and so disappears.
    m_form->line->setStyleSheet(
        AppStyleFormatter::create("QFrame", {{"background-color", active ? text : page}, {"border", "none"}}));
    m_form->line->setMaximumHeight(1);
}

void OpenFileButton::onAppThemeChanged(UiTypes::UiTheme const& theme)
{
    m_light = theme == UiTypes::Day;
    handleApplyingAppTheme(false);
}

QString OpenFileButton::recentFileLabelText() const
{
    return m_form->recentFileLabel->text();
}

QString OpenFileButton::timeLabelText() const
{
    return m_form->timeLabel->text();
}

// The delay returns control to the event loop, so the smaller tile can be painted before listeners
// react. The timer is dropped if the tile is destroyed, and click() does nothing if the tile has
// been disabled meanwhile.
void OpenFileButton::scheduleClick()
{
    QTimer::singleShot(kClickDelayMs, this, [this] { m_form->proxyButton->click(); });
}

void OpenFileButton::showPressed()
{
    setFixedSize(kPressedWidth, kPressedHeight);
}

void OpenFileButton::mousePressEvent(QMouseEvent* event)
{
    if (isActive() && event != nullptr)
    {
        // The base class hands a double click on as a second press; the first press of
        // the pair has already scheduled the click, so the double click only shows the
        // pressed look and the tile opens once.
        if (event->type() != QEvent::MouseButtonDblClick)
            scheduleClick();
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            showPressed();
    }
    QFrame::mousePressEvent(event);
}

// Return, Enter and Space act like a mouse press. A blank tile is disabled and receives no key
// events. The event still goes on to the base class afterwards.
void OpenFileButton::keyPressEvent(QKeyEvent* event)
{
    if (event != nullptr &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space))
    {
        scheduleClick();
        showPressed();
    }
    QFrame::keyPressEvent(event);
}

void OpenFileButton::focusInEvent(QFocusEvent* event)
{
    // The only call that asks for the focus border.
    handleApplyingAppTheme(true);
    QFrame::focusInEvent(event);
}

void OpenFileButton::focusOutEvent(QFocusEvent* event)
{
    handleApplyingAppTheme(false);
    QFrame::focusOutEvent(event);
}

void OpenFileButton::enterEvent(QEvent* event)
{
    // An inactive tile neither changes the cursor nor enters the hover state.
    if (isActive())
    {
        setCursor(Qt::PointingHandCursor);
        m_hover = true;
    }
    handleApplyingAppTheme(false);
    QFrame::enterEvent(event);
}

void OpenFileButton::leaveEvent(QEvent* event)
{
    // Unlike in enterEvent, nothing is tested here, so the hover state ends even if the tile
    // became inactive under the mouse.
    setCursor(Qt::ArrowCursor);
    m_hover = false;
    handleApplyingAppTheme(false);
    QFrame::leaveEvent(event);
}

} // namespace orvale
