#pragma once

#include <string>

// The loopback network's inbox fixtures (PortfolioServer answers its inbox routes with them).
namespace publish_testing {

// Thirty threads "t1" to "t30", ten in each folder ("inbox", "archive", "jobs": job opportunities), each by a
// creator and with two recipients; {"threads":[]} for another folder.
std::string inboxThreads(const std::string& folder, const std::string& imageBase);
// Thread "t<n>" as its path answers it under "thread"; empty for an unknown id.
std::string inboxThread(const std::string& threadId, const std::string& imageBase);
// The fifty messages of a thread, oldest first: long, Japanese, Arabic and Greek texts among them, and a job
// offer in a job thread; empty for an unknown thread.
std::string inboxMessages(const std::string& threadId, const std::string& imageBase);
// The sender searches: the contacts find people 1 and 2, the exact search 2 and 3.
std::string inboxSenders(bool exact, const std::string& imageBase);

} // namespace publish_testing
