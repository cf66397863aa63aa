// Input goes where the user aims it, tried through the whole main window with the
// events a user makes (wheel notches and key presses delivered to the window as the
// display delivers them): turning the wheel over the array panel scrolls it and never
// changes a list box that has not the keyboard focus; while a panel editor has the
// focus, the tab's shortcut keys are the editor's and never move, cut, copy, paste or
// delete the items; nudging from a view works as before. Screenshots are kept
// (HALVARD_SCREENSHOT_DIR).
#include "MainWindowFixture.h"

#include "src/data/Nodes/BeamSpeakerClusterNode.h"
#include "src/data/Nodes/NodeClipboard.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/Adapters/VenueTabAdapter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/BoundPropertiesGrid.h"
#include "src/views/GridControl/ComboBoxPropertyImpl.h"
#include "src/views/GridControl/LineEditPropertyImpl.h"
#include "src/views/GridControl/MyLineEdit.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"
#include "src/views/Tabs/Speaker/BeamSpeakerPropertiesControl.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTab.h"
#include "src/views/Tabs/Venue/SurfacePropertiesControl.h"
#include "src/views/Tabs/Venue/VenueTab.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace orvale {
namespace {

using gl_test::Settle;
using gl_test::WindowPicture;
using math::Vec3;

class EditorInputGlTest : public gl_test::MainWindowFixture
{
protected:
    // A floor and a two-module array, its Main beam "Steer / Spread"; beside them a
    // stage and a one-module fill, never selected, so that a select all that reached
    // either tab would show in its count.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MainWindowFixture::SetUp());
        MainWindow::choosers().saveQuestion = [] { return QMessageBox::Discard; };
        AddFloor();
        AddArray(2, Vec3(-2, 1, 4));
        root()->AddChild(std::make_shared<QuadNode>("Stage", Vec3(14, 3, 0.5), Vec3(18, 3, 0.5), Vec3(18, -3, 0.5),
                                                    Vec3(14, -3, 0.5), QColor("#996633"), 1.2, 0.0));
        auto fill = nodes_test::NewArray("Fill", 1);
        fill->setTransform(math::Mat4::Translation(Vec3(16, -6, 3)) * fill->transform());
        root()->AddChild(fill);
        ASSERT_NO_FATAL_FAILURE(OpenInMainWindow(path("input.at")));
    }

    QPoint InWindow(const QWidget* widget, QPoint at) const { return widget->mapTo(window.get(), at); }

    // A left click at a point of the widget, delivered to the window as the display does.
    void Click(QWidget* widget, QPoint at) const
    {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, InWindow(widget, at));
        Settle("a click to be handled");
    }
    void Click(QWidget* widget) const { Click(widget, widget->rect().center()); }

    // The item's row of the tab's list clicked.
    void SelectInList(EntitySelectionControl* list, const std::shared_ptr<Node>& node) const
    {
        const int row = list->findRowIndex(node->id());
        ASSERT_GE(row, 0);
        Click(list->viewport(), list->visualItemRect(list->item(row, 1)).center());
    }

    // A key pressed and released in the window: it goes to the widget with the keyboard
    // focus, past the window's shortcuts, as a key of the keyboard does. The wait covers
    // a button's shortcut too, which clicks the button once its press has been shown.
    void Press(const QKeySequence& keys) const
    {
        const int combined = keys[0];
        QTest::keyClick(window->windowHandle(), static_cast<Qt::Key>(combined & ~Qt::KeyboardModifierMask),
                        static_cast<Qt::KeyboardModifiers>(combined & Qt::KeyboardModifierMask));
        QTest::qWait(150);
        Settle("a key to be handled");
    }

    // One notch of the wheel (down for a negative count) with the pointer at a point of
    // the window: the window hands it to the widget under the pointer, and an ignored
    // notch goes on to its parents, as with a real wheel.
    void Wheel(QPoint inWindow, int notches) const
    {
        const QPoint global = window->mapToGlobal(inWindow);
        QWheelEvent wheel(QPointF(inWindow), QPointF(global), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false, Qt::MouseEventNotSynthesized);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(window->windowHandle(), &wheel);
        Settle("a wheel notch to be handled");
    }

    // The speakers tab chosen and the array selected with a click on its row of the list.
    std::shared_ptr<BeamSpeakerClusterNode> SelectTheArray()
    {
        ChooseTab("buttonSpeakerTab");
        const auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(Loaded("Array"));
        if (array)
            SelectInList(window->speakerTab()->entityList(), array);
        return array;
    }

    template <typename T>
    T* Editor(BoundPropertiesGrid* panel, const char* name) const
    {
        BindableProperty* property = panel->findProperty(QString::fromLatin1(name));
        return property != nullptr ? qobject_cast<T*>(property->getWidget()) : nullptr;
    }

    static Vec3 Position(const std::shared_ptr<BeamSpeakerClusterNode>& node)
    {
        return node->transform().TransformPoint(Vec3());
    }
};

