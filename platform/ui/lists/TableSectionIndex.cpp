/*
 * Shows a column of short titles and reports the position of the entry under a finger as it lands
 * and moves. Setting the titles builds a label for each and asks for layout. Label frames and hit
 * testing both derive from entryHeight(), so a touch finds the entry that is drawn beneath it. A
 * recognizer that begins on touch down feeds track(), which compares each index with last_ before
 * calling the callback.
 */
#include "platform/ui/lists/TableSectionIndex.h"

#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/GestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace ui {

// Takes a touch as soon as it lands, so the scroll view's pan around it never starts; every move reports.
class TableSectionIndex::Tracker : public GestureRecognizer {
public:
    const char* className() const override { return "TableSectionIndexTracker"; }
    static std::shared_ptr<Tracker> create() { return std::shared_ptr<Tracker>(new Tracker()); }

protected:
    void touchesBegan(const TouchSet&, Event*) override { setState(GestureRecognizerState::Began); }
    void touchesMoved(const TouchSet&, Event*) override { setState(GestureRecognizerState::Changed); }
    void touchesEnded(const TouchSet&, Event*) override { setState(GestureRecognizerState::Ended); }
    void touchesCancelled(const TouchSet&, Event*) override { setState(GestureRecognizerState::Cancelled); }
};

std::shared_ptr<TableSectionIndex> TableSectionIndex::create(Chosen chosen)
{
    auto index = make<TableSectionIndex>();
    index->chosen_ = std::move(chosen);
    index->setBackgroundColor(Color{0, 0, 0, 0});
    index->setOpaque(false);
    auto tracker = Tracker::create();
    // The index owns the tracker and the tracker holds this closure, so a strong pointer here
    // would be a cycle that keeps both alive.
    std::weak_ptr<TableSectionIndex> weak = index;
    tracker->addTarget(index.get(), "track", [weak](GestureRecognizer& g) {
        if (auto self = weak.lock()) {
            self->track(g);
        }
    });
    index->tracker_ = tracker;
    index->addGestureRecognizer(tracker);
    return index;
}

void TableSectionIndex::setTitles(std::vector<std::string> titles)
{
    // The table passes its titles again with each model read; equal ones keep their labels and
    // need no new layout.
    if (titles == titles_) {
        return;
    }
    titles_ = std::move(titles);
    for (auto& label : labels_) {
        label->removeFromSuperview();
    }
    labels_.clear();
    for (const auto& title : titles_) {
        auto label = Label::create();
        label->setText(title);
        label->setFont(cg::Font::boldSystemFont(11));
        label->setTextAlignment(cg::TextAlignment::Center);
        label->setTextColor(textColor_);
        label->setBackgroundColor(Color{0, 0, 0, 0});
        label->setUserInteractionEnabled(false);
        addSubview(label);
        labels_.push_back(std::move(label));
    }
    setNeedsLayout();
}

void TableSectionIndex::setTextColor(Color color)
{
    ownTextColor_ = color;
    textColor_ = color;
    for (auto& label : labels_) {
        label->setTextColor(color);
    }
}

void TableSectionIndex::tintColorDidChange()
{
    // Without a colour of its own the index follows the tint, dimming with it.
    if (ownTextColor_) {
        return;
    }
    textColor_ = tintColor();
    for (auto& label : labels_) {
        label->setTextColor(textColor_);
    }
}

double TableSectionIndex::entryHeight() const
{
    if (titles_.empty()) {
        return 0;
    }
    // Entries shrink when they do not fit: 26 titles want 390 points, so a view 260 tall gives
    // each 10.
    return std::min(kEntryHeight, bounds().height() / double(titles_.size()));
}

Rect TableSectionIndex::rectForIndex(long index) const
{
    const double h = entryHeight();
    // Centres the column: 26 entries of 15 in a height of 600 leave (600 - 390) / 2 = 105 points
    // above.
    const double top = (bounds().height() - h * double(titles_.size())) / 2;
    return {0, top + h * double(index), bounds().width(), h};
}

long TableSectionIndex::indexAtPoint(Point point) const
{
    const double h = entryHeight();
    if (h <= 0) {
        return -1;
    }
    const double top = (bounds().height() - h * double(titles_.size())) / 2;
    const long n = long(titles_.size());
    // Points above or below the column count as its first or last entry. With 26 entries of 15
    // starting at 105, y = 50 gives -4 and becomes 0, while y = 599 gives 32 and becomes 25.
    return std::clamp(long(std::floor((point.y - top) / h)), 0L, n - 1);
}

void TableSectionIndex::layoutSubviews()
{
    View::layoutSubviews();
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        labels_[i]->setFrame(rectForIndex(long(i)));
    }
}

void TableSectionIndex::track(GestureRecognizer& tracker)
{
    const auto state = tracker.state();
    if (state == GestureRecognizerState::Began) {
        // Forgetting the last entry lets a new touch report the same one again.
        last_ = -1;
    }
    if (state == GestureRecognizerState::Began || state == GestureRecognizerState::Changed) {
        const long index = indexAtPoint(tracker.locationInView(this));
        if (index >= 0 && index != last_) {
            last_ = index;
            if (chosen_) {
                chosen_(index);
            }
        }
    }
}

} // namespace ui
