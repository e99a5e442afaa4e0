#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A loopback HTTP/1.1 listener that keeps each request's header lines as they came over the wire (their order,
// case and repeats, which a parsing server sorts away) with its body, and answers every request with one status,
// an empty body and the connection closed. For checking what a client puts on the wire.
class WireRecorder {
public:
    struct Request {
        std::string requestLine;
        std::vector<std::pair<std::string, std::string>> headers; // as sent
        std::string body;

        // The sent names in order.
        std::vector<std::string> names() const;
        // How many lines carry that name, compared without regard to case.
        std::size_t count(const std::string& name) const;
    };

    WireRecorder();
    ~WireRecorder();
    WireRecorder(const WireRecorder&) = delete;
    WireRecorder& operator=(const WireRecorder&) = delete;

    std::string url(const std::string& path = {}) const;
    void setStatus(int status) { status_ = status; }
    std::vector<Request> requests() const;

private:
    void serve();
    void answer(int connection);

    int listening_ = -1;
    int stopPipe_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<int> status_{201};
    std::thread thread_;
    mutable std::mutex mutex_; // guards requests_
    std::vector<Request> requests_;
};
