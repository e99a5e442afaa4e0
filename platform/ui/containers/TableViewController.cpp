/*
 * Runs a controller whose view is a table. loadView makes the table and passes it to
 * adoptTableView, which names this controller as data source and delegate before installing it as
 * the view; setTableView installs a table without touching either.
 */
#include "platform/ui/containers/TableViewController.h"

#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/kernel/Screen.h"

namespace ui {

std::shared_ptr<TableViewController> TableViewController::create(TableViewStyle style)
{
    return make<TableViewController>(style);
}

// Null when the view is not a TableView.
std::shared_ptr<TableView> TableViewController::tableView()
{
    return std::dynamic_pointer_cast<TableView>(view());
}

void TableViewController::setTableView(std::shared_ptr<TableView> table)
{
    setView(std::move(table));
}

void TableViewController::adoptTableView(std::shared_ptr<TableView> table)
{
    // The roles are set before the table is moved on, as the pointer is empty afterwards.
    if (table) {
        auto self = std::static_pointer_cast<TableViewController>(shared_from_this());
        table->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
        table->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    }
    setTableView(std::move(table));
}

void TableViewController::loadView()
{
    adoptTableView(TableView::create(Screen::mainScreen()->bounds(), style_));
}

void TableViewController::setRefreshControl(std::shared_ptr<RefreshControl> control)
{
    // The old control leaves the table before its replacement goes in; null just removes it.
    if (refreshControl_) {
        refreshControl_->removeFromSuperview();
    }
    refreshControl_ = std::move(control);
    if (refreshControl_) {
        tableView()->addSubview(refreshControl_);
    }
}

void TableViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    if (!clearsSelection_) {
        return;
    }
    auto table = tableView();
    for (const auto& path : table->indexPathsForSelectedRows()) {
        table->deselectRowAtIndexPath(path, animated);
    }
}

// Goes with the default row count of 0; a subclass that reports rows has to supply their cells
// here.
std::shared_ptr<TableViewCell> TableViewController::tableViewCellForRowAtIndexPath(TableView&, const ns::IndexPath&)
{
    return nullptr;
}

} // namespace ui
