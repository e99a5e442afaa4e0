#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/ui/lists/ScrollView.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

class TextView;

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    // Asked when a link is tapped; yes lets the application open it. A delegate that does not answer lets it.
    virtual bool textViewShouldInteractWithURL(TextView&, const std::string& /*url*/, cg::TextRange /*range*/)
    {
        return true;
    }
};

// Attributed text in a scroll view, wrapped in its width inside the container inset and the line padding.
// This is the read-only form: a tap on a run with a link asks the delegate, then opens the link through the
// application's URL opener.
class TextView : public ScrollView {
public:
    static constexpr double kLinePadding = 5;
    static std::shared_ptr<TextView> create(const Rect& frame = {});
    const char* className() const override { return "TextView"; }

    const cg::AttributedString& attributedText() const { return text_; }
    void setAttributedText(cg::AttributedString text);
    const std::string& text() const { return text_.string(); }
    void setText(const std::string& text);

    std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }

    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable) { selectable_ = selectable; }
    const EdgeInsets& textContainerInset() const { return inset_; }
    void setTextContainerInset(const EdgeInsets& inset);

    // The text's height in the given width (less the inset and padding), plus the inset; the width is kept.
    Size sizeThatFits(Size size) const override;
    // The link under a point of the view, if any, and its range.
    std::optional<std::string> linkAtPoint(Point point, cg::TextRange* range = nullptr) const;

    void setFrame(const Rect& frame) override;
    bool implementsDrawRect() const override { return true; }
    void drawRect(const Rect& rect) override;

protected:
    friend class View;
    TextView() = default;

private:
    void tapped(Point point);
    double textWidth(double width) const;

    cg::AttributedString text_;
    std::weak_ptr<TextViewDelegate> delegate_;
    bool editable_ = true;
    bool selectable_ = true;
    EdgeInsets inset_{8, 0, 8, 0};
};

} // namespace ui
