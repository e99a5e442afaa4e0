#include "color/firstgen/VoruzaTintaraSearchPaletteMyThemesMainViewController.h"

#include "color/firstgen/VoruzaTintaraSearchPaletteBaseTableViewController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"

std::shared_ptr<VoruzaTintaraSearchPaletteMyThemesMainViewController>
VoruzaTintaraSearchPaletteMyThemesMainViewController::create()
{
    return make<VoruzaTintaraSearchPaletteMyThemesMainViewController>();
}

void VoruzaTintaraSearchPaletteMyThemesMainViewController::loadView()
{
    auto root = ui::View::create(ui::Screen::mainScreen()->bounds());
    root->setBackgroundColor(ui::Color{1, 1, 1, 1});
    auto container = ui::View::create(root->bounds());
    container->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    root->addSubview(container);
    container_ = container;
    setView(root);
}

std::shared_ptr<VoruzaTintaraSearchPaletteMyThemesTableViewController>
VoruzaTintaraSearchPaletteMyThemesMainViewController::myThemesList() const
{
    const auto& children = childViewControllers();
    return children.empty()
               ? nullptr
               : std::dynamic_pointer_cast<VoruzaTintaraSearchPaletteMyThemesTableViewController>(children.front());
}

void VoruzaTintaraSearchPaletteMyThemesMainViewController::passOn(
    VoruzaTintaraSearchPaletteMyThemesTableViewController& list) const
{
    list.setTintaraClient(tintaraClient());
    list.setMyTintaraThemes(myTintaraThemes());
    list.setTintaraMyThemesCompletion(mine_);
}

void VoruzaTintaraSearchPaletteMyThemesMainViewController::prepareForSegue(ui::StoryboardSegue& segue, ns::Object*)
{
    if (auto list = std::dynamic_pointer_cast<VoruzaTintaraSearchPaletteMyThemesTableViewController>(
            segue.destinationViewController()))
        passOn(*list);
}

void VoruzaTintaraSearchPaletteMyThemesMainViewController::setTintaraClient(
    const std::shared_ptr<VoruzaTintaraClient>& client)
{
    tintaraClient_ = client;
    if (auto list = myThemesList())
        list->setTintaraClient(client);
}

void VoruzaTintaraSearchPaletteMyThemesMainViewController::setMyTintaraThemes(
    const std::shared_ptr<VoruzaTintaraThemes>& themes)
{
    myTintaraThemes_ = themes;
    if (auto list = myThemesList())
        list->setMyTintaraThemes(themes);
}

void VoruzaTintaraSearchPaletteMyThemesMainViewController::setTintaraMyThemesCompletion(VoruzaTintaraThemesBlock c)
{
    mine_ = std::move(c);
    if (auto list = myThemesList())
        list->setTintaraMyThemesCompletion(mine_);
}
