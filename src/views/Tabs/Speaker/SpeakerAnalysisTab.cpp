/*
 * Builds the speaker page and acts as the hub between its parts. Form creates the bare widget
 * tree; the constructor then fills its frames with the entity list, array panel, toolbars and SPL
 * panels and connects them to the speaker adapter. Edits travel up through onBoundPropertyChanged
 * to the adapter, while values to be shown travel down through updateBoundPropertyValue to the
 * toolbars and the live panel. The number of selected entities decides which buttons are enabled
 * and how strongly the array panel is dimmed. The build steps depend on each other, so their order
 * matters, and some work is posted to run later.
 */
#include "src/views/Tabs/Speaker/SpeakerAnalysisTab.h"

#include "src/Utility/ApiChecker.h"
#include "src/Utility/WarningMessageBox.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/GridControl/AppStyleFormatter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/MyPropertyButton.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"
#include "src/views/Tabs/Speaker/BeamSpeakerPropertiesControl.h"
#include "src/views/Tabs/Speaker/SPLVerticalRangeSliderWidget.h"
#include "src/views/Tabs/Speaker/SplLiveMapControls.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"
#include "src/views/Tabs/TabUtil.h"
#include "src/views/Tabs/ToolBarControl.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>
#include <QSplitter>
#include <QStackedWidget>
#include <QSysInfo>
#include <QVBoxLayout>

#include <map>
#include <stdexcept>

