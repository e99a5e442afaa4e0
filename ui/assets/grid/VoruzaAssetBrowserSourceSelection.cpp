/*
 * Shows the sources the asset browser offers and lets the user pick one, as a scrolling row of
 * cells, a single button, or a popup list with a checkmark. Sources are string keys, narrowed by a
 * filter, and a weakly held delegate supplies the maps that turn a key into a title and an image
 * name. The current source is read from VoruzaCommonLearnedSettings whenever a cell is built or
 * the header is laid out. A pick in the row goes to the delegate. A pick in the popup is posted as
 * a notification, which the button listens for, and is then written to the settings.
 */
#include "ui/assets/grid/VoruzaAssetBrowserSourceSelection.h"

#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/objects/Value.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Nib.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/TableView.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaUXAssetBrowser.h"

#include <cmath>

namespace voruza::browser {

// Keeps the order of allSupportedDataSources, and that order becomes the index of each cell and
// row. With A, B and C supported and B refused by the filter, the result is A, C, so item 1 is C.
// A null filter is passed on as it is, and offersDataSource decides what it means.
std::vector<std::string> offeredDataSources(const VoruzaAssetDataSourceFilter* filter)
{
    std::vector<std::string> offered;
    for (const std::string& type : VoruzaAssetDataSourceFilter::allSupportedDataSources())
        if (VoruzaAssetDataSourceFilter::offersDataSource(filter, type))
            offered.push_back(type);
    return offered;
}

// Labels and text measuring must share this one style: a row cell's width is computed from
// measured text, so a label with another font could be cut off. If the named font can't be had,
// the system font at the same 15 points takes its place in both.
const cg::TextStyle& sourceTitleAttributes()
{
    static const cg::TextStyle attributes = [] {
        cg::TextStyle style;
        style.font = cg::Font::fontWithName("VoruzaClean-Light", 15).value_or(cg::Font::systemFont(15));
        style.color = cg::Color{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};
        return style;
    }(); // made once for the process: every row measures with it
    return attributes;
}

// The 17-point caps keep the corners undistorted while the middle stretches: at 120 points wide,
// 34 go to the two caps and 86 are stretched. A picture that can't be found gives an empty image,
// not a failure.
cg::Image sourceSelectionBackground()
{
    return VoruzaUXAssetBrowserImpl::imageNamed("button-source-selection-background-stretchable")
        .value_or(cg::Image())
        .resizableImageWithCapInsets({17, 17, 17, 17}, cg::ImageResizingMode::Stretch);
}

// The highlighted variant marks the chosen source, not a touch: row cells pass their selected
// state, the phone's button passes true, and popup rows pass false. The name "folder" would become
// "folder-highlighted". A missing picture yields an empty image.
cg::Image sourceIcon(const std::string& imageName, bool highlighted)
{
    return VoruzaUXAssetBrowserImpl::imageNamed(highlighted ? imageName + "-highlighted" : imageName)
        .value_or(cg::Image());
}

} // namespace voruza::browser

namespace {

using voruza::browser::sourceTitleAttributes;

const ui::Color kWhite{1, 1, 1, 1};

// Returns a copy because callers pass maps the delegate has just returned by value; a reference
// into such a temporary would dangle once the statement ends. An unknown key gives an empty string
// and, unlike operator[], adds nothing to the map.
std::string valueIn(const std::map<std::string, std::string>& map, const std::string& key)
{
    auto found = map.find(key);
    return found == map.end() ? std::string() : found->second;
}

} // namespace

// The tablet's cell.

std::shared_ptr<VoruzaAssetBrowserSourceSelectionGridHeaderViewCell>
VoruzaAssetBrowserSourceSelectionGridHeaderViewCell::create()
{
    auto cell = make<VoruzaAssetBrowserSourceSelectionGridHeaderViewCell>();
    cell->setUpCell();
    cell->setReuseIdentifier(kReuseIdentifier);
    cell->backgroundImageView_ = ui::ImageView::create();
    cell->sourceTypeImage_ = ui::ImageView::create();
    cell->sourceTypeLabel_ = ui::Label::create();
    cell->sourceTypeLabel_->setFont(sourceTitleAttributes().font);
    cell->sourceTypeLabel_->setTextColor(sourceTitleAttributes().color);
    // The background goes in first so that the icon and title are drawn over it.
    cell->contentView()->addSubview(cell->backgroundImageView_);
    cell->contentView()->addSubview(cell->sourceTypeImage_);
    cell->contentView()->addSubview(cell->sourceTypeLabel_);
    return cell;
}

