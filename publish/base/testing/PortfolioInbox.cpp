#include "publish/base/testing/PortfolioInbox.h"

#include "publish/base/testing/PortfolioServer.h"

#include <cstdlib>

namespace publish_testing {

namespace {

constexpr int kThreadsPerFolder = 10;
constexpr int kMessagesPerThread = 50;
const char* const kFolders[] = {"inbox", "archive", "jobs"};

// The thread number of "t<n>" (1 to 30), else 0.
long threadNumber(const std::string& threadId)
{
    if (threadId.size() < 2 || threadId[0] != 't' || threadId.find_first_not_of("0123456789", 1) != std::string::npos)
        return 0;
    const long n = std::atol(threadId.c_str() + 1);
    return n >= 1 && n <= 3 * kThreadsPerFolder ? n : 0;
}

bool isJobThread(long n)
{
    return n > 2 * kThreadsPerFolder;
}

std::string threadRecord(long n, const std::string& imageBase)
{
    const std::string id = std::to_string(n);
    const bool job = isJobThread(n);
    return R"({"id":"t)" + id + R"(","unread_count":)" + std::to_string(n % 3) + R"(,"last_message_part":"Message )" +
           std::to_string(kMessagesPerThread) + R"(","last_message_by":")" + std::to_string(n % 5 + 1) +
           R"(","last_message_on":)" + std::to_string(1700000000 + n * 60) + R"(,"created_on":)" +
           std::to_string(1690000000 + n * 60) + R"(,"type":)" + (job ? "2" : "1") + R"(,"is_job":)" +
           (job ? "true" : "false") + R"(,"sent_as_job":)" + (job ? "true" : "false") + R"(,"creator":)" +
           PortfolioServer::userRecord(n % 5 + 1, imageBase) + R"(,"recipients":[)" +
           PortfolioServer::userRecord(n % 5 + 1, imageBase) + "," + PortfolioServer::userRecord(1234, imageBase) +
           "]}";
}

std::string messageText(long thread, int i)
{
    if (i == 0 && isJobThread(thread))
        return "We have a freelance illustration job opportunity for you: six covers, remote.";
    switch (i % 5) {
    case 1:
        return std::string(3000, 'a') + " end";
    case 2:
        return "\u65e5\u672c\u8a9e\u306e\u30e1\u30c3\u30bb\u30fc\u30b8\u3067\u3059";
    case 3:
        return "\u0645\u0631\u062d\u0628\u0627 \u0628\u0643";
    case 4:
        return "\u0393\u03b5\u03b9\u03b1 \u03c3\u03bf\u03c5";
    default:
        return "Message " + std::to_string(i + 1);
    }
}

} // namespace

std::string inboxThreads(const std::string& folder, const std::string& imageBase)
{
    for (int f = 0; f < 3; ++f) {
        if (folder != kFolders[f])
            continue;
        std::string list;
        for (long n = f * kThreadsPerFolder + 1; n <= (f + 1) * kThreadsPerFolder; ++n)
            list += (list.empty() ? "" : ",") + threadRecord(n, imageBase);
        return R"({"threads":[)" + list + "]}";
    }
    return R"({"threads":[]})";
}

std::string inboxThread(const std::string& threadId, const std::string& imageBase)
{
    const long n = threadNumber(threadId);
    return n ? R"({"thread":)" + threadRecord(n, imageBase) + "}" : std::string();
}

std::string inboxMessages(const std::string& threadId, const std::string& imageBase)
{
    const long n = threadNumber(threadId);
    if (!n)
        return {};
    std::string list;
    for (int i = 0; i < kMessagesPerThread; ++i)
        list += std::string(i ? "," : "") + R"({"message_id":"m)" + std::to_string(n * 100 + i) + R"(","thread_id":)" +
                "\"" + threadId + R"(","message":")" + messageText(n, i) + R"(","created_on":)" +
                std::to_string(1690000000 + n * 60 + i) + R"(,"is_read":)" + (i < kMessagesPerThread - 1 ? "1" : "0") +
                R"(,"sender":)" + PortfolioServer::userRecord(i % 2 ? 1234 : n % 5 + 1, imageBase) + "}";
    return R"({"messages":[)" + list + "]}";
}

std::string inboxSenders(bool exact, const std::string& imageBase)
{
    const long first = exact ? 2 : 1;
    return R"({"users":[)" + PortfolioServer::userRecord(first, imageBase) + "," +
           PortfolioServer::userRecord(first + 1, imageBase) + "]}";
}

std::string jobRecord(long id, const std::string& imageBase)
{
    if (id < 1 || id > 12)
        return {};
    const std::string n = std::to_string(id);
    const char* const types[] = {"Full Time", "Freelance", "Internship"};
    std::string owners = PortfolioServer::userRecord(1234, imageBase);
    if (id % 3 == 0)
        owners += "," + PortfolioServer::userRecord(id % 5 + 1, imageBase);
    std::string job = R"({"id":)" + n + R"(,"title":"Job )" + n + R"(","type":")" + types[id % 3] +
                      R"(","location":")" + (id % 4 == 0 ? "Anywhere" : "Berlin, Germany") +
                      R"(","location_country":"Germany","location_country_code":"DE","location_city":"Berlin",)" +
                      R"("company":"Company )" + n + R"(","created_on":)" + std::to_string(1700000000 + id) +
                      R"(,"tags":["ink","cover"],"is_posted":)" + (id % 2 ? "true" : "false") +
                      R"(,"total_candidates":3,"description_plain":"Posting )" + n +
                      R"(","fields":{"108":"Illustration","44":"Graphic Design"},"owners":[)" + owners + "]";
    if (id % 2)
        job += R"(,"team":{"id":)" + n + R"(,"name":"Studio )" + n + R"("})";
    job += id % 5 == 0 ? R"(,"external_url":"https://jobs.example/)" + n + R"(")"
                       : R"(,"application_url":"https://net.example/jobs/)" + n + R"(/apply")";
    return job + "}";
}

std::string jobsList(const char* key, const std::string& imageBase)
{
    std::string list;
    for (long id = 1; id <= 12; ++id)
        list += (id > 1 ? "," : "") + jobRecord(id, imageBase);
    return "{\"" + std::string(key) + "\":[" + list + "]}";
}

std::string jobCandidates(long id, const std::string& imageBase)
{
    std::string list;
    const char* const flags[] = {R"("is_shortlisted":true)", R"("is_discovered":true,"discovered_on":1700000100)",
                                 R"("has_applied":true,"applied_on":1700000200,"has_notes":true)"};
    for (int i = 0; i < 3; ++i) {
        std::string person = PortfolioServer::userRecord(id + i + 1, imageBase);
        person.pop_back();
        list += (i ? "," : "") + person + "," + flags[i] + "}";
    }
    return R"({"candidates":[)" + list + "]}";
}

std::string jobNotes(long id, const std::string& imageBase)
{
    std::string list;
    for (int i = 0; i < 2; ++i)
        list += std::string(i ? "," : "") + R"({"id":)" + std::to_string(id * 10 + i) + R"(,"note_text":")" +
                (i ? "\u5f37\u3044\u7dda" : "Strong inking, fast turnaround") + R"(","created_on":)" +
                std::to_string(1700000300 + i) + R"(,"created_by":)" + PortfolioServer::userRecord(1234, imageBase) +
                R"(,"user":)" + PortfolioServer::userRecord(id + i + 1, imageBase) + R"(,"job":)" +
                jobRecord(id, imageBase) + "}";
    return R"({"notes":[)" + list + "]}";
}

} // namespace publish_testing
