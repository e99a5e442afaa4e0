/*
 * Loads up to 100 themes into a table when the screen appears, lets taps tick rows, and replaces
 * the rows when the received list differs from the one shown. viewDidAppear starts loadThemes,
 * whose answer is compared on a background queue and handed to showNewThemes on the main queue; a
 * failure goes to loadFailed, which unwinds to the palette. Ticks live in two places, isChecked on
 * the theme and selectingTintaraThemes_ keyed by row, and the appearance methods reset both. The
 * spinner and button states go out as notifications. At the end, the My Themes list adds a sign-in
 * condition and its own tick cleanup.
 */
#include "color/firstgen/VoruzaTintaraSearchPaletteBaseTableViewController.h"

#include "color/firstgen/VoruzaTintaraCommon.h"
#include "color/firstgen/VoruzaTintaraSearchPaletteContainerViewController.h"
#include "color/firstgen/VoruzaTintaraSearchPaletteTableViewCell.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"

namespace {

constexpr std::int64_t kNotConnected = 1009;
constexpr std::int64_t kMaximumThemes = 100;

} // namespace

VoruzaTintaraSearchPaletteBaseTableViewController::VoruzaTintaraSearchPaletteBaseTableViewController(
    std::string cellIdentifier)
    : ui::TableViewController(ui::TableViewStyle::Plain), cellIdentifier_(std::move(cellIdentifier))
{
}

void VoruzaTintaraSearchPaletteBaseTableViewController::loadView()
{
    ui::TableViewController::loadView();
    auto table = tableView();
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    const std::string identifier = cellIdentifier_;
    // Weak because the table keeps this factory and the controller keeps the table; a strong
    // capture would be a cycle that frees neither. shared_from_this also needs the controller to
    // be owned by a shared_ptr already, which create() provides.
    std::weak_ptr<VoruzaTintaraSearchPaletteBaseTableViewController> weak =
        std::static_pointer_cast<VoruzaTintaraSearchPaletteBaseTableViewController>(shared_from_this());
    // Each row carries the list's tap recogniser: one on the table itself never fires here, its own touch
    // handling keeps the taps.
    table->registerClass(
        [identifier, weak] {
            auto cell = VoruzaTintaraSearchPaletteTableViewCell::create(identifier);
            auto tap = ui::TapGestureRecognizer::create();
            tap->addTarget(cell.get(), "tapGestureRecognizer:", [weak](ui::GestureRecognizer& recognizer) {
                if (auto self = weak.lock())
                    self->tapGestureRecognizer(recognizer);
            });
            cell->addGestureRecognizer(tap);
            return cell;
        },
        identifier);
}

void VoruzaTintaraSearchPaletteBaseTableViewController::viewDidLoad()
{
    ui::TableViewController::viewDidLoad();
    tintaraThemes_ = VoruzaTintaraThemes::create();
    selectedTintaraThemes_ = VoruzaTintaraThemes::create();
    selectingTintaraThemes_.clear();
    insertedIndexPaths_.clear();
    deletedIndexPaths_.clear();
}

long VoruzaTintaraSearchPaletteBaseTableViewController::tableViewNumberOfRowsInSection(ui::TableView&, long)
{
    // The list is null until viewDidLoad, so a table that asks earlier gets no rows. After that
    // loadThemes replaces a null answer with an empty list, which is why the other methods can
    // dereference tintaraThemes_ unchecked.
    return tintaraThemes_ ? static_cast<long>(tintaraThemes_->totalCount()) : 0;
}

std::shared_ptr<ui::TableViewCell>
VoruzaTintaraSearchPaletteBaseTableViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                  const ns::IndexPath& path)
{
    auto cell = table.dequeueReusableCellWithIdentifier(cellIdentifier_, path);
    auto themes = tintaraThemes_->tintarathemesMutable();
    // The bound is the theme vector's size, not totalCount, which gives the row count. A row past
    // the vector comes back as dequeued, without show().
    if (auto row = std::dynamic_pointer_cast<VoruzaTintaraSearchPaletteTableViewCell>(cell);
        row && path.row() >= 0 && static_cast<std::size_t>(path.row()) < themes->size())
        row->show(*(*themes)[static_cast<std::size_t>(path.row())]);
    return cell;
}

// True goes with an empty selection: the last tick removed, or the list gone from the screen.
void VoruzaTintaraSearchPaletteBaseTableViewController::postButton(bool showClosedX)
{
    ns::NotificationCenter::defaultCenter().postNotificationName(
        kSearchTintaraPaletteSelectedButtonNotification, this,
        ns::Dictionary::create({{kDoShowClosedX, ns::Value(showClosedX)}}));
}

void VoruzaTintaraSearchPaletteBaseTableViewController::postSpinner(bool start)
{
    ns::NotificationCenter::defaultCenter().postNotificationName(
        kSearchTintaraPaletteSelectedActivityIndicatorNotification, this,
        ns::Dictionary::create({{kDoStartSpinner, ns::Value(start)}}));
}

// ---- Loading ----