void VoruzaAssetBrowserSourceSelectionGridHeaderViewCell::setDataSourceType(const std::string& type)
{
    // An unchanged type skips the refresh even if the title or image maps have been replaced
    // since. Whoever changes the maps must call resetSourceTypeImage, as the header does when it
    // fills a cell.
    if (type == dataSourceType_)
        return;
    dataSourceType_ = type;
    resetSourceTypeImage();
}

void VoruzaAssetBrowserSourceSelectionGridHeaderViewCell::setHighlighted(bool highlighted)
{
    ui::CollectionViewCell::setHighlighted(highlighted);
    if (isSelected())
        return;
    const double alpha = highlighted ? 0.5 : 1;
    sourceTypeLabel_->setAlpha(alpha);
    sourceTypeImage_->setAlpha(alpha);
}

void VoruzaAssetBrowserSourceSelectionGridHeaderViewCell::setSelected(bool selected)
{
    // Compared before the base class stores the new state; afterwards the two would be equal and
    // the icon would never be swapped.
    const bool changed = selected != isSelected();
    ui::CollectionViewCell::setSelected(selected);
    // Background and text colour are set even when the state is unchanged, so a repeated call is
    // harmless; only the icon and title lookup waits for a real change.
    backgroundImageView_->setImage(selected ? voruza::browser::sourceSelectionBackground() : cg::Image());
    sourceTypeLabel_->setTextColor(selected ? kWhite : sourceTitleAttributes().color);
    if (changed)
        resetSourceTypeImage();
}

// Looks up icon, title and accessibility identifier from the current type, maps and selected
// state, so all of these must be set beforehand. The new icon may have another width, which moves
// the label, hence the request for layout.
void VoruzaAssetBrowserSourceSelectionGridHeaderViewCell::resetSourceTypeImage()
{
    sourceTypeImage_->setImage(voruza::browser::sourceIcon(valueIn(imageNames_, dataSourceType_), isSelected()));
    const std::string title = valueIn(titles_, dataSourceType_);
    sourceTypeLabel_->setText(title);
    setAccessibilityIdentifier(title);
    setNeedsLayout();
}

void VoruzaAssetBrowserSourceSelectionGridHeaderViewCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    // Going through this class's own setter also clears the background and restores the plain icon
    // and text colour. The type and the maps stay until the next fill.
    setSelected(false);
}

void VoruzaAssetBrowserSourceSelectionGridHeaderViewCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    contentView()->setFrame(bounds());
    const ui::Rect area = bounds();
    backgroundImageView_->setFrame(area);
    // The fixed 15, 5 and 15 points here must match the sum in the header's item size method. With
    // a 24-point icon and a title measured at 61, the cell is 120 wide: the label starts at 15 +
    // 24 + 5 = 44 and gets 120 - 44 - 15 = 61, just what the title needs.
    const ui::Size icon = sourceTypeImage_->image().size();
    sourceTypeImage_->setFrame({15, std::floor((area.height() - icon.height) / 2), icon.width, icon.height});
    const double labelX = 15 + icon.width + 5;
    sourceTypeLabel_->setFrame({labelX, 0, std::max(0.0, area.width() - labelX - 15), area.height()});
}

// The header.

std::shared_ptr<VoruzaAssetBrowserSourceSelectionGridHeaderView>
VoruzaAssetBrowserSourceSelectionGridHeaderView::create(bool pad)
{
    auto header = make<VoruzaAssetBrowserSourceSelectionGridHeaderView>();
    header->pad_ = pad;
    // The frame comes before the setup because setUpPad creates the row from bounds().
    header->setFrame({0, 0, ui::Screen::mainScreen()->bounds().width(), kRowHeight});
    header->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    if (pad)
        header->setUpPad();
    else
        header->setUpPhone();
    header->orientation_ = ui::Application::sharedApplication()->statusBarOrientation();
    // Starts with the list for no filter; setDataSourceFilter replaces it.
    header->sources_ = voruza::browser::offeredDataSources(nullptr);
    return header;
}

