// The market's main screen: search in the navigation bar, and the phone's filter bar with its list popups.
#include "ui/market/browser/VoruzaMarketAssetContainerViewController.h"

#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/graphics/Text.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/containers/PopoverView.h"
#include "platform/ui/containers/Toolbar.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/ScrollView.h"
#include "ui/market/browser/VoruzaMarketAssetContainerText.h"
#include "ui/market/browser/VoruzaMarketAssetMainViewController.h"
#include "ui/market/browser/VoruzaMarketDataSource.h"

#include <cmath>

namespace {

using Container = VoruzaMarketAssetContainerViewController;
using namespace voruza::market::container;

constexpr double kPhoneFieldHeight = 35;
constexpr double kKeyboardToolbarHeight = 44;
// Taken off the whole width and height, so a centred popup keeps 35 points free on each side.
constexpr double kPopupMargin = 70;

// Indexed by selectedSortType_: 0 is featured, 1 recent, 2 most relevant and 3 downloaded.
// kSortNames must keep the same order, or a button would show one sort order's text with another's
// image.
const char* const kSortLabels[] = {"MARKET_ASSET_SORT_OPTION_FEATURED", "MARKET_ASSET_SORT_OPTION_RECENT",
                                   "MARKET_ASSET_SORT_OPTION_MOST_RELEVANT", "MARKET_ASSET_SORT_OPTION_DOWNLOADED"};
const char* const kSortNames[] = {"featured", "recent", "most-relevant", "downloaded"};

bool isPhoneIdiom()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Phone;
}

ns::Clock::Duration seconds(double value)
{
    // The cast is explicit because a floating-point duration doesn't convert implicitly to an
    // integer clock duration. Fractions below the clock's tick are cut off.
    return std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(value));
}

} // namespace

// The phone's filter bar.

std::string VoruzaMarketAssetContainerViewController::categoryString() const
{
    // Section 1 stands for all categories, and the categories themselves start at section 2, so
    // section 3 reads categories_[1]. A section outside the list gives an empty title.
    if (selectedCategoryIndexPath_.section == 1)
        return marketText("MARKET_ASSET_CATEGORY_ALL_CATEGORIES");
    const long index = selectedCategoryIndexPath_.section - 2;
    if (index < 0 || index >= long(categories_.size()))
        return {};
    return categories_[std::size_t(index)]->categoryName().value_or("");
}

std::string VoruzaMarketAssetContainerViewController::subCategoryString() const
{
    // Row 1 stands for the whole category, and its sub-categories start at row 2, so row 3 reads
    // the second one. A category without a sub-category list, or a row past its end, gives an
    // empty title.
    if (selectedCategoryIndexPath_.row() == 1)
        return marketText("MARKET_ASSET_SUB_CATEGORY_ALL");
    const long index = selectedCategoryIndexPath_.section - 2;
    const long sub = selectedCategoryIndexPath_.row() - 2;
    if (index < 0 || index >= long(categories_.size()) || sub < 0)
        return {};
    const auto& subs = categories_[std::size_t(index)]->subCategories();
    return subs && sub < long(subs->size()) ? (*subs)[std::size_t(sub)]->categoryName().value_or("") : "";
}

std::string VoruzaMarketAssetContainerViewController::sortString() const
{
    return selectedSortType_ >= 0 && selectedSortType_ <= 3 ? marketText(kSortLabels[selectedSortType_]) : "";
}

std::optional<cg::Image> VoruzaMarketAssetContainerViewController::categoryImage()
{
    // Row 0 is the entry for all categories. The other rows take the image of the selected
    // category, in its selected form because the bar shows the current choice.
    if (selectedCategoryIndexPath_.row() == 0)
        return marketImageNamed(std::string("category-all-selected"));
    return marketImageNamed(marketCategoryImageName(selectedCategoryID(), true));
}

std::optional<cg::Image> VoruzaMarketAssetContainerViewController::sortImage()
{
    // Guards the array index below. The caller then uses an image view without an image.
    if (selectedSortType_ < 0 || selectedSortType_ > 3)
        return std::nullopt;
    return marketImageNamed("sort-option-" + std::string(kSortNames[selectedSortType_]) + "-selected");
}

