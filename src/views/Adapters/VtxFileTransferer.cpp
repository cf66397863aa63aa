#include "src/views/Adapters/VtxFileTransferer.h"

#include "src/data/Logging/DuskwingLogger.h"
#include "src/data/Settings/AppSettings.h"

#include <QHostAddress>
#include <QObject>

#include <map>

namespace orvale {

VtxFileTransferer::VtxFileTransferer(QObject* parent) : AdapterBase(parent)
{
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 0);
    m_stallTimer.setSingleShot(true);
    m_stallTimer.setInterval(kStallTimeoutMs);
    connect(&m_stallTimer, &QTimer::timeout, this, [this] {
        if (m_phase == Phase::Sending)
            Finish(false, tr("sending stopped: %1 of %2 bytes sent").arg(m_bytesSent).arg(m_buffer.size()));
    });
    connect(&m_socket, &QTcpSocket::bytesWritten, this, &VtxFileTransferer::onBytesWritten);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &VtxFileTransferer::onSocketError);
    connect(&m_socket, &QTcpSocket::disconnected, this, &VtxFileTransferer::onDisconnected);
}

VtxFileTransferer::~VtxFileTransferer()
{
    // The socket is a member and outlives this body: cut its signals to this
    // half-destroyed object first.
    m_phase = Phase::Idle;
    QObject::disconnect(&m_socket, nullptr, this, nullptr);
    m_socket.disconnectFromHost();
    m_buffer.clear();
}

void VtxFileTransferer::transferVtxFile(QString text)
{
    if (m_transferInProgress)
        return;
    m_transferInProgress = true;
    m_phase = Phase::Connecting;
    m_checksLeft = kChecks;
    m_bytesSent = 0;
    m_socket.connectToHost(QHostAddress(QHostAddress::LocalHost), AppSettings::Instance()->GetDspPort(),
                           QIODevice::ReadWrite);
    QTimer::singleShot(kCheckIntervalMs, this, &VtxFileTransferer::doTransfer);
    m_buffer = text.toUtf8();
}

void VtxFileTransferer::doTransfer()
{
    if (m_phase != Phase::Connecting)
        return;

    if (m_socket.state() != QAbstractSocket::ConnectedState)
    {
        if (--m_checksLeft > 0)
        {
            QTimer::singleShot(kCheckIntervalMs, this, &VtxFileTransferer::doTransfer);
            return;
        }
        Finish(false, SocketErrorText(m_socket.error()));
        return;
    }

    m_phase = Phase::Sending;
    // The socket keeps what the system does not take at once and sends it from the
    // event loop; bytesWritten counts what has really been handed over.
    qint64 queued = 0;
    while (queued < m_buffer.size())
    {
        const qint64 written = m_socket.write(m_buffer.constData() + queued, m_buffer.size() - queued);
        if (written < 0)
        {
            Finish(false, SocketErrorText(m_socket.error()));
            return;
        }
        queued += written;
    }
    // A socket error reported from inside write has already ended the transfer.
    if (m_phase != Phase::Sending)
        return;
    m_stallTimer.start();
    // Closes once everything queued has gone out; onDisconnected decides.
    m_socket.disconnectFromHost();
}

void VtxFileTransferer::onBytesWritten(qint64 count)
{
    if (m_phase != Phase::Sending)
        return;
    m_bytesSent += count;
    m_stallTimer.start();
}

void VtxFileTransferer::onSocketError(QAbstractSocket::SocketError error)
{
    // While connecting, the timed checks report the error.
    if (m_phase == Phase::Sending)
        Finish(false, SocketErrorText(error));
}

void VtxFileTransferer::onDisconnected()
{
    if (m_phase != Phase::Sending)
        return;
    if (m_bytesSent == m_buffer.size())
        Finish(true, QString::number(m_bytesSent));
    else
        Finish(false, tr("connection closed after %1 of %2 bytes").arg(m_bytesSent).arg(m_buffer.size()));
}

void VtxFileTransferer::Finish(bool wasSuccessful, const QString& message)
{
    // Idle first: aborting the socket may call back synchronously.
    m_phase = Phase::Idle;
    m_stallTimer.stop();
    m_socket.abort();
    m_checksLeft = kChecks;
    m_buffer.clear();
    if (!wasSuccessful)
    {
        const QString line = QStringLiteral("Sending beam data to the DSP software failed: %1").arg(message);
        DuskwingLogger::instance()->log(LogLevel::Warning, line);
    }
    emit transferCompleted(wasSuccessful, message);
    // Cleared only now, so that a new transfer started from a slot of the signal
    // is ignored.
    m_transferInProgress = false;
}

QString VtxFileTransferer::SocketErrorText(int code)
{
    static const std::map<int, QString> texts = {
        {QAbstractSocket::ConnectionRefusedError, tr("connection was refused")},
        {QAbstractSocket::RemoteHostClosedError, tr("remote host closed the connection")},
        {QAbstractSocket::HostNotFoundError, tr("specified host was not found")},
        {QAbstractSocket::SocketAccessError, tr("socket encountered an access error")},
        {QAbstractSocket::SocketResourceError, tr("socket unable to obtain necessary resources")},
        {QAbstractSocket::SocketTimeoutError,
         tr("socket did not receive data from the distant end in an expected time")},
        {QAbstractSocket::NetworkError, tr("socket encountered a general network failure")},
        {QAbstractSocket::AddressInUseError, tr("socket address is already in use")},
        {QAbstractSocket::SocketAddressNotAvailableError, tr("socket addresses is not available")},
        {QAbstractSocket::UnsupportedSocketOperationError, tr("unsupported socket operation requested")},
        {QAbstractSocket::UnfinishedSocketOperationError, tr("socket unable to finish requested operation")},
    };
    const auto it = texts.find(code);
    if (it != texts.end())
        return it->second;
    return tr("unknown socket error encountered '%1'").arg(code);
}

} // namespace orvale
