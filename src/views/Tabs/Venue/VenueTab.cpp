/*
 * Builds the venue page and routes events between its toolbars, entity list, surface panel and
 * adapter. The constructor makes the parts without parents, the form lays out empty containers,
 * and the build steps then fill them, ending with the adapter, which needs both views, the list
 * and the panel. Toolbar events go through onBoundPropertyChanged to the adapter, values return
 * through updateBoundPropertyValue, and a selection signal from the list sets the delete buttons
 * and the panel's dimming. Parts held by smart pointers may also have a Qt parent, so the
 * destructor releases them before QWidget deletes its children.
 */
#include "src/views/Tabs/Venue/VenueTab.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/views/Adapters/VenueTabAdapter.h"
#include "src/views/GridControl/AppStyleFormatter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"
#include "src/views/Tabs/TabUtil.h"
#include "src/views/Tabs/ToolBarControl.h"
#include "src/views/Tabs/Venue/SurfacePropertiesControl.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

#include <map>
#include <stdexcept>

namespace orvale {

namespace {

// Passed with the function name to the logger and to the deferred call, so a log entry can be
// traced to this page.
const char* const SourceFile = "src/views/Tabs/Venue/VenueTab";
// Both names are lookup keys: they must equal the names under which the toolbars bind these
// buttons, or updates and findProperty miss them.
const QString kLinkViews = QStringLiteral("Toolbar_LinkViews");
const QString kDeleteEntity = QStringLiteral("Toolbar_DeleteEntity");
// Panel opacities for setOpacity. Even the brighter one stays below 1.0, so panelOpacity reports
// 0.9 for a single selected surface.
constexpr double kOpaque = 0.9;
constexpr double kDimmed = 0.35;

// Translates in the context of the page class, which a free function has to name itself. The
// context must match the one in the translation files; without a match the source text comes back
// unchanged.
QString Tr(const char* text)
{
    return QCoreApplication::translate("orvale::VenueTab", text);
}

using Rule = std::map<QString, QString>;

// Creates a view owned by its parent. The object name is what style sheets and findChild see, and
// ClickFocus lets the view take the keyboard when clicked but keeps it out of the Tab order.
view::VenueView3D* NewView(QWidget* parent, const char* name)
{
    auto* view = new view::VenueView3D(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    view->setFocusPolicy(Qt::ClickFocus);
    return view;
}

} // namespace

// The page's widget tree; every widget belongs to the page through its Qt parent.
struct VenueTab::Form
{
    // Plain pointers that own nothing: freeing the Form leaves the widgets alive until their Qt
    // parents delete them. They are null until setupUi has run, so no other step may use the form
    // before that.
    QHBoxLayout* horizontalLayout = nullptr;
    QSplitter* splitterHorizVenue = nullptr;
    QFrame* venuePropertiesContainerFrame = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    QFrame* propertiesSelectionHeaderFrame = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QLabel* surfacePropertiesLabel = nullptr;
    QFrame* propertiesDividerLine = nullptr;
    QSplitter* splitterPropsVenue = nullptr;
    QFrame* quadSelectionContainerFrame = nullptr;
    QScrollArea* quadDefinitionScrollArea = nullptr;
    QWidget* quadDefinitionWidget = nullptr;
    QSplitter* splitterViewsVenue = nullptr;
    QFrame* planContainerFrame = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QFrame* planToolbarContainerFrame = nullptr;
    view::VenueView3D* openGLPlan = nullptr;
    QFrame* sideContainerFrame = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QFrame* sideToolbarContainerFrame = nullptr;
    view::VenueView3D* openGLSide = nullptr;
    QFrame* rightToolbarContainerFrame = nullptr;

