/*
 * Runs a loopback HTTP server whose handlers record a request under one mutex, take the next
 * scripted answer, and act on it with the mutex released. The test thread scripts, waits and reads
 * meanwhile. changed_ carries news both ways: arrivals and holds to the test, releases and
 * shutdown to the handlers. Answers are handed out in the order hits arrive, so script them before
 * the client sends.
 */
#include "analytics/testing/CollectionTestServer.h"

#include <memory>

CollectionTestServer::CollectionTestServer()
{
    server_.server.Get(R"(/b/ss/([^/]+)/0/OIP-4\.1\.2/(s[0-9]+))", [this](const httplib::Request& request,
                                                                          httplib::Response& response) {
        Answer answer;
        {
            std::lock_guard lock(mutex_);
            // The raw target, as the client encoded it.
            const std::string& target = request.target;
            const std::string marker = "/0/OIP-4.1.2/";
            std::size_t at = target.find(marker);
            // The 6 skips "/b/ss/". For "/b/ss/rs1/0/OIP-4.1.2/s12?AQB=1" the marker is found at
            // 9, so the suites are the 3 characters "rs1" and the hit text is "s12?AQB=1".
            hits_.push_back({target, target.substr(6, at - 6), target.substr(at + marker.size()),
                             request.get_header_value("User-Agent")});
            if (!script_.empty()) {
                answer = script_.front();
                script_.pop_front();
            }
            // Counted before any hold, so two hits held together raise the maximum to 2.
            maxInFlight_ = std::max(maxInFlight_, ++inFlight_);
            changed_.notify_all();
        }
        // hold() locks mutex_ itself and std::mutex is not recursive, so the block above must have
        // ended first.
        if (answer.hold)
            hold();
        {
            std::lock_guard lock(mutex_);
            --inFlight_;
        }
        response.status = answer.status;
        if (answer.drop) {
            // A length the body never reaches: the provider's refusal after the first bytes closes the socket.
            auto sent = std::make_shared<bool>(false);
            response.set_content_provider(1024, "text/plain", [sent](size_t, size_t, httplib::DataSink& sink) {
                if (*sent)
                    return false;
                *sent = true;
                sink.write("cut", 3);
                return true;
            });
        }
    });
    server_.server.Get("/id", [this](const httplib::Request&, httplib::Response& response) {
        std::string body;
        bool holdIt = false;
        {
            std::lock_guard lock(mutex_);
            ++idRequests_;
            body = idBody_;
            holdIt = holdId_;
            changed_.notify_all();
        }
        if (holdIt)
            hold();
        response.set_content(body, "application/json");
    });
    server_.start();
}

CollectionTestServer::~CollectionTestServer()
{
    {
        std::lock_guard lock(mutex_);
        // Handlers parked in hold() wait without a timeout, so they are woken before the server
        // stops. The stop belongs in this body because server_, declared first, is destroyed last,
        // after the mutex and lists its handlers use.
        stopping_ = true;
        changed_.notify_all();
    }
    server_.stop();
}

std::string CollectionTestServer::host() const
{
    return "127.0.0.1:" + std::to_string(server_.port);
}

void CollectionTestServer::answerNext(Answer answer)
{
    std::lock_guard lock(mutex_);
    script_.push_back(answer);
}

void CollectionTestServer::setIdAnswer(std::string body, bool hold)
{
    std::lock_guard lock(mutex_);
    idBody_ = std::move(body);
    holdId_ = hold;
}

std::vector<CollectionTestServer::Hit> CollectionTestServer::hits() const
{
    std::lock_guard lock(mutex_);
    return hits_;
}

std::size_t CollectionTestServer::hitCount() const
{
    std::lock_guard lock(mutex_);
    return hits_.size();
}

int CollectionTestServer::idRequests() const
{
    std::lock_guard lock(mutex_);
    return idRequests_;
}

int CollectionTestServer::maxInFlight() const
{
    std::lock_guard lock(mutex_);
    return maxInFlight_;
}

bool CollectionTestServer::waitForHits(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return hits_.size() >= count; });
}

bool CollectionTestServer::waitUntilHeld(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return held_ >= count; });
}

void CollectionTestServer::release()
{
    std::lock_guard lock(mutex_);
    ++releases_;
    // Reset here rather than by the woken handlers, so a waitUntilHeld() after this counts new
    // holds only.
    held_ = 0;
    changed_.notify_all();
}

void CollectionTestServer::hold()
{
    std::unique_lock lock(mutex_);
    const unsigned long generation = releases_;
    ++held_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return releases_ != generation || stopping_; });
}
