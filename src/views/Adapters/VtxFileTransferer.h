#pragma once

#include "src/views/Adapters/AdapterBase.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QString>
#include <QTimer>

class QSocketNotifier;

namespace orvale {

// Sends one text (the beam document of an array) to the DSP software, which listens
// on a TCP port of the local machine (AppSettings::GetDspPort, 10003 by default).
// There is no framing and no reply: the text goes out as UTF-8 and the close of the
// connection ends it. The connection is checked 1, 2 and 3 s after the start;
// once it stands, the whole text is written and the connection closed. The connection
// is made once per transfer and never again behind the receiver's back: a receiver
// that resets it, even while it is being set up, is reported as having reset it.
//
// transferCompleted reports every started transfer exactly once. The protocol has no
// acknowledgement, so the one proof of delivery is the close: once every byte is
// out, the sending side is shut and the DSP software, which reads up to that end,
// closes its side in turn. Success therefore means that the DSP software took in
// the whole document and ended the connection in order; it cannot mean that the
// document was understood or applied there. Everything else is a failure with its
// reason, and the connection is dropped: no connection by the third check; the
// receiver resetting or closing the connection before that orderly close; any
// socket error; a send that makes no progress for the stall time-out. A close that
// does not come is a case of its own: the whole document was sent, but its receipt
// is not confirmed (reported as such, not as a failure to connect). On a local
// connection the system takes a beam document at once, so the sender cannot see the
// receiver read: the wait for the close grows with the document's size, long enough
// for a reader far slower than any plausible one (closeWaitMs).
// One transfer at a time: a call while one runs is ignored.
//
// Owned by the speaker adapter (by value, no Qt parent). UI thread only: it works on
// that thread's event loop. Destroying it drops a transfer in progress unreported.
class VtxFileTransferer : public AdapterBase
{
    Q_OBJECT

public:
    // How long a started send may go without any byte leaving before it fails; also
    // the fixed part of the wait for the receiver's close.
    static constexpr int kStallTimeoutMs = 10000;
    // The slowest reader the wait for the close allows for: a quarter of 1 KiB/s.
    static constexpr int kSlowestReaderBytesPerSecond = 256;

    // The wait for the receiver's close once every byte has left: the stall time plus
    // the time the slowest reader takes for the whole document (all of it may still
    // lie in the system's buffers). At most INT_MAX ms.
    static int closeWaitMs(qint64 bytes, int stallMs = kStallTimeoutMs,
                           int bytesPerSecond = kSlowestReaderBytesPerSecond);

    explicit VtxFileTransferer(QObject* parent = nullptr);
    ~VtxFileTransferer() override;

    // Starts sending the text; ignored (no signal) while a transfer is in progress.
    void transferVtxFile(QString text);
    bool isTransferInProgress() const { return m_transferInProgress; }
    // Replace kStallTimeoutMs and kSlowestReaderBytesPerSecond for the next transfers
    // (tests shorten the waits).
    void setStallTimeoutMs(int milliseconds) { m_stallMs = milliseconds; }
    void setSlowestReaderBytesPerSecond(int bytesPerSecond) { m_readerBytesPerSecond = bytesPerSecond; }
    // Replaces kCheckIntervalMs for the next transfers (tests shorten the checks).
    void setCheckIntervalMs(int milliseconds) { m_checkTimer.setInterval(milliseconds); }

signals:
    // On success the message is the number of bytes sent, in decimal; otherwise the
    // reason. sentUnconfirmed: not a success, but every byte was sent and only the
    // receiver's close did not come.
    void transferCompleted(bool wasSuccessful, QString errorMessage, bool sentUnconfirmed = false);

private slots:
    // The timed connection check; starts the send once connected.
    void doTransfer();

private:
    // Makes the transfer's one connection to the DSP port.
    void StartConnecting();
    // The connection being made was answered: adopted by the socket once it stands.
    void onConnectionAnswered();
    // Closes a connection still being made.
    void DropPendingConnection();
    QString ResetMessage() const;

    enum class Phase
    {
        Idle,
        Connecting,
        Sending,
        // Every byte is out and the sending side shut: waiting for the receiver's close.
        Closing
    };

    void onBytesWritten(qint64 count);
    void onSocketError(QAbstractSocket::SocketError error);
    void onDisconnected();
    // The receiver sent something, closed or reset the connection.
    void onPeerActivity();
    // Once nothing waits to be written: shuts the sending side and waits for the close.
    void CloseWhenSent();
    // Drops the connection, resets and reports.
    void Finish(bool wasSuccessful, const QString& message, bool sentUnconfirmed = false);

    static QString SocketErrorText(int code);

    static constexpr int kChecks = 3;
    static constexpr int kCheckIntervalMs = 1000;

    // A TCP socket without a read buffer of its own: it leaves what arrives to
    // onPeerActivity, which tells a reset from an orderly close (a buffering socket
    // reports both alike). QTcpSocket would buffer a connection it is given.
    QAbstractSocket m_socket{QAbstractSocket::TcpSocket, nullptr};
    // The connection being made, before the socket adopts it, and its watch.
    qintptr m_connecting = -1;
    QSocketNotifier* m_connectNotifier = nullptr;
    // Why the connection failed (a QAbstractSocket::SocketError).
    int m_connectError = QAbstractSocket::UnknownSocketError;
    // The port of the connection.
    quint16 m_port = 0;
    QTimer m_checkTimer;
    QTimer m_stallTimer;
    QByteArray m_buffer;
    qint64 m_bytesSent = 0;
    int m_stallMs = kStallTimeoutMs;
    int m_readerBytesPerSecond = kSlowestReaderBytesPerSecond;
    Phase m_phase = Phase::Idle;
    bool m_transferInProgress = false;
    int m_checksLeft = kChecks;
};

} // namespace orvale
