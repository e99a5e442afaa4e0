#pragma once

#include "platform/ui/kernel/ViewController.h"

#include <memory>

class OGQCommunityDelegate;
class OGQCommunityView;

// The community feed as a screen of its own: a background, and the panel where the host's insets put it.
// Main thread.
class OGQCommunityViewController : public ui::ViewController {
public:
    static std::shared_ptr<OGQCommunityViewController>
    initWithCommunityDelegate(std::weak_ptr<OGQCommunityDelegate> communityDelegate);
    const char* className() const override { return "OGQCommunityViewController"; }
    void loadView() override;
    // Memory runs short: the image cache's covers and previews go too.
    void didReceiveMemoryWarning() override;

    std::shared_ptr<OGQCommunityDelegate> communityDelegate() const { return communityDelegate_.lock(); }
    const std::shared_ptr<ui::View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<ui::View> view);
    const std::shared_ptr<OGQCommunityView>& communityView() const { return communityView_; }

protected:
    friend class ui::ViewController;
    OGQCommunityViewController() = default;

private:
    std::weak_ptr<OGQCommunityDelegate> communityDelegate_;
    std::shared_ptr<ui::View> backgroundView_;
    std::shared_ptr<OGQCommunityView> communityView_;
};
