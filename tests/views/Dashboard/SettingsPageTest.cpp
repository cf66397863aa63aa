// The settings dialog and the start page hosting the two settings panels: the venue field
// takes the focus when shown, Return does not close the dialog, Escape and "Close" do.
#include "src/views/Dashboard/ApplicationSettingsControl.h"
#include "src/views/Dashboard/Dashboard.h"
#include "src/views/Dashboard/ProjectPreferencesControl.h"
#include "src/views/Dashboard/SettingsPage.h"
#include "src/views/GridControl/BindableProperty.h"
#include "support/UiTestFixture.h"

#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvale;

namespace {

// Shows the settings dialog and the start page as real windows and checks focus, keys, theme
// colours and where the panels sit. Both windows hand out their project panel through
// getProjectControl, so one pair of helpers finds the venue field and tests its focus for either.
// Focus is polled after activateWindow, because the window system grants activation later.
constexpr int kWaitMs = 2000;

using SettingsPageTest = test::UiTestFixture;

QWidget* venueField(BoundPropertiesGrid* grid)
{
    return grid->findProperty("ProjectVenue")->getWidget();
}

// The focus may sit on the field or on a child inside it, so both count. focusWidget is null while
// no widget of the application has the focus, which reads as false.
bool hasFocusWithin(QWidget* widget)
{
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && (focus == widget || widget->isAncestorOf(focus));
}

TEST_F(SettingsPageTest, DialogKeysAndFocus)
{
    SettingsPage page(nullptr);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, kWaitMs));
    page.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return hasFocusWithin(venueField(page.getProjectControl())); }, kWaitMs));
    EXPECT_EQ(page.size(), QSize(950, 650));

    for (auto key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
        QTest::keyClick(&page, key);
    EXPECT_TRUE(page.isVisible());
    QTest::keyClick(&page, Qt::Key_Escape);
    EXPECT_FALSE(page.isVisible());

    // Escape has just hidden the dialog, so it is shown again to give the button something to
    // close.
    page.show();
    auto* close = page.findChild<QPushButton*>("buttonOk");
    ASSERT_NE(close, nullptr);
    close->click();
    EXPECT_FALSE(page.isVisible());
}

TEST_F(SettingsPageTest, BothHalvesFollowTheTheme)
{
    SettingsPage page(nullptr);
    // Night runs before Day, so whichever theme the page starts with, at least one step has to
    // change the colours.
    for (auto [theme, colour] : {std::pair{UiTypes::Night, "#000000"}, std::pair{UiTypes::Day, "#FFFFFF"}})
    {
        page.onAppThemeChanged(theme);
        for (const char* frame : {"appSettingsFrame", "projectPreferencesFrame"})
            EXPECT_TRUE(page.findChild<QFrame*>(frame)->styleSheet().contains(colour)) << frame;
    }
}

TEST_F(SettingsPageTest, DashboardHostsBothPanelsAndFocusesVenue)
{
    Dashboard page;
    ASSERT_NE(page.getAppControl(), nullptr);
    ASSERT_NE(page.getProjectControl(), nullptr);
    EXPECT_TRUE(page.findChild<QFrame*>("projPrefFrame")->isAncestorOf(page.getProjectControl()->getWidget()));
    EXPECT_TRUE(page.findChild<QFrame*>("appSettingsFrame")->isAncestorOf(page.getAppControl()->getWidget()));

    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, kWaitMs));
    page.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return hasFocusWithin(venueField(page.getProjectControl())); }, kWaitMs));
}

} // namespace
