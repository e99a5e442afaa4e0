/*
 * Runs the frame around an asset grid: a source selection header above the first section and a
 * loading or error footer below the last. The controller is data source and delegate of its
 * collection view and passes the header's questions and taps on to its own delegate. registerNibs
 * has to run before the view loads, because viewDidLoad looks the nibs up by name. Showing or
 * hiding the footer only changes state and invalidates the layout; the layout then asks for
 * heights and views again, and the callbacks answer from that state.
 */
#include "ui/assets/grid/VoruzaAssetBrowserCollectionViewController.h"

#include "model/network/VoruzaNetworkReachability.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Nib.h"
#include "platform/ui/kernel/Screen.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"

#include <cmath>

namespace {

constexpr const char kFailedKey[] = "IDS_CAPTION_LOADING_MORE_ITEMS_FAILED";

// The bundle's text, or nothing when the bundle lacks the key.
std::string textOrNothing(const char* key)
{
    auto bundle = VoruzaUXAssetBrowserImpl::frameworkBundle();
    if (!bundle)
        return {};
    const std::string text = bundle->localizedString(key);
    // A lookup that comes back as the key itself counts as missing, so the label stays empty
    // instead of showing a raw identifier.
    return text == key ? std::string() : text;
}

// The header nib of the device kind; none for a kind that is neither.
const char* headerNib()
{
    switch (ns::Device::userInterfaceIdiom()) {
    case ns::Device::Idiom::Pad:
        return VoruzaAssetBrowserSourceSelectionGridHeaderView::kPadNib;
    case ns::Device::Idiom::Phone:
        return VoruzaAssetBrowserSourceSelectionGridHeaderView::kPhoneNib;
    default:
        return nullptr;
    }
}

} // namespace

// The footer.

std::shared_ptr<VoruzaAssetBrowserLoadingFooterView> VoruzaAssetBrowserLoadingFooterView::create()
{
    auto footer = make<VoruzaAssetBrowserLoadingFooterView>();
    footer->setFrame(
        {0, 0, ui::Screen::mainScreen()->bounds().width(), VoruzaAssetBrowserCollectionViewController::kFooterHeight});
    footer->label_ = ui::Label::create();
    footer->label_->setFont(cg::Font::fontWithName("VoruzaClean-Regular", 18).value_or(cg::Font::systemFont(18)));
    footer->label_->setTextColor(ui::Color{63 / 255.0, 76 / 255.0, 86 / 255.0, 1});
    footer->label_->setTextAlignment(cg::TextAlignment::Center);
    footer->label_->setText(textOrNothing(kFailedKey));
    footer->spinner_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::Gray);
    footer->addSubview(footer->label_);
    footer->addSubview(footer->spinner_);
    // Comes last because setType works on both the label and the spinner, which must exist by
    // then.
    footer->setType(VoruzaAssetBrowserFooterType::Loading);
    return footer;
}

void VoruzaAssetBrowserLoadingFooterView::setType(VoruzaAssetBrowserFooterType type)
{
    switch (type) {
    case VoruzaAssetBrowserFooterType::Loading:
        label_->setHidden(true);
        spinner_->startAnimating();
        break;
    case VoruzaAssetBrowserFooterType::Error:
        label_->setHidden(false);
        spinner_->stopAnimating();
        break;
    default:
        return; // no such state: the footer shows what it showed
    }
    type_ = type;
}

// A footer that showed the error goes back to loading before it is handed out again. The
// controller then sets the type it wants, so the reset does not hide a current error.
void VoruzaAssetBrowserLoadingFooterView::prepareForReuse()
{
    ui::CollectionReusableView::prepareForReuse();
    setType(VoruzaAssetBrowserFooterType::Loading);
}

void VoruzaAssetBrowserLoadingFooterView::layoutSubviews()
{
    ui::CollectionReusableView::layoutSubviews();
    const ui::Rect area = bounds();
    label_->setFrame(area);
    const ui::Size spinner = spinner_->frame().size;
    // Rounding down keeps the spinner's origin on whole points: in an area 375 wide, a spinner 20
    // wide would start at 177.5 and is put at 177.
    spinner_->setFrame({std::floor((area.width() - spinner.width) / 2),
                        std::floor((area.height() - spinner.height) / 2), spinner.width, spinner.height});
}

// The grid base.

