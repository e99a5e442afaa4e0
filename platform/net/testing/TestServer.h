#pragma once

#include "platform/foundation/testing/MainLoopWait.h"

#include <httplib.h>

#include <condition_variable>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <mutex>
#include <thread>

#include <dirent.h>
#include <strings.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

// A certificate for 127.0.0.1 (its own authority) made with the openssl command into `dir`, as cert.pem and
// key.pem; false when openssl failed.
inline bool makeLoopbackCertificate(const std::string& dir)
{
    std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -addext "
                          "subjectAltName=IP:127.0.0.1 -days 2 -keyout " +
                          dir + "/key.pem -out " + dir + "/cert.pem >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Shuts down every socket of this process whose local end is 127.0.0.1:`port`: the connections a loopback
// server accepted. A stopped cpp-httplib server waits out its keep-alive timeout on each idle connection a client
// pooled before its threads end; shut down, the wait ends at once.
inline void shutDownAcceptedConnections(int port)
{
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return; // no list of descriptors: the stop only waits out the keep-alive timeout, as before
    while (dirent* entry = ::readdir(fds)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == ::dirfd(fds))
            continue;
        struct stat info {};
        if (::fstat(static_cast<int>(fd), &info) != 0 || !S_ISSOCK(info.st_mode))
            continue;
        sockaddr_in local{};
        socklen_t length = sizeof local;
        if (::getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
            local.sin_family != AF_INET || ntohs(local.sin_port) != port)
            continue;
        // A connection already closed by its handler fails here, which is what was wanted anyway.
        (void)::shutdown(static_cast<int>(fd), SHUT_RDWR);
    }
    ::closedir(fds);
}

// A real HTTP server on the loopback address for the length of a test; web-service clients are tested
// against it. Each request wakes the main loop once handled, so a test waiting there with runMainUntil looks
// at what the server saw.
class TestServer {
public:
    TestServer()
    {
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
        // Clients pool their connections, and stop() waits for idle ones; a second is enough for a
        // loaded machine to send the first request on a fresh connection.
        server.set_keep_alive_timeout(1);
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
        // After the listening socket is closed no connection comes, so the accepted ones can all be ended.
        if (port > 0)
            shutDownAcceptedConnections(port);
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
