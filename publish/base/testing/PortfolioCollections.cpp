#include "publish/base/testing/PortfolioCollections.h"

#include <httplib.h>

#include <algorithm>
#include <cstdlib>

namespace publish_testing {

namespace {

std::string collectionsJsonText(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

void collectionsJson(httplib::Response& res, int status, const std::string& body)
{
    res.status = status;
    res.set_content(body, "application/json");
}

} // namespace

PortfolioCollections::PortfolioCollections()
{
    for (long n = 1; n <= kCollections; ++n) {
        Entry entry{"c" + std::to_string(n), title(n), {}};
        if (n <= 3)
            entry.projects.insert(kHeldProject);
        entries_.push_back(std::move(entry));
    }
}

std::string PortfolioCollections::title(long n)
{
    switch (n % 10) {
    case 1:
        return "Reference boards for the long winter illustration series, volume " + std::to_string(n) +
               ", with colour studies";
    case 2:
        return "\u6c34\u5f69\u306e\u30b9\u30b1\u30c3\u30c1 " + std::to_string(n);
    case 3:
        return "\u0645\u062c\u0645\u0648\u0639\u0629 \u0627\u0644\u0631\u0633\u0648\u0645 " + std::to_string(n);
    default:
        return "Collection " + std::to_string(n);
    }
}

std::vector<std::string> PortfolioCollections::holding(long project) const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& entry : entries_)
        if (entry.projects.count(project))
            out.push_back(entry.id);
    return out;
}

void PortfolioCollections::alsoHold(long project)
{
    std::lock_guard lock(mutex_);
    for (auto& entry : entries_)
        if (entry.id == "c1" || entry.id == "c2" || entry.id == "c3")
            entry.projects.insert(project);
}

std::string PortfolioCollections::record(const Entry& entry, const std::string& imageBase) const
{
    return R"({"id":")" + entry.id + R"(","title":)" + collectionsJsonText(entry.title) + R"(,"stats":{"items":)" +
           std::to_string(entry.projects.size()) +
           R"(},"owners":[{"id":7,"username":"user7"}],"created_on":1690000000,"modified_on":1700000000,)" +
           R"("privacy":"public","url":")" + imageBase + "/collection/" + entry.id +
           R"(","is_following":0,"latest_projects":[]})";
}

void PortfolioCollections::addRoutes(httplib::Server& server,
                                     std::function<bool(const httplib::Request&, httplib::Response&)> scripted,
                                     std::function<std::string()> imageBase)
{
    server.Get(R"(/v2/users/([^/]+)/collections)", [=, this](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        const std::string account = req.matches[1].str();
        const long page = req.has_param("page") ? std::atol(req.get_param_value("page").c_str()) : 1;
        const long perPage = req.has_param("per_page") ? std::atol(req.get_param_value("per_page").c_str()) : 12;
        std::string list;
        {
            std::lock_guard lock(mutex_);
            const long owned = account == kNoCollectionsAccount       ? 0
                               : account == kTwelveCollectionsAccount ? 12
                                                                      : long(entries_.size());
            for (long i = std::max(0L, page - 1) * perPage; perPage > 0 && i < page * perPage && i < owned; ++i)
                list += (list.empty() ? "" : ",") + record(entries_[std::size_t(i)], imageBase());
        }
        collectionsJson(res, 200, R"({"collections":[)" + list + "]}");
    });
    server.Get(R"(/v2/projects/(\d+)/collections)", [=, this](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        const long project = std::atol(req.matches[1].str().c_str());
        std::string list;
        {
            std::lock_guard lock(mutex_);
            for (const auto& entry : entries_)
                if (entry.projects.count(project))
                    list += (list.empty() ? "" : ",") + record(entry, imageBase());
        }
        collectionsJson(res, 200, R"({"collections":[)" + list + "]}");
    });
    server.Post(R"(/v2/collections)", [=, this](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        httplib::Params form;
        httplib::detail::parse_query_text(req.body, form);
        const auto title = form.find("title");
        if (title == form.end() || title->second.empty())
            return collectionsJson(res, 422, R"({"valid":0,"messages":[{"message":"A title is needed."}]})");
        std::string body;
        {
            std::lock_guard lock(mutex_);
            Entry entry{"c" + std::to_string(next_++), title->second, {}};
            body = R"({"collection":)" + record(entry, imageBase()) + "}";
            entries_.insert(entries_.begin(), std::move(entry));
        }
        collectionsJson(res, 200, body);
    });
    server.Post(R"(/v2/collections/([^/]+)/projects)", [=, this](const httplib::Request& req, httplib::Response& res) {
        if (scripted(req, res))
            return;
        httplib::Params form;
        httplib::detail::parse_query_text(req.body, form);
        const auto projects = form.find("projects");
        std::lock_guard lock(mutex_);
        auto entry = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return e.id == req.matches[1].str(); });
        if (entry == entries_.end() || projects == form.end())
            return collectionsJson(res, 404, R"({"valid":0,"code":0})");
        entry->projects.insert(std::atol(projects->second.c_str()));
        collectionsJson(res, 200, R"({"valid":1})");
    });
    server.Delete(R"(/v2/collections/([^/]+)/projects/(\d+))",
                  [=, this](const httplib::Request& req, httplib::Response& res) {
                      if (scripted(req, res))
                          return;
                      const long project = std::atol(req.matches[2].str().c_str());
                      std::lock_guard lock(mutex_);
                      auto entry = std::find_if(entries_.begin(), entries_.end(),
                                                [&](const Entry& e) { return e.id == req.matches[1].str(); });
                      if (entry == entries_.end() || !entry->projects.erase(project))
                          return collectionsJson(res, 404, R"({"valid":0,"code":0})");
                      collectionsJson(res, 200, R"({"valid":1})");
                  });
}

} // namespace publish_testing
