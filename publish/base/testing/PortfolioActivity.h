#pragma once

#include <functional>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// The loopback network's activity feed, invitations and beacons (PortfolioServer answers their routes with them).
namespace publish_testing {

// Which feed a page is of: everything ("/v2/activity"), the project items or the work-in-progress items.
enum class ActivityFeed { All, Projects, WIPs };

// The followed people's feed: 150 items "a0" to "a149", newest first, one minute apart from 1400100000.5 back,
// in blocks of ten about projects 3b+1 (A), 3b+2 (B), 3b+3 (C) and collection 100+b for block b:
//  0, 1: two appreciations of A;  2, 3: a comment on B then an appreciation of it (even blocks), or the other way
//  (odd blocks);  4: a publish of C with an edit, by a person (even) or team 3 (odd);  5: a feature of C on a
//  curated gallery or a partner network (even), a team update of C (odd);  6: a team update of C (even), an
//  appreciation of an item whose project has no id, with a work in progress (odd);  7, 8: A, then B, saved to
//  the block's collection (the second time with its id as text in odd blocks);  9: a work-in-progress item, its
//  revision id a number (even) or text (odd), an id that is no text in odd blocks, with a revision publish, a revision
//  comment and an action of a kind the client does not know.
// Slot j of block b is by person (7b + j) % 130 + 1 (PortfolioServer::userRecord) unless a team's. The project
// feed holds slots 0 to 8, the work-in-progress feed slot 9. A page holds the 50 items of its feed older than
// `before` (the newest with 0); "has_more" and "earliest_ts" (the oldest item's time) are text on the first and
// third pages, numbers on the second.
std::string activityPage(ActivityFeed feed, double before, const std::string& imageBase);
inline constexpr int kActivityPageItems = 50;

// Seven invitations 1 to 7, one of each type (and "unknown" and a number), their projects, collections and teams
// with Greek, Japanese, Arabic, Hebrew and Chinese titles; those in `answered` are left out.
std::string invitationsList(const std::function<bool(long)>& answered, const std::string& imageBase);

// Beacon `id` as the beacon routes answer it (1 to 6: two of one UUID in Berlin, one of another there, Paris,
// Tokyo and one without a place; 1, 2 and 5 belong to the signed-in person 1234), empty for another id.
std::string beaconRecord(long id);

// The activity, invitation and beacon routes on `server`, each answering its script first (`scripted` true):
// the three feeds with "offset_ts", the invitations with accepting (PUT) and declining (DELETE) an invitation
// the list holds, which leaves it, and the beacons by id, by UUID, major and minor, within "distance" kilometres
// of "latitude" and "longitude", the signed-in person's, and adding (ids from 100), moving and removing one.
// An id the server does not hold answers 404.
void addActivityRoutes(httplib::Server& server,
                       std::function<bool(const httplib::Request&, httplib::Response&)> scripted,
                       std::function<std::string()> imageBase);

} // namespace publish_testing
