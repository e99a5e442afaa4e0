/*
 * A loopback server that plays both social networks for the posting tests. The settings file is
 * pointed at it, a client then sends its posts, and one catch-all handler records each request and
 * answers it from the script. Handlers run on the server's threads while the test scripts and
 * reads, so both sides go through mutex_ and work on copies.
 */
#include "publish/testing/SocialPostServer.h"

#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/testing/Command.h"
#include "platform/net/testing/TestServer.h"

#include <cstdio>

namespace publish_testing {

SocialPostServer::SocialPostServer() : server_(std::make_unique<TestServer>())
{
    const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        Post post{request.method, request.path, {}, request.body};
        // A header sent twice keeps its last value. The map compares names by case, so look them
        // up as the client spelled them.
        for (const auto& [name, value] : request.headers)
            post.headers[name] = value;
        // An unscripted path still succeeds with this reply; a wrong address therefore shows up in
        // the recorded posts, not as an error.
        Answer answer{200, R"({"id":"1"})", {}};
        {
            // The lock covers only the record and the lookup. The answer is copied out, so a later
            // script() call cannot change it while the response is written.
            std::lock_guard lock(mutex_);
            posts_.push_back(std::move(post));
            if (auto found = answers_.find(request.path); found != answers_.end())
                answer = found->second;
        }
        if (!answer.redirectTo.empty()) {
            // A redirect ignores the scripted status and body. 307 makes the client repeat the
            // same method and body at the new address, so a post stays a post.
            response.status = 307;
            response.set_header("Location", answer.redirectTo);
            return;
        }
        response.status = answer.status;
        response.set_content(answer.body, "application/json");
    };
    server_->server.Post(".*", handle);
    server_->server.Get(".*", handle);
    server_->start();
}

SocialPostServer::~SocialPostServer()
{
    // The handlers use mutex_, answers_ and posts_, which are destroyed before server_, so the
    // server has to stop first.
    server_->stop();
}

std::string SocialPostServer::baseURL() const
{
    return server_->url("");
}

bool SocialPostServer::pointSettingsAt(const std::string& path, const std::string& twitterBase,
                                       const std::string& facebookBase) const
{
    auto settings = ns::PropertyListSerialization::propertyListWithContentsOfFile(path);
    auto dict = settings ? settings->dictionary() : nullptr;
    if (!dict)
        return false;
    // Only these two entries change; the rest of the settings are written back as read.
    dict->setObject(ns::Value(twitterBase.empty() ? baseURL() : twitterBase), "TwitterServiceHost");
    dict->setObject(ns::Value(facebookBase.empty() ? baseURL() : facebookBase), "FacebookGraphServiceHost");
    return ns::PropertyListSerialization::writePropertyList(ns::Value(dict), path, ns::PropertyListFormat::XML);
}

void SocialPostServer::script(const std::string& path, Answer answer)
{
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(answer);
}

std::vector<SocialPostServer::Post> SocialPostServer::posts() const
{
    std::lock_guard lock(mutex_);
    return posts_;
}

std::vector<SocialPostServer::Post> SocialPostServer::postsTo(const std::string& path) const
{
    std::vector<Post> out;
    // posts() returns a copy, so moving entries out of it leaves the record intact.
    for (Post& post : posts())
        if (post.path == path)
            out.push_back(std::move(post));
    return out;
}

std::vector<std::string> SocialPostServer::graphErrorReplies()
{
    // Bodies only: the status is set by whoever scripts them. The last two have no error_subcode,
    // and only the last has is_transient.
    return {
        R"({"error":{"message":"Error validating access token: Session has expired on Tuesday, 29-Dec-26 10:00:00 PST.","type":"OAuthException","code":190,"error_subcode":463,"fbtrace_id":"AbCdEf123"}})",
        R"({"error":{"message":"Duplicate status message","type":"OAuthException","code":506,"error_subcode":1455006,"fbtrace_id":"GhIjKl456"}})",
        R"({"error":{"message":"(#200) The user hasn't authorized the application to perform this action","type":"OAuthException","code":200,"fbtrace_id":"MnOpQr789"}})",
        R"({"error":{"message":"(#4) Application request limit reached","type":"OAuthException","is_transient":true,"code":4,"fbtrace_id":"StUvWx012"}})",
    };
}

std::string formByPython(const std::string& body, const std::string& folder)
{
    const std::string file = folder + "/form.bin";
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f)
        return "cannot write";
    std::fwrite(body.data(), 1, body.size(), f);
    std::fclose(f);
    // Strict parsing and the ASCII decode raise on a malformed field or a raw non-ASCII byte, and
    // 2>&1 puts that error in the result, where a comparison fails visibly. For example,
    // "a=x%20y&b=" prints "a=x y" and then "b=".
    const std::string script = "import sys, urllib.parse\n"
                               "raw = open(sys.argv[1], 'rb').read().decode('ascii')\n"
                               "for name, value in urllib.parse.parse_qsl(raw, keep_blank_values=True,\n"
                               "                                          strict_parsing=True):\n"
                               "    print(name + '=' + value)\n";
    return ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                            ns::testing::shellQuoted(file) + " 2>&1");
}

} // namespace publish_testing
