#pragma once

// The whole main window on the display, for the GL tests that drive it as a user does:
// the venue a test builds is saved as a file and opened the way start-up opens one, in a
// main window shown at 1600 x 960 pixels and made the active window.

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
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>
#include <string>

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
        MainWindow::choosers().saveQuestion = [] { return QMessageBox::Discard; };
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

    // The venue built so far saved as the file, the document emptied, and the file opened
    // in a new main window, shown, active and settled, with nothing to undo.
    void OpenInMainWindow(const QString& file)
    {
        ASSERT_TRUE(document()->Save(file));
        project_test::ResetDocument();
        AppThemeAdapter::instance()->configure(qApp);
        window = std::make_unique<MainWindow>(nullptr);
        ASSERT_TRUE(window->loadFile(file));
        AppThemeAdapter::instance()->handleThemeChanged();
        ToolbarPositionAdapter::instance()->handlePositionChanged();
        window->resize(1600, 960);
        ASSERT_TRUE(test::ShowExposed(*window, 5000));
        QApplication::setActiveWindow(window.get());
        Settle();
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
