#include "src/views/Adapters/VtxFileTransferer.h"

#include "src/data/Logging/DuskwingLogger.h"
#include "src/data/Settings/AppSettings.h"

#include <QObject>
#include <QSocketNotifier>

#include <algorithm>
#include <limits>
#include <map>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace orvale {

namespace {

// What the receiver's side of the connection holds, looked at without taking it.
enum class PeerState
{
    Data,    // bytes to read
    Closed,  // the receiver closed its side in order
    Reset,   // the connection was reset or broke
    Nothing  // no news (a spurious wake-up)
};

PeerState PeekPeer(qintptr descriptor)
{
    char byte = 0;
#ifdef _WIN32
    const int got = ::recv(static_cast<SOCKET>(descriptor), &byte, 1, MSG_PEEK);
    if (got > 0)
        return PeerState::Data;
    if (got == 0)
        return PeerState::Closed;
    return WSAGetLastError() == WSAEWOULDBLOCK ? PeerState::Nothing : PeerState::Reset;
#else
    const ssize_t got = ::recv(static_cast<int>(descriptor), &byte, 1, MSG_PEEK);
    if (got > 0)
        return PeerState::Data;
    if (got == 0)
        return PeerState::Closed;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? PeerState::Nothing : PeerState::Reset;
#endif
}

constexpr qintptr kNoDescriptor = -1;

// The outcome of a connection attempt, as the socket's pending error tells it.
enum class Attempt
{
    Connected,
    Pending, // not yet answered
    Reset,   // the receiver took the connection and reset it
    Failed   // refused or otherwise failed; see the error code
};

// The system's sockets, the same on every platform: Winsock names its error codes
// after the POSIX ones with the prefix WSA.
#ifdef _WIN32
using NativeSocket = SOCKET;
using NativeLength = int;
constexpr NativeSocket kInvalidSocket = INVALID_SOCKET;
#define SYSTEM_ERROR(name) WSA##name

int LastSocketError()
{
    return WSAGetLastError();
}

bool IsInProgress(int systemError)
{
    return systemError == WSAEWOULDBLOCK;
}

bool MakeNonBlocking(NativeSocket handle)
{
    u_long nonBlocking = 1;
    return ::ioctlsocket(handle, FIONBIO, &nonBlocking) == 0;
}

void CloseDescriptor(qintptr descriptor)
{
    ::closesocket(static_cast<SOCKET>(descriptor));
}
#else
using NativeSocket = int;
using NativeLength = socklen_t;
constexpr NativeSocket kInvalidSocket = -1;
#define SYSTEM_ERROR(name) name

int LastSocketError()
{
    return errno;
}

bool IsInProgress(int systemError)
{
    return systemError == EINPROGRESS || systemError == EINTR;
}

bool MakeNonBlocking(NativeSocket handle)
{
    return ::fcntl(handle, F_SETFD, FD_CLOEXEC) == 0 &&
           ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) | O_NONBLOCK) == 0;
}

void CloseDescriptor(qintptr descriptor)
{
    ::close(static_cast<int>(descriptor));
}
#endif

// The socket error code (QAbstractSocket::SocketError) of a system error that ended a
// connection attempt.
int SocketErrorCode(int systemError)
{
    switch (systemError)
    {
    case SYSTEM_ERROR(ECONNREFUSED):
        return QAbstractSocket::ConnectionRefusedError;
    case SYSTEM_ERROR(ETIMEDOUT):
    case SYSTEM_ERROR(ENETUNREACH):
    case SYSTEM_ERROR(EHOSTUNREACH):
        return QAbstractSocket::NetworkError;
    case SYSTEM_ERROR(EACCES):
#ifndef _WIN32
    case EPERM:
#endif
        return QAbstractSocket::SocketAccessError;
    case SYSTEM_ERROR(EMFILE):
    case SYSTEM_ERROR(ENOBUFS):
#ifndef _WIN32
    case ENFILE:
    case ENOMEM:
#endif
        return QAbstractSocket::SocketResourceError;
    case SYSTEM_ERROR(EADDRINUSE):
        return QAbstractSocket::AddressInUseError;
    case SYSTEM_ERROR(EADDRNOTAVAIL):
        return QAbstractSocket::SocketAddressNotAvailableError;
    default:
        return QAbstractSocket::UnknownSocketError;
    }
}

