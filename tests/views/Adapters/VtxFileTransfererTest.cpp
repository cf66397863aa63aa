// The DSP link against a real listener on 127.0.0.1 standing in for the DSP
// software: the document arrives whole and then the close; nothing listening; a
// listener that resets or closes the connection at once, or after reading part of
// the document, never accepts it, or stops reading; a listener whose queue of waiting
// connections is full; a second send while one runs; UTF-8 byte counts; a document
// larger than the socket buffers with a slow reader.
#include "data/Nodes/ArrayNodesTestSupport.h"
#include "support/LoopbackPort.h"
#include "support/SettingsTestFolder.h"

#include "src/data/Settings/AppSettings.h"
#include "src/export/BeamXmlGenerator.h"
#include "src/views/Adapters/VtxFileTransferer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>


using namespace orvale;

namespace {

// Bound for every wait: far beyond the three one-second checks.
constexpr int kWaitMs = 20000;

// The DSP software's side: accepts connections and collects what arrives.
class Listener
{
public:
    enum class Mode
    {
        Read,          // reads whatever arrives
        ResetAtOnce,   // resets every connection as soon as it is accepted
        CloseAtOnce,   // closes every connection as soon as it is accepted
        ReadPartReset, // reads 64 KiB, then resets
        ReadPartClose, // reads 64 KiB, then closes its side in order and reads no more
        NeverAccept,   // leaves connections to the system's backlog
        NeverRead,     // accepts, then reads nothing
        Slow,          // reads at most 64 KiB every 2 ms
        Trickle        // reads 128 bytes every 125 ms: 1 KiB/s
    };

    explicit Listener(Mode mode) : m_mode(mode)
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        if (mode == Mode::NeverAccept)
            m_server.pauseAccepting();
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { Accept(); });
        m_slowTimer.setInterval(2);
        QObject::connect(&m_slowTimer, &QTimer::timeout, &m_server, [this] { ReadSome(); });
    }

    static constexpr int kTrickleBytes = 128;
    static constexpr int kTrickleIntervalMs = 125;

    quint16 port() const { return m_server.serverPort(); }
    int connections() const { return m_connections; }
    const QByteArray& received() const { return m_received; }
    // The peer closed its side after sending.
    bool closed() const { return m_closed; }

private:
    void Accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection())
        {
            ++m_connections;
            if (m_mode == Mode::ResetAtOnce || m_mode == Mode::CloseAtOnce)
            {
                End(socket, m_mode == Mode::ResetAtOnce);
                continue;
            }
            m_socket = socket;
            if (m_mode == Mode::NeverRead)
            {
                // Qt takes no more from the system than this one byte.
                socket->setReadBufferSize(1);
                continue;
            }
            if (m_mode == Mode::Slow || m_mode == Mode::Trickle)
            {
                // Qt takes no more from the system than this, so the sender's side fills up
                // and the end of the stream is seen only once everything was read.
                socket->setReadBufferSize(m_mode == Mode::Slow ? 64 * 1024 : kTrickleBytes);
                if (m_mode == Mode::Trickle)
                    m_slowTimer.setInterval(kTrickleIntervalMs);
                m_slowTimer.start();
            }
            else
                QObject::connect(socket, &QTcpSocket::readyRead, &m_server, [this] { ReadSome(); });
            QObject::connect(socket, &QTcpSocket::readChannelFinished, &m_server, [this] {
                ReadSome();
                m_closed = true;
            });
        }
    }

    void ReadSome()
    {
        if (!m_socket)
            return;
        const bool part = m_mode == Mode::ReadPartReset || m_mode == Mode::ReadPartClose;
        if (m_mode == Mode::Trickle)
            m_received += m_socket->read(kTrickleBytes);
        else
            m_received += m_mode == Mode::Slow || part ? m_socket->read(64 * 1024) : m_socket->readAll();
        if (part && m_received.size() >= 64 * 1024)
        {
            if (m_mode == Mode::ReadPartReset)
                End(m_socket.data(), true);
            else
            {
                // An orderly end of its side: closing the socket itself with unread
                // data in it would make the system reset the connection.
                ::shutdown(static_cast<int>(m_socket->socketDescriptor()), SHUT_WR);
                QObject::disconnect(m_socket.data(), nullptr, &m_server, nullptr);
            }
        }
    }

    // A reset (no lingering: the system answers with a reset) or an orderly close.
    static void End(QTcpSocket* socket, bool reset)
    {
        if (reset)
        {
            const linger noLinger{1, 0};
            ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &noLinger,
                         sizeof(noLinger));
        }
        socket->abort();
        socket->deleteLater();
    }

    Mode m_mode;
    QTcpServer m_server;
    QTimer m_slowTimer;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_received;
    int m_connections = 0;
    bool m_closed = false;
};

