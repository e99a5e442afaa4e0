/*
 * Builds the cloud page and redraws it for each scroll position it is given. Loading the view
 * creates the strip, the shadow and the logo and notes their unswollen sizes. An update then
 * places the strip and the logo, asks the strip how close the logo is to a file, and sizes the
 * logo and its shadow from the answer. The time and position of the last update are kept between
 * calls, since the swell depends on how fast the position changed.
 */
#include "sharedui/tour/OGQTourCloudPageViewController.h"

#include "platform/ca/DisplayLink.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "sharedui/tour/OGQTourCloudPageView.h"
#include "sharedui/tour/OGQTourPageView.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQUIUtilities.h"

#include <algorithm>
#include <cmath>

namespace {

// Eases 0..1 onto 0..1 with flat ends: 0.25 gives 0.15625, and 0.5 stays 0.5. Input is not
// clamped, so a value outside that range leaves the curve.
double smoothStep(double v)
{
    return v * v * (3 - 2 * v);
}

// Applying the curve twice makes the ends flatter and the middle steeper: 0.25 falls to about
// 0.066.
double smoothStep2(double v)
{
    return smoothStep(smoothStep(v));
}

double signOf(double v)
{
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// A point computed in single precision and rounded down.
ui::Point flooredPoint(double x, double y)
{
    return {std::floor(float(x)), std::floor(float(y))};
}

std::vector<cg::Image> imagesNamed(const std::vector<std::string>& names)
{
    std::vector<cg::Image> images;
    for (const auto& name : names)
        images.push_back(ui::imageNamed(name));
    return images;
}

// Single precision, as the swell is scaled.
constexpr float kBulge = 0.15f;

// In the library's bundle.
constexpr const char* kShadowImageName = "tour_cloud_shadow.png";
constexpr const char* kLogoImageName = "tour_cloud_logo.png";

} // namespace

std::shared_ptr<OGQTourCloudPageViewController>
OGQTourCloudPageViewController::cloudPageControllerWithHeadingText(std::string heading, std::string description,
                                                                   std::vector<std::string> paletteImageNames,
                                                                   std::vector<std::string> fileImageNames)
{
    auto page = initWithPaletteImageFilenames(std::move(paletteImageNames), std::move(fileImageNames));
    page->setHeadingText(std::move(heading));
    page->setDescriptionText(std::move(description));
    return page;
}

// Only the names are kept here; the pictures themselves are asked for in loadView.
std::shared_ptr<OGQTourCloudPageViewController>
OGQTourCloudPageViewController::initWithPaletteImageFilenames(std::vector<std::string> paletteImageFilenames,
                                                              std::vector<std::string> fileImageFilenames)
{
    auto page = make<OGQTourCloudPageViewController>();
    page->paletteImageFilenames_ = std::move(paletteImageFilenames);
    page->fileImageFilenames_ = std::move(fileImageFilenames);
    return page;
}

// The palettes and files come from the main bundle and the shadow and logo from the library's
// resources, matching where loadView looks for them.
void OGQTourCloudPageViewController::prefetchImages(const std::vector<std::string>& paletteImageNames,
                                                    const std::vector<std::string>& fileImageNames)
{
    std::vector<std::string> names = paletteImageNames;
    names.insert(names.end(), fileImageNames.begin(), fileImageNames.end());
    ui::prefetchImagesNamed(names, ns::Bundle::mainBundle());
    OGQResources::prefetchImagesNamed({kShadowImageName, kLogoImageName});
}

void OGQTourCloudPageViewController::loadView()
{
    // The base class goes first, because the page's content view is used below.
    OGQTourPageViewController::loadView();
    isPad_ = OGQUIDeviceCurrentDeviceIsPad();
    cloudPageView_ = OGQTourCloudPageView::initWithFrame({0, 0, 0, 0}, imagesNamed(paletteImageFilenames_),
                                                         imagesNamed(fileImageFilenames_));
    const auto& content = pageView()->contentView();
    content->addSubview(cloudPageView_);
    shadowImageView_ = ui::ImageView::create(OGQResources::imageNamed(kShadowImageName));
    content->addSubview(shadowImageView_);
    cloudImageView_ = ui::ImageView::create(OGQResources::imageNamed(kLogoImageName));
    content->addSubview(cloudImageView_);
    const auto pictureSize = [this](const ui::ImageView& view) -> ui::Size {
        const ui::Size size = view.image().size();
        return isPad_ ? size : ui::Size{std::floor(size.width / 2), std::floor(size.height / 2)};
    };
    // Kept apart from the views because each update overwrites their bounds; scaling the current
    // bounds instead would compound the swell.
    logoSize_ = pictureSize(*cloudImageView_);
    shadowSize_ = pictureSize(*shadowImageView_);
    // Starts the clock at loading, so that the first update does not measure its speed from time
    // zero.
    lastScrollTime_ = ca::mediaTime();
}

// Compares with the values stored by the last update and changes nothing itself. A move of 0.5 in
// 0.01 seconds gives v = 0.5 and a factor of 0.5; from v = 1 upwards the factor is 0.
double OGQTourCloudPageViewController::bulgeDampingForScrollPosition(double position, double time) const
{
    const double dp = std::fabs(position - lastScrollPosition_);
    const double dt = time - lastScrollTime_;
    // Points of position a second, in hundreds; at rest (or with no time between) nothing is damped.
    const double v = dp == 0 || dt <= 0 ? 0 : dp / (100 * dt);
    return std::max(0.0, 1 - v);
}

void OGQTourCloudPageViewController::updateViewForScrollPosition(double p)
{
    OGQTourPageViewController::updateViewForScrollPosition(p);
    auto page = pageView();
    const auto& content = page->contentView();
    const double f = contentFadeForScrollPosition(p);
    content->setAlpha(f);
    const ui::Rect C = content->bounds();
    const double midX = C.minX() + C.width() / 2, midY = C.minY() + C.height() / 2;

    const double rowWidth = cloudPageView_->bounds().width();
    const double half = std::round(C.width() / 2);
    // At position 0 the strip is centred. With a content width of 320 and a strip of 688, position
    // 1 adds 688 + 160 to the centre, which puts the strip's left edge at 664, past the content's
    // right edge.
    cloudPageView_->setCenter(flooredPoint((rowWidth + half) * p + midX, midY));
    shadowImageView_->setCenter(flooredPoint(midX, midY + (isPad_ ? 100 : 50)));
    // This is 0 while the content is fully shown and grows as it fades. The sign of the position
    // makes the logo go down for positive positions and up for negative ones, by 40 points at full
    // fade.
    const double t = 1 - f;
    const double sink = 40 * smoothStep2(t) * signOf(p);
    cloudImageView_->setCenter(flooredPoint(midX, midY + sink));

    // The logo and the strip must both be placed before this, as the conversion into the strip's
    // coordinates depends on where they are now.
    const ui::Point logo = page->convertPointToView(content->convertPointToView(cloudImageView_->center(), page.get()),
                                                    cloudPageView_.get());
    const double q = cloudPageView_->proximityToFileForPoint(logo);
    const double now = ca::mediaTime();
    // Directly over a file and at rest the factor is 1.15; at 50 points from it, 1.075; away from
    // files, 1.
    const double k = 1 + double(kBulge) * smoothStep2(q) * bulgeDampingForScrollPosition(p, now);
    cloudImageView_->setBounds({0, 0, k * logoSize_.width, k * logoSize_.height});
    // The shadow shares the logo's swell and also changes with the fade: at full fade it is twice
    // as large for a positive position and shrinks to nothing for a negative one.
    const double z = k * (1 + smoothStep2(t) * signOf(p));
    shadowImageView_->setBounds({0, 0, z * shadowSize_.width, z * shadowSize_.height});
    // Stored last, because the damping above needs the previous update's values.
    lastScrollTime_ = now;
    lastScrollPosition_ = p;
}