namespace orvale {

namespace {

const char* const SourceFile = "../../src/views/Tabs/Speaker/SpeakerAnalysisTab";
// These names are the keys by which a field is found in a toolbar or panel and by which
// onBoundPropertyChanged recognises an event, so the text has to match the name under which the
// field was bound.
const QString kLinkViews = QStringLiteral("Toolbar_LinkViews");
const QString kDeleteEntity = QStringLiteral("Toolbar_DeleteEntity");
const QString kAddEntity = QStringLiteral("Toolbar_AddEntity");
const QString kThrowLines = QStringLiteral("Toolbar_ThrowLines");
const QString kShowSplMap = QStringLiteral("Spl_ShowSplMap");
const QString kAutoCalculate = QStringLiteral("Spl_AutoCalculate");
// The text on the hide button doubles as the panel's state: the click handler compares it with
// kExpanded to choose between collapsing and expanding. Form::retranslateUi, expandSplPanel and
// collapseSplPanel therefore have to set it from these two constants, and neither may be
// translated.
const QString kExpanded = QStringLiteral(">>");
const QString kCollapsed = QStringLiteral("<<");
// Opacity of the array panel with exactly one entity selected, and with none or several.
constexpr double kOpaque = 0.9;
constexpr double kDimmed = 0.35;
// Fixed heights of the array panel and its scrolled container. They replace the 800 pixels that
// Form::setupUi gives both, and the platform test in buildBeamSpeakerProperties picks one of them.
constexpr int kPanelHeight = 825;
constexpr int kWindowsPanelHeight = 725;

// Shared by every page in the process. Null means that Qt is asked for the platform. A page reads
// it while it is being built, so a replacement has to be in place before the constructor runs to
// affect the button and the panel height.
SpeakerAnalysisTab::ProductTypeFunction g_productType = nullptr;

// The context is spelled out because Form and the free functions here have no tr() of the page's
// class; translations are looked up under exactly this string, so changing it would lose them.
QString Tr(const char* text)
{
    return QCoreApplication::translate("orvale::SpeakerAnalysisTab", text);
}

using Rule = std::map<QString, QString>;

// With ClickFocus the view takes the keyboard focus from a mouse click but is left out of the Tab
// chain.
view::VenueView3D* NewView(QWidget* parent, const char* name)
{
    auto* view = new view::VenueView3D(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    view->setFocusPolicy(Qt::ClickFocus);
    view->setAutoFillBackground(true);
    return view;
}

// Hands the same pointer back with its own type, so that a widget or layout can be created, named
// and stored in one expression.
template <typename T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// The page's widget tree; every widget belongs to the page through its Qt parent.
struct SpeakerAnalysisTab::Form
{
    QSplitter* splitterHorizSpeaker = nullptr;
    QSplitter* splitterPropsSpeaker = nullptr;
    QFrame* speakerSelectionContainerFrame = nullptr;
    QFrame* propertiesSelectionHeaderFrame = nullptr;
    QLabel* arrayPropertiesLabel = nullptr;
    MyPropertyButton* setMaxGainButton = nullptr;
    QFrame* propertiesDividerLine = nullptr;
    QFrame* speakerSelectionFrame = nullptr;
    QFrame* speakerPropertiesContainerFrame = nullptr;
    QScrollArea* scrollAreaSpeakerProperties = nullptr;
    QWidget* widgetSpeakerPropertiesContainer = nullptr;
    QStackedWidget* stackedWidgetSpeakerProperties = nullptr;
    QFrame* sendToVTXFrame = nullptr;
    MyPropertyButton* buttonSendToVTX = nullptr;
    QFrame* speakerContainerFrame = nullptr;
    QSplitter* splitterViewSpeaker = nullptr;
    QFrame* planContainerFrame = nullptr;
    QFrame* planToolbarContainerFrame = nullptr;
    view::VenueView3D* openGLPlanSpkr = nullptr;
    QFrame* sideContainerFrame = nullptr;
    QFrame* sideToolbarContainerFrame = nullptr;
    view::VenueView3D* openGLSideSpkr = nullptr;
    QFrame* liveSPLMapFrame = nullptr;
    QFrame* rightToolbarContainerFrame = nullptr;
    QFrame* splMapControlsFrame = nullptr;
    QFrame* splDividerLine = nullptr;
    QFrame* splColorContainerFrame = nullptr;
    MyPropertyButton* hideSplButton = nullptr;
    QFrame* splColorFrame = nullptr;
    QFrame* splMapContainerFrame = nullptr;

    // Passing the owner to the layout's constructor also installs it as the owner's layout.
    // Widgets added later become children of that owner, and owner->layout() finds the layout
    // again without a stored pointer.
    static QVBoxLayout* VBox(QWidget* owner, const char* name, int spacing, int l, int t, int r, int b)
    {
        auto* layout = Named(new QVBoxLayout(owner), name);
        layout->setSpacing(spacing);
        layout->setContentsMargins(l, t, r, b);
        return layout;
    }

    static QHBoxLayout* HBox(QWidget* owner, const char* name, int spacing, int l, int t, int r, int b)
    {
        auto* layout = Named(new QHBoxLayout(owner), name);
        layout->setSpacing(spacing);
        layout->setContentsMargins(l, t, r, b);
        return layout;
    }

    // Creates the tree from the outside in: the splitter with the properties column and the views,
    // then the right toolbar frame, then the SPL side panel, which is also their order from left
    // to right. It makes empty frames only; the page's build methods put the controls into them,
    // so this has to run before any of those.
    void setupUi(QWidget* page)
    {
        if (page->objectName().isEmpty())
            page->setObjectName(QStringLiteral("orvale__SpeakerAnalysisTab"));
        page->resize(938, 392);
        page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        QHBoxLayout* horizontalLayout_5 = HBox(page, "horizontalLayout_5", 0, 1, 1, 1, 1);

        // Properties column and views.
        splitterHorizSpeaker = TabUtil::newSplitter(Qt::Horizontal, page, "splitterHorizSpeaker");
        splitterHorizSpeaker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        splitterPropsSpeaker = TabUtil::newSplitter(Qt::Vertical, splitterHorizSpeaker, "splitterPropsSpeaker");
        splitterPropsSpeaker->setMaximumWidth(510);
        splitterPropsSpeaker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

        speakerSelectionContainerFrame = TabUtil::newFrame(splitterPropsSpeaker, "speakerSelectionContainerFrame");
        speakerSelectionContainerFrame->setMaximumWidth(510);
        speakerSelectionContainerFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        QVBoxLayout* verticalLayout_4 = VBox(speakerSelectionContainerFrame, "verticalLayout_4", 0, 0, 0, 0, 0);
        propertiesSelectionHeaderFrame = TabUtil::newFrame(speakerSelectionContainerFrame, "propertiesSelectionHeaderFrame");
        propertiesSelectionHeaderFrame->setMaximumHeight(50);
        propertiesSelectionHeaderFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        QVBoxLayout* verticalLayout_7 = VBox(propertiesSelectionHeaderFrame, "verticalLayout_7", 1, 15, 9, 17, 5);
        // Created without an owner because the header frame already has verticalLayout_7;
        // addLayout below makes it a child of that one. The label and the button get the header
        // frame as parent from their own constructors.
        auto* horizontalLayout_2 = Named(new QHBoxLayout(), "horizontalLayout_2");
        horizontalLayout_2->setSpacing(0);
        arrayPropertiesLabel = Named(new QLabel(propertiesSelectionHeaderFrame), "arrayPropertiesLabel");
        QFont bold = arrayPropertiesLabel->font();
        bold.setBold(true);
        arrayPropertiesLabel->setFont(bold);
        horizontalLayout_2->addWidget(arrayPropertiesLabel);
        // The expanding spacer takes up the free width and so pushes the button to the right edge.
        horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        setMaxGainButton = Named(new MyPropertyButton(propertiesSelectionHeaderFrame), "setMaxGainButton");
        setMaxGainButton->setMinimumHeight(24);
        setMaxGainButton->setMaximumHeight(24);
        setMaxGainButton->setFocusPolicy(Qt::TabFocus);
        horizontalLayout_2->addWidget(setMaxGainButton);
        verticalLayout_7->addLayout(horizontalLayout_2);
        propertiesDividerLine = TabUtil::newFrame(propertiesSelectionHeaderFrame, "propertiesDividerLine");
        propertiesDividerLine->setFrameShape(QFrame::HLine);
        propertiesDividerLine->setFrameShadow(QFrame::Plain);
        propertiesDividerLine->setLineWidth(1);
        verticalLayout_7->addWidget(propertiesDividerLine);
        verticalLayout_4->addWidget(propertiesSelectionHeaderFrame);
        speakerSelectionFrame = TabUtil::newFrame(speakerSelectionContainerFrame, "speakerSelectionFrame");
        speakerSelectionFrame->setMinimumHeight(50);
        speakerSelectionFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        verticalLayout_4->addWidget(speakerSelectionFrame);
        splitterPropsSpeaker->addWidget(speakerSelectionContainerFrame);

        speakerPropertiesContainerFrame = TabUtil::newFrame(splitterPropsSpeaker, "speakerPropertiesContainerFrame");
        speakerPropertiesContainerFrame->setMaximumWidth(510);
        speakerPropertiesContainerFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        QVBoxLayout* verticalLayout = VBox(speakerPropertiesContainerFrame, "verticalLayout", 0, 0, 0, 0, 0);
        scrollAreaSpeakerProperties =
            Named(new QScrollArea(speakerPropertiesContainerFrame), "scrollAreaSpeakerProperties");
        scrollAreaSpeakerProperties->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        scrollAreaSpeakerProperties->setFocusPolicy(Qt::NoFocus);
        scrollAreaSpeakerProperties->setFrameShape(QFrame::Box);
        scrollAreaSpeakerProperties->setFrameShadow(QFrame::Sunken);
        // Lets the scroll area stretch its content to the available width. The content's equal
        // minimum and maximum height still hold, so a short viewport scrolls vertically instead of
        // squeezing the panel.
        scrollAreaSpeakerProperties->setWidgetResizable(true);
        // Has no parent until setWidget hands it to the scroll area, which then owns it. Its
        // layout is installed before that call, as QScrollArea expects; a layout added afterwards
        // would leave the content invisible until shown explicitly.
        widgetSpeakerPropertiesContainer = Named(new QWidget(), "widgetSpeakerPropertiesContainer");
        widgetSpeakerPropertiesContainer->setGeometry(QRect(0, 0, 492, 800));
        widgetSpeakerPropertiesContainer->setMinimumHeight(800);
        widgetSpeakerPropertiesContainer->setMaximumHeight(800);
        widgetSpeakerPropertiesContainer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        auto* gridLayout_2 = Named(new QGridLayout(widgetSpeakerPropertiesContainer), "gridLayout_2");
        gridLayout_2->setSpacing(0);
        gridLayout_2->setContentsMargins(14, 0, 0, 0);
        stackedWidgetSpeakerProperties =
            Named(new QStackedWidget(widgetSpeakerPropertiesContainer), "stackedWidgetSpeakerProperties");
        stackedWidgetSpeakerProperties->setMinimumHeight(800);
        stackedWidgetSpeakerProperties->setMaximumHeight(800);
        stackedWidgetSpeakerProperties->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        stackedWidgetSpeakerProperties->setFrameShape(QFrame::NoFrame);
        gridLayout_2->addWidget(stackedWidgetSpeakerProperties, 0, 0, 1, 1);
        scrollAreaSpeakerProperties->setWidget(widgetSpeakerPropertiesContainer);
        verticalLayout->addWidget(scrollAreaSpeakerProperties);
        sendToVTXFrame = TabUtil::newFrame(speakerPropertiesContainerFrame, "sendToVTXFrame");
        sendToVTXFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* horizontalLayout_3 = Named(new QHBoxLayout(sendToVTXFrame), "horizontalLayout_3");
        horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        buttonSendToVTX = Named(new MyPropertyButton(sendToVTXFrame), "buttonSendToVTX");
        buttonSendToVTX->setFocusPolicy(Qt::TabFocus);
        horizontalLayout_3->addWidget(buttonSendToVTX);
        verticalLayout->addWidget(sendToVTXFrame);
        splitterPropsSpeaker->addWidget(speakerPropertiesContainerFrame);
        splitterHorizSpeaker->addWidget(splitterPropsSpeaker);

        speakerContainerFrame = TabUtil::newFrame(splitterHorizSpeaker, "speakerContainerFrame");
        speakerContainerFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        QVBoxLayout* verticalLayout_6 = VBox(speakerContainerFrame, "verticalLayout_6", 0, 0, 0, 0, 0);
        splitterViewSpeaker = TabUtil::newSplitter(Qt::Vertical, speakerContainerFrame, "splitterViewSpeaker");
        splitterViewSpeaker->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        planContainerFrame = TabUtil::newFrame(splitterViewSpeaker, "planContainerFrame");
        planContainerFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        QVBoxLayout* verticalLayout_5 = VBox(planContainerFrame, "verticalLayout_5", 0, 0, 0, 0, 0);
        planToolbarContainerFrame = TabUtil::newFrame(planContainerFrame, "planToolbarContainerFrame");
        planToolbarContainerFrame->setMinimumHeight(38);
        planToolbarContainerFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        verticalLayout_5->addWidget(planToolbarContainerFrame);
        openGLPlanSpkr = NewView(planContainerFrame, "openGLPlanSpkr");
        verticalLayout_5->addWidget(openGLPlanSpkr);
        splitterViewSpeaker->addWidget(planContainerFrame);
        sideContainerFrame = TabUtil::newFrame(splitterViewSpeaker, "sideContainerFrame");
        QVBoxLayout* verticalLayout_2 = VBox(sideContainerFrame, "verticalLayout_2", 0, 0, 0, 0, 0);
        sideToolbarContainerFrame = TabUtil::newFrame(sideContainerFrame, "sideToolbarContainerFrame");
        sideToolbarContainerFrame->setMinimumHeight(38);
        sideToolbarContainerFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        verticalLayout_2->addWidget(sideToolbarContainerFrame);
        openGLSideSpkr = NewView(sideContainerFrame, "openGLSideSpkr");
        verticalLayout_2->addWidget(openGLSideSpkr);
        splitterViewSpeaker->addWidget(sideContainerFrame);
        verticalLayout_6->addWidget(splitterViewSpeaker);
        liveSPLMapFrame = TabUtil::newFrame(speakerContainerFrame, "liveSPLMapFrame");
        liveSPLMapFrame->setMinimumHeight(38);
        liveSPLMapFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // The returned pointer is not needed here: setupSplProperties reaches this layout through
        // liveSPLMapFrame->layout() to insert the live panel.
        HBox(liveSPLMapFrame, "horizontalLayout_4", 5, 5, 5, 5, 5);
        verticalLayout_6->addWidget(liveSPLMapFrame);
        splitterHorizSpeaker->addWidget(speakerContainerFrame);
        horizontalLayout_5->addWidget(splitterHorizSpeaker);

        rightToolbarContainerFrame = TabUtil::newFrame(page, "rightToolbarContainerFrame");
        rightToolbarContainerFrame->setMinimumWidth(65);
        rightToolbarContainerFrame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        horizontalLayout_5->addWidget(rightToolbarContainerFrame);

        // SPL side panel: divider, colour bar column, SPL settings.
        splMapControlsFrame = TabUtil::newFrame(page, "splMapControlsFrame");
        splMapControlsFrame->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        QHBoxLayout* horizontalLayout = HBox(splMapControlsFrame, "horizontalLayout", 0, 0, 0, 0, 0);
        splDividerLine = TabUtil::newFrame(splMapControlsFrame, "splDividerLine");
        splDividerLine->setFrameShape(QFrame::VLine);
        splDividerLine->setFrameShadow(QFrame::Plain);
        splDividerLine->setLineWidth(2);
        horizontalLayout->addWidget(splDividerLine);
        splColorContainerFrame = TabUtil::newFrame(splMapControlsFrame, "splColorContainerFrame");
        splColorContainerFrame->setMaximumWidth(25);
        splColorContainerFrame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        QVBoxLayout* verticalLayout_3 = VBox(splColorContainerFrame, "verticalLayout_3", 0, 0, 0, 0, 0);
        hideSplButton = Named(new MyPropertyButton(splColorContainerFrame), "hideSplButton");
        hideSplButton->setMinimumHeight(50);
        hideSplButton->setFocusPolicy(Qt::TabFocus);
        verticalLayout_3->addWidget(hideSplButton);
        splColorFrame = TabUtil::newFrame(splColorContainerFrame, "splColorFrame");
        splColorFrame->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding);
        verticalLayout_3->addWidget(splColorFrame);
        verticalLayout_3->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Fixed));
        horizontalLayout->addWidget(splColorContainerFrame);
        splMapContainerFrame = TabUtil::newFrame(splMapControlsFrame, "splMapContainerFrame");
        splMapContainerFrame->setMinimumWidth(180);
        splMapContainerFrame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        horizontalLayout->addWidget(splMapContainerFrame);
        horizontalLayout_5->addWidget(splMapControlsFrame);

