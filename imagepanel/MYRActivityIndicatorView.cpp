#include "imagepanel/MYRActivityIndicatorView.h"

#include <cmath>
#include <numbers>

namespace {
constexpr int kDots = 8;
constexpr double kDot = 5;
} // namespace

std::shared_ptr<MYRActivityIndicatorView> MYRActivityIndicatorView::init()
{
    auto view = make<MYRActivityIndicatorView>();
    view->setFrame({0, 0, kSize, kSize});
    view->setUp();
    return view;
}

void MYRActivityIndicatorView::setUp()
{
    setUserInteractionEnabled(false);
    setOpaque(false);
    const double radius = (kSize - kDot) / 2;
    for (int i = 0; i < kDots; ++i) {
        const double angle = 2 * std::numbers::pi * i / kDots;
        auto dot = ui::View::create({0, 0, kDot, kDot});
        dot->setCenter({kSize / 2 + radius * std::sin(angle), kSize / 2 - radius * std::cos(angle)});
        dot->layer()->setCornerRadius(kDot / 2);
        dot->setAlpha(1.0 - 0.8 * i / kDots);
        dot->setUserInteractionEnabled(false);
        addSubview(dot);
    }
    setAccentColor(tintColor());
}

void MYRActivityIndicatorView::setAccentColor(const ui::Color& color)
{
    setTintColor(color);
    for (const auto& dot : subviews())
        dot->setBackgroundColor(color);
}

void MYRActivityIndicatorView::startAnimating()
{
    ui::View::setHidden(false);
    setAnimating(true);
}

void MYRActivityIndicatorView::stopAnimating()
{
    setAnimating(false);
}

void MYRActivityIndicatorView::setHidden(bool hidden)
{
    if (hidden)
        stopAnimating();
    ui::View::setHidden(hidden);
}
