#pragma once

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/kernel/ViewController.h"

#include <map>
#include <memory>
#include <string>
#include <variant>

// The keys of a modal transition's options; a missing key takes the transition controller's default.
extern const char* const kTransitionBackgroundColorKey; // colour, black
extern const char* const kTransitionBackgroundAlphaKey; // number, 0.5
extern const char* const kTransitionInitialOffsetXKey;  // number, -5
extern const char* const kTransitionInitialOffsetYKey;  // number, -5
extern const char* const kTransitionModalViewWidthKey;  // number, 512
extern const char* const kTransitionModalViewHeightKey; // number, 512
extern const char* const kTransitionDurationKey;        // number, 0.2 s

using VoruzaDeviceModalTransitionOption = std::variant<double, cg::Color>;
using VoruzaDeviceModalTransitionOptions = std::map<std::string, VoruzaDeviceModalTransitionOption>;

// The modal card's entrance: a backdrop over the container and the card held by constraints, fading in while it
// settles from its initial offset into the centre.
class VoruzaDeviceModalTransitionController : public ui::ViewControllerAnimatedTransitioning {
public:
    explicit VoruzaDeviceModalTransitionController(VoruzaDeviceModalTransitionOptions options = {})
        : options_(std::move(options))
    {
    }

    const VoruzaDeviceModalTransitionOptions& options() const { return options_; }
    void setOptions(VoruzaDeviceModalTransitionOptions options) { options_ = std::move(options); }
    // The number under the key, read as a float; the default when it is missing or no number.
    double getOption(const std::string& key, double defaultValue) const;
    cg::Color getOption(const std::string& key, const cg::Color& defaultValue) const;

    double transitionDuration(ui::ViewControllerContextTransitioning*) override;
    void animateTransition(ui::ViewControllerContextTransitioning& context) override;

private:
    VoruzaDeviceModalTransitionOptions options_;
};

// Hands out a new transition controller with its options for the presentation and the dismissal.
class VoruzaDeviceModalTransitioningDelegate : public ui::ViewControllerTransitioningDelegate {
public:
    const VoruzaDeviceModalTransitionOptions& transitionOptions() const { return transitionOptions_; }
    void setTransitionOptions(VoruzaDeviceModalTransitionOptions options) { transitionOptions_ = std::move(options); }

    std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
    animationControllerForPresentedController(ui::ViewController& presented, ui::ViewController& presenting,
                                              ui::ViewController& source) override;
    std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
    animationControllerForDismissedController(ui::ViewController& dismissed) override;

private:
    VoruzaDeviceModalTransitionOptions transitionOptions_;
};
