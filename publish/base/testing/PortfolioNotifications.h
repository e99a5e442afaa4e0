#pragma once

#include <string>

// The loopback network's notification and settings fixtures (PortfolioServer answers its notification and
// settings routes with them).
namespace publish_testing {

// The signed-in person's forty notifications 1 to 40, newest first, as {"notifications":[...]}: the action keys
// of every type in turn (an unknown key and a missing one among them), each by one of the fixture people
// (Greek, Japanese, Arabic and long names first), with projects and their covers, works in progress with a
// revision's thumbnail, revision numbers, comments (long and non-Latin texts), collections, an inbox thread
// with its message, job postings and notes, recommended people, and talent-search candidates "user<n>" whose
// projects the cover step asks for. Read every other one.
std::string notificationList(const std::string& imageBase);
// Notification `id` (1 to 40) as one object; empty for any other id.
std::string notificationRecord(long id, const std::string& imageBase);

// The push settings as the network keeps them: the five server categories, under "settings", in the network's
// several spellings of true and false.
std::string pushSettings();
// The browsing settings with safe browsing on or off, under "settings".
std::string browsingSettings(bool safe);

} // namespace publish_testing
