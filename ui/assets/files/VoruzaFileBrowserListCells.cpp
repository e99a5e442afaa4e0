/*
 * Builds and lays out the rows of the file list: one for a folder, one for a file and one for an
 * empty list. Each create() makes the parts once, and for folder and file rows fills a set of
 * spaces. Later setters for editing or multi-select change those spaces and ask for a new layout,
 * and layoutSubviews turns them into frames, so no setter moves a part itself. The device kind,
 * the screen scale and, for file rows, the shared multi-select mode decide the numbers. A folder
 * or file row must go through prepareForReuse before it shows another item, because pictures,
 * texts and content modes stay on the parts.
 */
#include "ui/assets/files/VoruzaFileBrowserListCells.h"

#include "model/network/VoruzaNetworkReachability.h"
#include "platform/foundation/Device.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaFileBrowserAssetSelectionState.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/files/VoruzaBrowserScreenTexts.h"
#include "ui/assets/files/VoruzaFileBrowserGridCells.h"
#include "ui/assets/files/VoruzaUXFileBrowser.h"

#include <algorithm>
#include <cmath>

namespace {

using voruza::browser::browserText;
using voruza::browser::lightFont;

constexpr double kMaximumRowWidth = 745;
// Width of the leading strip kept for the check box. In multi-select the container starts one
// hairline after it, at 44.5 on a screen of scale 2.
constexpr double kCheckZone = 44;
// A phone's file title has this fixed width and not one worked out from the row. In multi-select
// it loses 44 plus a hairline, so at scale 2 it is 150.5.
constexpr double kPhoneTitleWidth = 195;
constexpr double kRowThumbnailFade = 0.3;
constexpr double kPicture = 40;
const cg::Color kText{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};
const cg::Color kDisabledText{176 / 255.0, 180 / 255.0, 183 / 255.0, 1};
const ui::Color kWhite{1, 1, 1, 1};
const ui::Color kPressed{237 / 255.0, 240 / 255.0, 241 / 255.0, 1};
const ui::Color kPhoneRow{246 / 255.0, 249 / 255.0, 250 / 255.0, 1};
const ui::Color kBorder{236 / 255.0, 239 / 255.0, 240 / 255.0, 1};
const ui::Color kSeparator{225 / 255.0, 230 / 255.0, 234 / 255.0, 1};

// One device pixel in points: 0.5 at scale 2, a third at scale 3. The borders, the separator and
// the gaps beside them use it to stay one pixel thin.
double hairline()
{
    return 1 / ui::Screen::mainScreen()->scale();
}

// Not the opposite of onPhone(): a device of another known kind fails both tests, so code that
// branches on the two needs to allow for neither being true.
bool onTablet()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
}

// A device that does not tell its kind counts as a phone.
bool onPhone()
{
    const auto idiom = ns::Device::userInterfaceIdiom();
    return idiom == ns::Device::Idiom::Phone || idiom == ns::Device::Idiom::Unspecified;
}

std::shared_ptr<ui::View> plainView(ui::View& parent, const ui::Color& colour)
{
    auto view = ui::View::create();
    view->setBackgroundColor(colour);
    parent.addSubview(view);
    return view;
}

// The image is optional because a named picture may not be found; the view is then made without
// one and can be given a picture later.
std::shared_ptr<ui::ImageView> pictureView(ui::View& parent, const std::optional<cg::Image>& image = std::nullopt)
{
    auto view = ui::ImageView::create();
    if (image)
        view->setImage(*image);
    view->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    parent.addSubview(view);
    return view;
}

std::shared_ptr<ui::Label> rowLabel(ui::View& parent, double size)
{
    auto label = ui::Label::create();
    label->setFont(lightFont(size));
    label->setTextColor(kText);
    parent.addSubview(label);
    return label;
}

