/*
 * Answers GETs on a loopback port from two tables keyed by path: a queue of one-time answers,
 * looked at first, and one standing answer. A handler records the request and picks its answer
 * under the mutex, then holds, drops or sends with the mutex free. The test thread follows
 * progress through changed_, which requests, holds, releases and shutdown all signal.
 */
#include "analytics/testing/ServiceTestServer.h"

#include <memory>

ServiceTestServer::ServiceTestServer()
{
    server_.server.Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
        // Stays in force when neither table has an answer for the path.
        Answer answer{404, "not found"};
        bool known = false;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back({request.target, request.path, request.get_header_value("User-Agent"),
                                 request.get_header_value("Cookie")});
            // The key is the path without its query, so "/event?d_uuid=1" uses the answers for
            // "/event". A used-up queue stays in the map, hence the check for empty before
            // front(); then the standing answer applies.
            auto queued = next_.find(request.path);
            if (queued != next_.end() && !queued->second.empty()) {
                answer = queued->second.front();
                queued->second.pop_front();
                known = true;
            } else if (auto standing = standing_.find(request.path); standing != standing_.end()) {
                answer = standing->second;
                known = true;
            }
            changed_.notify_all();
        }
        if (known && answer.hold)
            hold();
        response.status = answer.status;
        if (answer.drop) {
            auto sent = std::make_shared<bool>(false);
            response.set_content_provider(1024, "text/plain", [sent](size_t, size_t, httplib::DataSink& sink) {
                if (*sent)
                    return false;
                *sent = true;
                sink.write("cut", 3);
                return true;
            });
            // Leaves before set_content() below, which would replace the cut-off body with a
            // complete one.
            return;
        }
        response.set_content(answer.body, "application/json");
    });
    server_.start();
}

ServiceTestServer::~ServiceTestServer()
{
    {
        std::lock_guard lock(mutex_);
        // Set before stop(), since a handler waiting in hold() has no timeout and wakes only for a
        // release or this flag.
        stopping_ = true;
        changed_.notify_all();
    }
    server_.stop();
}

std::string ServiceTestServer::host() const
{
    return "127.0.0.1:" + std::to_string(server_.port);
}

std::string ServiceTestServer::url(const std::string& path) const
{
    return "http://" + host() + path;
}

void ServiceTestServer::answer(const std::string& path, Answer answer)
{
    std::lock_guard lock(mutex_);
    // Replaces the path's earlier standing answer, whereas answerNext() adds to a queue.
    standing_[path] = std::move(answer);
}

void ServiceTestServer::answerNext(const std::string& path, Answer answer)
{
    std::lock_guard lock(mutex_);
    next_[path].push_back(std::move(answer));
}

std::vector<ServiceTestServer::Request> ServiceTestServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<ServiceTestServer::Request> ServiceTestServer::requestsFor(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    std::vector<Request> matching;
    for (const Request& request : requests_)
        if (request.path == path)
            matching.push_back(request);
    return matching;
}

bool ServiceTestServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    // Requests are never removed, so the count runs from construction, over all paths, and
    // includes those answered with 404.
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

bool ServiceTestServer::waitUntilHeld(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return held_ >= count; });
}

void ServiceTestServer::release()
{
    std::lock_guard lock(mutex_);
    ++releases_;
    held_ = 0;
    changed_.notify_all();
}

void ServiceTestServer::hold()
{
    std::unique_lock lock(mutex_);
    // The number seen on entry marks this wait: a handler entering at 3 leaves once a release
    // makes it 4, and one entering at 4 waits for the next release.
    const unsigned long generation = releases_;
    ++held_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return releases_ != generation || stopping_; });
}