        // The two calls chain three buttons: Set Max Gain, then Send to VTX, then the hide button.
        // Each call places its second widget directly after the first, so the calls have to run in
        // this order.
        QWidget::setTabOrder(setMaxGainButton, buttonSendToVTX);
        QWidget::setTabOrder(buttonSendToVTX, hideSplButton);

        // Comes after all creation, since it writes to the label and the buttons through the
        // form's pointers, which are null before that.
        retranslateUi(page);
        QMetaObject::connectSlotsByName(page);
    }

    void retranslateUi(QWidget* page)
    {
        page->setWindowTitle(Tr("Form"));
        arrayPropertiesLabel->setText(Tr("ARRAY PROPERTIES"));
        setMaxGainButton->setText(Tr("Set Max Gain"));
        buttonSendToVTX->setText(Tr("Send to VTX"));
        hideSplButton->setText(kExpanded);
    }
};

// The controls are created in the initialiser list and the form's widgets at the start of the
// body, so each build step finds both. Within the body, setupSplColorMap creates the colour bar
// that setupContentArea connects, and setupContentArea creates the adapter that the later event
// handlers use.
SpeakerAnalysisTab::SpeakerAnalysisTab(QWidget* parent)
    : QWidget(parent), m_form(std::make_unique<Form>()),
      m_entityList(
          std::make_unique<EntitySelectionControl>(TabUtil::SpeakerTab, QStringLiteral("SpeakerAnalysisTab"), nullptr)),
      m_arrayPanel(std::make_unique<BeamSpeakerPropertiesControl>()),
      m_planToolbar(std::make_unique<ToolBarControl>(TabUtil::SpeakerTab, ToolBarControl::PlanView)),
      m_sideToolbar(std::make_unique<ToolBarControl>(TabUtil::SpeakerTab, ToolBarControl::SideView)),
      m_rightToolbar(std::make_unique<ToolBarControl>(TabUtil::SpeakerTab, ToolBarControl::Right)),
      m_splPanel(std::make_unique<SplPropertiesControl>()), m_livePanel(std::make_unique<SplLiveMapControls>())
{
    try
    {
        m_form->setupUi(this);
        setObjectName(QStringLiteral("tabButtonSpeaker"));

        setupSplColorMap();
        setupContentArea();
        buildToolbar();
        buildSpeakerSelection();
        buildBeamSpeakerProperties();
        setupSplProperties();
        setUpGeometry();
        flattenBorders();
        // Posted after the job that places the toolbars, because the focus goes to a field of the
        // plan toolbar.
        postDeferred("setInitialFocus", &SpeakerAnalysisTab::setInitialFocus);
    }
    catch (const std::exception& e)
    {
        // The message survives in the log only; the caller receives a plain std::exception without
        // it. The destructor does not run for a page whose constructor throws, only those of its
        // members and base.
        DuskwingLogger::instance()->logStdEx(e, SourceFile, "SpeakerAnalysisTab", __LINE__);
        throw std::exception();
    }
}

