#pragma once

// For tests that date files by whole days and read the ages the program shows: the
// program reads the clock itself, after the test has, and when midnight falls in
// between, the age it shows is a day more than the test expects.

#include <QDateTime>
#include <QThread>

namespace orvale::test {

// Started within the margin before midnight, waits until the day has turned (a wait
// of at most the margin); otherwise returns at once.
inline void KeepClearOfMidnight(int marginSeconds = 60)
{
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 left = now.msecsTo(QDateTime(now.date().addDays(1), QTime(0, 0)));
    if (left >= 0 && left < marginSeconds * 1000LL)
        QThread::msleep(static_cast<unsigned long>(left) + 100);
}

} // namespace orvale::test