    // Builds the tree from the outside in. The page holds the horizontal splitter and, to its
    // right, the toolbar strip; the splitter holds the properties column and the views column; the
    // properties column stacks a header over the list and the scroll area, and the views column
    // stacks plan over side. The toolbar frames, the list container and the panel widget stay
    // empty here and are filled by later steps.
    void setupUi(QWidget* page)
    {
        // Gives the page a name only when it has none; the constructor replaces it with its own
        // name straight after this method returns.
        if (page->objectName().isEmpty())
            page->setObjectName(QStringLiteral("orvale__VenueTab"));
        // Only a starting size: once the page sits in a parent's layout, that layout decides.
        page->resize(962, 417);
        page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

        horizontalLayout = new QHBoxLayout(page);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(1);
        horizontalLayout->setContentsMargins(1, 1, 1, 1);

        splitterHorizVenue = TabUtil::newSplitter(Qt::Horizontal, page, "splitterHorizVenue");

        venuePropertiesContainerFrame = TabUtil::newFrame(splitterHorizVenue, "venuePropertiesContainerFrame");
        venuePropertiesContainerFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The same 510 pixel limit is repeated on the inner splitter and the list container, so
        // extra window width goes to the views. Change the three together.
        venuePropertiesContainerFrame->setMaximumWidth(510);
        verticalLayout_4 = new QVBoxLayout(venuePropertiesContainerFrame);
        verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
        verticalLayout_4->setSpacing(0);
        verticalLayout_4->setContentsMargins(0, 0, 0, 0);

        propertiesSelectionHeaderFrame = TabUtil::newFrame(venuePropertiesContainerFrame, "propertiesSelectionHeaderFrame");
        propertiesSelectionHeaderFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        propertiesSelectionHeaderFrame->setMaximumHeight(40);
        verticalLayout_3 = new QVBoxLayout(propertiesSelectionHeaderFrame);
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        verticalLayout_3->setSpacing(0);
        verticalLayout_3->setContentsMargins(15, 17, 15, 5);
        surfacePropertiesLabel = new QLabel(propertiesSelectionHeaderFrame);
        surfacePropertiesLabel->setObjectName(QStringLiteral("surfacePropertiesLabel"));
        surfacePropertiesLabel->setMaximumHeight(15);
        // Works on a copy of the label's font, so family and size stay as inherited and only the
        // weight changes; 75 is QFont::Bold on the 0 to 99 scale.
        QFont bold = surfacePropertiesLabel->font();
        bold.setWeight(75);
        surfacePropertiesLabel->setFont(bold);
        verticalLayout_3->addWidget(surfacePropertiesLabel);
        // This line is hidden again in buildSurfaceProperties, which puts m_headerLine into the
        // same layout below it.
        propertiesDividerLine = new QFrame(propertiesSelectionHeaderFrame);
        propertiesDividerLine->setObjectName(QStringLiteral("propertiesDividerLine"));
        propertiesDividerLine->setFrameShape(QFrame::HLine);
        propertiesDividerLine->setFrameShadow(QFrame::Plain);
        propertiesDividerLine->setLineWidth(0);
        verticalLayout_3->addWidget(propertiesDividerLine);
        verticalLayout_4->addWidget(propertiesSelectionHeaderFrame);

        splitterPropsVenue = TabUtil::newSplitter(Qt::Vertical, venuePropertiesContainerFrame, "splitterPropsVenue");
        splitterPropsVenue->setMaximumWidth(510);
        quadSelectionContainerFrame = TabUtil::newFrame(splitterPropsVenue, "quadSelectionContainerFrame");
        quadSelectionContainerFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        quadSelectionContainerFrame->setMinimumHeight(50);
        quadSelectionContainerFrame->setMaximumWidth(510);
        // The order of the addWidget calls fixes the splitter indexes: the list container becomes
        // 0 and the scroll area 1. setCollapsible in buildSurfaceProperties relies on that.
        splitterPropsVenue->addWidget(quadSelectionContainerFrame);
        quadDefinitionScrollArea = new QScrollArea(splitterPropsVenue);
        quadDefinitionScrollArea->setObjectName(QStringLiteral("quadDefinitionScrollArea"));
        quadDefinitionScrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        quadDefinitionScrollArea->setFocusPolicy(Qt::NoFocus);
        quadDefinitionScrollArea->setFrameShape(QFrame::Box);
        quadDefinitionScrollArea->setFrameShadow(QFrame::Sunken);
        // Lets the scroll area stretch the panel widget to the space available, so the geometry
        // given to that widget below is just an initial value.
        quadDefinitionScrollArea->setWidgetResizable(true);
        // Created without a parent because setWidget makes the scroll area its owner.
        quadDefinitionWidget = new QWidget();
        quadDefinitionWidget->setObjectName(QStringLiteral("quadDefinitionWidget"));
        quadDefinitionWidget->setGeometry(QRect(0, 0, 502, 49));
        quadDefinitionWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        quadDefinitionScrollArea->setWidget(quadDefinitionWidget);
        splitterPropsVenue->addWidget(quadDefinitionScrollArea);
        verticalLayout_4->addWidget(splitterPropsVenue);
        splitterHorizVenue->addWidget(venuePropertiesContainerFrame);

        splitterViewsVenue = TabUtil::newSplitter(Qt::Vertical, splitterHorizVenue, "splitterViewsVenue");
        splitterViewsVenue->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        planContainerFrame = TabUtil::newFrame(splitterViewsVenue, "planContainerFrame");
        verticalLayout = new QVBoxLayout(planContainerFrame);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        planToolbarContainerFrame = TabUtil::newFrame(planContainerFrame, "planToolbarContainerFrame");
        planToolbarContainerFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Keeps the strip 38 pixels high even while it holds no toolbar, so the view below has a
        // stable top edge. The side strip uses the same height.
        planToolbarContainerFrame->setMinimumHeight(38);
        verticalLayout->addWidget(planToolbarContainerFrame);
        openGLPlan = NewView(planContainerFrame, "openGLPlan");
        verticalLayout->addWidget(openGLPlan);
        splitterViewsVenue->addWidget(planContainerFrame);
        sideContainerFrame = TabUtil::newFrame(splitterViewsVenue, "sideContainerFrame");
        verticalLayout_2 = new QVBoxLayout(sideContainerFrame);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSpacing(0);
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);
        sideToolbarContainerFrame = TabUtil::newFrame(sideContainerFrame, "sideToolbarContainerFrame");
        sideToolbarContainerFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        sideToolbarContainerFrame->setMinimumHeight(38);
        verticalLayout_2->addWidget(sideToolbarContainerFrame);
        openGLSide = NewView(sideContainerFrame, "openGLSide");
        verticalLayout_2->addWidget(openGLSide);
        splitterViewsVenue->addWidget(sideContainerFrame);
        // Added after the properties column, which puts the views on the right, at index 1.
        splitterHorizVenue->addWidget(splitterViewsVenue);
        horizontalLayout->addWidget(splitterHorizVenue);