VoruzaAssetBrowserSourceSelectionGridHeaderView::~VoruzaAssetBrowserSourceSelectionGridHeaderView() = default;

// Builds the scrolling row and leaves the button's views null. Other methods test row_, rowLayout_
// or the button's members for null to tell the two forms apart, so a header should have just one
// of them.
void VoruzaAssetBrowserSourceSelectionGridHeaderView::setUpPad()
{
    rowLayout_ = ui::CollectionViewFlowLayout::create();
    rowLayout_->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    rowLayout_->setMinimumInteritemSpacing(0);
    rowLayout_->setMinimumLineSpacing(0);
    rowLayout_->setSectionInset({10, 10, 10, 10});
    row_ = ui::CollectionView::create(bounds(), rowLayout_);
    row_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    row_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    row_->setShowsHorizontalScrollIndicator(false);
    // shared_from_this needs an owning shared_ptr, so this setup runs from create() and can't be
    // moved into the constructor.
    auto me = std::static_pointer_cast<VoruzaAssetBrowserSourceSelectionGridHeaderView>(shared_from_this());
    row_->setDataSource(me);
    row_->setDelegate(me);
    row_->registerNib(ui::Nib::nibWithNibName(VoruzaAssetBrowserSourceSelectionGridHeaderViewCell::kNib,
                                              VoruzaUXAssetBrowserImpl::frameworkBundle()),
                      VoruzaAssetBrowserSourceSelectionGridHeaderViewCell::kReuseIdentifier);
    addSubview(row_);
}

// Builds the button and leaves row_ and rowLayout_ null. The icon and title are children of the
// background, so they are placed in its coordinates.
void VoruzaAssetBrowserSourceSelectionGridHeaderView::setUpPhone()
{
    buttonBackground_ = ui::ImageView::create(voruza::browser::sourceSelectionBackground());
    buttonBackground_->setUserInteractionEnabled(true);
    buttonIcon_ = ui::ImageView::create();
    buttonLabel_ = ui::Label::create();
    buttonLabel_->setFont(sourceTitleAttributes().font);
    buttonLabel_->setTextColor(kWhite);
    addSubview(buttonBackground_);
    buttonBackground_->addSubview(buttonIcon_);
    buttonBackground_->addSubview(buttonLabel_);
    // Both closures below hold the header weakly: neither the notification center nor the tap
    // recognizer keeps it alive, and a call that comes after it is gone does nothing.
    std::weak_ptr<VoruzaAssetBrowserSourceSelectionGridHeaderView> weak =
        std::static_pointer_cast<VoruzaAssetBrowserSourceSelectionGridHeaderView>(shared_from_this());
    sourceChanged_ = ns::NotificationCenter::defaultCenter().addObserver(
        VoruzaAssetBrowserSourceSelectionDidChangeNotification, nullptr, [weak](const ns::Notification& notice) {
            auto me = weak.lock();
            if (!me || !notice.userInfo || !notice.userInfo->containsKey(VoruzaAssetBrowserSourceSelectionTypeKey))
                return;
            // The type is taken from the notice, not from the settings, because the popup posts
            // before it stores the pick. A value that isn't a string leaves the button as it was.
            if (auto type = notice.userInfo->objectForKey(VoruzaAssetBrowserSourceSelectionTypeKey).string())
                me->setButtonAppearanceForSourceType(*type);
        });
    tap_ = ui::TapGestureRecognizer::create();
    tap_->addTarget(this, "sourceButtonTapped:", [weak](ui::GestureRecognizer&) {
        if (auto me = weak.lock())
            me->sourceButtonTapped();
    });
    buttonBackground_->addGestureRecognizer(tap_);
}