// A receiver whose queue of connections waiting to be accepted is full: it listens with
// the shortest queue, fills it with one connection of its own and never accepts. The
// system leaves every further connection unanswered (it drops the requests).
class FullQueue
{
public:
    FullQueue() : m_filling(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        m_ready = m_listening.ready() && m_listening.ConnectTo(m_filling);
    }

    bool ready() const { return m_ready; }
    quint16 port() const { return m_listening.port(); }

private:
    test::LoopbackPort m_listening{0};
    test::SocketDescriptor m_filling;
    bool m_ready = false;
};

// The descriptors the process has open.
int OpenDescriptors()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

class VtxFileTransfererTest : public test::SettingsTestFolder
{
protected:
    void UsePort(quint16 port) { AppSettings::Instance()->SetDspPort(port); }

    // Waits for the one report of a transfer.
    static void WaitForReport(QSignalSpy& spy)
    {
        EXPECT_TRUE(spy.count() > 0 || spy.wait(kWaitMs));
    }

    static bool WaitForDocument(const Listener& listener, const QByteArray& document)
    {
        return QTest::qWaitFor([&] { return listener.closed() && listener.received().size() >= document.size(); },
                               kWaitMs);
    }
};

} // namespace

TEST_F(VtxFileTransfererTest, DocumentArrivesWholeThenTheClose)
{
    Listener listener(Listener::Mode::Read);
    UsePort(listener.port());
    VtxFileTransferer transferer;
    QSignalSpy spy(&transferer, &VtxFileTransferer::transferCompleted);

    const QString text = QStringLiteral("<?xml version=\"1.0\"?>\n<QLA40/>\n");
    transferer.transferVtxFile(text);
    EXPECT_TRUE(transferer.isTransferInProgress());
    WaitForReport(spy);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toBool(), true);
    EXPECT_EQ(spy[0][1].toString(), QString::number(text.size())); // ASCII: one byte a character
    EXPECT_FALSE(transferer.isTransferInProgress());
    ASSERT_TRUE(WaitForDocument(listener, text.toUtf8()));
    EXPECT_EQ(listener.received(), text.toUtf8());
    EXPECT_EQ(listener.connections(), 1);
}

// Every way the receiver can fail to take the document is a failure with its reason,
// never a success: only the receiver's orderly close after the last byte proves that
// it took everything.
TEST_F(VtxFileTransfererTest, EveryConnectionThatDoesNotEndInOrderFails)
{
    const test::LoopbackPort nobody(test::LoopbackPort::kNoListening);
    ASSERT_TRUE(nobody.ready());
    // A beam document's size, and one that no system buffer of a local connection holds.
    const QString small = QString(13000, QLatin1Char('b'));
    const QString large = QString(24 * 1024 * 1024, QLatin1Char('L'));
    constexpr int kStallMs = 1500;
    // The wait for the close shortened with it: 1.5 s + 13000 bytes at 26000 bytes/s.
    constexpr int kReaderBytesPerSecond = 26000;
    const struct
    {
        const char* name;
        std::unique_ptr<Listener> listener;
        const QString& document;
        const char* message; // alternatives separated by "|"
        bool sentUnconfirmed;
    } cases[] = {
        {"nobody listening", nullptr, small, "connection was refused", false},
        {"reset at once", std::make_unique<Listener>(Listener::Mode::ResetAtOnce), small,
         "Vantix Composer reset the connection after 0 of 13000 bytes", false},
        {"closed at once", std::make_unique<Listener>(Listener::Mode::CloseAtOnce), small,
         "closed the connection after 0 of 13000 bytes", false},
        {"read part, then reset", std::make_unique<Listener>(Listener::Mode::ReadPartReset), large,
         "Vantix Composer reset the connection after", false},
        {"read part, then closed", std::make_unique<Listener>(Listener::Mode::ReadPartClose), large,
         "Vantix Composer closed the connection after", false},
        // The system's backlog took the connection and its buffers the document.
        {"never accepted", std::make_unique<Listener>(Listener::Mode::NeverAccept), small,
         "the document was sent (all 13000 bytes), but its receipt was not confirmed: Vantix Composer did not "
         "close the connection within 2 s",
         true},
        {"accepted, never read", std::make_unique<Listener>(Listener::Mode::NeverRead), large,
         "sending stopped for 2 s", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        UsePort(c.listener ? c.listener->port() : nobody.port());
        VtxFileTransferer transferer;
        transferer.setStallTimeoutMs(kStallMs);
        transferer.setSlowestReaderBytesPerSecond(kReaderBytesPerSecond);
        QSignalSpy spy(&transferer, &VtxFileTransferer::transferCompleted);
        transferer.transferVtxFile(c.document);
        WaitForReport(spy);
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy[0][0].toBool(), false) << spy[0][1].toString().toStdString();
        EXPECT_EQ(spy[0][2].toBool(), c.sentUnconfirmed) << spy[0][1].toString().toStdString();
        const QString message = spy[0][1].toString();
        ASSERT_FALSE(QString::fromLatin1(c.message).isEmpty());
        const QStringList expected = QString::fromLatin1(c.message).split(QLatin1Char('|'));
        EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [&](const QString& e) { return message.contains(e); }))
            << message.toStdString();
        EXPECT_FALSE(transferer.isTransferInProgress());
        // No second report comes after the first.
        QTest::qWait(50);
        EXPECT_EQ(spy.count(), 1);
    }
}

