#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/View.h"

#include <optional>
#include <string>

namespace ui {

using LineBreakMode = cg::LineBreakMode;

// Text laid out as the platform's label does: centred vertically, truncated at the tail by default, as many
// lines as `numberOfLines` allows (0: as many as fit) with the last one cut, and on one line optionally shrunk
// to its width, never below the minimum scale.
class Label : public View {
public:
    static std::shared_ptr<Label> create(const Rect& frame = {});
    const char* className() const override { return "Label"; }

    // The plain text; the attributed text's when that was set.
    const std::string& text() const { return attributedText_ ? attributedText_->string() : text_; }
    // One run of the label's font, colour and alignment.
    void setText(std::string text);
    const std::optional<cg::AttributedString>& attributedText() const { return attributedText_; }
    void setAttributedText(std::optional<cg::AttributedString> text);
    const cg::Font& font() const { return font_; }
    void setFont(cg::Font font);
    Color textColor() const { return textColor_; }
    void setTextColor(Color color);
    cg::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(cg::TextAlignment alignment);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode);
    // 0 means as many lines as the text needs.
    long numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(long lines);
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    double minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(double factor);
    // The scale the text is drawn at now (1 unless shrunk to fit).
    double fontScaleForWidth(double width) const;

    // The text drawn once more under itself, moved by the offset, in the shadow colour; none without a colour.
    std::optional<Color> shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<Color> color);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size offset);

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override { return sizeThatFits({0, 0}); }
    bool implementsDrawRect() const override { return true; }
    void drawRect(const Rect& rect) override;

protected:
    friend class View;
    Label() = default;

private:
    // What is drawn, at a font scale.
    cg::AttributedString shownText(double scale) const;
    // The rectangle the text takes in a width, lines limited by numberOfLines and `height` (0: none).
    Size textSize(const cg::AttributedString& text, double width, double height) const;
    std::string text_;
    std::optional<cg::AttributedString> attributedText_;
    cg::Font font_ = cg::Font::systemFont(17);
    Color textColor_{0, 0, 0, 1};
    cg::TextAlignment alignment_ = cg::TextAlignment::Left;
    LineBreakMode lineBreakMode_ = LineBreakMode::ByTruncatingTail;
    long numberOfLines_ = 1;
    bool adjustsFontSize_ = false;
    double minimumScaleFactor_ = 0;
    std::optional<Color> shadowColor_;
    Size shadowOffset_{0, -1};
};

} // namespace ui
