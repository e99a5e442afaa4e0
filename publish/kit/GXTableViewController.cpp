#include "publish/kit/GXTableViewController.h"

#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/controls/Label.h"
#include "publish/kit/base/FolivoColor.h"

#include <algorithm>

std::shared_ptr<GXTableViewController> GXTableViewController::create(GXListMode mode)
{
    return make<GXTableViewController>(mode);
}

GXTableViewController::~GXTableViewController()
{
    if (collectionView_) {
        collectionView_->setDelegate({});
    }
    if (tableView_) {
        tableView_->setDelegate({});
    }
}

void GXTableViewController::viewDidLoad()
{
    GXViewController::viewDidLoad();
    if (useCollectionView()) {
        createCollectionView();
    } else {
        createTableView();
    }
    if (autoloading_) {
        load();
    }
}

void GXTableViewController::viewWillAppear(bool animated)
{
    GXViewController::viewWillAppear(animated);
    if (useCollectionView() && collectionView_) {
        for (const auto& path : collectionView_->indexPathsForSelectedItems()) {
            collectionView_->deselectItemAtIndexPath(path, animated);
        }
    } else if (tableView_) {
        for (const auto& path : tableView_->indexPathsForSelectedRows()) {
            tableView_->deselectRowAtIndexPath(path, animated);
        }
    }
}

void GXTableViewController::viewDidLayoutSubviews()
{
    GXViewController::viewDidLayoutSubviews();
    ui::ScrollView* list = useCollectionView() ? static_cast<ui::ScrollView*>(collectionView_.get())
                                               : static_cast<ui::ScrollView*>(tableView_.get());
    if (!list) {
        return;
    }
    // The list runs under a translucent bar: its first rows start below it, and go under it as they scroll.
    double top = 0;
    auto* navigation = navigationController();
    if (navigation && !navigation->isNavigationBarHidden() && navigation->navigationBar()->isTranslucent()) {
        const ui::Rect bar =
            navigation->navigationBar()->convertRectToView(navigation->navigationBar()->bounds(), list);
        top = std::max(0.0, bar.maxY() - list->bounds().minY());
    }
    ui::EdgeInsets inset = list->contentInset();
    if (inset.top == top) {
        return;
    }
    const bool atTop = list->contentOffset().y <= -inset.top;
    inset.top = top;
    list->setContentInset(inset);
    ui::EdgeInsets indicators = list->scrollIndicatorInsets();
    indicators.top = top;
    list->setScrollIndicatorInsets(indicators);
    if (atTop) {
        list->setContentOffset({list->contentOffset().x, -top}, false);
    }
}

void GXTableViewController::createTableView()
{
    auto self = std::static_pointer_cast<GXTableViewController>(shared_from_this());
    tableView_ = ui::TableView::create(view()->bounds(), ui::TableViewStyle::Plain);
    tableView_->setBackgroundColor(cg::Color{0, 0, 0, 0});
    tableView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    tableView_->setSeparatorColor(cg::Color{0, 0, 0, 0});
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setSectionHeaderHeight(0);
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    if (customDataSource_) {
        tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(customDataSource_));
    } else {
        tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    }
    if (tabViewHeight() > 0) {
        tableView_->setScrollIndicatorInsets({0, 0, tabViewHeight(), 0});
        tableView_->setTableFooterView(footerView());
    }
    view()->addSubview(tableView_);
}

void GXTableViewController::createCollectionView()
{
    auto self = std::static_pointer_cast<GXTableViewController>(shared_from_this());
    collectionView_ = ui::CollectionView::create(view()->bounds(), ui::CollectionViewFlowLayout::create());
    collectionView_->setBackgroundColor(cg::Color{0, 0, 0, 0});
    collectionView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    collectionView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
    if (customDataSource_) {
        collectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(customDataSource_));
    } else {
        collectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    }
    if (tabViewHeight() > 0) {
        collectionView_->setScrollIndicatorInsets({0, 0, tabViewHeight(), 0});
        ui::EdgeInsets inset = collectionView_->contentInset();
        inset.bottom += collectionView_->scrollIndicatorInsets().bottom;
        collectionView_->setContentInset(inset);
    }
    view()->addSubview(collectionView_);
}