// On a local connection the system takes a beam document at once, so the wait for the
// receiver's close covers its reading: the stall time plus the document at a quarter of
// 1 KiB/s. A reader far slower than 1 KiB/s is thus still a success.
TEST_F(VtxFileTransfererTest, TheWaitForTheCloseGrowsWithTheDocument)
{
    // A 2-module, 2-beam array's document is 12.8 KB: 10 s + 50 s.
    EXPECT_EQ(VtxFileTransferer::closeWaitMs(12800), 60000);
    EXPECT_EQ(VtxFileTransferer::kStallTimeoutMs, 10000);
    EXPECT_EQ(VtxFileTransferer::kSlowestReaderBytesPerSecond, 256);
    EXPECT_EQ(VtxFileTransferer::closeWaitMs(0), 10000);
    EXPECT_EQ(VtxFileTransferer::closeWaitMs(1), 10004); // 1000/256 ms, rounded up
    EXPECT_EQ(VtxFileTransferer::closeWaitMs(2048, 500, 256), 8500);
    EXPECT_EQ(VtxFileTransferer::closeWaitMs(qint64(1) << 40), std::numeric_limits<int>::max());
}

// A document read at 1 KiB/s, then the receiver's close: a success, although the close
// comes long after the stall time. A tenth of a beam document, with the stall time cut
// to 0.5 s and the real slowest-reader rate: the wait is 0.5 s + 8 s, the reading 2 s.
TEST_F(VtxFileTransfererTest, ASlowReaderThatClosesInOrderIsASuccess)
{
    Listener listener(Listener::Mode::Trickle);
    UsePort(listener.port());
    VtxFileTransferer transferer;
    transferer.setStallTimeoutMs(500);
    QSignalSpy spy(&transferer, &VtxFileTransferer::transferCompleted);
    const QByteArray document(2048, 'd');
    transferer.transferVtxFile(QString::fromLatin1(document));
    WaitForReport(spy);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toBool(), true) << spy[0][1].toString().toStdString();
    EXPECT_EQ(spy[0][1].toString(), "2048");
    EXPECT_EQ(spy[0][2].toBool(), false);
    ASSERT_TRUE(WaitForDocument(listener, document));
    EXPECT_EQ(listener.received(), document);
}

TEST_F(VtxFileTransfererTest, SecondSendWhileOneRunsIsIgnored)
{
    Listener listener(Listener::Mode::Read);
    UsePort(listener.port());
    VtxFileTransferer transferer;
    QSignalSpy spy(&transferer, &VtxFileTransferer::transferCompleted);

    const QByteArray first = "<first/>";
    transferer.transferVtxFile(QString::fromUtf8(first));
    transferer.transferVtxFile(QStringLiteral("<second/>"));
    WaitForReport(spy);
    ASSERT_TRUE(WaitForDocument(listener, first));
    EXPECT_EQ(listener.received(), first);
    EXPECT_EQ(listener.connections(), 1);
    // No late report of the dropped call either.
    QTest::qWait(50);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(VtxFileTransfererTest, ReportsUtf8BytesOfANonAsciiName)
{
    REQUIRE_SAMPLE_CATALOGUE();
    Listener listener(Listener::Mode::Read);
    UsePort(listener.port());
    VtxFileTransferer transferer;
    QSignalSpy spy(&transferer, &VtxFileTransferer::transferCompleted);

    QString document;
    BeamXmlGenerator::writeBeamDocument(document, nodes_test::NewArray("Bühne Süd – 東", 1));
    const QByteArray bytes = document.toUtf8();
    // ü twice (2 bytes each), the dash and 東 (3 bytes each): 6 more bytes than characters.
    ASSERT_EQ(bytes.size(), document.size() + 6);

    transferer.transferVtxFile(document);
    WaitForReport(spy);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toBool(), true);
    EXPECT_EQ(spy[0][1].toString(), QString::number(bytes.size()));
    ASSERT_TRUE(WaitForDocument(listener, bytes));
    EXPECT_EQ(listener.received(), bytes);
}

