/*
 * Checks the modal warning box and the helper that warns when a local file cannot be opened.
 * Showing the box blocks the caller, so the code that inspects and closes it is set up beforehand
 * and runs from the box's own event loop. The findings are copied into local variables and checked
 * once the call has returned.
 */
#include "src/Utility/WarningMessageBox.h"

#include "support/ModalWatch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSplashScreen>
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
    // Starts at -1 so that a box never inspected differs from one with no buttons.
    int buttons = -1;
    int pushButtons = -1;
    QSize minimum;
    Qt::CursorShape cursor = Qt::ArrowCursor;

    // Inspects the box once it is up, then presses its button; gives up after 30 s.
    const test::ModalWatch<QMessageBox> watch([&](QMessageBox* box) {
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
        // Ends the modal loop and lets showWarningMessageBox return, so everything needed from the
        // box is read before this.
        box->button(QMessageBox::Ok)->click();
        closed = true;
    });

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

TEST(WarningMessageBoxTest, ASplashScreenStillUpIsClosedSoItCannotHideTheBox)
{
    QPixmap picture(200, 100);
    picture.fill(Qt::darkGray);
    QSplashScreen splash(picture);
    splash.show();
    ASSERT_TRUE(splash.isVisible());

    bool seen = false;
    // Starts as true, so the final check fails if the callback never looked at the splash screen.
    bool splashVisible = true;
    // A zero timer fires only when events are processed, which here first happens inside the box's
    // modal loop.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen = true;
            splashVisible = splash.isVisible();
            box->button(QMessageBox::Ok)->click();
        }
    });
    showWarningMessageBox("The project could not be loaded.", "File Load Error");
    EXPECT_TRUE(seen);
    EXPECT_FALSE(splashVisible);
}

TEST(WarningMessageBoxTest, AFileNoProgramOpensIsNamedInTheWarning)
{
    // Nothing on the offscreen platform opens local files.
    QDesktopServices::unsetUrlHandler("file");
    QStringList warnings;
    // Takes the place of the real box, so the test does not block, and joins title and text into
    // one string for comparison.
    const auto warn = [&warnings](const QString& text, const QString& title) { warnings << title + "|" + text; };
    const QString path = QDir::temp().filePath("Report Preview.html");
    EXPECT_FALSE(openLocalFileOrWarn(path, "Failed Preview", warn));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.front(), "Failed Preview|\"" + QDir::toNativeSeparators(path) +
                                    "\" could not be opened: no program to show it was found.");
}
