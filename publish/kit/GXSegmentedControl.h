#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/View.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A title that makes a disabled segment that cannot be chosen.
extern const char* const kGXScrollingSegmentedControlSectionSeparator;

// What a segmented control's delegate answers: messages by name, each registered with what it does. A tap on a
// segment sends its message's name; a name nobody registered is ignored.
class GXSegmentedControlDelegate {
public:
    virtual ~GXSegmentedControlDelegate() = default;
    void registerSegmentMessage(const std::string& name, std::function<void()> call)
    {
        messages_[name] = std::move(call);
    }
    [[nodiscard]] bool respondsToSegmentMessage(const std::string& name) const { return messages_.count(name) > 0; }
    void sendSegmentMessage(const std::string& name)
    {
        if (auto it = messages_.find(name); it != messages_.end() && it->second) {
            it->second();
        }
    }

private:
    std::map<std::string, std::function<void()>> messages_;
};

// A segment's button: it keeps where its tracked touch is and was, in its own coordinates, so that a strip in
// a scroll view can follow a drag on it.
class GXSegmentButton : public ui::Button {
public:
    static std::shared_ptr<GXSegmentButton> create();
    const char* className() const override { return "GXSegmentButton"; }
    ui::Point touchLocation() const { return location_; }
    ui::Point previousTouchLocation() const { return previous_; }
    bool continueTrackingWithTouch(ui::Touch& touch, ui::Event* event) override;

protected:
    friend class ui::View;
    GXSegmentButton() = default;

private:
    ui::Point location_;
    ui::Point previous_;
};

// A row of text buttons at their natural widths, 20 points apart (50 on a pad), exactly one selected, with a
// 2-point line under the selected one that springs to the next. A tap selects a segment and sends the message
// named at its index to the delegate. Only the height of the given frame is used; the strip starts at (0, 0).
class GXSegmentedControl : public ui::View {
public:
    static constexpr double kIndicatorHeight = 2;
    static constexpr double kLineSeconds = 0.3;
    static std::shared_ptr<GXSegmentedControl> create(const ui::Rect& frame, const std::vector<std::string>& titles,
                                                      std::weak_ptr<GXSegmentedControlDelegate> delegate,
                                                      std::vector<std::string> selectorStrings);
    static std::shared_ptr<GXSegmentedControl> create(const ui::Rect& frame, const std::vector<std::string>& titles,
                                                      const cg::Font& segmentFont,
                                                      std::weak_ptr<GXSegmentedControlDelegate> delegate,
                                                      std::vector<std::string> selectorStrings);
    ~GXSegmentedControl() override;
    const char* className() const override { return "GXSegmentedControl"; }
    static cg::Font defaultSegmentFont() { return cg::Font::systemFont(13); }
    static double segmentGap();

    const std::vector<std::shared_ptr<GXSegmentButton>>& buttons() const { return buttons_; }
    const std::vector<std::string>& selectorStrings() const { return selectorStrings_; }
    // Observable ("selectedIndex").
    std::size_t selectedIndex() const { return selectedIndex_; }
    // Below the number of buttons; tells the delegate nothing.
    void setSelectedIndex(std::size_t index);
    const std::shared_ptr<GXSegmentButton>& lastSelectedButton() const { return lastSelected_; }
    const std::shared_ptr<ui::View>& selectedIndicatorView() const { return indicator_; }
    std::shared_ptr<GXSegmentedControlDelegate> segmentedControlDelegate() const { return delegate_.lock(); }
    void setSegmentedControlDelegate(std::weak_ptr<GXSegmentedControlDelegate> d) { delegate_ = std::move(d); }

    void setButtonTitleColor(cg::Color color, unsigned long state);
    // Widths and places stay as they were.
    void setButtonTitleFont(const cg::Font& font);
    void dimAllButtonsExcept(const ui::Button* button);
    void touchUpInsideAction(GXSegmentButton& button);
    // The highlighted and selected titles and the line take the tint; the normal and disabled titles keep theirs.
    void tintColorDidChange() override;

protected:
    friend class ui::View;
    GXSegmentedControl() = default;

private:
    void build(double height, const std::vector<std::string>& titles, const cg::Font& font);
    void buttonSelectionChanged(GXSegmentButton& button);

    std::vector<std::shared_ptr<GXSegmentButton>> buttons_;
    std::vector<std::string> selectorStrings_;
    std::size_t selectedIndex_ = 0;
    std::shared_ptr<GXSegmentButton> lastSelected_;
    std::shared_ptr<ui::View> indicator_;
    std::weak_ptr<GXSegmentedControlDelegate> delegate_;
    std::vector<ns::Connection> selectionWatch_;
    bool dimming_ = false; // set while the control deselects the others itself
};
