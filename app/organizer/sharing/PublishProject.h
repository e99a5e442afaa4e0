#pragma once

#include "platform/foundation/objects/Error.h"
#include "publish/VoruzaPublish.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class Timer;
}
class PageRenditionManager;
class TWKProjectAsset;

// Errors of publishing: presented wrapped in the publication's message; the tag wait's time-out.
class PublishOperations {
public:
    static constexpr const char* kErrorDomain = "PublishOperations";
    // Code 2: the kit's cancel is code 1 and is never shown, a time-out is.
    static constexpr long kTimeoutCode = 2;
    static constexpr double kTagWaitSeconds = 60;

    static void presentError(const ns::ErrorPtr& error, const std::string& message);
    static ns::ErrorPtr timeoutError();
};

// One project publication: the page renditions, title, creative field, licence and the tags of the pages'
// works in progress, handed to the kit's editor; the result recorded. One at a time, process-wide. Main thread.
class PublishProject : public PublishOperations,
                       public VoruzaPublishProjectDelegate,
                       public std::enable_shared_from_this<PublishProject> {
public:
    static std::shared_ptr<PublishProject> instance();
    // The running publication, if any.
    static std::shared_ptr<PublishProject> current();

    void publish(const std::shared_ptr<TWKProjectAsset>& project,
                 const std::shared_ptr<PageRenditionManager>& renditions,
                 const std::shared_ptr<ui::ViewController>& viewController);
    // The pages' work-in-progress ids, in page order.
    static std::vector<ns::Value> getWips(const std::shared_ptr<TWKProjectAsset>& project);

    void projectPublishDidStart() override;
    // The completion step tells only a host that says it listens.
    bool implementsProjectPublishDidComplete() const override { return true; }
    std::shared_ptr<ui::ViewController> projectPublishDidComplete(const ns::Value& projectId) override;
    void projectPublishDidFail(const ns::ErrorPtr& error) override;
    void projectEditDidFail(const ns::ErrorPtr& error) override;
    bool implementsOpenAppURL() const override { return true; }
    void openAppURL(const std::optional<ns::URL>& appURL, const std::optional<ns::URL>& webURL) override;
    // A network link: the application's address when an installed application takes it, else the web page.
    static void openLink(const std::optional<ns::URL>& appURL, const std::optional<ns::URL>& webURL);

    int queryCount() const { return queryCount_; }

private:
    using QueryDone = std::function<void(const std::vector<std::string>& tags)>;
    void unionAllTagsFromWipIds(const std::vector<ns::Value>& ids, QueryDone done);
    void sendQueryResult(QueryDone done);
    void donePublishProject();

    std::shared_ptr<TWKProjectAsset> project_;
    std::weak_ptr<ui::ViewController> viewController_;
    std::vector<std::string> allPageFilePaths_;
    std::optional<std::string> suspendProjectKey_;
    int queryCount_ = 0;
    std::vector<std::string> tags_;
    std::shared_ptr<ns::Timer> tagWait_;
};