// Changes the list but not the row on screen. Call reloadDataSources afterwards, since the row's
// cells and indexes still belong to the former list.
void VoruzaAssetBrowserSourceSelectionGridHeaderView::setDataSourceFilter(
    std::shared_ptr<VoruzaAssetDataSourceFilter> filter)
{
    dataSourceFilter_ = std::move(filter);
    sources_ = voruza::browser::offeredDataSources(dataSourceFilter_.get());
}

void VoruzaAssetBrowserSourceSelectionGridHeaderView::reloadDataSources()
{
    // The width sum belongs to the former cells, so it is cleared before the row asks again.
    totalCellsWidth_ = 0;
    if (row_)
        row_->reloadData();
}

void VoruzaAssetBrowserSourceSelectionGridHeaderView::recalculateLayoutForOrientation(
    ui::InterfaceOrientation orientation)
{
    // Titles and icons don't depend on orientation, so the row is only laid out again, not
    // reloaded; that is enough to have the centring inset computed for the new width.
    orientation_ = orientation;
    totalCellsWidth_ = 0;
    if (rowLayout_)
        rowLayout_->invalidateLayout();
}

// Fills the button from the delegate's maps and places it at once, since a new title changes where
// the centred icon and text start. A header built as a row has no label and returns early. Without
// a delegate the title is blank.
void VoruzaAssetBrowserSourceSelectionGridHeaderView::setButtonAppearanceForSourceType(const std::string& type)
{
    if (!buttonLabel_)
        return;
    auto delegate = delegate_.lock();
    buttonLabel_->setText(delegate ? valueIn(delegate->availableDataSourceTitles(), type) : std::string());
    buttonIcon_->setImage(voruza::browser::sourceIcon(
        delegate ? valueIn(delegate->availableDataSourceImageNames(), type) : std::string(), true));
    placeButton();
}

void VoruzaAssetBrowserSourceSelectionGridHeaderView::sourceButtonTapped()
{
    // The test is on the device, not on the form chosen in create(): a button shown on a tablet
    // ignores taps.
    if (ns::Device::userInterfaceIdiom() != ns::Device::Idiom::Phone)
        return;
    if (auto delegate = delegate_.lock())
        delegate->didTapSourceSelectionView(*this);
}

void VoruzaAssetBrowserSourceSelectionGridHeaderView::layoutSubviews()
{
    ui::CollectionReusableView::layoutSubviews();
    // The delegate hears the stored type on each layout pass, not only after a pick, so
    // headerViewDidSelectSourceType gets repeated calls with the same type.
    const std::string stored = VoruzaCommonLearnedSettings::lastAssetBrowserDataSourceType();
    if (auto delegate = delegate_.lock())
        delegate->headerViewDidSelectSourceType(stored);
    // The row needs no placing here: its autoresizing mask makes it follow the header's size.
    if (!buttonBackground_)
        return;
    // On a phone each pass also refreshes the title and icon from the stored type; elsewhere the
    // button keeps what it shows and is only placed.
    if (ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Phone)
        setButtonAppearanceForSourceType(stored);
    else
        placeButton();
}

// In a header 320 by 54 with a picture 34 high, room is 34 and the button becomes 300 by 34 at
// (10, 10). A 24-point icon and a 61-point title make 24 + 5 + 61 = 90, so the icon starts at (300
// - 90) / 2 = 105 and the title at 134. Set the image and text before calling this, as their sizes
// are read here.
void VoruzaAssetBrowserSourceSelectionGridHeaderView::placeButton()
{
    // The width less 10 points a side, its icon and title centred in it. At most as high as its picture, centred:
    // the picture's caps leave no rows to stretch, so a taller button drew a blank band over its title.
    const ui::Rect area = bounds();
    const double room = std::max(0.0, area.height() - 20);
    const double pictureHeight = buttonBackground_->image().size().height;
    // A picture without height would squash the button to nothing, so the whole room is used
    // instead.
    const double height = pictureHeight > 0 ? std::min(room, pictureHeight) : room;
    buttonBackground_->setFrame(
        {10, std::floor((area.height() - height) / 2), std::max(0.0, area.width() - 20), height});
    const ui::Size icon = buttonIcon_->image().size();
    const cg::Size title = cg::measureText(buttonLabel_->text(), sourceTitleAttributes());
    const double width = icon.width + 5 + std::ceil(title.width);
    // Read after the frame is set: the children are centred in the button's new size.
    const ui::Rect button = buttonBackground_->bounds();
    const double left = std::floor((button.width() - width) / 2);
    buttonIcon_->setFrame({left, std::floor((button.height() - icon.height) / 2), icon.width, icon.height});
    buttonLabel_->setFrame({left + icon.width + 5, 0, std::ceil(title.width), button.height()});
}

