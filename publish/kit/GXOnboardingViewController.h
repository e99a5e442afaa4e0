#pragma once

#include "platform/ui/lists/ScrollView.h"
#include "publish/kit/GXViewController.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class GXModalSwipeTransition;
namespace ui {
class SwipeGestureRecognizer;
} // namespace ui

// A page's title: its text, or a view shown in the text's place; anything else shows "Title".
using GXOnboardingTitle = std::variant<std::monostate, std::string, std::shared_ptr<ui::View>>;

// All four are asked on every layout.
class GXOnboardingViewControllerDataSource {
public:
    virtual ~GXOnboardingViewControllerDataSource() = default;
    virtual std::size_t numberOfPages() = 0;
    // The screen sets its frame and adds it.
    virtual std::shared_ptr<ui::View> graphicForPage(std::size_t page) = 0;
    virtual GXOnboardingTitle titleForPage(std::size_t page) = 0;
    virtual std::string bodyForPage(std::size_t page) = 0;
};

// A full-screen paged introduction: a graphic per page in the upper part, a white title and grey body on a dark
// band below, paging dots with two pages or more and a swipe-to-begin hint with fewer. A left swipe on the hint,
// or a drag past the last page, asks to close through goCloseAnimated, which a subclass overrides. It comes in
// from below and leaves to the left with the kit's modal swipe transition. It stores nothing of its own.
class GXOnboardingViewController : public GXViewController, public ui::ScrollViewDelegate {
public:
    static constexpr double kDotSize = 6;
    static constexpr double kDotGap = 14;
    static constexpr double kHintHeight = 80;
    static std::shared_ptr<GXOnboardingViewController> create();
    const char* className() const override { return "GXOnboardingViewController"; }

    std::shared_ptr<GXOnboardingViewControllerDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<GXOnboardingViewControllerDataSource> source) { dataSource_ = std::move(source); }
    std::size_t currentPage() const { return currentPage_; }
    void setCurrentPage(std::size_t page) { currentPage_ = page; }
    // Only the bottom is used: the room kept free below the dots or the hint.
    const ui::EdgeInsets& contentInset() const { return contentInset_; }
    void setContentInset(const ui::EdgeInsets& inset) { contentInset_ = inset; }
    const std::shared_ptr<ui::ScrollView>& imageScrollView() const { return imageScrollView_; }
    const std::shared_ptr<ui::ScrollView>& textScrollView() const { return textScrollView_; }
    const std::vector<std::shared_ptr<ui::View>>& pagingDots() const { return pagingDots_; }
    const std::shared_ptr<ui::View>& swipeView() const { return swipeView_; }
    const std::shared_ptr<GXModalSwipeTransition>& transitionDelegate() const { return transitionDelegate_; }
    const std::shared_ptr<ui::View>& backgroundView() const { return backgroundView_; }
    const std::shared_ptr<ui::View>& textBackgroundView() const { return textBackgroundView_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    bool prefersStatusBarHidden() const override { return true; }

    // Rebuilds the screen from the data source; without one, changes nothing.
    virtual void layoutPages();
    // Classifies the device by the main screen's height (phones) when the view loads.
    virtual void determineDevice();
    // The graphic area: the view's width by the device class's graphic height.
    [[nodiscard]] ui::Size pageSize();
    virtual void didMoveToPage(std::size_t page);
    void goClose() override;
    // The closing hook; does nothing here.
    virtual void goCloseAnimated(bool /*animated*/) {}

    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;

protected:
    friend class ui::ViewController;
    GXOnboardingViewController() = default;
    void setUpOnboarding();

    bool isPhone5S = false;
    bool isPhone6 = false;
    bool isPhone6PlusOrTaller = false;

private:
    struct Metrics {
        double graphicHeight, dotsAbove, titleGap, titleSize, bodyGap, bodyWidth, bodySize, hintSize, hintGap;
    };
    [[nodiscard]] Metrics metrics();
    void makeSwipeView(const Metrics& m);
    // The steps of layoutPages, in the order it takes them.
    void buildBackgrounds(ui::View& root, double W, double H, double G);
    void buildScrollViews(ui::View& root, double W, double H);
    [[nodiscard]] double placeSwipeOrDots(ui::View& root, std::size_t n, double W, double H, const Metrics& m);
    [[nodiscard]] double addPageTitle(GXOnboardingViewControllerDataSource& source, std::size_t i, double X, double W,
                                      double G, const Metrics& m, ui::Rect& lf);
    void addPageBody(GXOnboardingViewControllerDataSource& source, std::size_t i, double X, double W, const Metrics& m,
                     const ui::Rect& lf, double titleBottom, std::optional<double> bottomLine);

    std::weak_ptr<GXOnboardingViewControllerDataSource> dataSource_;
    std::size_t currentPage_ = 0;
    ui::EdgeInsets contentInset_;
    std::shared_ptr<ui::ScrollView> imageScrollView_;
    std::shared_ptr<ui::ScrollView> textScrollView_;
    std::vector<std::shared_ptr<ui::View>> pagingDots_;
    std::shared_ptr<ui::View> swipeView_;
    std::shared_ptr<ui::SwipeGestureRecognizer> swipe_;
    std::shared_ptr<GXModalSwipeTransition> transitionDelegate_;
    std::shared_ptr<ui::View> backgroundView_;
    std::shared_ptr<ui::View> textBackgroundView_;
};
