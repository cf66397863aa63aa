#pragma once

// Fixture of the OpenGL tests that run the whole main window: a temporary home with the
// sample catalogue, the start-up locale and default settings; the window built as
// start-up builds it (the window registers its listeners, a project file is opened when
// one is named, then every listener is told the theme and the toolbar position once) and
// shown; afterwards the window's choosers, the theme connection, the style sheet and the
// application font as they were.
#include "GlTestWidget.h"
#include "data/Nodes/SampleCatalogueSupport.h"
#include "support/ProjectFixture.h"
#include "support/UiTestFixture.h"

#include "src/views/Adapters/AppThemeAdapter.h"
#include "src/views/Adapters/ToolbarPositionAdapter.h"
#include "src/views/Dashboard/SettingsPage.h"
#include "src/views/MainWindow.h"
#include "src/views/TabToolBarWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

#include <memory>

namespace orvale::gl_test {

class MainWindowFixture : public project_test::ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        ASSERT_TRUE(nodes_test::LoadSampleCatalogue());
        test::UseStartupLocaleAndDefaultSettings();
        m_font = QApplication::font();
    }

    void TearDown() override
    {
        if (window) {
            window->settingsPage()->hide();
            window->hide();
            window.reset();
        }
        MainWindow::choosers() = MainWindow::Choosers();
        AppThemeAdapter::instance()->unconfigure();
        qApp->setStyleSheet(QString());
        QApplication::setFont(m_font);
        ProjectFixture::TearDown();
    }

    // Builds the window, opens the file when one is named, and shows the window at the
    // size given (call with ASSERT_NO_FATAL_FAILURE).
    void StartWindow(const QString& file, const QSize& size)
    {
        AppThemeAdapter::instance()->configure(qApp);
        window = std::make_unique<MainWindow>(nullptr);
        if (!file.isEmpty()) {
            ASSERT_TRUE(window->loadFile(file));
        }
        AppThemeAdapter::instance()->handleThemeChanged();
        ToolbarPositionAdapter::instance()->handlePositionChanged();
        window->resize(size);
        ASSERT_TRUE(test::ShowExposed(*window, 5000));
        QApplication::setActiveWindow(window.get());
        Settle();
    }

    // The tab chosen on the tab bar.
    void ChooseTab(const char* tabButton) const
    {
        auto* button = window->tabBar()->getWidget()->findChild<QAbstractButton*>(QString::fromLatin1(tabButton));
        ASSERT_NE(button, nullptr) << tabButton;
        button->click();
        Settle();
    }

    std::unique_ptr<MainWindow> window;

private:
    QFont m_font;
};

} // namespace orvale::gl_test
