#pragma once

#include "publish/VoruzaPublish.h"

#include <memory>

class OGQCommunityProjectAsset;
using GalleryProjectAsset = OGQCommunityProjectAsset;

// Opens a gallery project in the portfolio network's project viewer and turns the viewer's callbacks into
// analytics events and link openings. Main thread.
class GalleryProjectDelegate : public VoruzaPublishProjectViewDelegate,
                               public std::enable_shared_from_this<GalleryProjectDelegate> {
public:
    void showProject(const std::shared_ptr<GalleryProjectAsset>& project);

    void projectAppreciateSucceeded() override;
    void followSucceededForUser(const ns::Value& user) override;
    void unfollowSucceededForUser(const ns::Value& user) override;
    bool implementsOpenAppURL() const override { return true; }
    void openAppURL(const std::optional<ns::URL>& appURL, const std::optional<ns::URL>& webURL) override;
};