// Lays out an optional image, the title and a drop-down arrow from left to right, 5 points apart,
// in a view just large enough for them. With an image 20 wide, a title of 60 and an arrow of 8,
// the title starts at 25, the arrow at 90, and the view is 98 wide. Without an image these are 0,
// 65 and 73.
std::shared_ptr<ui::View>
VoruzaMarketAssetContainerViewController::createButtonViewWithTitle(const std::string& title,
                                                                    const std::shared_ptr<ui::ImageView>& imageView)
{
    cg::TextStyle style;
    style.font = lightFont(14);
    const ui::Size measured = cg::measureText(title, style);
    // Rounded up, as a label even a fraction narrower than its text could cut the title's end.
    const double tw = std::ceil(measured.width), th = std::ceil(measured.height);
    auto label = ui::Label::create();
    label->setFont(style.font);
    label->setTextColor(kFilterButtonTitle);
    label->setText(title);
    auto arrow = ui::ImageView::create(marketImageNamed(std::string("button-drop-down-arrow")).value_or(cg::Image()));
    const ui::Size arrowSize{std::ceil(arrow->image().size().width), std::ceil(arrow->image().size().height)};
    const ui::Size imageSize =
        imageView ? ui::Size{std::ceil(imageView->image().size().width), std::ceil(imageView->image().size().height)}
                  : ui::Size{0, 0};
    const double labelX = imageView ? imageSize.width + 5 : 0;
    const double arrowX = tw + labelX + 5;
    const double width = tw + (imageView ? imageSize.width + 5 : 0) + 5 + arrowSize.width;
    // The tallest of the three parts sets the height, and each part is then centred in it.
    const double height = std::max({imageSize.height, th, arrowSize.height});
    auto button = ui::View::create({0, 0, width, height});
    button->setBackgroundColor(cg::Color{0, 0, 0, 0});
    auto centred = [height](double x, ui::Size size) {
        return ui::Rect{x, std::ceil((height - size.height) / 2), size.width, size.height};
    };
    if (imageView) {
        imageView->setFrame(centred(0, imageSize));
        button->addSubview(imageView);
    }
    label->setFrame(centred(labelX, {tw, th}));
    button->addSubview(label);
    arrow->setFrame(centred(arrowX, arrowSize));
    button->addSubview(arrow);
    return button;
}

// Builds the bar anew from the current category, sub-category and sort order, since each button is
// sized to its title. Code that changes one of these calls this afterwards. It does nothing when
// there is no scroll view for the bar.
void VoruzaMarketAssetContainerViewController::reloadFilterButtons()
{
    if (!buttonBarScrollView_)
        return;
    // The old views leave the screen before the members are pointed at new ones; afterwards
    // nothing here could reach them to remove them.
    for (auto* view :
         {buttonBarView_.get(), categoryButtonView_.get(), subCategoryButtonView_.get(), sortButtonView_.get()})
        if (view)
            view->removeFromSuperview();
    // The controller owns the recognizers and they own this handler, so a strong pointer in it
    // would keep the controller alive for good.
    std::weak_ptr<Container> weak = self();
    auto recogniser = [&](std::shared_ptr<ui::TapGestureRecognizer>& tap) {
        // Each recognizer is made once and moved to the new button on later rebuilds.
        // showListViewPopup tells the buttons apart by the recognizer's address, and the handler
        // is thereby added just once.
        if (!tap) {
            tap = ui::TapGestureRecognizer::create();
            tap->setNumberOfTapsRequired(1);
            tap->addTarget(this, "showListViewPopup:", [weak](ui::GestureRecognizer& fired) {
                if (auto me = weak.lock())
                    me->showListViewPopup(fired);
            });
        }
        return tap;
    };
    categoryButtonView_ =
        createButtonViewWithTitle(categoryString(), ui::ImageView::create(categoryImage().value_or(cg::Image())));
    categoryButtonView_->addGestureRecognizer(recogniser(categoryTap_));
    const bool sub = hasSubCategories();
    // Cleared first, so that a category without sub-categories leaves no old button behind in the
    // member.
    subCategoryButtonView_.reset();
    if (sub) {
        subCategoryButtonView_ = createButtonViewWithTitle(subCategoryString(), nullptr);
        subCategoryButtonView_->addGestureRecognizer(recogniser(subCategoryTap_));
    }
    auto sortImageView = sortImage() ? ui::ImageView::create(*sortImage()) : ui::ImageView::create();
    sortButtonView_ = createButtonViewWithTitle(sortString(), sortImageView);
    sortButtonView_->addGestureRecognizer(recogniser(sortTap_));

    // Two buttons stand 26 points apart, three stand 20 apart. With widths of 90, 70 and 80, the
    // sub-category button starts at 110, the sort button at 200, and the total is 280.
    const double gap = sub ? 20 : 26;
    const double categoryWidth = categoryButtonView_->frame().width();
    const double subWidth = sub ? subCategoryButtonView_->frame().width() + gap : 0;
    const double total = categoryWidth + gap + subWidth + sortButtonView_->frame().width();
    const ui::Rect scroll = buttonBarScrollView_->bounds();
    buttonBarView_ = ui::View::create({0, 0, std::ceil(total), std::ceil(scroll.height())});
    buttonBarView_->setBackgroundColor(cg::Color{0, 0, 0, 0});
    const double barHeight = buttonBarView_->frame().height();
    auto place = [&](const std::shared_ptr<ui::View>& button, double x) {
        const ui::Rect frame = button->frame();
        button->setFrame({x, std::ceil((barHeight - frame.height()) / 2), frame.width(), frame.height()});
        buttonBarView_->addSubview(button);
    };
    place(categoryButtonView_, 0);
    if (sub)
        place(subCategoryButtonView_, categoryWidth + gap);
    place(sortButtonView_, categoryWidth + gap + subWidth);
    buttonBarScrollView_->addSubview(buttonBarView_);
    buttonBarScrollView_->setContentSize(buttonBarView_->frame().size);
    // A bar narrower than the scroll view is centred by insets: 280 in 320 leaves 20 on each side.
    // A wider one scrolls instead.
    if (scroll.width() > total) {
        const double side = std::ceil((scroll.width() - total) / 2);
        buttonBarScrollView_->setContentInset({0, side, 0, side});
    }
    // The bar was added last and so lies above the separator until this puts the line back on top.
    if (horizontalSeparator_)
        buttonBarScrollView_->bringSubviewToFront(horizontalSeparator_.get());
}

