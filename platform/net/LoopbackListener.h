#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace ns {

// A small HTTP listener on 127.0.0.1 alone, at a port the system picks: what a desktop sign-in's redirect
// comes back to. Every request is answered by the handler on the listener's own thread; the first answer
// that says so is the last, after which the listener closes and nothing listens on the port.
class LoopbackListener {
public:
    struct Request {
        std::string method;
        std::string path;   // without the query
        std::string target; // path and query as sent
    };
    enum class Ending { KeepListening, Close };
    struct Answer {
        int status = 404;
        std::string body;
        std::string contentType = "text/plain; charset=utf-8";
        Ending ending = Ending::KeepListening;
    };
    using Handler = std::function<Answer(const Request&)>;

    // Bound and listening once this returns; none when no port could be bound.
    static std::unique_ptr<LoopbackListener> open(Handler handler);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int port() const { return port_; }
    // Stops listening and waits for the listener's thread. Not from the handler.
    void close();
    // The closing answer has been given (or close() called).
    bool isClosed() const { return closed_; }

private:
    LoopbackListener() = default;

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    Handler handler_;
    int port_ = 0;
    std::atomic<bool> closed_{false};
    std::atomic<bool> closingHitAnswered_{false};
    std::atomic<bool> ended_{false};
};

} // namespace ns
