#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/containers/PageViewController.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GXZoomedImageViewController;

// Posted after every page turn of the user's, completed or let go, with the image view (GXImageView) of the
// page on screen before the turn as the object.
extern const char* const GXZoomableImageDidChangeNotification;

// The full screen's pager: one zoomable page per image, paged sideways, the URL paths deciding over the images
// when both are set. The host is asked to hide the status bar while it is on screen.
class GXImagesViewController : public ui::PageViewController,
                               public ui::PageViewControllerDataSource,
                               public ui::PageViewControllerDelegate {
public:
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
    static std::shared_ptr<GXImagesViewController>
    create(ui::PageViewControllerTransitionStyle style = ui::PageViewControllerTransitionStyle::Scroll,
           ui::PageViewControllerNavigationOrientation orientation =
               ui::PageViewControllerNavigationOrientation::Horizontal);
    const char* className() const override { return "GXImagesViewController"; }

    const std::optional<std::vector<std::string>>& imageUrls() const { return imageUrls_; }
    void setImageUrls(std::optional<std::vector<std::string>> urls) { imageUrls_ = std::move(urls); }
    const std::optional<std::vector<cg::Image>>& images() const { return images_; }
    void setImages(std::optional<std::vector<cg::Image>> images) { images_ = std::move(images); }
    std::size_t currentIndex() const { return currentIndex_; }
    void setCurrentIndex(std::size_t index) { currentIndex_ = index; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    [[nodiscard]] std::shared_ptr<GXZoomedImageViewController> viewControllerAtIndex(std::size_t index);
    [[nodiscard]] std::size_t indexOfViewController(const GXZoomedImageViewController& page) const;
    // The page on screen, or none.
    [[nodiscard]] std::shared_ptr<GXZoomedImageViewController> firstPage() const;

    std::shared_ptr<ui::ViewController> pageViewControllerBefore(ui::PageViewController&,
                                                                 ui::ViewController& page) override;
    std::shared_ptr<ui::ViewController> pageViewControllerAfter(ui::PageViewController&,
                                                                ui::ViewController& page) override;
    void pageViewControllerDidFinishAnimating(ui::PageViewController&, bool finished,
                                              const std::vector<std::shared_ptr<ui::ViewController>>& previous,
                                              bool completed) override;

protected:
    friend class ui::ViewController;
    GXImagesViewController(ui::PageViewControllerTransitionStyle style,
                           ui::PageViewControllerNavigationOrientation orientation);

private:
    [[nodiscard]] std::size_t count() const;

    std::optional<std::vector<std::string>> imageUrls_;
    std::optional<std::vector<cg::Image>> images_;
    std::size_t currentIndex_ = 0;
};
