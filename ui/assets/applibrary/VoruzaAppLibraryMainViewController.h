/*
 * Carries the caller's settings from the presenter to the container: order, filter, tracker, cloud
 * and the closing blocks. The presenter fills them in before it presents the controller, because
 * the container reads the order and filter as its list embeds. Most setters only store their
 * value, while setting the cloud also passes it on to the container at once.
 */
#pragma once

#include "model/assets/VoruzaAppLibraryDataSource.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"
#include "platform/ui/containers/NavigationController.h"

#include <functional>
#include <memory>

namespace ui {
class Storyboard;
}
class VoruzaCloud;
class VoruzaUXAppLibraryTrackerDelegate;
class VoruzaAppLibraryContainerViewController;

// The catalogue's navigation controller, whose root is the container. Its dismissal runs the presenter's blocks
// instead of dismissing anything itself.
class VoruzaAppLibraryMainViewController : public ui::NavigationController {
public:
    // The presenter registers the builder and asks for the scene under this one name, so both
    // sides must use the constant.
    static constexpr const char* kSceneIdentifier = "VoruzaAppLibraryMainViewControllerId";
    using Block = std::function<void()>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr&)>;

    // Returns the controller with its container already in place and linked back to it; the
    // settings still have to be set.
    static std::shared_ptr<VoruzaAppLibraryMainViewController> createFromStoryboard(ui::Storyboard& storyboard);
    const char* className() const override { return "VoruzaAppLibraryMainViewController"; }

    VoruzaAppLibraryOrder order() const { return order_; }
    // Stores the order without refreshing a list that is already embedded.
    void setOrder(VoruzaAppLibraryOrder order) { order_ = order; }
    const ns::ArrayPtr& filter() const { return filter_; }
    // How the array is read depends on the filter type, so the two are set together.
    void setFilter(ns::ArrayPtr filter) { filter_ = std::move(filter); }
    VoruzaAppLibraryFilterType filterType() const { return filterType_; }
    void setFilterType(VoruzaAppLibraryFilterType type) { filterType_ = type; }
    const Block& successBlock() const { return successBlock_; }
    void setSuccessBlock(Block block) { successBlock_ = std::move(block); }
    const ErrorBlock& errorBlock() const { return errorBlock_; }
    void setErrorBlock(ErrorBlock block) { errorBlock_ = std::move(block); }
    // Set by the presenter, which is where the actual dismissal of the presented screen happens.
    const Block& dismissBlock() const { return dismissBlock_; }
    void setDismissBlock(Block block) { dismissBlock_ = std::move(block); }
    // Gives nullptr once the tracker is gone, so test the result before each use.
    std::shared_ptr<VoruzaUXAppLibraryTrackerDelegate> trackerDelegate() const { return tracker_.lock(); }
    void setTrackerDelegate(std::weak_ptr<VoruzaUXAppLibraryTrackerDelegate> tracker) { tracker_ = std::move(tracker); }
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }
    // Also the container's.
    void setCloud(std::shared_ptr<VoruzaCloud> cloud);
    // Gives nullptr when the first child is missing or is not the container.
    std::shared_ptr<VoruzaAppLibraryContainerViewController> container() const;

    // Runs the dismiss block, then the success block; the arguments are not used.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = nullptr);
    unsigned long supportedInterfaceOrientations() const override;
    void viewDidLoad() override;

private:
    // Catalogue order applies when nobody sets one, whereas the library's shortest popup call asks
    // for Shuffle.
    VoruzaAppLibraryOrder order_ = VoruzaAppLibraryOrder::Catalogue;
    ns::ArrayPtr filter_;
    // None goes with the null filter above, so a controller left as built shows an unfiltered
    // catalogue.
    VoruzaAppLibraryFilterType filterType_ = VoruzaAppLibraryFilterType::None;
    Block successBlock_, dismissBlock_;
    ErrorBlock errorBlock_;
    // Held weakly, so the catalogue does not prolong the tracker's life; its owner must keep it
    // alive for as long as actions should arrive.
    std::weak_ptr<VoruzaUXAppLibraryTrackerDelegate> tracker_;
    // Kept so that a container found later, when the view loads, gets the same cloud. It may be
    // null for a signed-out user.
    std::shared_ptr<VoruzaCloud> cloud_;
};
