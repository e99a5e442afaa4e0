/*
 * Runs an HTTPS server on a thread of its own, so that a test can script answers by path and
 * afterwards read which requests came in. The test's thread and the server's handlers meet in the
 * answer queues and the list of seen requests, both under one mutex. Set the answers before the
 * client asks, since a request that finds no queue gets a 404.
 */
#pragma once

#include "platform/net/testing/TestServer.h"

#include <httplib.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace voruza::testing {

// The portfolio network's cloud interface over TLS on 127.0.0.1, with a certificate of its own in `dir`
// (the test trusts it through ns::setCertificateAuthorityFile): every GET is recorded and answered from the
// queue of its path, the last answer repeating; a path without answers is a 404. Each request wakes the main
// loop once handled.
class ScriptedPortfolioServer {
public:
    struct Answer {
        int status = 200;
        std::map<std::string, std::string> headers;
        std::string body;
        std::string contentType = "application/json";
    };
    struct Seen {
        // A header the request did not carry is kept as an empty string.
        std::string path, query, accept, ifNoneMatch, authorization, apiKey;
    };

    explicit ScriptedPortfolioServer(const std::string& dir)
        : server_((dir + "/cert.pem").c_str(), (dir + "/key.pem").c_str())
    {
        closeEachConnectionAfterItsAnswer(server_);
        server_.set_post_routing_handler([](const httplib::Request&, httplib::Response&) { ns::testing::wakeMain(); });
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            Answer answer;
            // Stands unless a queued answer replaces it below.
            answer.status = 404;
            {
                std::lock_guard lock(mutex_);
                std::string query;
                // httplib keeps the parameters decoded and sorted by name, so a request for
                // ?b=2&a=1 is recorded as a=1&b=2.
                for (const auto& [name, value] : request.params)
                    query += (query.empty() ? "" : "&") + name + "=" + value;
                seen_.push_back({request.path, query, request.get_header_value("Accept"),
                                 request.get_header_value("If-None-Match"), request.get_header_value("Authorization"),
                                 request.get_header_value("x-api-key")});
                auto& queue = answers_[request.path];
                if (!queue.empty()) {
                    answer = queue.front();
                    // The last answer stays in the queue: with A and B scripted, three requests
                    // get A, B, B.
                    if (queue.size() > 1)
                        queue.pop_front();
                }
            }
            // `answer` is a copy, so the response is built after the lock is released.
            response.status = answer.status;
            for (const auto& [name, value] : answer.headers)
                response.set_header(name, value);
            if (!answer.body.empty())
                response.set_content(answer.body, answer.contentType);
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Once this wait ends, url() can be used at once, and the destructor's stop() cannot come
        // before the server has begun to listen.
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~ScriptedPortfolioServer()
    {
        server_.stop();
        // Joined before the members go, since the handlers use the mutex, the queues and the list.
        thread_.join();
    }
    ScriptedPortfolioServer(const ScriptedPortfolioServer&) = delete;
    ScriptedPortfolioServer& operator=(const ScriptedPortfolioServer&) = delete;

    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
    void answer(const std::string& path, std::vector<Answer> answers)
    {
        // Replaces what was left of the path's earlier script; nothing is appended.
        std::lock_guard lock(mutex_);
        answers_[path] = std::deque<Answer>(answers.begin(), answers.end());
    }
    std::vector<Seen> seen(const std::string& path) const
    {
        // Hands out copies in order of arrival, so the caller can read them while requests still
        // come in.
        std::lock_guard lock(mutex_);
        std::vector<Seen> out;
        for (const auto& s : seen_)
            if (s.path == path)
                out.push_back(s);
        return out;
    }
    std::size_t count() const
    {
        std::lock_guard lock(mutex_);
        return seen_.size();
    }

private:
    httplib::SSLServer server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_; // guards seen_ and answers_, used by the server's threads
    std::vector<Seen> seen_;
    std::map<std::string, std::deque<Answer>> answers_;
};

} // namespace voruza::testing
