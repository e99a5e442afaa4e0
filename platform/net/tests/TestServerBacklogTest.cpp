#include "platform/net/testing/TestServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

// The loopback server takes as many simultaneous connections as a suite opens: with nothing accepted yet, the
// kernel completes every handshake into its queue. With the library's own backlog of 5 the seventh would wait
// for the client's retry a second later.
TEST(TestServerBacklog, TwentyConnectionsOpenedAtOnceAllComplete)
{
    TestServer server;
    server.bind();
    ASSERT_GT(server.port, 0);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(server.port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<pollfd> sockets;
    for (int i = 0; i < 20; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ASSERT_GE(fd, 0);
        int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ASSERT_TRUE(rc == 0 || errno == EINPROGRESS);
        sockets.push_back({fd, POLLOUT, 0});
    }
    // A completed handshake makes the socket writable; one left out of the queue stays in its first try, so the
    // wait below runs out only when the backlog is short.
    std::size_t connected = 0;
    std::vector<pollfd> pending = sockets;
    for (int round = 0; round < 30 && !pending.empty(); ++round) {
        ASSERT_GE(::poll(pending.data(), pending.size(), 100), 0);
        std::vector<pollfd> still;
        for (auto& s : pending) {
            int error = 0;
            socklen_t length = sizeof error;
            if ((s.revents & POLLOUT) && ::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && !error)
                ++connected;
            else
                still.push_back({s.fd, POLLOUT, 0});
        }
        pending = std::move(still);
    }
    EXPECT_EQ(connected, sockets.size());
    for (auto& s : sockets)
        ::close(s.fd);
}
