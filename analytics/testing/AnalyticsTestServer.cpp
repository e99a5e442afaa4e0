/*
 * Records each GET and answers it from scripts the test has set, with one mutex guarding the
 * records, scripts and counters that the test and the server's handlers share. A request is
 * recorded and its answer chosen under the lock; any holding and the writing of the response
 * happen outside it. Each recorded request wakes the waiting methods, which recheck their totals.
 * A held answer stays parked until the test releases it or the server is destroyed.
 */
#include "analytics/testing/AnalyticsTestServer.h"

#include "platform/foundation/testing/Regex.h"

#include <memory>

namespace {

constexpr const char* kHitPath = R"(/b/ss/([^/]+)/0/OIP-4\.1\.2/(s[0-9]+))";

} // namespace

AnalyticsTestServer::Answer AnalyticsTestServer::personalisationAnswer(std::string content, const std::string& visitor,
                                                                       const std::string& session)
{
    Answer answer;
    answer.body = std::move(content);
    answer.contentType = "text/plain";
    answer.headers = {{"Set-Cookie", "mboxPC=" + visitor + "; Path=/"},
                      {"Set-Cookie", "mboxSession=" + session + "; Path=/"}};
    return answer;
}

AnalyticsTestServer::AnalyticsTestServer()
{
    // One route catches every path, and handle() sorts them. It is registered before the start so
    // that the first request already finds it.
    server_.server.Get(
        R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); });
    server_.start();
}

AnalyticsTestServer::~AnalyticsTestServer()
{
    {
        // Held handlers must be let go before the server stops, or stopping could wait for them.
        // The lock ends with this block because those handlers need it to finish.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    server_.stop();
}

void AnalyticsTestServer::handle(const httplib::Request& request, httplib::Response& response)
{
    const bool isHit = ns::testing::regexMatches(request.path, kHitPath);
    Answer answer;
    {
        std::lock_guard lock(mutex_);
        if (isHit) {
            // The raw target, as the client encoded it.
            const std::string& target = request.target;
            const std::string marker = "/0/OIP-4.1.2/";
            std::size_t at = target.find(marker);
            // 6 is the length of "/b/ss/". For "/b/ss/suite1,suite2/0/OIP-4.1.2/s12?AQB=1" the
            // marker is at 19, so the suites are the 13 characters from 6, and the hit text starts
            // at 19 + 13 = 32 with "s12?AQB=1".
            hits_.push_back({target, target.substr(6, at - 6), target.substr(at + marker.size()),
                             request.get_header_value("User-Agent")});
            if (!hitScript_.empty()) {
                answer = hitScript_.front();
                hitScript_.pop_front();
            }
            // Counted before any hold, so hits held together show up in the maximum.
            maxInFlight_ = std::max(maxInFlight_, ++inFlight_);
        } else if (request.path == "/id") {
            ++idRequests_;
            answer.body = idBody_;
            answer.hold = holdId_;
        } else {
            requests_.push_back({request.target, request.path, request.get_header_value("User-Agent"),
                                 request.get_header_value("Cookie")});
            auto queued = next_.find(request.path);
            // One-time answers come before the standing one. A used-up queue stays in the map
            // empty, hence the second test.
            if (queued != next_.end() && !queued->second.empty()) {
                answer = queued->second.front();
                queued->second.pop_front();
            } else if (auto standing = standing_.find(request.path); standing != standing_.end()) {
                answer = standing->second;
            } else {
                answer.status = 404;
                answer.body = "not found";
            }
        }
        // Sent before the response is written, so a woken test may run before the client has its
        // answer.
        changed_.notify_all();
    }
    // hold() takes the mutex itself, so it can only be called after the block above has released
    // it.
    if (answer.hold)
        hold();
    if (isHit) {
        std::lock_guard lock(mutex_);
        --inFlight_;
    }
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers)
        response.set_header(name, value);
    if (answer.drop) {
        // A length the body never reaches: the provider's refusal after the first bytes closes the socket.
        auto sent = std::make_shared<bool>(false);
        // The provider runs after this function has returned, so its flag lives on the heap and is
        // shared with it. The first call sends 3 of the promised 1024 bytes, the second refuses.
        response.set_content_provider(1024, "text/plain", [sent](size_t, size_t, httplib::DataSink& sink) {
            if (*sent)
                return false;
            *sent = true;
            sink.write("cut", 3);
            return true;
        });
        return;
    }
    response.set_content(answer.body, answer.contentType);
}

std::string AnalyticsTestServer::host() const
{
    return "127.0.0.1:" + std::to_string(server_.port);
}

std::string AnalyticsTestServer::url(const std::string& path) const
{
    return "http://" + host() + path;
}

void AnalyticsTestServer::answerNextHit(Answer answer)
{
    std::lock_guard lock(mutex_);
    hitScript_.push_back(std::move(answer));
}

void AnalyticsTestServer::setIdAnswer(std::string body, bool hold)
{
    std::lock_guard lock(mutex_);
    idBody_ = std::move(body);
    holdId_ = hold;
}

std::vector<AnalyticsTestServer::Hit> AnalyticsTestServer::hits() const
{
    std::lock_guard lock(mutex_);
    return hits_;
}

std::size_t AnalyticsTestServer::hitCount() const
{
    std::lock_guard lock(mutex_);
    return hits_.size();
}

int AnalyticsTestServer::idRequests() const
{
    std::lock_guard lock(mutex_);
    return idRequests_;
}

int AnalyticsTestServer::maxInFlight() const
{
    std::lock_guard lock(mutex_);
    return maxInFlight_;
}

void AnalyticsTestServer::answer(const std::string& path, Answer answer)
{
    std::lock_guard lock(mutex_);
    standing_[path] = std::move(answer);
}

void AnalyticsTestServer::answerNext(const std::string& path, Answer answer)
{
    std::lock_guard lock(mutex_);
    next_[path].push_back(std::move(answer));
}

std::vector<AnalyticsTestServer::Request> AnalyticsTestServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<AnalyticsTestServer::Request> AnalyticsTestServer::requestsFor(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    std::vector<Request> matching;
    for (const Request& request : requests_)
        if (request.path == path)
            matching.push_back(request);
    return matching;
}

// Counts all hits since the server was made, not since this call, so it returns at once if there
// are enough already. False means the time ran out.
bool AnalyticsTestServer::waitForHits(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return hits_.size() >= count; });
}

bool AnalyticsTestServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

bool AnalyticsTestServer::waitUntilHeld(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return held_ >= count; });
}

void AnalyticsTestServer::release()
{
    std::lock_guard lock(mutex_);
    ++releases_;
    // Reset here and not by the woken handlers, so a late waker cannot disturb the count of newer
    // holds.
    held_ = 0;
    changed_.notify_all();
}

void AnalyticsTestServer::hold()
{
    std::unique_lock lock(mutex_);
    // Each hold waits for the release number to change from the one it saw. If it reads 2, the
    // release that makes it 3 frees it even if it wakes late, while a request held afterwards
    // reads 3 and waits for the next release.
    const unsigned long generation = releases_;
    ++held_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return releases_ != generation || stopping_; });
}
