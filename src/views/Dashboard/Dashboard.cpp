/*
 * Builds the start page from nested Qt layouts and turns clicks on it into two signals. The
 * constructor creates the two settings panels, lets the form build the widget tree, then puts the
 * panels into their frames and wires the Continue button and the tiles; the form's pointers must
 * be set before that last part. Recent files and theme changes come in from outside and are handed
 * down to the tiles and panels. A tile click travels the other way and leaves as a file path.
 */
#include "src/views/Dashboard/Dashboard.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/views/Dashboard/ApplicationSettingsControl.h"
#include "src/views/Dashboard/ProjectPreferencesControl.h"
#include "src/views/GridControl/AppStyleFormatter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/MyPropertyButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace orvale {

namespace {

const char* const SourceFile = "src/views/Dashboard/Dashboard";

// A point size of zero or less keeps the font's default size; callers pass -1 for that.
QFont BoldFont(int pointSize)
{
    QFont font("Montserrat Bold");
    if (pointSize > 0)
        font.setPointSize(pointSize);
    font.setBold(true);
    font.setWeight(75);
    return font;
}

// The limits of 0 and QWIDGETSIZE_MAX leave the size to the layout. The caller picks the
// horizontal policy because the two panel frames differ: one grows with the page, the other keeps
// the width its content asks for.
QFrame* MakePanelFrame(QWidget* parent, const char* name, QSizePolicy::Policy horizontal)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setFocusPolicy(Qt::NoFocus);
    frame->setMinimumSize(0, 0);
    frame->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    frame->setSizePolicy(horizontal, QSizePolicy::Expanding);
    return frame;
}

} // namespace

// Plain pointers to the page's widgets, null until setupUi has run. Qt's parent-child tree owns
// the widgets, so destroying this struct deletes none of them.
struct Dashboard::Form
{
    QFrame* framePropertiesFrame = nullptr;
    QLabel* createProjlabel = nullptr;
    QFrame* projPrefFrame = nullptr;
    QFrame* appSettingsFrame = nullptr;
    QFrame* frameOpenPrjectContainer1 = nullptr;
    QLabel* openProjLabel = nullptr;
    QFrame* frameOpenProjectContainer2 = nullptr;
    QFrame* existingProjFrame = nullptr;
    OpenFileButton* openDocButton = nullptr;
    OpenFileButton* recDoc1Button = nullptr;
    OpenFileButton* recDoc2Button = nullptr;
    OpenFileButton* recDoc3Button = nullptr;
    OpenFileButton* recDoc4Button = nullptr;
    QFrame* verticalFrame = nullptr;
    MyPropertyButton* continueButton = nullptr;

