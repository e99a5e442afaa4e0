/*
 * Saves the share image as a temporary PNG and offers it to other applications through the open-in
 * menu. prepareWithActivityItems stores the image and the text, performActivity writes the PNG and
 * builds the document controller, and half a second later showOpenInShare opens the menu at the
 * button's rectangle. The controller's callbacks then delete the PNG through removeTempFile, with
 * tempFileUrl_ marking that there is a file to delete.
 */
#include "app/organizer/sharing/OpenInActivity.h"

#include "app/organizer/sharing/ShareMenuDelegate.h"
#include "app/organizer/base/SendToCommands.h"
#include "kit/Localization.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/kernel/View.h"

#include <chrono>

namespace {
// Accepts an image held by shared pointer or by value and yields null for anything else. The
// pointer form of any_cast returns null on a mismatch instead of throwing, and it matches the
// exact type: a shared_ptr to a non-const image is not recognised.
std::shared_ptr<const cg::Image> imageIn(const std::any& item)
{
    if (auto image = std::any_cast<std::shared_ptr<const cg::Image>>(&item))
        return *image;
    if (auto image = std::any_cast<cg::Image>(&item))
        return std::make_shared<const cg::Image>(*image);
    return nullptr;
}
} // namespace

std::shared_ptr<OpenInActivity> OpenInActivity::initWithButtonFrame(ui::Rect buttonFrame,
                                                                    const std::shared_ptr<ui::View>& inView)
{
    auto activity = std::make_shared<OpenInActivity>();
    activity->buttonFrame_ = buttonFrame;
    activity->presentingView_ = inView;
    return activity;
}

std::string OpenInActivity::activityTitle() const
{
    return twk::LocalizeZString("$$$/OpenIn/IconCaption/OpenIn=Open In...");
}

cg::Image OpenInActivity::activityImage() const
{
    cg::Image image = ui::imageNamed("share_openin.png");
    if (!image)
        ns::logError("missing image share_openin.png");
    return image;
}

bool OpenInActivity::canPerformWithActivityItems(const std::vector<std::any>& items) const
{
    for (const std::any& item : items)
        if (imageIn(item))
            return true;
    return false;
}

// The last image wins: for image A, a text and image B, shareImage_ ends as B. A text among the
// items is ignored, because the caption comes from ShareMenuDelegate.
void OpenInActivity::prepareWithActivityItems(const std::vector<std::any>& items)
{
    for (const std::any& item : items)
        if (auto image = imageIn(item))
            shareImage_ = image;
    shareString_ = ShareMenuDelegate::shareString();
}

void OpenInActivity::performActivity()
{
    // With no image, or when saving gives no URL, no controller is built and the activity still
    // reports that it finished.
    tempFileUrl_ = shareImage_ ? SendToCommands::saveSharePNGImageFileFromImage(*shareImage_) : std::nullopt;
    if (tempFileUrl_) {
        documentController_ = ui::DocumentInteractionController::interactionControllerWithURL(*tempFileUrl_);
        documentController_->setDelegate(std::static_pointer_cast<ui::DocumentInteractionControllerDelegate>(
            std::static_pointer_cast<OpenInActivity>(shared_from_this())));
        documentController_->setUTI(std::string("public.png"));
        auto tags = ns::Array::create({ns::Value(std::string("VoruzaPelloc"))});
        // The same caption and tags go in under several keys, since receiving applications look
        // under different ones. The last entry takes a deep copy, so the two tag keys don't share
        // one array.
        documentController_->setAnnotation(ns::Dictionary::create({{"TumblrCaption", shareString_},
                                                                   {"TumblrTags", tags},
                                                                   {"InstagramCaption", shareString_},
                                                                   {"caption", shareString_},
                                                                   {"tags", tags->deepCopy()}}));
        // The sheet closes first; the menu opens half a second later.
        std::weak_ptr<OpenInActivity> weak = shared_from_this();
        // The pending call holds the activity weakly: if it is gone when the delay ends, no menu
        // opens.
        ns::RunLoop::main().performSelector(ns::Selector(this, "showOpenInShare",
                                                         [weak] {
                                                             if (auto self = weak.lock())
                                                                 self->showOpenInShare();
                                                         }),
                                            std::chrono::milliseconds(500));
    }
    activityDidFinish(true);
}

// The view is held weakly and may have gone during the delay; then nothing is shown.
void OpenInActivity::showOpenInShare()
{
    auto view = presentingView();
    if (documentController_ && view)
        (void)documentController_->presentOpenInMenuFromRect(buttonFrame_, view, true); // none here: no menu
}

void OpenInActivity::documentInteractionControllerDidEndSendingToApplication(ui::DocumentInteractionController&,
                                                                             const std::string&)
{
    removeTempFile();
}

void OpenInActivity::documentInteractionControllerDidDismissOpenInMenu(ui::DocumentInteractionController&)
{
    documentController_.reset();
    removeTempFile();
}

// Both end callbacks may come for one menu. Resetting the URL makes a second call return at the
// first check.
void OpenInActivity::removeTempFile()
{
    if (!tempFileUrl_)
        return;
    auto files = ns::FileManager::defaultManager();
    if (files->fileExistsAtPath(tempFileUrl_->path()))
        (void)files->removeItemAtPath(tempFileUrl_->path()); // a leftover in the temporary folder is harmless
    tempFileUrl_.reset();
}