void VoruzaMarketAssetContainerViewController::showListViewPopup(ui::GestureRecognizer& recognizer)
{
    // Popups belong to the phone layout, and a tap while one is visible is ignored so that two
    // can't be open together.
    if (!isPhoneIdiom() || (listPopoverView_ && listPopoverView_->isVisible()))
        return;
    auto list = std::dynamic_pointer_cast<VoruzaMarketAssetListViewController>(
        VoruzaUXMarketAssetBrowserImpl::instantiateViewControllerWithIdentifier(
            VoruzaMarketAssetListViewController::kSceneIdentifier));
    // Leaving here, before the background is dimmed, means a failed load changes nothing on
    // screen.
    if (!list)
        return;
    list->setListViewPickerDelegate(std::static_pointer_cast<VoruzaMarketAssetListViewPickerDelegate>(self()));
    // The address of the recognizer decides the kind of list; one that is neither the sort nor the
    // category recognizer means sub-categories.
    const long kind = &recognizer == sortTap_.get()       ? VoruzaMarketAssetListViewController::Sort
                      : &recognizer == categoryTap_.get() ? VoruzaMarketAssetListViewController::Categories
                                                          : VoruzaMarketAssetListViewController::SubCategories;
    // The list gets its kind, its categories and the current choice before it is measured and
    // shown below.
    list->setVoruzaMarketAssetListViewType(kind);
    list->setCategories(categories_);
    list->setDidPerformSearch(didPerformSearch_);
    list->setSelectedSortType(selectedSortType_);
    list->setSelectedCategoryIndexPath(selectedCategoryIndexPath_);
    listViewController_ = list;
    showTranslucentBackgroundView(true, true);
    // A view that isn't in a window yet has none to measure, so the host view's bounds stand in.
    auto window = view()->window();
    const ui::Rect area = window ? window->bounds() : hostView()->bounds();
    const ui::Size fitted = list->sizeThatFits({area.width() - kPopupMargin, 0});
    // In an area of 320 by 480 the popup is 250 wide and at most 410 high; a shorter list keeps
    // its fitted height.
    const double height = std::min(fitted.height, area.height() - kPopupMargin);
    list->view()->setFrame({0, 0, area.width() - kPopupMargin, height});
    listPopoverView_ = ui::PopoverView::create();
    listPopoverView_->setDelegate(std::static_pointer_cast<ui::PopoverViewDelegate>(self()));
    listPopoverView_->setTip(ui::PopoverViewTip::None);
    // Shown in a popover view, the list is no presented controller: its appearance is told by hand.
    list->viewWillAppear(false);
    // The y is where a popup of this height has its top edge when centred: 240 - 205 = 35 for a
    // height of 410 in 480.
    listPopoverView_->showAtPoint({area.minX() + area.width() / 2, area.minY() + area.height() / 2 - height / 2},
                                  hostView(), list->view());
    list->viewDidAppear(false);
}

