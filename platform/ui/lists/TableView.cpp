/*
 * Shows rows in sections while keeping cells only for those on screen. readModel() asks the data
 * source and delegate for counts and heights and stores them as tops; geometry, hit testing and
 * layout work from that copy, and several setters clear modelRead_ so that ensureModel() reads
 * afresh. updateVisibleViews() compares the bounds with the copy, sends departed cells through
 * hideCell() to the pool and gets new ones from makeCell(). Reported data changes pass through
 * record() to runUpdates(), which carries selection and cells from old paths to new. Touches,
 * swipes and reordering turn fingers into index paths with the same geometry.
 */
#include "platform/ui/lists/TableView.h"

#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/kernel/Nib.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/lists/TableSectionIndex.h"

#include <algorithm>
#include <chrono>

namespace ui {

namespace {

constexpr double kTableViewUpdateSeconds = 0.3;
const Color kHeaderGray{0.97, 0.97, 0.97, 1};

std::shared_ptr<TableViewCell> cellFromNib(const std::shared_ptr<Nib>& nib)
{
    if (auto cell = nib->instantiateFirstOf<TableViewCell>(nullptr)) {
        return cell;
    }
    throw ns::InternalInconsistencyException("the nib '" + nib->name() + "' holds no table view cell");
}

// Where a row goes as it leaves (or comes from as it arrives) with the animation.
Rect movedFor(TableViewRowAnimation animation, const Rect& f)
{
    switch (animation) {
    case TableViewRowAnimation::Top:
        // One row height up: a row of height 44 at y = 88 goes to y = 44, over the place of its
        // neighbour.
        return {f.minX(), f.minY() - f.height(), f.width(), f.height()};
    case TableViewRowAnimation::Bottom:
        return {f.minX(), f.minY() + f.height(), f.width(), f.height()};
    case TableViewRowAnimation::Left:
        return {f.minX() - f.width(), f.minY(), f.width(), f.height()};
    case TableViewRowAnimation::Right:
        return {f.minX() + f.width(), f.minY(), f.width(), f.height()};
    default:
        // Other animations keep the row in place, so the change of alpha in runUpdates() is all
        // that shows.
        return f;
    }
}

} // namespace

std::shared_ptr<TableView> TableView::create(const Rect& frame, TableViewStyle style)
{
    auto view = make<TableView>();
    view->setUpTable(frame, style);
    return view;
}

// The table's say on a swipe to delete: a drag to the left, mostly sideways, from a row that may be deleted.
class TableView::SwipeGate : public GestureRecognizerDelegate {
public:
    explicit SwipeGate(TableView& table) : table_(table) {}
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override
    {
        return table_.maySwipeToDelete(recognizer);
    }

private:
    TableView& table_;
};

void TableView::setUpTable(const Rect& frame, TableViewStyle style)
{
    style_ = style;
    setUp();
    setFrame(frame);
    setAlwaysBounceVertical(true);
    setBackgroundColor(Color{1, 1, 1, 1});
    auto swipe = PanGestureRecognizer::create();
    swipe->setMaximumNumberOfTouches(1);
    swipe->addTarget(this, "handleSwipeToDelete", [this](GestureRecognizer& g) { handleSwipeToDelete(g); });
    swipeGate_ = std::make_shared<SwipeGate>(*this);
    swipe->setDelegate(swipeGate_);
    swipeToDelete_ = swipe;
    addGestureRecognizer(swipeToDelete_);
}

bool TableView::maySwipeToDelete(const GestureRecognizer& recognizer) const
{
    const auto* swipe = dynamic_cast<const PanGestureRecognizer*>(&recognizer);
    // A table in editing mode, or one with a row lifted for reordering, gives these drags no
    // chance to begin.
    if (!swipe || editing_ || lifted_) {
        return false;
    }
    const Point moved = swipe->translationInView(this);
    // Translation is negative to the left. A move of (-30, 4) passes; (-10, 12) is mostly vertical
    // and is left to scrolling.
    if (moved.x >= 0 || std::abs(moved.x) <= std::abs(moved.y)) {
        return false;
    }
    const Point now = swipe->locationInView(this);
    // The row is the one where the finger landed, not where it is now: at (200, 130) after moving
    // (-30, 4) it started at (230, 126).
    auto path = indexPathForRowAtPoint({now.x - moved.x, now.y - moved.y});
    auto source = dataSource();
    // The data source and the delegate take the table as theirs to change; asking changes nothing here.
    auto& table = const_cast<TableView&>(*this);
    if (!path || !source || !source->implementsCommitEditingStyle() ||
        !source->tableViewCanEditRowAtIndexPath(table, *path)) {
        return false;
    }
    auto d = tableDelegate();
    // Without a delegate, being editable is enough; with one, the row's editing style must be
    // Delete as well.
    return !d || d->tableViewEditingStyleForRowAtIndexPath(table, *path) == TableViewCellEditingStyle::Delete;
}

void TableView::handleSwipeToDelete(GestureRecognizer& recognizer)
{
    auto& swipe = static_cast<PanGestureRecognizer&>(recognizer);
    // Nothing follows the finger during the drag; the outcome is decided once, on release, and a
    // cancelled swipe changes nothing.
    if (swipe.state() != GestureRecognizerState::Ended) {
        return;
    }
    const Point moved = swipe.translationInView(this);
    const Point now = swipe.locationInView(this);
    // A button already shown on another row goes away first, even if this swipe turns out too
    // short, so swiped_ names one row at most.
    hideDeleteConfirmation();
    auto path = indexPathForRowAtPoint({now.x - moved.x, now.y - moved.y});
    if (!path || moved.x > -kSwipeToDeleteDistance) {
        return;
    }
    if (auto cell = cellForRowAtIndexPath(*path)) {
        cell->setHighlighted(false, false);
        cell->setDeleteConfirmationShown(true);
        swiped_ = path;
    }
}

void TableView::hideDeleteConfirmation()
{
    // swiped_ is emptied before the cell is touched, so a second call finds nothing to do. The row
    // may have no cell on screen, in which case clearing the path is enough.
    if (auto path = std::exchange(swiped_, std::nullopt)) {
        if (auto cell = cellForRowAtIndexPath(*path)) {
            cell->setDeleteConfirmationShown(false);
        }
    }
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> source)
{
    dataSource_ = std::move(source);
    // The stored counts and heights came from the old source. Clearing the flag puts off the new
    // read until layout or a geometry query needs it, so several setters in a row cost a single
    // read.
    modelRead_ = false;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate)
{
    // The table's own pointer gives the table-specific calls, while the scroll view keeps the same
    // object under its base type. Both are weak. The model is read again because heights may come
    // from the delegate.
    delegate_ = delegate;
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    modelRead_ = false;
    setNeedsLayout();
}

void TableView::setRowHeight(double height)
{
    rowHeight_ = height;
    modelRead_ = false;
    setNeedsLayout();
}

void TableView::setSectionHeaderHeight(double height)
{
    headerHeight_ = height;
    modelRead_ = false;
    setNeedsLayout();
}

void TableView::setSectionFooterHeight(double height)
{
    footerHeight_ = height;
    modelRead_ = false;
    setNeedsLayout();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style)
{
    separatorStyle_ = style;
    // Cells on screen get all three separator values together, which is why the colour and inset
    // setters come through here with the style unchanged. Cells made later take them in
    // makeCell().
    for (const auto& [path, cell] : cells_) {
        cell->setSeparator(style != TableViewCellSeparatorStyle::None, separatorInset_, separatorColor_);
    }
}

void TableView::setSeparatorColor(Color color)
{
    separatorColor_ = color;
    setSeparatorStyle(separatorStyle_);
}

void TableView::setSeparatorInset(EdgeInsets inset)
{
    separatorInset_ = inset;
    setSeparatorStyle(separatorStyle_);
}

void TableView::registerClass(CellMaker maker, const std::string& identifier)
{
    // An empty maker is passed on as nullptr, because a lambda wrapped round it would look like a
    // usable maker.
    pool_.registerMaker("", identifier, maker ? ReusePool::Maker([maker] { return maker(); }) : nullptr);
}

void TableView::registerNib(const std::shared_ptr<Nib>& nib, const std::string& identifier)
{
    pool_.registerMaker("", identifier, nib ? ReusePool::Maker([nib] { return cellFromNib(nib); }) : nullptr);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    auto cell = std::dynamic_pointer_cast<TableViewCell>(
        pool_.dequeue("", identifier, [](View& v) { static_cast<TableViewCell&>(v).prepareForReuse(); }));
    if (cell) {
        // hideCell() files a cell under the identifier it carries, so the cell must bear the one
        // it was asked for to be found again for the same kind of row.
        cell->setReuseIdentifier(identifier);
    }
    return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                            const ns::IndexPath& path)
{
    auto cell = dequeueReusableCellWithIdentifier(identifier);
    // Unlike the form without a path, which returns null, this one throws when the pool has no
    // cell and no way to make one, so its callers need no check.
    if (!cell) {
        throw ns::InternalInconsistencyException("unable to dequeue a cell with identifier " + identifier +
                                                 " - must register a nib or a class for the identifier");
    }
    // The cell has its row's size before the data source fills it, so content that depends on the
    // width can be measured there.
    cell->setFrame(rectForRowAtIndexPath(path));
    return cell;
}

// Rebuilds the whole vertical layout from the top down: header view, sections, footer view. The
// data source and delegate are asked about each section and row here, so the cost grows with the
// number of rows, while later queries use the stored tops. Cells on screen are not touched;
// callers lay them out afterwards.
void TableView::readModel()
{
    counts_.clear();
    sections_.clear();
    auto source = dataSource();
    auto d = tableDelegate();
    // Without a data source there are no sections, and a negative count is taken as zero.
    const long n = source ? std::max(0L, source->numberOfSectionsInTableView(*this)) : 0;
    double top = 0;
    if (tableHeaderView_) {
        tableHeaderView_->setFrame({0, 0, bounds().width(), tableHeaderView_->frame().height()});
        top = tableHeaderView_->frame().height();
    }
    for (long s = 0; s < n; ++s) {
        counts_.push_back(std::max(0L, source->tableViewNumberOfRowsInSection(*this, s)));
        Section section;
        section.top = top;
        const bool titled = source->tableViewTitleForHeaderInSection(*this, s).has_value();
        const bool footed = source->tableViewTitleForFooterInSection(*this, s).has_value();
        std::optional<double> header = d ? d->tableViewHeightForHeaderInSection(*this, s) : std::nullopt;
        std::optional<double> footer = d ? d->tableViewHeightForFooterInSection(*this, s) : std::nullopt;
        // A height from the delegate wins, even zero, which hides a titled header. Otherwise the
        // table's default applies where the source gives a title, and an untitled header takes no
        // space. Footers follow the same rule.
        section.header = std::max(0.0, header.value_or(titled ? headerHeight_ : 0));
        section.footer = std::max(0.0, footer.value_or(footed ? footerHeight_ : 0));
        // Row tops count from the end of the section's header, with one extra entry for the bottom
        // of the last row. Heights 44, 60 and 44 give 0, 44, 104, 148; an empty section gives just
        // 0, so back() is valid in both cases.
        double y = 0;
        section.rowTops.reserve(std::size_t(counts_.back()) + 1);
        for (long r = 0; r < counts_.back(); ++r) {
            section.rowTops.push_back(y);
            y += std::max(0.0,
                          (d ? d->tableViewHeightForRowAtIndexPath(*this, {s, r}) : std::nullopt).value_or(rowHeight_));
        }
        section.rowTops.push_back(y);
        top += section.height();
        sections_.push_back(std::move(section));
    }
    // Set before the content size and section index are updated, so a geometry query that arises
    // from either finds a finished model and does not start another read.
    modelRead_ = true;
    if (tableFooterView_) {
        tableFooterView_->setFrame({0, top, bounds().width(), tableFooterView_->frame().height()});
        top += tableFooterView_->frame().height();
    }
    setContentSize({bounds().width(), top});
    readSectionIndex();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view)
{
    if (tableHeaderView_)
        tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_)
        addSubview(tableHeaderView_);
    // The header view's height shifts the top of each section, so stored tops are recomputed now.
    // If nothing has been read yet, the first read takes the view into account.
    if (modelRead_)
        readModel();
    setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view)
{
    if (tableFooterView_)
        tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(view);
    if (tableFooterView_)
        addSubview(tableFooterView_);
    // The footer view sits below the last section, so its frame and the content height have to be
    // worked out again.
    if (modelRead_)
        readModel();
    setNeedsLayout();
}

