/*
 * Tests the colour editor in two ways: values set by the program, and choices made in the modal
 * dialog its button opens. Because the click returns only when that dialog has closed, a timer
 * armed beforehand does the user's part from inside the dialog's event loop. The last test deletes
 * the editor at that very moment.
 */
#include "EditorTestSupport.h"
#include "src/views/GridControl/ColorPickerPropertyImpl.h"
#include "src/views/GridControl/IconPropertyImpl.h"
#include "support/LogCapture.h"
#include "support/UiTestFixture.h"

#include <QColorDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <memory>

using namespace orvale;
using orvale::test::EventRecorder;
using orvale::test::LogCapture;
using Event = BoundPropertyEvent;

namespace {

class ColorPickerTest : public test::UiTestFixture
{
};

// Acts on the colour dialog from the event loop it runs: once it is the modal widget,
// the action runs on it. Polls every 10 ms, at most 200 times.
class WhenDialogOpen
{
public:
    explicit WhenDialogOpen(std::function<void(QColorDialog*)> action) : m_action(std::move(action))
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            // Stops before the action runs, so a found dialog is acted on once only, even if the
            // action keeps the event loop turning. Without a dialog it gives up after 200 ticks,
            // about two seconds.
            if (dialog != nullptr || ++m_attempts >= 200)
                m_timer.stop();
            if (dialog != nullptr)
                m_action(dialog);
        });
        m_timer.start(10);
    }

private:
    std::function<void(QColorDialog*)> m_action;
    QTimer m_timer;
    int m_attempts = 0;
};

} // namespace

TEST_F(ColorPickerTest, ModelValuesShowInTheSwatchWithoutAlpha)
{
    ColorPickerPropertyImpl picker("Quad_Color");
    EventRecorder recorder;
    picker.setPropertyEventListener(&recorder);
    EXPECT_EQ(picker.boundValue(), QVariant(QColor("#ff8632")));
    EXPECT_EQ(picker.size(), QSize(35, 24));

    picker.setBoundValue(QColor(10, 20, 30, 128), false);
    EXPECT_TRUE(picker.swatch()->styleSheet().contains("#0a141e")); // 10, 20, 30 in hex
    // The alpha of 128 is missing from the swatch's colour but kept in the bound value.
    EXPECT_EQ(picker.boundValue().value<QColor>().alpha(), 128);
    EXPECT_TRUE(recorder.reports.empty());

    picker.setBoundValue(QColor(Qt::red), true);
    ASSERT_EQ(recorder.kinds(), std::vector<Event>{Event::ValueChanged});
    EXPECT_EQ(recorder.reports[0].value, QVariant(QColor(Qt::red)));

    LogCapture log;
    // Text is refused even when it spells a valid colour: red stays, and no report is added.
    picker.setBoundValue(QStringLiteral("#00ff00"), true);
    EXPECT_EQ(picker.boundValue(), QVariant(QColor(Qt::red)));
    EXPECT_TRUE(log.contains("Bound property could not convert bound value"));

    picker.setBoundPropertyEnabled(false, true);
    // Clearing gives white, not the colour a new editor starts with, and does so silently.
    EXPECT_EQ(picker.boundValue(), QVariant(QColor(Qt::white)));
    EXPECT_EQ(recorder.reports.size(), 1u);

    QHelpEvent tip(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    EXPECT_TRUE(picker.eventFilter(picker.swatch(), &tip));
}

TEST_F(ColorPickerTest, TheDialogReportsAcceptedAndCancelledChoices)
{
    ColorPickerPropertyImpl picker("Quad_Color");
    EventRecorder recorder;
    picker.setPropertyEventListener(&recorder);
    picker.setBoundValue(QColor("#123456"), false);

    // Must exist before the click, since nothing after the click runs until the dialog is closed.
    WhenDialogOpen accept([](QColorDialog* dialog) {
        EXPECT_EQ(dialog->currentColor(), QColor("#123456"));
        dialog->setCurrentColor(QColor("#00aa00"));
        dialog->accept();
    });
    picker.button()->click();
    ASSERT_EQ(recorder.kinds(), std::vector<Event>{Event::ValueChanged});
    EXPECT_EQ(recorder.reports[0].value, QVariant(QColor("#00aa00")));
    EXPECT_TRUE(picker.swatch()->styleSheet().contains("#00aa00"));

    WhenDialogOpen cancel([](QColorDialog* dialog) {
        dialog->setCurrentColor(QColor("#ff0000"));
        dialog->reject();
    });
    picker.button()->click();
    // Cancelling reports as well, but with the colour held before the dialog opened, so a listener
    // ends up on #00aa00 and not on the red tried out in the dialog.
    ASSERT_EQ(recorder.reports.size(), 2u);
    EXPECT_EQ(recorder.reports[1].value, QVariant(QColor("#00aa00")));
}

TEST_F(ColorPickerTest, DeletingTheEditorWhileItsDialogIsOpenIsSafe)
{
    QPointer<ColorPickerPropertyImpl> picker(new ColorPickerPropertyImpl("Quad_Color"));
    EventRecorder recorder;
    picker->setPropertyEventListener(&recorder);
    // Captures a QPointer, so the lambda does not keep the editor alive and the test can see it
    // become null afterwards.
    WhenDialogOpen deleteEditor([picker](QColorDialog*) { delete picker.data(); });
    picker->button()->click();
    EXPECT_TRUE(picker.isNull());
    EXPECT_TRUE(recorder.reports.empty());
}
