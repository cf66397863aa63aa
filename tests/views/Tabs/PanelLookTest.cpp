// The property panels of the editing tabs in both themes under the application style
// sheet, at the sizes their tabs give them: every text fits its label and every shown
// widget lies inside the panel. With HALVARD_SCREENSHOT_DIR set, each look is also saved
// there as a PNG for a look by eye.
#include "support/UiTestFixture.h"

#include "src/views/Adapters/AppThemeAdapter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/Tabs/Speaker/BeamSpeakerPropertiesControl.h"
#include "src/views/Tabs/Speaker/SplLiveMapControls.h"
#include "src/views/Tabs/Venue/SurfacePropertiesControl.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace orvale;

namespace {

// The fixture styles the whole application before a test and puts it back afterwards. Each test
// makes a fresh panel and gives it to Look with a fill callback, and Look lends the panel's widget
// to a temporary window, measures it there and hands it back.
class PanelLookTest : public test::UiTestFixture
{
protected:
    void SetUp() override
    {
        UiTestFixture::SetUp();
        // Read before configure, so TearDown can restore the font that was in force, whatever the
        // theme set-up does to the application's font.
        m_font = QApplication::font();
        AppThemeAdapter::instance()->configure(qApp);
    }

    void TearDown() override
    {
        // Style sheet and font belong to the one QApplication, so without these resets they would
        // carry over into later tests of the same process.
        AppThemeAdapter::instance()->unconfigure();
        qApp->setStyleSheet(QString());
        QApplication::setFont(m_font);
        UiTestFixture::TearDown();
    }

    // Shows the panel in a window of the size given, in the theme, and checks its look.
    void Look(BoundPropertiesGrid& panel, const QSize& size, UiTypes::UiTheme theme, const QString& name,
              const std::function<void()>& fill)
    {
        SCOPED_TRACE(name.toStdString());
        ui()->setTheme(theme);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // Without margins the panel gets the full size asked for; the style's default margins
        // would make it smaller than in its tab.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(panel.getWidget());
        panel.onAppThemeChanged(theme);
        // Filling comes before the resize and show, so the layout is measured with rows already
        // shown or hidden by the values.
        fill();
        window.resize(size);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();

        // In the window's own coordinates, starting at 0, 0. For a 502 x 640 window the last pixel
        // inside is 501, 639, so a widget at x 480 with width 30 would reach 509 and fail.
        const QRect inside = window.rect();
        for (QWidget* w : window.findChildren<QWidget*>()) {
            if (!w->isVisible())
                continue;
            // A widget's own position is relative to its parent, so nested widgets are mapped to
            // the window before the comparison.
            const QRect placed(w->mapTo(&window, QPoint(0, 0)), w->size());
            EXPECT_TRUE(inside.contains(placed)) << w->objectName().toStdString() << " at " << placed.x() << ", "
                                                 << placed.y() << " size " << placed.width() << " x "
                                                 << placed.height();
            // Blank labels that merely hold space are skipped.
            if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().trimmed().isEmpty()) {
                // Measured with the label's own font metrics, so a font set by the style sheet
                // counts.
                EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                    << label->text().toStdString();
            }
        }

        const QString folder = qEnvironmentVariable("HALVARD_SCREENSHOT_DIR");
        // With the variable unset the name is empty and no picture is taken. mkpath also succeeds
        // when the folder already exists.
        if (!folder.isEmpty() && QDir().mkpath(folder)) {
            // Lets the switches finish sliding to their values before the picture.
            QTest::qWait(500);
            window.grab().save(folder + "/" + name + (theme == UiTypes::Day ? "_light" : "_dark") + ".png");
        }
        // A QWidget deletes its children, so the panel's widget must leave the window before the
        // window goes out of scope; otherwise the panel would be left with a deleted widget.
        layout->removeWidget(panel.getWidget());
        panel.getWidget()->setParent(nullptr);
    }

private:
    QFont m_font;
};

const UiTypes::UiTheme kThemes[] = {UiTypes::Day, UiTypes::Night};
constexpr double kPi = 3.14159265358979323846;

} // namespace

