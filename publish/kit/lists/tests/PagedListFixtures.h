#pragma once

// Paged lists over the project search of the loopback portfolio server, 12 projects a page: a controller that
// fetches its own pages, a data source that does it for the controller in either paging mode, the server with
// the client pointed at it, and the rows and cells both show.
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/net/testing/URLConnections.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/testing/PortfolioServer.h"
#include "publish/kit/GXTableViewCell.h"
#include "publish/kit/lists/GXNetworkTableController.h"
#include "publish/kit/lists/GXNetworkTableDataSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lists_testing {

constexpr unsigned long kPageSize = 12;

class ProjectRow : public GXTableItem {
public:
    explicit ProjectRow(std::shared_ptr<VoruzaPublishProject> project) : project(std::move(project)) {}
    std::string title() const { return project && project->title ? *project->title : std::string(); }
    std::shared_ptr<VoruzaPublishProject> project;
};

inline std::vector<GXRowObject> rowsOf(const std::shared_ptr<VoruzaPublishNetworkResponse>& response)
{
    std::vector<GXRowObject> rows;
    if (const auto* models = response && response->result ? response->result.models() : nullptr) {
        for (const auto& model : *models) {
            rows.push_back(std::make_shared<ProjectRow>(std::dynamic_pointer_cast<VoruzaPublishProject>(model)));
        }
    }
    return rows;
}

class ProjectCell : public GXTableViewCell {
public:
    static std::shared_ptr<ProjectCell> create()
    {
        auto cell = make<ProjectCell>();
        cell->setUpKitCell(ui::TableViewCellStyle::Default, "Project");
        return cell;
    }

protected:
    friend class ui::View;
    ProjectCell() = default;
    void itemDidChange() override
    {
        auto row = std::dynamic_pointer_cast<ProjectRow>(item());
        textLabel()->setText(row ? row->title() : std::string());
        textLabel()->setFont(cg::Font::systemFont(16));
    }
};

class ProjectItemCell : public ui::CollectionViewCell {
public:
    static std::shared_ptr<ProjectItemCell> create()
    {
        auto cell = make<ProjectItemCell>();
        cell->setUpCell();
        return cell;
    }

protected:
    friend class ui::View;
    ProjectItemCell() = default;
};

// Rows of `rowHeight` points, so the near-end test has room to cross.
class ProjectSearchList : public GXNetworkTableController {
public:
    static std::shared_ptr<ProjectSearchList> create(GXListMode mode = GXListMode::Table)
    {
        return make<ProjectSearchList>(mode);
    }
    double rowHeight = 120;
    std::vector<unsigned long> pagesAsked;

    void viewDidLoad() override
    {
        GXNetworkTableController::viewDidLoad();
        view()->setBackgroundColor(cg::Color{1, 1, 1, 1});
    }

