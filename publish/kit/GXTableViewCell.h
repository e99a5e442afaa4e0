#pragma once

#include "platform/ui/lists/TableViewCell.h"
#include "publish/kit/GXTableItem.h"

#include <memory>
#include <string>

namespace ui {
class TableView;
}

// A cell that shows one row object, held weakly; its class answers the row height before any cell exists.
class GXTableViewCell : public ui::TableViewCell {
public:
    static std::shared_ptr<GXTableViewCell> create(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "GXTableViewCell"; }

    GXRowObject item() const { return item_.lock(); }
    // Only an object other than the one shown changes the cell.
    void setObject(const GXRowObject& object);
    void prepareForReuse() override;
    // Each concrete cell class hides this with its own height.
    static double tableViewRowHeightForObject(ui::TableView&, const GXRowObject&) { return 0; }

protected:
    friend class ui::View;
    GXTableViewCell() = default;
    void setUpKitCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    // Told when the object shown changes (to another or to none).
    virtual void itemDidChange() {}

private:
    std::weak_ptr<ns::Object> item_;
};
