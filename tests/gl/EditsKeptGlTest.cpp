// The whole main window shown with a saved project of a floor and a three-module array,
// used with the mouse and the keyboard as a user uses it. A name typed into the item
// list of the venue or the speakers tab, without Return, reaches the project before
// every command that saves it or asks whether to. An array's position typed in metres
// stays the same number, bit for bit, through switches of the measurement units and a
// following edit of another field. Screenshots are kept (HALVARD_SCREENSHOT_DIR).
#include "MainWindowFixture.h"

#include "src/data/Nodes/BeamSpeakerClusterNode.h"
#include "src/data/Nodes/QuadNode.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/Dashboard/ApplicationSettingsControl.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/BoundPropertiesGrid.h"
#include "src/views/MainWindow.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"
#include "src/views/Tabs/Speaker/BeamSpeakerPropertiesControl.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTab.h"
#include "src/views/Tabs/Venue/VenueTab.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>

namespace orvale {
namespace {

using gl_test::Settle;
using gl_test::WindowPicture;
using math::Vec3;

class EditsKeptGlTest : public gl_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        MainWindow::Choosers& choosers = MainWindow::choosers();
        choosers.warning = [this](const QString& text, const QString&) { warnings << text; };
        choosers.saveQuestion = [this] {
            ++questions;
            return QMessageBox::Cancel;
        };
        choosers.projectFile = [this](const QString&, const QString&, const QString&, const QString&, int) {
            return nextFile;
        };
        choosers.folder = [this](const QString&, const QString&) { return path("export"); };
        ASSERT_TRUE(QDir().mkpath(path("export")));
        file = path("project.at");

        // The floor and the array, saved as the project every case opens anew.
        AddFloor();
        AddArray(3, Vec3(-2, 1.234, 4));
        ASSERT_TRUE(document()->Save(path("template.at")));
        project_test::ResetDocument();
    }

    // A new window, shown and active, holding the project as saved at first, on the tab.
    void OpenOnTab(const char* tabButton)
    {
        if (window) {
            window->hide();
            window.reset();
        }
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(path("template.at"), file));
        ASSERT_NO_FATAL_FAILURE(StartWindow(file, QSize(1600, 960)));
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_EQ(QApplication::activeWindow(), window.get());
        ChooseTab(tabButton);
        ASSERT_FALSE(document()->fileModified());
        questions = 0;
    }

    // The name of the project's first surface or array; "(none)" when there is none.
    static std::string NameOf(const char* type)
    {
        const std::shared_ptr<Node> node = type == std::string("array")
                                               ? std::shared_ptr<Node>(project_test::First<BeamSpeakerClusterNode>())
                                               : project_test::First<QuadNode>();
        return node ? node->name() : std::string("(none)");
    }

    // The first row's name cell of the list: the point the mouse aims at.
    static QPoint NameCell(EntitySelectionControl* list)
    {
        return list->visualRect(list->model()->index(0, 1)).center();
    }

    // A double-click on the first row's name and the name typed, without Return.
    static void TypeName(EntitySelectionControl* list, const char* typed)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, NameCell(list));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, NameCell(list));
        Settle();
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->parentWidget(), list->viewport());
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, typed);
    }

    // A click into a number field of the array panel, then the number typed and Return
    // (nothing typed: the click alone).
    void TypeNumber(const char* name, const char* typed) const
    {
        BindableProperty* property = window->speakerTab()->arrayPanel()->findProperty(name);
        ASSERT_NE(property, nullptr) << name;
        auto* edit = property->getWidget()->findChild<QLineEdit*>(QString::fromLatin1(name) + "Edit");
        ASSERT_NE(edit, nullptr) << name;
        QTest::mouseClick(edit, Qt::LeftButton);
        Settle();
        ASSERT_TRUE(edit->hasFocus()) << name;
        if (*typed == '\0')
            return;
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        Settle();
    }

    QString FieldText(const char* name) const
    {
        BindableProperty* property = window->speakerTab()->arrayPanel()->findProperty(name);
        auto* edit = property->getWidget()->findChild<QLineEdit*>(QString::fromLatin1(name) + "Edit");
        return edit->text();
    }

    // The settings dialog opened, the measurement units switched as clicked, the dialog
    // closed.
    void SwitchUnits() const
    {
        window->openSettingsDialog();
        Settle();
        BindableProperty* property = window->settingsPage()->getAppControl()->findProperty("MeasurementUnits");
        ASSERT_NE(property, nullptr);
        auto* button = qobject_cast<QAbstractButton*>(property->getWidget());
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
        window->settingsPage()->hide();
        QApplication::setActiveWindow(window.get());
        Settle();
    }

    static QUndoStack* stack() { return CommandProcessor::Instance()->GetUndoStack(); }

    QString file;
    QString nextFile;
    int questions = 0;
    QStringList warnings;
};

