// The diagnostics window: lines logged on another thread arrive once (also after the
// window was shown twice), only while visible and running; pause, copy and clear; the
// 5000-row limit.
#include "src/data/Logging/DuskwingLogger.h"
#include "src/data/Logging/Logger.h"
#include "src/views/DiagnosticDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

using namespace orvale;

namespace {

constexpr int kFlushMs = 10000;

class DiagnosticDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_list = m_dialog.findChild<QListWidget*>("lstLogMessages");
        m_pause = m_dialog.findChild<QPushButton*>("btnPause");
        m_copy = m_dialog.findChild<QPushButton*>("btnCopy");
        m_clear = m_dialog.findChild<QPushButton*>("btnClear");
        m_close = m_dialog.findChild<QPushButton*>("btnClose");
        ASSERT_TRUE(m_list && m_pause && m_copy && m_clear && m_close);
    }

    void TearDown() override
    {
        m_dialog.hide();
        Logger::instance()->removeEventListener(DuskwingLogger::instance());
    }

    // Logs an error line from a thread of its own and waits until the logger has handed
    // it on and the queued delivery to the UI thread has run.
    static void LogFromWorker(const QString& text)
    {
        std::thread worker([text] { DuskwingLogger::instance()->log(LogLevel::Error, text); });
        worker.join();
        ASSERT_TRUE(Logger::instance()->flush(kFlushMs));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Rows whose text ends with the fragment.
    int rowsEndingWith(const QString& fragment) const
    {
        int count = 0;
        for (int i = 0; i < m_list->count(); ++i)
            count += m_list->item(i)->text().endsWith(fragment) ? 1 : 0;
        return count;
    }

    void deliver(const QString& line)
    {
        ASSERT_TRUE(
            QMetaObject::invokeMethod(&m_dialog, "handleRxLogEvent", Qt::DirectConnection, Q_ARG(QString, line)));
    }

    DiagnosticDialog m_dialog;
    QListWidget* m_list = nullptr;
    QPushButton* m_pause = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_close = nullptr;
};

TEST_F(DiagnosticDialogTest, ShowsEachLineOnceOnlyWhileVisible)
{
    EXPECT_EQ(m_dialog.objectName(), "orvale__DiagnosticDialog");
    EXPECT_FALSE(m_dialog.testAttribute(Qt::WA_QuitOnClose));

    LogFromWorker("before first show");
    m_dialog.show();
    m_dialog.setVisible(true); // a repeated show request
    LogFromWorker("while shown twice");
    EXPECT_EQ(rowsEndingWith("while shown twice"), 1);
    EXPECT_EQ(rowsEndingWith("before first show"), 0);
    // The row is the logger's formatted line: date, time, milliseconds and level letter.
    const QString row = m_list->item(0)->text();
    EXPECT_TRUE(QRegularExpression(R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\.\d{3} \(E\): while shown twice$)")
                    .match(row)
                    .hasMatch())
        << row.toStdString();

    QTest::mouseClick(m_close, Qt::LeftButton);
    EXPECT_FALSE(m_dialog.isVisible());
    LogFromWorker("while hidden");
    m_dialog.show();
    LogFromWorker("shown again");
    EXPECT_EQ(rowsEndingWith("while hidden"), 0);
    EXPECT_EQ(rowsEndingWith("while shown twice"), 1); // rows survive hiding
    EXPECT_EQ(rowsEndingWith("shown again"), 1);
    EXPECT_TRUE(m_list->item(0)->text().endsWith("shown again")); // newest at the top
}

TEST_F(DiagnosticDialogTest, PauseDropsLinesAndEnablesCopyAndClear)
{
    m_dialog.show();
    EXPECT_EQ(m_pause->text(), "Pause");
    EXPECT_FALSE(m_copy->isEnabled());
    EXPECT_FALSE(m_clear->isEnabled());
    deliver("first");
    deliver("second");

    QTest::mouseClick(m_pause, Qt::LeftButton);
    EXPECT_EQ(m_pause->text(), "Resume");
    EXPECT_TRUE(m_copy->isEnabled());
    EXPECT_TRUE(m_clear->isEnabled());
    deliver("while paused");
    LogFromWorker("logged while paused");

    QTest::mouseClick(m_copy, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "second\nfirst");

    QTest::mouseClick(m_pause, Qt::LeftButton);
    EXPECT_EQ(m_pause->text(), "Pause");
    EXPECT_FALSE(m_copy->isEnabled());
    EXPECT_FALSE(m_clear->isEnabled());
    EXPECT_EQ(m_list->count(), 2); // paused lines never appear later

    QTest::mouseClick(m_pause, Qt::LeftButton);
    QTest::mouseClick(m_clear, Qt::LeftButton);
    EXPECT_EQ(m_list->count(), 0);
    QApplication::clipboard()->setText("stale");
    QTest::mouseClick(m_copy, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "");
}

TEST_F(DiagnosticDialogTest, KeepsTheNewest5000Rows)
{
    for (int i = 1; i <= 5001; ++i)
        deliver(QString::number(i));
    EXPECT_EQ(m_list->count(), 5000);
    EXPECT_EQ(m_list->item(0)->text(), "5001");
    EXPECT_EQ(m_list->item(4999)->text(), "2"); // line 1, the oldest, went
}

} // namespace
