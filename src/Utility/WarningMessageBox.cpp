#include "src/Utility/WarningMessageBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace orvale {

void showWarningMessageBox(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
    if (auto* button = box.findChild<QPushButton*>()) {
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumSize(80, 24);
    }
    box.exec();
}

} // namespace orvale
