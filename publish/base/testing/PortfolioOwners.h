#pragma once

#include <functional>
#include <optional>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// The loopback network's projects of several owners and featured ribbons, and the follow routes (PortfolioServer
// answers them with these).
namespace publish_testing {

// People 1, 3, 5 are followed, 2, 4, 6 are not (userRecord's odd rule); person 9 stands for the signed-in
// owner in the projects that name one. Fields "Illustration" and "Graphic Design"; 12345 views, 678
// appreciations, 9 comments. Ribbons: "site.key" "gallery-<n>", pictures served under "/flat/" (23 x 37 and
// twice that for the 2x key), each ribbon its own colour.
inline constexpr long kOwnerProjectFirst = 80;
inline constexpr long kOneOwnerProject = 80;            // owner 2, not followed; no ribbons
inline constexpr long kOneFollowedOwnerProject = 81;    // owner 3, followed; two ribbons
inline constexpr long kThreeOwnersProject = 82;         // owners 1, 2, 3: two followed; two ribbons
inline constexpr long kThreeFollowedOwnersProject = 83; // owners 1, 3, 5: all followed; no ribbons
inline constexpr long kSixOwnersProject = 84;           // owners 1 to 5 and 9 (the signed-in one); four ribbons
inline constexpr long kOwnOwnerProject = 85;            // owner 9 alone (the signed-in one); four ribbons
inline constexpr long kThreeOwnersWithSelfProject = 86; // owners 1, 3 and 9: both others followed
inline constexpr long kOwnerProjectLast = 86;
inline constexpr long kSignedInOwner = 9;

// The project in full (its "project" value), none for an id outside the range above; `shownAs` gives it another
// project's id, title and covers (a gallery card's project standing for it).
std::optional<std::string> ownersProjectRecord(long id, const std::string& imageBase,
                                               std::optional<long> shownAs = std::nullopt);
// The ribbons' feature entries of a project with `count` ribbons, as JSON text of an array.
std::string ribbonFeatures(int count, const std::string& imageBase);

// Following (POST) and unfollowing (DELETE) "/v2/users/<id>/follow": {"valid":1}, each answering its script
// first (`scripted` true).
void addFollowRoutes(httplib::Server& server,
                     std::function<bool(const httplib::Request&, httplib::Response&)> scripted);

} // namespace publish_testing