void Keys(const QKeySequence& keys)
{
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keySequence(focused, keys);
}

// Venue or speakers tab: the surface's or the array's name double-clicked in the list, a
// new name typed without Return, then a command. Save and Save As write the new name (the
// saved file holds it, the title is clean); the export takes it into the project, which it
// leaves unsaved; every command that asks first (answered Cancel) asks, because the
// project holds the new name.
TEST_F(EditsKeptGlTest, ANameTypedInTheListReachesTheProjectBeforeEveryCommand)
{
    struct Tab
    {
        const char* button;
        const char* type;
        const char* typed;
    };
    struct Command
    {
        const char* what;
        std::function<void(MainWindow&)> run;
        bool saves;
    };
    const auto action = [](const char* name) {
        return [name](MainWindow& w) { w.findChild<QAction*>(name)->trigger(); };
    };
    const Command commands[] = {
        {"Ctrl+S", [](MainWindow&) { Keys(QKeySequence::Save); }, true},
        {"Save As", action("actionSaveAs"), true},
        {"Meta+E export", [](MainWindow&) { Keys(QKeySequence(Qt::META | Qt::Key_E)); }, false},
        {"Ctrl+W", [](MainWindow&) { Keys(QKeySequence::Close); }, false},
        {"the window's close button", [](MainWindow& w) { w.close(); }, false},
        {"Exit", action("actionExit"), false},
        {"Ctrl+N", [](MainWindow&) { Keys(QKeySequence::New); }, false},
        {"Ctrl+O", [](MainWindow&) { Keys(QKeySequence::Open); }, false},
        {"a recent project",
         [](MainWindow& w) {
             for (QAction* entry : w.findChild<QMenu*>("menuDropDown")->actions())
                 if (!entry->data().toString().isEmpty()) {
                     entry->trigger();
                     return;
                 }
             ADD_FAILURE() << "no recent project";
         },
         false},
    };
    for (const Tab& tab : {Tab{"buttonVenueTab", "surface", "Stage floor"}, Tab{"buttonSpeakerTab", "array", "Left hang"}}) {
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(tab.type) + ", " + command.what);
            OpenOnTab(tab.button);
            if (HasFatalFailure())
                return;
            EntitySelectionControl* list = tab.type == std::string("array") ? window->speakerTab()->entityList()
                                                                             : window->venueTab()->entityList();
            const std::string before = NameOf(tab.type);
            TypeName(list, tab.typed);
            if (HasFatalFailure())
                return;
            ASSERT_EQ(NameOf(tab.type), before);
            if (command.what == std::string("Ctrl+S")) {
                Settle();
                gl_test::SaveScreenshot(WindowPicture(*window), QString("list_rename_%1_typed").arg(tab.type));
            }
            nextFile = path("renamed.at");
            command.run(*window);
            Settle();
            EXPECT_EQ(NameOf(tab.type), tab.typed);
            if (command.what == std::string("Ctrl+S"))
                gl_test::SaveScreenshot(WindowPicture(*window), QString("list_rename_%1_saved").arg(tab.type));
            if (command.saves) {
                EXPECT_EQ(questions, 0);
                EXPECT_FALSE(document()->fileModified());
                const QString saved = document()->fileName();
                EXPECT_EQ(saved, command.what == std::string("Save As") ? nextFile : file);
                EXPECT_EQ(window->windowTitle(), QFileInfo(saved).completeBaseName() + " - Halvard");
                ASSERT_TRUE(window->loadFile(saved));
                EXPECT_EQ(NameOf(tab.type), tab.typed);
            } else if (command.what == std::string("Meta+E export")) {
                EXPECT_EQ(questions, 0);
                EXPECT_TRUE(document()->fileModified());
            } else {
                EXPECT_EQ(questions, 1);
                EXPECT_TRUE(document()->fileModified());
                EXPECT_TRUE(window->isVisible());
            }
        }
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("; ").toStdString();
}

