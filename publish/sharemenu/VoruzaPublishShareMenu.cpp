#include "publish/sharemenu/VoruzaPublishShareMenu.h"

#include "kit/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"

const char* const kVoruzaPublishShareMenuDestinationFolivoWIP = "VoruzaPublishShareMenuDestinationFolivoWIP";
const char* const kVoruzaPublishShareMenuDestinationPushToTamsor = "VoruzaPublishShareMenuDestinationPushToTM";
const char* const kVoruzaPublishShareMenuDestinationPushToLinovar = "VoruzaPublishShareMenuDestinationPushToLN";
const char* const kVoruzaPublishShareMenuDestinationCopyQJ = "VoruzaPublishShareMenuDestinationCopyQJ";
const char* const kVoruzaPublishShareMenuDestinationMore = "VoruzaPublishShareMenuDestinationMore";

const char* const kVoruzaPublishShareMenuItemKeyImage = "VoruzaPublishShareMenuItemKeyImage";
const char* const kVoruzaPublishShareMenuItemKeyData = "VoruzaPublishShareMenuItemKeyData";
const char* const kVoruzaPublishShareMenuItemKeyDataType = "VoruzaPublishShareMenuItemKeyDataType";
const char* const kVoruzaPublishShareMenuItemKeyDataExtension = "VoruzaPublishShareMenuItemKeyDataExtension";
const char* const kVoruzaPublishShareMenuItemKeyWipId = "VoruzaPublishShareMenuItemKeyWipId";
const char* const kVoruzaPublishShareMenuItemKeyRevisionId = "VoruzaPublishShareMenuItemKeyRevisionId";
const char* const kVoruzaPublishShareMenuItemKeyXMPMetadata = "VoruzaPublishShareMenuItemKeyXMPMetadata";
const char* const kVoruzaPublishShareMenuItemKeyName = "VoruzaPublishShareMenuItemKeyName";
const char* const kVoruzaPublishShareMenuItemKeyProjectTags = "VoruzaPublishShareMenuItemKeyProjectTags";
const char* const kVoruzaPublishShareMenuItemKeyFacebookAppId = "VoruzaPublishShareMenuItemKeyFacebookAppId";
const char* const kVoruzaPublishShareMenuReturnedActivityType = "VoruzaPublishShareMenuReturnedActivityType";

namespace {

constexpr double kRowWidth = 260;
constexpr double kRowHeight = 44;

// Filled at start-up by the subsystems that send, read on the main thread.
std::map<std::string, VoruzaPublishShareMenu::Runner>& runners()
{
    static std::map<std::string, VoruzaPublishShareMenu::Runner> r;
    return r;
}

std::string titleFor(const std::string& destination, bool revision)
{
    if (destination == kVoruzaPublishShareMenuDestinationFolivoWIP)
        return revision
                   ? twk::LocalizeZString("$$$/VoruzaPublishShareMenu/WIPRevision=Add Revision to Work in Progress")
                   : twk::LocalizeZString("$$$/VoruzaPublishShareMenu/WIP=Publish Work in Progress");
    if (destination == kVoruzaPublishShareMenuDestinationPushToTamsor)
        return twk::LocalizeZString("$$$/VoruzaPublishShareMenu/Tamsor=Send to Tamsor");
    if (destination == kVoruzaPublishShareMenuDestinationPushToLinovar)
        return twk::LocalizeZString("$$$/VoruzaPublishShareMenu/Linovar=Send to Linovar");
    if (destination == kVoruzaPublishShareMenuDestinationCopyQJ)
        return twk::LocalizeZString("$$$/VoruzaPublishShareMenu/CopyQJ=Copy to Cirrane");
    return twk::LocalizeZString("$$$/VoruzaPublishShareMenu/More=More...");
}

} // namespace

std::shared_ptr<VoruzaPublishShareMenu> VoruzaPublishShareMenu::sharedInstance()
{
    static const std::shared_ptr<VoruzaPublishShareMenu> menu = std::make_shared<VoruzaPublishShareMenu>();
    return menu;
}

void VoruzaPublishShareMenu::registerRunner(const std::string& destination, Runner runner)
{
    if (runner)
        runners()[destination] = std::move(runner);
    else
        runners().erase(destination);
}

const std::vector<std::string>& VoruzaPublishShareMenu::destinations()
{
    static const std::vector<std::string> all = {
        kVoruzaPublishShareMenuDestinationFolivoWIP, kVoruzaPublishShareMenuDestinationPushToTamsor,
        kVoruzaPublishShareMenuDestinationPushToLinovar, kVoruzaPublishShareMenuDestinationCopyQJ,
        kVoruzaPublishShareMenuDestinationMore};
    return all;
}

