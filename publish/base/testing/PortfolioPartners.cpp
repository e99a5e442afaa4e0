#include "publish/base/testing/PortfolioPartners.h"

#include "publish/base/testing/PortfolioServer.h"

#include <httplib.h>

namespace publish_testing {

std::string partnerList(const std::string& imageBase)
{
    const auto icon = [&](long id) { return "\"" + PortfolioServer::avatarURL(imageBase, 700 + id, 50) + "\""; };
    return R"({"galleries":[)"
           R"({"id":3,"name":"illustration","key":"illustration","url":"https://net.example/galleries/illustration",)"
           R"("icon":)" +
           icon(3) + R"(,"is_following":"1"},)" +
           R"({"id":"5","name":"Motion","key":"motion","url":"https://net.example/galleries/motion","icon":)" +
           icon(5) + R"(,"is_following":0}],)" + R"("networks":[)" +
           R"({"id":3,"network_id":7,"type":"Curator","name":"Ζωγραφική Network","key":"zografiki",)"
           R"("url":"https://net.example/networks/zografiki","icon":)" +
           icon(7) + R"(,"is_following":1}]})";
}

void addPartnerRoutes(httplib::Server& server,
                      std::function<bool(const httplib::Request&, httplib::Response&)> scripted,
                      std::function<std::string()> imageBase)
{
    const auto json = [](httplib::Response& res, const std::string& body) {
        res.set_content(body, "application/json");
    };
    server.Get("/v2/partners", [=](const httplib::Request& req, httplib::Response& res) {
        if (!scripted(req, res))
            json(res, partnerList(imageBase()));
    });
    const auto follow = [=](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        const std::string id = req.matches[1];
        json(res, id == "3" || id == "7" ? R"({"valid":1})" : R"({"valid":0})");
    };
    // The path comes decoded: an escaped "/" in an id splits it here.
    server.Post(R"(/v2/partners/(.+)/follow)", follow);
    server.Delete(R"(/v2/partners/(.+)/follow)", follow);
    server.Post(R"(/v2/launch/([^/]+))", [=](const httplib::Request& req, httplib::Response& res) {
        if (!scripted(req, res))
            json(res, R"({"upgrade_required":0})");
    });
    server.Delete(R"(/v2/launch/token/(.+))", [=](const httplib::Request& req, httplib::Response& res) {
        if (!scripted(req, res))
            json(res, R"({"valid":1})");
    });
}

} // namespace publish_testing