long VoruzaAssetBrowserSourceSelectionGridHeaderView::collectionViewNumberOfItemsInSection(ui::CollectionView&, long)
{
    return long(sources_.size());
}

std::shared_ptr<ui::CollectionViewCell>
VoruzaAssetBrowserSourceSelectionGridHeaderView::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                      const ns::IndexPath& path)
{
    auto cell = std::dynamic_pointer_cast<VoruzaAssetBrowserSourceSelectionGridHeaderViewCell>(
        view.dequeueReusableCellWithReuseIdentifier(
            VoruzaAssetBrowserSourceSelectionGridHeaderViewCell::kReuseIdentifier, path));
    // A dequeued cell of another class can't show a source, so a plain cell stands in for it.
    if (!cell)
        return ui::CollectionViewCell::create();
    // at() throws if the row asks for an index beyond sources_, which can happen when the list
    // shrinks without a reload.
    const std::string& type = sources_.at(std::size_t(path.item));
    if (auto delegate = delegate_.lock()) {
        cell->setAvailableDataSourceTitles(delegate->availableDataSourceTitles());
        cell->setAvailableDataSourceImageNames(delegate->availableDataSourceImageNames());
    }
    // The maps are filled before this, as the lookup reads them. The refresh below is still
    // needed: a reused cell that already has this type returns early from the setter and would
    // keep texts from its former maps.
    cell->setDataSourceType(type);
    cell->resetSourceTypeImage();
    if (type == VoruzaCommonLearnedSettings::lastAssetBrowserDataSourceType()) {
        selected_ = type;
        cell->setSelected(true);
        // Tells the row about the selection too, without animation or scrolling; the cell's own
        // flag alone would leave the row unaware of which item is selected.
        view.selectItemAtIndexPath(path, false, ui::CollectionViewScrollPositionNone);
    }
    return cell;
}

// Gives each cell its width and, at the last one, sets the left inset that centres the row. The
// sum is right only when sizes are asked for in rising order from item 0 through the end.
std::optional<ui::Size> VoruzaAssetBrowserSourceSelectionGridHeaderView::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView&, ui::CollectionViewLayout&, const ns::IndexPath& path)
{
    orientation_ = ui::Application::sharedApplication()->statusBarOrientation();
    // Every pass sizes the row from its first cell: the sum is the row's, however often it is laid out.
    if (path.item == 0)
        totalCellsWidth_ = 0;
    const std::string& type = sources_.at(std::size_t(path.item));
    auto delegate = delegate_.lock();
    const std::string title = delegate ? valueIn(delegate->availableDataSourceTitles(), type) : std::string();
    const std::string imageName = delegate ? valueIn(delegate->availableDataSourceImageNames(), type) : std::string();
    const double titleWidth = std::ceil(cg::measureText(title, sourceTitleAttributes()).width);
    // The plain icon is measured here even for the selected cell, which shows the highlighted one,
    // so both pictures should have the same width.
    const double width = titleWidth + voruza::browser::sourceIcon(imageName, false).size().width + 15 + 5 + 15;
    totalCellsWidth_ += long(width);
    // Portrait and landscape alike, the screen's bounds are those of the orientation shown.
    const long available = long(ui::Screen::mainScreen()->bounds().width());
    // Three cells of 120 points sum to 360; on a screen 1024 wide the inset is (1024 - 360) / 2 =
    // 332. A row as wide as the screen or wider starts at 10 and scrolls.
    const long left = totalCellsWidth_ >= available ? 10 : (available - totalCellsWidth_) / 2;
    // The inset the last cell leaves centres the whole row. Set only when it changes, and only then: a new inset
    // lays the row out again, and a pass that changed it at every cell would never settle.
    ui::EdgeInsets inset = rowLayout_->sectionInset();
    if (std::size_t(path.item) + 1 == sources_.size() && inset.left != double(left)) {
        inset.left = double(left);
        rowLayout_->setSectionInset(inset);
    }
    return ui::Size{width, 34};
}

