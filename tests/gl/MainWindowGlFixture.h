#pragma once

// Test fixture of the whole main window shown on the display: the sample catalogue, the
// start-up locale and default settings, the application style sheet, and warnings kept
// instead of shown. The project of a floor and a three-module, dual-beam array is
// written as a file and opened in a shown window the way start-up opens one.

#include "GlTestWidget.h"
#include "data/Nodes/ArrayNodesTestSupport.h"
#include "data/Nodes/SampleCatalogueSupport.h"
#include "support/ProjectFixture.h"
#include "support/UiTestFixture.h"

#include "src/data/Nodes/BeamSpeakerClusterNode.h"
#include "src/data/Nodes/QuadNode.h"
#include "src/views/Adapters/AppThemeAdapter.h"
#include "src/views/Adapters/ToolbarPositionAdapter.h"
#include "src/views/Dashboard/SettingsPage.h"
#include "src/views/MainWindow.h"
#include "src/views/TabToolBarWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace orvale::gl_test {

class MainWindowGlFixture : public project_test::ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        ASSERT_TRUE(nodes_test::LoadSampleCatalogue());
        test::UseStartupLocaleAndDefaultSettings();
        m_font = QApplication::font();
        MainWindow::choosers().warning = [this](const QString& text, const QString&) { warnings << text; };
        AppThemeAdapter::instance()->configure(qApp);
    }

    void TearDown() override
    {
        CloseWindow();
        MainWindow::choosers() = MainWindow::Choosers();
        AppThemeAdapter::instance()->unconfigure();
        qApp->setStyleSheet(QString());
        QApplication::setFont(m_font);
        ProjectFixture::TearDown();
    }

    // The floor (12 m by 8 m, ear height 1.2 m) and the array "Array" at (-2, 1.234, 4)
    // saved as the file; the document is empty afterwards.
    void WriteProject(const QString& file)
    {
        root()->AddChild(std::make_shared<QuadNode>("Floor", math::Vec3(0, 4, 0), math::Vec3(12, 4, 0),
                                                    math::Vec3(12, -4, 0), math::Vec3(0, -4, 0), QColor("#336699"),
                                                    1.2, 0.0));
        auto array = nodes_test::NewArray("Array", 3);
        array->setNumBeams(2);
        array->setTransform(math::Mat4::Translation(math::Vec3(-2, 1.234, 4)) * array->transform());
        root()->AddChild(array);
        ASSERT_TRUE(document()->Save(file));
        project_test::ResetDocument();
    }

    // A new window, shown and active, holding the project of the file.
    void OpenWindow(const QString& file)
    {
        CloseWindow();
        window = std::make_unique<MainWindow>(nullptr);
        ASSERT_TRUE(window->loadFile(file));
        AppThemeAdapter::instance()->handleThemeChanged();
        ToolbarPositionAdapter::instance()->handlePositionChanged();
        window->resize(1600, 960);
        ASSERT_TRUE(test::ShowExposed(*window, 5000));
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_EQ(QApplication::activeWindow(), window.get());
        Settle();
    }

    void CloseWindow()
    {
        if (!window)
            return;
        window->settingsPage()->hide();
        window->hide();
        window.reset();
    }

    // The tab clicked on the tab bar.
    void ChooseTab(const char* tabButton) const
    {
        auto* button = window->tabBar()->getWidget()->findChild<QAbstractButton*>(QString::fromLatin1(tabButton));
        ASSERT_NE(button, nullptr) << tabButton;
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
    }

    std::unique_ptr<MainWindow> window;
    QStringList warnings;

private:
    QFont m_font;
};

} // namespace orvale::gl_test