void TableView::ensureModel() const
{
    // Reading fills what is logically a cache, so const queries may trigger it.
    if (!modelRead_) {
        const_cast<TableView*>(this)->readModel();
    }
}

long TableView::numberOfRowsInSection(long section) const
{
    ensureModel();
    // An unknown section has no rows; reloadData() relies on this to drop selections in sections
    // that are gone.
    return section >= 0 && section < long(counts_.size()) ? counts_[std::size_t(section)] : 0;
}

Rect TableView::rectForRowAtIndexPath(const ns::IndexPath& path) const
{
    ensureModel();
    // A path outside the model gives an empty rectangle at the origin, not an error.
    if (path.section < 0 || path.section >= long(sections_.size()) || path.row() < 0 ||
        path.row() >= counts_[std::size_t(path.section)]) {
        return {};
    }
    const Section& s = sections_[std::size_t(path.section)];
    // With a section top of 100, a header of 28 and row heights 44 and 60, row 1 starts at 100 +
    // 28 + 44 = 172, and the next stored top makes it 60 high.
    const double y = s.top + s.header + s.rowTops[std::size_t(path.row())];
    return {0, y, bounds().width(), s.rowTops[std::size_t(path.row()) + 1] - s.rowTops[std::size_t(path.row())]};
}

Rect TableView::rectForHeaderInSection(long section) const
{
    ensureModel();
    if (section < 0 || section >= long(sections_.size())) {
        return {};
    }
    // This is the header's resting place in the content. While a plain table holds it at the top
    // of the view, its actual frame comes from floatingFrame().
    return {0, sections_[std::size_t(section)].top, bounds().width(), sections_[std::size_t(section)].header};
}

