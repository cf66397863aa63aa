// The speakers/analysis tab page as a hub, built whole but not shown: the selection-count
// rule (delete items, "Set Max Gain", "Send to VTX", panel opacity), array edits reaching
// the adapter as one undo step, the platform rule of "Send to VTX" on both platforms, the
// SPL side panel's collapse and show rules, the link buttons, clear(), the colour bar's
// set-up and a failed transfer to the DSP software.
#include "Adapters/ModelAdapterTestSupport.h"
#include "data/Nodes/ArrayNodesTestSupport.h"
#include "data/Nodes/SampleCatalogueSupport.h"
#include "support/LogCapture.h"
#include "support/ModalWatch.h"

#include "src/data/Nodes/BeamSpeakerClusterNode.h"
#include "src/data/Settings/AppSettings.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/Speaker/BeamSpeakerPropertiesControl.h"
#include "src/views/Tabs/Speaker/SPLVerticalRangeSliderWidget.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTab.h"
#include "src/views/Tabs/Speaker/SplLiveMapControls.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"
#include "src/views/Tabs/ToolBarControl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QHostAddress>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvale;
using namespace orvale::adapter_test;

namespace {

// Runs the event loop a few times, because handling one event may post another that is picked up
// in a later round. It does not wait for time to pass.
void Settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Stands in for the system's product type. It is capitalised, yet the platform test expects it to
// count as Windows, so the comparison must ignore case.
QString Windows()
{
    return QStringLiteral("Windows");
}

QString Debian()
{
    return QStringLiteral("debian");
}

// Each test gets a complete tab that is not shown. Arrays enter through the tab's adapter and are
// selected there, and the tests then look at how buttons, panels and project settings follow.
// Since the tab is off screen, checks use isHidden, which reads a widget's own flag, and not
// isVisible.
class SpeakerAnalysisTabTest : public AdapterFixture
{
protected:
    void SetUp() override
    {
        AdapterFixture::SetUp();
        ASSERT_TRUE(nodes_test::LoadSampleCatalogue());
        Build();
    }

    void TearDown() override
    {
        tab.reset();
        // The function is static and would outlive this test, so the next tab in the process would
        // be built for the wrong platform.
        SpeakerAnalysisTab::setProductTypeFunction(nullptr);
        AdapterFixture::TearDown();
    }

    void Build()
    {
        // The old tab is destroyed first. Assigning the new one directly would construct it while
        // the old one still exists.
        tab.reset();
        tab = std::make_unique<SpeakerAnalysisTab>();
        // The tab is not shown, so the views get no size from a layout; widget and viewport are
        // given the same size by hand.
        for (view::VenueView3D* view : {tab->planView(), tab->sideView()})
        {
            view->resize(600, 400);
            view->viewport().Resize(600, 400);
        }
        Settle(); // the deferred jobs
    }

    std::shared_ptr<BeamSpeakerClusterNode> AddArray(const std::string& name, const math::Vec3& at = math::Vec3())
    {
        auto array = nodes_test::NewArray(name, 1);
        // The shift is combined with the transform the array already has instead of replacing it.
        array->setTransform(math::Mat4::Translation(at) * array->transform());
        tab->adapter()->AddNode(array, false, true, false, ModelAdapter::GroupPos::Single);
        return array;
    }

    void Select(const std::vector<std::shared_ptr<Node>>& nodes)
    {
        std::vector<std::shared_ptr<view::Entity>> entities;
        // Looks up the entity the adapter made for each node, so the nodes must have been added
        // through AddArray. An empty list clears the selection.
        for (const auto& node : nodes)
            entities.push_back(tab->adapter()->FirstEntity(node->id()));
        tab->adapter()->ChangeEntitySelection(true, entities, true, false);
    }

    std::vector<ToolBarControl*> Toolbars() const
    {
        return {tab->planToolbar(), tab->sideToolbar(), tab->rightToolbar()};
    }

    template <typename T = QFrame>
    T* Child(const char* name) const
    {
        // Searches the whole tree below the tab by object name and gives null when nothing of that
        // type has the name.
        return tab->findChild<T*>(QString::fromLatin1(name));
    }

    QPushButton* Button(const char* name) const { return Child<QPushButton>(name); }