void VoruzaAssetBrowserSourceSelectionGridHeaderView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                                             const ns::IndexPath& path)
{
    // A copy, not a reference: a delegate that sets a new filter during the call below would
    // replace sources_ and free the string.
    const std::string type = sources_.at(std::size_t(path.item));
    // Picking the source already selected neither calls the delegate nor reloads the row.
    if (type == selected_)
        return;
    if (auto delegate = delegate_.lock())
        delegate->headerViewDidSelectSourceType(type);
    totalCellsWidth_ = 0;
    // Rebuilt cells take their selected look from the stored setting, which this method doesn't
    // write itself. The delegate is told first, so anything it stores is in place before the
    // reload.
    if (row_)
        row_->reloadData();
    selected_ = type;
}

// The popup's cell.

std::shared_ptr<VoruzaAssetBrowserSourceSelectionPopupViewCell> VoruzaAssetBrowserSourceSelectionPopupViewCell::create()
{
    auto cell = make<VoruzaAssetBrowserSourceSelectionPopupViewCell>();
    cell->setUpCell(ui::TableViewCellStyle::Default, kReuseIdentifier);
    cell->leftImageView_ = ui::ImageView::create(
        VoruzaUXAssetBrowserImpl::imageNamed("more-popover-view-as-list-button-image").value_or(cg::Image()));
    cell->titleLabel_ = ui::Label::create();
    cell->titleLabel_->setFont(titleLabelAttributes().font);
    cell->titleLabel_->setTextColor(titleLabelAttributes().color);
    cell->separator_ = ui::View::create();
    cell->separator_->setBackgroundColor(ui::Color{0.85, 0.87, 0.89, 1});
    // One device pixel: at a scale of 2 this is half a point.
    cell->separatorHeight_ = 1 / ui::Screen::mainScreen()->scale();
    cell->contentView()->addSubview(cell->leftImageView_);
    cell->contentView()->addSubview(cell->titleLabel_);
    cell->contentView()->addSubview(cell->separator_);
    return cell;
}

// The picture's frame is a fixed 24-point square, so a new image needs no new layout.
void VoruzaAssetBrowserSourceSelectionPopupViewCell::setImage(cg::Image image)
{
    image_ = std::move(image);
    leftImageView_->setImage(image_);
}

void VoruzaAssetBrowserSourceSelectionPopupViewCell::setTitle(std::string title)
{
    title_ = std::move(title);
    titleLabel_->setText(title_);
    setNeedsLayout();
}

void VoruzaAssetBrowserSourceSelectionPopupViewCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    // In a row 44 points high the picture sits at y = (44 - 24) / 2 = 10. The title starts at 48,
    // which is 14 + 24 plus a gap of 10.
    const ui::Rect area = contentView()->bounds();
    leftImageView_->setFrame({14, std::floor((area.height() - 24) / 2), 24, 24});
    titleLabel_->setFrame({48, 0, std::max(0.0, area.width() - 48), area.height()});
    // The separator's width comes from the cell, not from the content view, which an accessory
    // such as the checkmark can narrow. In a cell 320 wide it is 306, from 14 to the right edge.
    separator_->setFrame({14, area.height() - separatorHeight_, bounds().width() - 14, separatorHeight_});
}

// The popup.

std::shared_ptr<VoruzaAssetBrowserSourceSelectionPopupViewController>
VoruzaAssetBrowserSourceSelectionPopupViewController::create()
{
    return make<VoruzaAssetBrowserSourceSelectionPopupViewController>();
}

// Leaves the table as it is, so set the filter before the popup is shown; a later change needs a
// reload by the caller.
void VoruzaAssetBrowserSourceSelectionPopupViewController::setDataSourceFilter(
    std::shared_ptr<VoruzaAssetDataSourceFilter> filter)
{
    dataSourceFilter_ = std::move(filter);
    sources_ = voruza::browser::offeredDataSources(dataSourceFilter_.get());
}