Rect TableView::rectForSection(long section) const
{
    ensureModel();
    if (section < 0 || section >= long(sections_.size())) {
        return {};
    }
    return {0, sections_[std::size_t(section)].top, bounds().width(), sections_[std::size_t(section)].height()};
}

std::optional<ns::IndexPath> TableView::indexPathForRowAtPoint(Point point) const
{
    ensureModel();
    for (long s = 0; s < long(sections_.size()); ++s) {
        const Section& sec = sections_[std::size_t(s)];
        // Only the height matters, not x. Points on a header or footer, or outside the sections,
        // fall through to no row.
        const double y = point.y - sec.top - sec.header;
        if (y < 0 || y >= sec.rowTops.back()) {
            continue;
        }
        // Finds the last row starting at or above y. With tops 0, 44, 44, 88 and y = 44 the search
        // stops at entry 3, giving row 2, so the zero-height row 1 is never hit.
        auto it = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), y);
        return ns::IndexPath{s, long(it - sec.rowTops.begin()) - 1};
    }
    return std::nullopt;
}

std::optional<ns::IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const
{
    for (const auto& [path, shown] : cells_) {
        if (shown.get() == &cell) {
            return path;
        }
    }
    return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const ns::IndexPath& path) const
{
    // Only rows on screen have cells, so null is an ordinary answer and callers must allow for it.
    auto it = cells_.find(path);
    return it == cells_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const
{
    // The cells come in the order of their index paths, from the ordered map, not in the order of
    // the subviews.
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (const auto& [path, cell] : cells_) {
        cells.push_back(cell);
    }
    return cells;
}

std::vector<ns::IndexPath> TableView::indexPathsForVisibleRows() const
{
    std::vector<ns::IndexPath> paths;
    for (const auto& [path, cell] : cells_) {
        paths.push_back(path);
    }
    return paths;
}

std::shared_ptr<View> TableView::headerViewForSection(long section) const
{
    auto it = headers_.find(section);
    return it == headers_.end() ? nullptr : it->second;
}

void TableView::scrollToRowAtIndexPath(const ns::IndexPath& path, TableViewScrollPosition position, bool animated)
{
    const Rect r = rectForRowAtIndexPath(path);
    const Rect b = bounds();
    const EdgeInsets inset = contentInset();
    double y = contentOffset().y;
    switch (position) {
    case TableViewScrollPosition::Top:
        y = r.minY() - inset.top;
        break;
    case TableViewScrollPosition::Middle:
        // Puts the row's middle at the middle of the bounds: a row at 440 of height 44 in a view
        // 400 tall gives 440 + 22 - 200 = 262.
        y = r.minY() + r.height() / 2 - b.height() / 2;
        break;
    case TableViewScrollPosition::Bottom:
        y = r.maxY() - b.height() + inset.bottom;
        break;
    case TableViewScrollPosition::None:
        // Moves the least that shows the row within the insets: down to its top, up to its bottom,
        // or not at all when it is already in view.
        if (r.minY() < b.minY() + inset.top) {
            y = r.minY() - inset.top;
        } else if (r.maxY() > b.maxY() - inset.bottom) {
            y = r.maxY() - b.height() + inset.bottom;
        }
        break;
    }
    // Rows near either end cannot reach the requested position; the offset stops at the content's
    // limit.
    y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset({contentOffset().x, y}, animated);
}

void TableView::reloadData()
{
    // Works on a copy because hideCell() calls the delegate, which may come back into the table
    // and change cells_ during the loop.
    for (auto& [path, cell] : std::map(cells_)) {
        hideCell(path, cell);
    }
    cells_.clear();
    for (auto* group : {&headers_, &footers_}) {
        for (auto& [s, v] : *group) {
            v->removeFromSuperview();
        }
        group->clear();
    }
    readModel();
    // Selection is kept by position, so it stays on the same numbers even if the data behind them
    // changed. Only paths past the new end of their section are dropped.
    std::erase_if(selected_, [this](const ns::IndexPath& p) { return p.row() >= numberOfRowsInSection(p.section); });
    setNeedsLayout();
    // Laying out now, not at the next layout pass, lets a caller ask for the new cells as soon as
    // this returns.
    updateVisibleViews();
}

void TableView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    // A new width needs no model read, as tops and heights are kept as they were. Only the content
    // size and the two outer views are stretched; rows take the width from the bounds.
    if (modelRead_ && contentSize().width != bounds().width()) {
        setContentSize({bounds().width(), contentSize().height});
        if (tableFooterView_) {
            Rect frame = tableFooterView_->frame();
            tableFooterView_->setFrame({frame.minX(), frame.minY(), bounds().width(), frame.height()});
        }
        if (tableHeaderView_) {
            Rect frame = tableHeaderView_->frame();
            tableHeaderView_->setFrame({frame.minX(), frame.minY(), bounds().width(), frame.height()});
        }
    }
    updateVisibleViews();
}