// Takes the choice made in a list and applies it to sort order, category and data source, then
// reloads. The item's "type" says which list it came from: a sort list supplies
// "selectedSortType", the others an "indexPath". A null item is ignored.
void VoruzaMarketAssetContainerViewController::listItemSelected(const ns::DictionaryPtr& item)
{
    if (!item)
        return;
    if (isPhoneIdiom()) {
        std::weak_ptr<Container> weak = self();
        // The popup closes after a short delay while the choice below takes effect at once. The
        // block holds the controller weakly and looks up the popover when it runs, so it does
        // nothing if either has gone by then.
        ns::dispatch::after(seconds(kListDismissDelay), ns::dispatch::mainQueue(), [weak] {
            auto me = weak.lock();
            if (!me || !me->listPopoverView_)
                return;
            auto popover = me->listPopoverView_;
            popover->dismiss(true);
            me->listPopoverView_.reset();
            me->listViewController_.reset();
        });
    }
    auto main = mainViewController();
    const long type = long(item->objectForKey("type").integerValue());
    if (type == VoruzaMarketAssetListViewController::Sort) {
        selectedSortType_ = long(item->objectForKey("selectedSortType").integerValue());
        // Read before the path below may be reset, so that a plain change of sort order keeps the
        // current category and sub-category.
        auto category = selectedCategoryID();
        auto subCategories = selectedSubCategoryID();
        // The number for downloaded depends on the list: 3 after a search, but 2 without one. A 2
        // picked after a search stays most relevant, while a 2 picked without one becomes 3 below.
        const bool toDownloaded =
            (didPerformSearch_ && selectedSortType_ == 3) || (!didPerformSearch_ && selectedSortType_ == 2);
        if (toDownloaded) {
            selectedSortType_ = 3;
            // Downloaded assets are shown without a search term or category, so the term, the
            // field's text, the flag and the path all go back to their start. The two local IDs
            // are cleared as well, since the reload uses those copies.
            searchQueryString_.reset();
            if (didPerformSearch_) {
                if (searchField_)
                    searchField_->setText("");
                didPerformSearch_ = false;
            }
            selectedCategoryIndexPath_ = ns::IndexPath::indexPathForRow(0, 1);
            category.reset();
            subCategories.reset();
        }
        if (dataSource_) {
            // The main controller's filter applies to the other sort orders; downloaded assets are
            // listed without a category filter.
            if (selectedSortType_ != 3 && main)
                dataSource_->setCategoryFilter(main->filter());
            else
                dataSource_->setCategoryFilter(std::nullopt);
            if (main)
                dataSource_->setCategoryFilterInclusive(main->filterIsInclusive());
        }
        // Comes after the filter changes, so that the reload starts with the filter for the new
        // sort order.
        reloadFromScratch(category, subCategories);
    } else if (auto path = marketIndexPathOf(item->objectForKey("indexPath"))) {
        // Row 0 means all categories: the configured filter is applied and the reload gets no IDs.
        if (path->row() == 0) {
            applyConfigurationFilter();
            reloadFromScratch(std::nullopt, std::nullopt);
        } else if (path->section >= 2 && path->section - 2 < long(categories_.size())) {
            const auto& category = categories_[std::size_t(path->section - 2)];
            std::optional<std::vector<std::string>> subCategories;
            // Row 1 is the whole category and leaves subCategories empty. Row 2 is the first
            // sub-category, so a pick at section 3, row 2 loads categories_[1] with its first
            // sub-category's ID.
            if (type == VoruzaMarketAssetListViewController::SubCategories && path->row() > 1 &&
                category->subCategories() && path->row() - 2 < long(category->subCategories()->size()))
                if (const auto& id = (*category->subCategories())[std::size_t(path->row() - 2)]->categoryID())
                    subCategories = std::vector<std::string>{*id};
            // Choosing a category switches the sort order to recent; choosing a sub-category keeps
            // the current one.
            if (type == VoruzaMarketAssetListViewController::Categories)
                selectedSortType_ = 1;
            if (dataSource_ && main)
                dataSource_->setCategoryFilter(main->filter());
            // The IDs are passed in because selectedCategoryIndexPath_ still holds the previous
            // choice at this point.
            reloadFromScratch(category->categoryID(), subCategories);
        }
        selectedCategoryIndexPath_ = *path;
    }
    // Runs last, so that the titles and images reflect the new sort order and path.
    reloadFilterButtons();
}