TEST_F(PanelLookTest, SurfacePanel)
{
    for (UiTypes::UiTheme theme : kThemes) {
        SurfacePropertiesControl panel;
        Look(panel, QSize(502, 640), theme, "SurfacePropertiesControl", [&] {
            // The rotation is given in radians: kPi / 6 is 30 degrees.
            const std::pair<const char*, double> values[] = {
                {"Quad_P0X", -12.5},      {"Quad_P0Y", 3.0},        {"Quad_P0Z", 0.0},         {"Quad_FrontWidth", 20.0},
                {"Quad_BackWidth", 24.0}, {"Quad_BackDepth", 30.0}, {"Quad_BackHeight", 4.5},  {"Quad_Rotation", kPi / 6},
                {"Quad_P1X", 0.0},        {"Quad_P1Y", 10.0},       {"Quad_P1Z", 0.0},         {"Quad_P2X", 30.0},
                {"Quad_P2Y", 12.0},       {"Quad_P2Z", 4.5},        {"Quad_P3X", 30.0},        {"Quad_P3Y", -12.0},
                {"Quad_P3Z", 4.5},        {"Quad_P4X", 0.0},        {"Quad_P4Y", -10.0},       {"Quad_P4Z", 0.0},
                {"Quad_ListenerHeight", 1.2}};
            for (const auto& [field, value] : values)
                panel.updateBoundPropertyValue(field, value);
        });
    }
}

TEST_F(PanelLookTest, ArrayPanelSingleAndDual)
{
    for (UiTypes::UiTheme theme : kThemes)
        for (bool dual : {false, true}) {
            BeamSpeakerPropertiesControl panel;
            // The name tells single from dual and Look adds the theme, so the four runs save four
            // different pictures.
            Look(panel, QSize(478, 825), theme, dual ? "BeamSpeakerPropertiesControl_dual" : "BeamSpeakerPropertiesControl",
                 [&] {
                     panel.updateBoundPropertyValue("Beam_Modules", "3");
                     // The beam count goes in before the algorithms, since going dual shows all of
                     // beam 2's shape rows and the algorithm then decides which of them stay.
                     panel.updateBoundPropertyValue("Beam_Beams", dual ? "Dual (Dante)" : "Single");
                     panel.updateBoundPropertyValue("Beam_Manual1", "Flat Floor");
                     panel.updateBoundPropertyValue("Beam_Manual2", "Steer / Spread");
                     panel.updateBoundPropertyValue("Beam_BeamSelection", dual);
                     const std::pair<const char*, double> values[] = {
                         {"Beam_PosX", -512.5},       {"Beam_PosY", 3.0},          {"Beam_TopPosition", 8.25},
                         {"Beam_CenterPosition", 6.5}, {"Beam_BottomPosition", 4.75}, {"Beam_PitchPosition", -0.1},
                         {"Beam_YawPosition", -kPi / 2}, {"Cluster_Gain", -12.0},   {"Cluster_Delay", 1250.125},
                         {"Beam_MainGain1", -3.0},     {"Beam_TopRearAngle1", 0.05}, {"Beam_TopRearDistance1", 25.0},
                         {"Beam_BottomFrontAngle1", -0.3}, {"Beam_BottomFrontDistance1", 4.0},
                         {"Beam_SteeringAngle1", 0.1}, {"Beam_MainGain2", 1.5},     {"Beam_TopRearDistance2", 40.0},
                         {"Beam_BottomFrontDistance2", 12.0}, {"Beam_SpreadingAngle2", 0.2}};
                     for (const auto& [field, value] : values)
                         panel.updateBoundPropertyValue(field, value);
                     panel.updateBoundPropertyValue("Beam_Comments", "Balcony fill, rear");
                 });
        }
}

TEST_F(PanelLookTest, LiveSplMapStrip)
{
    for (UiTypes::UiTheme theme : kThemes) {
        SplLiveMapControls panel;
        // At 38 pixels high, a control in the strip that needs more height than this fails the
        // containment check.
        Look(panel, QSize(900, 38), theme, "SplLiveMapControls", [&] { panel.updateCalcEngineStatus(true); });
    }
}