void TableView::contentOffsetDidChange()
{
    // A drag by the finger or wheel puts the delete button away, while an offset set by code
    // leaves it showing.
    if (swiped_ && isDragging()) {
        hideDeleteConfirmation();
    }
    updateVisibleViews();
}

// Gets a configured cell from the data source and prepares it for its row. The caller stores it in
// cells_; until then cellForRowAtIndexPath() does not find it.
std::shared_ptr<TableViewCell> TableView::makeCell(const ns::IndexPath& path)
{
    auto source = dataSource();
    auto cell = source ? source->tableViewCellForRowAtIndexPath(*this, path) : nullptr;
    if (!cell) {
        throw ns::InternalInconsistencyException(
            "the table view's data source must return a cell from tableView:cellForRowAtIndexPath: for " +
            path.description());
    }
    // Someone else may hold the cell after the table is gone, so its callbacks test a weak pointer
    // before they use the table.
    std::weak_ptr<ns::Object> weak = shared_from_this();
    cell->setOnDelete([weak, this](TableViewCell& c) {
        if (weak.lock()) {
            deleteTapped(c);
        }
    });
    cell->setOnReorder([weak, this](TableViewCell& c, GestureRecognizer& grab) {
        if (weak.lock()) {
            reorderStep(c, grab);
        }
    });
    cell->setShowsReorderControl(source->tableViewCanMoveRowAtIndexPath(*this, path));
    cell->setSeparator(separatorStyle_ != TableViewCellSeparatorStyle::None, separatorInset_, separatorColor_);
    if (auto d = tableDelegate()) {
        cell->setEditingStyle(d->tableViewEditingStyleForRowAtIndexPath(*this, path));
    }
    const bool editable = source->tableViewCanEditRowAtIndexPath(*this, path);
    // This may run inside the animation of runUpdates(), and a reused cell still has the frame and
    // state of its last row. Without the guard it would visibly slide or fade over from there.
    View::performWithoutAnimation([&] {
        cell->setFrame(rectForRowAtIndexPath(path));
        cell->setEditing(editing_ && editable, false);
        cell->setSelected(selected_.count(path) > 0, false);
        cell->setHighlighted(highlighted_ == path, false);
        cell->setAlpha(1);
        cell->layoutIfNeeded();
    });
    if (cell->superview() != this) {
        // Inserted at the back, so that rows pass beneath headers, footers and the section index.
        insertSubview(cell, 0);
    }
    if (auto d = tableDelegate()) {
        // Told last, when frame, selection and editing state are set, so what the delegate changes
        // is not overwritten here.
        d->tableViewWillDisplayCell(*this, *cell, path);
    }
    return cell;
}

void TableView::hideCell(const ns::IndexPath& path, const std::shared_ptr<TableViewCell>& cell)
{
    // A button left open would reappear with whichever row reuses the cell.
    if (cell->showingDeleteConfirmation() && !cell->isEditing()) {
        cell->setDeleteConfirmationShown(false);
    }
    if (swiped_ == path) {
        swiped_.reset();
    }
    cell->removeFromSuperview();
    if (auto d = tableDelegate()) {
        d->tableViewDidEndDisplayingCell(*this, *cell, path);
    }
    // The cell enters the pool after the delegate has seen it, so it cannot already be serving
    // another row during that call.
    pool_.enqueue("", cell->reuseIdentifier(), cell);
}

std::shared_ptr<View> TableView::makeHeaderOrFooter(long section, bool header)
{
    auto d = tableDelegate();
    std::shared_ptr<View> view = d ? (header ? d->tableViewViewForHeaderInSection(*this, section)
                                             : d->tableViewViewForFooterInSection(*this, section))
                                   : nullptr;
    // Without a view from the delegate the title is shown on a grey plate. A section given a
    // height but no title still gets the plate, with empty text.
    if (!view) {
        auto source = dataSource();
        auto title = source ? (header ? source->tableViewTitleForHeaderInSection(*this, section)
                                      : source->tableViewTitleForFooterInSection(*this, section))
                            : std::nullopt;
        auto plate = View::create();
        plate->setBackgroundColor(kHeaderGray);
        // The label starts without a size; its flexible width and height make it grow with the
        // plate when updateVisibleViews() sets the frame, keeping the 15 points on the left.
        auto label = Label::create({15, 0, 0, 0});
        label->setText(title.value_or(""));
        label->setFont(header ? cg::Font::boldSystemFont(17) : cg::Font::systemFont(14));
        label->setBackgroundColor(std::nullopt);
        label->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
        plate->addSubview(label);
        view = plate;
    }
    addSubview(view);
    return view;
}

