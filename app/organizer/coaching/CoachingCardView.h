#pragma once

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/kernel/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ns {
class Selector;
}
namespace ui {
class Button;
class Label;
} // namespace ui

// What the three coaching cards share: the 600 x 680 white card, the heading under the card's own top part,
// the description, the divider and the continue button along the bottom. A card adds its top part first,
// then the rest in this order.
class CoachingCardView : public ui::View {
public:
    static constexpr double kWidth = 600;
    static constexpr double kHeight = 680;

    void setOnContinue(std::function<void()> onContinue) { onContinue_ = std::move(onContinue); }
    const std::function<void()>& onContinue() const { return onContinue_; }

    const std::shared_ptr<ui::Label>& headingLabel() const { return headingLabel_; }
    const std::shared_ptr<ui::Label>& descriptionLabel() const { return descriptionLabel_; }
    const std::shared_ptr<ui::View>& divider() const { return divider_; }
    const std::shared_ptr<ui::Button>& continueButton() const { return continueButton_; }

protected:
    CoachingCardView() = default;

    void applyLook();
    // x of an element of that width centred on the card.
    static double centred(double width);
    static cg::Image named(const std::string& name);
    // Without a colour the label's own text colour applies.
    void addHeading(const std::string& text, std::optional<cg::Color> colour, double y);
    void addDescription(const std::string& text);
    void addDivider();
    void addContinueButton(const std::string& title, ns::Selector action);
    // The root view closes the card; its completion runs the continuation. No flag is set here.
    void hideOverlay(bool animated);

private:
    std::shared_ptr<ui::Label> headingLabel_;
    std::shared_ptr<ui::Label> descriptionLabel_;
    std::shared_ptr<ui::View> divider_;
    std::shared_ptr<ui::Button> continueButton_;
    std::function<void()> onContinue_;
};
