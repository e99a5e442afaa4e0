#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/ui/kernel/Geometry.h"
#include "publish/VoruzaPublish.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Button;
class PopoverController;
class View;
class ViewController;
} // namespace ui

extern const char* const kVoruzaPublishShareMenuDestinationFolivoWIP;
extern const char* const kVoruzaPublishShareMenuDestinationPushToTamsor;
extern const char* const kVoruzaPublishShareMenuDestinationPushToLinovar;
extern const char* const kVoruzaPublishShareMenuDestinationCopyQJ;
extern const char* const kVoruzaPublishShareMenuDestinationMore;

extern const char* const kVoruzaPublishShareMenuItemKeyImage;
extern const char* const kVoruzaPublishShareMenuItemKeyData;
extern const char* const kVoruzaPublishShareMenuItemKeyDataType;
extern const char* const kVoruzaPublishShareMenuItemKeyDataExtension;
extern const char* const kVoruzaPublishShareMenuItemKeyWipId;
extern const char* const kVoruzaPublishShareMenuItemKeyRevisionId;
extern const char* const kVoruzaPublishShareMenuItemKeyXMPMetadata;
extern const char* const kVoruzaPublishShareMenuItemKeyName;
extern const char* const kVoruzaPublishShareMenuItemKeyProjectTags;
extern const char* const kVoruzaPublishShareMenuItemKeyFacebookAppId;
// What the More destination's runner returns: the share sheet's chosen activity type, which the host then hears
// as the destination (an empty one when the sheet closed without a choice).
extern const char* const kVoruzaPublishShareMenuReturnedActivityType;

// One share item: values by the item keys above and the host's own keys. Values keep their own types
// (images, layered documents, bytes, strings), which the host and the destination agree on.
using VoruzaPublishShareItem = std::map<std::string, std::any>;
using VoruzaPublishShareItems = std::vector<VoruzaPublishShareItem>;

// The host of the share menu: it gives the items and hears the share's start and end.
class VoruzaPublishShareMenuDelegate : public VoruzaPublishURLDelegate {
public:
    virtual void willPresentInView(ui::View& view, ui::Rect buttonRect) = 0;
    virtual void shareMenuDismissed() = 0;
    // Nothing stops the share.
    virtual std::optional<VoruzaPublishShareItems> shareItemsForDestination(const std::string& destination) = 0;
    virtual void shareStarted(const std::string& destination) = 0;
    virtual std::shared_ptr<ui::ViewController> shareCompleted(bool completed, const VoruzaPublishShareItems& items,
                                                               const ns::DictionaryPtr& returnedData,
                                                               const std::string& destination,
                                                               const ns::ErrorPtr& error) = 0;
    // Optional: by default the share goes on at once.
    virtual void shareDestinationChosen(const std::string& /*destination*/, std::function<void(bool)> continueSharing)
    {
        continueSharing(true);
    }
    virtual bool useRevisionTextInMenu() { return false; }
    virtual bool useSaveToPSD() { return false; }
    virtual std::vector<std::string> activityTypesForMore() { return {}; }
    virtual std::vector<std::string> excludedActivityTypesForMore() { return {}; }
};

// The portfolio network's share menu: a popover listing the destinations. A chosen destination runs through
// its host in order: chosen (the host may cancel), items, started, the destination's runner, completed.
class VoruzaPublishShareMenu : public ns::Object {
public:
    using Completion = std::function<void(bool completed, const ns::DictionaryPtr& returnedData, const ns::ErrorPtr&)>;
    // Sends the items and calls the completion once, on the main thread.
    using Runner = std::function<void(const VoruzaPublishShareItems& items, Completion completion)>;

    static std::shared_ptr<VoruzaPublishShareMenu> sharedInstance();
    // The subsystems that send register one runner per destination; a destination without one completes
    // with completed NO and no error.
    static void registerRunner(const std::string& destination, Runner runner);
    // The destinations in the menu's order.
    static const std::vector<std::string>& destinations();

    std::shared_ptr<VoruzaPublishShareMenuDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaPublishShareMenuDelegate> delegate) { delegate_ = std::move(delegate); }
    const ui::Color& accentColor() const { return accentColor_; }
    void setAccentColor(const ui::Color& color) { accentColor_ = color; }

    void showIn(const std::shared_ptr<ui::View>& view, ui::Rect fromRect, unsigned long permittedArrowDirections);
    void dismiss();
    bool isShown() const;
    // The rows of the shown menu, in the destinations' order; empty when it is not shown.
    std::vector<std::shared_ptr<ui::Button>> rows() const;
    // What a tap on a destination's row does.
    void chooseDestination(const std::string& destination);
    bool isSharing() const { return sharing_; }

private:
    void share(const std::string& destination);

    std::weak_ptr<VoruzaPublishShareMenuDelegate> delegate_;
    ui::Color accentColor_{0, 0, 0, 1};
    std::shared_ptr<ui::PopoverController> popover_;
    std::shared_ptr<ui::ViewController> content_;
    bool sharing_ = false;
};