// Gives the frame of a header or footer for the current offset. In a plain table, a section at 100
// with header 28 and rows of 440 lets its header move from 100 to 540: at an offset of 300 it sits
// at 300, at 560 it stays at 540 and leaves with the section. Other styles use the resting place.
Rect TableView::floatingFrame(long section, bool header) const
{
    const Section& s = sections_[std::size_t(section)];
    const double rows = s.rowTops.back();
    const Rect b = bounds();
    const EdgeInsets inset = contentInset();
    if (header) {
        double y = s.top;
        if (style_ == TableViewStyle::Plain) {
            // Held at the top while the section is in view, pushed off by the next one.
            y = std::clamp(b.minY() + inset.top, s.top, s.top + s.header + rows + s.footer - s.header);
            y = std::max(y, s.top);
        }
        return {0, y, b.width(), s.header};
    }
    double y = s.top + s.header + rows;
    if (style_ == TableViewStyle::Plain) {
        // The mirror of the header: held at the bottom of the visible area, no higher than the
        // first row's top and no lower than its resting place. A footer of 20 resting at 568 in a
        // view ending at 500 sits at 480.
        y = std::clamp(b.maxY() - inset.bottom - s.footer, s.top + s.header, y);
    }
    return {0, y, b.width(), s.footer};
}

