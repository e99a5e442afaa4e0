#include "ui/assets/common/VoruzaCommonHelpers.h"

#include "platform/ca/Compositor.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Blur.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/kernel/Screen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace {

// One pair of hexadecimal digits; 0 when it is missing or not hexadecimal.
unsigned hexPair(std::string_view text, std::size_t at)
{
    unsigned value = 0;
    for (std::size_t i = at; i < at + 2; ++i) {
        if (i >= text.size())
            return 0;
        const char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else
            return 0;
        value = value * 16 + digit;
    }
    return value;
}

constexpr double kSpinnerStep = 2 * std::numbers::pi / 15;
constexpr auto kSpinnerInterval = std::chrono::microseconds(34000);

} // namespace

cg::Color VoruzaCommonColorWithHexString::colorWithHexString(std::string_view hex, double alpha)
{
    // Positions count from the "#", whether the text has one or not.
    const std::size_t first = !hex.empty() && hex.front() == '#' ? 1 : 0;
    auto channel = [&](std::size_t pair) { return double(float(hexPair(hex, first + 2 * pair)) / 255.0f); };
    return {channel(0), channel(1), channel(2), alpha};
}

std::shared_ptr<VoruzaStorageSpinnerView> VoruzaStorageSpinnerView::create(const cg::Image& image)
{
    auto view = make<VoruzaStorageSpinnerView>();
    view->setImage(image);
    if (!image.isNull())
        view->setFrame({0, 0, image.size().width, image.size().height});
    view->setAutoresizingMask(ui::ViewAutoresizingNone);
    return view;
}

VoruzaStorageSpinnerView::~VoruzaStorageSpinnerView()
{
    // The run loop holds a scheduled timer until it is invalidated.
    if (animationTimer_)
        animationTimer_->invalidate();
}

void VoruzaStorageSpinnerView::reset()
{
    if (animationTimer_)
        animationTimer_->invalidate();
    animationTimer_.reset();
    rotations_ = 0;
    setTransform(cg::AffineTransform::identity());
}

void VoruzaStorageSpinnerView::start(double duration, double withDelay)
{
    // A timer that has not turned yet counts as running too: a second start never leaves two timers.
    if (rotations_ > 0 || animationTimer_) {
        setHidden(true);
        reset();
    }
    setAlpha(0);
    setHidden(false);
    std::weak_ptr<VoruzaStorageSpinnerView> weak =
        std::static_pointer_cast<VoruzaStorageSpinnerView>(shared_from_this());
    animationTimer_ = ns::Timer::create(kSpinnerInterval, true, [weak](ns::Timer& timer) {
        if (auto self = weak.lock())
            self->spinnerHandler(timer);
    });
    ns::RunLoop::current().addTimer(animationTimer_, ns::RunLoopMode::Common);
    ui::View::animateWithDuration(
        duration, withDelay, 0,
        [weak] {
            if (auto self = weak.lock())
                self->setAlpha(1);
        },
        nullptr);
}

void VoruzaStorageSpinnerView::stop(double duration)
{
    std::weak_ptr<VoruzaStorageSpinnerView> weak =
        std::static_pointer_cast<VoruzaStorageSpinnerView>(shared_from_this());
    ui::View::animateWithDuration(
        duration, 0, 0,
        [weak] {
            if (auto self = weak.lock())
                self->setAlpha(0);
        },
        [weak](bool) {
            if (auto self = weak.lock()) {
                self->setHidden(true);
                self->reset();
            }
        });
}

void VoruzaStorageSpinnerView::spinnerHandler(ns::Timer&)
{
    rotations_ += kSpinnerStep;
    setTransform(cg::AffineTransform::rotation(rotations_));
}

void VoruzaActivityIndicator::start(ui::ActivityIndicatorView& indicator, double duration, double withDelay)
{
    indicator.setAlpha(0);
    indicator.startAnimating();
    std::weak_ptr<ui::View> weak = std::static_pointer_cast<ui::View>(indicator.shared_from_this());
    ui::View::animateWithDuration(
        duration, withDelay, 0,
        [weak] {
            if (auto view = weak.lock())
                view->setAlpha(1);
        },
        nullptr);
}

void VoruzaActivityIndicator::stop(ui::ActivityIndicatorView& indicator, double duration)
{
    indicator.setAlpha(1);
    auto weak = std::weak_ptr<ui::ActivityIndicatorView>(
        std::static_pointer_cast<ui::ActivityIndicatorView>(indicator.shared_from_this()));
    ui::View::animateWithDuration(
        duration,
        [weak] {
            if (auto view = weak.lock())
                view->setAlpha(0);
        },
        [weak](bool) {
            if (auto view = weak.lock()) {
                view->stopAnimating();
                view->setHidden(true);
                view->setAlpha(1);
            }
        });
}

cg::Image VoruzaCommonScreenShot::captureScreenShot(ui::View& view)
{
    const cg::Size screen = ui::Screen::mainScreen()->bounds().size;
    const int width = int(std::lround(screen.width)), height = int(std::lround(screen.height));
    if (width <= 0 || height <= 0)
        return {};
    auto context =
        cg::BitmapContext::create(width, height, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 1.0);
    ca::Compositor::renderInContext(*view.layer(), *context);
    // Through its PNG form, as the picture would be kept or sent.
    return cg::decodeImage(cg::encodeImage(context->makeImage(), cg::ImageType::PNG));
}

cg::Image VoruzaStorageImageEffects::applyDarkEffect(const cg::Image& image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return {};
    constexpr double kBlurPoints = 20, kSaturation = 1.8, kTintGrey = 0.11, kTintAlpha = 0.73;
    const double scale = image.scale() > 0 ? image.scale() : 1;
    cg::Image dark = cg::gaussianBlur(image.converted(cg::PixelFormat::RGBA8Premultiplied), kBlurPoints * scale / 3)
                         .converted(cg::PixelFormat::RGBA8Premultiplied);
    std::uint8_t* pixels = dark.mutableData();
    // Rec. 601 luma weights, as the saturation matrix of the platform's effect uses.
    const double lr = 0.299, lg = 0.587, lb = 0.114;
    for (int y = 0; y < dark.height(); ++y) {
        std::uint8_t* p = pixels + std::size_t(y) * dark.bytesPerRow();
        for (int x = 0; x < dark.width(); ++x, p += 4) {
            const double a = p[3] / 255.0;
            double rgb[3] = {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
            const double luma = lr * rgb[0] + lg * rgb[1] + lb * rgb[2];
            for (double& c : rgb) {
                c = std::clamp(luma + (c - luma) * kSaturation, 0.0, a);
                // The tint over the blurred picture, source-over, premultiplied.
                c = kTintGrey * kTintAlpha + c * (1 - kTintAlpha);
            }
            const double outA = kTintAlpha + a * (1 - kTintAlpha);
            for (int i = 0; i < 3; ++i)
                p[i] = std::uint8_t(std::lround(std::clamp(rgb[i], 0.0, outA) * 255));
            p[3] = std::uint8_t(std::lround(outA * 255));
        }
    }
    return dark.withScale(scale, image.orientation());
}
