/*
 * Shows a spinner as a sequence of still images, tinted when an accent colour is set. Frames are
 * loaded by name into a cache shared under a lock, and every new list passes through the tinting
 * step before it reaches the base image view. Visibility and animation are tied together: starting
 * shows the view, while stopping or hiding it ends the animation. Changes of the running state are
 * announced to observers under the key "isAnimating".
 */
#include "kit/utils/TWKFrameSpinnerView.h"

#include "kit/utils/TWKUIUtilities.h"
#include "platform/graphics/BitmapContext.h"

#include <cmath>

void TWKFrameSpinnerView::setUpSpinner(std::vector<cg::Image> frames)
{
    setSpinnerSize({kSize, kSize});
    setAnimationDuration(1.0);
    // Goes through this class's own setter, so an accent colour that is already set is applied to
    // the frames.
    setAnimationImages(std::move(frames));
    setContentMode(ui::ViewContentMode::ScaleAspectFit);
    setUserInteractionEnabled(false);
    ui::View::setHidden(true);
}

const std::vector<cg::Image>&
TWKFrameSpinnerView::cachedFrames(FrameCache& cache, const std::function<cg::Image(const std::string&)>& imageNamed)
{
    // Held during loading too, so two callers cannot fill the cache at the same time.
    std::lock_guard lock(cache.mutex);
    // A list with fewer than kFrames images counts as incomplete and is loaded afresh on the next
    // call. Images that cannot be found are left out, so a missing frame shortens the list and
    // does not leave an empty entry.
    if (cache.frames.size() < kFrames) {
        std::vector<cg::Image> found;
        for (const std::string& name : frameNames())
            if (cg::Image frame = imageNamed(name))
                found.push_back(std::move(frame));
        cache.frames = std::move(found);
    }
    return cache.frames;
}

std::vector<std::string> TWKFrameSpinnerView::frameNames()
{
    std::vector<std::string> names;
    // File names count from 1 and include kFrames itself.
    for (long i = 1; i <= kFrames; ++i)
        names.push_back("spinner_" + std::to_string(i) + ".png");
    return names;
}

cg::Image TWKFrameSpinnerView::changeColorForImage(const cg::Image& image, const ui::Color& color)
{
    if (!image)
        return {};
    const double factor = twk::UIScreenMainScreenHasRetinaDisplay() ? 2 : 1;
    // Turns points into pixels: an image 20 points wide becomes 40 pixels on a Retina screen and
    // 20 otherwise.
    const int width = int(std::lround(image.size().width * factor));
    const int height = int(std::lround(image.size().height * factor));
    cg::Image frame = image;
    if (frame.width() != width || frame.height() != height) {
        // A frame at another scale than the screen's is drawn to the bitmap's size first.
        auto context =
            cg::BitmapContext::create(width, height, cg::PixelFormat::RGBA8Premultiplied, cg::Origin::TopLeft);
        context->drawImage(image, {0, 0, double(width), double(height)});
        frame = context->makeImage();
    }
    // The tinted copy keeps the frame's size in points, so tinting it again does not double it again.
    return ui::tintedTemplateImage(frame.withScale(factor, cg::ImageOrientation::Up), color)
        .imageWithRenderingMode(cg::ImageRenderingMode::Automatic);
}

void TWKFrameSpinnerView::setSpinnerSize(cg::Size size)
{
    spinnerSize_ = size;
    setFrame({0, 0, size.width, size.height});
}

void TWKFrameSpinnerView::startAnimating()
{
    ui::View::setHidden(false);
    // A second start still makes the view visible but sends no further change notice.
    if (isAnimating())
        return;
    willChangeValueForKey("isAnimating");
    ui::ImageView::startAnimating();
    didChangeValueForKey("isAnimating");
}

void TWKFrameSpinnerView::stopAnimating()
{
    if (isAnimating()) {
        willChangeValueForKey("isAnimating");
        ui::ImageView::stopAnimating();
        didChangeValueForKey("isAnimating");
    }
    ui::View::setHidden(true);
}

void TWKFrameSpinnerView::setHidden(bool hidden)
{
    // Stops through the base class so that the notices enclose the change. Showing the view again
    // does not restart the animation; that takes startAnimating.
    if (hidden && isAnimating()) {
        willChangeValueForKey("isAnimating");
        ui::ImageView::stopAnimating();
        didChangeValueForKey("isAnimating");
    }
    ui::View::setHidden(hidden);
}

void TWKFrameSpinnerView::setHighlighted(bool highlighted)
{
    // Remembers the state because the base call may stop the animation. The restart sends no
    // notices, as the spinner is running both before and after.
    const bool wasAnimating = isAnimating();
    ui::ImageView::setHighlighted(highlighted);
    if (wasAnimating && !isAnimating())
        ui::ImageView::startAnimating();
}

void TWKFrameSpinnerView::setAccentColor(std::optional<ui::Color> color)
{
    // An unchanged colour returns here, which spares redrawing every frame and restarting the
    // animation.
    if (color == accentColor_)
        return;
    accentColor_ = color;
    updateAccentColor(animationImages());
}

void TWKFrameSpinnerView::setAnimationImages(std::vector<cg::Image> images)
{
    updateAccentColor(images);
}

void TWKFrameSpinnerView::updateAccentColor(const std::vector<cg::Image>& images)
{
    std::vector<cg::Image> shown = images;
    if (accentColor_) {
        shown.clear();
        shown.reserve(images.size());
        for (auto it = images.rbegin(); it != images.rend(); ++it)
            shown.push_back(changeColorForImage(*it, *accentColor_));
    }
    // A running spinner goes on from its first frame with the new list.
    const bool wasAnimating = isAnimating();
    // The state was read beforehand because it is lost with this stop. The base calls are used
    // directly, so swapping the frames neither hides the view nor notifies observers through this
    // class.
    if (wasAnimating)
        ui::ImageView::stopAnimating();
    ui::ImageView::setAnimationImages(std::move(shown));
    if (wasAnimating)
        ui::ImageView::startAnimating();
}
