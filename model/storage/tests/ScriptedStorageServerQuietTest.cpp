#include "model/storage/testing/ScriptedStorageServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

// A client that sends one whole request and hangs up without reading the answer, as a killed pusher does.
bool sendAndHangUp(int port, const std::string& request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool sent = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size());
    ::close(fd);
    return sent;
}

// What the push kill test's log relies on: once the clients have hung up, the wait returns only after every
// request they sent whole is recorded, those still waiting to be accepted included.
TEST(ScriptedStorageServerQuietTest, EveryWholeRequestOfClientsThatHungUpIsRecordedWhenTheWaitReturns)
{
    voruza::testing::ScriptedStorageServer server;
    server.enableStore();
    server.storeDirectory("/assets/g");
    constexpr int clients = 40;
    for (int i = 0; i < clients; ++i) {
        const std::string body = "component " + std::to_string(i);
        ASSERT_TRUE(sendAndHangUp(server.port(), "PUT /assets/g/c" + std::to_string(i) +
                                                     " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                                                     std::to_string(body.size()) + "\r\n\r\n" + body));
    }
    ASSERT_TRUE(server.waitUntilQuiet(std::chrono::seconds(30)));
    EXPECT_EQ(server.count(), std::size_t(clients));
}

} // namespace