        rightToolbarContainerFrame = TabUtil::newFrame(page, "rightToolbarContainerFrame");
        rightToolbarContainerFrame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        // At least 60 pixels, and as wide as its toolbar with the margins it is placed with
        // needs (as the speakers tab's strip): a strip held at 60 pixels would push the
        // buttons past its right edge, out of the window.
        rightToolbarContainerFrame->setMinimumWidth(60);
        horizontalLayout->addWidget(rightToolbarContainerFrame);

        retranslateUi(page);
        QMetaObject::connectSlotsByName(page);
    }

    // Sets the visible texts apart from the layout, so it can run again after a language change.
    // It needs surfacePropertiesLabel, which is why setupUi calls it near its end.
    void retranslateUi(QWidget* page)
    {
        page->setWindowTitle(Tr("Form"));
        surfacePropertiesLabel->setText(Tr("SURFACE PROPERTIES"));
    }
};

// The parts are created before any layout exists and therefore without this page as parent; the
// entity list is given a null parent explicitly. Each gets its place in the widget tree in a later
// step.
VenueTab::VenueTab(QWidget* parent)
    : QWidget(parent), m_form(std::make_unique<Form>()),
      m_entityList(std::make_unique<EntitySelectionControl>(TabUtil::VenueTab, QStringLiteral("VenueTab"), nullptr)),
      m_planToolbar(std::make_unique<ToolBarControl>(TabUtil::VenueTab, ToolBarControl::PlanView)),
      m_sideToolbar(std::make_unique<ToolBarControl>(TabUtil::VenueTab, ToolBarControl::SideView)),
      m_rightToolbar(std::make_unique<ToolBarControl>(TabUtil::VenueTab, ToolBarControl::Right)),
      m_surfacePanel(std::make_unique<SurfacePropertiesControl>())
{
    try
    {
        CheckAlloc(m_form);
        CheckAlloc(m_entityList);
        CheckAlloc(m_planToolbar);
        CheckAlloc(m_sideToolbar);
        CheckAlloc(m_rightToolbar);

        // Must come first: the steps below reach through m_form to widgets that are null until
        // now.
        m_form->setupUi(this);
        setObjectName(QStringLiteral("tabButtonVenue"));

        buildToolbars();
        buildSurfaceProperties();
        flattenBorders();
        setUpGeometry();
        // Comes last because it hands the finished views, list and panel to the adapter and sets
        // the first opacity on the panel widget.
        setupAdapter();
    }
    catch (const std::exception& e)
    {
        DuskwingLogger::instance()->logStdEx(e, SourceFile, "VenueTab", __LINE__);
        // The details stay in the log; the caller sees an exception without them. Since the
        // constructor did not finish, the destructor does not run, and only the members and the
        // QWidget base are cleaned up.
        throw std::exception();
    }
}

// Runs before the QWidget base deletes the child widgets. A widget deleted here removes itself
// from its Qt parent, so the parent does not delete it a second time.
VenueTab::~VenueTab()
{
    m_entityList.reset();
    m_planToolbar.reset();
    m_sideToolbar.reset();
    m_rightToolbar.reset();
    delete m_adapter;
    m_adapter = nullptr;
    m_surfacePanel.reset();
    // The guarded pointer is null if the line has already gone with its parent, and deleting null
    // does nothing.
    delete m_headerLine.data();
    // Frees only the struct of pointers; the form's widgets go with the page when the base
    // destructor runs.
    m_form.reset();
}

view::VenueView3D* VenueTab::planView() const
{
    return m_form->openGLPlan;
}

view::VenueView3D* VenueTab::sideView() const
{
    return m_form->openGLSide;
}

// Without an effect, before setupAdapter or once the panel widget has destroyed it, the panel is
// painted normally, hence 1.0.
double VenueTab::panelOpacity() const
{
    return m_opacityEffect ? m_opacityEffect->opacity() : 1.0;
}

// Sets the link value straight on the toolbars rather than through onBoundPropertyChanged, so this
// call itself sends no event to the adapter. The panel is disabled and blanked after the adapter
// has been emptied.
void VenueTab::clear()
{
    updateBoundPropertyValue(kLinkViews, true);
    if (m_adapter != nullptr)
        m_adapter->Clean(true);
    m_surfacePanel->setPropertiesEnabled(false, true);
}

void VenueTab::updateBoundPropertyValue(const QString& name, const QVariant& value)
{
    for (ToolBarControl* toolbar : {m_planToolbar.get(), m_sideToolbar.get(), m_rightToolbar.get()})
        TabUtil::handleUpdateBoundPropertyValue(toolbar, name, value);
}

// A link button clicked on one toolbar has to show the same state on the other two, so the value
// is written to all three, the sender included, before the adapter hears of it. Other names and
// event types go straight to the adapter.
void VenueTab::onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value)
{
    if (event == BoundPropertyEvent::ValueChanged && name == kLinkViews)
    {
        m_planToolbar->updateBoundPropertyValue(name, value);
        m_sideToolbar->updateBoundPropertyValue(name, value);
        m_rightToolbar->updateBoundPropertyValue(name, value);
    }
    // Events can arrive before setupAdapter has created the adapter; the toolbars are still kept
    // in step then.
    if (m_adapter != nullptr)
        m_adapter->onBoundPropertyChanged(event, name, value);
}