// Destroys the parts in a fixed order while the page is still whole. The entity list and the
// separator line also have a Qt parent by now; deleting them here removes them from that parent,
// so ~QWidget does not delete them a second time. The entity list goes before the array panel
// bound to it, and the adapter before the toolbars. Resetting the form frees only the struct of
// pointers; the widgets themselves go with the page.
SpeakerAnalysisTab::~SpeakerAnalysisTab()
{
    m_entityList.reset();
    m_arrayPanel.reset();
    delete m_adapter;
    m_adapter = nullptr;
    m_planToolbar.reset();
    m_sideToolbar.reset();
    m_rightToolbar.reset();
    m_splPanel.reset();
    m_livePanel.reset();
    delete m_separatorLine.data();
    m_form.reset();
}

// Compares in lower case, so an installed function may return "Windows" as well as "windows". The
// answer decides whether the Send to VTX button is shown and which panel height applies.
bool SpeakerAnalysisTab::isWindowsPlatform()
{
    const QString productType = g_productType != nullptr ? g_productType() : QSysInfo::productType();
    return productType.toLower() == QLatin1String("windows");
}

void SpeakerAnalysisTab::setProductTypeFunction(ProductTypeFunction function)
{
    g_productType = function;
}

view::VenueView3D* SpeakerAnalysisTab::planView() const
{
    return m_form->openGLPlanSpkr;
}

view::VenueView3D* SpeakerAnalysisTab::sideView() const
{
    return m_form->openGLSideSpkr;
}

// Answers 1.0, fully opaque, while no effect exists. Between the creation of the effect and the
// first setOpacity it reports Qt's own default for an opacity effect, not one of the two values
// used here.
double SpeakerAnalysisTab::panelOpacity() const
{
    return m_opacityEffect ? m_opacityEffect->opacity() : 1.0;
}

// QWidget::isVisible also depends on the ancestors: as long as the page itself is not shown this
// is false, even if the toolbar was never hidden. The same holds for isSplMapControlsVisible.
bool SpeakerAnalysisTab::isRightToolbarVisible() const
{
    return m_rightToolbar->getWidget()->isVisible();
}

bool SpeakerAnalysisTab::isSplMapControlsVisible() const
{
    return m_form->splMapControlsFrame->isVisible();
}

// --- Building ------------------------------------------------------------------------