TEST_F(VtxFileTransfererTest, LargeDocumentToASlowReaderArrivesWholeEvenIfTheSenderGoesAtOnce)
{
    Listener listener(Listener::Mode::Slow);
    UsePort(listener.port());
    // 24 MiB: more than the system's send and receive buffers of a local connection hold.
    const QString line = QStringLiteral("<Property name=\"Delay\" value=\"12.5\" driver=\"0\" units=\"usec\"/>\n");
    QString text;
    text.reserve(24 * 1024 * 1024);
    while (text.size() < 24 * 1024 * 1024)
        text += line;
    const QByteArray bytes = text.toUtf8();

    auto transferer = std::make_unique<VtxFileTransferer>();
    QSignalSpy spy(transferer.get(), &VtxFileTransferer::transferCompleted);
    transferer->transferVtxFile(text);
    WaitForReport(spy);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toBool(), true) << spy[0][1].toString().toStdString();
    EXPECT_EQ(spy[0][1].toString(), QString::number(bytes.size()));
    // Success means the bytes have left: the sender may go away at once.
    transferer.reset();
    ASSERT_TRUE(WaitForDocument(listener, bytes)) << listener.received().size();
    EXPECT_TRUE(listener.received() == bytes);
}

// A receiver that never answers (its queue of waiting connections is full) is named as
// such after the three checks, with no unknown error, and every connection attempt is
// closed: many transfers at once, so that they share the one wait of 3 s, leave the
// process with the descriptors it had.
TEST_F(VtxFileTransfererTest, AReceiverThatNeverAnswersIsNamedAndItsAttemptsClosed)
{
    FullQueue receiver;
    ASSERT_TRUE(receiver.ready());
    UsePort(receiver.port());
    constexpr int kTransfers = 20;
    const int openBefore = OpenDescriptors();
    {
        // When each transfer started and when it was reported, read from one clock just
        // before the start and at the report: a busy machine makes the time between them
        // only longer.
        QElapsedTimer clock;
        clock.start();
        std::vector<qint64> startedMs(kTransfers, 0);
        std::vector<qint64> reportedMs(kTransfers, 0);
        std::vector<std::unique_ptr<VtxFileTransferer>> transferers;
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (int i = 0; i < kTransfers; ++i)
        {
            transferers.push_back(std::make_unique<VtxFileTransferer>());
            spies.push_back(std::make_unique<QSignalSpy>(transferers.back().get(),
                                                         &VtxFileTransferer::transferCompleted));
            QObject::connect(transferers.back().get(), &VtxFileTransferer::transferCompleted, transferers.back().get(),
                             [&clock, &reportedMs, i] { reportedMs[i] = clock.elapsed(); });
            startedMs[i] = clock.elapsed();
            transferers.back()->transferVtxFile(QStringLiteral("<QLA40/>"));
        }
        const QString expected = QStringLiteral("no connection within 3 s: Vantix Composer did not accept it (its "
                                                "queue of waiting connections may be full, or another program "
                                                "listens on port %1)")
                                     .arg(receiver.port());
        for (int i = 0; i < kTransfers; ++i)
        {
            SCOPED_TRACE(i);
            QSignalSpy& spy = *spies[i];
            WaitForReport(spy);
            ASSERT_EQ(spy.count(), 1);
            EXPECT_FALSE(spy[0][0].toBool());
            EXPECT_EQ(spy[0][1].toString().toStdString(), expected.toStdString());
            // Nothing is reported before the third check, 3 s after the start (a timer of
            // Qt's may come up to 5 % early).
            EXPECT_GE(reportedMs[i] - startedMs[i], 2500);
        }
    }
    EXPECT_EQ(OpenDescriptors(), openBefore);
}