// On a tablet a row is at most 745 wide, centred in a wider table.
ui::Rect limitedRowFrame(const ui::View& row, ui::Rect frame)
{
    // The row has no superview until it is put into a table, and then the frame passes through
    // unchanged.
    const ui::View* table = row.superview();
    if (onTablet() && table && table->bounds().width() > kMaximumRowWidth) {
        // In a table 1024 wide the row moves right by floor(279 / 2) = 139 and becomes 745 wide.
        // The shift is added to the x passed in, so callers must pass the full-width frame and not
        // one already shifted here.
        frame.origin.x += std::floor((table->bounds().width() - kMaximumRowWidth) / 2);
        frame.size.width = kMaximumRowWidth;
    }
    return frame;
}

// The row's frame of parts from its spaces: the container with its borders, the separator at its foot.
void layoutFrame(ui::View& content, const VoruzaFileBrowserListRowSpaces& s, ui::View& container, ui::View& left,
                 ui::View& right, ui::View& separator)
{
    const ui::Rect area = content.bounds();
    // The widths are held at zero or more, as a row can be laid out while it is still narrower
    // than its insets. A phone's file row 320 wide at scale 2 gets a container from 12 to 319: 320
    // − 12 − 1 = 307 wide.
    container.setFrame({s.containerLeft, 0, std::max(0.0, area.width() - s.containerLeft - s.containerRight),
                        std::max(0.0, area.height() - s.containerBottom)});
    left.setFrame({0, 0, s.leftBorderWidth, area.height()});
    right.setFrame({area.width() - s.rightBorderWidth, 0, s.rightBorderWidth, area.height()});
    separator.setFrame({s.separatorLeft, area.height() - s.separatorHeight,
                        std::max(0.0, area.width() - s.separatorLeft - s.separatorRight), s.separatorHeight});
}

} // namespace

// Folder row.

std::shared_ptr<VoruzaFileBrowserListViewFolderViewCell> VoruzaFileBrowserListViewFolderViewCell::create()
{
    auto cell = make<VoruzaFileBrowserListViewFolderViewCell>();
    // The content view is used right after this, so the cell is set up before any part is added.
    cell->setUpCell(ui::TableViewCellStyle::Default, kReuseIdentifier);
    auto& content = *cell->contentView();
    cell->containerView = plainView(content, onPhone() ? kPhoneRow : kWhite);
    // Made without a picture; setSharedFolder at the end of create() supplies it.
    cell->imageViewAssetPicture = pictureView(*cell->containerView);
    cell->imageViewAssetPicture->setContentMode(ui::ViewContentMode::Center);
    cell->folderArrowImageView =
        pictureView(*cell->containerView, VoruzaUXAssetBrowserImpl::imageNamed("list-view-cell-folder-arrow-image"));
    cell->folderArrowImageView->setContentMode(ui::ViewContentMode::Center);
    cell->labelMain = rowLabel(*cell->containerView, 16);
    cell->leftBorderView = plainView(content, kBorder);
    cell->rightBorderView = plainView(content, kBorder);
    cell->bottomSeparatorView = plainView(content, kSeparator);
    cell->setSelectedBackgroundView(ui::View::create());
    cell->selectedBackgroundView()->setBackgroundColor(kPressed);
    const double h = hairline();
    auto& s = cell->spaces_;
    s.leftBorderWidth = s.rightBorderWidth = h;
    if (onTablet())
        s.separatorLeft = s.containerLeft = h;
    s.separatorHeight = s.separatorRight = s.containerRight = s.containerBottom = h;
    // On a phone this call gives the container and the separator their left insets, which the
    // lines above set for a tablet only.
    cell->setEditing(false, false);
    cell->setSharedFolder(false);
    return cell;
}

void VoruzaFileBrowserListViewFolderViewCell::setTitle(const std::string& title)
{
    title_ = title;
    labelMain->setText(title);
}

void VoruzaFileBrowserListViewFolderViewCell::setSharedFolder(bool shared)
{
    sharedFolder_ = shared;
    auto picture = shared ? VoruzaUXFileBrowser::imageNamed("list-view-cell-shared-folder-thumbnail-image")
                          : VoruzaUXAssetBrowserImpl::imageNamed("list-view-cell-folder-thumbnail-image");
    // A picture that is not found becomes an empty image, so a reused row doesn't keep the
    // previous folder's picture.
    imageViewAssetPicture->setImage(picture.value_or(cg::Image()));
}