void SpeakerAnalysisTab::setupSplColorMap()
{
    m_colorBar = new SPLVerticalRangeSliderWidget(this);
    // A bar wider than the widget, centred, so the gradient fills the whole width.
    m_colorBar->setSliderBarHeight(1100);
    m_colorBar->setMinimumWidth(120);
    m_colorBar->setFixedWidth(120);
    m_colorBar->setHandleEdgeDimensions(60, 10);
    // With this range of 96 dB the nine labels of the bar fall on 132, 120 and so on down to 36,
    // 12 dB apart.
    m_colorBar->setMaximum(132.0);
    m_colorBar->setMinimum(36.0);
    m_colorBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Replaces the 8 point font that the bar's constructor sets.
    m_colorBar->setLabelFont(QFont(QStringLiteral("\"Montserrat Bold\""), 10));
    m_colorBar->setObjectName(QStringLiteral("SplColorMapWidget"));
    m_colorBar->setToolTip(Tr("Move the handles to adjust view of minimum or maximum SPL range.") + "\n" +
                           Tr("Try dragging on the bar or using the mousewheel to shift the whole range at once.") +
                           "\n" + Tr("Double-clicking will adjust the range to fit the current data."));

    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_colorBar);
    m_form->splColorFrame->setLayout(layout);
    m_form->splColorFrame->setMinimumWidth(200);

    CheckAlloc(m_splPanel);
    // Gives the panel access to the bar. The other direction, from the handles to the panel's
    // minimum and maximum fields, is connected in setupContentArea.
    m_splPanel->setColorWidget(m_colorBar);
    // Works before the adapter exists, because updateBoundPropertyValue touches only the toolbars
    // and the live panel, all created in the initialiser list.
    updateBoundPropertyValue(kLinkViews, true);
}

void SpeakerAnalysisTab::setupContentArea()
{
    // Has to come first here: the views, the toolbar updater and several connections below are
    // attached to this adapter, and the entity list it receives already exists from the
    // initialiser list.
    m_adapter = new SpeakerTabAdapter(m_entityList.get(), this);
    CheckAlloc(m_adapter);
    m_entityList->setBoundProperties(m_arrayPanel.get());
    m_adapter->AddPlanView(m_form->openGLPlanSpkr);
    m_adapter->AddSideView(m_form->openGLSideSpkr);
    m_adapter->setToolbarUpdater(this);
    m_adapter->Clean(true);
    // Sets the starting state directly, because the connection to entitiesSelected is made only
    // further down and reports later changes.
    m_form->buttonSendToVTX->setEnabled(m_adapter->GetNumberSelected() == 1);
    postDeferred("applyInitialOpacity", &SpeakerAnalysisTab::applyInitialOpacity);

    // The page is the context object of this and the following lambdas, so Qt drops the
    // connections when the page is destroyed and the captured pointer is not used after that.
    connect(m_form->hideSplButton, &QPushButton::clicked, this, [this] {
        if (m_form->hideSplButton->text() == kExpanded)
            collapseSplPanel();
        else
            expandSplPanel();
    });
    postDeferred("applySplitterSizes", &SpeakerAnalysisTab::applySplitterSizes);

    // Dragging a handle writes its value into the matching field of the SPL panel: the low handle
    // sets the minimum, the high handle the maximum.
    connect(m_colorBar, &SPLVerticalRangeSliderWidget::lowValueChanged, this,
            [this](double value) { m_splPanel->updateMinBoundProperties(value); });
    connect(m_colorBar, &SPLVerticalRangeSliderWidget::highValueChanged, this,
            [this](double value) { m_splPanel->updateMaxBoundProperties(value); });
    // Fits the range to the data through the SPL adapter; without either adapter a double click
    // does nothing.
    connect(m_colorBar, &SPLVerticalRangeSliderWidget::doubleClicked, this, [this] {
        if (m_adapter != nullptr && m_adapter->splAdapter() != nullptr)
            m_adapter->splAdapter()->AdjustSplRange();
    });
    connect(m_form->buttonSendToVTX, &QPushButton::clicked, this, [this] { onSendToVtxClicked(); });
    connect(m_adapter, &SpeakerTabAdapter::vtxTransferCompleted, this,
            [this](bool wasSuccessful, QString errorMessage, bool sentUnconfirmed) {
                onVtxTransferCompleted(wasSuccessful, errorMessage, sentUnconfirmed);
            });
    connect(m_form->setMaxGainButton, &QPushButton::clicked, m_adapter, &SpeakerTabAdapter::SetMaxGainOnSelected);
    connect(m_entityList.get(), &EntitySelectionControl::entitiesSelected, this,
            [this](int count) { onEntitiesSelected(count); });
    // Nothing has been reported as selected yet; onEntitiesSelected enables the delete buttons
    // with the first selection.
    setDeleteEnabled(false);
    // Outside Windows the button is hidden, though its enabled state is still kept up to date.
    m_form->buttonSendToVTX->setVisible(isWindowsPlatform());
}

// Only posts the job; placeToolbars does the placing. Code that runs during construction can
// therefore not count on the toolbars being in their frames.
void SpeakerAnalysisTab::buildToolbar()
{
    postDeferred("buildToolbar", &SpeakerAnalysisTab::placeToolbars);
}

void SpeakerAnalysisTab::buildSpeakerSelection()
{
    CheckAlloc(m_entityList);
    auto* layout = new QGridLayout(m_form->speakerSelectionFrame);
    // Confirms that the new layout was really installed, since a frame that has no layout would
    // leave the list unplaced.
    CheckAlloc(m_form->speakerSelectionFrame->layout());
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the frame the list's Qt parent although m_entityList keeps owning it, which
    // is why the destructor resets m_entityList before ~QWidget deletes the children.
    layout->addWidget(m_entityList.get());
    TabUtil::setSplitterSizes(TabUtil::ListPropertiesSplitter, m_form->splitterPropsSpeaker);
    TabUtil::setSplitterSizes(TabUtil::PlanSideSplitter, m_form->splitterViewSpeaker);
    // Index 0 is the entity list's half of the column. It can be made small but cannot be dragged
    // shut, so the selection stays reachable.
    m_form->splitterPropsSpeaker->setCollapsible(0, false);
}