// Search.

void VoruzaMarketAssetContainerViewController::searchToolbarButtonHandler()
{
    // Replaces the navigation bar's content with a search field and a cancel button and gives the
    // field the focus. cancelSearch undoes this. Without a navigation bar, a size of 320 by 44 is
    // assumed.
    auto navigation = navigationController();
    const ui::Rect bar =
        navigation && navigation->navigationBar() ? navigation->navigationBar()->frame() : ui::Rect{0, 0, 320, 44};
    auto me = self();
    std::weak_ptr<Container> weak = me;
    const bool pad = isPadIdiom();

    const std::string cancelTitle = browserText("IDS_CAPTION_NAVIGATION_BAR_CANCEL_BUTTON", "Cancel");
    cg::TextStyle cancelStyle;
    cancelStyle.font = lightFont(18);
    // The button is as wide as its translated title, and the same width also sizes the phone's
    // field and the tablet's balancing space.
    const double cancelWidth = std::ceil(cg::measureText(cancelTitle, cancelStyle).width);
    auto cancel = ui::Button::buttonWithType(ui::ButtonType::Custom);
    cancel->titleLabel()->setFont(cancelStyle.font);
    cancel->titleLabel()->setMinimumScaleFactor(0.5);
    cancel->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    cancel->setFrame({0, 0, cancelWidth, bar.height()});
    cancel->setTitle(cancelTitle, ui::ControlStateNormal);
    cancel->setTitleColor(kSlate, ui::ControlStateNormal);
    // The handler is weak because the button ends up in the controller's own navigation item, and
    // a strong pointer would close a cycle.
    cancel->addTarget(ns::Selector(this, "cancelSearch",
                                   [weak] {
                                       if (auto strong = weak.lock())
                                           strong->cancelSearch();
                                   }),
                      ui::ControlEventTouchUpInside);
    auto cancelItem = ui::BarButtonItem::createWithCustomView(cancel);

    std::shared_ptr<ui::ImageView> background;
    if (pad) {
        // On a tablet the background image's own size decides the size of the field.
        const cg::Image image = commonImage("navbar-search-background");
        background = ui::ImageView::create(image);
        background->setFrame({0, 0, image.size().width, image.size().height});
    } else {
        // Phones, and devices of other idioms, take the phone's field.
        background = ui::ImageView::create(
            commonImage("navbar-search-background-stretchable").resizableImageWithCapInsets({3, 3, 3, 3}));
        // The field takes what the cancel button and 35 points of spacing leave: with a bar of 320
        // and a button of 50 it is 235 wide.
        background->setFrame({0, 0, bar.width() - (cancelWidth + 35), kPhoneFieldHeight});
    }
    // The text field sits inside this image view, so the view must accept touches for taps to
    // reach the field.
    background->setUserInteractionEnabled(true);
    const double backgroundHeight = background->frame().height();

    auto loupe = ui::ImageView::create(marketImageNamed(std::string("search-loupe")).value_or(cg::Image()));
    const ui::Size loupeSize = loupe->image().size();
    // The loupe has 10 points on its left and 5 on its right, so one 16 wide makes a view of 31.
    auto left = ui::View::create({0, 0, loupeSize.width + 15, backgroundHeight});
    loupe->setFrame({10, (backgroundHeight - loupeSize.height) / 2, loupeSize.width, loupeSize.height});
    left->addSubview(loupe);

    searchField_ = ui::TextField::create({0, 0, background->frame().width(), backgroundHeight});
    searchField_->setPlaceholder(browserText("IDS_CAPTION_SEARCH_PLACEHOLDER"));
    searchField_->setFont(lightFont(15));
    searchField_->setTextColor(kSlate);
    searchField_->setTintColor(kSearchTint);
    searchField_->setClearButtonMode(ui::TextFieldViewMode::Always);
    searchField_->setLeftView(left);
    searchField_->setLeftViewMode(ui::TextFieldViewMode::Always);
    searchField_->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    searchField_->setReturnKeyType(ui::ReturnKeyType::Search);
    // From here on the textField methods below receive the field's events and drive the search.
    searchField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(me));
    background->addSubview(searchField_);
    auto fieldItem = ui::BarButtonItem::createWithCustomView(background);

    auto item = navigationItem();
    // The title gives way to the field; cancelSearch puts it back from titleView_.
    item->setTitleView(nullptr);
    item->setTitle("");
    if (pad) {
        auto edge = ui::BarButtonItem::createWithBarButtonSystemItem(ui::BarButtonSystemItem::FixedSpace, {});
        edge->setWidth(1);
        auto balance = ui::BarButtonItem::createWithBarButtonSystemItem(ui::BarButtonSystemItem::FixedSpace, {});
        // As wide as the cancel button on the other side, so that the two flexible spaces hold the
        // field near the middle of the bar.
        balance->setWidth(cancelWidth);
        const auto flexible = [] {
            return ui::BarButtonItem::createWithBarButtonSystemItem(ui::BarButtonSystemItem::FlexibleSpace, {});
        };
        // Right-hand items are laid out from the right edge inwards, so cancel stands at the far
        // right and the balancing space at the left.
        item->setRightBarButtonItems({edge, cancelItem, flexible(), fieldItem, flexible(), balance});
        item->setLeftBarButtonItems({});
    } else {
        item->setRightBarButtonItems({});
        item->setLeftBarButtonItems({fieldItem, cancelItem});
        // The Done button above the phone's keyboard closes the keyboard without leaving search
        // mode.
        auto keyboardBar = ui::Toolbar::create({0, 0, view()->bounds().width(), kKeyboardToolbarHeight});
        keyboardBar->setBackgroundColor(cg::Color{1, 1, 1, 1});
        keyboardBar->setTintColor(kSlate);
        keyboardBar->setTranslucent(false);
        keyboardBar->setItems(
            {ui::BarButtonItem::createWithBarButtonSystemItem(ui::BarButtonSystemItem::FlexibleSpace, {}),
             ui::BarButtonItem::createWithBarButtonSystemItem(
                 ui::BarButtonSystemItem::Done, ns::Selector(this, "dismissiPhoneKeyboardHandler", [weak] {
                     if (auto strong = weak.lock())
                         strong->dismissiPhoneKeyboardHandler();
                 }))});
        searchField_->setInputAccessoryView(keyboardBar);
    }
    (void)searchField_->becomeFirstResponder(); // a field outside any window stays idle until it is shown
}

