#include "publish/kit/GXTableViewCell.h"

std::shared_ptr<GXTableViewCell> GXTableViewCell::create(ui::TableViewCellStyle style,
                                                         const std::string& reuseIdentifier)
{
    auto cell = make<GXTableViewCell>();
    cell->setUpKitCell(style, reuseIdentifier);
    return cell;
}

void GXTableViewCell::setUpKitCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
{
    setUpCell(style, reuseIdentifier);
    setBackgroundColor(cg::Color{0, 0, 0, 0});
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

void GXTableViewCell::setObject(const GXRowObject& object)
{
    if (item_.lock() == object) {
        return;
    }
    item_ = object;
    itemDidChange();
}

void GXTableViewCell::prepareForReuse()
{
    ui::TableViewCell::prepareForReuse();
    item_.reset();
    itemDidChange();
}
