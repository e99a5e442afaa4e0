#pragma once

#include "platform/ui/kernel/ViewController.h"

#include <memory>

namespace ui {
class CollectionView;
}

// Who would hear of a gesture starting the grid transition.
class OGQContentTransitionManagerDelegate {
public:
    virtual ~OGQContentTransitionManagerDelegate() = default;
    virtual void interactionBeganAtPoint(ui::Point point) = 0;
};

// A transition object the navigation controller keeps. It answers a duration of one second and animates
// nothing; the browser never offers it to the toolkit, so the toolkit's own transitions apply, and no gesture
// drives the grid zoom.
class OGQContentTransitionManager : public ui::ViewControllerAnimatedTransitioning,
                                    public ui::ViewControllerInteractiveTransitioning {
public:
    // The collection view is not held.
    explicit OGQContentTransitionManager(ui::CollectionView* collectionView) : collectionView_(collectionView) {}
    static std::shared_ptr<OGQContentTransitionManager> initWithCollectionView(ui::CollectionView* collectionView)
    {
        return std::make_shared<OGQContentTransitionManager>(collectionView);
    }

    double transitionDuration(ui::ViewControllerContextTransitioning*) override { return 1; }
    void animateTransition(ui::ViewControllerContextTransitioning&) override {}
    void startInteractiveTransition(ui::ViewControllerContextTransitioning&,
                                    const std::shared_ptr<ui::ViewControllerAnimatedTransitioning>&) override
    {
    }

    ui::CollectionView* collectionView() const { return collectionView_; }
    std::shared_ptr<OGQContentTransitionManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<OGQContentTransitionManagerDelegate> delegate) { delegate_ = std::move(delegate); }

private:
    ui::CollectionView* collectionView_;
    std::weak_ptr<OGQContentTransitionManagerDelegate> delegate_;
};