// The panel's heading label of that text.
QLabel* Heading(QWidget* panel, const QString& text)
{
    for (QLabel* label : panel->findChildren<QLabel*>())
        if (label->text() == text)
            return label;
    return nullptr;
}

// Pointing at the "BEAM SHAPE" heading and turning the wheel down scrolls the panel past
// the Main beam-shape box and never changes it; neither does the wheel over the Modules
// and Beams boxes. A box clicked (its list closed again with Escape) has the keyboard
// focus, and then the wheel steps it, one undo step a notch.
TEST_F(EditorInputGlTest, TheWheelScrollsTheArrayPanelPastListBoxesWithoutTheFocus)
{
    const auto array = SelectTheArray();
    ASSERT_TRUE(array);
    SpeakerAnalysisTab* tab = window->speakerTab();
    BeamSpeakerPropertiesControl* panel = tab->arrayPanel();
    auto* shape = Editor<QComboBox>(panel, "Beam_Manual1");
    auto* modules = Editor<QComboBox>(panel, "Beam_Modules");
    auto* beams = Editor<QComboBox>(panel, "Beam_Beams");
    ASSERT_TRUE(shape && modules && beams);
    ASSERT_EQ(shape->currentText(), "Steer / Spread");
    ASSERT_TRUE(shape->isEnabled());
    auto* area = tab->findChild<QScrollArea*>("scrollAreaSpeakerProperties");
    ASSERT_NE(area, nullptr);
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the panel fits its space: nothing to scroll";
    bar->setValue(0);
    Settle();
    gl_test::SaveScreenshot(WindowPicture(*window), "wheel_array_panel_top");

    const QStringList shown{shape->currentText(), modules->currentText(), beams->currentText()};
    const auto unchanged = [&] {
        const QStringList now{shape->currentText(), modules->currentText(), beams->currentText()};
        EXPECT_EQ(now.join('|').toStdString(), shown.join('|').toStdString());
        EXPECT_EQ(stack()->count(), 0);
        EXPECT_FALSE(document()->fileModified());
    };

    // Down from the heading, notch by notch, until the panel scrolls no further.
    QLabel* heading = Heading(panel->getWidget(), "BEAM SHAPE");
    ASSERT_NE(heading, nullptr);
    const QPoint pointer = InWindow(heading, QPoint(heading->width() / 2 + 30, heading->height() / 2));
    bool overShape = false;
    for (int notch = 0; notch < 40 && bar->value() < bar->maximum(); ++notch) {
        const int before = bar->value();
        QWidget* under = window->childAt(pointer);
        overShape = overShape || under == shape || shape->isAncestorOf(under);
        if (under == shape)
            gl_test::SaveScreenshot(WindowPicture(*window), "wheel_array_panel_pointer_on_shape_box");
        Wheel(pointer, -1);
        SCOPED_TRACE(notch);
        unchanged();
        EXPECT_GT(bar->value(), before) << "the notch did not scroll the panel";
    }
    EXPECT_TRUE(overShape) << "the pointer never lay over the beam-shape box";
    EXPECT_EQ(bar->value(), bar->maximum());
    gl_test::SaveScreenshot(WindowPicture(*window), "wheel_array_panel_scrolled");

    // Straight over each box, both ways: the panel scrolls, the box stays as it is.
    for (QComboBox* box : {modules, beams, shape}) {
        SCOPED_TRACE(box->objectName().toStdString());
        area->ensureWidgetVisible(box);
        Settle();
        const QPoint over = InWindow(box, box->rect().center());
        ASSERT_EQ(window->childAt(over), box);
        const int before = bar->value();
        Wheel(over, before > 0 ? -1 : 1);
        Wheel(InWindow(box, box->rect().center()), before > 0 ? 1 : -1);
        unchanged();
        EXPECT_FALSE(box->hasFocus());
    }

    // Clicked into, the box has the focus: the wheel is its own.
    area->ensureWidgetVisible(shape);
    Settle();
    Click(shape);
    Press(Qt::Key_Escape);
    ASSERT_TRUE(shape->hasFocus());
    const int scrolled = bar->value();
    Wheel(InWindow(shape, shape->rect().center()), -1);
    EXPECT_EQ(shape->currentText().toStdString(), "Flat Floor");
    EXPECT_EQ(stack()->count(), 1);
    EXPECT_EQ(bar->value(), scrolled);
}

