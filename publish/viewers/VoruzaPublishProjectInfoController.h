#pragma once

#include "publish/kit/GXViewController.h"
#include "publish/viewers/VoruzaPublishProjectDisplayViewController.h"

#include <memory>

class GXProjectInfoView;
class VoruzaPublishProject;

namespace viewer_info {
// Both info screens' set-up: clear in a pad's popover from the kit, else the content background; the title; on
// a phone a close button at the top left.
void setUpInfoScreen(GXViewController& screen, const std::string& title);
} // namespace viewer_info

// A project's info screen, opened from the footer's "View Info": the info panel over the whole view, in a
// popover on a pad (clear, so the popover shows through) and with a close button on a phone.
class VoruzaPublishProjectInfoController : public GXViewController {
public:
    static std::shared_ptr<VoruzaPublishProjectInfoController>
    create(std::shared_ptr<VoruzaPublishProject> project, std::weak_ptr<VoruzaPublishProjectViewDelegate> delegate,
           std::weak_ptr<VoruzaPublishProjectViewCustomizationDelegate> customizationDelegate);
    const char* className() const override { return "VoruzaPublishProjectInfoController"; }

    const std::shared_ptr<VoruzaPublishProject>& project() const { return project_; }
    std::shared_ptr<VoruzaPublishProjectViewDelegate> delegate() const { return delegate_.lock(); }
    std::shared_ptr<VoruzaPublishProjectViewCustomizationDelegate> customizationDelegate() const
    {
        return customizationDelegate_.lock();
    }
    // The panel, once the view has loaded.
    const std::shared_ptr<GXProjectInfoView>& infoView() const { return infoView_; }

    void viewDidLoad() override;

protected:
    friend class ui::ViewController;
    VoruzaPublishProjectInfoController() = default;

private:
    std::shared_ptr<VoruzaPublishProject> project_;
    std::weak_ptr<VoruzaPublishProjectViewDelegate> delegate_;
    std::weak_ptr<VoruzaPublishProjectViewCustomizationDelegate> customizationDelegate_;
    std::shared_ptr<GXProjectInfoView> infoView_;
};