    void setupUi(QWidget* page)
    {
        if (page->objectName().isEmpty())
            page->setObjectName("orvale__Dashboard");
        page->resize(1252, 1231);
        page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        page->setMinimumSize(0, 0);
        page->setWindowTitle(QString());

        auto* horizontalLayout3 = new QHBoxLayout(page);
        horizontalLayout3->setObjectName("horizontalLayout_3");
        // This spacer and its twin at the end of setupUi stand on both sides of the page column.
        // With a width hint of 0 they can vanish in a narrow window, and in a wide one they take
        // equal shares of the spare width.
        horizontalLayout3->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

        auto* verticalLayout4 = new QVBoxLayout();
        verticalLayout4->setObjectName("verticalLayout_4");
        verticalLayout4->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));

        framePropertiesFrame = new QFrame(page);
        framePropertiesFrame->setObjectName("framePropertiesFrame");
        auto* verticalLayout3 = new QVBoxLayout(framePropertiesFrame);
        verticalLayout3->setObjectName("verticalLayout_3");
        createProjlabel = new QLabel(Dashboard::tr("Create New Project"), framePropertiesFrame);
        createProjlabel->setObjectName("createProjlabel");
        createProjlabel->setMaximumHeight(30);
        createProjlabel->setFont(BoldFont(18));
        createProjlabel->setMargin(0);
        verticalLayout3->addWidget(createProjlabel);
        auto* horizontalLayout2 = new QHBoxLayout();
        horizontalLayout2->setObjectName("horizontalLayout_2");
        int left = 0, top = 0, right = 0, bottom = 0;
        // Reading the margins first lets one side change while the other three are written back as
        // they were: here only the top becomes 16. The same four variables are filled again for
        // the later layouts.
        horizontalLayout2->getContentsMargins(&left, &top, &right, &bottom);
        horizontalLayout2->setContentsMargins(left, 16, right, bottom);
        // Expanding against Fixed sends the spare width of this row to the project preferences.
        projPrefFrame = MakePanelFrame(framePropertiesFrame, "projPrefFrame", QSizePolicy::Expanding);
        appSettingsFrame = MakePanelFrame(framePropertiesFrame, "appSettingsFrame", QSizePolicy::Fixed);
        horizontalLayout2->addWidget(projPrefFrame);
        horizontalLayout2->addWidget(appSettingsFrame);
        verticalLayout3->addLayout(horizontalLayout2);
        verticalLayout4->addWidget(framePropertiesFrame);

        verticalLayout4->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));

        frameOpenPrjectContainer1 = new QFrame(page);
        frameOpenPrjectContainer1->setObjectName("frameOpenPrjectContainer1");
        auto* verticalLayout2 = new QVBoxLayout(frameOpenPrjectContainer1);
        verticalLayout2->setObjectName("verticalLayout_2");
        openProjLabel = new QLabel(Dashboard::tr("Open Existing Project"), frameOpenPrjectContainer1);
        openProjLabel->setObjectName("openProjLabel");
        openProjLabel->setMaximumHeight(30);
        openProjLabel->setFont(BoldFont(20));
        verticalLayout2->addWidget(openProjLabel);

        frameOpenProjectContainer2 = new QFrame(frameOpenPrjectContainer1);
        frameOpenProjectContainer2->setObjectName("frameOpenProjectContainer2");
        frameOpenProjectContainer2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        frameOpenProjectContainer2->setMaximumHeight(180);
        frameOpenProjectContainer2->setFont(BoldFont(-1));
        auto* horizontalLayout = new QHBoxLayout(frameOpenProjectContainer2);
        horizontalLayout->setObjectName("horizontalLayout");
        // Only the left margin goes to 0, so the tile row starts at the container's left edge.
        horizontalLayout->getContentsMargins(&left, &top, &right, &bottom);
        horizontalLayout->setContentsMargins(0, top, right, bottom);

        existingProjFrame = new QFrame(frameOpenProjectContainer2);
        existingProjFrame->setObjectName("existingProjFrame");
        // Equal minimum and maximum sizes pin the frame. Its height matches the tiles: 140 for a
        // tile plus the margins of 10 above and below makes 160.
        existingProjFrame->setMinimumSize(800, 160);
        existingProjFrame->setMaximumSize(800, 160);
        existingProjFrame->setFont(BoldFont(-1));
        existingProjFrame->setFocusPolicy(Qt::NoFocus);
        existingProjFrame->setFrameShape(QFrame::Box);
        existingProjFrame->setFrameShadow(QFrame::Sunken);
        auto* horizontalLayout4 = new QHBoxLayout(existingProjFrame);
        horizontalLayout4->setObjectName("horizontalLayout_4");
        horizontalLayout4->setSpacing(10);
        horizontalLayout4->setContentsMargins(10, 10, 10, 10);
        // The order of these calls is the order of the tiles from left to right, and the
        // constructor lists them in the same order.
        openDocButton = makeTile(horizontalLayout4, "openDocButton");
        openDocButton->setFont(BoldFont(-1));
        recDoc1Button = makeTile(horizontalLayout4, "recDoc1Button");
        recDoc2Button = makeTile(horizontalLayout4, "recDoc2Button");
        recDoc3Button = makeTile(horizontalLayout4, "recDoc3Button");
        recDoc4Button = makeTile(horizontalLayout4, "recDoc4Button");
        horizontalLayout->addWidget(existingProjFrame);
        // Pushes the Continue button to the right, away from the fixed-size tile frame.
        horizontalLayout->addItem(new QSpacerItem(200, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

        verticalFrame = new QFrame(frameOpenProjectContainer2);
        verticalFrame->setObjectName("verticalFrame");
        auto* verticalLayout = new QVBoxLayout(verticalFrame);
        verticalLayout->setObjectName("verticalLayout");
        // Only the right margin goes to 0, so the button ends at the frame's right edge.
        verticalLayout->getContentsMargins(&left, &top, &right, &bottom);
        verticalLayout->setContentsMargins(left, top, 0, bottom);
        continueButton = new MyPropertyButton(verticalFrame);
        continueButton->setObjectName("continueButton");
        continueButton->setText(Dashboard::tr("Continue"));
        continueButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        continueButton->setMinimumSize(40, 0);
        continueButton->setCursor(Qt::PointingHandCursor);
        continueButton->setStyleSheet(QString());
        continueButton->setFlat(false);
        continueButton->setDefault(false);
        verticalLayout->addWidget(continueButton);
        // Takes the height left below the button and so keeps it at the top.
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout->addWidget(verticalFrame, 0, Qt::AlignRight);
        verticalLayout2->addWidget(frameOpenProjectContainer2);
        verticalLayout4->addWidget(frameOpenPrjectContainer1);

        verticalLayout4->addItem(new QSpacerItem(20, 35, QSizePolicy::Minimum, QSizePolicy::Fixed));
        horizontalLayout3->addLayout(verticalLayout4);
        horizontalLayout3->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    }

    // Needs existingProjFrame to exist already, since it becomes the tile's parent and owner. The
    // tile starts out as a Tab stop; those later made recent tiles lose that until they are given
    // a file.
    OpenFileButton* makeTile(QHBoxLayout* layout, const char* name)
    {
        auto* tile = new OpenFileButton(existingProjFrame);
        tile->setObjectName(name);
        tile->setFocusPolicy(Qt::TabFocus);
        tile->setFrameShape(QFrame::Box);
        tile->setFrameShadow(QFrame::Raised);
        layout->addWidget(tile);
        return tile;
    }
};

