/*
 * Reports gallery activity to analytics and hands a project to the shared viewer with this object
 * as its delegate, so the viewer's results come back here as events or as links to open.
 */
#include "app/organizer/gallery/GalleryProjectDelegate.h"

#include "app/analytics/AnalyticService.h"
#include "app/core/base/RootViewHost.h"
#include "app/organizer/gallery/GalleryProjectAsset.h"
#include "imagepanel/MYROpenUrlCommands.h"

#include <cstdlib>

void GalleryProjectDelegate::showProject(const std::shared_ptr<GalleryProjectAsset>& project)
{
    // A null project leaves no event and opens nothing.
    if (!project)
        return;
    AnalyticService::trackActionWithId("galleryViewed");
    // The viewer takes a number, so the text id is parsed in base 10: "123" gives 123, and text
    // without leading digits gives 0.
    const ns::Value projectId(std::int64_t(std::strtoll(project->assetId().c_str(), nullptr, 10)));
    auto root = RootViewHost::current();
    // shared_from_this() needs this delegate to be owned by a shared_ptr already.
    VoruzaPublish::sharedInstance().showProjectWithId(projectId, root ? root->presentingViewController() : nullptr,
                                                      shared_from_this());
}

void GalleryProjectDelegate::projectAppreciateSucceeded()
{
    AnalyticService::trackActionWithId("galleryAppreciated");
}

void GalleryProjectDelegate::followSucceededForUser(const ns::Value&)
{
    // The trailing blank is the event's name as the reports know it.
    AnalyticService::trackActionWithId("galleryUserFollowed ");
}

void GalleryProjectDelegate::unfollowSucceededForUser(const ns::Value&)
{
    AnalyticService::trackActionWithId("galleryUserUnfollowed");
}

void GalleryProjectDelegate::openAppURL(const std::optional<ns::URL>& appURL, const std::optional<ns::URL>& webURL)
{
    // An absent URL is passed on as an empty string.
    MYROpenUrlCommands::openUrlWithApp(appURL ? appURL->absoluteString() : std::string(),
                                       webURL ? webURL->absoluteString() : std::string());
}