void VoruzaFileBrowserListViewFolderViewCell::setEditing(bool editing, bool)
{
    const double h = hairline();
    // At scale 2 a phone's container starts at 44.5 while editing and at 10.5 otherwise, the
    // separator at 44.5 or 12. On a tablet only the container moves and the separator keeps its
    // inset; other devices keep both values.
    if (onPhone()) {
        spaces_.containerLeft = editing ? kCheckZone + h : 10 + h;
        spaces_.separatorLeft = editing ? kCheckZone + h : 12;
    } else if (onTablet()) {
        spaces_.containerLeft = editing ? kCheckZone + h : h;
    }
    setNeedsLayout();
}

void VoruzaFileBrowserListViewFolderViewCell::setFrame(const ui::Rect& frame)
{
    // The narrowed frame is what the base class stores, so layoutSubviews already measures the
    // limited width.
    ui::TableViewCell::setFrame(limitedRowFrame(*this, frame));
}

void VoruzaFileBrowserListViewFolderViewCell::prepareForReuse()
{
    ui::TableViewCell::prepareForReuse();
    guid_.clear();
    setSharedFolder(false);
    setTitle("");
    setBackgroundColor(kWhite);
    hideHighlightOverlayView();
}

void VoruzaFileBrowserListViewFolderViewCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    layoutFrame(*contentView(), spaces_, *containerView, *leftBorderView, *rightBorderView, *bottomSeparatorView);
    // Read after layoutFrame has set the container's frame; taken earlier, it would be the size
    // from the previous pass.
    const ui::Rect box = containerView->bounds();
    imageViewAssetPicture->setFrame({10, std::floor((box.height() - kPicture) / 2), kPicture, kPicture});
    // The arrow's 22 points end 10 before the container's right edge.
    folderArrowImageView->setFrame({box.width() - 32, 0, 22, box.height()});
    // 62 is the picture's inset of 10, its width of 40 and a gap of 12. The 40 taken off at the
    // right leaves 8 between the title and the arrow.
    labelMain->setFrame({62, 0, std::max(0.0, box.width() - 62 - 40), box.height()});
}

void VoruzaFileBrowserListViewFolderViewCell::showHighlightOverlayView()
{
    // The container covers only part of the row, so both are painted to make the pressed colour
    // reach the edges.
    setBackgroundColor(kPressed);
    containerView->setBackgroundColor(kPressed);
}

void VoruzaFileBrowserListViewFolderViewCell::hideHighlightOverlayView()
{
    containerView->setBackgroundColor(onPhone() ? kPhoneRow : kWhite);
}

// File row.

std::shared_ptr<VoruzaFileBrowserListViewAssetViewCell> VoruzaFileBrowserListViewAssetViewCell::create()
{
    auto cell = make<VoruzaFileBrowserListViewAssetViewCell>();
    cell->setUpCell(ui::TableViewCellStyle::Default, kReuseIdentifier);
    auto& content = *cell->contentView();
    // The checkmark belongs to the content view and not to the container, so it stays at the
    // leading edge while the container moves right to uncover it.
    cell->selectionCheckmarkImage =
        pictureView(content, VoruzaUXAssetBrowserImpl::imageNamed("list-view-cell-selection-checkmark-image"));
    cell->selectionCheckmarkImage->setContentMode(ui::ViewContentMode::Center);
    cell->selectionCheckmarkImage->setHidden(true);
    cell->selectionCheckmarkImage->setAccessibilityLabel(browserText("IDS_CAPTION_LIST_VIEW_MULTI_SELECT_CHECKMARK"));
    cell->containerView = plainView(content, onPhone() ? kPhoneRow : kWhite);
    cell->imageViewAssetPicture = pictureView(*cell->containerView);
    cell->videoOverlayView =
        pictureView(*cell->containerView, VoruzaUXAssetBrowserImpl::imageNamed("video-play-button"));
    cell->videoOverlayView->setContentMode(ui::ViewContentMode::Center);
    cell->videoOverlayView->setHidden(true);
    cell->labelMain = rowLabel(*cell->containerView, 16);
    cell->durationLabel = rowLabel(*cell->containerView, 11);
    cell->durationLabel->setHidden(true);
    cell->leftBorderView = plainView(content, kBorder);
    cell->rightBorderView = plainView(content, kBorder);
    cell->bottomSeparatorView = plainView(content, kSeparator);
    const double h = hairline();
    auto& s = cell->spaces_;
    s.checkmarkLeft = s.leftBorderWidth = s.rightBorderWidth = h;
    if (onTablet())
        s.separatorLeft = s.containerLeft = h;
    else
        s.containerLeft = s.separatorLeft = 12;
    s.containerBottom = s.separatorHeight = s.separatorRight = h;
    // One hairline more than the folder row: the file row's right border sits inside its container's space.
    s.containerRight = 2 * h;
    s.titleWidth = kPhoneTitleWidth;
    cell->setDisabled(false);
    // A row made while multi-select is already on gets its indent here, without waiting for the
    // mode to change again.
    cell->adjustConstraintsForMultiSelectIfNecessary();
    return cell;
}