// If a step throws, the destructor body does not run; the members built so far and the QWidget
// base are still destroyed, and the base deletes the child widgets.
Dashboard::Dashboard(QWidget* parent) : QWidget(parent)
{
    try
    {
        m_form = std::make_unique<Form>();
        CheckAlloc(m_form);
        m_appControl = std::make_unique<ApplicationSettingsControl>();
        CheckAlloc(m_appControl);
        m_projectControl = std::make_unique<ProjectPreferencesControl>();
        CheckAlloc(m_projectControl);
        // Fills the form's pointers, so it must come before every use of m_form's fields below.
        m_form->setupUi(this);

        // Each frame gets a layout of its own for the settings panel it holds.
        const std::pair<QFrame*, BoundPropertiesGrid*> panels[] = {{m_form->projPrefFrame, m_projectControl.get()},
                                                                   {m_form->appSettingsFrame, m_appControl.get()}};
        for (const auto& panel : panels)
        {
            auto* layout = new QVBoxLayout(panel.first);
            CheckAlloc(layout);
            // Adding the panel's widget to the layout also makes the frame its Qt parent.
            layout->addWidget(panel.second->getWidget());
        }
        // The alignment is set on the panel's own inner layout, not on the layout just put around
        // it.
        QLayout* appLayout = m_appControl->getWidget()->layout();
        CheckAlloc(appLayout);
        appLayout->setAlignment(Qt::AlignCenter);

        // Replaces the smaller minimum of 40 by 0 from setupUi. The height of 40 goes with the
        // corner radius of 20 set in onAppThemeChanged: half the height gives round ends.
        m_form->continueButton->setMinimumSize(200, 40);
        // The lambda drops the checked flag that clicked carries, as the page's own signal takes
        // no argument.
        connect(m_form->continueButton, &QPushButton::clicked, this, [this] { emit onContinueButtonClicked(); });

        // Index 0 must stay the OPEN tile: the loop below turns each later entry into a recent
        // tile.
        m_tiles = {m_form->openDocButton, m_form->recDoc1Button, m_form->recDoc2Button, m_form->recDoc3Button,
                   m_form->recDoc4Button};
        for (std::size_t i = 0; i < m_tiles.size(); ++i)
        {
            OpenFileButton* tile = m_tiles[i];
            CheckAlloc(tile);
            if (i > 0)
                tile->setButtonType(OpenFileButton::RecentFile);
            // The tile's type is ignored here; whether its file path is empty decides what is
            // sent.
            connect(tile, &OpenFileButton::onOpenFileButtonClicked, this,
                    [this](OpenFileButton::ButtonType const&, QFileInfo const& file) {
                        // The OPEN tile has no file: its empty path asks for the open dialog.
                        emit onOpenFileClicked(file.filePath().isEmpty() ? QString() : file.absoluteFilePath());
                    });
        }
    }
    catch (const std::exception& e)
    {
        // The original message survives only in the log, since the exception thrown next carries
        // none of it. Exceptions not derived from std::exception pass through this handler
        // unlogged.
        DuskwingLogger::instance()->logStdEx(e, SourceFile, "Dashboard", __LINE__);
        throw std::exception();
    }
}

