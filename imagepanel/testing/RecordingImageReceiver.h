/*
 * Test doubles for the two interfaces that the image-source menu and its actions talk to. The
 * receiver stores what each call hands it and appends a short word to one shared list, so a test
 * can check both the values and the order across different calls. The host keeps plain counters
 * and answers from a flag the test sets.
 */
#pragma once

#include "imagepanel/sources/MYRImageSourceDelegate.h"
#include "imagepanel/sources/MYRImageSourceMenuViewController.h"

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
    void addImage(const std::shared_ptr<VoruzaAssetFile>& file,
                  const std::shared_ptr<TWKCommandResponder>& responder) override
    {
        // Every kind of asset puts its responder in the same list, so positions there follow the
        // order of the calls and not the kind. After one file and then one market asset,
        // responders[1] belongs to marketAssets[0].
        files.push_back(file);
        responders.push_back(responder);
        // Logged under another word than the picture overload, as the two share a method name.
        calls.push_back("addAssetFile");
    }
    void addMarketImage(const std::shared_ptr<VoruzaMarketAsset>& asset,
                        const std::shared_ptr<TWKCommandResponder>& responder) override
    {
        marketAssets.push_back(asset);
        responders.push_back(responder);
        calls.push_back("addMarketImage");
    }
    void addLumaroImage(const std::shared_ptr<VoruzaPhotoAsset>& photo,
                        const std::shared_ptr<TWKCommandResponder>& responder) override
    {
        photos.push_back(photo);
        responders.push_back(responder);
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
        // The member is tested, not the argument, which is empty after the move. Setting null is
        // logged as "dropStrategy".
        calls.push_back(strategy ? "setStrategy" : "dropStrategy");
    }

    std::vector<Added> added;
    // The assets handed over, and the responder given with each, for the test to answer.
    std::vector<std::shared_ptr<VoruzaAssetFile>> files;
    std::vector<std::shared_ptr<VoruzaMarketAsset>> marketAssets;
    std::vector<std::shared_ptr<VoruzaPhotoAsset>> photos;
    std::vector<std::shared_ptr<TWKCommandResponder>> responders;
    // Source first, then the number of images: a pasted picture leaves {4, 1}.
    std::vector<std::pair<long, long>> usage;
    // A successful paste reads show, addImage, track, hide.
    std::vector<std::string> calls;
    std::shared_ptr<void> strategy;
};

// The menu's host: counts the ends of picking and the requests to go back; answers multiple selection as set.
class RecordingMenuHost : public MYRImageSourceMenuViewControllerDelegate {
public:
    void viewControllerDoneImagePicking() override { ++done; }
    bool imageSourceMultipleSelectionEnabled() override { return multipleSelection; }
    void viewControllerGoBack(MYRImageSourceMenuViewController&) override { ++wentBack; }
    int done = 0;
    int wentBack = 0;
    bool multipleSelection = false;
};

} // namespace myr::testing