void VenueTab::onToolbarPositionChanged(const UiTypes::ToolbarPosition& position)
{
    m_planToolbar->onToolbarPositionChanged(position);
    m_sideToolbar->onToolbarPositionChanged(position);
    m_rightToolbar->onToolbarPositionChanged(position);
    // Hiding the strip gives its width of at least 60 pixels back to the splitter when the
    // toolbars are shown elsewhere.
    m_form->rightToolbarContainerFrame->setVisible(position == UiTypes::Right);
}

// Every theme other than Day is treated as dark. Sheets set here apply to the widget and its
// descendants and win over the application's sheet, so colours changed only there do not reach
// these containers.
void VenueTab::onAppThemeChanged(const UiTypes::UiTheme& theme)
{
    m_lightTheme = theme == UiTypes::Day;
    const bool light = m_lightTheme;

    m_form->splitterHorizVenue->setStyleSheet(AppStyleFormatter::create(
        "QSplitter::handle", Rule{{"background-color", light ? "#FFFFFF" : "#000000"}, {"border", "none"}}));

    const Rule toolbarRule{{"background-color", light ? "#f3f3f3" : "#242424"},
                           {"border", "none"},
                           {"color", light ? "#575757" : "#aaaaaa"}};
    // One sheet with the same colours for three selectors. The QFrame selector also matches
    // subclasses such as QLabel, while buttons and sliders are not frames and need rules of their
    // own.
    const QString toolbarSheet = AppStyleFormatter::create("QFrame", toolbarRule) + " " +
                                 AppStyleFormatter::create("QPushButton", toolbarRule) + " " +
                                 AppStyleFormatter::create("QSlider", toolbarRule);
    m_form->planToolbarContainerFrame->setStyleSheet(toolbarSheet);
    m_form->sideToolbarContainerFrame->setStyleSheet(toolbarSheet);
    m_form->rightToolbarContainerFrame->setStyleSheet(toolbarSheet);

    m_planToolbar->onAppThemeChanged(theme);
    m_sideToolbar->onAppThemeChanged(theme);
    m_rightToolbar->onAppThemeChanged(theme);
    m_surfacePanel->onAppThemeChanged(theme);
    m_entityList->onAppThemeChanged(theme);
}

