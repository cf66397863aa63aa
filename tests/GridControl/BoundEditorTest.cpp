/*
 * Drives the line edit, combo box, toggle, slider and multi-line editors through the interface
 * they share, IBindablePropertyImpl, and checks what reaches an EventRecorder set as their
 * listener. A table of factories gives the first tests a fresh editor per row; a value goes in
 * through setBoundValue or a Qt property and is compared with the reports and with what the editor
 * reads back. The later tests look at single behaviours: which events carry a value, refused
 * names, keys on the property button, undo and redo shared with the window, and style sheets per
 * theme.
 */
#include "EditorTestSupport.h"
#include "src/views/GridControl/ComboBoxPropertyImpl.h"
#include "src/views/GridControl/LineEditPropertyImpl.h"
#include "src/views/GridControl/MultiLineEditPropertyImpl.h"
#include "src/views/GridControl/MyLineEdit.h"
#include "src/views/GridControl/MyPropertyButton.h"
#include "src/views/GridControl/SliderPropertyImpl.h"
#include "src/views/GridControl/ToggleSwitchPropertyImpl.h"
#include "support/LogCapture.h"
#include "support/UiTestFixture.h"

#include <QAction>
#include <QSignalSpy>

#include <functional>
#include <string>
#include <utility>

using namespace orvale;
using orvale::test::EventRecorder;
using orvale::test::Host;
using orvale::test::LogCapture;
using Event = BoundPropertyEvent;

namespace {

class BoundEditorTest : public test::UiTestFixture
{
};

// One row per editor kind. The factory returns a raw pointer, so whoever calls it must see to the
// editor's lifetime; the tests pass it to a Host or a unique_ptr.
struct EditorCase
{
    std::function<IBindablePropertyImpl*()> make;
    BindablePropertyType type;
    QVariant value;         // a value the editor takes
    QVariant displayed;     // what "squish_display_value" then reads
};

// Builds the table anew on each call, but no editor exists until a row's factory runs. The
// displayed value differs from the bound one where the editor formats it: 1.5 shows as "1.50" in a
// distance field and true shows as "ON".
std::vector<EditorCase> Editors()
{
    return {
        {[] {
             auto* e = new LineEditPropertyImpl(QStringLiteral("Quad_P0X"));
             e->setUnitType(LineEditUnitType::Distance);
             return e;
         },
         BindablePropertyType::LineEdit, 1.5, QStringLiteral("1.50")},
        {[] {
             auto* e = new ComboBoxPropertyImpl(QStringLiteral("Quad_P0X"));
             // The options have to be in place before the row's value "b" is set, because a combo
             // box refuses a value that is not among them.
             e->setSelectableOptions({QStringLiteral("a"), QStringLiteral("b")});
             return e;
         },
         BindablePropertyType::ComboBox, QStringLiteral("b"), QStringLiteral("b")},
        {[] { return new ToggleSwitchPropertyImpl(QStringLiteral("Quad_P0X")); }, BindablePropertyType::ToggleSwitch,
         true, QStringLiteral("ON")},
        {[] {
             auto* e = new SliderPropertyImpl(QStringLiteral("Quad_P0X"));
             e->configure(1, 100);
             return e;
         },
         BindablePropertyType::Slider, 42, 42},
        {[] { return new MultiLineEditPropertyImpl(QStringLiteral("Quad_P0X")); }, BindablePropertyType::MultiLineEdit,
         QStringLiteral("notes"), QStringLiteral("notes")},
    };
}

} // namespace

