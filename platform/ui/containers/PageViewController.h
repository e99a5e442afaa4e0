#pragma once

#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/kernel/ViewController.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class GestureRecognizer;
class PageViewController;

// With the platform's values.
enum class PageViewControllerTransitionStyle { PageCurl = 0, Scroll = 1 };
enum class PageViewControllerNavigationOrientation { Horizontal = 0, Vertical = 1 };
enum class PageViewControllerNavigationDirection { Forward = 0, Reverse = 1 };

// The pages on either side of one; none ends the pages that way.
class PageViewControllerDataSource {
public:
    virtual ~PageViewControllerDataSource() = default;
    virtual std::shared_ptr<ViewController> pageViewControllerBefore(PageViewController&, ViewController& page) = 0;
    virtual std::shared_ptr<ViewController> pageViewControllerAfter(PageViewController&, ViewController& page) = 0;
};

// Told of the user's turns only, not of setViewControllers.
class PageViewControllerDelegate {
public:
    virtual ~PageViewControllerDelegate() = default;
    virtual void pageViewControllerWillTransition(PageViewController&,
                                                  const std::vector<std::shared_ptr<ViewController>>& /*pending*/)
    {
    }
    // After every turn's animation, also when the user let the page fall back (completed false).
    virtual void pageViewControllerDidFinishAnimating(PageViewController&, bool /*finished*/,
                                                      const std::vector<std::shared_ptr<ViewController>>& /*previous*/,
                                                      bool /*completed*/)
    {
    }
};

// One page at a time, filling the view, turned by a horizontal drag: a drag past a quarter of the width (or a
// quick flick) slides the neighbour in over 0.3 s, a shorter one slides the page back. As a page settles (shown
// by setViewControllers or turned to), its two neighbours are asked for and kept ready for the next drag; a side
// that had none is asked again when dragged, so pages that arrive later are reached.
class PageViewController : public ViewController, public GestureRecognizerDelegate {
public:
    static std::shared_ptr<PageViewController>
    create(PageViewControllerTransitionStyle style = PageViewControllerTransitionStyle::Scroll,
           PageViewControllerNavigationOrientation orientation = PageViewControllerNavigationOrientation::Horizontal);
    const char* className() const override { return "PageViewController"; }

    PageViewControllerTransitionStyle transitionStyle() const { return style_; }
    PageViewControllerNavigationOrientation navigationOrientation() const { return orientation_; }
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return pages_; }
    // Shows the first of `controllers`; animated, it slides in from the side the direction names.
    void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers,
                            PageViewControllerNavigationDirection direction, bool animated,
                            std::function<void(bool)> completion = nullptr);
    std::shared_ptr<PageViewControllerDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<PageViewControllerDataSource> d) { dataSource_ = std::move(d); }
    std::shared_ptr<PageViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PageViewControllerDelegate> d) { delegate_ = std::move(d); }
    bool isTurning() const { return turning_; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    // Only a mostly sideways drag turns pages; an upright one is left to the page.
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;

protected:
    friend class ViewController;
    PageViewController(PageViewControllerTransitionStyle style, PageViewControllerNavigationOrientation orientation);

private:
    void didPan(GestureRecognizer& recognizer);
    void placePage(const std::shared_ptr<ViewController>& page, double offset);
    void endTurn(bool completed);
    void prepareNeighbours();

    PageViewControllerTransitionStyle style_;
    PageViewControllerNavigationOrientation orientation_;
    std::vector<std::shared_ptr<ViewController>> pages_;
    std::weak_ptr<PageViewControllerDataSource> dataSource_;
    std::weak_ptr<PageViewControllerDelegate> delegate_;
    std::shared_ptr<GestureRecognizer> pan_;
    // The neighbour a drag is bringing in, and which way (+1 the next page, from the right).
    std::shared_ptr<ViewController> pending_;
    int pendingSide_ = 0;
    bool turning_ = false;
    bool ending_ = false; // a turn slides to its end
    // The neighbours asked for when the current page settled.
    std::shared_ptr<ViewController> before_, after_;
    const ViewController* neighboursOf_ = nullptr;
};

} // namespace ui