void VoruzaMarketAssetContainerViewController::dismissiPhoneKeyboardHandler()
{
    // The field and its text stay in the bar. If a search was made and the text is empty,
    // textFieldDidEndEditing then ends that search.
    if (searchField_)
        (void)searchField_->resignFirstResponder(); // the delegate always lets it end
}

void VoruzaMarketAssetContainerViewController::textFieldDidBeginEditing(ui::TextField& field)
{
    // The dimming shows while the field is empty and goes away when there is already a term, so
    // results stay clear to see.
    updateTranslucentSearchViewToShow(field.text().empty(), true);
}

void VoruzaMarketAssetContainerViewController::showSortOptions()
{
    // With a table the choices are its rows; without one they are the buttons of the filter bar.
    if (tableView_) {
        if (tableView_->numberOfSections() > 0)
            tableView_->reloadData();
        // Reloading drops the table's selection, so the current row is selected again.
        selectInTable(selectedCategoryIndexPath_);
    } else {
        reloadFilterButtons();
    }
}

bool VoruzaMarketAssetContainerViewController::textFieldShouldReturn(ui::TextField& field)
{
    if (!isOnline()) {
        (void)field.resignFirstResponder(); // the offline banner says why nothing is searched
        return true;
    }
    const std::string term = field.text();
    // An empty term starts no search and leaves the keyboard open.
    if (term.empty())
        return true;
    // Term and sort order are set before the reload so that it starts with them. A new search
    // begins with most relevant, number 2, in the category chosen at the time.
    searchQueryString_ = term;
    selectedSortType_ = 2;
    reloadFromScratch(selectedCategoryID(), selectedSubCategoryID());
    didPerformSearch_ = true;
    showSortOptions();
    (void)field.resignFirstResponder(); // the search stands either way
    showTranslucentBackgroundView(false, false);
    return true;
}