void GXTableViewController::setCustomDataSource(std::shared_ptr<GXListDataSource> source)
{
    customDataSource_ = std::move(source);
    if (!tableView_ && !collectionView_) {
        return;
    }
    auto self = std::static_pointer_cast<GXTableViewController>(shared_from_this());
    if (tableView_) {
        tableView_->setDataSource(customDataSource_
                                      ? std::static_pointer_cast<ui::TableViewDataSource>(customDataSource_)
                                      : std::static_pointer_cast<ui::TableViewDataSource>(self));
    }
    if (useCollectionView() && collectionView_) {
        collectionView_->setDataSource(customDataSource_
                                           ? std::static_pointer_cast<ui::CollectionViewDataSource>(customDataSource_)
                                           : std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    }
}

void GXTableViewController::load()
{
    items_.clear();
}

void GXTableViewController::reload()
{
    load();
    if (useCollectionView()) {
        if (collectionView_) {
            collectionView_->reloadData();
        }
    } else if (tableView_) {
        tableView_->reloadData();
    }
}

void GXTableViewController::setViewHidden(bool hidden)
{
    if (useCollectionView()) {
        if (collectionView_) {
            collectionView_->setHidden(hidden);
        }
    } else if (tableView_) {
        tableView_->setHidden(hidden);
    }
}

void GXTableViewController::setScrollingEnabled(bool enabled)
{
    if (useCollectionView()) {
        if (collectionView_) {
            collectionView_->setScrollEnabled(enabled);
        }
    } else if (tableView_) {
        tableView_->setScrollEnabled(enabled);
    }
}

long GXTableViewController::numberOfSections() const
{
    return sections_ ? long(sections_->size()) : 1;
}

long GXTableViewController::numberOfRowsInSection(long section) const
{
    if (!sections_) {
        return long(items_.size());
    }
    if (section < 0 || section >= long(items_.size())) {
        return 0;
    }
    auto* rows = dynamic_cast<GXTableSection*>(items_[std::size_t(section)].get());
    return rows ? long(rows->rows.size()) : 0;
}

GXRowObject GXTableViewController::objectAtIndexPath(const ns::IndexPath& path) const
{
    const long section = path.section, row = path.row();
    if (row < 0 || row >= numberOfRowsInSection(section)) {
        return nullptr;
    }
    if (!sections_) {
        return items_[std::size_t(row)];
    }
    return static_cast<GXTableSection&>(*items_[std::size_t(section)]).rows[std::size_t(row)];
}

std::shared_ptr<ui::View> GXTableViewController::footerView()
{
    auto footer = ui::View::create({0, 0, view()->bounds().width(), tabViewHeight() + kFooterGap});
    footer->setBackgroundColor(cg::Color{0, 0, 0, 0});
    return footer;
}

void GXTableViewController::followOverlay(bool hideWithSeparatorsOnly)
{
    const bool overlaid = isAnyOverlayViewVisible();
    if (!hideWithSeparatorsOnly) {
        setViewHidden(overlaid);
    } else if (!useCollectionView() && tableView_) {
        // Separators would show through the hint; a list without them stays in sight under it.
        if (overlaid) {
            if (tableView_->separatorStyle() != ui::TableViewCellSeparatorStyle::None) {
                tableView_->setHidden(true);
            }
        } else {
            tableView_->setHidden(false);
        }
    }
    setScrollingEnabled(!overlaid);
}

void GXTableViewController::showLoading(bool show)
{
    GXViewController::showLoading(show);
    followOverlay(false);
}

void GXTableViewController::showEmpty(bool show)
{
    GXViewController::showEmpty(show);
    followOverlay(true);
}

void GXTableViewController::showError(bool show, const ns::ErrorPtr& error)
{
    GXViewController::showError(show, error);
    followOverlay(true);
}

std::optional<std::string> GXTableViewController::tableViewTitleForHeaderInSection(ui::TableView&, long section)
{
    if (!sections_ || sections_->empty() || section < 0 || section >= long(sections_->size())) {
        return std::nullopt;
    }
    const ns::Value& entry = (*sections_)[std::size_t(section)];
    if (const std::string* title = entry.string()) {
        return *title;
    }
    return std::nullopt;
}

std::optional<double> GXTableViewController::tableViewHeightForHeaderInSection(ui::TableView& table, long section)
{
    const auto title = tableViewTitleForHeaderInSection(table, section);
    if (!title || title->empty()) {
        return 0.0;
    }
    if (table.style() == ui::TableViewStyle::Plain) {
        return kPlainHeaderHeight;
    }
    return section == 0 ? 0.0 : kGroupedHeaderHeight;
}

std::shared_ptr<ui::View> GXTableViewController::tableViewViewForHeaderInSection(ui::TableView& table, long section)
{
    const double width = table.bounds().width();
    const double height = tableViewHeightForHeaderInSection(table, section).value_or(0);
    auto header = ui::View::create({0, 0, width, height});
    auto label = ui::Label::create();
    label->setFrame({15, 0, width - 30, height});
    label->setTextAlignment(cg::TextAlignment::Left);
    label->setBackgroundColor(cg::Color{0, 0, 0, 0});
    label->setText(tableViewTitleForHeaderInSection(table, section).value_or(""));
    if (isPresentedFromSDK()) {
        label->setFont(cg::Font::fontWithName("VoruzaClean-Regular", 15).value_or(cg::Font::systemFont(15)));
        header->setBackgroundColor(cg::Color{242 / 255.0, 246 / 255.0, 247 / 255.0, 1});
        label->setTextColor(cg::Color{159 / 255.0, 175 / 255.0, 179 / 255.0, 1});
    } else {
        label->setFont(cg::Font::boldSystemFont(15));
        header->setBackgroundColor(cg::Color{247 / 255.0, 247 / 255.0, 247 / 255.0, 1});
        label->setTextColor(cg::Color{21 / 255.0, 21 / 255.0, 21 / 255.0, 1});
    }
    header->addSubview(label);
    return header;
}
