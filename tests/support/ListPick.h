#pragma once

// A combo box's choice made as the user makes it: the list opened, the option reached
// with the arrow keys and taken with Return, then the event loop turned so that the
// report the box sends once its list has closed arrives too.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

namespace orvale::test {

inline ::testing::AssertionResult PickFromList(QComboBox* combo, const QString& option)
{
    if (combo == nullptr)
        return ::testing::AssertionFailure() << "no combo box";
    const int target = combo->findText(option);
    if (target < 0)
        return ::testing::AssertionFailure() << "no option " << option.toStdString();
    combo->showPopup();
    for (int at = combo->currentIndex(); at != target; at += target > at ? 1 : -1)
        QTest::keyClick(combo->view(), target > at ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    return ::testing::AssertionSuccess();
}

} // namespace orvale::test
