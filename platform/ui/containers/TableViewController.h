#pragma once

#include "platform/ui/lists/TableView.h"
#include "platform/ui/kernel/ViewController.h"

#include <memory>

namespace ui {

class RefreshControl;

// A controller whose view is its table, and the table's data source and delegate. With
// clearsSelectionOnViewWillAppear (the default) the selected rows are deselected as the view appears.
class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    static std::shared_ptr<TableViewController> create(TableViewStyle style = TableViewStyle::Plain);
    const char* className() const override { return "TableViewController"; }

    std::shared_ptr<TableView> tableView();
    // A table lent to the controller keeps its data source and delegate; only the table it makes itself (and one
    // it adopts) answers to it.
    void setTableView(std::shared_ptr<TableView> table);
    bool clearsSelectionOnViewWillAppear() const { return clearsSelection_; }
    void setClearsSelectionOnViewWillAppear(bool clears) { clearsSelection_ = clears; }
    std::shared_ptr<RefreshControl> refreshControl() const { return refreshControl_; }
    // Added to the table as a subview.
    void setRefreshControl(std::shared_ptr<RefreshControl> control);

    void loadView() override;
    void viewWillAppear(bool animated) override;

    long tableViewNumberOfRowsInSection(TableView&, long) override { return 0; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, const ns::IndexPath&) override;

protected:
    explicit TableViewController(TableViewStyle style) : style_(style) {}
    // The table becomes the view, with this controller its data source and delegate: what loadView does.
    void adoptTableView(std::shared_ptr<TableView> table);
    template <class T, class... Args> static std::shared_ptr<T> make(Args&&... args)
    {
        return std::shared_ptr<T>(new T(std::forward<Args>(args)...));
    }

private:
    TableViewStyle style_;
    bool clearsSelection_ = true;
    std::shared_ptr<RefreshControl> refreshControl_;
};

} // namespace ui