    void fetchWithCompletion(VoruzaPublishCompletion completion) override
    {
        pagesAsked.push_back(page());
        std::weak_ptr<ProjectSearchList> weak = std::static_pointer_cast<ProjectSearchList>(shared_from_this());
        auto params = ns::Dictionary::create({{"page", ns::Value(page())}, {"per_page", ns::Value(kPageSize)}});
        VoruzaPublishProject::projectsSearchWithParams(
            params, [weak, completion](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
                completion(response);
                auto self = weak.lock();
                if (!self) {
                    return;
                }
                if (!response->isSuccessful()) {
                    self->didFailToLoadWithResponse(response);
                    return;
                }
                auto rows = rowsOf(response);
                self->setHitLastPage(rows.size() < kPageSize);
                auto& items = self->items();
                items.insert(items.end(), rows.begin(), rows.end());
                self->didLoad();
            });
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override
    {
        return rowHeight;
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override
    {
        auto cell = std::dynamic_pointer_cast<ProjectCell>(table.dequeueReusableCellWithIdentifier("Project"));
        if (!cell) {
            cell = ProjectCell::create();
        }
        cell->setObject(objectAtIndexPath(path));
        return cell;
    }

protected:
    friend class ui::ViewController;
    using GXNetworkTableController::GXNetworkTableController;
};

// The same search for a controller that leaves rows and paging to it; in cursor mode the replies' "ordinal"
// says where the next page starts.
class ProjectSearchSource : public GXNetworkTableDataSource {
public:
    std::vector<ns::DictionaryPtr> sent;
    unsigned long itemsPerPage() override { return kPageSize; }
    void fetchData() override
    {
        GXNetworkTableDataSource::fetchData();
        sent.push_back(params()->deepCopy());
        std::weak_ptr<ProjectSearchSource> weak = std::static_pointer_cast<ProjectSearchSource>(self());
        VoruzaPublishProject::projectsSearchWithParams(
            params(), [weak](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
                if (auto me = weak.lock()) {
                    me->completeFetchWithResponse(response, response->isSuccessful() ? std::optional(rowsOf(response))
                                                                                     : std::nullopt);
                }
            });
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override
    {
        auto cell = std::dynamic_pointer_cast<ProjectCell>(table.dequeueReusableCellWithIdentifier("Project"));
        if (!cell) {
            cell = ProjectCell::create();
        }
        cell->setObject(items()[std::size_t(path.row())]);
        return cell;
    }
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                 const ns::IndexPath& path) override
    {
        return view.dequeueReusableCellWithReuseIdentifier("Project", path);
    }
    // Set by whoever holds it, so the replies can find it.
    std::weak_ptr<ProjectSearchSource> me;
    std::shared_ptr<ProjectSearchSource> self() { return me.lock(); }
};

inline std::shared_ptr<ProjectSearchSource> makeSource()
{
    auto source = std::make_shared<ProjectSearchSource>();
    source->me = source;
    return source;
}

// The server with the shared client on it and a signed-in double; `pages` of 12 and a last short one make up
// `total` projects with ids from 1, titled by `title`.
struct PortfolioFixture {
    PortfolioFixture()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        auth->setClientID("pelloc-app");
        auth->signIn();
        VoruzaUXAuthManager::setSharedManager(auth);
        ns::testing::ConfigurationFile::use(server.writeSettings());
        client = VoruzaPublishAPIClient::installShared();
    }
    ~PortfolioFixture()
    {
        EXPECT_TRUE(settle()) << "the requests kept sending others";
        ns::testing::ConfigurationFile::use("");
        VoruzaUXAuthManager::setSharedManager(nullptr);
    }
    void serveProjects(long total, const std::function<std::string(long)>& title = nullptr)
    {
        for (long page = 1; (page - 1) * long(kPageSize) < total; ++page) {
            const long first = (page - 1) * long(kPageSize) + 1;
            const long count = std::min<long>(long(kPageSize), total - first + 1);
            if (!title) {
                server.setProjectsPage(page, first, int(count));
                continue;
            }
            std::string body = R"({"projects":[)";
            for (long id = first; id < first + count; ++id) {
                std::string record = publish_testing::PortfolioServer::projectRecord(id, server.baseURL());
                const std::string plain = "\"name\":\"Project " + std::to_string(id) + "\"";
                record.replace(record.find(plain), plain.size(), "\"name\":" + jsonText(title(id)));
                body += (id > first ? "," : "") + record;
            }
            server.setProjectsPage(page, {200, body + "]}"});
        }
    }
    static std::string jsonText(const std::string& text)
    {
        std::string out = "\"";
        for (char c : text) {
            if (c == '"' || c == '\\') {
                out += '\\';
            }
            out += c;
        }
        return out + "\"";
    }
    // The pages the search was asked for, in order.
    std::vector<std::string> searchedPages() const
    {
        std::vector<std::string> pages;
        for (const auto& request : server.requestsTo("/v2/projects")) {
            auto it = request.query.find("page");
            pages.push_back(it == request.query.end() ? "" : it->second);
        }
        return pages;
    }
    // Every request sent so far, and every one its answer sent in turn, has been answered on the main thread. Each
    // round waits for every answer to be posted and runs it, until a round's answers send nothing more. That is
    // told by the queue's changes, not by its count: an operation leaves its queue before its answer is posted, so
    // on a slow main thread the queue is empty while an answer is still to come.
    bool settle()
    {
        auto changes = std::make_shared<std::atomic<long>>(0); // shared: a change may be told on an operation's thread
        const ns::Connection counting = client->operationQueue()->addObserver(
            "operationCount", [changes](const std::string&, ns::Object&) { ++*changes; });
        ns::RunLoop::main().runUntilIdle();
        for (int round = 0; round < 100; ++round) {
            const long before = *changes;
            ns::testing::settleURLConnections();
            if (*changes == before && client->operationQueue()->operationCount() == 0)
                return true;
        }
        return false;
    }

    std::shared_ptr<voruza::testing::VoruzaAuthDouble> auth = std::make_shared<voruza::testing::VoruzaAuthDouble>();
    publish_testing::PortfolioServer server;
    std::shared_ptr<VoruzaPublishAPIClient> client;
};

} // namespace lists_testing