void VoruzaTintaraSearchPaletteBaseTableViewController::loadThemes()
{
    // Cleared before shouldLoad, so a list that declines to load also drops the code of an earlier
    // failure.
    tintaraNetworkError_ = 0;
    if (!shouldLoad())
        return;
    auto client = tintaraClient();
    if (!client) {
        ns::logError("tintara: a search list has no client; nothing loaded");
        return;
    }
    // Taps are blocked while a load is pending because ticks are keyed by row, and the answer may
    // replace the rows. Every way out of the load has to enable them again: showNewThemes does so
    // on both its paths, loadFailed at its start.
    tableView()->setUserInteractionEnabled(false);
    postSpinner(true);
    auto parameters = ns::Dictionary::create(
        {{"startIndex", ns::Value(std::int64_t(0))}, {"maxNumber", ns::Value(std::int64_t(kMaximumThemes))}});
    // The pending load keeps the list alive until its handlers have run.
    auto self = std::static_pointer_cast<VoruzaTintaraSearchPaletteBaseTableViewController>(shared_from_this());
    requestThemes(
        *client,
        [self](const std::shared_ptr<VoruzaTintaraThemes>& received) {
            self->postSpinner(false);
            auto shown = self->tintaraThemes_;
            auto answer = received ? received : VoruzaTintaraThemes::create();
            ns::dispatch::async(ns::dispatch::globalQueue(ns::dispatch::Priority::Default), [self, shown, answer] {
                // Two empty lists don't count as the same, so showNewThemes still reaches
                // willUpdateRows for an empty answer.
                const bool same = shown->totalCount() > 0 && VoruzaTintaraCommon::areTheseThemes(*shown, *answer);
                std::vector<ns::IndexPath> deleted, inserted;
                // Rows aren't matched one by one: a changed list deletes all old rows and inserts
                // all new ones. With 3 shown and 5 received, rows 0 to 2 are deleted and rows 0 to
                // 4 inserted.
                if (!same) {
                    for (std::int64_t r = 0; r < static_cast<std::int64_t>(shown->tintarathemesMutable()->size()); ++r)
                        deleted.push_back(ns::IndexPath::indexPathForRow(r, 0));
                    for (std::int64_t r = 0; r < static_cast<std::int64_t>(answer->tintarathemesMutable()->size()); ++r)
                        inserted.push_back(ns::IndexPath::indexPathForRow(r, 0));
                }
                ns::dispatch::async(ns::dispatch::mainQueue(), [self, answer, same, deleted = std::move(deleted),
                                                                inserted = std::move(inserted)]() mutable {
                    self->showNewThemes(answer, same, std::move(deleted), std::move(inserted));
                });
            });
        },
        parameters, [self](const ns::ErrorPtr& error) { self->loadFailed(error); });
}

void VoruzaTintaraSearchPaletteBaseTableViewController::showNewThemes(
    const std::shared_ptr<VoruzaTintaraThemes>& received, bool same, std::vector<ns::IndexPath> deleted,
    std::vector<ns::IndexPath> inserted)
{
    auto table = tableView();
    if (same) {
        table->setUserInteractionEnabled(true);
        return;
    }
    deletedIndexPaths_ = std::move(deleted);
    insertedIndexPaths_ = std::move(inserted);
    // The table's rows are those of the list shown until now, so the batch below adds up.
    (void)table->numberOfRowsInSection(0);
    // The list is swapped before the batch because the table checks its new row count against the
    // old count less deletions plus insertions: 3 - 3 + 5 = 5 must match the received list.
    tintaraThemes_ = received;
    // enablesBeforeBatch only chooses whether taps return here or after the batch. The later spot
    // is still reached when the batch throws an InternalInconsistencyException, since the catch
    // reloads and carries on.
    if (enablesBeforeBatch())
        table->setUserInteractionEnabled(true);
    willUpdateRows();
    if (!deletedIndexPaths_.empty() || !insertedIndexPaths_.empty()) {
        try {
            table->beginUpdates();
            table->deleteRowsAtIndexPaths(deletedIndexPaths_, ui::TableViewRowAnimation::Top);
            table->insertRowsAtIndexPaths(insertedIndexPaths_, ui::TableViewRowAnimation::Top);
            table->endUpdates();
        } catch (const ns::InternalInconsistencyException& e) {
            // The rows were out of step with the list; the list is whole, so the table shows it afresh.
            ns::logError(std::string("tintara: a search list reloads its rows: ") + e.what());
            table->reloadData();
        }
    }
    deletedIndexPaths_.clear();
    insertedIndexPaths_.clear();
    if (!enablesBeforeBatch())
        table->setUserInteractionEnabled(true);
}

