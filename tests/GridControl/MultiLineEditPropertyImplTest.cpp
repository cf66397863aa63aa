/*
 * Drives a multi-line text editor through model values, cursor edits, focus changes and a
 * test-tool property, checking the text it holds and the events a recorder receives. Model text is
 * cut to the limit inside setBoundValue, while an edit made through the cursor is cut on a later
 * pass of the event loop, so that test must process events before it compares. Tests about focus
 * put the editor in a Host, whose other widget takes the focus away.
 */
#include "EditorTestSupport.h"
#include "src/views/GridControl/MultiLineEditPropertyImpl.h"
#include "support/LogCapture.h"
#include "support/UiTestFixture.h"

#include <QTextCursor>

using namespace orvale;
using orvale::test::EventRecorder;
using orvale::test::Host;
using orvale::test::LogCapture;
using Event = BoundPropertyEvent;

namespace {

class MultiLineEditTest : public test::UiTestFixture
{
protected:
    static MultiLineEditPropertyImpl* makeNotes(int maxLength = 280)
    {
        auto* notes = new MultiLineEditPropertyImpl(QStringLiteral("Notes"));
        notes->setMaxLength(maxLength);
        return notes;
    }
};

} // namespace

TEST_F(MultiLineEditTest, ModelTextIsCutToTheMaximumLength)
{
    std::unique_ptr<MultiLineEditPropertyImpl> notes(makeNotes());
    notes->setBoundValue(QString(300, QLatin1Char('a')), false);
    EXPECT_EQ(notes->boundValue(), QVariant(QString(280, QLatin1Char('a'))));

    LogCapture log;
    // A number is not accepted as text: the call logs a message and the 280 characters stay.
    notes->setBoundValue(42, false);
    EXPECT_EQ(notes->boundValue().toString().length(), 280);
    EXPECT_TRUE(log.contains("Bound type was of an unexpected type"));
    // A limit of zero throws and leaves the earlier limit of 280 in force.
    EXPECT_THROW(notes->setMaxLength(0), std::logic_error);
    EXPECT_EQ(notes->maxLength(), 280);
}

TEST_F(MultiLineEditTest, ExcessIsTrimmedInOneEditWhereverTheCursorIs)
{
    struct Case
    {
        int insertAt;   // where the extra text goes into a full field of ten characters
        const char* extra;
        int cursor;     // where the cursor is when the trim runs; -1: after the insertion
        const char* result;
    };
    // The trim removes text before the cursor first. In the last case "0123456789XYZ" is 3 over
    // with the cursor at 1, so "0" goes, then "12" from after the cursor.
    const Case cases[] = {
        {10, "X", -1, "0123456789"},   // typed at the end
        {4, "XYZ", -1, "0123456789"},  // pasted in the middle
        {10, "XYZ", 1, "3456789XYZ"},  // cursor moved near the start: text after it goes too
    };
    for (const Case& c : cases) {
        auto* notes = makeNotes(10);
        Host host(notes);
        notes->setBoundValue(QStringLiteral("0123456789"), false);
        QTextCursor cursor = notes->textCursor();
        cursor.setPosition(c.insertAt);
        cursor.insertText(QString::fromLatin1(c.extra));
        if (c.cursor >= 0)
            cursor.setPosition(c.cursor);
        // textCursor() returns a copy, so the editor's own cursor moves only when the copy is set
        // back.
        notes->setTextCursor(cursor);
        EXPECT_GT(notes->toPlainText().length(), 10);
        QApplication::processEvents(); // one pass of the event loop trims it all
        EXPECT_EQ(notes->toPlainText(), c.result) << c.insertAt;
    }
}

TEST_F(MultiLineEditTest, EveryFocusLossCommitsTheText)
{
    auto* notes = makeNotes();
    notes->setBoundValue(QStringLiteral("xy"), false);
    EventRecorder recorder;
    notes->setPropertyEventListener(&recorder);
    Host host(notes);
    notes->setBoundPropertyFocus(true);
    QTest::keyClick(notes, Qt::Key_Tab);
    EXPECT_EQ(notes->toPlainText(), "xy");
    host.other->setFocus();
    // The text is the same as the model's, yet leaving the field still reports it, and does so
    // before FocusLost.
    ASSERT_EQ(recorder.kinds(), (std::vector<Event>{Event::FocusGained, Event::ValueChanged, Event::FocusLost}));
    EXPECT_EQ(recorder.reports[1].value, QVariant(QStringLiteral("xy")));

    // Typed by the test tool at the cursor, committed only on focus loss.
    recorder.reports.clear();
    // The tool's text goes in at the cursor, so "ab" lands in front of "xy".
    notes->moveCursor(QTextCursor::Start);
    notes->setProperty("squish_display_value", QStringLiteral("ab"));
    EXPECT_EQ(notes->property("squish_display_value"), QVariant(QStringLiteral("abxy")));
    EXPECT_EQ(recorder.kinds(), std::vector<Event>{Event::FocusGained});
    host.other->setFocus();
    EXPECT_EQ(recorder.reports.back().event, Event::FocusLost);
    EXPECT_EQ(recorder.reports[1].value, QVariant(QStringLiteral("abxy")));
}

TEST_F(MultiLineEditTest, DisablingCommitsThenClearsSilently)
{
    auto* notes = makeNotes();
    notes->setBoundValue(QStringLiteral("stage left"), false);
    EventRecorder recorder;
    notes->setPropertyEventListener(&recorder);
    Host host(notes);
    notes->setBoundPropertyFocus(true);
    // The second argument asks for the text to be cleared. The old text is committed first, and
    // emptying the field adds no second ValueChanged.
    notes->setBoundPropertyEnabled(false, true);
    ASSERT_EQ(recorder.kinds(), (std::vector<Event>{Event::FocusGained, Event::ValueChanged, Event::FocusLost}));
    EXPECT_EQ(recorder.reports[1].value, QVariant(QStringLiteral("stage left")));
    EXPECT_EQ(notes->toPlainText(), "");

    // Read-only: focus is ignored and nothing is reported.
    notes->setEnabled(true);
    // The widget is enabled again by now, so the count stays at three because of the editor's own
    // state, not because Qt refuses focus to a disabled widget.
    notes->setBoundPropertyFocus(true);
    EXPECT_EQ(recorder.reports.size(), 3u);
}
