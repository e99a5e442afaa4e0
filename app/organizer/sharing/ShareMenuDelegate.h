#pragma once

#include "publish/sharemenu/VoruzaPublishShareMenu.h"

#include <memory>

#include <optional>
#include <string>

class OpenInActivity;
namespace ui {
class Activity;
}

// The host of the share menu for the open page: one share item per destination (a flattened image, the
// layered image or the share package), the coaching card before the first work in progress, the sharing
// mark and the suspend claim while a share runs, and the confirmation afterwards. Main thread.
class ShareMenuDelegate : public VoruzaPublishShareMenuDelegate,
                          public std::enable_shared_from_this<ShareMenuDelegate> {
public:
    // Registers itself with the shared menu and gives it the accent colour.
    static std::shared_ptr<ShareMenuDelegate> init();

    static std::string shareString();
    static std::string replaceIllegalCharacters(const std::string& text);
    // The application's own keys of a share item.
    static constexpr const char* kFileURLKey = "FileURLKey";
    static constexpr const char* kProjectPageKey = "ProjectPageKey";

    // Nothing while a share runs.
    void showIn(const std::shared_ptr<ui::View>& view, ui::Rect fromRect);
    void dismiss();

    void willPresentInView(ui::View& view, ui::Rect buttonRect) override;
    void shareMenuDismissed() override {}
    std::optional<VoruzaPublishShareItems> shareItemsForDestination(const std::string& destination) override;
    void shareDestinationChosen(const std::string& destination, std::function<void(bool)> continueSharing) override;
    void shareStarted(const std::string& destination) override;
    std::shared_ptr<ui::ViewController> shareCompleted(bool completed, const VoruzaPublishShareItems& items,
                                                       const ns::DictionaryPtr& returnedData,
                                                       const std::optional<std::string>& destination,
                                                       const ns::ErrorPtr& error) override;
    bool useRevisionTextInMenu() override;
    bool useSaveToPSD() override { return true; }
    std::vector<std::shared_ptr<ui::Activity>> activityTypesForMore() override { return {}; }
    std::vector<std::string> excludedActivityTypesForMore() override;
    bool implementsOpenAppURL() const override { return true; }
    void openAppURL(const std::optional<ns::URL>& appURL, const std::optional<ns::URL>& webURL) override;

    bool continueSharing() const { return continueSharing_; }
    const std::shared_ptr<OpenInActivity>& openInActivity() const { return openInActivity_; }
    const std::optional<std::string>& suspendClientKey() const { return suspendClientKey_; }

private:
    std::optional<VoruzaPublishShareItem> initializeImageData(const std::string& destination);
    std::optional<VoruzaPublishShareItem> initializeLinovarImageData();
    std::optional<VoruzaPublishShareItem> initializeSingleLayerImageData();
    std::optional<VoruzaPublishShareItem> initializeMultiLayerImageData();
    std::string nameForDestination(const std::string& destination) const;

    std::shared_ptr<OpenInActivity> openInActivity_;
    bool continueSharing_ = true;
    std::optional<std::string> suspendClientKey_;
};