// Goes back to browsing the same category, with featured as the sort order. It leaves the field
// alone, so callers deal with its text and focus themselves.
void VoruzaMarketAssetContainerViewController::endActiveSearch()
{
    searchQueryString_.reset();
    selectedSortType_ = 0;
    reloadFromScratch(selectedCategoryID(), selectedSubCategoryID());
    didPerformSearch_ = false;
    showSortOptions();
}

bool VoruzaMarketAssetContainerViewController::textFieldShouldClear(ui::TextField& field)
{
    if (didPerformSearch_) {
        // Clears didPerformSearch_ before the field loses focus, so textFieldDidEndEditing doesn't
        // end the same search and reload a second time.
        endActiveSearch();
        (void)field.resignFirstResponder(); // the grid shows the unsearched assets either way
        // The field takes the focus back to clear itself: the keyboard closes once it has.
        std::weak_ptr<ui::TextField> weak = std::static_pointer_cast<ui::TextField>(field.shared_from_this());
        ns::dispatch::async(ns::dispatch::mainQueue(), [weak] {
            if (auto cleared = weak.lock())
                (void)cleared->resignFirstResponder(); // nothing to keep open
        });
    }
    // Not forced, so a dimming that is still on screen, even one fading out, is left as it is.
    updateTranslucentSearchViewToShow(true, false);
    return true;
}

void VoruzaMarketAssetContainerViewController::textFieldDidEndEditing(ui::TextField& field)
{
    // Closing the keyboard with a term in the field keeps the results; closing it with an empty
    // field ends the search.
    if (didPerformSearch_ && field.text().empty())
        endActiveSearch();
    updateTranslucentSearchViewToShow(false, true);
}

// Fades the dimming over the assets in or out. Without force, a call that asks for the state it is
// already in does nothing; with force, the fade runs again.
void VoruzaMarketAssetContainerViewController::updateTranslucentSearchViewToShow(bool show, bool force)
{
    auto dim = translucentSearchView_;
    if (!dim)
        return;
    if (show) {
        if (!force && !dim->isHidden())
            return;
        // Made visible at alpha 0 first, since a hidden view would show nothing of the fade up to
        // 0.25.
        dim->setHidden(false);
        dim->setBackgroundColor(kSearchDimming);
        dim->setAlpha(0);
        ui::View::animateWithDuration(kSearchDimmingFade, [dim] { dim->setAlpha(0.25); });
        return;
    }
    if (dim->isHidden() && !force)
        return;
    // Held by the fade in the dimming's own layer: weakly, or a browser closed meanwhile never frees it.
    std::weak_ptr<ui::View> faded = dim;
    // The view is hidden only once the fade is over; hiding it at the start would make it vanish
    // at once.
    ui::View::animateWithDuration(
        kSearchDimmingFade, [dim] { dim->setAlpha(0); },
        [faded](bool) {
            if (auto view = faded.lock())
                view->setHidden(true);
        });
}

void VoruzaMarketAssetContainerViewController::translucentSearchViewGestureRecognized()
{
    // cancelSearch empties searchField_, so the field is kept here for the call after it.
    auto field = searchField_;
    cancelSearch();
    if (field)
        (void)field->resignFirstResponder(); // search mode has ended either way
}

// Restores the bar that searchToolbarButtonHandler replaced, then drops the field and the search.
void VoruzaMarketAssetContainerViewController::cancelSearch()
{
    auto item = navigationItem();
    item->setLeftBarButtonItems({});
    // The close button comes back only if this browser has one.
    if (close_)
        item->setLeftBarButtonItem(close_);
    item->setRightBarButtonItems({});
    item->setRightBarButtonItems(browsingRightItems());
    item->setTitleView(titleView_);
    // The move empties the member before the field gives up focus. If the text is empty,
    // textFieldDidEndEditing ends a finished search during this call and the block below is
    // skipped; otherwise the block ends it.
    if (auto field = std::move(searchField_))
        (void)field->resignFirstResponder(); // the field goes either way
    searchQueryString_.reset();
    // When no search was made, the assets on screen are still those of browsing, so neither the
    // sort order nor the list changes.
    if (didPerformSearch_) {
        selectedSortType_ = 0;
        reloadFromScratch(selectedCategoryID(), selectedSubCategoryID());
        didPerformSearch_ = false;
        showSortOptions();
    }
}