Attempt AttemptFromError(int systemError, int* errorCode)
{
    *errorCode = SocketErrorCode(systemError);
    return systemError == SYSTEM_ERROR(ECONNRESET) || systemError == SYSTEM_ERROR(ECONNABORTED) ? Attempt::Reset
                                                                                                  : Attempt::Failed;
}

// Starts one connection to port on the local machine, without waiting: a socket that
// does not block and one call of connect. Returns the socket, or kNoDescriptor when
// there is none (errorCode then tells why); attempt tells whether it already stands.
qintptr StartConnection(quint16 port, Attempt* attempt, int* errorCode)
{
    const NativeSocket handle = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (handle == kInvalidSocket)
    {
        *attempt = AttemptFromError(LastSocketError(), errorCode);
        return kNoDescriptor;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool failed = !MakeNonBlocking(handle) ||
                        ::connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0;
    const int systemError = failed ? LastSocketError() : 0;
    if (failed && !IsInProgress(systemError))
    {
        *attempt = AttemptFromError(systemError, errorCode);
        CloseDescriptor(static_cast<qintptr>(handle));
        return kNoDescriptor;
    }
    *attempt = failed ? Attempt::Pending : Attempt::Connected;
    return static_cast<qintptr>(handle);
}

// The socket's pending error (0: none), taken from it: the system reports it once.
int TakePendingError(qintptr descriptor)
{
    int systemError = 0;
    NativeLength length = sizeof(systemError);
    if (::getsockopt(static_cast<NativeSocket>(descriptor), SOL_SOCKET, SO_ERROR,
                     reinterpret_cast<char*>(&systemError), &length) != 0)
        systemError = LastSocketError();
    return systemError;
}

// Where a started connection stands. Asks the socket for its pending error, which
// ends the attempt for good: the attempt is never repeated, so a connection the
// receiver reset is never replaced by a new one it did not accept.
Attempt ConnectionState(qintptr descriptor, int* errorCode)
{
    const auto handle = static_cast<NativeSocket>(descriptor);
    int systemError = TakePendingError(descriptor);
    if (systemError != 0)
        return AttemptFromError(systemError, errorCode);
    sockaddr_in peer{};
    NativeLength peerLength = sizeof(peer);
    if (::getpeername(handle, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0)
        return Attempt::Connected;
    systemError = LastSocketError();
    return systemError == SYSTEM_ERROR(ENOTCONN) ? Attempt::Pending : AttemptFromError(systemError, errorCode);
}

// Whether a call on a connection that stood failed because the receiver reset it,
// after the error of that call and the socket's pending error. The reset ends the
// connection at once: the calls after it fail as "not connected" or as reset (as a
// broken pipe when the receiver had closed its side before), and the reset itself
// may still wait as the socket's pending error.
bool WasReset(qintptr descriptor, int systemError)
{
    const auto isReset = [](int error) {
        return error == SYSTEM_ERROR(ENOTCONN) || error == SYSTEM_ERROR(ECONNRESET) ||
#ifndef _WIN32
               error == EPIPE ||
#endif
               error == SYSTEM_ERROR(ECONNABORTED);
    };
    return isReset(systemError) || isReset(TakePendingError(descriptor));
}

#undef SYSTEM_ERROR

// Shuts the sending side of the connection; returns 0, or the system error.
int ShutSendingSide(qintptr descriptor)
{
#ifdef _WIN32
    const bool shut = ::shutdown(static_cast<SOCKET>(descriptor), SD_SEND) == 0;
#else
    const bool shut = ::shutdown(static_cast<int>(descriptor), SHUT_WR) == 0;
#endif
    return shut ? 0 : LastSocketError();
}

} // namespace

VtxFileTransferer::VtxFileTransferer(QObject* parent) : AdapterBase(parent)
{
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 0);
    // The connection checks: one timer, restarted by each check and stopped when the
    // transfer ends, so that no check of a transfer that ended acts on the next one.
    m_checkTimer.setSingleShot(true);
    m_checkTimer.setInterval(kCheckIntervalMs);
    connect(&m_checkTimer, &QTimer::timeout, this, &VtxFileTransferer::doTransfer);
    m_stallTimer.setSingleShot(true);
    connect(&m_stallTimer, &QTimer::timeout, this, [this] {
        const int seconds = (m_stallTimer.interval() + 999) / 1000;
        if (m_phase == Phase::Sending)
            Finish(false, tr("sending stopped for %1 s: %2 of %3 bytes sent")
                              .arg(seconds)
                              .arg(m_bytesSent)
                              .arg(m_buffer.size()));
        else if (m_phase == Phase::Closing)
            Finish(false,
                   tr("the document was sent (all %1 bytes), but its receipt was not confirmed: Vantix Composer "
                      "did not close the connection within %2 s")
                       .arg(m_buffer.size())
                       .arg(seconds),
                   true);
    });
    connect(&m_socket, &QAbstractSocket::bytesWritten, this, &VtxFileTransferer::onBytesWritten);
    connect(&m_socket, &QAbstractSocket::readyRead, this, &VtxFileTransferer::onPeerActivity);
    connect(&m_socket, &QAbstractSocket::errorOccurred, this, &VtxFileTransferer::onSocketError);
    connect(&m_socket, &QAbstractSocket::disconnected, this, &VtxFileTransferer::onDisconnected);
}

