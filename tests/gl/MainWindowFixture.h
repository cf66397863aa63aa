#pragma once

// Fixture of the OpenGL tests that run the whole main window: a temporary home with the
// sample catalogue, the start-up locale and default settings; the window built as
// start-up builds it (the window registers its listeners, a project file is opened when
// one is named, then every listener is told the theme and the toolbar position once) and
// shown; afterwards the window's choosers, the theme connection, the style sheet and the
// application font as they were.
#include "GlTestWidget.h"
#include "data/Nodes/ArrayNodesTestSupport.h"
#include "data/Nodes/SampleCatalogueSupport.h"
#include "support/ProjectFixture.h"
#include "support/UiTestFixture.h"

#include "src/data/Commands/CommandProcessor.h"
#include "src/data/Nodes/BeamSpeakerClusterNode.h"
#include "src/data/Nodes/QuadNode.h"
#include "src/views/Adapters/AppThemeAdapter.h"
#include "src/views/Adapters/ToolbarPositionAdapter.h"
#include "src/views/Dashboard/SettingsPage.h"
#include "src/views/MainWindow.h"
#include "src/views/TabToolBarWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>
#include <string>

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
        ASSERT_TRUE(test::ShowExposed(*window));
        QApplication::setActiveWindow(window.get());
        Settle();
    }

    // The venue built so far saved as the file, the document emptied, and the file opened
    // in a new main window of 1600 x 960 pixels, shown, active and settled, with nothing
    // to undo (call with ASSERT_NO_FATAL_FAILURE).
    void OpenInMainWindow(const QString& file)
    {
        ASSERT_TRUE(document()->Save(file));
        project_test::ResetDocument();
        ASSERT_NO_FATAL_FAILURE(StartWindow(file, QSize(1600, 960)));
        ASSERT_FALSE(document()->fileModified());
        ASSERT_EQ(stack()->count(), 0);
    }

    // A 12 m by 8 m floor named "Floor" on the ground, added to the venue.
    std::shared_ptr<QuadNode> AddFloor() const
    {
        using math::Vec3;
        auto floor = std::make_shared<QuadNode>("Floor", Vec3(0, 4, 0), Vec3(12, 4, 0), Vec3(12, -4, 0),
                                                Vec3(0, -4, 0), QColor("#336699"), 1.2, 0.0);
        root()->AddChild(floor);
        return floor;
    }

    // An array named "Array" of that many modules, its top at the point, added to the venue.
    std::shared_ptr<BeamSpeakerClusterNode> AddArray(int modules, const math::Vec3& at) const
    {
        auto array = nodes_test::NewArray("Array", modules);
        array->setTransform(math::Mat4::Translation(at) * array->transform());
        root()->AddChild(array);
        return array;
    }

    static QUndoStack* stack() { return CommandProcessor::Instance()->GetUndoStack(); }

    // The top-level item of that name.
    std::shared_ptr<Node> Loaded(const std::string& name) const
    {
        for (const auto& child : root()->children())
            if (child->name() == name)
                return child;
        return {};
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