void VoruzaFileBrowserListViewAssetViewCell::setTitle(const std::string& title)
{
    title_ = title;
    labelMain->setText(title);
    containerView->setAccessibilityLabel(title);
}

void VoruzaFileBrowserListViewAssetViewCell::setDisabled(bool disabled)
{
    disabled_ = disabled;
    // Only the flag and the title's colour change; this does not stop the row from being selected.
    labelMain->setTextColor(disabled ? kDisabledText : kText);
}

void VoruzaFileBrowserListViewAssetViewCell::setVideoAsset(bool video)
{
    videoAsset_ = video;
    videoOverlayView->setHidden(!video);
}

void VoruzaFileBrowserListViewAssetViewCell::setDuration(unsigned long seconds)
{
    duration_ = seconds;
    // Zero means there is no duration to show. The label is hidden and its old text left in place,
    // since the next duration above zero replaces it before it matters.
    durationLabel->setHidden(seconds == 0);
    if (seconds == 0)
        return;
    // The grid tile's formatter is used, so a file's length reads the same in the list and in the
    // grid.
    const std::string text = VoruzaFileBrowserGridViewAssetViewCell::durationText(seconds);
    durationLabel->setText(text);
    durationLabel->setAccessibilityLabel(text);
}

void VoruzaFileBrowserListViewAssetViewCell::displayThumbnail(const std::optional<cg::Image>& image, double alpha,
                                                              bool animated)
{
    auto& picture = *imageViewAssetPicture;
    // Starts from invisible so that the new picture and content mode are in place before anything
    // is seen; both branches at the end bring the view up to the given alpha.
    picture.setAlpha(0);
    if (image) {
        picture.setImage(*image);
        // The room is 40 × 40 once the row has been laid out. One short side is enough to centre
        // the picture: 120 × 60 pixels at scale 2 is 60 × 30 points, and 30 is below 40. A picture
        // of 160 × 120 pixels, 80 × 60 points, keeps the current mode and is scaled to fit.
        const ui::Size room = picture.bounds().size;
        if (double(image->width()) / image->scale() < room.width ||
            double(image->height()) / image->scale() < room.height)
            picture.setContentMode(ui::ViewContentMode::Center); // a small picture is not blown up
    } else if (VoruzaNetworkReachability::sharedNetworkReachability()->isOnline()) {
        // Reached only online. Offline the view keeps what it holds, which is an empty image after
        // prepareForReuse.
        picture.setImage(
            VoruzaUXAssetBrowserImpl::imageNamed("list-view-cell-no-preview-thumbnail-image").value_or(cg::Image()));
        picture.setContentMode(ui::ViewContentMode::Center);
    }
    if (animated) {
        // The animation holds the picture view weakly, so it doesn't keep the view alive if the
        // row goes away first.
        std::weak_ptr<ui::ImageView> weak = imageViewAssetPicture;
        ui::View::animateWithDuration(
            kRowThumbnailFade, 0, 0,
            [weak, alpha] {
                if (auto shown = weak.lock())
                    shown->setAlpha(alpha);
            },
            nullptr);
    } else {
        picture.setAlpha(alpha);
        picture.setTransform(ui::AffineTransform::identity());
    }
}