TEST_F(BoundEditorTest, EveryEditorPublishesTheTestToolProperties)
{
    for (const EditorCase& c : Editors()) {
        IBindablePropertyImpl* editor = c.make();
        QWidget* widget = editor->getWidget();
        Host host(widget);
        SCOPED_TRACE(widget->metaObject()->className());
        EXPECT_EQ(widget->objectName(), "Quad_P0X");
        EXPECT_EQ(editor->boundType(), c.type);

        EventRecorder recorder;
        editor->setPropertyEventListener(&recorder);
        // Writing the bound value behaves as a notifying model update.
        EXPECT_TRUE(widget->setProperty("squish_bound_value", c.value));
        // Exactly one report is required, and the assertion ends the test otherwise, since the
        // next lines index the first report.
        ASSERT_EQ(recorder.kinds(), std::vector<Event>{Event::ValueChanged});
        EXPECT_EQ(recorder.reports[0].name, "Quad_P0X");
        EXPECT_EQ(recorder.reports[0].value, widget->property("squish_bound_value"));
        // Compared as text, so the numeric type an editor stores does not matter, only that it
        // prints the same: 42 matches as an int or as a double.
        EXPECT_EQ(widget->property("squish_bound_value").toString(), c.value.toString());
        EXPECT_EQ(widget->property("squish_display_value"), c.displayed);

        EXPECT_EQ(widget->property("squish_has_focus"), QVariant(false));
        // QObject::setProperty returns false for a name the class does not declare, and then
        // merely adds a dynamic property. Expecting true therefore proves that the focus property
        // is declared and writable.
        EXPECT_TRUE(widget->setProperty("squish_has_focus", true));
        EXPECT_EQ(widget->property("squish_has_focus"), QVariant(true));
        // Focus reports never carry a value.
        for (const auto& r : recorder.reports) {
            if (r.event == Event::FocusGained || r.event == Event::FocusLost) {
                EXPECT_FALSE(r.value.isValid());
            }
        }
        widget->setProperty("squish_has_focus", false);
        EXPECT_EQ(widget->property("squish_has_focus"), QVariant(false));
    }
}

TEST_F(BoundEditorTest, ModelUpdatesNeverEchoAndRejectedValuesReportNothing)
{
    for (const EditorCase& c : Editors()) {
        std::unique_ptr<IBindablePropertyImpl> editor(c.make());
        SCOPED_TRACE(editor->getWidget()->metaObject()->className());
        EventRecorder recorder;
        editor->setPropertyEventListener(&recorder);
        // The value is set without notification, so the recorder has to stay empty until the end
        // of the loop body.
        editor->setBoundValue(c.value, false);
        EXPECT_EQ(editor->boundValue().toString(), c.value.toString());
        LogCapture log;
        // A QSize converts to neither text, number nor bool. Each editor must refuse it even with
        // notification asked for, keep the value set before and report nothing.
        editor->setBoundValue(QVariant::fromValue(QSize(1, 2)), true);
        EXPECT_TRUE(recorder.reports.empty());
        EXPECT_EQ(editor->boundValue().toString(), c.value.toString());

        // No listener: nothing reported, nothing fails.
        editor->setPropertyEventListener(nullptr);
        editor->setBoundValue(c.value, true);
        EXPECT_TRUE(recorder.reports.empty());
    }
}

// Fires events by hand to pin down the value each one carries. A focus event drops the argument,
// ValueChanged replaces it with the editor's own value, and Action passes it on.
TEST_F(BoundEditorTest, ReportsFollowTheEventRules)
{
    std::unique_ptr<ComboBoxPropertyImpl> combo(new ComboBoxPropertyImpl(QStringLiteral("Spl_Mode")));
    combo->setSelectableOptions({QStringLiteral("a"), QStringLiteral("b")});
    EventRecorder recorder;
    combo->setPropertyEventListener(&recorder);
    combo->firePropertyEventListener(Event::FocusGained, QStringLiteral("ignored"));
    combo->firePropertyEventListener(Event::ValueChanged, QStringLiteral("ignored"));
    combo->firePropertyEventListener(Event::Action, QStringLiteral("b"));
    // An event number outside the known kinds is dropped.
    combo->firePropertyEventListener(static_cast<Event>(9), QStringLiteral("b"));
    // While this flag is set the editor counts as being written by the program, so even an Action
    // is held back. Of the five events fired in this test, three arrive.
    combo->setIsPropertyBeingSet(true);
    combo->firePropertyEventListener(Event::Action, QStringLiteral("b"));
    combo->setIsPropertyBeingSet(false);
    ASSERT_EQ(recorder.kinds(), (std::vector<Event>{Event::FocusGained, Event::ValueChanged, Event::Action}));
    EXPECT_FALSE(recorder.reports[0].value.isValid());
    // The combo box still stands on "a", the option selected when the list was filled, so that is
    // reported instead of "ignored".
    EXPECT_EQ(recorder.reports[1].value, QVariant(QStringLiteral("a")));
    EXPECT_EQ(recorder.reports[2].value, QVariant(QStringLiteral("b")));
}

