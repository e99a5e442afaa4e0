#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/kernel/ViewController.h"
#include "sharedui/content/browsers/OGQContentGridViewController.h"
#include "sharedui/content/browsers/OGQContentToolsView.h"

#include <memory>
#include <optional>
#include <vector>

class OGQCommunityDelegate;
class OGQContentNavigationController;
class OGQContentProjectCollectionData;
class OGQContentProjectCollectionDelegate;
namespace ui {
class ImageView;
}

// What the browser asks of its host and tells it, besides the project actions; all required. Held weakly: a
// gone host answers nothing (no accent colour, the status bar shown, no tooltip).
class OGQContentViewDelegate {
public:
    virtual ~OGQContentViewDelegate() = default;
    // Asked each time a part of the browser needs it (the community views ask the same of their host).
    virtual cg::Color accentColor() const = 0;
    virtual bool prefersStatusBarHidden() = 0;
    virtual void settingsButtonTapped() = 0;
    virtual bool shouldShowAddProjectTooltip() = 0;
    virtual void didDismissAddProjectTooltip() = 0;
};

// The content browser a host creates and presents: a background picture, the navigation controller with the
// strip and the grid, the tool bar and, on a pad, two covers that dim the neighbouring projects while one is
// edited. It carries out the tool bar's commands (adding a project first scrolls the strip back to the first
// project) and passes the grid's reports on. Main thread.
class OGQContentViewController : public ui::ViewController,
                                 public OGQContentToolsViewDelegate,
                                 public OGQContentGridViewControllerDelegate,
                                 public ui::NavigationControllerDelegate {
public:
    static std::shared_ptr<OGQContentViewController>
    initWithContentViewDelegate(std::weak_ptr<OGQContentViewDelegate> contentViewDelegate,
                                std::weak_ptr<OGQContentProjectCollectionDelegate> projectCollectionDelegate,
                                std::weak_ptr<OGQCommunityDelegate> communityCollectionDelegate,
                                std::shared_ptr<OGQContentProjectCollectionData> projectCollectionData);
    ~OGQContentViewController() override;
    const char* className() const override { return "OGQContentViewController"; }
    void loadView() override;
    bool prefersStatusBarHidden() const override;

    const std::shared_ptr<OGQContentToolsView>& contentToolsView() const { return contentToolsView_; }
    const std::shared_ptr<OGQContentNavigationController>& contentNavigationController() const
    {
        return contentNavigationController_;
    }
    const std::shared_ptr<ui::ImageView>& backgroundView() const { return backgroundView_; }
    // The pad's.
    const std::shared_ptr<ui::View>& leftCoverView() const { return leftCover_; }
    const std::shared_ptr<ui::View>& rightCoverView() const { return rightCover_; }
    // The phone's.
    const std::shared_ptr<ui::View>& statusBarBackground() const { return statusBarBackground_; }
    bool addProjectAfterScroll() const { return addProjectAfterScroll_; }
    void addProjectAfterScrollNow();

    // Tool bar delegate.
    std::optional<ui::Color> accentColor() override;
    void settingsButtonTapped() override;
    void addProjectButtonTapped() override;
    void projectsLayoutButtonTapped() override;
    void pageControlChangedToIndex(unsigned long index) override;
    bool shouldShowAddProjectTooltip() override;
    void didDismissAddProjectTooltip() override;

    // Grid delegate.
    void isShowingProjectsCollection() override;
    void isShowingCommunityCollection() override;
    void gridCellTapped(OGQContentProjectGridCollectionCell& cell, const ns::IndexPath& path) override;

    // Navigation delegate: the toolkit's own transitions.
    std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
    navigationControllerAnimationControllerForOperation(ui::NavigationController&, ui::NavigationControllerOperation,
                                                        ui::ViewController&, ui::ViewController&) override
    {
        return nullptr;
    }

protected:
    friend class ui::ViewController;
    OGQContentViewController() = default;

private:
    void observe();
    void scrollingBegan();
    void scrollingEnded();
    void editingBegan();
    void editingEnded();
    bool horizontalOnTop() const;
    bool gridOnTop() const;

    std::weak_ptr<OGQContentViewDelegate> contentViewDelegate_;
    std::weak_ptr<OGQContentProjectCollectionDelegate> projectDelegate_;
    std::weak_ptr<OGQCommunityDelegate> communityDelegate_;
    std::shared_ptr<OGQContentProjectCollectionData> projects_;
    std::shared_ptr<OGQContentNavigationController> contentNavigationController_;
    bool addProjectAfterScroll_ = false;
    std::shared_ptr<ui::ImageView> backgroundView_;
    std::shared_ptr<ui::View> statusBarBackground_;
    std::shared_ptr<ui::View> leftCover_;
    std::shared_ptr<ui::View> rightCover_;
    std::shared_ptr<OGQContentToolsView> contentToolsView_;
    std::vector<ns::Connection> observers_; // the four scrolling and editing notices
};
