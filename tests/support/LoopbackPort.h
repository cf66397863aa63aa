#pragma once

// Plain sockets on 127.0.0.1 for the tests of the DSP link, which stand in for the DSP
// software below the level of Qt's sockets: where a receiver accepts, reads or resets
// exactly when a test says, and where a port must stay taken while a test uses it.

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvale::test {

// A socket descriptor, closed with this object (or when another one replaces it).
class SocketDescriptor
{
public:
    explicit SocketDescriptor(int descriptor = -1) : m_descriptor(descriptor) {}
    ~SocketDescriptor() { reset(); }

    SocketDescriptor(const SocketDescriptor&) = delete;
    SocketDescriptor& operator=(const SocketDescriptor&) = delete;

    int get() const { return m_descriptor; }
    bool valid() const { return m_descriptor >= 0; }
    void reset(int descriptor = -1)
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = descriptor;
    }

private:
    int m_descriptor;
};

// A TCP socket bound to a free port of 127.0.0.1 for as long as this lives: listening
// with a queue of `backlog` connections waiting to be accepted, or, with kNoListening,
// bound only, so that a connection to the port is refused. A port merely found free and
// let go may be taken meanwhile by a listener of a test running beside this one, or
// chosen by the system as the source of the very connection made to it, which then
// connects to itself; a port held bound is neither.
class LoopbackPort
{
public:
    static constexpr int kNoListening = -1;

    explicit LoopbackPort(int backlog)
    {
        m_socket.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        m_address.sin_family = AF_INET;
        m_address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(m_address);
        m_ready = m_socket.valid() && ::bind(m_socket.get(), address(), length) == 0 &&
                  (backlog == kNoListening || ::listen(m_socket.get(), backlog) == 0) &&
                  ::getsockname(m_socket.get(), reinterpret_cast<sockaddr*>(&m_address), &length) == 0;
    }

    // Whether the socket is bound (and listens, when asked to).
    bool ready() const { return m_ready; }
    quint16 port() const { return ntohs(m_address.sin_port); }
    int descriptor() const { return m_socket.get(); }

    // Connects the socket to this port, blocking; false when it fails.
    bool ConnectTo(const SocketDescriptor& socket) const
    {
        return socket.valid() && ::connect(socket.get(), address(), sizeof(m_address)) == 0;
    }

private:
    const sockaddr* address() const { return reinterpret_cast<const sockaddr*>(&m_address); }

    SocketDescriptor m_socket;
    sockaddr_in m_address{};
    bool m_ready = false;
};

} // namespace orvale::test
