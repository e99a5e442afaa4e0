// Bytes on the clipboard as a picture of each image type, pasted by the paste action: whatever they hold, the
// pick ends once and what is added decoded as a picture.
#include "imagepanel/sources/MYRImageSourceDelegate.h"
#include "imagepanel/sources/MYRImageSourceMenuViewController.h"
#include "imagepanel/sources/MYRPasteFromLocalClipboardAction.h"
#include "platform/foundation/Log.h"
#include "platform/ui/system/Pasteboard.h"

#include <cstdlib>

namespace {

class Receiver : public MYRImageSourceDelegate {
public:
    void addImage(const cg::Image& image, const std::optional<std::string>&) override
    {
        if (!image || image.width() <= 0 || image.height() <= 0)
            std::abort();
        ++added;
    }
    void addImage(const std::shared_ptr<VoruzaAssetFile>&, const std::shared_ptr<TWKCommandResponder>&) override {}
    void addMarketImage(const std::shared_ptr<VoruzaMarketAsset>&, const std::shared_ptr<TWKCommandResponder>&) override
    {
    }
    void addLumaroImage(const std::shared_ptr<VoruzaPhotoAsset>&, const std::shared_ptr<TWKCommandResponder>&) override
    {
    }
    void showProgressIndicator() override {}
    void hideProgressIndicator() override {}
    void trackImageAnalytics(long, long) override {}
    std::shared_ptr<void> imageMenuStrategy() const override { return nullptr; }
    void setImageMenuStrategy(std::shared_ptr<void>) override {}
    int added = 0;
};

class Host : public MYRImageSourceMenuViewControllerDelegate {
public:
    void viewControllerDoneImagePicking() override { ++done; }
    bool imageSourceMultipleSelectionEnabled() override { return false; }
    int done = 0;
};

} // namespace

// Every refused input says so in a warning; the run keeps only errors.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ns::setLogThreshold(ns::LogLevel::Error);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ns::Data bytes(data, size);
    for (const std::string& type : ui::Pasteboard::imageTypes()) {
        ui::Pasteboard::generalPasteboard().setItems({{type, bytes}});
        auto receiver = std::make_shared<Receiver>();
        auto host = std::make_shared<Host>();
        auto action = MYRPasteFromLocalClipboardAction::create();
        action->setImageSourceDelegate(receiver);
        action->setViewControllerDelegate(host);
        action->runAction();
        if (host->done != 1 || receiver->added > 1)
            std::abort();
    }
    return 0;
}