VtxFileTransferer::~VtxFileTransferer()
{
    // The socket is a member and outlives this body: cut its signals to this
    // half-destroyed object first.
    m_phase = Phase::Idle;
    DropPendingConnection();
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
    m_buffer = text.toUtf8();
    m_checkTimer.start();
    StartConnecting();
}

void VtxFileTransferer::StartConnecting()
{
    // The connection is made here, not by the socket: Qt's socket tests a connection
    // that is being set up by calling connect again, and when the receiver has reset
    // it meanwhile, that call quietly makes a new connection, which the receiver
    // never accepts. Here connect is called once, and the attempt's outcome is read
    // from the socket's pending error.
    m_connectError = QAbstractSocket::UnknownSocketError;
    m_port = AppSettings::Instance()->GetDspPort();
    Attempt attempt = Attempt::Failed;
    m_connecting = StartConnection(m_port, &attempt, &m_connectError);
    if (m_connecting == kNoDescriptor)
        return; // the last check reports the error
    if (attempt == Attempt::Connected)
    {
        onConnectionAnswered();
        return;
    }
    m_connectNotifier = new QSocketNotifier(m_connecting, QSocketNotifier::Write, this);
    connect(m_connectNotifier, &QSocketNotifier::activated, this, [this] { onConnectionAnswered(); });
}

void VtxFileTransferer::onConnectionAnswered()
{
    if (m_phase != Phase::Connecting || m_connecting == kNoDescriptor)
        return;
    const Attempt attempt = ConnectionState(m_connecting, &m_connectError);
    if (attempt == Attempt::Pending)
        return;
    const qintptr descriptor = m_connecting;
    m_connecting = kNoDescriptor;
    DropPendingConnection();
    if (attempt == Attempt::Connected &&
        m_socket.setSocketDescriptor(descriptor, QAbstractSocket::ConnectedState,
                                     QIODevice::ReadWrite | QIODevice::Unbuffered))
        return; // the next check sends
    if (attempt == Attempt::Connected)
        m_connectError = m_socket.error();
    CloseDescriptor(descriptor);
    if (attempt == Attempt::Reset)
        Finish(false, ResetMessage());
}

void VtxFileTransferer::DropPendingConnection()
{
    if (m_connectNotifier != nullptr)
    {
        // Maybe inside its own signal: deleted once that has returned.
        m_connectNotifier->setEnabled(false);
        m_connectNotifier->deleteLater();
        m_connectNotifier = nullptr;
    }
    if (m_connecting != kNoDescriptor)
        CloseDescriptor(m_connecting);
    m_connecting = kNoDescriptor;
}

QString VtxFileTransferer::ResetMessage() const
{
    // What was handed to the connection, not what the receiver took of it.
    return tr("Vantix Composer reset the connection after %1 of %2 bytes were handed to the connection")
        .arg(m_bytesSent)
        .arg(m_buffer.size());
}

