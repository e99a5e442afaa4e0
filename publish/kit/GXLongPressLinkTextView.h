#pragma once

#include "platform/foundation/text/LinkDetector.h"
#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/lists/TextView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ui {
class LongPressGestureRecognizer;
} // namespace ui

class GXLongPressLinkTextView;

class GXLongPressLinkTextViewDelegate {
public:
    virtual ~GXLongPressLinkTextViewDelegate() = default;
    // The link's URL and the pressed line segment of it, in the view's coordinates, not widened.
    virtual void textViewLongPressedOnLinkWithURL(GXLongPressLinkTextView& textView, const std::string& url,
                                                  ui::Rect frame) = 0;
};

// A read-only, selectable text view that finds the links in its text off the main thread, keeps the rectangle
// of every line segment of each, lights a whole link while a finger rests on it, and reports a long press on a
// link to its delegate. A touch counts as on a link within a widened target area round each segment.
class GXLongPressLinkTextView : public ui::TextView, public ui::GestureRecognizerDelegate {
public:
    static constexpr double kMinimumPressDuration = 0.5;
    // Rectangles as keys, in the order they were added (the first key wins a look-up).
    using LinkRects = std::vector<std::pair<ui::Rect, std::string>>;
    using LinkRelatedRects = std::vector<std::pair<ui::Rect, std::vector<ui::Rect>>>;

    static std::shared_ptr<GXLongPressLinkTextView> create();
    const char* className() const override { return "GXLongPressLinkTextView"; }

    std::shared_ptr<GXLongPressLinkTextViewDelegate> longPressDelegate() const { return delegate_.lock(); }
    void setLongPressDelegate(std::weak_ptr<GXLongPressLinkTextViewDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<ui::LongPressGestureRecognizer> longPressGestureRecognizer() const { return press_; }
    bool isLongPressed() const { return longPressed_; }
    const LinkRects& linkRects() const { return linkRects_; }
    const LinkRelatedRects& linkRelatedRects() const { return linkRelatedRects_; }
    const std::vector<std::shared_ptr<ui::View>>& currentHighlightViews() const { return highlights_; }
    const std::optional<std::string>& calculatedLinkPositionText() const { return calculatedText_; }

    // Starts a detection for the present text, when it differs from the one measured last.
    void calculateLinkTextRects();
    [[nodiscard]] std::vector<ui::Rect> textRectsForTextRange(cg::TextRange range) const;
    // Grown by ceil(2 L) left and right and ceil(1.33 L) above and below, L the font's line height.
    [[nodiscard]] ui::Rect targetRectFromTextRect(const ui::Rect& rect) const;
    [[nodiscard]] std::optional<ui::Rect> textRectContainingPoint(ui::Point point) const;
    [[nodiscard]] std::optional<ui::Rect> textRectWithTargetRectContainingPoint(ui::Point point) const;
    [[nodiscard]] std::optional<std::string> linkURLAtPoint(ui::Point point) const;
    void createHighlightViewAtFrame(const ui::Rect& frame);
    void removeAllHighlightViews();

    void layoutSubviews() override;
    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override;

    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&,
                                                                             ui::GestureRecognizer&) override
    {
        return true;
    }
    // The platform's own long presses wait for this view's to fail.
    bool gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(ui::GestureRecognizer&,
                                                                    ui::GestureRecognizer& other) override;
    // Only touches in some link's target area.
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, ui::Touch& touch) override;

protected:
    friend class ui::View;
    GXLongPressLinkTextView() = default;

private:
    void createLongPressGestureRecognizer();
    void longPress(ui::GestureRecognizer& recognizer);
    void linksDetected(std::uint64_t generation, const std::vector<ns::LinkMatch>& links);

    std::weak_ptr<GXLongPressLinkTextViewDelegate> delegate_;
    std::shared_ptr<ui::LongPressGestureRecognizer> press_;
    bool longPressed_ = false;
    LinkRects linkRects_;
    LinkRelatedRects linkRelatedRects_;
    std::vector<std::shared_ptr<ui::View>> highlights_;
    std::optional<std::string> calculatedText_;
    // Each detection carries the generation of the text it was started for; an older one's answer is dropped.
    std::uint64_t generation_ = 0;
};