    std::unique_ptr<SpeakerAnalysisTab> tab;
};

TEST_F(SpeakerAnalysisTabTest, IsBuiltWithItsNamesPanelsAndColourBar)
{
    EXPECT_EQ(tab->objectName(), "tabButtonSpeaker");
    EXPECT_EQ(tab->planView()->objectName(), "openGLPlanSpkr");
    EXPECT_EQ(tab->sideView()->objectName(), "openGLSideSpkr");
    ASSERT_NE(tab->adapter(), nullptr);
    EXPECT_EQ(tab->adapter()->toolbarUpdater(), tab.get());
    EXPECT_EQ(tab->liveSplPanel()->getWidget()->parentWidget(), Child("liveSPLMapFrame"));
    EXPECT_EQ(tab->splPanel()->getWidget()->parentWidget(), Child("splMapContainerFrame"));
    EXPECT_EQ(tab->planToolbar()->getWidget()->parentWidget(), Child("planToolbarContainerFrame"));
    auto* stack = Child<QStackedWidget>("stackedWidgetSpeakerProperties");
    // The array panel is the page in front although no array is selected.
    EXPECT_EQ(stack->currentWidget(), tab->arrayPanel()->getWidget());

    SPLVerticalRangeSliderWidget* bar = tab->colorBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), "SplColorMapWidget");
    EXPECT_EQ(bar->width(), 120);
    EXPECT_DOUBLE_EQ(bar->minimum(), 36.0);
    EXPECT_DOUBLE_EQ(bar->maximum(), 132.0);
    // The track is wider than the widget, so the gradient covers all of it.
    EXPECT_LE(bar->getBackgroundRect().left(), 0);
    EXPECT_GE(bar->getBackgroundRect().right(), bar->width() - 1);
    EXPECT_EQ(bar->labelFont().family(), "\"Montserrat Bold\"");
    // Two line breaks, so the tip has three lines.
    EXPECT_EQ(bar->toolTip().count('\n'), 2);
    EXPECT_EQ(bar->parentWidget(), Child("splColorFrame"));

    // The views start linked, and deleting is off because nothing is selected yet.
    for (ToolBarControl* toolbar : Toolbars())
    {
        EXPECT_TRUE(toolbar->findProperty("Toolbar_LinkViews")->boundValue().toBool());
        EXPECT_FALSE(toolbar->findProperty("Toolbar_DeleteEntity")->getWidget()->isEnabled());
    }
    EXPECT_FALSE(Button("setMaxGainButton")->isEnabled());
    EXPECT_DOUBLE_EQ(tab->panelOpacity(), 0.35);
}

TEST_F(SpeakerAnalysisTabTest, ButtonsAndPanelOpacityFollowTheSelectionCount)
{
    const auto a = AddArray("A");
    const auto b = AddArray("B", math::Vec3(5, 0, 0));
    struct Case
    {
        std::vector<std::shared_ptr<Node>> selected;
        bool deleteEnabled;
        bool sendEnabled;
        bool maxGainEnabled;
        double opacity;
    };
    // The cases run one after another on the same tab, so each has to undo the state of the one
    // before. Sending and the 0.9 opacity need exactly one array, while delete and maximum gain
    // need at least one.
    const Case cases[] = {{{a}, true, true, true, 0.9},
                          {{a, b}, true, false, true, 0.35},
                          {{}, false, false, false, 0.35},
                          {{b}, true, true, true, 0.9}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.selected.size());
        Select(c.selected);
        for (ToolBarControl* toolbar : Toolbars())
            EXPECT_EQ(toolbar->findProperty("Toolbar_DeleteEntity")->getWidget()->isEnabled(), c.deleteEnabled);
        EXPECT_EQ(Button("buttonSendToVTX")->isEnabled(), c.sendEnabled);
        EXPECT_EQ(Button("setMaxGainButton")->isEnabled(), c.maxGainEnabled);
        EXPECT_DOUBLE_EQ(tab->panelOpacity(), c.opacity);
    }
}

// While a transfer runs, choosing another single array does not offer "Send to VTX" again;
// the transfer's end does.
TEST_F(SpeakerAnalysisTabTest, TheSendButtonStaysDisabledWhileATransferRuns)
{
    // A local server takes the place of the DSP software. Port 0 lets the system choose a free
    // port, which is then put into the settings before the transfer starts.
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    AppSettings::Instance()->SetDspPort(listener.serverPort());
    const auto a = AddArray("A");
    const auto b = AddArray("B", math::Vec3(5, 0, 0));
    Select({a});
    // Set up before the click, so the end of the transfer cannot be missed.
    QSignalSpy done(tab->adapter(), &SpeakerTabAdapter::vtxTransferCompleted);
    Button("buttonSendToVTX")->click();
    // Checked straight after the click with no events processed in between: the transfer must
    // still be running for the next checks to mean anything.
    ASSERT_TRUE(tab->adapter()->transferer().isTransferInProgress());
    EXPECT_FALSE(Button("buttonSendToVTX")->isEnabled());
    Select({b});
    EXPECT_FALSE(Button("buttonSendToVTX")->isEnabled());
    // wait runs the event loop, which the transfer needs to make progress, and gives up after 20
    // seconds.
    ASSERT_TRUE(done.wait(20000));
    EXPECT_TRUE(done[0][0].toBool());
    // Array B is still the single one selected, so the end of the transfer brings the button back.
    EXPECT_TRUE(Button("buttonSendToVTX")->isEnabled());
}

