#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/ui/kernel/ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace ui {

class Button;
class Label;
class StoreProductViewController;

class StoreProductViewControllerDelegate {
public:
    virtual ~StoreProductViewControllerDelegate() = default;
    // The user closed the card; the presenter dismisses it.
    virtual void productViewControllerDidFinish(StoreProductViewController&) {}
};

// Who answers a card's product load. The desktop's opens the store page in the system's browser; a test installs
// its own (ui::testing::StoreProductLoaderDouble).
class StoreProductLoader {
public:
    using Completion = std::function<void(bool loaded, const ns::ErrorPtr& error)>;
    virtual ~StoreProductLoader() = default;
    virtual void loadProduct(StoreProductViewController& card, std::int64_t itemIdentifier, Completion completion) = 0;
};

// The store's product card: a sheet with a close button over the product of one store item.
class StoreProductViewController : public ViewController {
public:
    using Completion = StoreProductLoader::Completion;
    static constexpr const char* kErrorDomain = "StoreProductErrorDomain";
    static constexpr long kNotAvailable = 1;

    static std::shared_ptr<StoreProductViewController> create();
    const char* className() const override { return "StoreProductViewController"; }

    std::shared_ptr<StoreProductViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<StoreProductViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // Loads the product of that item id; the completion runs once, on the main queue.
    void loadProductWithItemIdentifier(std::int64_t itemIdentifier, Completion completion);
    std::int64_t itemIdentifier() const { return itemIdentifier_; }
    // Installs who answers loads; nullptr puts back the desktop's: the store-link prefix setting followed by the
    // id, opened through the application's URL opener, and "not available" when the setting is empty.
    static void setStoreProductLoader(std::shared_ptr<StoreProductLoader> loader);

    const std::shared_ptr<Button>& closeButton() const { return close_; }
    // What the card says once its load has ended: where the product went, or that the store is not available.
    const std::shared_ptr<Label>& messageLabel() const { return message_; }
    // The close button's action: tells the delegate.
    void closeTapped();

    void loadView() override;
    void viewDidLayoutSubviews() override;

protected:
    friend class ViewController;
    StoreProductViewController();

private:
    std::weak_ptr<StoreProductViewControllerDelegate> delegate_;
    std::shared_ptr<Button> close_;
    std::shared_ptr<Label> message_;
    std::int64_t itemIdentifier_ = 0;
};

} // namespace ui
