// A port on 127.0.0.1 that resets (RST) every connection the moment it is
// accepted, before a byte is read: to the client, a TLS start or a request
// cut off at once, as by a middlebox that blocks the connection.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <QtGlobal>
#include <atomic>
#include <thread>

// The constructor binds, listens and starts the thread; the destructor stops it. The two threads
// share listener_ and the atomic stopping_.
class ResettingListener {
public:
    ResettingListener() {
#ifdef _WIN32
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
#endif
        listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        // sin_port stays zero, so the system picks a free port at bind.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 8);
        socklen_type length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        // getsockname has put the chosen port into address in network byte order; 50000 (0xC350)
        // would read as 0x50C3 on a little-endian machine without ntohs.
        port_ = ntohs(address.sin_port);
        // Started last, because the thread uses listener_ at once.
        thread_ = std::thread([this] {
            while (!stopping_) {
                const auto connection = ::accept(listener_, nullptr, nullptr);
                // Checked again because accept may have returned for the destructor's own
                // connection.
                if (stopping_) {
                    closeSocket(connection);
                    break;
                }
                // Linger on with zero seconds makes close send RST instead of the usual FIN, so it
                // must be set before closeSocket.
                const linger abort{1, 0};
                ::setsockopt(connection, SOL_SOCKET, SO_LINGER,
                             reinterpret_cast<const char*>(&abort), sizeof abort);
                closeSocket(connection);
            }
        });
    }
    ~ResettingListener() {
        // Set before the connect: otherwise the thread could take that connection for an ordinary
        // one, block in accept again, and join would hang.
        stopping_ = true;
        // Wakes the blocking accept with one last connection.
        const auto wake = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port_);
        ::connect(wake, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // Joined before listener_ is closed, so the thread is no longer using it.
        thread_.join();
        closeSocket(wake);
        closeSocket(listener_);
    }
    // The thread holds this, and the destructor closes the socket, so a copy would close it twice.
    ResettingListener(const ResettingListener&) = delete;
    ResettingListener& operator=(const ResettingListener&) = delete;

    quint16 port() const {
        return port_;
    }

private:
#ifdef _WIN32
    using socket_type = SOCKET;
    using socklen_type = int;
    static void closeSocket(socket_type socket) {
        ::closesocket(socket);
    }
#else
    using socket_type = int;
    using socklen_type = socklen_t;
    static void closeSocket(socket_type socket) {
        ::close(socket);
    }
#endif
    socket_type listener_;
    quint16 port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};
