/*
 * Answers theme requests from a script and keeps a copy of each request for the test to look at.
 * The handler records the request, takes the front answer and wakes waiting tests under one lock,
 * then gives the lock up before it holds, drops, streams or sends the answer. Tests set the script
 * first, let the client ask, and then read hits() or block in waitForHits() from their own thread.
 * The static builders make JSON bodies to put into the script.
 */
#include "color/service/testing/VoruzaColorThemeServer.h"

#include "platform/foundation/testing/MainLoopWait.h"

#include <chrono>
#include <cstdio>

VoruzaColorThemeServer::VoruzaColorThemeServer(Connections connections) : server_(connections)
{
    auto respond = [this](const httplib::Request& request, httplib::Response& response) {
        Answer answer;
        {
            // Covers recording and choosing only. A held request must not keep the mutex, or
            // hits() and setAnswers() would block until its release.
            std::lock_guard lock(mutex_);
            VoruzaColorThemeServerHit hit;
            hit.method = request.method;
            hit.path = request.path;
            hit.target = request.target;
            hit.body = request.body;
            for (const auto& [key, value] : request.params)
                hit.query.emplace(key, value);
            // A header sent twice keeps its last value here, while repeated query parameters are
            // all kept in the multimap.
            for (const auto& [key, value] : request.headers)
                hit.headers[key] = value;
            hits_.push_back(std::move(hit));
            // With answers A and B, the first request gets A and later ones get B, because the
            // last entry is not popped. An empty script leaves the default answer: status 200 with
            // an empty body.
            if (!script_.empty()) {
                answer = script_.front();
                if (script_.size() > 1)
                    script_.pop_front();
            }
            changed_.notify_all();
        }
        // A test turning the main loop until the server was asked looks again.
        ns::testing::wakeMain();
        // The hit is already recorded, so a test can see the request while its answer waits. Once
        // released, it goes on below and sends its status and body.
        if (answer.kind == Kind::Hold)
            server_.hold();
        response.status = answer.status;
        if (answer.kind == Kind::Drop) {
            // Headers, then the connection closes before the promised body.
            response.set_content_provider(64, "application/json",
                                          [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            return;
        }
        // Repeats the body until a piece has at least 64 KiB, so the body must not be empty. The
        // provider runs after this handler has returned and therefore owns a copy of the piece. It
        // never marks the stream as done.
        if (answer.kind == Kind::Endless) {
            std::string piece;
            while (piece.size() < (64 << 10))
                piece += answer.body;
            response.set_chunked_content_provider("application/json", [piece](std::size_t, httplib::DataSink& sink) {
                return sink.write(piece.data(), piece.size());
            });
            return;
        }
        if (answer.hasBody)
            response.set_content(answer.body, "application/json");
    };
    server_.server.Get("/api/v2/themes", respond);
    server_.server.Post("/api/v2/themes", respond);
    server_.server.Get("/barrier", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{}", "application/json");
    });
}

// Stops first because the handler uses mutex_, script_ and hits_, which are destroyed before
// server_.
VoruzaColorThemeServer::~VoruzaColorThemeServer()
{
    stop();
}

void VoruzaColorThemeServer::start()
{
    server_.start();
}

void VoruzaColorThemeServer::stop()
{
    server_.stop();
}

std::string VoruzaColorThemeServer::host() const
{
    return server_.url("/api/v2/");
}

std::string VoruzaColorThemeServer::barrierURL() const
{
    return server_.url("/barrier");
}

void VoruzaColorThemeServer::setAnswers(std::vector<Answer> answers)
{
    std::lock_guard lock(mutex_);
    script_.assign(answers.begin(), answers.end());
}

std::vector<VoruzaColorThemeServerHit> VoruzaColorThemeServer::hits()
{
    std::lock_guard lock(mutex_);
    return hits_;
}

std::size_t VoruzaColorThemeServer::hitCount()
{
    std::lock_guard lock(mutex_);
    return hits_.size();
}

// Returns at once if enough requests have come already, and false on a timeout. The count runs
// from construction, since hits_ is never cleared.
bool VoruzaColorThemeServer::waitForHits(std::size_t count, int milliseconds)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return hits_.size() >= count; });
}

std::string VoruzaColorThemeServer::themesAnswer(std::size_t count)
{
    static const char* const rules[] = {"analogous", "monochromatic", "triad", "complementary", "compound", "shades"};
    std::string out = "{\"themes\":[";
    for (std::size_t i = 0; i < count; ++i) {
        char hex[5][8];
        // Colours differ by a fixed step: the first theme starts 000000, 02F1B7 and the second
        // 0EB893. The mask keeps six digits, so colour 87 wraps round to 002531 and still fits the
        // eight bytes.
        for (int s = 0; s < 5; ++s)
            std::snprintf(hex[s], sizeof hex[s], "%06zX", ((i * 5 + std::size_t(s)) * 0x2F1B7) & 0xFFFFFF);
        char theme[640];
        std::snprintf(theme, sizeof theme,
                      "%s{\"id\":%zu,\"name\":\"Theme %zu\",\"author\":{\"name\":\"Author %zu\"},"
                      "\"access\":{\"visibility\":\"public\"},\"harmony\":{\"rule\":\"%s\",\"baseSwatchIndex\":%zu},"
                      "\"view\":{\"count\":%zu},\"tags\":[\"t\"],\"swatches\":[{\"hex\":\"%s\"},{\"hex\":\"%s\"},"
                      "{\"hex\":\"%s\"},{\"hex\":\"%s\"},{\"hex\":\"%s\"}]}",
                      i ? "," : "", i + 1, i + 1, i + 1, rules[i % 6], i % 5, 1000 - i % 1000, hex[0], hex[1], hex[2],
                      hex[3], hex[4]);
        out += theme;
    }
    return out + "]}";
}

// The ids come as number and string, and hex values with and without 0x. The two edit times look
// alike, but 12:00+01:00 is 11:00Z, an hour before the first theme's.
std::string VoruzaColorThemeServer::threeThemesAnswer()
{
    return R"({"themes":[
 {"id":1,"name":"Red and white","author":{"name":"Ana"},"access":{"visibility":"public"},
  "harmony":{"rule":"complementary","baseSwatchIndex":1},"view":{"count":300},
  "editedAt":"2024-03-01T12:00:00Z",
  "swatches":[{"hex":"FF0000","mode":"rgb","values":[1,0,0]},{"hex":"0xFFFFFF"}]},
 {"id":"2","name":"Quiet","author":{"name":"Ben"},"access":{"visibility":"private"},
  "harmony":{"rule":"shades","baseSwatchIndex":2},"view":{"count":200},
  "editedAt":"2024-03-01T12:00:00+01:00",
  "swatches":[{"hex":"102030"},{"hex":"405060"},{"hex":"708090"}]},
 {"id":3,"name":"","view":{"count":100},"tags":["x"],
  "swatches":[{"hex":"000001"},{"hex":"000002"},{"hex":"000003"},{"hex":"000004"},{"hex":"000005"}]}
]})";
}
