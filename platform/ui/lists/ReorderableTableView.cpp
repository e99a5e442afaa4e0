/*
 * Lets a long press carry a table row to another place in its section. The press lifts a picture
 * of the row above the table, while the row itself stays in the table as a placeholder. As the
 * picture follows the finger, the placeholder swaps with its neighbours, and the delegate is told
 * of each step. Near the top or bottom edge a display link scrolls the table and replays the
 * finger's position. Dropping hands the lifted object back to the delegate and animates the
 * picture onto the row. A set picture_ marks a running drag, and most steps do nothing without it.
 */
#include "platform/ui/lists/ReorderableTableView.h"

#include "platform/ca/DisplayLink.h"
#include "platform/ca/Layer.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/lists/QVReorderableCollectionViewFlowLayout.h"

#include <algorithm>

namespace ui {

namespace {
constexpr double kLiftedAlpha = 0.9;
constexpr double kSettleSeconds = 0.2;

double middleOf(const Rect& r)
{
    return (r.minY() + r.maxY()) / 2;
}
} // namespace

std::shared_ptr<ReorderableTableView> ReorderableTableView::create(const Rect& frame, TableViewStyle style)
{
    auto table = make<ReorderableTableView>();
    table->setUpTable(frame, style);
    table->press_ = LongPressGestureRecognizer::create();
    table->press_->setMinimumPressDuration(kLiftSeconds);
    // Off until setCanReorder(true), so a new table doesn't react to long presses.
    table->press_->setEnabled(false);
    std::weak_ptr<ReorderableTableView> weak = table;
    table->press_->addTarget(table.get(), "handlePress:", [weak](GestureRecognizer& recognizer) {
        if (auto self = weak.lock())
            self->handlePress(static_cast<LongPressGestureRecognizer&>(recognizer));
    });
    table->addGestureRecognizer(table->press_);
    return table;
}

ReorderableTableView::~ReorderableTableView()
{
    if (edgeScroll_)
        edgeScroll_->invalidate();
}

void ReorderableTableView::setCanReorder(bool reorder)
{
    canReorder_ = reorder;
    press_->setEnabled(reorder);
}

void ReorderableTableView::cancelReordering()
{
    // The delegate gets no drop call: the lifted object is just released, and rows already moved
    // stay where they are. If the press is still down, its later events find no picture and do
    // nothing.
    stopEdgeScroll();
    if (!picture_)
        return;
    lifted_.reset();
    placeholder_.reset();
    picture_->removeFromSuperview();
    picture_.reset();
}

ReorderableTableViewDelegate* ReorderableTableView::reorderDelegate() const
{
    // Null when the table has no delegate or its delegate lacks the reorder interface; lift() then
    // refuses to start.
    return dynamic_cast<ReorderableTableViewDelegate*>(tableDelegate().get());
}

void ReorderableTableView::handlePress(LongPressGestureRecognizer& press)
{
    const Point finger = press.locationInView(this);
    switch (press.state()) {
    case GestureRecognizerState::Began:
        lift(finger);
        break;
    case GestureRecognizerState::Changed:
        follow(finger);
        break;
    case GestureRecognizerState::Ended:
    // A cancelled press drops the row where the placeholder stands; it doesn't return to its
    // starting place.
    case GestureRecognizerState::Cancelled:
        drop();
        break;
    default:
        break;
    }
}

void ReorderableTableView::lift(Point finger)
{
    auto* delegate = reorderDelegate();
    const auto path = indexPathForRowAtPoint(finger);
    auto cell = path ? cellForRowAtIndexPath(*path) : nullptr;
    if (!delegate || !cell)
        return;
    auto self = std::static_pointer_cast<ReorderableTableView>(shared_from_this());
    // The picture is taken first, while the cell still shows its content. The delegate then gives
    // up the object, and the row is reloaded with placeholder_ already set.
    picture_ = ImageView::create(QVReorderableCell::rasterizedImageOfView(*cell));
    picture_->setFrame(rectForRowAtIndexPath(*path));
    picture_->setAlpha(kLiftedAlpha);
    // A clear row lifts with the table's own background behind it.
    picture_->setBackgroundColor(backgroundColor().value_or(Color{1, 1, 1, 1}));
    // Lifted above the rows: a soft shadow under the row's picture.
    cg::Path outline;
    outline.addRect(picture_->bounds());
    picture_->layer()->setShadowPath(outline);
    picture_->layer()->setShadowColor({0, 0, 0, 1});
    picture_->layer()->setShadowOpacity(0.35);
    picture_->layer()->setShadowRadius(6);
    picture_->layer()->setShadowOffset({0, 3});
    // How far below the picture's centre the finger took hold, so the picture doesn't jump to it.
    // A finger at 130 on a row centred at 122 gives 8; when the finger reaches 200, the centre
    // goes to 192.
    grip_ = finger.y - picture_->center().y;
    lifted_ = delegate->tableViewLiftRowAtIndexPath(*this, *path);
    placeholder_ = path;
    reloadRowsAtIndexPaths({*path}, TableViewRowAnimation::None);
    addSubview(picture_);
    follow(finger);
}

void ReorderableTableView::follow(Point finger)
{
    if (!picture_)
        return;
    const Point offset = contentOffset();
    // The finger comes in content coordinates. Its place in the visible frame is kept for the edge
    // test and for scrollFrame(), which needs it when the content moves under a still finger.
    fingerInFrame_ = {finger.x - offset.x, finger.y - offset.y};
    // Up and down only, and never past the rows.
    const double half = picture_->bounds().height() / 2;
    const Rect rows = rectForSection(placeholder_->section);
    const double lowest = rows.minY() + half;
    // For a section from 100 to 500 and a picture 44 high, the centre stays between 122 and 478.
    // The max() covers a section shorter than the picture, because std::clamp requires its low
    // bound not to exceed its high one.
    const double highest = std::max(lowest, rows.maxY() - half);
    picture_->setCenter({picture_->center().x, std::clamp(finger.y - grip_, lowest, highest)});
    bringSubviewToFront(picture_.get());
    movePlaceholderToPicture();

    const Edge edge = edgeAt(fingerInFrame_);
    if (edge == Edge::None) {
        stopEdgeScroll();
    } else if (!edgeScroll_) {
        // One link serves the whole stay at the edges; if the finger goes from one edge zone to
        // the other, only the direction changes.
        edge_ = edge;
        edgeScroll_ = ca::DisplayLink::create(ns::Selector::weak(
            std::static_pointer_cast<ReorderableTableView>(shared_from_this()), &ReorderableTableView::scrollFrame));
        edgeScroll_->addToRunLoop(ns::RunLoop::main(), ns::RunLoopMode::Common);
    } else {
        edge_ = edge;
    }
}

void ReorderableTableView::movePlaceholderToPicture()
{
    auto* delegate = reorderDelegate();
    if (!delegate || !placeholder_)
        return;
    const double centre = picture_->center().y;
    const long section = placeholder_->section;
    const long rows = numberOfRowsInSection(section);
    // Moves one row per pass until the picture's centre lies between the middles of the
    // neighbouring rows, so a fast drag reports every step. With rows 44 high from 0 and the
    // placeholder at row 2, a centre of 155 passes row 3's middle at 154 and moves it there. Row
    // 4's middle at 198 isn't reached, so the next pass ends the loop.
    for (;;) {
        const long row = placeholder_->row();
        long to = row;
        if (row + 1 < rows &&
            centre >= middleOf(rectForRowAtIndexPath(ns::IndexPath::indexPathForRow(row + 1, section))))
            to = row + 1;
        else if (row > 0 && centre <= middleOf(rectForRowAtIndexPath(ns::IndexPath::indexPathForRow(row - 1, section))))
            to = row - 1;
        if (to == row)
            return;
        const auto from = *placeholder_;
        const auto target = ns::IndexPath::indexPathForRow(to, section);
        // The delegate reorders its data before the table moves the row, so the two agree when the
        // table next asks for rows.
        delegate->tableViewMoveRowAtIndexPath(*this, from, target);
        placeholder_ = target;
        moveRowAtIndexPath(from, target);
    }
}

ReorderableTableView::Edge ReorderableTableView::edgeAt(Point finger) const
{
    // Takes the point in the visible frame, not in the content. A finger beyond the table's top or
    // bottom still counts as being at that edge.
    if (finger.y < kEdgeZone)
        return Edge::Top;
    if (finger.y > bounds().height() - kEdgeZone)
        return Edge::Bottom;
    return Edge::None;
}

void ReorderableTableView::scrollFrame()
{
    if (!picture_ || edge_ == Edge::None) {
        stopEdgeScroll();
        return;
    }
    const Point offset = contentOffset();
    const double y = edge_ == Edge::Top ? std::max(minimumContentOffset().y, offset.y - kEdgeScrollStep)
                                        : std::min(maximumContentOffset().y, offset.y + kEdgeScrollStep);
    if (y == offset.y)
        return; // at the end: the finger may still move away
    setContentOffset({offset.x, y});
    // The finger stays where it is on the screen, so over the content it moved with the scroll.
    follow({fingerInFrame_.x + offset.x, fingerInFrame_.y + y});
}

void ReorderableTableView::stopEdgeScroll()
{
    edge_ = Edge::None;
    if (edgeScroll_) {
        edgeScroll_->invalidate();
        edgeScroll_.reset();
    }
}

void ReorderableTableView::drop()
{
    stopEdgeScroll();
    // Also reached when the press lifted nothing or the drag was cancelled earlier.
    if (!picture_ || !placeholder_)
        return;
    const auto path = *placeholder_;
    // The drag's state is moved into locals and cleared before the delegate call and the reload,
    // so both run with no drag in progress. The path is copied first because placeholder_ is reset
    // here.
    auto object = std::move(lifted_);
    lifted_.reset();
    placeholder_.reset();
    auto picture = std::move(picture_);
    if (auto* delegate = reorderDelegate())
        delegate->tableViewDropObjectAtIndexPath(*this, std::move(object), path);
    reloadRowsAtIndexPaths({path}, TableViewRowAnimation::None);
    // The picture settles on the row it was dropped on, over the row that shows it again.
    bringSubviewToFront(picture.get());
    const Rect target = rectForRowAtIndexPath(path);
    // The completion waits on the picture's own layer, so it holds the picture weakly: a table that goes before
    // the settling ends takes the picture with it.
    View::animateWithDuration(
        kSettleSeconds, [picture, target] { picture->setFrame(target); },
        [weakPicture = std::weak_ptr(picture)](bool) {
            if (const auto view = weakPicture.lock())
                view->removeFromSuperview();
        });
}

void ReorderableTableView::contentOffsetDidChange()
{
    TableView::contentOffsetDidChange();
    // Rows that came into view go on top, and the section headers; the picture stays above them.
    if (picture_)
        bringSubviewToFront(picture_.get());
}

void ReorderableTableView::layoutSubviews()
{
    TableView::layoutSubviews();
    // Layout may put cells above the picture, so it is raised again after each pass.
    if (picture_)
        bringSubviewToFront(picture_.get());
}

} // namespace ui
