#pragma once

#include "platform/foundation/testing/MainLoopWait.h"

#include <httplib.h>

#include <condition_variable>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <mutex>
#include <thread>

#include <strings.h>

// A certificate for 127.0.0.1 (its own authority) made with the openssl command into `dir`, as cert.pem and
// key.pem; false when openssl failed.
inline bool makeLoopbackCertificate(const std::string& dir)
{
    std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -addext "
                          "subjectAltName=IP:127.0.0.1 -days 2 -keyout " +
                          dir + "/key.pem -out " + dir + "/cert.pem >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// One answer per connection, each connection closed after it: a stopped cpp-httplib server waits out its
// keep-alive timeout on each idle connection a client pooled before its threads end, so a server a test stops keeps
// none. The timeout then bounds only the wait for a fresh connection's first request, which a second leaves a
// loaded machine time to send.
inline void closeEachConnectionAfterItsAnswer(httplib::Server& server)
{
    server.set_keep_alive_max_count(1);
    server.set_keep_alive_timeout(1);
}

// A real HTTP server on the loopback address for the length of a test; web-service clients are tested
// against it. Each request wakes the main loop once handled, so a test waiting there with runMainUntil looks
// at what the server saw.
class TestServer {
public:
    // Tests stop their servers, so each answered connection is closed; a bench that never stops its server keeps
    // them pooled, as a real service would.
    enum class Connections { ClosedAfterEachAnswer, Pooled };

    explicit TestServer(Connections connections = Connections::ClosedAfterEachAnswer)
    {
        if (connections == Connections::ClosedAfterEachAnswer)
            closeEachConnectionAfterItsAnswer(server);
        else
            server.set_keep_alive_timeout(1);
        server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
            leaveOutBrotli(request);
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }
    ~TestServer() { stop(); }

    void start()
    {
        bind();
        thread = std::thread([this] { server.listen_after_bind(); });
        // stop() is lost on a server that has not begun to listen yet.
        while (!server.is_running())
            std::this_thread::yield();
    }
    // The listening socket alone, its connections left in the queue until start() or a test accepts them.
    void bind()
    {
        server.set_post_routing_handler([](const httplib::Request&, httplib::Response&) { ns::testing::wakeMain(); });
        server.set_socket_options([this](socket_t sock) {
            httplib::default_socket_options(sock);
            listening = sock;
        });
        port = server.bind_to_any_port("127.0.0.1");
        // The library listens with a backlog of 5, so a seventh connection opened at once waited a second for
        // the client's retry: listen again with room for what a suite opens.
        if (listening != INVALID_SOCKET)
            ::listen(listening, 128);
    }
    void stop()
    {
        release();
        server.stop();
        if (thread.joinable())
            thread.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    // Handlers see a multipart body as it was sent, in `body`: the library would take it apart into files. Its
    // content type is kept under kOriginalContentType. Call before start().
    static constexpr const char* kOriginalContentType = "X-Test-Original-Content-Type";
    void keepRawBodies()
    {
        server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
            leaveOutBrotli(request);
            // The request is the server's own, only handed over as const.
            auto& headers = const_cast<httplib::Request&>(request).headers;
            auto type = headers.find("Content-Type");
            if (type != headers.end() && type->second.rfind("multipart/", 0) == 0) {
                headers.emplace(kOriginalContentType, type->second);
                type->second = "application/octet-stream";
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }

    // Handlers that must wait for the test call hold() and return after release().
    void hold()
    {
        std::unique_lock lock(mutex);
        ++held;
        cv.notify_all();
        cv.wait(lock, [this] { return released; });
    }
    void waitUntilHeld(int count = 1)
    {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return held >= count; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        released = true;
        cv.notify_all();
    }

    httplib::Server server;
    int port = 0;

private:
    // The clients accept brotli, which the library would use for every text answer at its slowest level: a
    // large part of a viewer test's time. Gzip still answers compressed, for a small part of the cost.
    static void leaveOutBrotli(const httplib::Request& request)
    {
        // The request is the server's own, only handed over as const.
        auto& headers = const_cast<httplib::Request&>(request).headers;
        for (auto& [name, value] : headers) {
            if (name.size() != 15 || strncasecmp(name.c_str(), "accept-encoding", 15) != 0 ||
                value.find("br") == std::string::npos)
                continue;
            std::string kept;
            std::size_t start = 0;
            while (start <= value.size()) {
                const std::size_t comma = std::min(value.find(',', start), value.size());
                std::string token = value.substr(start, comma - start);
                token.erase(0, token.find_first_not_of(' '));
                if (!token.empty() && token.rfind("br", 0) != 0)
                    kept += (kept.empty() ? "" : ", ") + token;
                start = comma + 1;
            }
            value = kept;
        }
    }

    socket_t listening = INVALID_SOCKET;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable cv;
    int held = 0;
    bool released = false;
};
