#pragma once

#include <string>

// The loopback network's inbox and job fixtures (PortfolioServer answers its inbox and job routes with them).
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

// Twelve job postings 1 to 12: teams for the odd ones, a company alone for the even ones; full time, freelance and
// internship in turn; every fourth anywhere; owners the signed-in person (1234) with another for every third;
// two creative fields; every fifth applied to through an outside link. {"searches":[...]}, or {"jobs":[...]} for
// a candidate's jobs.
std::string jobsList(const char* key, const std::string& imageBase);
// Posting `id` (1 to 12) as its path answers it: the whole reply is the job; empty otherwise.
std::string jobRecord(long id, const std::string& imageBase);
// Three candidates of a posting (shortlisted, discovered, applied), and two notes about them by the signed-in person.
std::string jobCandidates(long id, const std::string& imageBase);
std::string jobNotes(long id, const std::string& imageBase);

} // namespace publish_testing
