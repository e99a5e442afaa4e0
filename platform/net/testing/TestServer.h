#pragma once

#include "platform/foundation/testing/MainLoopWait.h"

#include <httplib.h>

#include <condition_variable>
#include <cstdlib>
#include <string>
#include <mutex>
#include <thread>

#include <sys/socket.h>

// A certificate for 127.0.0.1 (its own authority) made with the openssl command into `dir`, as cert.pem and
// key.pem; false when openssl failed.
inline bool makeLoopbackCertificate(const std::string& dir)
{
    std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -addext "
                          "subjectAltName=IP:127.0.0.1 -days 2 -keyout " +
                          dir + "/key.pem -out " + dir + "/cert.pem >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A real HTTP server on the loopback address for the length of a test; web-service clients are tested
// against it. Each request wakes the main loop once handled, so a test waiting there with runMainUntil looks
// at what the server saw.
class TestServer {
public:
    TestServer() = default;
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
    socket_t listening = INVALID_SOCKET;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable cv;
    int held = 0;
    bool released = false;
};