std::shared_ptr<VoruzaAssetBrowserCollectionViewController> VoruzaAssetBrowserCollectionViewController::create()
{
    return make<VoruzaAssetBrowserCollectionViewController>();
}

// Registers factories under the nib names, so that the views are built in code when a nib is
// instantiated. The pad and phone headers share one class and differ in the flag given to create.
// Each factory copies the helper that wraps its object in a one-element list, as a reference to
// that local would dangle after this method returns.
void VoruzaAssetBrowserCollectionViewController::registerNibs()
{
    auto bundle = VoruzaUXAssetBrowserImpl::frameworkBundle();
    const auto one = [](std::shared_ptr<ns::Object> made) { return std::vector<std::shared_ptr<ns::Object>>{made}; };
    ui::Nib::registerNib(
        VoruzaAssetBrowserSourceSelectionGridHeaderView::kPadNib,
        [one](ns::Object*) { return one(VoruzaAssetBrowserSourceSelectionGridHeaderView::create(true)); }, bundle);
    ui::Nib::registerNib(
        VoruzaAssetBrowserSourceSelectionGridHeaderView::kPhoneNib,
        [one](ns::Object*) { return one(VoruzaAssetBrowserSourceSelectionGridHeaderView::create(false)); }, bundle);
    ui::Nib::registerNib(
        VoruzaAssetBrowserSourceSelectionGridHeaderViewCell::kNib,
        [one](ns::Object*) { return one(VoruzaAssetBrowserSourceSelectionGridHeaderViewCell::create()); }, bundle);
    ui::Nib::registerNib(
        VoruzaAssetBrowserLoadingFooterView::kNib,
        [one](ns::Object*) { return one(VoruzaAssetBrowserLoadingFooterView::create()); }, bundle);
    VoruzaUXAssetBrowserImpl::registerScene(VoruzaAssetBrowserSourceSelectionPopupViewController::kScene, [] {
        return VoruzaAssetBrowserSourceSelectionPopupViewController::create();
    });
}

std::shared_ptr<ui::CollectionViewLayout> VoruzaAssetBrowserCollectionViewController::makeLayout()
{
    return ui::CollectionViewWaterfallLayout::create();
}

void VoruzaAssetBrowserCollectionViewController::loadView()
{
    collectionView_ = ui::CollectionView::create(ui::Screen::mainScreen()->bounds(), makeLayout());
    collectionView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    collectionView_->setBackgroundColor(ui::Color{1, 1, 1, 1});
    collectionView_->setAlwaysBounceVertical(true);
    // shared_from_this needs the controller to be owned by a shared_ptr already, so this cannot
    // run from a constructor.
    auto me = std::static_pointer_cast<VoruzaAssetBrowserCollectionViewController>(shared_from_this());
    collectionView_->setDataSource(me);
    collectionView_->setDelegate(me);
    setView(collectionView_);
}

void VoruzaAssetBrowserCollectionViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    auto bundle = VoruzaUXAssetBrowserImpl::frameworkBundle();
    // For a device kind with no header nib nothing is registered and headerRegistered_ is not set;
    // the height and view callbacks below both test that flag.
    if (const char* nib = headerNib()) {
        collectionView_->registerNibForSupplementaryViewOfKind(
            ui::Nib::nibWithNibName(nib, bundle), ui::CollectionElementKindSectionHeader, kHeaderIdentifier);
        headerRegistered_ = true;
    }
    collectionView_->registerNibForSupplementaryViewOfKind(
        ui::Nib::nibWithNibName(VoruzaAssetBrowserLoadingFooterView::kNib, bundle),
        ui::CollectionElementKindSectionFooter, kFooterIdentifier);
    auto delegate = delegate_.lock();
    // Judged by the delegate at load time: with no delegate, or one that offers no titles, the
    // header gets no height.
    hideHeader_ = !delegate || delegate->availableDataSourceTitles().empty();
    if (auto header = header_.lock()) {
        header->setCloud(cloud_);
        if (initialOffset_.x > 0 && header->collectionView())
            header->collectionView()->setContentOffset(initialOffset_);
    }
}

void VoruzaAssetBrowserCollectionViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // The observer holds the controller weakly, so the registration does not keep it alive and a
    // notice arriving after its end does nothing.
    std::weak_ptr<VoruzaAssetBrowserCollectionViewController> weak =
        std::static_pointer_cast<VoruzaAssetBrowserCollectionViewController>(shared_from_this());
    sourceChanged_ = ns::NotificationCenter::defaultCenter().addObserver(
        VoruzaAssetBrowserSourceSelectionDidChangeNotification, nullptr, [weak](const ns::Notification& notice) {
            if (auto me = weak.lock())
                me->sourceTypeDidChange(notice);
        });
    if (auto header = header_.lock()) {
        header->recalculateLayoutForOrientation(interfaceOrientation());
        header->reloadDataSources();
    }
}

void VoruzaAssetBrowserCollectionViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    // Gives up the token taken in viewWillAppear; the next appearance registers a new one.
    sourceChanged_ = {};
}

void VoruzaAssetBrowserCollectionViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                                  double duration)
{
    ui::ViewController::willRotateToInterfaceOrientation(orientation, duration);
    // Uses the orientation that is coming, as the turn has not taken place yet; viewWillAppear
    // uses the current one.
    if (auto header = header_.lock())
        header->recalculateLayoutForOrientation(orientation);
}

void VoruzaAssetBrowserCollectionViewController::setupNavigationBar()
{
    auto delegate = delegate_.lock();
    if (!delegate)
        return;
    auto account = delegate->navigationBarAccountBarButtonItem();
    auto item = delegate->navigationItem();
    if (account && item)
        item->setRightBarButtonItem(account);
}

// Does nothing while any footer is showing, even an error, so changing from one type to the other
// takes a hideFooter first. The type and the flag are set before the layout is invalidated,
// because the callbacks that follow read both. Without a collection view only the state is kept,
// and the first layout picks it up.
void VoruzaAssetBrowserCollectionViewController::showLoadingFooter()
{
    if (showingFooter_)
        return;
    footerType_ = VoruzaAssetBrowserFooterType::Loading;
    showingFooter_ = true;
    if (collectionView_)
        collectionView_->collectionViewLayout()->invalidateLayout();
}

void VoruzaAssetBrowserCollectionViewController::showErrorFooter()
{
    // While the network is offline no error footer appears and the state stays as it was. A
    // loading footer still on show also blocks the error.
    if (showingFooter_ || !VoruzaNetworkReachability::sharedNetworkReachability()->isOnline())
        return;
    footerType_ = VoruzaAssetBrowserFooterType::Error;
    showingFooter_ = true;
    if (collectionView_)
        collectionView_->collectionViewLayout()->invalidateLayout();
}

void VoruzaAssetBrowserCollectionViewController::hideFooter()
{
    if (!showingFooter_)
        return;
    showingFooter_ = false;
    if (collectionView_)
        collectionView_->collectionViewLayout()->invalidateLayout();
}

cg::Point VoruzaAssetBrowserCollectionViewController::sourceSelectorContentOffset()
{
    auto header = header_.lock();
    return header && header->collectionView() ? header->collectionView()->contentOffset() : cg::Point{};
}

// The offset is kept as well as applied, so that a header handed out later can still receive it
// through applyOffset. A header already on show takes any offset at once, while the later route
// skips an x of 0 or less.
void VoruzaAssetBrowserCollectionViewController::setSourceSelectorContentOffset(cg::Point offset)
{
    initialOffset_ = offset;
    if (auto header = header_.lock(); header && header->collectionView())
        header->collectionView()->setContentOffset(offset);
}

std::map<std::string, std::string> VoruzaAssetBrowserCollectionViewController::availableDataSourceTitles()
{
    auto delegate = delegate_.lock();
    return delegate ? delegate->availableDataSourceTitles() : std::map<std::string, std::string>{};
}

std::map<std::string, std::string> VoruzaAssetBrowserCollectionViewController::availableDataSourceImageNames()
{
    auto delegate = delegate_.lock();
    return delegate ? delegate->availableDataSourceImageNames() : std::map<std::string, std::string>{};
}

// The header has this controller as its delegate, and the choice is only passed on; with no
// delegate left it is dropped.
void VoruzaAssetBrowserCollectionViewController::headerViewDidSelectSourceType(const std::string& type)
{
    if (auto delegate = delegate_.lock())
        delegate->didSelectSourceType(type);
}

