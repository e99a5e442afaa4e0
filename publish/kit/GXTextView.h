#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/lists/TextView.h"

#include <memory>
#include <optional>
#include <string>

// The placeholder the kit's text views draw while their text is empty, in white 0.7 at (8, 8) unless set:
// over the dirty rectangle, inside the content inset, the offset's x only where the inset's left is 0.
class GXPlaceholderTextView : public ui::TextView {
public:
    const std::optional<std::string>& placeholder() const { return placeholder_; }
    // Redraws only for a different text.
    void setPlaceholder(std::optional<std::string> placeholder);
    cg::Color placeholderTextColor() const { return color_; }
    void setPlaceholderTextColor(cg::Color color);
    ui::Point placeholderOffset() const { return offset_; }
    void setPlaceholderOffset(ui::Point offset);

protected:
    GXPlaceholderTextView() = default;
    enum class WithoutFont { TakeSystemFont, DrawNothing };
    void drawPlaceholder(const ui::Rect& dirty, WithoutFont withoutFont);

private:
    std::optional<std::string> placeholder_;
    cg::Color color_{0.7, 0.7, 0.7, 1};
    ui::Point offset_{8, 8};
};

// A text view that draws a grey placeholder while its text is empty.
class GXTextView : public GXPlaceholderTextView {
public:
    static std::shared_ptr<GXTextView> create(const ui::Rect& frame = {});
    const char* className() const override { return "GXTextView"; }

    // Without a font the view takes the 14-point system font first, for its text too.
    void drawRect(const ui::Rect& rect) override;

protected:
    friend class ui::View;
    GXTextView() = default;
    void setUpPlaceholderView();

private:
    ns::Connection changes_;
};

// A text view that never takes the focus: no keyboard, no selection, no loupe.
class GXNoMagnifyTextView : public ui::TextView {
public:
    static std::shared_ptr<GXNoMagnifyTextView> create(const ui::Rect& frame = {});
    const char* className() const override { return "GXNoMagnifyTextView"; }
    bool canBecomeFirstResponder() const override { return false; }

protected:
    friend class ui::View;
    GXNoMagnifyTextView() = default;
};