// Defined here because Form is an incomplete type in the header. The panels go first, while the
// form and the page's child widgets still exist; QWidget deletes those children only after this
// body and the members are done.
Dashboard::~Dashboard()
{
    m_appControl.reset();
    m_projectControl.reset();
}

void Dashboard::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    // A zero timer runs once control is back in the event loop, when the pending show events can
    // be handled, so the focus request does not come before the page is up. Passing this as the
    // context drops the call if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (m_projectControl)
            if (BindableProperty* venue = m_projectControl->findProperty(QStringLiteral("ProjectVenue")))
                venue->setBoundPropertyFocus(true);
    });
}

// Keeps the order of the list and checks neither duplicates nor whether the files exist. With two
// files the first two recent tiles get them and the other two are blanked; a fifth file or later
// is ignored.
void Dashboard::setRecentFileList(QStringList const& files)
{
    int index = 0;
    for (OpenFileButton* tile : m_tiles)
    {
        if (tile->buttonType() != OpenFileButton::RecentFile)
            continue;
        // The index moves on only when a recent tile takes a file, so the skipped OPEN tile uses
        // up no entry.
        if (index < files.size())
            tile->setRecentFile(QFileInfo(files.at(index++)));
        else
            tile->setRecentFile(QFileInfo());
    }
}

// Any theme other than Day gets the dark colours. The widgets are reached through the form, so
// this needs a fully constructed page.
void Dashboard::onAppThemeChanged(UiTypes::UiTheme const& theme)
{
    const bool light = theme == UiTypes::Day;
    // The three rules are joined into one sheet because setStyleSheet replaces the whole previous
    // sheet. The hover rule repeats only the two colours, so the radius of the first rule still
    // holds under the mouse.
    m_form->continueButton->setStyleSheet(
        AppStyleFormatter::create("QPushButton", {{"background-color", light ? "#575757" : "#cccccc"},
                                                  {"border-radius", "20px"},
                                                  {"color", light ? "#F8F8F8" : "#000000"}}) +
        AppStyleFormatter::create("QPushButton:hover", {{"background-color", light ? "#242424" : "#F8F8F8"},
                                                        {"color", light ? "#FFFFFF" : "#000000"}}) +
        AppStyleFormatter::create("QPushButton:focus", {{"border", "none"},
                                                        {"outline", light ? "1px solid #000000" : "1px solid #FFFFFF"},
                                                        {"outline-radius", "18px"},
                                                        {"outline-style", "outset"}}));

    // The sheet's 20px takes precedence over the point sizes 18 and 20 given in setupUi, so once a
    // theme is applied both titles have the same size. Their grey is the same in both themes.
    const QString titleStyle = AppStyleFormatter::create("QLabel", {{"color", "#777777"}, {"font-size", "20px"}});
    m_form->createProjlabel->setStyleSheet(titleStyle);
    m_form->openProjLabel->setStyleSheet(titleStyle);

    const QString page = light ? "#FFFFFF" : "#000000";
    const QString panelStyle = AppStyleFormatter::create(QString(), {{"background-color", page}, {"border", "none"}});
    m_form->projPrefFrame->setStyleSheet(panelStyle);
    m_form->appSettingsFrame->setStyleSheet(panelStyle);
    // A QFrame selector also matches descendants, including the tiles and their labels, as QLabel
    // derives from QFrame. The sheets that the tiles set on themselves take precedence over this
    // one.
    m_form->existingProjFrame->setStyleSheet(
        AppStyleFormatter::create("QFrame", {{"background-color", page}, {"border", "none"}}));

    // The panels and tiles are no listeners of their own here: they learn of the theme only
    // through these calls.
    m_appControl->onAppThemeChanged(theme);
    m_projectControl->onAppThemeChanged(theme);
    for (OpenFileButton* tile : m_tiles)
        tile->onAppThemeChanged(theme);
}

} // namespace orvale
