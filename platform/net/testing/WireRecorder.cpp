/*
 * Serves connections one after another on a single thread, splitting the raw bytes by hand so that
 * nothing about the header lines is normalized. A request is stored under the mutex before its
 * reply goes out, and the main loop is woken once the connection is closed, so a test waiting
 * there can look again. The constructor has the listener and the stop pipe ready before the thread
 * starts. The destructor writes to that pipe, joins the thread and closes the descriptors last.
 */
#include "platform/net/testing/WireRecorder.h"

#include "platform/foundation/testing/MainLoopWait.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A liveness bound for a client that stops sending mid-request, far above any real one.
constexpr int kReadLimitMs = 30000;

bool sameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: tolower is undefined for a negative char, which a byte above
               // 127 can be.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// More bytes from the connection into `into`; false at its end, an error or the bound.
bool readMore(int connection, std::string& into)
{
    pollfd wait{connection, POLLIN, 0};
    // Zero means the limit passed and a negative result an error; either ends the reading.
    if (::poll(&wait, 1, kReadLimitMs) <= 0)
        return false;
    char buffer[4096];
    const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
    if (got <= 0)
        return false;
    into.append(buffer, std::size_t(got));
    return true;
}

} // namespace

std::vector<std::string> WireRecorder::Request::names() const
{
    std::vector<std::string> found;
    for (const auto& [name, value] : headers)
        found.push_back(name);
    return found;
}

std::size_t WireRecorder::Request::count(const std::string& name) const
{
    return std::size_t(std::count_if(headers.begin(), headers.end(),
                                     [&](const auto& header) { return sameName(header.first, name); }));
}

WireRecorder::WireRecorder()
{
    listening_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one at bind, and getsockname reads it back for
    // url().
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listening_ < 0 || ::bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listening_, 64) != 0 || ::getsockname(listening_, reinterpret_cast<sockaddr*>(&address), &length) ||
        ::pipe(stopPipe_) != 0)
        throw std::runtime_error("the wire recorder could not listen");
    port_ = ntohs(address.sin_port);
    // Started last, because serve() uses the listener and the pipe from its first step.
    thread_ = std::thread([this] { serve(); });
}

WireRecorder::~WireRecorder()
{
    const char stop = 0;
    if (::write(stopPipe_[1], &stop, 1) != 1) {
        // The pipe is ours and empty: a failed write leaves nothing to stop, and the join below would hang, so
        // the listener is shut instead.
        ::shutdown(listening_, SHUT_RDWR);
    }
    // The stop byte is noticed when serve() is back at its poll, so a connection being answered is
    // finished first. The descriptors are closed after the join because the thread still polls
    // them until then.
    thread_.join();
    ::close(listening_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

std::string WireRecorder::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<WireRecorder::Request> WireRecorder::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

void WireRecorder::serve()
{
    for (;;) {
        pollfd waits[2] = {{listening_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        // The pipe is tested before the listener, so a stop wins even when another connection is
        // waiting.
        if (::poll(waits, 2, -1) < 0 || waits[1].revents || !(waits[0].revents & POLLIN))
            return;
        const int connection = ::accept(listening_, nullptr, nullptr);
        if (connection < 0)
            return;
        answer(connection);
        ::close(connection);
        ns::testing::wakeMain();
    }
}

void WireRecorder::answer(int connection)
{
    std::string bytes;
    std::size_t end;
    // Bytes read past the blank line are the start of the body and stay in `bytes` for later.
    while ((end = bytes.find("\r\n\r\n")) == std::string::npos)
        if (!readMore(connection, bytes))
            return;
    Request request;
    std::size_t length = 0;
    std::size_t at = 0;
    // The last header's line break is the first half of the blank-line mark, so it is found
    // exactly at `end`. With "GET / HTTP/1.1" and "Host: x" the lines start at 0 and 16, `end` is
    // 23, and the next start, 25, stops the loop.
    for (std::size_t next; (next = bytes.find("\r\n", at)) != std::string::npos && at < end; at = next + 2) {
        const std::string line = bytes.substr(at, next - at);
        if (request.requestLine.empty()) {
            request.requestLine = line;
            continue;
        }
        const std::size_t colon = line.find(':');
        // A line without a colon is kept whole as a name with an empty value.
        std::string value = colon == std::string::npos ? std::string() : line.substr(colon + 1);
        value.erase(0, std::min(value.find_first_not_of(' '), value.size()));
        request.headers.emplace_back(line.substr(0, colon), value);
        // The first nonzero Content-Length decides how much body is read; a repeat is still
        // recorded as a header.
        if (sameName(request.headers.back().first, "Content-Length") && length == 0)
            length = std::size_t(std::strtoull(value.c_str(), nullptr, 10));
    }
    request.body = bytes.substr(end + 4);
    while (request.body.size() < length)
        if (!readMore(connection, request.body))
            break;
    {
        // Stored before the reply is sent, so a client that has its answer can count on requests()
        // holding the request. A body cut short is stored as far as it came.
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
    }
    const std::string reply =
        "HTTP/1.1 " + std::to_string(status_.load()) + " Recorded\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    (void)::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL); // a client gone already lost only the answer
}
