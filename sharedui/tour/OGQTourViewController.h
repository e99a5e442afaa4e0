#pragma once

#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/kernel/ViewController.h"
#include "sharedui/tour/OGQTourDelegate.h"
#include "sharedui/tour/OGQTourSignInView.h"

#include <memory>
#include <vector>

namespace ui {
class Button;
}
class OGQPageControl;
class OGQTourPageViewController;

// The first-run tour: the host's pages, paged sideways, with the dots and the sign-in bar beneath. The pages
// lie above the paging scroll view, not in it, and move themselves for the positions the tour gives them.
// The host removes the tour; "Continue without signing in" at the top right pops it, as the desktop has no
// account service to sign in against.
class OGQTourViewController : public ui::ViewController,
                              public ui::ScrollViewDelegate,
                              public OGQTourSignInViewDelegate {
public:
    // initWithDelegate: the pages are asked for at once.
    static std::shared_ptr<OGQTourViewController> createWithDelegate(const std::shared_ptr<OGQTourDelegate>& delegate);
    ~OGQTourViewController() override;
    const char* className() const override { return "OGQTourViewController"; }

    std::shared_ptr<OGQTourDelegate> delegate() const { return tourDelegate_.lock(); }
    // Told by the host whenever the sign-in state changes; the sign-in bar asks whether a sign-in runs.
    void authenticationStateChanged();

    void loadView() override;
    void continueWithoutSigningIn();

    // The parts, for the host's screens and tests.
    const std::vector<std::shared_ptr<OGQTourPageViewController>>& pages() const { return pages_; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<OGQPageControl>& pageControl() const { return pageControl_; }
    const std::shared_ptr<OGQTourSignInView>& signInView() const { return signInView_; }
    const std::shared_ptr<ui::Button>& continueButton() const { return continueButton_; }
    double signInHeight() const { return signInHeight_; }

    // A page's position for the scroll view's offset, limited as the first and last pages need.
    double scrollPositionForPage(const ui::ScrollView& scrollView, std::size_t page) const;
    long currentPageForScrollView(const ui::ScrollView& scrollView) const;
    void updatePagesForScrollView(const ui::ScrollView& scrollView);

    // Scroll view delegate.
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    // Sign-in bar delegate: each is the tour delegate's.
    ui::Color accentColor() override;
    void signIn() override;
    void createVoruzaID() override;
    bool isAuthenticationInProgress() override;

protected:
    friend class ui::ViewController;
    OGQTourViewController() = default;

private:
    void addContinueButton();

    std::weak_ptr<OGQTourDelegate> tourDelegate_;
    std::vector<std::shared_ptr<OGQTourPageViewController>> pages_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<OGQTourSignInView> signInView_;
    std::shared_ptr<OGQPageControl> pageControl_;
    std::shared_ptr<ui::Button> continueButton_;
    double signInHeight_ = 0;
};
