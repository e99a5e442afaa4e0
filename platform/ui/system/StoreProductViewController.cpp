/*
 * Shows a product card with a Close button and a message, and hands the product load to a loader:
 * the installed one, or the desktop's if none is installed. The loader's answer returns through a
 * wrapped completion that first updates the message and then runs the caller's own. Loading and
 * showing are separate, so an answer that comes before loadView has made the label reaches only
 * the caller. Close tells the delegate and leaves the dismissal to it.
 */
#include "platform/ui/system/StoreProductViewController.h"

#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Application.h"

#include <string>

namespace ui {

namespace {

constexpr double kBarHeight = 44;
constexpr double kCloseWidth = 80;

// The desktop has no store of its own: the product is the store's web page, opened in the system's browser.
class DesktopStoreProductLoader : public StoreProductLoader {
public:
    // The address is the prefix with the id appended in decimal: id 42 adds "42". Nothing is put
    // between them, so the prefix must bring its own separator.
    void loadProduct(StoreProductViewController&, std::int64_t itemIdentifier, Completion completion) override
    {
        const std::string prefix = ns::AppConfiguration::stringForKey(ns::AppConfiguration::kAppStoreLinkPrefix);
        auto application = Application::sharedApplicationIfMade();
        if (prefix.empty() || !application) {
            auto error =
                ns::Error::create(StoreProductViewController::kErrorDomain, StoreProductViewController::kNotAvailable);
            // The failure is posted to the main run loop, so the caller hears of it after
            // loadProduct has returned and not from inside the call.
            ns::RunLoop::main().performBlock(
                [completion, error] {
                    if (completion)
                        completion(false, error);
                },
                ns::RunLoopMode::Common);
            return;
        }
        // An address that could not be opened ends with the same kNotAvailable error as an empty
        // prefix, so callers have one failure to handle.
        application->openURL(prefix + std::to_string(itemIdentifier), nullptr, [completion](bool opened) {
            if (completion)
                completion(opened, opened ? nullptr
                                          : ns::Error::create(StoreProductViewController::kErrorDomain,
                                                              StoreProductViewController::kNotAvailable));
        });
    }
};

// Starts out null, which stands for the desktop's loader. The holder is never deleted, so
// destructors that run at exit can still reach it.
std::shared_ptr<StoreProductLoader>& installedLoader()
{
    static auto* loader = new std::shared_ptr<StoreProductLoader>; // outlives main(), as the application does
    return *loader;
}

} // namespace

StoreProductViewController::StoreProductViewController()
{
    setModalPresentationStyle(ModalPresentationStyle::FormSheet);
}

std::shared_ptr<StoreProductViewController> StoreProductViewController::create()
{
    return make<StoreProductViewController>();
}

void StoreProductViewController::setStoreProductLoader(std::shared_ptr<StoreProductLoader> loader)
{
    // Applies from the next load on; a load already begun stays with the loader that took it.
    installedLoader() = std::move(loader);
}

void StoreProductViewController::loadProductWithItemIdentifier(std::int64_t itemIdentifier, Completion completion)
{
    // Stored before the loader is called, so a loader that asks the card for its item identifier
    // sees the new one.
    itemIdentifier_ = itemIdentifier;
    // This copy keeps the loader alive through the call even if another is installed meanwhile.
    // The fallback loader may go as soon as the call returns, since its callbacks capture the
    // completion and not the loader.
    auto loader = installedLoader();
    if (!loader)
        loader = std::make_shared<DesktopStoreProductLoader>();
    // shared_from_this needs an owning shared_ptr, so the card has to come from create. The weak
    // pointer lets a card go away during a load; the caller's completion still runs then.
    std::weak_ptr<StoreProductViewController> weak =
        std::static_pointer_cast<StoreProductViewController>(shared_from_this());
    loader->loadProduct(*this, itemIdentifier,
                        [weak, completion = std::move(completion)](bool loaded, const ns::ErrorPtr& error) {
                            if (auto self = weak.lock(); self && self->message_)
                                self->message_->setText(loaded ? "The app's store page is open in your browser."
                                                               : "The store is not available.");
                            if (completion)
                                completion(loaded, error);
                        });
}

void StoreProductViewController::closeTapped()
{
    // The delegate is held weakly, so once it is gone a tap on Close has no effect.
    if (auto delegate = delegate_.lock())
        delegate->productViewControllerDidFinish(*this);
}

void StoreProductViewController::loadView()
{
    auto root = View::create({0, 0, 540, 620});
    root->setBackgroundColor(Color{1, 1, 1, 1});
    close_ = Button::buttonWithType(ButtonType::System);
    close_->setTitle(std::string("Close"), ControlStateNormal);
    std::weak_ptr<StoreProductViewController> weak =
        std::static_pointer_cast<StoreProductViewController>(shared_from_this());
    // The button belongs to the card, so a strong pointer in its action would form a cycle and
    // keep both alive.
    close_->addTarget(ns::Selector(this, "closeTapped",
                                   [weak] {
                                       if (auto self = weak.lock())
                                           self->closeTapped();
                                   }),
                      ControlEventTouchUpInside);
    root->addSubview(close_);
    message_ = Label::create();
    message_->setTextAlignment(cg::TextAlignment::Center);
    message_->setNumberOfLines(2);
    message_->setTextColor(Color{0.25, 0.3, 0.34, 1});
    root->addSubview(message_);
    setView(root);
}

void StoreProductViewController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    // Placed from the right edge: in a card 540 wide, x is 540 - 80 - 8 = 452. The check covers a
    // layout before loadView has made the button.
    if (close_)
        close_->setFrame({view()->bounds().width() - kCloseWidth - 8, 0, kCloseWidth, kBarHeight});
    // The message fills the space from the bar down to the card's middle: at 540 by 620 it is 500
    // wide and 310 - 44 = 266 high, from y 44 to y 310.
    if (message_)
        message_->setFrame({20, kBarHeight, view()->bounds().width() - 40, view()->bounds().height() / 2 - kBarHeight});
}

} // namespace ui
