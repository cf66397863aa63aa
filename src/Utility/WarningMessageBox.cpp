/*
 * Shows modal warnings and hands local files to the desktop, turning a failed hand-over into a log
 * entry plus a warning.
 */
#include "src/Utility/WarningMessageBox.h"

#include "src/data/Logging/DuskwingLogger.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QSplashScreen>
#include <QUrl>

namespace orvale {

void showWarningMessageBox(const QString& text, const QString& title)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* splash = qobject_cast<QSplashScreen*>(widget); splash != nullptr && splash->isVisible())
            splash->close();
    }
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
    // Ok is the single button asked for, so the first push button found is that one.
    if (auto* button = box.findChild<QPushButton*>()) {
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumSize(80, 24);
    }
    box.exec();
}

bool openLocalFileOrWarn(const QString& path, const QString& title,
                         const std::function<void(const QString&, const QString&)>& warn)
{
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return true;
    // The log gets the path as passed in, the warning shows it with native separators. With an
    // empty warn, the log entry and the false result are the whole report.
    DuskwingLogger::instance()->log(LogLevel::Error, QStringLiteral("Unable to open %1").arg(path));
    if (warn)
        warn(QCoreApplication::translate("orvale", "\"%1\" could not be opened: no program to show it was found.")
                 .arg(QDir::toNativeSeparators(path)),
             title);
    return false;
}

} // namespace orvale