void VoruzaFileBrowserListViewAssetViewCell::setSelected(bool selected, bool animated)
{
    ui::TableViewCell::setSelected(selected, animated);
    // Only the look of the check box changes here; whether it is visible is decided by setEditing.
    selectionCheckmarkImage->setImage(
        VoruzaUXAssetBrowserImpl::imageNamed(selected ? "list-view-cell-selection-checkmark-image-highlighted"
                                                      : "list-view-cell-selection-checkmark-image")
            .value_or(cg::Image()));
}

void VoruzaFileBrowserListViewAssetViewCell::setEditing(bool editing, bool)
{
    // The flag shows or hides the check box, but the indent comes from the shared mode. Switch the
    // mode before calling this, or the box and the room for it will disagree until the spaces are
    // adjusted again.
    selectionCheckmarkImage->setHidden(!editing);
    adjustConstraintsForMultiSelectIfNecessary();
}

void VoruzaFileBrowserListViewAssetViewCell::adjustConstraintsForMultiSelectIfNecessary()
{
    const double h = hairline();
    const bool mode = VoruzaFileBrowserAssetSelectionState::isMultiSelectModeActive();
    if (onPhone()) {
        if (mode) {
            // At scale 2 the container moves from 12 to 44.5 and the title shrinks from 195 to
            // 150.5. The title's right end goes from 12 + 62 + 195 = 269 to 44.5 + 62 + 150.5 =
            // 257, so the longer indent doesn't push it towards the duration.
            spaces_.containerLeft = spaces_.separatorLeft = kCheckZone + h;
            spaces_.titleWidth = kPhoneTitleWidth - (kCheckZone + h);
        } else {
            spaces_.containerLeft = spaces_.separatorLeft = 12;
            spaces_.titleWidth = kPhoneTitleWidth;
        }
    } else if (onTablet()) {
        spaces_.containerLeft = mode ? kCheckZone + h : h;
    } else if (mode) {
        spaces_.containerLeft = kCheckZone + h;
    }
    setNeedsLayout();
}

void VoruzaFileBrowserListViewAssetViewCell::setFrame(const ui::Rect& frame)
{
    ui::TableViewCell::setFrame(limitedRowFrame(*this, frame));
}

void VoruzaFileBrowserListViewAssetViewCell::prepareForReuse()
{
    ui::TableViewCell::prepareForReuse();
    // Cleared so that the last file's thumbnail isn't seen under the next file's name while its
    // own is still to come.
    imageViewAssetPicture->setImage(cg::Image());
    imageViewAssetPicture->setTransform(ui::AffineTransform::identity());
    imageViewAssetPicture->setAlpha(1);
    // displayThumbnail only ever switches to Center, so without this a reused row would show a
    // large thumbnail unscaled.
    imageViewAssetPicture->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    videoOverlayView->setHidden(true);
    durationLabel->setHidden(true);
    duration_ = 0;
    setDisabled(false);
    guid_.clear();
    setTitle("");
    hideHighlightOverlayView();
}

void VoruzaFileBrowserListViewAssetViewCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    layoutFrame(*contentView(), spaces_, *containerView, *leftBorderView, *rightBorderView, *bottomSeparatorView);
    const ui::Rect area = contentView()->bounds();
    // The box ends at 44, one hairline before the container begins in multi-select.
    selectionCheckmarkImage->setFrame({spaces_.checkmarkLeft, 0, kCheckZone - spaces_.checkmarkLeft, area.height()});
    const ui::Rect box = containerView->bounds();
    imageViewAssetPicture->setFrame({10, std::floor((box.height() - kPicture) / 2), kPicture, kPicture});
    // The play mark shares the thumbnail's frame and is drawn unscaled at its centre.
    videoOverlayView->setFrame(imageViewAssetPicture->frame());
    // Off the phone the title fills the container but leaves 60 at the right: 10 as a gap, 40 for
    // the duration and 10 to the edge.
    const double titleWidth = onPhone() ? spaces_.titleWidth : std::max(0.0, box.width() - 62 - 60);
    labelMain->setFrame({62, 0, titleWidth, box.height()});
    durationLabel->setFrame({box.width() - 50, 0, 40, box.height()});
}