// "Send to VTX" is shown, and the array panel 725 pixels high, only where the platform
// reports "windows"; its enabled state is kept either way.
TEST_F(SpeakerAnalysisTabTest, TheSendButtonAndPanelHeightFollowThePlatform)
{
    struct Case
    {
        SpeakerAnalysisTab::ProductTypeFunction platform;
        bool shown;
        int height;
    };
    for (const Case& c : {Case{&Windows, true, 725}, Case{&Debian, false, 825}})
    {
        SpeakerAnalysisTab::setProductTypeFunction(c.platform);
        // SetUp has already built a tab, but before this function was set, so a new one is built
        // under the chosen platform.
        Build();
        EXPECT_EQ(SpeakerAnalysisTab::isWindowsPlatform(), c.shown);
        EXPECT_EQ(!Button("buttonSendToVTX")->isHidden(), c.shown);
        EXPECT_EQ(Child<QStackedWidget>("stackedWidgetSpeakerProperties")->maximumHeight(), c.height);
        EXPECT_EQ(Child<QWidget>("widgetSpeakerPropertiesContainer")->minimumHeight(), c.height);
        const auto a = AddArray("A");
        Select({a});
        // On Debian the button is hidden and yet enabled, since the selection rule does not look
        // at the platform.
        EXPECT_TRUE(Button("buttonSendToVTX")->isEnabled());
    }
}

// A panel edit reaches the selected array through the entity list and the adapter as
// one command; undo takes it back.
TEST_F(SpeakerAnalysisTabTest, AnArrayPanelEditReachesTheAdapterAsOneUndoStep)
{
    const auto a = AddArray("A");
    const auto b = AddArray("B", math::Vec3(5, 0, 0));
    Select({b});
    // Adding the arrays may have left commands on the stack. Once it is cleared, the count of 1
    // below belongs to the edit alone.
    stack()->clear();
    const double gainA = a->clusterGain();
    const double gainB = b->clusterGain();
    // The second argument makes the change count as the user's, so it is reported and passed on to
    // the adapter.
    tab->arrayPanel()->findProperty("Cluster_Gain")->setBoundValue(gainB - 3.0, true);
    EXPECT_NEAR(b->clusterGain(), gainB - 3.0, 1e-9);
    // Array A is not selected and must keep its gain.
    EXPECT_DOUBLE_EQ(a->clusterGain(), gainA);
    ASSERT_EQ(stack()->count(), 1);
    stack()->undo();
    EXPECT_DOUBLE_EQ(b->clusterGain(), gainB);
}

TEST_F(SpeakerAnalysisTabTest, TheHideButtonCollapsesAndExpandsTheSplSettings)
{
    QPushButton* hide = Button("hideSplButton");
    QFrame* settings = Child("splMapContainerFrame");
    EXPECT_EQ(hide->text(), ">>");
    EXPECT_FALSE(settings->isHidden());
    hide->click();
    EXPECT_EQ(hide->text(), "<<");
    EXPECT_EQ(hide->toolTip(), "Expand");
    EXPECT_TRUE(settings->isHidden());
    // Only the settings frame collapses; the colour bar beside it stays in view.
    EXPECT_FALSE(tab->colorBar()->isHidden());
    hide->click();
    EXPECT_EQ(hide->text(), ">>");
    EXPECT_EQ(hide->toolTip(), "Collapse");
    EXPECT_FALSE(settings->isHidden());
}

