/*
 * Adds the first image on the general pasteboard to the receiver, then ends the pick. The same
 * type test decides whether the action is shown and is made again when it runs, because the
 * pasteboard can change in between. Decoding comes before the receiver is asked for, so progress
 * shows only around a picture that was read.
 */
#include "imagepanel/sources/MYRPasteFromLocalClipboardAction.h"

#include "imagepanel/sources/MYRImageSourceDelegate.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/system/Pasteboard.h"

namespace {

// Analytics source of the pasteboard.
constexpr long kPasteboardSource = 4;

} // namespace

bool MYRPasteFromLocalClipboardAction::shouldShowAction()
{
    return ui::Pasteboard::generalPasteboard().containsPasteboardTypes(ui::Pasteboard::imageTypes());
}

void MYRPasteFromLocalClipboardAction::runAction()
{
    // Keeps the action alive until this method returns, even if ending the pick drops its last
    // other owner.
    auto self = shared_from_this();
    auto& pasteboard = ui::Pasteboard::generalPasteboard();
    cg::Image image;
    if (pasteboard.containsPasteboardTypes(ui::Pasteboard::imageTypes())) {
        const auto images = pasteboard.images();
        if (!images.empty()) {
            try {
                image = cg::decodeImage(images.front().vector());
            } catch (const cg::ImageError& e) {
                ns::logWarning(std::string("The pasteboard's picture cannot be read: ") + e.what());
            }
        }
    }
    if (image) {
        if (auto receiver = imageSourceDelegate()) {
            receiver->showProgressIndicator();
            receiver->addImage(image, std::string("pasteboardImage"));
            receiver->trackImageAnalytics(kPasteboardSource, 1);
            receiver->hideProgressIndicator();
        }
    }
    // Reached on every path, including no image, undecodable bytes and a receiver that is gone.
    doneStrategy();
}
