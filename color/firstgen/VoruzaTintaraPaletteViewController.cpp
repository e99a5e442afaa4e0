#include "color/firstgen/VoruzaTintaraPaletteViewController.h"

#include "color/firstgen/VoruzaTintaraCommon.h"
#include "color/firstgen/VoruzaTintaraNetworkErrorViewController.h"
#include "color/firstgen/VoruzaTintaraSearchPaletteBaseTableViewController.h"
#include "color/firstgen/VoruzaTintaraSearchPaletteContainerViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableViewCell.h"

namespace {

constexpr const char* kCellIdentifier = "tintaraPaletteTableViewCell";

// A new list of the given list's themes, in order.
std::shared_ptr<VoruzaTintaraThemes> copyOf(const std::shared_ptr<VoruzaTintaraThemes>& themes)
{
    auto copy = VoruzaTintaraThemes::create();
    if (themes)
        for (const auto& theme : *themes->tintarathemesMutable())
            copy->addTintaraThemeToEnd(theme);
    return copy;
}

} // namespace

VoruzaTintaraPaletteTableViewBaseViewController::VoruzaTintaraPaletteTableViewBaseViewController()
    : tintaraThemes_(VoruzaTintaraThemes::create())
{
}

long VoruzaTintaraPaletteTableViewBaseViewController::tableViewNumberOfRowsInSection(ui::TableView&, long)
{
    return tintaraThemes_ ? static_cast<long>(tintaraThemes_->tintarathemesMutable()->size()) : 0;
}

std::shared_ptr<ui::TableViewCell>
VoruzaTintaraPaletteTableViewBaseViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                const ns::IndexPath&)
{
    if (auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier))
        return cell;
    return ui::TableViewCell::create(ui::TableViewCellStyle::Default, kCellIdentifier);
}

std::shared_ptr<VoruzaTintaraPaletteViewController> VoruzaTintaraPaletteViewController::create()
{
    return make<VoruzaTintaraPaletteViewController>();
}

void VoruzaTintaraPaletteViewController::loadView()
{
    auto root = ui::View::create(ui::Screen::mainScreen()->bounds());
    root->setBackgroundColor(ui::Color{1, 1, 1, 1});
    tableView_ = ui::TableView::create(root->bounds());
    tableView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    auto self = std::static_pointer_cast<VoruzaTintaraPaletteViewController>(shared_from_this());
    tableView_->setDataSource(self);
    tableView_->setDelegate(self);
    root->addSubview(tableView_);
    setView(root);

    std::weak_ptr<VoruzaTintaraPaletteViewController> weak = self;
    rightButton_ = ui::BarButtonItem::createWithImage(
        VoruzaTintaraCommon::getImageFromTintaraResource("VoruzaTintaraButtonAddLight")
            .imageWithRenderingMode(cg::ImageRenderingMode::AlwaysOriginal),
        ui::BarButtonItemStyle::Plain, ns::Selector(this, "barButtonItemRightButton", [weak] {
            if (auto palette = weak.lock())
                palette->performSegueWithIdentifier(tintara::kSearchSegue, palette->rightButton_);
        }));
    navigationItem()->setRightBarButtonItem(rightButton_);
    navigationItem()->setTitle(tintara::localizedString("IDS_CAPTION_NAVIGATIONBAR_TEXT"));
}

void VoruzaTintaraPaletteViewController::setTintaraClientInfo(const VoruzaTintaraClientInfoPtr& info)
{
    setTintaraClient(std::make_shared<VoruzaTintaraClient>(info));
}

void VoruzaTintaraPaletteViewController::setIsPenTheCirraneAccountOwner(bool value)
{
    isPenTheCirraneAccountOwner_ = value;
}

void VoruzaTintaraPaletteViewController::setDefaultThemes(const std::shared_ptr<VoruzaTintaraThemes>& themes)
{
    defaultThemes_ = copyOf(themes);
}

void VoruzaTintaraPaletteViewController::setOwnedTintaraThemes(const std::shared_ptr<VoruzaTintaraThemes>& themes)
{
    ownedTintaraThemes_ = copyOf(themes);
}

void VoruzaTintaraPaletteViewController::performModelUpdate(const std::shared_ptr<VoruzaTintaraThemes>&)
{
    // Adding the chosen themes to the saved list belongs to the palette's own screen work, still to come.
}

void VoruzaTintaraPaletteViewController::prepareForSegue(ui::StoryboardSegue& segue, ns::Object*)
{
    if (segue.identifier() != tintara::kSearchSegue)
        return;
    auto search =
        std::dynamic_pointer_cast<VoruzaTintaraSearchPaletteContainerViewController>(segue.destinationViewController());
    if (!search)
        return;
    search->setTintaraClient(tintaraClient());
    search->setIsPenTheSource(isPenTheSource_);
    search->setIsPenTheCirraneAccountOwner(isPenTheCirraneAccountOwner_);
    search->setTintaraCirraneSignInCompletion(signIn_);
    search->setTintaraCirraneSignUpCompletion(signUp_);
    std::weak_ptr<VoruzaTintaraPaletteViewController> weak =
        std::static_pointer_cast<VoruzaTintaraPaletteViewController>(shared_from_this());
    search->setTintaraErrorCompletion([weak](const ns::ErrorPtr& error) {
        if (auto palette = weak.lock(); palette && palette->tintaraErrorCompletion_)
            palette->tintaraErrorCompletion_(error);
    });
    auto update = [weak](const std::shared_ptr<VoruzaTintaraThemes>& chosen) {
        if (auto palette = weak.lock())
            palette->performModelUpdate(chosen);
    };
    search->setTintaraRandomThemesCompletion(update);
    search->setTintaraPopularThemesCompletion(update);
    search->setTintaraMyThemesCompletion(update);
}

bool VoruzaTintaraPaletteViewController::canPerformUnwindSegueAction(const std::string& action, ui::ViewController&,
                                                                     ns::Object*)
{
    return action == tintara::kExitToPaletteAction;
}

void VoruzaTintaraPaletteViewController::unwindSegueAction(const std::string& action, ui::StoryboardSegue& segue)
{
    if (action == tintara::kExitToPaletteAction)
        exitToTintaraPaletteViewController(segue);
}

void VoruzaTintaraPaletteViewController::exitToTintaraPaletteViewController(ui::StoryboardSegue& segue)
{
    view()->setHidden(false);
    auto* source = segue.sourceViewController().get();
    if (auto* list = dynamic_cast<VoruzaTintaraSearchPaletteBaseTableViewController*>(source)) {
        if (list->tintaraNetworkError() != 0) {
            tintaraNetworkError_ = list->tintaraNetworkError();
            view()->setHidden(true);
        }
    } else if (auto* error = dynamic_cast<VoruzaTintaraNetworkErrorViewController*>(source)) {
        if (error->isRetryPressed())
            searchToBeShown_ = true;
    } else if (dynamic_cast<VoruzaTintaraSearchPaletteContainerViewController*>(source)) {
        shouldUpdateViewModel_ = false;
    }
}