// Puts the array panel into the stack as its only inserted page here, prepares the effect that
// dims it and fixes its height. setOpacity works on the stack's current widget, so the panel has
// to be in the stack and current before the effect is created for it.
void SpeakerAnalysisTab::buildBeamSpeakerProperties()
{
    QStackedWidget* stack = m_form->stackedWidgetSpeakerProperties;
    stack->insertWidget(0, m_arrayPanel->getWidget());
    stack->setCurrentIndex(0);
    // Only created here. It starts to act when setOpacity attaches it with setGraphicsEffect,
    // which first happens in the posted applyInitialOpacity.
    m_opacityEffect = new QGraphicsOpacityEffect(stack->currentWidget());

    int height = kPanelHeight;
    if (isWindowsPlatform())
        height = kWindowsPanelHeight;
    // The container and the stack inside it get the same height as minimum and maximum: 725 on
    // Windows, 825 elsewhere. If just one were changed, the other's 800 pixels from Form::setupUi
    // would clip the panel or leave a gap.
    for (QWidget* widget : {m_form->widgetSpeakerPropertiesContainer, static_cast<QWidget*>(stack)})
    {
        widget->setMinimumHeight(height);
        widget->setMaximumHeight(height);
    }

    // The form's own divider is hidden and a new line is appended to the header's vertical layout,
    // below the row with the title and button. The new line has no parent until addWidget makes it
    // a child of the header frame.
    m_form->propertiesDividerLine->hide();
    m_separatorLine = new QFrame();
    m_separatorLine->setFrameShape(QFrame::HLine);
    m_separatorLine->setFrameShadow(QFrame::Plain);
    m_separatorLine->setContentsMargins(0, 0, 0, 0);
    CheckAlloc(m_form->propertiesSelectionHeaderFrame->layout());
    m_form->propertiesSelectionHeaderFrame->layout()->addWidget(m_separatorLine);
}

void SpeakerAnalysisTab::setupSplProperties()
{
    auto* layout = new QGridLayout(m_form->splMapContainerFrame);
    CheckAlloc(m_form->splMapContainerFrame->layout());
    CheckAlloc(m_splPanel);
    layout->addWidget(m_splPanel->getWidget());

    CheckAlloc(m_livePanel);
    CheckAlloc(m_form->liveSPLMapFrame->layout());
    m_form->liveSPLMapFrame->layout()->addWidget(m_livePanel->getWidget());
    // Edits in the live panel arrive in onBoundPropertyChanged, the same entry point that the page
    // offers for the toolbars.
    m_livePanel->setPropertyEventListener(this);

    const ProjectSettings* settings = ProjectDefinition::instance()->projectSettings();
    // The page cannot be built without project settings: a null pointer ends in the constructor's
    // catch block. clear() is more lenient and falls back to false for both values.
    CheckAlloc(settings);
    updateBoundPropertyValue(kShowSplMap, settings->splVisible());
    updateBoundPropertyValue(kAutoCalculate, settings->splAutocalculate());
}

// Gives both buttons the same fixed size, which overrides the heights set by the form. Set Max
// Gain starts disabled because it acts on the selection; onEntitiesSelected enables it as soon as
// the count is above zero.
void SpeakerAnalysisTab::setUpGeometry()
{
    m_form->stackedWidgetSpeakerProperties->setCurrentIndex(0);
    m_form->buttonSendToVTX->setFixedSize(120, 24);
    m_form->setMaxGainButton->setFixedSize(120, 24);
    m_form->setMaxGainButton->setToolTip(Tr("Set selected arrays to maximum allowed gain level"));
    m_form->setMaxGainButton->setEnabled(false);
    m_form->buttonSendToVTX->setToolTip(Tr("Send beam information to Vantix Composer"));
}

// Runs after the build steps so that the entity list is already in place. The casts give the list
// a single element type: splitters, the scroll area, the stack and the entity list are frames too,
// but a braced list in a range loop needs identical types.
void SpeakerAnalysisTab::flattenBorders()
{
    for (QFrame* frame :
         {m_form->rightToolbarContainerFrame, m_form->splMapControlsFrame, m_form->splColorContainerFrame,
          m_form->splMapContainerFrame, static_cast<QFrame*>(m_form->splitterHorizSpeaker),
          m_form->speakerContainerFrame, m_form->liveSPLMapFrame, static_cast<QFrame*>(m_form->splitterViewSpeaker),
          m_form->planContainerFrame, m_form->planToolbarContainerFrame, m_form->sideContainerFrame,
          m_form->sideToolbarContainerFrame, static_cast<QFrame*>(m_form->splitterPropsSpeaker),
          m_form->speakerPropertiesContainerFrame, static_cast<QFrame*>(m_form->scrollAreaSpeakerProperties),
          static_cast<QFrame*>(m_form->stackedWidgetSpeakerProperties), m_form->sendToVTXFrame,
          m_form->speakerSelectionContainerFrame, m_form->propertiesSelectionHeaderFrame,
          m_form->speakerSelectionFrame, static_cast<QFrame*>(m_entityList.get()), m_form->splColorFrame})
        TabUtil::flattenBorder(frame);
}

// --- Deferred jobs ---------------------------------------------------------------------

void SpeakerAnalysisTab::postDeferred(const char* name, void (SpeakerAnalysisTab::*job)())
{
    // Single way in for work that has to wait until later. The job is a member function without
    // arguments, so it reads the page's state when it runs, not when it was posted; the name and
    // SourceFile go along to identify it.
    TabUtil::runDeferred(this, SourceFile, name, [this, job] { (this->*job)(); });
}

// Asks for the selection count only now, so a selection made since the job was posted counts.
void SpeakerAnalysisTab::applyInitialOpacity()
{
    setOpacity(m_adapter != nullptr && m_adapter->GetNumberSelected() == 1);
}

void SpeakerAnalysisTab::applySplitterSizes()
{
    // The first size stays under the 510 pixel maximum of the properties column. QSplitter treats
    // the numbers as relative weights when they do not add up to its real width.
    m_form->splitterHorizSpeaker->setSizes({505, 400});
}

void SpeakerAnalysisTab::placeToolbars()
{
    TabUtil::placeToolbars(this, m_form->openGLPlanSpkr, m_planToolbar.get(), m_sideToolbar.get(),
                           m_rightToolbar.get(), this);
}

