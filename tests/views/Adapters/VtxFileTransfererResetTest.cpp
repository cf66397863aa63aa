// The DSP link against a receiver on 127.0.0.1 that resets the connection: while the
// connection is still being set up, once the sender has seen it stand, after reading
// part of the document and after reading all of it, and, on a thread of its own, the
// moment a beam document arrives, racing the sender's close. Every time the reset is
// reported as a reset, at once, and the sender never connects a second time behind the
// receiver's back.
#include "data/Nodes/ArrayNodesTestSupport.h"
#include "support/LoopbackPort.h"
#include "support/SettingsTestFolder.h"

#include "src/data/Settings/AppSettings.h"
#include "src/export/BeamXmlGenerator.h"
#include "src/views/Adapters/VtxFileTransferer.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include <poll.h>
#include <sys/socket.h>

using namespace orvale;

namespace {

// Bound for every wait.
constexpr int kWaitMs = 20000;

// The DSP software's side on plain sockets, moved step by step by the test: nothing of
// it runs in the event loop, so each step happens exactly where the test puts it.
class Receiver
{
public:
    bool ready() const { return m_listening.ready(); }
    quint16 port() const { return m_listening.port(); }
    qint64 received() const { return m_received; }

    // A connection waits in the backlog, not yet accepted.
    bool Waiting(int timeoutMs) const
    {
        pollfd listening{m_listening.descriptor(), POLLIN, 0};
        return ::poll(&listening, 1, timeoutMs) == 1;
    }

