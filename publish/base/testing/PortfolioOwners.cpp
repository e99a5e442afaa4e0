#include "publish/base/testing/PortfolioOwners.h"

#include "publish/base/testing/PortfolioServer.h"

#include <httplib.h>

#include <vector>

namespace publish_testing {

namespace {

const char* const ownersRibbonColours[] = {"e8412c", "1f9e55", "f2b705", "6c3fc4"};

std::string ownersReplace(std::string record, const std::string& key, const std::string& value)
{
    // Replaces the whole value of a top-level array or object key.
    const std::string head = "\"" + key + "\":";
    const auto at = record.find(head);
    if (at == std::string::npos)
        return record;
    std::size_t i = at + head.size();
    const char open = record[i], close = open == '[' ? ']' : '}';
    int depth = 0;
    std::size_t end = i;
    for (; end < record.size(); ++end) {
        if (record[end] == open)
            ++depth;
        else if (record[end] == close && --depth == 0)
            break;
    }
    record.replace(i, end + 1 - i, value);
    return record;
}

} // namespace

std::string ribbonFeatures(int count, const std::string& imageBase)
{
    std::string list = "[";
    for (int i = 0; i < count; ++i) {
        const std::string colour = ownersRibbonColours[i % 4];
        const std::string n = std::to_string(i + 1);
        list += std::string(i ? "," : "") + R"({"featured_on":1700000100,"site":{"name":"Gallery )" + n +
                R"(","key":"gallery-)" + n + R"(","ribbon":{"image":")" + imageBase + "/flat/" + colour +
                R"(_23x37.png","image_2x":")" + imageBase + "/flat/" + colour + R"(_46x74.png"}}})";
    }
    return list + "]";
}

std::optional<std::string> ownersProjectRecord(long id, const std::string& imageBase, std::optional<long> shownAs)
{
    std::vector<long> owners;
    int ribbons = 0;
    switch (id) {
    case kOneOwnerProject:
        owners = {2};
        break;
    case kOneFollowedOwnerProject:
        owners = {3};
        ribbons = 2;
        break;
    case kThreeOwnersProject:
        owners = {1, 2, 3};
        ribbons = 2;
        break;
    case kThreeFollowedOwnersProject:
        owners = {1, 3, 5};
        break;
    case kSixOwnersProject:
        owners = {1, 2, 3, 4, 5, kSignedInOwner};
        ribbons = 4;
        break;
    case kOwnOwnerProject:
        owners = {kSignedInOwner};
        ribbons = 4;
        break;
    case kThreeOwnersWithSelfProject:
        owners = {1, 3, kSignedInOwner};
        break;
    default:
        return std::nullopt;
    }
    std::string list = "[";
    for (long owner : owners)
        list += (list.size() > 1 ? "," : "") + PortfolioServer::userRecord(owner, imageBase);
    list += "]";
    std::string record = PortfolioServer::fullProjectRecord(shownAs.value_or(id), imageBase);
    // The owners last: their records have keys of these names too.
    record = ownersReplace(record, "features", ribbonFeatures(ribbons, imageBase));
    record = ownersReplace(record, "fields", R"(["Illustration","Graphic Design"])");
    record = ownersReplace(record, "stats", R"({"appreciations":678,"comments":9,"views":12345})");
    record = ownersReplace(record, "owners", list);
    return record;
}

void addFollowRoutes(httplib::Server& server, std::function<bool(const httplib::Request&, httplib::Response&)> scripted)
{
    const auto follow = [scripted](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        res.status = 200;
        res.set_content(R"({"valid":1})", "application/json");
    };
    server.Post(R"(/v2/users/(\d+)/follow)", follow);
    server.Delete(R"(/v2/users/(\d+)/follow)", follow);
}

} // namespace publish_testing