void VoruzaPublishShareMenu::showIn(const std::shared_ptr<ui::View>& view, ui::Rect fromRect,
                                    unsigned long permittedArrowDirections)
{
    auto host = delegate();
    if (!view || isShown())
        return;
    if (host)
        host->willPresentInView(*view, fromRect);
    const bool revision = host && host->useRevisionTextInMenu();
    content_ = ui::ViewController::create();
    content_->view()->setFrame({0, 0, kRowWidth, kRowHeight * double(destinations().size())});
    content_->view()->setBackgroundColor(ui::Color{1, 1, 1, 1});
    std::weak_ptr<VoruzaPublishShareMenu> weak = std::static_pointer_cast<VoruzaPublishShareMenu>(shared_from_this());
    double y = 0;
    for (const std::string& destination : destinations()) {
        auto row = ui::Button::buttonWithType(ui::ButtonType::Custom);
        row->setFrame({0, y, kRowWidth, kRowHeight});
        row->setTitle(titleFor(destination, revision), ui::ControlStateNormal);
        row->setTitleColor(accentColor_, ui::ControlStateNormal);
        row->setAccessibilityLabel(destination);
        row->addTarget(ns::Selector(row.get(), "destinationTapped:",
                                    [weak, destination] {
                                        if (auto menu = weak.lock())
                                            menu->chooseDestination(destination);
                                    }),
                       ui::ControlEventTouchUpInside);
        content_->view()->addSubview(row);
        y += kRowHeight;
    }
    content_->setPreferredContentSize({kRowWidth, y});
    popover_ = ui::PopoverController::create(content_);
    popover_->presentPopoverFromRect(fromRect, view, permittedArrowDirections, true);
}

void VoruzaPublishShareMenu::dismiss()
{
    if (popover_)
        popover_->dismissPopoverAnimated(true);
    popover_.reset();
    content_.reset();
}

bool VoruzaPublishShareMenu::isShown() const
{
    return popover_ && popover_->isPopoverVisible();
}

std::vector<std::shared_ptr<ui::Button>> VoruzaPublishShareMenu::rows() const
{
    std::vector<std::shared_ptr<ui::Button>> out;
    if (!isShown() || !content_)
        return out;
    for (const auto& view : content_->view()->subviews())
        if (auto row = std::dynamic_pointer_cast<ui::Button>(view))
            out.push_back(row);
    return out;
}

void VoruzaPublishShareMenu::chooseDestination(const std::string& destination)
{
    dismiss();
    auto host = delegate();
    if (!host)
        return;
    host->shareMenuDismissed();
    std::weak_ptr<VoruzaPublishShareMenu> weak = std::static_pointer_cast<VoruzaPublishShareMenu>(shared_from_this());
    host->shareDestinationChosen(destination, [weak, destination](bool goOn) {
        if (auto menu = weak.lock(); menu && goOn)
            menu->share(destination);
    });
}

void VoruzaPublishShareMenu::share(const std::string& destination)
{
    auto host = delegate();
    if (!host || sharing_)
        return;
    auto items = host->shareItemsForDestination(destination);
    if (!items)
        return;
    sharing_ = true;
    host->shareStarted(destination);
    std::weak_ptr<VoruzaPublishShareMenu> weak = std::static_pointer_cast<VoruzaPublishShareMenu>(shared_from_this());
    auto shared = std::make_shared<VoruzaPublishShareItems>(std::move(*items));
    auto done = std::make_shared<bool>(false);
    Completion completion = [weak, shared, destination, done](bool completed, const ns::DictionaryPtr& returned,
                                                              const ns::ErrorPtr& error) {
        auto menu = weak.lock();
        if (!menu || *done)
            return;
        *done = true;
        menu->sharing_ = false;
        // The sheet of More reports the activity chosen in it as the destination.
        std::string reported = destination;
        if (destination == kVoruzaPublishShareMenuDestinationMore)
            reported = returned ? returned->objectForKey(kVoruzaPublishShareMenuReturnedActivityType).stringOr()
                                : std::string();
        if (auto h = menu->delegate())
            (void)h->shareCompleted(completed, *shared, returned, reported, error);
    };
    auto found = runners().find(destination);
    if (found != runners().end()) {
        found->second(*shared, completion);
        return;
    }
    // Nothing sends to this destination here: the share ends, not completed, on the next turn.
    ns::RunLoop::main().performBlock([completion] { completion(false, nullptr, nullptr); }, ns::RunLoopMode::Common);
}