void VtxFileTransferer::doTransfer()
{
    if (m_phase != Phase::Connecting)
        return;

    if (m_socket.state() != QAbstractSocket::ConnectedState)
    {
        if (--m_checksLeft > 0)
        {
            m_checkTimer.start();
            return;
        }
        // Still unanswered, with no error to tell: the system keeps asking a receiver
        // that does not answer. On a local connection, that is one whose queue of
        // connections waiting to be accepted is full (its system drops the requests).
        if (m_connecting != kNoDescriptor)
            Finish(false, tr("no connection within %1 s: Vantix Composer did not accept it (its queue of waiting "
                             "connections may be full, or another program listens on port %2)")
                              .arg((kChecks * m_checkTimer.interval() + 999) / 1000)
                              .arg(m_port));
        else
            Finish(false, SocketErrorText(m_connectError));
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
    m_bytesSent = m_buffer.size() - m_socket.bytesToWrite();
    m_stallTimer.start(m_stallMs);
    CloseWhenSent();
}

void VtxFileTransferer::onBytesWritten(qint64 count)
{
    if (m_phase != Phase::Sending)
        return;
    m_bytesSent = m_buffer.size() - m_socket.bytesToWrite();
    if (count > 0)
        m_stallTimer.start(m_stallMs);
    CloseWhenSent();
}

void VtxFileTransferer::CloseWhenSent()
{
    if (m_phase != Phase::Sending || m_socket.bytesToWrite() > 0)
        return;
    m_bytesSent = m_buffer.size();
    const qintptr descriptor = m_socket.socketDescriptor();
    if (const int systemError = ShutSendingSide(descriptor); systemError != 0)
    {
        // A receiver that resets the connection the moment the document is in may do so
        // before this shut, which then finds no connection left to shut.
        Finish(false, WasReset(descriptor, systemError) ? ResetMessage()
                                                        : tr("the connection could not be closed after sending"));
        return;
    }
    m_phase = Phase::Closing;
    m_stallTimer.start(closeWaitMs(m_buffer.size(), m_stallMs, m_readerBytesPerSecond));
}

void VtxFileTransferer::onPeerActivity()
{
    if (m_phase == Phase::Idle)
        return;
    char discard[4096];
    switch (PeekPeer(m_socket.socketDescriptor()))
    {
    case PeerState::Data:
    case PeerState::Nothing:
        // Nothing is expected from the receiver: what it sends is dropped. Reading
        // what is there also lets the socket report the next arrival.
        m_socket.read(discard, qBound<qint64>(1, m_socket.bytesAvailable(), sizeof(discard)));
        return;
    case PeerState::Closed:
        if (m_phase == Phase::Closing)
        {
            Finish(true, QString::number(m_bytesSent));
            return;
        }
        Finish(false, tr("Vantix Composer closed the connection after %1 of %2 bytes")
                          .arg(m_bytesSent)
                          .arg(m_buffer.size()));
        return;
    case PeerState::Reset:
        Finish(false, ResetMessage());
        return;
    }
}

void VtxFileTransferer::onSocketError(QAbstractSocket::SocketError error)
{
    // While connecting, the timed checks report the error.
    if (m_phase == Phase::Sending || m_phase == Phase::Closing)
        Finish(false, SocketErrorText(error));
}

void VtxFileTransferer::onDisconnected()
{
    // The orderly end is seen by onPeerActivity; a connection that goes otherwise
    // while sending or waiting for the close has failed.
    if (m_phase == Phase::Sending || m_phase == Phase::Closing)
        Finish(false, tr("connection closed after %1 of %2 bytes").arg(m_bytesSent).arg(m_buffer.size()));
}

int VtxFileTransferer::closeWaitMs(qint64 bytes, int stallMs, int bytesPerSecond)
{
    const qint64 rate = std::max(1, bytesPerSecond);
    const qint64 readingMs = (std::max<qint64>(0, bytes) * 1000 + rate - 1) / rate;
    return static_cast<int>(std::min<qint64>(std::max(0, stallMs) + readingMs, std::numeric_limits<int>::max()));
}

void VtxFileTransferer::Finish(bool wasSuccessful, const QString& message, bool sentUnconfirmed)
{
    // Idle first: aborting the socket may call back synchronously.
    m_phase = Phase::Idle;
    m_checkTimer.stop();
    m_stallTimer.stop();
    DropPendingConnection();
    m_socket.abort();
    m_checksLeft = kChecks;
    m_buffer.clear();
    if (wasSuccessful)
        DuskwingLogger::instance()->log(
            LogLevel::Info, QStringLiteral("Beam data sent: Vantix Composer received all %1 bytes and closed the "
                                           "connection (whether it applied them, it does not say)")
                                .arg(message));
    else if (sentUnconfirmed)
        DuskwingLogger::instance()->log(LogLevel::Warning,
                                        QStringLiteral("Beam data sent to the DSP software: %1").arg(message));
    else
        DuskwingLogger::instance()->log(LogLevel::Warning,
                                        QStringLiteral("Sending beam data to the DSP software failed: %1").arg(message));
    emit transferCompleted(wasSuccessful, message, sentUnconfirmed);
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