void VoruzaTintaraSearchPaletteBaseTableViewController::loadFailed(const ns::ErrorPtr& error)
{
    tableView()->setUserInteractionEnabled(true);
    auto self = std::static_pointer_cast<VoruzaTintaraSearchPaletteBaseTableViewController>(shared_from_this());
    // One step: the code is set before the unwind, so the palette reads it there.
    ns::dispatch::async(ns::dispatch::mainQueue(), [self, error] {
        // The && binds before the ?:, so a null error gives 2, like any code other than
        // kNotConnected. 0 is what loadThemes sets at the start.
        self->tintaraNetworkError_ = error && error->code() == kNotConnected ? 1 : 2;
        self->selectingTintaraThemes_.clear();
        self->performSegueWithIdentifier(tintara::kExitToPaletteSegue, self);
        if (self->errorCompletion_)
            self->errorCompletion_(error);
        self->postSpinner(false);
    });
}

// ---- Appearing ----

void VoruzaTintaraSearchPaletteBaseTableViewController::viewWillAppear(bool animated)
{
    ui::TableViewController::viewWillAppear(animated);
    if (selectedTintaraThemes_)
        selectedTintaraThemes_->setTintarathemesMutable({});
    selectingTintaraThemes_.clear();
}

void VoruzaTintaraSearchPaletteBaseTableViewController::viewDidAppear(bool)
{
    // Runs at each appearance. An answer equal to the shown list leaves the rows untouched.
    loadThemes();
}

void VoruzaTintaraSearchPaletteBaseTableViewController::viewWillDisappear(bool)
{
    selectingTintaraThemes_.clear();
}

void VoruzaTintaraSearchPaletteBaseTableViewController::viewDidDisappear(bool)
{
    // The list outlives the screen's disappearance, so its flags must be cleared here. On return,
    // an unchanged answer makes showNewThemes leave early without redrawing, and old check marks
    // would otherwise stay visible while the selection is empty.
    if (tintaraThemes_)
        for (const auto& theme : *tintaraThemes_->tintarathemesMutable())
            theme->isChecked = false;
    tableView()->reloadData();
    postButton(true);
}

// ---- Ticks ----

void VoruzaTintaraSearchPaletteBaseTableViewController::tapGestureRecognizerBase(ui::GestureRecognizer& recognizer)
{
    auto table = tableView();
    // The recogniser sits on a cell, but the point is taken in the table's coordinates, so the row
    // is looked up at tap time and a reused cell needs no record of its row.
    const auto path = table->indexPathForRowAtPoint(recognizer.locationInView(table.get()));
    auto themes = tintaraThemes_->tintarathemesMutable();
    if (!path || path->row() < 0 || static_cast<std::size_t>(path->row()) >= themes->size())
        return;
    const std::int64_t row = path->row();
    const auto& theme = (*themes)[static_cast<std::size_t>(row)];
    // erase returns how many entries it removed, so it both tests and unticks: the first tap on
    // row 4 removes nothing and ticks it, the second removes 1 and unticks it.
    if (selectingTintaraThemes_.erase(row)) {
        theme->isChecked = false;
    } else {
        theme->isChecked = true;
        selectingTintaraThemes_[row] = theme;
    }
    if (auto cell =
            std::dynamic_pointer_cast<VoruzaTintaraSearchPaletteTableViewCell>(table->cellForRowAtIndexPath(*path)))
        if (auto check = cell->imageViewCheckMark())
            check->setHidden(!theme->isChecked);
    // Ticking rows 2 and 5 posts false both times; unticking 2 posts false again, and unticking 5
    // posts true.
    postButton(selectingTintaraThemes_.empty());
}

// ---- Lists ----

std::shared_ptr<VoruzaTintaraSearchPaletteAllTableViewController>
VoruzaTintaraSearchPaletteAllTableViewController::create()
{
    return make<VoruzaTintaraSearchPaletteAllTableViewController>();
}

std::shared_ptr<VoruzaTintaraSearchPalettePopularTableViewController>
VoruzaTintaraSearchPalettePopularTableViewController::create()
{
    return make<VoruzaTintaraSearchPalettePopularTableViewController>();
}

std::shared_ptr<VoruzaTintaraSearchPaletteMyThemesTableViewController>
VoruzaTintaraSearchPaletteMyThemesTableViewController::create()
{
    return make<VoruzaTintaraSearchPaletteMyThemesTableViewController>();
}

bool VoruzaTintaraSearchPaletteMyThemesTableViewController::shouldLoad()
{
    // When signed out, loadThemes returns before it blocks taps or starts the spinner. A missing
    // client ends here too, without the log line.
    auto client = tintaraClient();
    return client && client->isSignedIn();
}

void VoruzaTintaraSearchPaletteMyThemesTableViewController::willUpdateRows()
{
    // Called once the new list is in place but before the rows change, so the delegate chooses its
    // view from the new themes. An unchanged list doesn't get here.
    if (auto d = delegate())
        d->whichViewToShow();
}

void VoruzaTintaraSearchPaletteMyThemesTableViewController::viewWillDisappear(bool animated)
{
    VoruzaTintaraSearchPaletteBaseTableViewController::viewWillDisappear(animated);
    // These flags belong to myTintaraThemes(), which may be null; the base class clears those of
    // tintaraThemes_ in viewDidDisappear.
    if (auto mine = myTintaraThemes())
        for (const auto& theme : *mine->tintarathemesMutable())
            theme->isChecked = false;
}