TEST_F(BoundEditorTest, EmptyNamesAreRefused)
{
    LogCapture log;
    // The braces matter: with parentheses the statement would parse as the declaration of a
    // function named QString, and no editor would be constructed.
    EXPECT_THROW(ComboBoxPropertyImpl{QString()}, std::logic_error);
    EXPECT_THROW(ToggleSwitchPropertyImpl{QString()}, std::logic_error);
    EXPECT_THROW(SliderPropertyImpl{QString()}, std::logic_error);
    EXPECT_THROW(MultiLineEditPropertyImpl{QString()}, std::logic_error);
    EXPECT_TRUE(log.contains("Expected string variable was empty"));
}

TEST_F(BoundEditorTest, PropertyButtonClicksOnReturnEnterAndSpace)
{
    auto* button = new MyPropertyButton();
    button->setCheckable(true);
    Host host(button);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QSignalSpy gained(button, &MyPropertyButton::focusGained);
    // The button must hold the focus before the keys are sent, and gaining it has to emit
    // focusGained exactly once.
    button->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(gained.count(), 1);
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_TRUE(button->isChecked());
    QTest::keyClick(button, Qt::Key_Return);
    QTest::keyClick(button, Qt::Key_Enter);
    QTest::keyClick(button, Qt::Key_A);
    // Space, Return and Enter each click and the letter A does not. Starting unchecked, the three
    // clicks give on, off, on, so the first signal carries true and the button ends checked.
    ASSERT_EQ(clicked.count(), 3);
    EXPECT_EQ(clicked[0][0], QVariant(true));
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(button->minimumHeight(), 30);
    EXPECT_EQ(button->focusPolicy(), Qt::TabFocus);
}