// Changes painting only: a dimmed panel is not disabled by this, which is the job of
// setPropertiesEnabled. The effect sits on the panel widget, so the entity list above it keeps
// full strength.
void VenueTab::setOpacity(bool enabled)
{
    if (!m_opacityEffect)
        return;
    m_opacityEffect->setOpacity(enabled ? kOpaque : kDimmed);
    // The first call installs the effect and makes the panel widget its owner; giving a widget the
    // effect it already has does nothing, so later calls only change the opacity.
    m_form->quadDefinitionWidget->setGraphicsEffect(m_opacityEffect);
}

// Hands the placing over as a callback, so the constructor's later steps must not rely on the
// toolbars already being in their frames. Their values can be set regardless, because the objects
// exist from the initialiser list on.
void VenueTab::buildToolbars()
{
    TabUtil::runDeferred(this, SourceFile, "buildToolbars", [this] { placeToolbars(); });
}

void VenueTab::placeToolbars()
{
    TabUtil::placeToolbars(this, m_form->openGLPlan, m_planToolbar.get(), m_sideToolbar.get(), m_rightToolbar.get(),
                           this);
}

// Fills the two empty halves of the properties column: the entity list above, the surface panel
// below. A layout constructed with a widget as parent installs itself there, which the CheckAlloc
// calls confirm through layout().
void VenueTab::buildSurfaceProperties()
{
    auto* listLayout = new QGridLayout(m_form->quadSelectionContainerFrame);
    CheckAlloc(m_form->quadSelectionContainerFrame->layout());
    listLayout->setContentsMargins(0, 0, 0, 0);
    // Makes the list a Qt child of the frame although m_entityList still owns it, so the
    // destructor has to reset it before the frame is deleted.
    listLayout->addWidget(m_entityList.get());

    auto* panelLayout = new QGridLayout(m_form->quadDefinitionWidget);
    CheckAlloc(m_form->quadDefinitionWidget->layout());
    m_form->quadDefinitionWidget->setContentsMargins(8, 0, 15, 0);
    panelLayout->addWidget(m_surfacePanel->getWidget());

    TabUtil::setSplitterSizes(TabUtil::ListPropertiesSplitter, m_form->splitterPropsVenue);
    TabUtil::setSplitterSizes(TabUtil::PlanSideSplitter, m_form->splitterViewsVenue);

    m_form->propertiesDividerLine->hide();
    // Has no parent until addWidget moves it into the header. The member is a QPointer, so it
    // turns null if the header deletes the line first.
    m_headerLine = new QFrame();
    m_headerLine->setFrameShape(QFrame::HLine);
    m_headerLine->setFrameShadow(QFrame::Plain);
    m_headerLine->setContentsMargins(0, 0, 0, 0);
    CheckAlloc(m_form->propertiesSelectionHeaderFrame->layout());
    m_form->propertiesSelectionHeaderFrame->layout()->addWidget(m_headerLine);

    // Index 0 is the list container: dragging the handle can shrink it to its minimum height of 50
    // but not make it vanish.
    m_form->splitterPropsVenue->setCollapsible(0, false);
}