// Only a change the user makes shows or hides the SPL side panel; a value set by the
// model moves the live panel's switch alone. Every event also reaches the adapter.
TEST_F(SpeakerAnalysisTabTest, OnlyTheUsersSplSwitchShowsOrHidesTheSidePanel)
{
    QFrame* side = Child("splMapControlsFrame");
    BindableProperty* show = tab->liveSplPanel()->findProperty("Spl_ShowSplMap");
    // This is the way a value from the model comes in. The switch goes off but the side panel
    // stays, unlike with the user's change below.
    tab->updateBoundPropertyValue("Spl_ShowSplMap", false);
    EXPECT_FALSE(show->boundValue().toBool());
    EXPECT_FALSE(side->isHidden());

    // Turns the switch on again first, so that switching it off next is a real change.
    show->setBoundValue(true, true);
    EXPECT_FALSE(side->isHidden());
    show->setBoundValue(false, true);
    EXPECT_TRUE(side->isHidden());
    // The project setting has followed, which shows that the event reached the adapter as well as
    // the tab.
    EXPECT_FALSE(ProjectDefinition::instance()->projectSettings()->splVisible());
    // The live strip holds the switch itself, so it must stay when the side panel goes.
    EXPECT_FALSE(Child("liveSPLMapFrame")->isHidden());
    show->setBoundValue(true, true);
    EXPECT_FALSE(side->isHidden());
    EXPECT_TRUE(ProjectDefinition::instance()->projectSettings()->splVisible());
}

TEST_F(SpeakerAnalysisTabTest, LinkButtonsAreKeptInStepAndTheRightToolbarFollowsThePosition)
{
    // Changed on one toolbar as the user would. The other two have to follow, and the adapter has
    // to stop pairing the zoom of the views.
    tab->sideToolbar()->findProperty("Toolbar_LinkViews")->setBoundValue(false, true);
    for (ToolBarControl* toolbar : Toolbars())
        EXPECT_FALSE(toolbar->findProperty("Toolbar_LinkViews")->boundValue().toBool());
    EXPECT_FALSE(tab->adapter()->zoomPaired());

    tab->onToolbarPositionChanged(UiTypes::Right);
    EXPECT_FALSE(Child("rightToolbarContainerFrame")->isHidden());
    tab->onToolbarPositionChanged(UiTypes::Top);
    EXPECT_TRUE(Child("rightToolbarContainerFrame")->isHidden());
}

TEST_F(SpeakerAnalysisTabTest, ClearRestoresTheSidePanelTogglesAndToolbars)
{
    ProjectSettings* settings = ProjectDefinition::instance()->projectSettings();
    const auto a = AddArray("A");
    Select({a});
    Button("hideSplButton")->click();
    tab->liveSplPanel()->findProperty("Spl_ShowSplMap")->setBoundValue(false, true);
    tab->planToolbar()->findProperty("Toolbar_LinkViews")->setBoundValue(false, true);
    tab->planToolbar()->findProperty("Toolbar_ThrowLines")->setBoundValue(false, true);
    // The user's switch above has set this to false. Here the project's values are set directly,
    // so they differ from what the live panel shows.
    settings->setSplVisible(true);
    settings->setSplAutocalculate(false);

    tab->clear();
    EXPECT_FALSE(Child("splMapControlsFrame")->isHidden());
    EXPECT_FALSE(Child("splMapContainerFrame")->isHidden());
    EXPECT_EQ(Button("hideSplButton")->text(), ">>");
    // Both toggles come out as the project settings say and not at a fixed default: the map is on
    // because it was set to true, automatic calculation is off because it was set to false.
    EXPECT_TRUE(tab->liveSplPanel()->findProperty("Spl_ShowSplMap")->boundValue().toBool());
    EXPECT_FALSE(tab->liveSplPanel()->findProperty("Spl_AutoCalculate")->boundValue().toBool());
    for (ToolBarControl* toolbar : Toolbars())
    {
        EXPECT_TRUE(toolbar->findProperty("Toolbar_LinkViews")->boundValue().toBool());
        // The button is looked for first, as a toolbar may not have it.
        if (BindableProperty* throwLines = toolbar->findProperty("Toolbar_ThrowLines"))
        {
            EXPECT_TRUE(throwLines->boundValue().toBool());
        }
    }
    // The adapter has dropped the array, so no entity is found for its id, and the array panel is
    // disabled with nothing to edit.
    EXPECT_EQ(tab->adapter()->FirstEntity(a->id()), nullptr);
    EXPECT_FALSE(tab->arrayPanel()->findProperty("Cluster_Gain")->getWidget()->isEnabled());
}