void VoruzaAssetBrowserSourceSelectionPopupViewController::viewDidLoad()
{
    ui::TableViewController::viewDidLoad();
    // The unfiltered list is only for a popup that was given no filter. An empty list with a
    // filter set means that the filter refused all sources, and it must stay empty.
    if (sources_.empty() && !dataSourceFilter_)
        sources_ = voruza::browser::offeredDataSources(nullptr);
    tableView()->setRowHeight(kRowHeight);
    tableView()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView()->registerClass([] { return VoruzaAssetBrowserSourceSelectionPopupViewCell::create(); },
                               VoruzaAssetBrowserSourceSelectionPopupViewCell::kReuseIdentifier);
}

std::shared_ptr<ui::TableViewCell>
VoruzaAssetBrowserSourceSelectionPopupViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                     const ns::IndexPath& path)
{
    auto cell = std::dynamic_pointer_cast<VoruzaAssetBrowserSourceSelectionPopupViewCell>(
        table.dequeueReusableCellWithIdentifier(VoruzaAssetBrowserSourceSelectionPopupViewCell::kReuseIdentifier));
    if (!cell)
        cell = VoruzaAssetBrowserSourceSelectionPopupViewCell::create();
    const std::string& type = sources_.at(std::size_t(path.row()));
    if (auto delegate = delegate_.lock()) {
        cell->setTitle(valueIn(delegate->availableDataSourceTitles(), type));
        cell->setImage(voruza::browser::sourceIcon(valueIn(delegate->availableDataSourceImageNames(), type), false));
    }
    // Accessory and selection style are reset first because a reused cell may still carry the
    // checkmark of the row it showed before.
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
    if (type == VoruzaCommonLearnedSettings::lastAssetBrowserDataSourceType()) {
        cell->setAccessoryType(ui::TableViewCellAccessoryType::Checkmark);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        // Remembered so that a later pick can clear this checkmark. It stays unset while the row
        // of the stored source hasn't been built.
        current_ = path;
    }
    return cell;
}

void VoruzaAssetBrowserSourceSelectionPopupViewController::tableViewWillDisplayCell(ui::TableView&,
                                                                                    ui::TableViewCell& cell,
                                                                                    const ns::IndexPath& path)
{
    // The last row has no separator: with four sources, row 3 gives 3 + 1 == 4 and hides it. The
    // flag is written for the other rows too, since a reused cell may have been the last one.
    // Adding 1 to the row avoids size() - 1, which would wrap around on an empty list.
    if (auto popupCell = dynamic_cast<VoruzaAssetBrowserSourceSelectionPopupViewCell*>(&cell))
        popupCell->separator()->setHidden(std::size_t(path.row()) + 1 == sources_.size());
}

void VoruzaAssetBrowserSourceSelectionPopupViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                                            const ns::IndexPath& path)
{
    auto tapped = table.cellForRowAtIndexPath(path);
    // The checked row is already the current source, so tapping it posts and stores nothing.
    if (!tapped || tapped->accessoryType() == ui::TableViewCellAccessoryType::Checkmark)
        return;
    // The checked row may have scrolled out of view and have no cell; then there is nothing to
    // clear, and its accessory is set afresh when it is built again.
    if (current_)
        if (auto checked = table.cellForRowAtIndexPath(*current_))
            checked->setAccessoryType(ui::TableViewCellAccessoryType::None);
    tapped->setAccessoryType(ui::TableViewCellAccessoryType::Checkmark);
    current_ = path;
    // Copied so that an observer that changes the filter during the post can't invalidate it
    // before it is stored.
    const std::string type = sources_.at(std::size_t(path.row()));
    ns::NotificationCenter::defaultCenter().postNotificationName(
        VoruzaAssetBrowserSourceSelectionDidChangeNotification, nullptr,
        ns::Dictionary::create({{VoruzaAssetBrowserSourceSelectionTypeKey, ns::Value(type)}}));
    // Stored after the post, so an observer that reads the setting while handling the notice still
    // finds the former source and must take the new one from userInfo.
    VoruzaCommonLearnedSettings::setLastAssetBrowserDataSourceType(type);
}
