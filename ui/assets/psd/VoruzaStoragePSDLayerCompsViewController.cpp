/*
 * Feeds a table from a list of layer comps and remembers which row was picked. The cells ask
 * isHighlightedRow for their colour, so a change of the picked row shows once the table reloads. A
 * pick is stored first and announced last, through the notification centre, so the observers find
 * the new state in place.
 */
#include "ui/assets/psd/VoruzaStoragePSDLayerCompsViewController.h"

#include "model/assets/psd/preview/VoruzaPSDPreview.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "ui/assets/common/VoruzaCommonHelpers.h"
#include "ui/assets/files/VoruzaUXFileBrowser.h"

namespace {

cg::Font compsFont(const char* name, double size)
{
    return cg::Font::fontWithName(name, size).value_or(cg::Font::systemFont(size));
}

} // namespace

std::shared_ptr<VoruzaStoragePSDLayerCompsViewController> VoruzaStoragePSDLayerCompsViewController::create()
{
    return make<VoruzaStoragePSDLayerCompsViewController>();
}

void VoruzaStoragePSDLayerCompsViewController::setLayerComps(
    std::vector<std::shared_ptr<VoruzaPSDPreviewLayerComp>> comps)
{
    comps_ = std::move(comps);
    // An empty list is stored but the table is not told, so it shows its earlier rows until
    // something else reloads it.
    if (!comps_.empty())
        tableView()->reloadData();
}

bool VoruzaStoragePSDLayerCompsViewController::isHighlightedRow(long row) const
{
    // The negative test comes before the cast, as a negative row would turn into a huge unsigned
    // number.
    if (row < 0 || std::size_t(row) >= comps_.size())
        return false;
    // Once a row has been picked, the applied comp no longer counts: with comp 0 applied and row 2
    // picked, only row 2 is highlighted.
    if (selected_)
        return selected_->row() == row;
    // Comps are matched by the number of their id, not by pointer, so a separate object for the
    // same comp still matches. An applied comp with a null id matches no row.
    const auto& comp = comps_[std::size_t(row)];
    return applied_ && comp && !applied_->layerCompId().isNull() &&
           comp->layerCompId().doubleValue() == applied_->layerCompId().doubleValue();
}

long VoruzaStoragePSDLayerCompsViewController::tableViewNumberOfRowsInSection(ui::TableView&, long)
{
    return long(comps_.size());
}

std::shared_ptr<ui::TableViewCell>
VoruzaStoragePSDLayerCompsViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                         const ns::IndexPath& path)
{
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, kCellIdentifier);
    // A row past the end of the list gets a cell with no text set here instead of reading outside
    // the vector.
    const std::size_t row = std::size_t(path.row());
    if (row >= comps_.size())
        return cell;
    // Text, font and colour are all set each time, because a reused cell still carries those of
    // its former row. A null or nameless comp gives an empty title.
    cell->textLabel()->setText(comps_[row] ? comps_[row]->name().value_or("") : std::string());
    cell->textLabel()->setFont(compsFont("VoruzaClean-Regular", 16));
    cell->textLabel()->setTextColor(
        VoruzaCommonColorWithHexString::colorWithHexString(isHighlightedRow(path.row()) ? "#2098f5" : "#3f4c56", 1));
    return cell;
}

std::shared_ptr<ui::View>
VoruzaStoragePSDLayerCompsViewController::tableViewViewForHeaderInSection(ui::TableView& table, long)
{
    auto header = ui::View::create({0, 0, table.bounds().width(), 25});
    auto label = ui::Label::create({15, 0, table.bounds().width(), 25});
    label->setFont(compsFont("VoruzaClean-Bold", 10));
    label->setTextColor(VoruzaCommonColorWithHexString::colorWithHexString("#9da3a8", 1));
    auto bundle = VoruzaUXFileBrowser::frameworkBundle();
    const std::string format =
        bundle ? bundle->localizedString("IDS_CAPTION_LAYER_COMPS_DROPDOWN_SECTION_HEADER", "") : std::string();
    const std::string text = ns::formatLocalized(format, "%d", {long(comps_.size())});
    label->setText(text);
    label->setAccessibilityLabel(text);
    header->addSubview(label);
    return header;
}

void VoruzaStoragePSDLayerCompsViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                                const ns::IndexPath& path)
{
    // This clears the table's own selection mark; the lasting one is the blue text, which the
    // reload draws from selected_.
    table.deselectRowAtIndexPath(path, true);
    selected_ = path;
    table.reloadData();
    const std::size_t row = std::size_t(path.row());
    // The object posted is null when the row is outside the list, so observers have to allow for
    // that.
    const VoruzaPSDPreviewLayerComp* comp = row < comps_.size() ? comps_[row].get() : nullptr;
    ns::NotificationCenter::defaultCenter().postNotificationName(
        VoruzaStorageDidSelectLayerCompNotification, comp,
        ns::Dictionary::create({{VoruzaStorageSelectedLayerCompIndexPathKey,
                                 ns::Value(ns::Array::create({ns::Value(path.section), ns::Value(path.row())}))}}));
}
