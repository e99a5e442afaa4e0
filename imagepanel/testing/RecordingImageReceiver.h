#pragma once

#include "imagepanel/MYRImageSourceDelegate.h"
#include "imagepanel/MYRImageSourceMenuViewController.h"

#include <string>
#include <utility>
#include <vector>

namespace myr::testing {

// The picture receiver's double: what it was given and told, in order.
class RecordingImageReceiver : public MYRImageSourceDelegate {
public:
    struct Added {
        cg::Image image;
        std::optional<std::string> name;
    };
    void addImage(const cg::Image& image, const std::optional<std::string>& originalImageName) override
    {
        added.push_back({image, originalImageName});
        calls.push_back("addImage");
    }
    void addImage(const std::shared_ptr<VoruzaAssetFile>&, const std::shared_ptr<TWKCommandResponder>&) override
    {
        calls.push_back("addAssetFile");
    }
    void addMarketImage(const std::shared_ptr<VoruzaMarketAsset>&, const std::shared_ptr<TWKCommandResponder>&) override
    {
        calls.push_back("addMarketImage");
    }
    void addLumaroImage(const std::shared_ptr<VoruzaPhotoAsset>&, const std::shared_ptr<TWKCommandResponder>&) override
    {
        calls.push_back("addLumaroImage");
    }
    void showProgressIndicator() override { calls.push_back("show"); }
    void hideProgressIndicator() override { calls.push_back("hide"); }
    void trackImageAnalytics(long source, long imageCount) override
    {
        usage.push_back({source, imageCount});
        calls.push_back("track");
    }
    std::shared_ptr<void> imageMenuStrategy() const override { return strategy; }
    void setImageMenuStrategy(std::shared_ptr<void> s) override
    {
        strategy = std::move(s);
        calls.push_back(strategy ? "setStrategy" : "dropStrategy");
    }

    std::vector<Added> added;
    std::vector<std::pair<long, long>> usage;
    std::vector<std::string> calls;
    std::shared_ptr<void> strategy;
};

// The menu's host: counts the ends of picking.
class RecordingMenuHost : public MYRImageSourceMenuViewControllerDelegate {
public:
    void viewControllerDoneImagePicking() override { ++done; }
    bool imageSourceMultipleSelectionEnabled() override { return false; }
    bool imageSourceShowBackButton() override { return false; }
    int done = 0;
};

} // namespace myr::testing
