// The main window started with the toolbars docked at the right, as "Settings.xml" asks
// (the setting has no switch in the window): on the venue tab and on the speakers tab
// the strip at the right edge shows the add, undo, redo and delete buttons, each whole
// inside the strip and the window, at the window's least size and larger, and the
// toolbar above the plan view shows none of them. Screenshots are kept
// (HALVARD_SCREENSHOT_DIR).
#include "MainWindowFixture.h"

#include "src/data/Settings/AppSettings.h"
#include "src/views/GridControl/PropertyFieldId.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTab.h"
#include "src/views/Tabs/Venue/VenueTab.h"

#include <QFrame>

#include <gtest/gtest.h>

namespace orvale {
namespace {

using gl_test::WindowPicture;

// Runs the window with a process-wide setting changed. The setting is in place before the window
// starts, because the tests have no switch to change it afterwards, and is put back when each test
// ends.
class ToolbarPositionGlTest : public gl_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        writeSettings("<Settings>\n"
                      "    <UI>\n"
                      "        <ToolbarPosition>Right</ToolbarPosition>\n"
                      "        <Theme>Day</Theme>\n"
                      "    </UI>\n"
                      "</Settings>\n");
        AppSettings::Instance()->Load();
        // Stops here if the file did not take effect; otherwise the test would measure a window
        // with another toolbar layout.
        ASSERT_EQ(AppSettings::Instance()->GetUiSettings()->getToolbarPosition(), UiTypes::Right);
        // A fatal failure inside StartWindow returns only from StartWindow; the wrapper makes
        // SetUp return as well, so the test body does not run without a window.
        ASSERT_NO_FATAL_FAILURE(StartWindow(QString(), QSize(1366, 768)));
    }

    void TearDown() override
    {
        // The settings object outlives the test, so Right would carry over to later tests in this
        // process. GoogleTest calls TearDown even after a fatal failure in SetUp.
        AppSettings::Instance()->GetUiSettings()->setToolbarPosition(UiTypes::Top);
        MainWindowFixture::TearDown();
    }
};

TEST_F(ToolbarPositionGlTest, BothTabsShowTheirButtonsInTheRightStrip)
{
    struct Tab
    {
        const char* button;
        QWidget* page;
        // Start of the toolbars' object names: "Venue" gives "VenueRightToolBar" and
        // "VenuePlanViewToolBar".
        const char* toolbarPrefix;
    };
    const Tab tabs[] = {{"buttonVenueTab", window->venueTab(), "Venue"},
                        {"buttonSpeakerTab", window->speakerTab(), "Speaker"}};
    const PropertyFieldId::FieldId buttons[] = {PropertyFieldId::Toolbar_AddEntity, PropertyFieldId::Toolbar_Undo,
                                                PropertyFieldId::Toolbar_Redo,
                                                PropertyFieldId::Toolbar_DeleteEntity};
    for (const QSize size : {QSize(1366, 768), QSize(1600, 900), QSize(1920, 1080)})
    {
        window->resize(size);
        gl_test::Settle();
        for (const Tab& tab : tabs)
        {
            SCOPED_TRACE(testing::Message() << tab.toolbarPrefix << " tab, window " << size.width() << " x "
                                            << size.height());
            ChooseTab(tab.button);
            // A window held at another size would make the checks below speak for the wrong case.
            ASSERT_EQ(window->size(), size);
            // Saved ahead of the layout checks, so a failing case still leaves its picture, for
            // example toolbar_right_venue_1366x768.
            gl_test::SaveScreenshot(WindowPicture(*window), QStringLiteral("toolbar_right_%1_%2x%3")
                                                                .arg(QString::fromLatin1(tab.toolbarPrefix).toLower())
                                                                .arg(size.width())
                                                                .arg(size.height()));
            // Both pages use this same object name, so the search starts at the tab's page; from
            // the window it could find the other tab's strip.
            auto* strip = tab.page->findChild<QFrame*>(QStringLiteral("rightToolbarContainerFrame"));
            auto* right = tab.page->findChild<QWidget*>(QString::fromLatin1(tab.toolbarPrefix) + "RightToolBar");
            auto* plan = tab.page->findChild<QWidget*>(QString::fromLatin1(tab.toolbarPrefix) + "PlanViewToolBar");
            ASSERT_NE(strip, nullptr);
            ASSERT_NE(right, nullptr);
            ASSERT_NE(plan, nullptr);
            ASSERT_TRUE(strip->isVisible());
            // Strip and buttons have different parents; mapping both to window coordinates makes
            // their rectangles comparable.
            const QRect stripArea(strip->mapTo(window.get(), QPoint()), strip->size());
            EXPECT_TRUE(window->rect().contains(stripArea)) << "strip at x " << stripArea.x() << ", "
                                                            << stripArea.width() << " wide";
            for (const PropertyFieldId::FieldId id : buttons)
            {
                const QString name = PropertyFieldId::ItemString(id);
                SCOPED_TRACE(name.toStdString());
                auto* button = right->findChild<QWidget*>(name);
                ASSERT_NE(button, nullptr);
                EXPECT_TRUE(button->isVisible());
                const QRect area(button->mapTo(window.get(), QPoint()), button->size());
                // A widget can count as visible while having no width or height.
                EXPECT_FALSE(area.isEmpty());
                // Edges may touch: a strip at x 1300, 66 wide, covers 1300 to 1365, so a button at
                // 1301 fits when 65 wide and fails at 66.
                EXPECT_TRUE(stripArea.contains(area))
                    << "button at x " << area.x() << ", " << area.width() << " wide; strip at x " << stripArea.x()
                    << ", " << stripArea.width() << " wide";
                auto* above = plan->findChild<QWidget*>(name);
                // The plan toolbar keeps its own button under the same name; it must exist and be
                // hidden, so a renamed button cannot pass as a hidden one.
                ASSERT_NE(above, nullptr);
                EXPECT_FALSE(above->isVisible());
            }
        }
    }
}

} // namespace
} // namespace orvale
