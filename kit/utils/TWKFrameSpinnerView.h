#pragma once

#include "platform/ui/controls/ImageView.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The libraries' spinner: 24 frames turning once a second, drawn in the accent colour; hidden and still until
// started. Each library's spinner class gives the frames of its own bundle.
class TWKFrameSpinnerView : public ui::ImageView {
public:
    const char* className() const override { return "TWKFrameSpinnerView"; }
    static constexpr double kSize = 30;
    static constexpr long kFrames = 24;

    const std::optional<ui::Color>& accentColor() const { return accentColor_; }
    // An equal colour changes nothing; nil keeps the frames shown as they are.
    void setAccentColor(std::optional<ui::Color> color);
    cg::Size spinnerSize() const { return spinnerSize_; }
    // The frame becomes (0, 0) with that size; callers set the centre afterwards.
    void setSpinnerSize(cg::Size size);

    // Shows the spinner and starts it; observable as "isAnimating".
    void startAnimating() override;
    void stopAnimating() override;
    // Hiding stops the animation; showing does not start it.
    void setHidden(bool hidden) override;
    // The image view stops its animation when its highlighted state changes; the spinner keeps turning.
    void setHighlighted(bool highlighted);
    // Tinted with the accent colour when there is one.
    void setAnimationImages(std::vector<cg::Image> images) override;

    // The frame's shape in the colour, its alpha as coverage, at the frame's size in points (twice that on a
    // scale-2 screen).
    static cg::Image changeColorForImage(const cg::Image& image, const ui::Color& color);

protected:
    TWKFrameSpinnerView() = default;
    // What a new spinner is: its size, a turn a second over the frames, hidden.
    void setUpSpinner(std::vector<cg::Image> frames);
    // One library's frames, loaded once for the process.
    struct FrameCache {
        std::mutex mutex; // guards frames
        std::vector<cg::Image> frames;
    };
    // "spinner_1.png" to "spinner_24.png" as the lookup finds them, kept once all are found: a bundle that is
    // not there yet is looked for again next time.
    static const std::vector<cg::Image>& cachedFrames(FrameCache& cache,
                                                      const std::function<cg::Image(const std::string&)>& imageNamed);
    // "spinner_1.png" to "spinner_24.png".
    static std::vector<std::string> frameNames();

private:
    // The list tinted runs in reverse order, so each change of colour reverses the turn.
    void updateAccentColor(const std::vector<cg::Image>& images);

    std::optional<ui::Color> accentColor_;
    cg::Size spinnerSize_{kSize, kSize};
};
