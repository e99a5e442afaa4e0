#pragma once

#include "platform/ui/kernel/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class GestureRecognizer;
class Label;

// The letters a table shows down its right edge. A touch on it, and each new entry a drag moves over, tells
// the table the entry's position; the touch is the index's own, so the table does not scroll under it.
class TableSectionIndex : public View {
public:
    static constexpr double kWidth = 16;
    static constexpr double kEntryHeight = 15;
    using Chosen = std::function<void(long index)>;
    static std::shared_ptr<TableSectionIndex> create(Chosen chosen);
    const char* className() const override { return "TableSectionIndex"; }

    const std::vector<std::string>& titles() const { return titles_; }
    void setTitles(std::vector<std::string> titles);
    Color textColor() const { return textColor_; }
    void setTextColor(Color color);
    // The entry under a point of this view, or -1 without entries.
    [[nodiscard]] long indexAtPoint(Point point) const;
    // The entry's frame in this view.
    [[nodiscard]] Rect rectForIndex(long index) const;
    void layoutSubviews() override;
    void tintColorDidChange() override;

protected:
    friend class View;
    TableSectionIndex() = default;

private:
    class Tracker;
    void track(GestureRecognizer& tracker);
    double entryHeight() const;

    Chosen chosen_;
    std::vector<std::string> titles_;
    std::vector<std::shared_ptr<Label>> labels_;
    std::shared_ptr<GestureRecognizer> tracker_;
    std::optional<Color> ownTextColor_;
    Color textColor_{0, 122.0 / 255, 1, 1};
    long last_ = -1;
};

} // namespace ui
