/*
 * Declares a share sheet entry that is both the activity and the delegate of the open-in menu it
 * starts. The activity half takes the items and prepares the file; the delegate half hears how the
 * menu ended and cleans up. Instances must be owned by a shared_ptr, because performActivity calls
 * shared_from_this.
 */
#pragma once

#include "platform/foundation/urls/URL.h"
#include "platform/ui/system/Activity.h"
#include "platform/ui/system/DocumentInteractionController.h"

#include <memory>
#include <optional>

namespace ui {
class View;
}

// "Open In...": hands the share image as a PNG to another application through the open-in menu, with the
// share text as caption and the tags for applications that read them; the PNG goes when the menu ends.
class OpenInActivity : public ui::Activity,
                       public ui::DocumentInteractionControllerDelegate,
                       public std::enable_shared_from_this<OpenInActivity> {
public:
    // The rectangle is meant in inView's coordinates, as both go to the menu together.
    static std::shared_ptr<OpenInActivity> initWithButtonFrame(ui::Rect buttonFrame,
                                                               const std::shared_ptr<ui::View>& inView);

    std::string activityType() const override { return "com.voruza.openInActivity"; }
    std::string activityTitle() const override;
    cg::Image activityImage() const override;
    bool canPerformWithActivityItems(const std::vector<std::any>& items) const override;
    void prepareWithActivityItems(const std::vector<std::any>& items) override;
    void performActivity() override;
    // Runs after performActivity's delay and needs the document controller built there.
    void showOpenInShare();

    void documentInteractionControllerWillBeginSendingToApplication(ui::DocumentInteractionController&,
                                                                    const std::string&) override
    {
    }
    void documentInteractionControllerDidEndSendingToApplication(ui::DocumentInteractionController&,
                                                                 const std::string& application) override;
    // Also releases the controller, which the end of sending does not.
    void documentInteractionControllerDidDismissOpenInMenu(ui::DocumentInteractionController&) override;

    ui::Rect buttonFrame() const { return buttonFrame_; }
    void setButtonFrame(ui::Rect frame) { buttonFrame_ = frame; }
    // Null once the view is gone, so callers must check.
    std::shared_ptr<ui::View> presentingView() const { return presentingView_.lock(); }
    void setPresentingView(const std::shared_ptr<ui::View>& view) { presentingView_ = view; }
    const std::optional<ns::URL>& tempFileUrl() const { return tempFileUrl_; }
    const std::shared_ptr<ui::DocumentInteractionController>& documentController() const { return documentController_; }

private:
    void removeTempFile();

    // Held here so that the controller outlives performActivity while the menu is open.
    std::shared_ptr<ui::DocumentInteractionController> documentController_;
    std::shared_ptr<const cg::Image> shareImage_;
    std::string shareString_;
    // Set while a temporary PNG awaits removal, empty otherwise.
    std::optional<ns::URL> tempFileUrl_;
    // Weak, so that the entry doesn't keep the view alive.
    std::weak_ptr<ui::View> presentingView_;
    ui::Rect buttonFrame_;
};
