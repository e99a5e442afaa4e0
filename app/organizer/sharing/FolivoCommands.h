#pragma once

#include "app/model/AnyCommand.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <memory>
#include <string>

class PageContents;
class ProjectPage;
class TWKDocumentAsset;
class TWKProjectAsset;
namespace ui {
class ViewController;
}

// The portfolio network's constants of the application.
class FolivoConstants {
public:
    static std::string folivoWIPKey() { return "folivoWIPKey"; }
    static std::string folivoPublishedProjectKey() { return "folivoPublishedProjectKey"; }
    // The social network's application id, a setting.
    static std::string voruzaPublishFacebookAppID();
    // The community gallery's curated collection: 173 for a staging account, else 277.
    static std::int64_t galleryProjectCollectionId();
};

// What the share menu and the project header ask of publishing. Main thread.
class FolivoCommands : public AnyCommand {
public:
    // A finished work-in-progress share: the page keeps the id and a project of the default name takes the
    // work in progress's title. Nothing for a failed or cancelled share.
    static void publishWipCompleted(bool completed, const std::shared_ptr<ProjectPage>& projectPage,
                                    const ns::Value& wipId, const ns::ErrorPtr& error);
    // Only signed in and online: the focused project to the kit's project editor.
    static void publishProjectWithViewController(const std::shared_ptr<ui::ViewController>& viewController);
    // The focused project is no longer published.
    static void clearPublishedAssetId();
    // Which pages of the focused project have works in progress with unread comments; one update at a time.
    static void updateWipsUnreadState();
    // The page's work in progress is gone from the network: the id goes, and with it the comment badge.
    static void clearWipId(const std::shared_ptr<PageContents>& contents);
    // A null id removes it; the same integer value changes nothing.
    static void saveWipId(const ns::Value& wipId, const std::shared_ptr<TWKDocumentAsset>& page);
};

class FolivoOperations {
public:
    // The work in progress's title, trimmed, becomes the project's name when the network answers with one.
    static void renameProjectFromPublishedWip(const std::shared_ptr<TWKProjectAsset>& project, const ns::Value& wipId);
    static void renameProjectFromPublishedProject(const std::shared_ptr<TWKProjectAsset>& project,
                                                  const ns::Value& projectId);
    // A null id removes it. The project is saved (at once, with sync, unless it is the open one) only when the
    // stored integer value changed.
    static void saveProjectId(const ns::Value& projectId, const std::shared_ptr<TWKProjectAsset>& project);
};