void SpeakerAnalysisTab::setInitialFocus()
{
    // A toolbar without this field yields null, and the focus then stays where it was.
    if (BindableProperty* add = m_planToolbar->findProperty(kAddEntity))
        add->setBoundPropertyFocus(true);
}

// --- Hub -----------------------------------------------------------------------------

void SpeakerAnalysisTab::setOpacity(bool enabled)
{
    QWidget* page = m_form->stackedWidgetSpeakerProperties->currentWidget();
    // Either can be missing: the effect before buildBeamSpeakerProperties has run, the page when
    // the stack is empty. There is nothing to dim then.
    if (!m_opacityEffect || page == nullptr)
        return;
    m_opacityEffect->setOpacity(enabled ? kOpaque : kDimmed);
    // Hands the effect to the panel, which owns it from then on. Later calls pass the same effect
    // again, so in practice only the opacity set above changes.
    page->setGraphicsEffect(m_opacityEffect);
}

// Goes through all three toolbars and skips those that have no delete button, so the caller need
// not know which ones do.
void SpeakerAnalysisTab::setDeleteEnabled(bool enabled)
{
    for (ToolBarControl* toolbar : {m_planToolbar.get(), m_sideToolbar.get(), m_rightToolbar.get()})
        if (BindableProperty* button = toolbar->findProperty(kDeleteEntity))
            button->setBoundPropertyEnabled(enabled, false);
}

// Applies a new selection count to the page. With 0, everything is disabled and the panel dimmed
// to 0.35. With 1, delete, Set Max Gain and, unless a transfer is running, Send to VTX are enabled
// and the panel stands at 0.9. With 3, delete and Set Max Gain stay enabled, but Send to VTX is
// off and the panel dimmed, since both deal with a single array.
void SpeakerAnalysisTab::onEntitiesSelected(int count)
{
    setDeleteEnabled(count > 0);
    // While a transfer runs the button stays disabled; its end enables it again.
    m_form->buttonSendToVTX->setEnabled(count == 1 && m_adapter != nullptr &&
                                        !m_adapter->transferer().isTransferInProgress());
    m_form->setMaxGainButton->setEnabled(count > 0);
    setOpacity(count == 1);
}

void SpeakerAnalysisTab::onSendToVtxClicked()
{
    // Disabled before the transfer is started, so a second click cannot start another. Doing it
    // after the call could undo the enabling if the end were reported during the call.
    m_form->buttonSendToVTX->setEnabled(false);
    m_adapter->handleSendToVTXClicked();
}

// Ends a transfer, successful or not. Success is silent; a failure shows a warning and logs it
// with the reason, which the user does not see in the message box.
void SpeakerAnalysisTab::onVtxTransferCompleted(bool wasSuccessful, const QString& errorMessage,
                                                bool sentUnconfirmed)
{
    if (!wasSuccessful)
    {
        // A document that went out whole was sent over a connection that stood.
        const QString text = sentUnconfirmed
                                 ? Tr("The beam data was sent to Vantix Composer, but its receipt was not confirmed")
                                 : Tr("Could not connect to Vantix Composer");
        showWarningMessageBox(text, Tr("WARNING"));
        // Like every warning shown, at the error level, which the default level keeps.
        DuskwingLogger::instance()->log(LogLevel::Error, text + ". Reason: " + errorMessage);
    }
    // Reads the count afresh, because the selection may have changed while the transfer ran: the
    // button comes back only if exactly one entity is selected now.
    m_form->buttonSendToVTX->setEnabled(m_adapter->GetNumberSelected() == 1);
}

// The downward path: offers the value to every toolbar and the live panel under its field name.
// The adapter is not called here, so showing a value does not by itself send it back as an edit.
// The array panel is not served here either; the entity list fills it.
void SpeakerAnalysisTab::updateBoundPropertyValue(const QString& name, const QVariant& value)
{
    TabUtil::handleUpdateBoundPropertyValue(m_planToolbar.get(), name, value);
    TabUtil::handleUpdateBoundPropertyValue(m_sideToolbar.get(), name, value);
    TabUtil::handleUpdateBoundPropertyValue(m_rightToolbar.get(), name, value);
    TabUtil::handleUpdateBoundPropertyValue(m_livePanel.get(), name, value);
}

// The upward path for edits. The page first does its own part for two fields and then passes every
// event on to the adapter, including those it has just handled and those that are not value
// changes.
void SpeakerAnalysisTab::onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value)
{
    // Linking the views is one setting with a button in several toolbars, so the new value is
    // copied to all three, the sender included, to keep them in step.
    if (event == BoundPropertyEvent::ValueChanged && name == kLinkViews)
    {
        m_planToolbar->updateBoundPropertyValue(name, value);
        m_sideToolbar->updateBoundPropertyValue(name, value);
        m_rightToolbar->updateBoundPropertyValue(name, value);
    }
    // Hides or shows the whole side panel, colour bar included, unlike the hide button, which
    // affects only the settings part.
    if (event == BoundPropertyEvent::ValueChanged && name == kShowSplMap)
        m_form->splMapControlsFrame->setVisible(value.toBool());
    // Null before setupContentArea and again during destruction, once the adapter is deleted; an
    // event that arrives then ends here.
    if (m_adapter != nullptr)
        m_adapter->onBoundPropertyChanged(event, name, value);
}

void SpeakerAnalysisTab::onToolbarPositionChanged(const UiTypes::ToolbarPosition& position)
{
    m_planToolbar->onToolbarPositionChanged(position);
    m_sideToolbar->onToolbarPositionChanged(position);
    m_rightToolbar->onToolbarPositionChanged(position);
    // The frame at the right edge has a minimum width of 65 pixels, so it is hidden for any other
    // position to give that space to the views.
    m_form->rightToolbarContainerFrame->setVisible(position == UiTypes::Right);
}

// Text, tooltip and visibility have to change together, as the click handler judges the state by
// the text alone. The tooltip names what the next click will do.
void SpeakerAnalysisTab::expandSplPanel()
{
    m_form->hideSplButton->setText(kExpanded);
    m_form->hideSplButton->setToolTip(Tr("Collapse"));
    m_form->splMapContainerFrame->show();
}