    // Takes the sender's connection. Without the event loop, the sender cannot yet
    // have looked at its connection: it is still being set up on its side.
    bool Accept(bool runEventLoop)
    {
        const bool waiting =
            runEventLoop ? QTest::qWaitFor([this] { return Waiting(0); }, kWaitMs) : Waiting(kWaitMs);
        if (waiting)
            m_accepted.reset(::accept4(m_listening.descriptor(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        return m_accepted.valid();
    }

    // Reads, with the event loop running, until count bytes have arrived.
    bool ReadUntil(qint64 count)
    {
        return QTest::qWaitFor([&] { return ReadArrived(count); }, kWaitMs);
    }

    // Reads until count bytes have arrived, without the event loop and without pausing:
    // on a thread of its own, the receiver takes the bytes the moment they arrive.
    bool SpinUntil(qint64 count)
    {
        QElapsedTimer waiting;
        waiting.start();
        while (!ReadArrived(count))
        {
            if (waiting.elapsed() > kWaitMs)
                return false;
        }
        return true;
    }

    // Closes the connection without lingering: the system answers with a reset.
    void Reset()
    {
        const linger noLinger{1, 0};
        ::setsockopt(m_accepted.get(), SOL_SOCKET, SO_LINGER, &noLinger, sizeof(noLinger));
        m_accepted.reset();
    }

private:
    // Reads what has arrived, up to count bytes in all; true once count bytes are in.
    bool ReadArrived(qint64 count)
    {
        char chunk[64 * 1024];
        ssize_t got = 0;
        while (m_received < count &&
               (got = ::recv(m_accepted.get(), chunk, std::min<qint64>(sizeof(chunk), count - m_received), 0)) > 0)
            m_received += got;
        return m_received >= count;
    }

    test::LoopbackPort m_listening{8};
    test::SocketDescriptor m_accepted;
    qint64 m_received = 0;
};

class VtxFileTransfererResetTest : public test::SettingsTestFolder
{
};

} // namespace

TEST_F(VtxFileTransfererResetTest, AResetAtAnyMomentIsReportedAtOnceAndNeverReconnected)
{
    enum class Moment
    {
        SettingUp,  // before the sender has looked at its connection
        Standing,   // after the sender has seen the connection stand, before sending
        ReadPart,   // after reading the first part of the document
        ReadAll     // after reading all of it, before closing
    };
    // A two-module array's beam document, and one far beyond every system buffer.
    constexpr int kBeamDocument = 12843;
    constexpr int kLarge = 8 * 1024 * 1024;
    const struct
    {
        const char* name;
        Moment moment;
        int size;
        const char* message; // the start of the report
    } cases[] = {
        {"setting up", Moment::SettingUp, kBeamDocument,
         "Vantix Composer reset the connection after 0 of 12843 bytes were handed to the connection"},
        {"setting up, large", Moment::SettingUp, kLarge,
         "Vantix Composer reset the connection after 0 of 8388608 bytes were handed to the connection"},
        {"standing", Moment::Standing, kBeamDocument,
         "Vantix Composer reset the connection after 0 of 12843 bytes were handed to the connection"},
        {"read part", Moment::ReadPart, kLarge, "Vantix Composer reset the connection after "},
        {"read all", Moment::ReadAll, kBeamDocument,
         "Vantix Composer reset the connection after 12843 of 12843 bytes were handed to the connection"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Receiver receiver;
        ASSERT_TRUE(receiver.ready());
        AppSettings::Instance()->SetDspPort(receiver.port());
        VtxFileTransferer transferer;
        // Short waits, so that a reset taken for anything else is reported within the test's bounds.
        transferer.setStallTimeoutMs(1500);
        transferer.setSlowestReaderBytesPerSecond(1024 * 1024);
        // Standing: the first check, which sends, comes long after the reset, however
        // busy the machine.
        if (c.moment == Moment::Standing)
            transferer.setCheckIntervalMs(kWaitMs);
        QSignalSpy spy(&transferer, &VtxFileTransferer::transferCompleted);

        transferer.transferVtxFile(QString(c.size, QLatin1Char('x')));
        ASSERT_TRUE(receiver.Accept(c.moment != Moment::SettingUp));
        if (c.moment == Moment::Standing)
        {
            QTest::qWait(300); // the sender sees the connection stand
        }
        else if (c.moment == Moment::ReadPart)
        {
            ASSERT_TRUE(receiver.ReadUntil(1024 * 1024));
        }
        else if (c.moment == Moment::ReadAll)
        {
            ASSERT_TRUE(receiver.ReadUntil(c.size));
        }
        receiver.Reset();
        QElapsedTimer sinceReset;
        sinceReset.start();
        // Still without the event loop: the reset reaches the sender before it looks.
        if (c.moment == Moment::SettingUp)
            QThread::msleep(20);

        ASSERT_TRUE(spy.count() > 0 || spy.wait(kWaitMs));
        const qint64 reportMs = sinceReset.elapsed();
        ASSERT_EQ(spy.count(), 1);
        const QString message = spy[0][1].toString();
        EXPECT_FALSE(spy[0][0].toBool()) << message.toStdString();
        EXPECT_FALSE(spy[0][2].toBool()) << message.toStdString();
        EXPECT_TRUE(message.startsWith(QLatin1String(c.message))) << message.toStdString();
        EXPECT_LT(reportMs, 2000) << message.toStdString();
        // The one connection was the one reset: no other ever reaches the receiver.
        QTest::qWait(100);
        EXPECT_FALSE(receiver.Waiting(0));
        EXPECT_EQ(spy.count(), 1);
    }
}

// A transfer started as soon as the one before was reset keeps its own schedule: the
// checks of the transfer that ended never act on it (its first check, which sends, comes
// a second after its own start, not when the ended transfer's next check was due).
TEST_F(VtxFileTransfererResetTest, ATransferStartedRightAfterAResetChecksOnItsOwnSchedule)
{
    Receiver resetting;
    ASSERT_TRUE(resetting.ready());
    AppSettings::Instance()->SetDspPort(resetting.port());
    VtxFileTransferer transferer;
    QSignalSpy spy(&transferer, &VtxFileTransferer::transferCompleted);
    transferer.transferVtxFile(QString(100, QLatin1Char('x')));
    ASSERT_TRUE(resetting.Accept(true));
    QTest::qWait(500); // half way to the first check
    resetting.Reset();
    ASSERT_TRUE(spy.wait(kWaitMs));
    ASSERT_FALSE(spy[0][0].toBool());

    Receiver reading;
    ASSERT_TRUE(reading.ready());
    AppSettings::Instance()->SetDspPort(reading.port());
    QElapsedTimer sinceStart;
    sinceStart.start();
    transferer.transferVtxFile(QString(100, QLatin1Char('y')));
    ASSERT_TRUE(reading.Accept(true));
    ASSERT_TRUE(reading.ReadUntil(1));
    // The ended transfer's check was due about 0.5 s after this start.
    EXPECT_GE(sinceStart.elapsed(), 900);
    ASSERT_TRUE(reading.ReadUntil(100));
}

// A beam document goes into the connection in one write, right before the sender shuts
// its side of it. A receiver that resets the connection the moment it has read part or
// all of the document races that shut: its reset comes before the shut, after it, or
// while it is made. Whichever, the report names the reset, with the number of bytes
// handed to the connection, every time.
TEST_F(VtxFileTransfererResetTest, AResetAsTheBeamDocumentArrivesIsReportedAsAResetEveryTime)
{
    REQUIRE_SAMPLE_CATALOGUE();
    // A two-module array with two beams.
    const auto array = nodes_test::NewArray("Center Hang", 2);
    array->setNumBeams(2);
    QString document;
    BeamXmlGenerator::writeBeamDocument(document, array);
    const qint64 size = document.toUtf8().size();
    ASSERT_EQ(size, 12843);
    const QRegularExpression resetReport(
        QStringLiteral("^Vantix Composer reset the connection after (\\d+) of 12843 bytes were handed to the "
                       "connection$"));
    constexpr int kRuns = 50;
    const struct
    {
        const char* name;
        qint64 readBeforeReset;
    } moments[] = {{"read part", 1024}, {"read all", size}};
    for (const auto& moment : moments)
    {
        SCOPED_TRACE(moment.name);
        for (int run = 0; run < kRuns; ++run)
        {
            SCOPED_TRACE(run);
            Receiver receiver;
            ASSERT_TRUE(receiver.ready());
            AppSettings::Instance()->SetDspPort(receiver.port());
            VtxFileTransferer transferer;
            // The first check, which sends, soon after the start.
            transferer.setCheckIntervalMs(5);
            transferer.setStallTimeoutMs(1500);
            transferer.setSlowestReaderBytesPerSecond(1024 * 1024);
            QSignalSpy spy(&transferer, &VtxFileTransferer::transferCompleted);

            transferer.transferVtxFile(document);
            bool resetDone = false;
            std::thread resetting([&] {
                resetDone = receiver.Accept(false) && receiver.SpinUntil(moment.readBeforeReset);
                if (resetDone)
                    receiver.Reset();
            });
            const bool reported = spy.wait(kWaitMs);
            resetting.join();
            ASSERT_TRUE(resetDone);
            ASSERT_TRUE(reported);
            ASSERT_EQ(spy.count(), 1);
            const QString message = spy[0][1].toString();
            EXPECT_FALSE(spy[0][0].toBool()) << message.toStdString();
            const QRegularExpressionMatch match = resetReport.match(message);
            ASSERT_TRUE(match.hasMatch()) << message.toStdString();
            // Handed to the connection: at least what the receiver read, at most all.
            const qint64 handed = match.captured(1).toLongLong();
            EXPECT_GE(handed, receiver.received()) << message.toStdString();
            EXPECT_LE(handed, size) << message.toStdString();
        }
    }
}
