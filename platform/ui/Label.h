/*
 * Declares a text view whose look is held in a few fields, from which both its fitting size and
 * its drawing are worked out. A new label is empty, black, left-aligned and limited to one line.
 */
#pragma once

#include "platform/graphics/Text.h"
#include "platform/ui/View.h"

#include <string>

namespace ui {

// Text drawn with the graphics library's text layout.
class Label : public View {
public:
    static std::shared_ptr<Label> create(const Rect& frame = {});
    const char* className() const override { return "Label"; }

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const cg::Font& font() const { return font_; }
    void setFont(cg::Font font);
    Color textColor() const { return textColor_; }
    void setTextColor(Color color);
    cg::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(cg::TextAlignment alignment);
    // 0 means as many lines as the text needs.
    long numberOfLines() const { return numberOfLines_; }
    // A negative count is stored as 0.
    void setNumberOfLines(long lines);

    Size sizeThatFits(Size size) const override;
    bool implementsDrawRect() const override { return true; }
    void drawRect(const Rect& rect) override;

protected:
    friend class View;
    // Being protected, this keeps outside code to create(), which also turns off user interaction.
    Label() = default;

private:
    // The width is ignored when the label has exactly one line.
    cg::TextStyle style(double wrapWidth) const;
    std::string text_;
    cg::Font font_ = cg::Font::systemFont(17);
    Color textColor_{0, 0, 0, 1};
    cg::TextAlignment alignment_ = cg::TextAlignment::Left;
    long numberOfLines_ = 1;
};

} // namespace ui
