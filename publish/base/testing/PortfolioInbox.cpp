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

} // namespace publish_testing