void VoruzaFileBrowserListViewAssetViewCell::showHighlightOverlayView()
{
    setBackgroundColor(kPressed);
    containerView->setBackgroundColor(kPressed);
}

void VoruzaFileBrowserListViewAssetViewCell::hideHighlightOverlayView()
{
    setBackgroundColor(kWhite);
    // A selected row keeps the pressed colour when the highlight ends; the others go back to their
    // device's colour.
    containerView->setBackgroundColor(isSelected() ? kPressed : onPhone() ? kPhoneRow : kWhite);
}

// Empty row.

std::shared_ptr<VoruzaFileBrowserListViewEmptyViewCell> VoruzaFileBrowserListViewEmptyViewCell::create()
{
    auto cell = make<VoruzaFileBrowserListViewEmptyViewCell>();
    cell->setUpCell(ui::TableViewCellStyle::Default, kReuseIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto& content = *cell->contentView();
    cell->label = rowLabel(content, 20);
    cell->label->setTextAlignment(cg::TextAlignment::Center);
    // Zero lets the message wrap over as many lines as it needs.
    cell->label->setNumberOfLines(0);
    cell->label->setText(VoruzaUXFileBrowser::localizedString("IDS_CAPTION_STORAGE_NO_FILES"));
    cell->label->setAccessibilityLabel(cell->label->text());
    cell->searchIcon = pictureView(content, VoruzaUXAssetBrowserImpl::imageNamed("empty-state-search"));
    cell->searchIcon->setContentMode(ui::ViewContentMode::Center);
    // The two icons share one place, so one of them is always hidden: this one at first, then as
    // setSearching decides.
    cell->searchIcon->setHidden(true);
    cell->filesIcon =
        pictureView(content, VoruzaUXAssetBrowserImpl::imageNamed("collection-cell-empty-collection-thumbnail"));
    cell->filesIcon->setContentMode(ui::ViewContentMode::Center);
    return cell;
}

void VoruzaFileBrowserListViewEmptyViewCell::setSearching(bool searching)
{
    searching_ = searching;
    // This and setRootCollection both write the label and the offset, so the later call wins.
    // Leaving a search sets the general no-files text whatever rootCollection_ holds; calling
    // setRootCollection afterwards selects the text for a subfolder.
    label->setText(searching ? browserText("IDS_CAPTION_NO_SEARCH_RESULTS")
                             : VoruzaUXFileBrowser::localizedString("IDS_CAPTION_STORAGE_NO_FILES"));
    centerY_ = searching ? kSearchingOffset : 0;
    searchIcon->setHidden(!searching);
    filesIcon->setHidden(searching);
    setNeedsLayout();
}

void VoruzaFileBrowserListViewEmptyViewCell::setRootCollection(bool root)
{
    rootCollection_ = root;
    label->setText(
        VoruzaUXFileBrowser::localizedString(root ? "IDS_CAPTION_STORAGE_NO_FILES" : "IDS_CAPTION_EMPTY_FOLDER"));
    // Removes the offset of a search but leaves the icons alone; setSearching(false) is what
    // brings the files icon back.
    centerY_ = 0;
    label->setAccessibilityLabel(label->text());
    setNeedsLayout();
}

void VoruzaFileBrowserListViewEmptyViewCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    // The icon over the label, the pair centred and moved down by the offset (the content view keeps the row's
    // drawing: the row does not stretch it).
    const ui::Rect area = contentView()->bounds();
    constexpr double kIcon = 120, kLabel = 60;
    // In a row 400 high the pair of 180 starts at 110, or at 260 with the search offset of 150.
    // Nothing limits the result: in a row 100 high it is −40, and the pair runs over both edges
    // equally.
    const double top = std::floor((area.height() - kIcon - kLabel) / 2 + centerY_);
    searchIcon->setFrame({0, top, area.width(), kIcon});
    filesIcon->setFrame({0, top, area.width(), kIcon});
    label->setFrame({20, top + kIcon, std::max(0.0, area.width() - 40), kLabel});
}
