#pragma once

#include "platform/ui/kernel/View.h"

#include <memory>

class MYRActivityIndicatorView;

// A full-screen busy sign: a light backdrop with a spinner in the middle. Hidden until shown.
class ProgressIndicator : public ui::View {
public:
    static std::shared_ptr<ProgressIndicator> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "ProgressIndicator"; }

    // Adds itself to the parent, shows itself and starts the spinner.
    void show(const std::shared_ptr<ui::View>& parent);
    // Stops the spinner, hides itself and leaves its parent.
    void hide();
    void layoutSubviews() override;

    const std::shared_ptr<ui::View>& backdrop() const { return backdrop_; }
    const std::shared_ptr<MYRActivityIndicatorView>& spinner() const { return spinner_; }

protected:
    friend class ui::View;
    ProgressIndicator() = default;

private:
    std::shared_ptr<ui::View> backdrop_;
    std::shared_ptr<MYRActivityIndicatorView> spinner_;
};