// Every list box of the main window's panels (the array panel's and the SPL panel's),
// without the focus, leaves the wheel to what is around it.
TEST_F(EditorInputGlTest, NoListBoxWithoutTheFocusTakesTheWheel)
{
    ASSERT_TRUE(SelectTheArray());
    auto* area = window->speakerTab()->findChild<QScrollArea*>("scrollAreaSpeakerProperties");
    ASSERT_NE(area, nullptr);
    QStringList tried;
    for (ComboBoxPropertyImpl* box : window->findChildren<ComboBoxPropertyImpl*>()) {
        if (!box->isVisible() || !box->isEnabled())
            continue;
        SCOPED_TRACE(box->objectName().toStdString());
        if (area->isAncestorOf(box))
            area->ensureWidgetVisible(box);
        box->setCurrentIndex(1);
        Settle();
        const int count = stack()->count();
        Wheel(InWindow(box, box->rect().center()), -1);
        Wheel(InWindow(box, box->rect().center()), 1);
        EXPECT_EQ(box->currentIndex(), 1);
        EXPECT_EQ(stack()->count(), count);
        tried << box->objectName();
    }
    tried.sort();
    EXPECT_EQ(tried.join(' ').toStdString(),
              "Beam_Beams Beam_Manual1 Beam_Manual2 Beam_Modules Spl_Freq Spl_Mode Spl_Res");
}

// Every node of the venue in tree order, with all its properties (an undone change of
// the module count brings modules of new ids back).
void CollectProperties(const std::shared_ptr<Node>& node, std::vector<Node::PropertyMap>& maps)
{
    maps.emplace_back();
    node->ToPropertyMap(maps.back());
    for (const auto& child : node->children())
        CollectProperties(child, maps);
}

