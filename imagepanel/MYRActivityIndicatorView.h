#pragma once

#include "platform/ui/ImageView.h"

#include <optional>
#include <vector>

// The image panel's spinner: 24 frames turning once a second, drawn in the accent colour. Hidden and still
// until started.
class MYRActivityIndicatorView : public ui::ImageView {
public:
    static std::shared_ptr<MYRActivityIndicatorView> init();
    const char* className() const override { return "MYRActivityIndicatorView"; }
    static constexpr double kSize = 30;

    const std::optional<ui::Color>& accentColor() const { return accentColor_; }
    // An equal colour changes nothing; nil keeps the frames shown as they are.
    void setAccentColor(std::optional<ui::Color> color);
    cg::Size spinnerSize() const { return spinnerSize_; }
    // The frame becomes (0, 0) with that size; callers set the centre afterwards.
    void setSpinnerSize(cg::Size size);

    // Shows the spinner and starts it; observable as "isAnimating".
    void startAnimating();
    void stopAnimating();
    // Hiding stops the animation; showing does not start it.
    void setHidden(bool hidden) override;
    // The image view stops its animation when its highlighted state changes; the spinner keeps turning.
    void setHighlighted(bool highlighted);
    // Tinted with the accent colour when there is one.
    void setAnimationImages(std::vector<cg::Image> images);

    // The 24 frames of the library bundle, loaded once and shared by every spinner.
    static const std::vector<cg::Image>& createAnimationImages();
    // The frame's shape in the colour, its alpha as coverage, at the frame's size in points (twice that on a
    // scale-2 screen).
    static cg::Image changeColorForImage(const cg::Image& image, const ui::Color& color);

protected:
    friend class ui::View;
    MYRActivityIndicatorView() = default;

private:
    // The list tinted runs in reverse order, so each change of colour reverses the turn.
    void updateAccentColor(const std::vector<cg::Image>& images);

    std::optional<ui::Color> accentColor_;
    cg::Size spinnerSize_{kSize, kSize};
};