// A failed transfer shows the warning, logs the reason and enables the button again
// only while exactly one array is selected; a document sent whole whose receipt was not
// confirmed is not called a failure to connect.
TEST_F(SpeakerAnalysisTabTest, AFailedTransferWarnsLogsAndReenablesTheButtonForOneArray)
{
    const auto a = AddArray("A");
    const auto b = AddArray("B", math::Vec3(5, 0, 0));
    const struct
    {
        bool one;
        bool sentUnconfirmed;
        const char* reason;
        const char* shown;
    } cases[] = {
        {true, false, "Connection refused", "Could not connect to Vantix Composer"},
        {false, false, "Connection refused", "Could not connect to Vantix Composer"},
        {true, true, "the document was sent (all 12800 bytes), but its receipt was not confirmed",
         "The beam data was sent to Vantix Composer, but its receipt was not confirmed"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shown);
        const bool one = c.one;
        Select(one ? std::vector<std::shared_ptr<Node>>{a} : std::vector<std::shared_ptr<Node>>{a, b});
        QString shown;
        // The warning is modal and would hold up the emit below until someone closes it. The watch
        // must therefore exist beforehand; it notes title and text and then presses OK.
        const test::ModalWatch<QMessageBox> watch([&](QMessageBox* box) {
            shown = box->windowTitle() + "|" + box->text();
            box->button(QMessageBox::Ok)->click();
        });
        // At the program's default level: what the user was warned of is in the log.
        test::LogCapture log(LogLevel::Error);
        // Disabled by hand, as it would be during a transfer, so an enabled button afterwards can
        // be put down to the handler.
        Button("buttonSendToVTX")->setEnabled(false);
        // Emitting the signal directly plays each failure through without a connection.
        emit tab->adapter()->vtxTransferCompleted(false, c.reason, c.sentUnconfirmed);
        EXPECT_EQ(shown, QString("WARNING|") + c.shown);
        // The reason goes into the log only; the message box text checked above does not contain
        // it.
        EXPECT_TRUE(log.contains(std::string(c.shown) + ". Reason: " + c.reason));
        // With two arrays selected the button stays disabled, because sending needs exactly one.
        EXPECT_EQ(Button("buttonSendToVTX")->isEnabled(), one);
    }
}

TEST_F(SpeakerAnalysisTabTest, ThemeStylesTheLiveStripAndTheHideButton)
{
    tab->onAppThemeChanged(UiTypes::Night);
    EXPECT_EQ(Child<QFrame>("splitterHorizSpeaker")->styleSheet(),
              "QSplitter::handle { background-color: #000000; border: none; }");
    const QString live = Child("liveSPLMapFrame")->styleSheet();
    // Only the beginning is compared, up to the hover rule, so changes to the colours after it do
    // not affect this check.
    EXPECT_TRUE(live.startsWith("QFrame { background-color: #242424; } QPushButton { background-color: #3b3b3b; "
                                "border-radius: 12px; color: #F8F8F8; }QPushButton:hover {"))
        << live.toStdString();
    EXPECT_EQ(Child("splMapContainerFrame")->styleSheet(), "QFrame { background-color: #141414; border: none; }");
    EXPECT_TRUE(Button("hideSplButton")->styleSheet().contains("outline: 1px solid #FFFFFF;"));
    EXPECT_EQ(tab->splPanel()->currentTheme(), UiTypes::Night);
    EXPECT_EQ(tab->liveSplPanel()->currentTheme(), UiTypes::Night);
    // Going back to the light theme shows that the sheet is replaced on each change and not just
    // set once.
    tab->onAppThemeChanged(UiTypes::Day);
    EXPECT_EQ(Child("splMapContainerFrame")->styleSheet(), "QFrame { background-color: #F8F8F8; border: none; }");
}

} // namespace

namespace {

// A container gone before the deferred jobs run: the placement's failure is logged inside
// the timer's handler, the toolbars before it are placed and nothing leaves the event loop.
TEST_F(SpeakerAnalysisTabTest, AFailedToolbarPlacementIsLoggedInsideTheTimer)
{
    tab.reset();
    // The capture starts before the tab is built. There is no Settle after construction, so the
    // deferred placement is still waiting when the container is deleted.
    test::LogCapture log;
    tab = std::make_unique<SpeakerAnalysisTab>();
    // Deleting a child also takes it out of its parent's list, so a later search by name finds
    // nothing.
    delete tab->findChild<QFrame*>("rightToolbarContainerFrame");
    Settle();
    EXPECT_TRUE(log.contains("Expected resource not created or set properly"));
    // The side toolbar is placed before the right one, so it sits in its container despite the
    // failure.
    EXPECT_EQ(tab->sideToolbar()->getWidget()->parentWidget(), Child("sideToolbarContainerFrame"));
}

} // namespace
