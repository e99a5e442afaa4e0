/*
 * Builds the rows of the image menu and connects their actions to the host, the receiver and the
 * popover. create describes five rows as dictionaries, setItems turns each into an item, and
 * updateActiveItems later picks the rows to show, in the same order. The rows and the typed action
 * list share the same action objects, so a delegate set on the strategy reaches the action that a
 * row runs.
 */
#include "imagepanel/sources/MYRImageSourceMenuStrategy.h"

#include "imagepanel/sources/MYRCameraCaptureAction.h"
#include "imagepanel/sources/MYRCameraRollAction.h"
#include "imagepanel/sources/MYRFileBrowserAction.h"
#include "imagepanel/layers/MYRLayersPanelConstants.h"
#include "imagepanel/sources/MYRMarketBrowserAction.h"
#include "imagepanel/sources/MYRPasteFromLocalClipboardAction.h"
#include "imagepanel/MYRResources.h"
#include "imagepanel/MYRViewConstants.h"
#include "kit/utils/TWKUIUtilities.h"

namespace {

// The pointer form of any_cast gives null on a mismatch instead of throwing. The stored type must
// match exactly: a string literal put in as const char* is not found as std::string.
template <class T> std::optional<T> valueOf(const MYRImageSourceMenuStrategyItem::Dictionary& d, const char* key)
{
    const auto found = d.find(key);
    if (found == d.end())
        return std::nullopt;
    if (const T* value = std::any_cast<T>(&found->second))
        return *value;
    return std::nullopt;
}

constexpr double kRowHeight = 44;

} // namespace

std::shared_ptr<MYRImageSourceMenuStrategyItem>
MYRImageSourceMenuStrategyItem::initWithDictionary(const Dictionary& dictionary)
{
    auto item = std::make_shared<MYRImageSourceMenuStrategyItem>();
    item->text_ = valueOf<std::string>(dictionary, "text");
    item->imageName_ = valueOf<std::string>(dictionary, "imageName");
    item->action_ = valueOf<std::shared_ptr<MYRImageSourceMenuActionProtocol>>(dictionary, "action").value_or(nullptr);
    item->opensSubmenu_ = valueOf<bool>(dictionary, "opensSubmenu").value_or(false);
    if (auto test = valueOf<DisplayTest>(dictionary, "shouldDisplayItem"))
        item->setShouldDisplayItem(std::move(*test));
    return item;
}

void MYRImageSourceMenuStrategyItem::setShouldDisplayItem(DisplayTest test)
{
    // An empty function would throw when called, so it is replaced by a test that answers yes.
    shouldDisplayItem_ = test ? std::move(test) : DisplayTest([] { return true; });
}

std::shared_ptr<MYRImageSourceMenuStrategy>
MYRImageSourceMenuStrategy::initWithDictionaryArray(const std::vector<MYRImageSourceMenuStrategyItem::Dictionary>& d)
{
    // The constructor is protected, which make_shared cannot reach; hence the plain new.
    std::shared_ptr<MYRImageSourceMenuStrategy> strategy(new MYRImageSourceMenuStrategy);
    strategy->setItems(d);
    return strategy;
}

void MYRImageSourceMenuStrategy::setItems(const std::vector<MYRImageSourceMenuStrategyItem::Dictionary>& dictionaries)
{
    items_.clear();
    for (const auto& dictionary : dictionaries)
        items_.push_back(MYRImageSourceMenuStrategyItem::initWithDictionary(dictionary));
}

void MYRImageSourceMenuStrategy::updateActiveItems()
{
    activeItems_.clear();
    // A row without an action is kept. The list is rebuilt from all items, so a repeated call can
    // bring back a row that was left out before.
    for (const auto& item : items_)
        if (!item->action() || item->action()->shouldShowAction())
            activeItems_.push_back(item);
}

std::shared_ptr<MYRImageMenuStrategy> MYRImageMenuStrategy::create()
{
    std::shared_ptr<MYRImageMenuStrategy> strategy(new MYRImageMenuStrategy);
    auto cameraRoll = MYRCameraRollAction::create();
    auto camera = MYRCameraCaptureAction::create();
    auto files = MYRFileBrowserAction::create();
    auto market = MYRMarketBrowserAction::create();
    auto paste = MYRPasteFromLocalClipboardAction::create();
    using Action = std::shared_ptr<MYRImageSourceMenuActionProtocol>;
    // Taking the action as the protocol pointer converts it before it goes into the std::any.
    // Stored as its own class, it would not match the type initWithDictionary asks for, and the
    // row would have no action.
    auto row = [](const char* text, const char* image, Action action) {
        return MYRImageSourceMenuStrategyItem::Dictionary{
            {"text", myr::LocalizeZString(text)}, {"imageName", std::string(image)}, {"action", std::move(action)}};
    };
    auto cameraRollRow =
        row(twk::UIDeviceCurrentDeviceIsPad() ? "$$$/MYRImageMenuStrategy/CameraRollLabelPad=On my iPad"
                                              : "$$$/MYRImageMenuStrategy/CameraRollLabelPhone=On my iPhone",
            "imageSource_device_normal.png", cameraRoll);
    // Its picker takes the menu's place in the popover.
    cameraRollRow["opensSubmenu"] = true;
    strategy->setItems({
        cameraRollRow,
        row("$$$/MYRImageMenuStrategy/CameraCaptureLabel=Take a Photo", "imageSource_camera_normal.png", camera),
        row("$$$/MYRImageMenuStrategy/QJLabel=My Files", "imageSource_cirrane_normal.png", files),
        row("$$$/MYRImageMenuStrategy/MarketLabel=From Market", "imageSource_qj_market_normal.png", market),
        row("$$$/MYRImageMenuStrategy/PasteLabel=Paste Image", "imageSource_paste_normal.png", paste),
    });
    strategy->cameraRollAction_ = cameraRoll;
    // The two delegate setters go through this list, so a new action must be added here as well as
    // to the rows, or it gets neither host nor receiver.
    strategy->imageActions_ = {cameraRoll, camera, files, market, paste};
    return strategy;
}

void MYRImageMenuStrategy::setPresentingPopover(std::weak_ptr<VoruzaCommonPopoverController> popover)
{
    // The base takes a copy and the camera roll action the original. cameraRollAction_ is set in
    // create, so this must not run on a strategy made in another way.
    MYRImageSourceMenuStrategy::setPresentingPopover(popover);
    cameraRollAction_->setPresentingPopover(std::move(popover));
}

void MYRImageMenuStrategy::setViewControllerDelegate(std::weak_ptr<MYRImageSourceMenuViewControllerDelegate> delegate)
{
    // Copied rather than moved, because the loop still needs the pointer for each action.
    viewControllerDelegate_ = delegate;
    for (const auto& action : imageActions_)
        action->setViewControllerDelegate(delegate);
}

void MYRImageMenuStrategy::setImageSourceDelegate(std::weak_ptr<MYRImageSourceDelegate> delegate)
{
    imageSourceDelegate_ = delegate;
    for (const auto& action : imageActions_)
        action->setImageSourceDelegate(delegate);
}

// Hides the base's static method of the same name and is not virtual, so callers must name this
// class to get these sizes.
cg::Size MYRImageMenuStrategy::maxCellSize()
{
    if (twk::UIDeviceCurrentDeviceIsPhone())
        return {MYRViewConstants::appFrame().width(), kRowHeight};
    return {MYRLayersPanelConstants::layersPanelNominalWidth(), kRowHeight};
}
