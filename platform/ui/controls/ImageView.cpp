/*
 * Shows one picture at a time as the contents of the view's layer: the plain image, the
 * highlighted one or the current frame of an animation. Setters store their value and call update,
 * which picks the picture through shownImage and tints it if it is a template. An animation is a
 * repeating timer on the main run loop whose ticks call step, which works out the frame from the
 * time since the start and calls update again.
 */
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/ImageNamed.h"

#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/Timer.h"

#include <chrono>
#include <array>
#include <cmath>
#include <cstring>

namespace ui {

namespace {
// Used for differences between two readings, so the clock's starting point doesn't matter.
double nowSeconds()
{
    return std::chrono::duration<double>(ns::Clock::currentNow().time_since_epoch()).count();
}
} // namespace

std::shared_ptr<ImageView> ImageView::create(const cg::Image& image)
{
    auto view = make<ImageView>();
    view->setUserInteractionEnabled(false);
    view->setImage(image);
    // A null image leaves the frame as it was.
    if (image) {
        Size s = image.size();
        view->setFrame({0, 0, s.width, s.height});
    }
    return view;
}

ImageView::~ImageView()
{
    // The repeating timer was handed to the main run loop, so letting go of the pointer alone is
    // no way to stop it.
    if (animationTimer_)
        animationTimer_->invalidate();
}

void ImageView::setImage(cg::Image image)
{
    image_ = std::move(image);
    update();
    // sizeThatFits follows image_, so a new one may change the natural size; setHighlightedImage
    // skips this because its picture never counts there.
    invalidateIntrinsicContentSize();
}

void ImageView::followScreenScale()
{
    cg::Image image = namedImageForScreenScale(image_);
    cg::Image highlighted = namedImageForScreenScale(highlightedImage_);
    for (auto& frame : animationImages_)
        frame = namedImageForScreenScale(frame);
    // Assigned directly, leaving the single update to setImage once all the pictures have been
    // replaced.
    highlightedImage_ = std::move(highlighted);
    setImage(std::move(image));
}

void ImageView::setHighlightedImage(cg::Image image)
{
    highlightedImage_ = std::move(image);
    update();
}

void ImageView::setHighlighted(bool highlighted)
{
    // As on the platform, a change of the highlighted state ends a running animation.
    if (highlighted != highlighted_)
        stopAnimating();
    highlighted_ = highlighted;
    update();
}

// Makes a one-colour copy of the image: only the alpha of each source pixel is used, its own
// colour is dropped.
cg::Image tintedTemplateImage(const cg::Image& image, const Color& color)
{
    if (!image) {
        return {};
    }
    const cg::Image source = image.converted(cg::PixelFormat::RGBA8Premultiplied);
    cg::Image out = cg::Image::create(source.width(), source.height(), cg::PixelFormat::RGBA8Premultiplied);
    // One premultiplied pixel per alpha level: every pixel is a look-up.
    std::array<std::array<std::uint8_t, 4>, 256> tinted;
    for (int level = 0; level < 256; ++level) {
        // Level 128 with an opaque-red tint at half alpha gives a = 0.251, so the entry is 64, 0,
        // 0, 64: colour already multiplied by alpha, as the format requires.
        const double a = level / 255.0 * color.alpha;
        tinted[level] = {std::uint8_t(std::lround(color.red * a * 255)),
                         std::uint8_t(std::lround(color.green * a * 255)),
                         std::uint8_t(std::lround(color.blue * a * 255)), std::uint8_t(std::lround(a * 255))};
    }
    std::uint8_t* dst = out.mutableData();
    for (int y = 0; y < source.height(); ++y) {
        const std::uint8_t* row = source.row(y);
        // Rows are stepped by bytesPerRow, not by four times the width, since a row may be padded.
        std::uint8_t* drow = dst + std::size_t(y) * out.bytesPerRow();
        for (int x = 0; x < source.width(); ++x)
            std::memcpy(drow + 4 * x, tinted[row[4 * x + 3]].data(), 4);
    }
    // The new bitmap has only pixels, so scale, orientation, rendering mode and caps are carried
    // over for it to measure and stretch like the source.
    out = out.withScale(image.scale(), image.orientation()).imageWithRenderingMode(image.renderingMode());
    return image.isResizable() ? out.resizableImageWithCapInsets(image.capInsets(), image.resizingMode()) : out;
}

void ImageView::setRenderingMode(ImageRenderingMode mode)
{
    renderingMode_ = mode;
    update();
}

const cg::Image& ImageView::shownImage() const
{
    // The index check matters when a shorter list is set during an animation: with frame 5 current
    // and 3 new images, the still picture shows until the next step. A null highlighted image
    // falls back to the plain one. The result refers to a member, so it must not be held across a
    // change of the images.
    return isAnimating() && animationFrame_ < animationImages_.size()
               ? animationImages_[animationFrame_]
               : (highlighted_ && highlightedImage_ ? highlightedImage_ : image_);
}

bool ImageView::showsTemplate(const cg::Image& shown) const
{
    // The view's own mode wins; the picture's counts only while the view's is Automatic.
    const ImageRenderingMode mode =
        renderingMode_ != ImageRenderingMode::Automatic ? renderingMode_ : shown.renderingMode();
    return mode == ImageRenderingMode::AlwaysTemplate;
}

void ImageView::update()
{
    const cg::Image& shown = shownImage();
    layer()->setContents(showsTemplate(shown) ? tintedTemplateImage(shown, tintColor()) : shown);
}

void ImageView::tintColorDidChange()
{
    // Only a template takes the tint: any other picture shows the same pixels whatever the tint, and every view
    // moved under another superview (a list's cell taken again) is told of its tint.
    if (showsTemplate(shownImage()))
        update();
}

Size ImageView::sizeThatFits(Size size) const
{
    return image_ ? image_.size() : size;
}

void ImageView::setAnimationImages(std::vector<cg::Image> images)
{
    animationImages_ = std::move(images);
    // An empty list must stop the timer, because step divides by the number of images. Another
    // list takes over in the running animation without restarting its clock.
    if (animationImages_.empty())
        stopAnimating();
}

double ImageView::frameDuration() const
{
    const double n = double(animationImages_.size());
    // The duration covers one whole cycle: 2 seconds over 4 images is 0.5 each. Zero or less means
    // 30 frames a second.
    return animationDuration_ > 0 ? animationDuration_ / n : 1.0 / 30;
}

void ImageView::startAnimating()
{
    if (isAnimating() || animationImages_.empty())
        return;
    animationStart_ = nowSeconds();
    animationFrame_ = 0;
    // Held weakly, since the view owns the timer and a strong capture would keep both alive.
    // shared_from_this needs a shared owner, so this can't run during construction.
    std::weak_ptr<ImageView> weak = std::static_pointer_cast<ImageView>(shared_from_this());
    // The tick interval is fixed here, while step asks for the frame duration anew: a later change
    // alters which frame is due, not how often the timer fires.
    animationTimer_ = ns::Timer::create(
        std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(frameDuration())), true,
        [weak](ns::Timer&) {
            if (auto self = weak.lock())
                self->step();
        });
    ns::RunLoop::main().addTimer(animationTimer_, ns::RunLoopMode::Common);
    // Shows the first frame now instead of one interval later.
    update();
}

void ImageView::stopAnimating()
{
    if (!animationTimer_)
        return;
    animationTimer_->invalidate();
    animationTimer_.reset();
    update();
}

void ImageView::step()
{
    const double frame = frameDuration();
    const std::size_t n = animationImages_.size();
    // The frame due now, by the clock, so a late turn does not slow the animation down. The small bias keeps
    // a tick that lands on a frame's start from reading as the frame before it.
    const auto elapsedFrames = static_cast<long long>(std::floor((nowSeconds() - animationStart_) / frame + 1e-6));
    // With 4 images and a repeat count of 2 the animation ends at elapsed frame 8; a count of 0
    // loops until stopped.
    if (animationRepeatCount_ > 0 && elapsedFrames >= static_cast<long long>(n) * animationRepeatCount_) {
        stopAnimating();
        return;
    }
    // Wraps into the list: elapsed frame 6 of 4 images shows index 2.
    animationFrame_ = static_cast<std::size_t>(elapsedFrames % static_cast<long long>(n));
    update();
}

} // namespace ui