// The undo and redo keys in the three text fields of the panels, in a window whose
// actions stand for the project's undo and redo. The field takes back (and redoes) its
// own typing since the last commit; with none left, and right after a commit while the
// field keeps the focus, the keys reach the window and the field keeps its text.
TEST_F(BoundEditorTest, UndoKeysTakeBackTypingFirstAndReachTheWindowAfterACommit)
{
    struct Case
    {
        const char* what;
        std::function<IBindablePropertyImpl*()> make;
        QVariant value;
        std::function<void(Host&, IBindablePropertyImpl&)> commit; // leaves the field focused
    };
    // The key goes to whichever widget has the focus, because the part of an editor that takes the
    // typing need not be the widget getWidget returns.
    const auto pressReturn = [](Host&, IBindablePropertyImpl&) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        Host::settle();
    };
    const Case cases[] = {
        {"distance field, Return",
         [] {
             auto* e = new LineEditPropertyImpl(QStringLiteral("Quad_BackWidth"));
             e->setUnitType(LineEditUnitType::Distance);
             return e;
         },
         12.5, pressReturn},
        {"text field, Return",
         [] {
             auto* e = new LineEditPropertyImpl(QStringLiteral("Entity_Name"));
             e->setUnitType(LineEditUnitType::Text);
             return e;
         },
         QStringLiteral("Main"), pressReturn},
        {"comments box, focus away and back",
         [] { return new MultiLineEditPropertyImpl(QStringLiteral("Beam_Comments")); }, QStringLiteral("notes"),
         [](Host& host, IBindablePropertyImpl& editor) {
             // Return in a plain text box starts a new line by default, so this case commits by
             // moving the focus to the host's other widget and then takes it back.
             host.other->setFocus();
             editor.setBoundPropertyFocus(true);
             Host::settle();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IBindablePropertyImpl* editor = c.make();
        editor->setBoundValue(c.value, false);
        Host host(editor->getWidget());
        int undos = 0;
        int redos = 0;
        for (auto [key, count] : {std::pair{QKeySequence::Undo, &undos}, std::pair{QKeySequence::Redo, &redos}}) {
            auto* action = new QAction(&host.window);
            // Qt offers a shortcut key to the focused widget first, and the window's action
            // triggers only if that widget does not claim it. The counters thus show who handled
            // each key.
            action->setShortcut(key);
            // A structured binding cannot be captured by its plain name in C++17, so the pointer
            // is copied through an init capture.
            QObject::connect(action, &QAction::triggered, [count = count] { ++*count; });
            host.window.addAction(action);
        }
        const auto shown = [editor] {
            return editor->getWidget()->property("squish_display_value").toString().toStdString();
        };
        const auto press = [](QKeySequence::StandardKey key) {
            QTest::keySequence(QApplication::focusWidget(), QKeySequence(key));
        };
        editor->setBoundPropertyFocus(true);
        Host::settle();
        // Read once the focus has settled, so that whatever gaining the focus does to the text is
        // already included.
        const std::string before = shown();

        QTest::keyClicks(QApplication::focusWidget(), "7");
        const std::string typed = shown();
        ASSERT_NE(typed, before);
        press(QKeySequence::Undo);
        EXPECT_EQ(shown(), before) << "the field takes back its typing";
        press(QKeySequence::Redo);
        EXPECT_EQ(shown(), typed) << "and redoes it";
        press(QKeySequence::Undo);
        // Undo, redo and undo again were all used up by the field on the typed 7, so neither
        // action of the window has triggered.
        EXPECT_EQ(std::pair(undos, redos), std::pair(0, 0));
        // No typing is left to take back, so this undo goes to the window. The redo after it goes
        // there too and must not bring back the 7, as the unchanged text shows.
        press(QKeySequence::Undo);
        press(QKeySequence::Redo);
        EXPECT_EQ(std::pair(undos, redos), std::pair(1, 1)) << "with no typing left the keys are the window's";
        EXPECT_EQ(shown(), before);

        QTest::keyClicks(QApplication::focusWidget(), "8");
        c.commit(host, *editor);
        // Later keys are sent to the focused widget, so the check would prove nothing if the
        // commit had cost the field its focus.
        ASSERT_TRUE(editor->boundPropertyFocus());
        // Taken after the commit, which may reformat what was typed. Both keys must then leave
        // this text alone and raise each counter from 1 to 2.
        const std::string committed = shown();
        press(QKeySequence::Undo);
        press(QKeySequence::Redo);
        EXPECT_EQ(std::pair(undos, redos), std::pair(2, 2)) << "after the commit";
        EXPECT_EQ(shown(), committed);
    }
}

TEST_F(BoundEditorTest, EditorStyleSheetsFollowTheTheme)
{
    LineEditPropertyImpl number(QStringLiteral("Quad_P0X"));
    number.setUnitType(LineEditUnitType::Distance);
    LineEditPropertyImpl text(QStringLiteral("Entity_Name"));
    text.setUnitType(LineEditUnitType::Text);
    MultiLineEditPropertyImpl notes(QStringLiteral("Notes"));
    struct Case
    {
        UiTypes::UiTheme theme;
        IBindablePropertyImpl* editor;
        // The widget that carries the sheet: the inner line edit for the two line editors, the
        // editor itself for the comments box.
        QWidget* styled;
        const char* sheet;
    };
    const Case cases[] = {
        {UiTypes::Day, &number, number.getLineEditRef(),
         "QLineEdit { border: none; border-bottom: 0.5px solid #aaaaaa; color: #000000; font-family: Montserrat; } "
         "QLineEdit:disabled { border: none; border-bottom: 0.5px solid #aaaaaa; color: #aaaaaa; }"},
        {UiTypes::Night, &number, number.getLineEditRef(),
         "QLineEdit { border: none; border-bottom: 0.5px solid #777777; color: #FFFFFF; font-family: Montserrat; } "
         "QLineEdit:disabled { border: none; border-bottom: 0.5px solid #575757; color: #575757; }"},
        {UiTypes::Night, &text, text.getLineEditRef(),
         "QLineEdit { border: none; border-bottom: 0.5px solid #777777; color: #FFFFFF; } "
         "QLineEdit:disabled { border: none; border-bottom: 0.5px solid #575757; color: #575757; }"},
        {UiTypes::Day, &notes, &notes,
         "QPlainTextEdit { border: 0.5px solid #aaaaaa; color: #000000; } QPlainTextEdit:disabled { color: #aaaaaa; }"},
        {UiTypes::Night, &notes, &notes,
         "QPlainTextEdit { border: 0.5px solid #777777; color: #FFFFFF; } QPlainTextEdit:disabled { color: #575757; }"},
    };
    // The same editor objects pass through several rows, so a theme change has to replace the
    // earlier sheet completely; appended rules would fail the exact comparison. Only the distance
    // field's sheet names a font family.
    for (const Case& c : cases) {
        c.editor->onAppThemeChanged(c.theme);
        EXPECT_EQ(c.styled->styleSheet(), c.sheet);
    }
}
