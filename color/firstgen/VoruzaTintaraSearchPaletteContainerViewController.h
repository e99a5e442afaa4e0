#pragma once

#include "color/firstgen/VoruzaTintara.h"
#include "color/firstgen/VoruzaTintaraClient.h"
#include "color/firstgen/VoruzaTintaraThemes.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/containers/TabBarController.h"

#include <memory>

namespace ui {
class ActivityIndicatorView;
class BarButtonItem;
class SegmentedControl;
} // namespace ui

// Posted by the lists: whether the right bar button shows the close image (nothing ticked) or the check image.
inline constexpr const char* kSearchTintaraPaletteSelectedButtonNotification =
    "SearchTintaraPaletteSelectedButtonNotification";
inline constexpr const char* kDoShowClosedX = "doShowClosedX";
// Posted by the lists around a load: whether the spinner turns.
inline constexpr const char* kSearchTintaraPaletteSelectedActivityIndicatorNotification =
    "SearchTintaraPaletteSelectedActivityIndicatorNotification";
inline constexpr const char* kDoStartSpinner = "doStartSpinner";

// Holds the three lists as its children: all themes, popular, my themes; its bar is hidden and segment and
// tab index are the same number.
class VoruzaTintaraSearchPaletteTabBarControllerViewController : public ui::TabBarController,
                                                                 public ui::TabBarControllerDelegate {
public:
    static std::shared_ptr<VoruzaTintaraSearchPaletteTabBarControllerViewController> create();
    const char* className() const override { return "VoruzaTintaraSearchPaletteTabBarControllerViewController"; }
    void viewDidLoad() override;

protected:
    friend class ui::ViewController;
    VoruzaTintaraSearchPaletteTabBarControllerViewController() = default;
};

// The search screen: a three-way segmented control over the embedded lists, and a right bar button that
// leaves it, handing the ticked themes of the shown list to that list's completion.
class VoruzaTintaraSearchPaletteContainerViewController : public ui::ViewController {
public:
    static std::shared_ptr<VoruzaTintaraSearchPaletteContainerViewController> create();
    ~VoruzaTintaraSearchPaletteContainerViewController() override;
    const char* className() const override { return "VoruzaTintaraSearchPaletteContainerViewController"; }

    const std::shared_ptr<VoruzaTintaraClient>& tintaraClient() const { return tintaraClient_; }
    void setTintaraClient(std::shared_ptr<VoruzaTintaraClient> client) { tintaraClient_ = std::move(client); }
    const std::shared_ptr<VoruzaTintaraThemes>& myTintaraThemes() const { return myTintaraThemes_; }
    void setMyTintaraThemes(std::shared_ptr<VoruzaTintaraThemes> themes) { myTintaraThemes_ = std::move(themes); }
    bool isPenTheSource() const { return isPenTheSource_; }
    void setIsPenTheSource(bool value) { isPenTheSource_ = value; }
    bool isPenTheCirraneAccountOwner() const { return isPenTheCirraneAccountOwner_; }
    void setIsPenTheCirraneAccountOwner(bool value) { isPenTheCirraneAccountOwner_ = value; }

    void setTintaraCirraneSignInCompletion(VoruzaTintaraBlock c) { signIn_ = std::move(c); }
    void setTintaraCirraneSignUpCompletion(VoruzaTintaraBlock c) { signUp_ = std::move(c); }
    // Kept; the lists keep their own error completion unset.
    const VoruzaTintaraErrorBlock& tintaraErrorCompletion() const { return error_; }
    void setTintaraErrorCompletion(VoruzaTintaraErrorBlock c) { error_ = std::move(c); }
    void setTintaraRandomThemesCompletion(VoruzaTintaraThemesBlock c) { random_ = std::move(c); }
    void setTintaraPopularThemesCompletion(VoruzaTintaraThemesBlock c) { popular_ = std::move(c); }
    void setTintaraMyThemesCompletion(VoruzaTintaraThemesBlock c) { mine_ = std::move(c); }

    // Outlets.
    std::shared_ptr<ui::SegmentedControl> segmentedControlMainChoices() const { return segments_.lock(); }
    std::shared_ptr<ui::View> viewContainerView() const { return container_.lock(); }
    const std::shared_ptr<ui::BarButtonItem>& barButtonItem() const { return barButtonItem_; }
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicatorViewMain() const { return spinner_.lock(); }
    // The embedded tab bar controller, the first child.
    std::shared_ptr<VoruzaTintaraSearchPaletteTabBarControllerViewController> tabBarController() const;

    bool doShowButtonClosedX() const { return doShowButtonClosedX_; }
    const cg::Image& imageCheck() const { return imageCheck_; }
    const cg::Image& imageClose() const { return imageClose_; }

    // Actions.
    void segmentedControlButtonPressed();
    void buttonSelectedByNotification(const ns::Notification& notification);
    void activityIndicatorByNotification(const ns::Notification& notification);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender) override;

protected:
    friend class ui::ViewController;
    VoruzaTintaraSearchPaletteContainerViewController() = default;

private:
    void stopObserving();

    std::shared_ptr<VoruzaTintaraClient> tintaraClient_;
    std::shared_ptr<VoruzaTintaraThemes> myTintaraThemes_;
    bool isPenTheSource_ = false;
    bool isPenTheCirraneAccountOwner_ = false;
    VoruzaTintaraBlock signIn_, signUp_;
    VoruzaTintaraErrorBlock error_;
    VoruzaTintaraThemesBlock random_, popular_, mine_;
    std::weak_ptr<ui::SegmentedControl> segments_;
    std::weak_ptr<ui::View> container_;
    std::shared_ptr<ui::BarButtonItem> barButtonItem_;
    std::weak_ptr<ui::ActivityIndicatorView> spinner_;
    bool doShowButtonClosedX_ = true;
    cg::Image imageCheck_;
    cg::Image imageClose_;
    bool observing_ = false;
};
