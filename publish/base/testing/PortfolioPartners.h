#pragma once

#include <functional>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// The loopback network's partner list and device launch routes (PortfolioServer answers them with these).
namespace publish_testing {

// Two curated galleries ("illustration" in lower case, id 3, followed as "1"; "Motion", its id the text "5")
// and one partner network (id 3, network id 7, Greek name, its own "type" saying "Curator"), each with a key,
// an address and an icon served here.
std::string partnerList(const std::string& imageBase);

// GET "/v2/partners", following (POST) and unfollowing (DELETE) "/v2/partners/<id>/follow" ({"valid":1} for
// the list's follow ids 3 and 7, {"valid":0} for another), registering a device (POST "/v2/launch/<key>":
// {"upgrade_required":0}) and removing its token (DELETE "/v2/launch/token/<device>/<token>": {"valid":1}),
// each answering its script first (`scripted` true).
void addPartnerRoutes(httplib::Server& server,
                      std::function<bool(const httplib::Request&, httplib::Response&)> scripted,
                      std::function<std::string()> imageBase);

} // namespace publish_testing