// Each of the tab's shortcut keys pressed in each kind of panel editor: the key edits or
// moves within the editor and never nudges, cuts, copies, pastes or deletes the items.
// A list box steps to the previous or next option on every arrow, with or without Ctrl,
// one undo step each, as a pick from its list does.
TEST_F(EditorInputGlTest, ShortcutKeysInAFocusedEditorAreTheEditors)
{
    const auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(Loaded("Array"));
    const auto floor = Loaded("Floor");
    ASSERT_TRUE(array && floor);
    // The editors by tab: the arrays' and the surfaces' panel.
    const std::pair<bool, const char*> fields[] = {
        {true, "Beam_PosX"},    {true, "Cluster_Gain"}, {true, "Beam_Comments"},
        {true, "Beam_Modules"}, {true, "Beam_Manual1"}, {false, "Quad_FrontWidth"},
    };
    struct Key
    {
        const char* what;
        QKeySequence keys;
        int step; // of a list box
    };
    const Key keys[] = {
        {"Up", QKeySequence(Qt::Key_Up), -1},
        {"Down", QKeySequence(Qt::Key_Down), 1},
        {"Left", QKeySequence(Qt::Key_Left), -1},
        {"Right", QKeySequence(Qt::Key_Right), 1},
        {"Ctrl+Up", QKeySequence(Qt::CTRL + Qt::Key_Up), -1},
        {"Ctrl+Down", QKeySequence(Qt::CTRL + Qt::Key_Down), 1},
        {"Ctrl+Left", QKeySequence(Qt::CTRL + Qt::Key_Left), -1},
        {"Ctrl+Right", QKeySequence(Qt::CTRL + Qt::Key_Right), 1},
        {"Backspace", QKeySequence(Qt::Key_Backspace), 0},
        {"Delete", QKeySequence(QKeySequence::Delete), 0},
        {"select all", QKeySequence(QKeySequence::SelectAll), 0},
        {"cut", QKeySequence(QKeySequence::Cut), 0},
        {"copy", QKeySequence(QKeySequence::Copy), 0},
        {"paste", QKeySequence(QKeySequence::Paste), 0},
    };
    bool shot = false;
    for (const auto& [speakers, name] : fields) {
        SpeakerAnalysisTab* speakerTab = window->speakerTab();
        VenueTab* venueTab = window->venueTab();
        ChooseTab(speakers ? "buttonSpeakerTab" : "buttonVenueTab");
        ModelAdapter* adapter = speakers ? static_cast<ModelAdapter*>(speakerTab->adapter()) : venueTab->adapter();
        BoundPropertiesGrid* panel = speakers ? static_cast<BoundPropertiesGrid*>(speakerTab->arrayPanel())
                                              : venueTab->surfacePanel();
        SelectInList(speakers ? speakerTab->entityList() : venueTab->entityList(),
                     speakers ? std::shared_ptr<Node>(array) : floor);
        auto* area = speakers ? speakerTab->findChild<QScrollArea*>("scrollAreaSpeakerProperties")
                              : venueTab->findChild<QScrollArea*>("quadDefinitionScrollArea");
        ASSERT_NE(area, nullptr);
        BindableProperty* property = panel->findProperty(QString::fromLatin1(name));
        ASSERT_NE(property, nullptr) << name;
        QWidget* editor = property->getWidget();
        if (auto* line = qobject_cast<LineEditPropertyImpl*>(editor))
            editor = line->getLineEditRef();
        auto* box = qobject_cast<QComboBox*>(editor);
        for (const Key& key : keys) {
            SCOPED_TRACE(std::string(name) + ", " + key.what);
            Click(editor);
            if (box != nullptr)
                Press(Qt::Key_Escape);
            ASSERT_TRUE(editor->hasFocus());
            if (!shot && speakers && box == nullptr) {
                gl_test::SaveScreenshot(WindowPicture(*window), "keys_field_focused_before_up");
                shot = true;
            }
            // Items on the clipboard, so that a paste that reached them would show.
            adapter->CopySelectedEntities(false, false);
            if (key.keys != QKeySequence(QKeySequence::Paste))
                NodeClipboard::instance().setClipboard({}, false);
            const bool itemsCopied = !NodeClipboard::instance().isEmpty();
            std::vector<Node::PropertyMap> before;
            CollectProperties(root(), before);
            const int steps = stack()->index();
            const int scrolled = area->verticalScrollBar()->value();
            const int option = box != nullptr ? box->currentIndex() : -1;
            const auto selected = adapter->GetNumberSelected();

            Press(key.keys);
            if (key.what == std::string("Up") && name == std::string("Beam_PosX"))
                gl_test::SaveScreenshot(WindowPicture(*window), "keys_field_focused_after_up");

            EXPECT_TRUE(editor->hasFocus());
            EXPECT_EQ(area->verticalScrollBar()->value(), scrolled) << "the panel scrolled";
            EXPECT_EQ(NodeClipboard::instance().isEmpty(), !itemsCopied);
            EXPECT_EQ(adapter->GetNumberSelected(), selected);
            if (box != nullptr && key.step != 0) {
                const int expected = std::max(0, std::min(box->count() - 1, option + key.step));
                EXPECT_EQ(box->currentIndex(), expected);
                EXPECT_EQ(stack()->index(), steps + (expected != option ? 1 : 0));
                if (stack()->index() > steps)
                    stack()->undo();
                Settle();
            }
            EXPECT_EQ(stack()->index(), steps);
            std::vector<Node::PropertyMap> after;
            CollectProperties(root(), after);
            EXPECT_TRUE(after == before) << "an item changed";
        }
    }
}

// With a view or the list last clicked, the arrow keys nudge the selected item as before.
TEST_F(EditorInputGlTest, ArrowKeysStillNudgeFromTheViewAndAfterAClickInTheList)
{
    const auto array = SelectTheArray();
    ASSERT_TRUE(array);
    SpeakerAnalysisTab* tab = window->speakerTab();
    view::VenueView3D* plan = tab->planView();
    const Vec3 start = Position(array);
    Click(plan, plan->viewport().WorldToScreen(start));
    ASSERT_TRUE(plan->hasFocus());
    Press(Qt::Key_Up);
    EXPECT_NEAR(Position(array).y, start.y + 1.0, 1e-9);
    EXPECT_EQ(stack()->count(), 1);

    // Into X, then back to the list: the panel lets go of the focus and Down nudges.
    auto* x = qobject_cast<LineEditPropertyImpl*>(tab->arrayPanel()->findProperty("Beam_PosX")->getWidget());
    ASSERT_NE(x, nullptr);
    Click(x->getLineEditRef());
    ASSERT_TRUE(x->getLineEditRef()->hasFocus());
    Press(Qt::Key_Down);
    EXPECT_NEAR(Position(array).y, start.y + 1.0, 1e-9);
    Click(tab->entityList()->viewport(), QPoint(5, tab->entityList()->viewport()->height() - 5));
    SelectInList(tab->entityList(), array);
    EXPECT_FALSE(x->getLineEditRef()->hasFocus());
    Press(Qt::Key_Down);
    EXPECT_NEAR(Position(array).y, start.y, 1e-9);
}

} // namespace
} // namespace orvale