void TableView::updateVisibleViews()
{
    // Data source and delegate calls made below can move the offset or ask for layout, which leads
    // back here. The inner call returns at once, so cells_ and the groups are not changed under
    // the loops.
    if (laying_) {
        return;
    }
    laying_ = true;
    ensureModel();
    const Rect visible = bounds();
    std::set<ns::IndexPath> wanted;
    for (long s = 0; s < long(sections_.size()); ++s) {
        const Section& sec = sections_[std::size_t(s)];
        const double rowsTop = sec.top + sec.header;
        if (sec.top >= visible.maxY() || sec.top + sec.height() <= visible.minY()) {
            continue;
        }
        // The first row whose bottom is below the visible top, then on while rows start above its bottom.
        auto first = std::upper_bound(sec.rowTops.begin() + 1, sec.rowTops.end(), visible.minY() - rowsTop);
        for (auto it = first; it != sec.rowTops.end(); ++it) {
            // The iterator points at the row's bottom, which is the next row's top, hence the
            // minus one. With tops 0, 44, 88 and the view starting 50 into the rows, the search
            // finds 88 at entry 2, which is row 1.
            const long r = long(it - sec.rowTops.begin()) - 1;
            if (rowsTop + sec.rowTops[std::size_t(r)] >= visible.maxY()) {
                break;
            }
            // Rows of no height get no cell.
            if (sec.rowTops[std::size_t(r) + 1] > sec.rowTops[std::size_t(r)]) {
                wanted.insert({s, r});
            }
        }
    }
    // Departing cells go first, so the pool can hand them straight to the rows coming in. Each
    // leaves the map before hideCell() runs, so the delegate no longer finds it as a visible cell.
    for (auto it = cells_.begin(); it != cells_.end();) {
        if (!wanted.count(it->first)) {
            auto path = it->first;
            auto cell = it->second;
            it = cells_.erase(it);
            hideCell(path, cell);
        } else {
            ++it;
        }
    }
    for (const auto& path : wanted) {
        if (auto it = cells_.find(path); it != cells_.end()) {
            // Cells that stay are placed again because an update may have moved their rows; inside
            // the animation of runUpdates() this is what makes them slide.
            it->second->setFrame(rectForRowAtIndexPath(path));
        } else {
            cells_[path] = makeCell(path);
        }
    }
    // Headers and footers, above the rows.
    for (bool header : {true, false}) {
        auto& group = header ? headers_ : footers_;
        std::set<long> keep;
        for (long s = 0; s < long(sections_.size()); ++s) {
            const Section& sec = sections_[std::size_t(s)];
            if ((header ? sec.header : sec.footer) <= 0) {
                continue;
            }
            const Rect f = floatingFrame(s, header);
            if (f.maxY() <= visible.minY() || f.minY() >= visible.maxY()) {
                continue;
            }
            keep.insert(s);
            auto& view = group[s];
            if (!view) {
                view = makeHeaderOrFooter(s, header);
            }
            view->setFrame(f);
            // Raised on each pass, since a held header has to cover the rows scrolling under it.
            bringSubviewToFront(view.get());
        }
        for (auto it = group.begin(); it != group.end();) {
            if (!keep.count(it->first)) {
                it->second->removeFromSuperview();
                it = group.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Placed after the headers and footers so that it ends up in front of them.
    placeSectionIndex();
    laying_ = false;
}

void TableView::readSectionIndex()
{
    auto source = dataSource();
    auto titles = source ? source->sectionIndexTitlesForTableView(*this) : std::nullopt;
    // No titles and an empty list mean the same: an existing index is taken away, and a later read
    // with titles creates a new one.
    if (!titles || titles->empty()) {
        if (sectionIndex_) {
            sectionIndex_->removeFromSuperview();
            sectionIndex_.reset();
        }
        return;
    }
    if (!sectionIndex_) {
        // The table owns the index, which holds this callback, so a strong pointer would keep both
        // alive for good.
        std::weak_ptr<TableView> weak = std::static_pointer_cast<TableView>(shared_from_this());
        sectionIndex_ = TableSectionIndex::create([weak](long index) {
            if (auto self = weak.lock()) {
                self->jumpToSectionIndex(index);
            }
        });
        // Set only when the table has a colour for it; otherwise the index goes on following the
        // tint.
        if (sectionIndexColor_) {
            sectionIndex_->setTextColor(*sectionIndexColor_);
        }
        addSubview(sectionIndex_);
    }
    sectionIndex_->setTitles(std::move(*titles));
}

void TableView::placeSectionIndex()
{
    if (!sectionIndex_) {
        return;
    }
    const Rect visible = bounds();
    const EdgeInsets inset = contentInset();
    // The frame is in content coordinates, so it must follow the offset to stand still on screen.
    // Bounds of 320 by 480 at offset 200, with insets 64 above and 49 below, give x = 304, y = 264
    // and a height of 367.
    sectionIndex_->setFrame({visible.maxX() - TableSectionIndex::kWidth, visible.minY() + inset.top,
                             TableSectionIndex::kWidth, std::max(0.0, visible.height() - inset.top - inset.bottom)});
    bringSubviewToFront(sectionIndex_.get());
}

void TableView::setSectionIndexColor(std::optional<Color> color)
{
    sectionIndexColor_ = color;
    if (sectionIndex_ && color) {
        sectionIndex_->setTextColor(*color);
    }
}

void TableView::jumpToSectionIndex(long index)
{
    auto source = dataSource();
    if (!source || !sectionIndex_ || index < 0 || index >= long(sectionIndex_->titles().size())) {
        return;
    }
    ensureModel();
    // Titles need not match sections one to one, so the data source translates the entry. An
    // answer outside the table's sections is ignored.
    const long section =
        source->tableViewSectionForSectionIndexTitle(*this, sectionIndex_->titles()[std::size_t(index)], index);
    if (section < 0 || section >= numberOfSections()) {
        return;
    }
    // The section's header at the top of the visible area, as far as the content lets it go.
    const double top = rectForSection(section).minY() - contentInset().top;
    // std::clamp requires an upper limit no lower than the lower one, which the inner max ensures.
    const double y =
        std::clamp(top, minimumContentOffset().y, std::max(minimumContentOffset().y, maximumContentOffset().y));
    setContentOffset({contentOffset().x, y});
}

std::optional<ns::IndexPath> TableView::indexPathForSelectedRow() const
{
    // With several rows selected, this is the first in path order, not the latest chosen.
    return selected_.empty() ? std::nullopt : std::optional(*selected_.begin());
}

void TableView::selectRowAtIndexPath(const std::optional<ns::IndexPath>& path, bool animated,
                                     TableViewScrollPosition position)
{
    // Without a path all selected rows are cleared, in multiple selection too. Selection made by
    // this method does not ask or tell the delegate, unlike a tap in touchesEnded().
    if (!allowsMultipleSelection_ || !path) {
        for (const auto& p : indexPathsForSelectedRows()) {
            if (!path || p != *path) {
                deselectRowAtIndexPath(p, animated);
            }
        }
    }
    if (!path) {
        return;
    }
    selected_.insert(*path);
    if (auto cell = cellForRowAtIndexPath(*path)) {
        cell->setSelected(true, animated);
    }
    if (position != TableViewScrollPosition::None) {
        scrollToRowAtIndexPath(*path, position, animated);
    }
}

void TableView::deselectRowAtIndexPath(const ns::IndexPath& path, bool animated)
{
    // The set is the record; a row off screen has no cell to change, and makeCell() reads the set
    // when it appears again.
    selected_.erase(path);
    if (auto cell = cellForRowAtIndexPath(path)) {
        cell->setSelected(false, animated);
    }
}

void TableView::setEditing(bool editing, bool animated)
{
    editing_ = editing;
    auto source = dataSource();
    // Updates the cells on screen; rows that scroll in later get the same state from editing_ in
    // makeCell().
    for (const auto& [path, cell] : cells_) {
        cell->setShowsReorderControl(source && source->tableViewCanMoveRowAtIndexPath(*this, path));
        cell->setEditing(editing && source && source->tableViewCanEditRowAtIndexPath(*this, path), animated);
    }
}

// Handles one step of dragging a row by its reorder control. Began records the row in lifted_,
// Changed moves its cell, and whatever state follows ends the move. The data stays untouched until
// the drop.
void TableView::reorderStep(TableViewCell& cell, GestureRecognizer& grab)
{
    const GestureRecognizerState state = grab.state();
    if (state == GestureRecognizerState::Began) {
        auto path = indexPathForCell(cell);
        if (!path || !editing_) {
            return;
        }
        // The starting frame and finger position are kept so that each step is measured from the
        // start and clamping on one step does not add up on the next.
        lifted_ = Lifted{*path, std::static_pointer_cast<TableViewCell>(cell.shared_from_this()), cell.frame(),
                         grab.locationInView(this)};
        bringSubviewToFront(&cell);
        return;
    }
    // Steps from a different cell, or from a grab that was not accepted when it began, are
    // ignored.
    if (!lifted_ || lifted_->cell.lock().get() != &cell) {
        return;
    }
    const Lifted lifted = *lifted_;
    const long section = lifted.from.section;
    const long rows = numberOfRowsInSection(section);
    if (state == GestureRecognizerState::Changed) {
        // The row follows the finger up and down, within its section.
        const Rect first = rectForRowAtIndexPath(ns::IndexPath::indexPathForRow(0, section));
        const Rect last = rectForRowAtIndexPath(ns::IndexPath::indexPathForRow(std::max(0L, rows - 1), section));
        Rect frame = lifted.frame;
        // A row at 88 of height 44, grabbed at 100 and dragged to 160, goes to 88 + 60 = 148. In a
        // section whose rows run from 0 to 220 it can go no lower than 176.
        frame.origin.y = std::clamp(lifted.frame.minY() + grab.locationInView(this).y - lifted.start.y, first.minY(),
                                    std::max(first.minY(), last.maxY() - lifted.frame.height()));
        cell.setFrame(frame);
        return;
    }
    lifted_.reset();
    // Dropped: on the row under the lifted row's middle.
    long to = lifted.from.row();
    // A cancelled drag leaves the target at the original row, which sends the cell back below.
    if (state == GestureRecognizerState::Ended) {
        const double middle = cell.frame().minY() + cell.frame().height() / 2;
        for (long row = 0; row < rows; ++row) {
            const Rect r = rectForRowAtIndexPath(ns::IndexPath::indexPathForRow(row, section));
            if (middle >= r.minY() && middle < r.maxY()) {
                to = row;
                break;
            }
        }
    }
    auto source = dataSource();
    if (to == lifted.from.row() || !source) {
        cell.setFrame(lifted.frame);
        return;
    }
    const ns::IndexPath destination = ns::IndexPath::indexPathForRow(to, section);
    // The data source must reorder its data in this call, because reloadData() below reads
    // everything from it again.
    source->tableViewMoveRowAtIndexPathToIndexPath(*this, lifted.from, destination);
    // The selection moves with its rows.
    std::set<ns::IndexPath> moved;
    for (const ns::IndexPath& p : selected_) {
        if (p.section != section) {
            moved.insert(p);
            continue;
        }
        // Rows between the two places shift by one to close the gap. Moving row 1 to 3 turns 2 and
        // 3 into 1 and 2; moving row 3 to 1 turns 1 and 2 into 2 and 3.
        long row = p.row();
        if (row == lifted.from.row()) {
            row = to;
        } else if (lifted.from.row() < row && row <= to) {
            --row;
        } else if (to <= row && row < lifted.from.row()) {
            ++row;
        }
        moved.insert(ns::IndexPath::indexPathForRow(row, section));
    }
    selected_ = std::move(moved);
    reloadData();
}

void TableView::deleteTapped(TableViewCell& cell)
{
    // The row is looked up at the moment of the tap, since updates may have moved the cell to
    // another path since it was made.
    auto path = indexPathForCell(cell);
    auto source = dataSource();
    if (!path || !source) {
        return;
    }
    if (swiped_ == path) {
        swiped_.reset();
    }
    cell.setDeleteConfirmationShown(false);
    // The table removes nothing itself here: the data source changes its data and reports that
    // through deleteRowsAtIndexPaths() or a reload.
    source->tableViewCommitEditingStyle(*this, TableViewCellEditingStyle::Delete, *path);
}

// Taps on rows: the content hears them once the scroll view lets it, so a drag never highlights.

void TableView::touchesBegan(const TouchSet& touches, Event*)
{
    // A tap while a delete button shows only hides it.
    tapHidConfirmation_ = swiped_.has_value();
    // The flag outlives swiped_, so the matching touchesEnded() knows that this touch must not
    // select.
    if (tapHidConfirmation_) {
        hideDeleteConfirmation();
        return;
    }
    // highlighted_ also marks a touch in progress, so a second finger does not start another row.
    if (!allowsSelection_ || touches.empty() || highlighted_ || editing_) {
        return;
    }
    auto path = indexPathForRowAtPoint(touches.front()->locationInView(this));
    if (!path) {
        return;
    }
    auto cell = cellForRowAtIndexPath(*path);
    auto d = tableDelegate();
    if (d && !d->tableViewShouldHighlightRowAtIndexPath(*this, *path)) {
        return;
    }
    highlighted_ = path;
    if (cell) {
        cell->setHighlighted(true, false);
    }
}

void TableView::touchesMoved(const TouchSet&, Event*) {}

void TableView::touchesCancelled(const TouchSet&, Event*)
{
    // Clears the record before the cell, and serves touchesEnded() as well, so a highlight ends in
    // the same way on both paths.
    if (auto path = std::exchange(highlighted_, std::nullopt)) {
        if (auto cell = cellForRowAtIndexPath(*path)) {
            cell->setHighlighted(false, false);
        }
    }
}

void TableView::touchesEnded(const TouchSet& touches, Event* event)
{
    if (std::exchange(tapHidConfirmation_, false)) {
        return;
    }
    // Copied first because touchesCancelled() empties highlighted_. The finger must lift over the
    // row where it landed, or nothing is selected.
    auto path = highlighted_;
    touchesCancelled(touches, event);
    if (!path || touches.empty() || indexPathForRowAtPoint(touches.front()->locationInView(this)) != path) {
        return;
    }
    auto d = tableDelegate();
    if (allowsMultipleSelection_ && selected_.count(*path)) {
        // The delegate may return another row, or none to refuse. In multiple selection, a tap on
        // a selected row ends here and does not select it again.
        auto target = d ? d->tableViewWillDeselectRowAtIndexPath(*this, *path) : path;
        if (target) {
            deselectRowAtIndexPath(*target, false);
            if (d) {
                d->tableViewDidDeselectRowAtIndexPath(*this, *target);
            }
        }
        return;
    }
    auto target = d ? d->tableViewWillSelectRowAtIndexPath(*this, *path) : path;
    if (!target) {
        return;
    }
    if (!allowsMultipleSelection_) {
        // The old selection goes before the new one is added. A row the delegate refuses to
        // release stays selected beside the new one.
        for (const auto& p : indexPathsForSelectedRows()) {
            if (p == *target) {
                continue;
            }
            auto gone = d ? d->tableViewWillDeselectRowAtIndexPath(*this, p) : std::optional(p);
            if (!gone) {
                continue;
            }
            deselectRowAtIndexPath(*gone, false);
            if (d) {
                d->tableViewDidDeselectRowAtIndexPath(*this, *gone);
            }
        }
    }
    // Recorded before the delegate is told, so that its handler sees the new selection.
    selected_.insert(*target);
    if (auto cell = cellForRowAtIndexPath(*target)) {
        cell->setSelected(true, false);
    }
    if (d) {
        d->tableViewDidSelectRowAtIndexPath(*this, *target);
    }
}

// Updates.

void TableView::beginUpdates()
{
    if (updateDepth_++ == 0) {
        // The old counts must be in hand before the caller changes its data, as runUpdates()
        // compares them with the new ones.
        ensureModel();
        batch_.emplace();
        batchAnimation_ = TableViewRowAnimation::Automatic;
    }
}

void TableView::endUpdates()
{
    // Only the outermost end runs the batch: after two begins, the first end just lowers the depth
    // to 1. An end without a begin is ignored.
    if (updateDepth_ == 0 || --updateDepth_ > 0) {
        return;
    }
    ListUpdates updates = std::move(*batch_);
    // The batch is closed before it runs, so a change reported by a callback meanwhile is not
    // added to it.
    batch_.reset();
    runUpdates(updates, batchAnimation_);
}

void TableView::record(const std::function<void(ListUpdates&)>& change, TableViewRowAnimation animation)
{
    if (batch_) {
        change(*batch_);
        // A batch runs with one animation for all its changes, the last one recorded.
        batchAnimation_ = animation;
        return;
    }
    ensureModel();
    ListUpdates updates;
    change(updates);
    runUpdates(updates, animation);
}

void TableView::insertRowsAtIndexPaths(const std::vector<ns::IndexPath>& paths, TableViewRowAnimation animation)
{
    record([&](ListUpdates& u) { u.insertedItems.insert(u.insertedItems.end(), paths.begin(), paths.end()); },
           animation);
}

void TableView::deleteRowsAtIndexPaths(const std::vector<ns::IndexPath>& paths, TableViewRowAnimation animation)
{
    record([&](ListUpdates& u) { u.deletedItems.insert(u.deletedItems.end(), paths.begin(), paths.end()); }, animation);
}

void TableView::reloadRowsAtIndexPaths(const std::vector<ns::IndexPath>& paths, TableViewRowAnimation animation)
{
    record([&](ListUpdates& u) { u.reloadedItems.insert(u.reloadedItems.end(), paths.begin(), paths.end()); },
           animation);
}

void TableView::moveRowAtIndexPath(const ns::IndexPath& from, const ns::IndexPath& to)
{
    // A move has no animation of its own, so it passes the current one and leaves the batch's
    // choice as it was.
    record([&](ListUpdates& u) { u.movedItems.emplace_back(from, to); }, batchAnimation_);
}

void TableView::insertSections(const std::vector<long>& sections, TableViewRowAnimation animation)
{
    record(
        [&](ListUpdates& u) { u.insertedSections.insert(u.insertedSections.end(), sections.begin(), sections.end()); },
        animation);
}

void TableView::deleteSections(const std::vector<long>& sections, TableViewRowAnimation animation)
{
    record([&](ListUpdates& u) { u.deletedSections.insert(u.deletedSections.end(), sections.begin(), sections.end()); },
           animation);
}

void TableView::reloadSections(const std::vector<long>& sections, TableViewRowAnimation animation)
{
    record(
        [&](ListUpdates& u) { u.reloadedSections.insert(u.reloadedSections.end(), sections.begin(), sections.end()); },
        animation);
}

void TableView::runUpdates(const ListUpdates& updates, TableViewRowAnimation animation)
{
    // The rows move: a delete button shown stays with none of them.
    hideDeleteConfirmation();
    // Saved before readModel() replaces them: the counts are needed for mapping old paths to new,
    // and both for going back if the mapping throws.
    const std::vector<long> before = counts_;
    const auto oldSections = sections_;
    readModel();
    ListUpdateMap map;
    try {
        map = mapListUpdates(updates, before, counts_);
    } catch (...) {
        // Nothing changes: the rows keep the model they had.
        counts_ = before;
        sections_ = oldSections;
        throw;
    }
    std::set<ns::IndexPath> selected;
    for (const auto& p : selected_) {
        // Selection follows the rows to their new places; a deleted row has none and drops out.
        if (auto place = map.newPlace(p)) {
            selected.insert(*place);
        }
    }
    selected_ = std::move(selected);
    highlighted_.reset();
    std::set<ns::IndexPath> reloaded(map.reloaded.begin(), map.reloaded.end());
    std::set<ns::IndexPath> inserted(map.inserted.begin(), map.inserted.end());
    std::map<ns::IndexPath, std::shared_ptr<TableViewCell>> kept;
    std::vector<std::pair<ns::IndexPath, std::shared_ptr<TableViewCell>>> leaving;
    for (auto& [path, cell] : cells_) {
        auto place = map.newPlace(path);
        // A reloaded row gives up its old cell, so that updateVisibleViews() finds none and asks
        // the data source for a fresh one. Entries in leaving keep old paths, while those in kept
        // have new ones.
        if (!place || reloaded.count(*place)) {
            leaving.emplace_back(path, cell);
        } else {
            kept[*place] = cell;
        }
    }
    cells_ = std::move(kept);
    // Taken before new cells are made, to tell the carried-over cells from those the layout adds.
    std::set<ns::IndexPath> shownBefore;
    for (const auto& [path, cell] : cells_) {
        shownBefore.insert(path);
    }
    const auto style = animation == TableViewRowAnimation::Automatic ? TableViewRowAnimation::Fade : animation;
    for (auto& [path, cell] : leaving) {
        // Without animation the old cells go to the pool at once, where the new rows can already
        // use them.
        if (style == TableViewRowAnimation::None) {
            hideCell(path, cell);
        }
    }
    if (style == TableViewRowAnimation::None) {
        leaving.clear();
    }
    View::animateWithDuration(
        kTableViewUpdateSeconds,
        [&] {
            // Run inside the animation so that kept cells glide from their old frames to the new
            // ones.
            updateVisibleViews();
            for (const auto& entry : cells_) {
                const ns::IndexPath& path = entry.first;
                const std::shared_ptr<TableViewCell>& cell = entry.second;
                // Rows that were merely off screen before are neither inserted nor reloaded; they
                // appear at their places without an entrance.
                if (shownBefore.count(path) || !(inserted.count(path) || reloaded.count(path))) {
                    continue;
                }
                // New rows come in with the animation.
                const Rect f = cell->frame();
                // The starting frame and alpha are set without animation, so that the two
                // assignments after this block are what animates.
                View::performWithoutAnimation([&] {
                    cell->setFrame(movedFor(style, f));
                    cell->setAlpha(style == TableViewRowAnimation::None ? 1 : 0);
                });
                cell->setFrame(f);
                cell->setAlpha(1);
            }
            for (auto& [path, cell] : leaving) {
                cell->setFrame(movedFor(style, cell->frame()));
                cell->setAlpha(0);
            }
        },
        nullptr);
    // Leaving cells are no longer in cells_, so this timer's copy of the list holds them until the
    // animation has run its time.
    std::weak_ptr<ns::Object> weak = shared_from_this();
    ns::Timer::scheduledTimer(
        std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(kTableViewUpdateSeconds)), false,
        [weak, this, leaving](ns::Timer&) {
            if (!weak.lock()) {
                return;
            }
            for (const auto& [path, cell] : leaving) {
                // The fade left the cell transparent, so its alpha is restored before it goes to
                // the pool.
                cell->setAlpha(1);
                hideCell(path, cell);
            }
        });
}

} // namespace ui