// Speakers tab: 15 typed into the array's X (Return), the units switched to feet and back
// three times, then a value typed into Z: X is still 15 m to the last bit, not the
// 14.999999999999998 m that converting the held number there and back gives, and Y is
// the loaded 1.234 m. In feet, a click into X and into Y without typing, then an edit of
// Z, leaves them as well (the six digits offered for editing are not read back).
TEST_F(EditsKeptGlTest, UnitSwitchesAndAnEditOfAnotherFieldLeaveEveryPositionBitForBit)
{
    OpenOnTab("buttonSpeakerTab");
    if (HasFatalFailure())
        return;
    EntitySelectionControl* list = window->speakerTab()->entityList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, NameCell(list));
    Settle();
    const auto array = project_test::First<BeamSpeakerClusterNode>();
    ASSERT_TRUE(array);
    const auto position = [&array] { return array->transform().TransformPoint(Vec3()); };
    const double y = position().y;
    ASSERT_EQ(y, 1.234);
    BindableProperty* x = window->speakerTab()->arrayPanel()->findProperty("Beam_PosX");
    BindableProperty* yField = window->speakerTab()->arrayPanel()->findProperty("Beam_PosY");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(yField, nullptr);

    TypeNumber("Beam_PosX", "15");
    ASSERT_EQ(stack()->count(), 1);
    ASSERT_EQ(position().x, 15.0);
    gl_test::SaveScreenshot(WindowPicture(*window), "units_x_typed_metric");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        SwitchUnits();
        EXPECT_EQ(FieldText("Beam_PosX"), "49.2"); // 15 / 0.3048 = 49.2126 ft
        EXPECT_EQ(x->boundValue().toDouble(), 15.0);
        if (round == 0)
            gl_test::SaveScreenshot(WindowPicture(*window), "units_x_in_feet");
        SwitchUnits();
        EXPECT_EQ(FieldText("Beam_PosX"), "15.0");
        EXPECT_EQ(x->boundValue().toDouble(), 15.0);
        EXPECT_EQ(yField->boundValue().toDouble(), 1.234);
    }
    BindableProperty* z = window->speakerTab()->arrayPanel()->findProperty("Beam_TopPosition");
    ASSERT_NE(z, nullptr);
    TypeNumber("Beam_TopPosition", "6");
    EXPECT_EQ(stack()->count(), 2);
    EXPECT_NEAR(z->boundValue().toDouble(), 6.0, 1e-9);
    EXPECT_EQ(position().x, 15.0);
    EXPECT_EQ(position().y, 1.234);

    SwitchUnits();
    TypeNumber("Beam_PosX", "");
    TypeNumber("Beam_PosY", "");
    TypeNumber("Beam_TopPosition", "10"); // feet: 3.048 m
    EXPECT_EQ(stack()->count(), 3);
    EXPECT_NEAR(z->boundValue().toDouble(), 3.048, 1e-9);
    EXPECT_EQ(position().x, 15.0);
    EXPECT_EQ(position().y, 1.234);
    gl_test::SaveScreenshot(WindowPicture(*window), "units_z_typed_in_feet");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("; ").toStdString();
}

} // namespace
} // namespace orvale
