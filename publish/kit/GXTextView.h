#pragma once

#include "platform/foundation/Connection.h"
#include "platform/ui/lists/TextView.h"

#include <memory>
#include <optional>
#include <string>

// What the kit's text views keep of their placeholder, and how they draw it over an empty text.
struct GXPlaceholder {
    std::optional<std::string> text;
    cg::Color color{0.7, 0.7, 0.7, 1};
    ui::Point offset{8, 8};
    // Over the dirty rectangle, inside the content inset; the offset's x only where the inset's left is 0.
    enum class WithoutFont { TakeSystemFont, DrawNothing };
    void draw(ui::TextView& view, const ui::Rect& dirty, WithoutFont withoutFont) const;
};

// A text view that draws a grey placeholder while its text is empty.
class GXTextView : public ui::TextView {
public:
    static std::shared_ptr<GXTextView> create(const ui::Rect& frame = {});
    const char* className() const override { return "GXTextView"; }

    const std::optional<std::string>& placeholder() const { return placeholder_.text; }
    // Redraws only for a different text.
    void setPlaceholder(std::optional<std::string> placeholder);
    cg::Color placeholderTextColor() const { return placeholder_.color; }
    void setPlaceholderTextColor(cg::Color color);
    ui::Point placeholderOffset() const { return placeholder_.offset; }
    void setPlaceholderOffset(ui::Point offset);

    // Without a font the view takes the 14-point system font first, for its text too.
    void drawRect(const ui::Rect& rect) override;

protected:
    friend class ui::View;
    GXTextView() = default;
    void setUpPlaceholderView();

private:
    GXPlaceholder placeholder_;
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
