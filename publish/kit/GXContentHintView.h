#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/ui/kernel/View.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
class TextView;
class TextViewDelegate;
} // namespace ui

enum class GXContentHintViewStyle { System = 0, Kit = 1 };

// What a hint shows: a picture over a title, a body and a link; each left out while empty, the link unless
// it has both its text and its URL.
struct GXContentHintViewConfiguration {
    cg::Image image;
    std::optional<std::string> title;
    std::optional<std::string> body;
    std::optional<std::string> linkText;
    std::optional<std::string> linkURL;
    GXContentHintViewStyle style = GXContentHintViewStyle::System;
};

// A centred column of a picture and the composed text of a loading, empty or error state.
class GXContentHintView : public ui::View {
public:
    static constexpr double kImageGap = 24;
    static std::shared_ptr<GXContentHintView> create(const ui::Rect& frame = {});
    const char* className() const override { return "GXContentHintView"; }

    std::shared_ptr<ui::TextViewDelegate> delegate() const { return delegate_.lock(); }
    // Passed on to the text view, which asks it about a tapped link.
    void setDelegate(std::weak_ptr<ui::TextViewDelegate> delegate);
    const std::shared_ptr<GXContentHintViewConfiguration>& hintConfiguration() const { return configuration_; }
    void setHintConfiguration(std::shared_ptr<GXContentHintViewConfiguration> configuration);
    std::shared_ptr<ui::ImageView> imageView();
    std::shared_ptr<ui::TextView> textView();

    // The text: title, then body after "\n\n", then the link after "\n\n\n", centred, each part in its font and
    // colour; the link's attributes go on the first place its text appears, in any case.
    [[nodiscard]] static cg::AttributedString
    attributedTextForConfiguration(const GXContentHintViewConfiguration& configuration);
    // The picture (and its gap) over the text measured at the full width.
    ui::Size sizeThatFits(ui::Size size) const override;
    void layoutSubviews() override;

protected:
    friend class ui::View;
    GXContentHintView() = default;

private:
    double imageHeightFor(double width) const;
    static double sideMargin(double width);

    std::weak_ptr<ui::TextViewDelegate> delegate_;
    std::shared_ptr<GXContentHintViewConfiguration> configuration_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::TextView> textView_;
};
