#include "color/firstgen/VoruzaTintaraSearchPaletteBaseTableViewController.h"

VoruzaTintaraSearchPaletteBaseTableViewController::VoruzaTintaraSearchPaletteBaseTableViewController(
    std::string cellIdentifier)
    : ui::TableViewController(ui::TableViewStyle::Plain), cellIdentifier_(std::move(cellIdentifier))
{
}

void VoruzaTintaraSearchPaletteBaseTableViewController::viewDidLoad()
{
    ui::TableViewController::viewDidLoad();
    tintaraThemes_ = VoruzaTintaraThemes::create();
    selectedTintaraThemes_ = VoruzaTintaraThemes::create();
    selectingTintaraThemes_.clear();
}

long VoruzaTintaraSearchPaletteBaseTableViewController::tableViewNumberOfRowsInSection(ui::TableView&, long)
{
    return tintaraThemes_ ? static_cast<long>(tintaraThemes_->totalCount()) : 0;
}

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
