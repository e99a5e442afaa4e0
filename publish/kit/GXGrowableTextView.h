#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "publish/kit/GXTextView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Posted, with the view as the object, each time a growable text view has taken a new height.
extern const char* const GXTextViewDidResizeNotification;

// A placeholder text view that, while shouldAutoResize is on, grows and shrinks with its own text up to 130
// points (180 on a pad), then keeps its height and scrolls to the caret. Never under 32 points high.
class GXGrowableTextView : public GXPlaceholderTextView {
public:
    static constexpr double kMinimumHeight = 32;
    static constexpr double kPhoneLimit = 130;
    static constexpr double kPadLimit = 180;
    static std::shared_ptr<GXGrowableTextView> create(const ui::Rect& frame = {});
    const char* className() const override { return "GXGrowableTextView"; }

    bool shouldAutoResize() const { return shouldAutoResize_; }
    void setShouldAutoResize(bool resize) { shouldAutoResize_ = resize; }

    // The growth rule for a begin-editing or change notice of this view, then a redraw.
    void textViewDidChange(const ns::Notification& notification);
    // The height a fresh text view with the default insets takes for the text in the width.
    [[nodiscard]] virtual double textViewHeightForAttributedText(const cg::AttributedString& text, double width) const;

    void setFrame(const ui::Rect& frame) override;
    // Leaves a caret at the start of the selection.
    bool resignFirstResponder() override;
    // Paste always; select and select all at a caret; copy and cut over a selection.
    bool canPerformAction(ui::EditAction action) const override;
    // Without a font no placeholder is drawn.
    void drawRect(const ui::Rect& rect) override;

protected:
    friend class ui::View;
    GXGrowableTextView() = default;
    void setUpGrowableView();

private:
    bool shouldAutoResize_ = false;
    std::vector<ns::Connection> notices_;
};