// Works on a fixed list of widgets, so a container added to setupUi gets this treatment only when
// it is named here too.
void VenueTab::flattenBorders()
{
    TabUtil::flattenBorder(m_form->rightToolbarContainerFrame);
    TabUtil::flattenBorder(m_form->splitterHorizVenue);
    TabUtil::flattenBorder(m_form->splitterPropsVenue);
    TabUtil::flattenBorder(m_form->quadDefinitionScrollArea);
    TabUtil::flattenBorder(m_form->quadSelectionContainerFrame);
    TabUtil::flattenBorder(m_form->splitterViewsVenue);
    TabUtil::flattenBorder(m_form->planContainerFrame);
    TabUtil::flattenBorder(m_form->planToolbarContainerFrame);
    TabUtil::flattenBorder(m_form->sideContainerFrame);
    TabUtil::flattenBorder(m_form->sideToolbarContainerFrame);
    TabUtil::flattenBorder(m_entityList.get());
    TabUtil::flattenBorder(m_form->propertiesSelectionHeaderFrame);
}

// These minimums carry up to the page: with the strip visible it needs at least 1 + 600 + 1 + 60 +
// 1 = 663 pixels, before the properties column and the splitter handle are counted.
void VenueTab::setUpGeometry()
{
    m_form->openGLPlan->setMinimumWidth(600);
    m_form->openGLSide->setMinimumWidth(600);
}

// The order matters. The list gets its panel before the adapter is built on the list, and the
// adapter gets its views and toolbar updater before Clean puts it into the empty state.
void VenueTab::setupAdapter()
{
    m_entityList->setBoundProperties(m_surfacePanel.get());
    m_adapter = new VenueTabAdapter(m_entityList.get(), this);
    CheckAlloc(m_adapter);
    // Has to exist before setOpacity, which returns without doing anything while the pointer is
    // null.
    m_opacityEffect = new QGraphicsOpacityEffect(m_form->quadDefinitionWidget);
    m_adapter->AddPlanView(m_form->openGLPlan);
    m_adapter->AddSideView(m_form->openGLSide);
    m_adapter->setToolbarUpdater(this);
    m_adapter->Clean(true);
    // The selection signal is connected only below, so a change made by Clean does not reach
    // onEntitiesSelected; the first opacity is therefore read from the adapter.
    setOpacity(m_adapter->GetNumberSelected() == 1);
    connect(m_entityList.get(), &EntitySelectionControl::entitiesSelected, this,
            [this](int count) { onEntitiesSelected(count); });
    updateBoundPropertyValue(kLinkViews, true);
}

// With 0 selected the delete buttons are off and the panel is dimmed; with 1 they are on and the
// panel is at 0.9; with 3 they stay on but the panel is dimmed again, as it shows a single
// surface.
void VenueTab::onEntitiesSelected(int count)
{
    for (ToolBarControl* toolbar : {m_planToolbar.get(), m_sideToolbar.get(), m_rightToolbar.get()})
        if (BindableProperty* button = toolbar->findProperty(kDeleteEntity))
            button->setBoundPropertyEnabled(count > 0, false);
    setOpacity(count == 1);
}

} // namespace orvale