// Hides only the settings frame. The hide button and the colour bar sit in the neighbouring column
// and stay, so the panel can be opened again.
void SpeakerAnalysisTab::collapseSplPanel()
{
    m_form->hideSplButton->setText(kCollapsed);
    m_form->hideSplButton->setToolTip(Tr("Expand"));
    m_form->splMapContainerFrame->hide();
}

// Returns the page to its starting state for the current project. The SPL switches take the
// project's settings, or false without any, while linked views and throw lines go back to on. The
// side panel is expanded, the adapter cleaned and the array panel disabled.
void SpeakerAnalysisTab::clear()
{
    const ProjectSettings* settings = ProjectDefinition::instance()->projectSettings();
    const bool visible = settings != nullptr && settings->splVisible();
    const bool autoCalculate = settings != nullptr && settings->splAutocalculate();
    updateBoundPropertyValue(kLinkViews, true);
    updateBoundPropertyValue(kShowSplMap, visible);
    updateBoundPropertyValue(kAutoCalculate, autoCalculate);
    m_form->splMapControlsFrame->show();
    expandSplPanel();
    if (m_adapter != nullptr)
        m_adapter->Clean(true);
    m_arrayPanel->setPropertiesEnabled(false, true);
    // Throw lines are a toolbar field, so this goes to the toolbars alone and leaves out the live
    // panel that updateBoundPropertyValue would include.
    for (ToolBarControl* toolbar : {m_planToolbar.get(), m_sideToolbar.get(), m_rightToolbar.get()})
        TabUtil::handleUpdateBoundPropertyValue(toolbar, kThrowLines, true);
}

// Builds the style sheets of the page's own frames and then passes the theme on to each control.
// Every call replaces the previous sheets completely, so switching back and forth leaves nothing
// behind from the other theme.
void SpeakerAnalysisTab::onAppThemeChanged(const UiTypes::UiTheme& theme)
{
    const bool light = theme == UiTypes::Day;
    // Takes the day colour first, then the night colour. Every theme other than Day gets the night
    // one.
    auto pick = [light](const char* day, const char* night) { return QString::fromLatin1(light ? day : night); };

    m_form->splitterHorizSpeaker->setStyleSheet(AppStyleFormatter::create(
        "QSplitter::handle", Rule{{"background-color", pick("#FFFFFF", "#000000")}, {"border", "none"}}));

    // One rule serves frames, push buttons and sliders, so that the toolbars' controls blend into
    // the frame around them. A sheet set on a frame also reaches the widgets inside it.
    const Rule toolbarRule{{"background-color", pick("#f3f3f3", "#242424")},
                           {"border", "none"},
                           {"color", pick("#575757", "#aaaaaa")}};
    const QString toolbarSheet = AppStyleFormatter::create("QFrame", toolbarRule) + " " +
                                 AppStyleFormatter::create("QPushButton", toolbarRule) + " " +
                                 AppStyleFormatter::create("QSlider", toolbarRule);
    m_form->planToolbarContainerFrame->setStyleSheet(toolbarSheet);
    m_form->sideToolbarContainerFrame->setStyleSheet(toolbarSheet);
    m_form->rightToolbarContainerFrame->setStyleSheet(toolbarSheet);

    m_form->liveSPLMapFrame->setStyleSheet(
        AppStyleFormatter::create("QFrame", Rule{{"background-color", pick("#f3f3f3", "#242424")}}) + " " +
        AppStyleFormatter::create("QPushButton", Rule{{"background-color", pick("#e0e0e0", "#3b3b3b")},
                                                      {"border-radius", "12px"},
                                                      {"color", pick("#000000", "#F8F8F8")}}) +
        AppStyleFormatter::create("QPushButton:hover", Rule{{"background-color", pick("#575757", "#cccccc")},
                                                            {"border", "none"},
                                                            {"color", pick("#F8F8F8", "#242424")}}) +
        AppStyleFormatter::create("QPushButton:pressed", Rule{{"border-style", "offset"}, {"border-width", "4px"}}));

    // Shared by the settings panel and both columns of the side panel, so that they look like one
    // surface.
    const QString panelSheet =
        AppStyleFormatter::create("QFrame", Rule{{"background-color", pick("#F8F8F8", "#141414")}, {"border", "none"}});
    m_splPanel->getWidget()->setStyleSheet(panelSheet);
    m_form->splColorContainerFrame->setStyleSheet(panelSheet);
    m_form->splMapContainerFrame->setStyleSheet(panelSheet);

    // Hovering keeps the background and changes only the text colour, so the button stays flat
    // against the column. The outline for the focused state is what shows keyboard users where
    // they are, as the border is switched off.
    m_form->hideSplButton->setStyleSheet(
        AppStyleFormatter::create("QPushButton", Rule{{"background-color", pick("#F8F8F8", "#141414")},
                                                      {"border", "none"},
                                                      {"border-radius", "0px"}}) +
        AppStyleFormatter::create("QPushButton:hover", Rule{{"background-color", pick("#F8F8F8", "#141414")},
                                                            {"border", "none"},
                                                            {"border-radius", "0px"},
                                                            {"color", pick("#000000", "#F8F8F8")}}) +
        AppStyleFormatter::create("QPushButton:focus",
                                  Rule{{"border", "none"},
                                       {"outline", pick("1px solid #000000", "1px solid #FFFFFF")},
                                       {"outline-radius", "0px"},
                                       {"outline-style", "outset"}}));

    // The controls style themselves; a control added to the page has to be added here too, or it
    // keeps the old theme.
    m_entityList->onAppThemeChanged(theme);
    m_arrayPanel->onAppThemeChanged(theme);
    m_planToolbar->onAppThemeChanged(theme);
    m_sideToolbar->onAppThemeChanged(theme);
    m_rightToolbar->onAppThemeChanged(theme);
    m_splPanel->onAppThemeChanged(theme);
    m_livePanel->onAppThemeChanged(theme);
}

} // namespace orvale