void VoruzaAssetBrowserCollectionViewController::didTapSourceSelectionView(
    VoruzaAssetBrowserSourceSelectionGridHeaderView&)
{
    if (auto delegate = delegate_.lock())
        delegate->presentSourceTypeSelectionPopover();
}

std::shared_ptr<ui::CollectionViewCell>
VoruzaAssetBrowserCollectionViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath&)
{
    return ui::CollectionViewCell::create();
}

void VoruzaAssetBrowserCollectionViewController::applyOffset(
    const std::shared_ptr<VoruzaAssetBrowserSourceSelectionGridHeaderView>& header) const
{
    if (initialOffset_.x <= 0 || !header->collectionView())
        return;
    // After the hand-out: the row is laid out by then, so the offset is not clamped to an empty row.
    std::weak_ptr<VoruzaAssetBrowserSourceSelectionGridHeaderView> weak = header;
    // The block takes a copy of the offset and a weak header, so it needs nothing from the
    // controller and does nothing if the header is gone by the time it runs.
    const cg::Point offset = initialOffset_;
    ns::dispatch::async(ns::dispatch::mainQueue(), [weak, offset] {
        if (auto shown = weak.lock(); shown && shown->collectionView())
            shown->collectionView()->setContentOffset(offset);
    });
}

std::shared_ptr<ui::CollectionReusableView>
VoruzaAssetBrowserCollectionViewController::collectionViewViewForSupplementaryElementOfKind(ui::CollectionView& view,
                                                                                            const std::string& kind,
                                                                                            const ns::IndexPath& path)
{
    if (kind == ui::CollectionElementKindSectionFooter) {
        auto reusable = view.dequeueReusableSupplementaryViewOfKind(kind, kFooterIdentifier, path);
        if (auto footer = std::dynamic_pointer_cast<VoruzaAssetBrowserLoadingFooterView>(reusable)) {
            footer_ = footer;
            // Has to follow the dequeue, since a reused footer has just been put back to loading
            // by prepareForReuse.
            footer->setType(footerType_);
        }
        return reusable;
    }
    if (!headerRegistered_)
        return ui::CollectionReusableView::create(); // a device kind without a header: the layout's empty place
    auto reusable =
        view.dequeueReusableSupplementaryViewOfKind(ui::CollectionElementKindSectionHeader, kHeaderIdentifier, path);
    // Any other kind gets a view from the header's pool but is not remembered as the header or
    // connected to this controller.
    if (kind != ui::CollectionElementKindSectionHeader)
        return reusable;
    if (auto header = std::dynamic_pointer_cast<VoruzaAssetBrowserSourceSelectionGridHeaderView>(reusable)) {
        header_ = header;
        header->setCloud(cloud_);
        // This only queues the scrolling, so the delegate and the filter set below are in place
        // before the offset is applied.
        applyOffset(header);
        header->setDelegate(std::static_pointer_cast<VoruzaAssetBrowserCollectionViewController>(shared_from_this()));
        auto navigation = navigation_.lock();
        header->setDataSourceFilter(navigation ? navigation->dataSourceFilter() : nullptr);
    }
    return reusable;
}

ui::Size VoruzaAssetBrowserCollectionViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView&, ui::CollectionViewWaterfallLayout& layout, const ns::IndexPath& path)
{
    // Cells are square: a column width of 180 gives 180 by 180.
    const double width = layout.itemWidthInSectionAtIndex(path.section);
    return {width, width};
}

double VoruzaAssetBrowserCollectionViewController::collectionViewLayoutHeightForHeaderInSection(
    ui::CollectionView&, ui::CollectionViewWaterfallLayout&, long section)
{
    // Only the first section can have a header, and only if a nib was registered and the delegate
    // had titles at load time; otherwise the height of 0 leaves no room for one.
    return section == 0 && headerRegistered_ && !hideHeader_
               ? VoruzaAssetBrowserSourceSelectionGridHeaderView::kRowHeight
               : 0;
}

double VoruzaAssetBrowserCollectionViewController::collectionViewLayoutHeightForFooterInSection(
    ui::CollectionView& view, ui::CollectionViewWaterfallLayout&, long section)
{
    // Only the last section carries the footer: of three sections, section 2 matches because 2 + 1
    // == 3. Once hideFooter has cleared the flag, that section gets 0 as well.
    return showingFooter_ && section + 1 == view.numberOfSections() ? kFooterHeight : 0;
}
