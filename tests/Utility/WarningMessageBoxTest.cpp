#include "src/Utility/WarningMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvale;

TEST(WarningMessageBoxTest, ShowsOneOkButtonAndBlocksUntilClosed)
{
    bool seen = false;
    bool closed = false;
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = -1;
    int pushButtons = -1;
    QSize minimum;
    Qt::CursorShape cursor = Qt::ArrowCursor;

    // Inspects the box once it is up, then presses its button; gives up after 30 s.
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (clock.elapsed() > 30000)
                poll.stop();
            return;
        }
        poll.stop();
        seen = true;
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        buttons = box->buttons().size();
        const auto found = box->findChildren<QPushButton*>();
        pushButtons = found.size();
        if (!found.isEmpty()) {
            minimum = found.first()->minimumSize();
            cursor = found.first()->cursor().shape();
        }
        EXPECT_EQ(box->standardButton(box->buttons().value(0)), QMessageBox::Ok);
        box->button(QMessageBox::Ok)->click();
        closed = true;
    });
    poll.start();

    showWarningMessageBox("No such file", "WARNING");

    EXPECT_TRUE(seen);
    EXPECT_TRUE(closed); // the call returned only after the button was pressed
    EXPECT_EQ(text, "No such file");
    EXPECT_EQ(title, "WARNING");
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(pushButtons, 1);
    EXPECT_EQ(minimum, QSize(80, 24));
    EXPECT_EQ(cursor, Qt::PointingHandCursor);
}
