/*
 * Builds and updates the tiles of a file grid: a folder, a file, and the single tile shown when
 * there is nothing to list. Each create() assembles the subviews once; setters then change
 * pictures, text and state, and layoutSubviews() places the parts from the tile's bounds. The file
 * tile avoids repeated work: setters such as setDuration() first compare with stored state, so
 * stored state and views must change together. Its prepareForReuse() goes through those setters to
 * undo the last file. The empty tile chooses its message from the search, folder and network
 * state.
 */
#include "ui/assets/files/VoruzaFileBrowserGridCells.h"

#include "model/network/VoruzaNetworkReachability.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaFileBrowserAssetSelectionState.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/files/VoruzaUXFileBrowser.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace {

// Width of the edge strips that keep their size when the background picture is stretched over a
// tile.
constexpr double kCaps = 2;
constexpr double kInset = 5;
constexpr double kCheckmarkSide = 30;
constexpr double kEditingFade = 0.2;
constexpr double kThumbnailFade = 0.3;
const cg::Color kSelectableTitle{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};
const cg::Color kExcludedTitle{204 / 255.0, 209 / 255.0, 213 / 255.0, 1};
const cg::Color kDurationColour{163 / 255.0, 174 / 255.0, 183 / 255.0, 1};
const ui::Color kOverlay{0, 0, 0, 0.15};

cg::Font tileFont(double size)
{
    // A missing named font falls back to the system font of the same size, so labels get a font
    // either way.
    return cg::Font::fontWithName("VoruzaClean-Light", size).value_or(cg::Font::systemFont(size));
}

cg::Image tileBackground(bool highlighted)
{
    // Every tile shown sets one: read from the bundle once for each state and screen scale (main thread only).
    struct GridTileBackground {
        double scale = 0;
        cg::Image image;
    };
    static GridTileBackground made[2];
    // Slot 0 holds the plain picture and slot 1 the highlighted one.
    GridTileBackground& kept = made[highlighted ? 1 : 0];
    const double scale = ui::Screen::mainScreen()->scale();
    // The stored scale starts at 0, which no screen has, so the first call loads the picture. A
    // different screen scale later replaces the slot, since only one scale is kept for each state.
    if (kept.scale != scale) {
        auto image = VoruzaUXCommon::imageNamed(highlighted ? "collection-cell-background-stretchable-highlighted"
                                                            : "collection-cell-background-stretchable");
        if (!image)
            return cg::Image(); // not kept: a bundle set later still gives it
        kept.image = image->resizableImageWithCapInsets({kCaps, kCaps, kCaps, kCaps});
        kept.scale = scale;
    }
    return kept.image;
}

std::shared_ptr<ui::ImageView> tileImageView(ui::View& parent, const std::optional<cg::Image>& image = std::nullopt)
{
    auto view = ui::ImageView::create();
    if (image)
        view->setImage(*image);
    parent.addSubview(view);
    return view;
}

std::shared_ptr<ui::Label> tileLabel(ui::View& parent, double size, const cg::Color& colour)
{
    auto made = ui::Label::create();
    made->setFont(tileFont(size));
    made->setTextColor(colour);
    parent.addSubview(made);
    return made;
}

std::shared_ptr<ui::View> tileOverlay(ui::View& parent)
{
    auto view = ui::View::create();
    view->setBackgroundColor(kOverlay);
    view->setHidden(true);
    // The overlay lies above the tile's content; without this it could take the touches meant for
    // what is under it.
    view->setUserInteractionEnabled(false);
    parent.addSubview(view);
    return view;
}

// The bundle's text for the key; the key itself when the bundle lacks it.
std::string bundleText(const std::shared_ptr<ns::Bundle>& bundle, const char* key)
{
    return bundle ? bundle->localizedString(key) : std::string(key);
}

bool reachable()
{
    return VoruzaNetworkReachability::sharedNetworkReachability()->isOnline();
}

} // namespace

// Folder tile.

std::shared_ptr<VoruzaFileBrowserGridViewFolderViewCell> VoruzaFileBrowserGridViewFolderViewCell::create()
{
    auto cell = make<VoruzaFileBrowserGridViewFolderViewCell>();
    cell->setUpCell();
    cell->setReuseIdentifier(kReuseIdentifier);
    auto& content = *cell->contentView();
    cell->backgroundImageView = tileImageView(content, tileBackground(false));
    cell->thumbnailImageView = tileImageView(content);
    // Centred rather than scaled, so the folder picture keeps its own size whatever the tile's.
    cell->thumbnailImageView->setContentMode(ui::ViewContentMode::Center);
    cell->folderArrowImageView =
        tileImageView(content, VoruzaUXAssetBrowserImpl::imageNamed("collection-cell-folder-arrow-image"));
    cell->titleLabel = tileLabel(content, 12.5, kSelectableTitle);
    // Added last, so the tint covers the picture, arrow and title alike.
    cell->highlightOverlayView = tileOverlay(content);
    // Gives the thumbnail its first picture; the view was created without one above.
    cell->setSharedFolder(false);
    return cell;
}

void VoruzaFileBrowserGridViewFolderViewCell::setTitle(const std::string& title)
{
    title_ = title;
    titleLabel->setText(title);
    setAccessibilityLabel(title);
    highlightOverlayView->setAccessibilityLabel(title);
}

void VoruzaFileBrowserGridViewFolderViewCell::setSharedFolder(bool shared)
{
    sharedFolder_ = shared;
    auto picture = shared ? VoruzaUXFileBrowser::imageNamed("collection-cell-shared-folder-thumbnail-image")
                          : VoruzaUXAssetBrowserImpl::imageNamed("collection-cell-folder-thumbnail-image");
    // A picture missing from the bundle clears the view, so a shared folder's picture can't stay
    // behind on a plain one.
    thumbnailImageView->setImage(picture.value_or(cg::Image()));
}

void VoruzaFileBrowserGridViewFolderViewCell::setHighlighted(bool highlighted)
{
    ui::CollectionViewCell::setHighlighted(highlighted);
    // A folder shows a press with the overlay, while a file tile swaps its background instead.
    highlightOverlayView->setHidden(!highlighted);
}

void VoruzaFileBrowserGridViewFolderViewCell::showHighlightOverlayView()
{
    highlightOverlayView->setHidden(false);
}
void VoruzaFileBrowserGridViewFolderViewCell::hideHighlightOverlayView()
{
    highlightOverlayView->setHidden(true);
}

void VoruzaFileBrowserGridViewFolderViewCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    const ui::Rect area = bounds();
    contentView()->setFrame(area);
    backgroundImageView->setFrame(area);
    highlightOverlayView->setFrame(area);
    const double band = VoruzaFileBrowserGridViewAssetViewCell::kTitleHeight;
    // The picture fills what is left above the title band. In a 160 by 150 tile it gets {5, 5,
    // 150, 115} and ends at 120, where the 30-high band begins.
    thumbnailImageView->setFrame({kInset, kInset, area.width() - 2 * kInset, area.height() - band - kInset});
    const double arrow = 12;
    folderArrowImageView->setFrame(
        {area.width() - kInset - arrow, area.height() - band + (band - arrow) / 2, arrow, arrow});
    // The title stops one inset before the arrow: at width 160 it runs from 10 to 138, and the
    // arrow starts at 143.
    titleLabel->setFrame({2 * kInset, area.height() - band, area.width() - 4 * kInset - arrow, band});
}

void VoruzaFileBrowserGridViewFolderViewCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    guid_.clear();
    title_.clear();
    titleLabel->setText("");
    setSharedFolder(false);
}

// File tile.

std::shared_ptr<VoruzaFileBrowserGridViewAssetViewCell> VoruzaFileBrowserGridViewAssetViewCell::create()
{
    auto cell = make<VoruzaFileBrowserGridViewAssetViewCell>();
    cell->setUpCell();
    cell->setReuseIdentifier(kReuseIdentifier);
    auto& content = *cell->contentView();
    // Subviews stack in the order they are added, so this sequence also decides what covers what.
    // The checkmark comes after the overlay so that the selection tint doesn't darken it.
    cell->backgroundImageView = tileImageView(content, tileBackground(false));
    cell->imageView = tileImageView(content);
    cell->imageView->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    cell->videoAdornment =
        tileImageView(content, VoruzaUXAssetBrowserImpl::imageNamed("collection-cell-video-adornment"));
    cell->videoAdornment->setHidden(true);
    cell->titleLabel = tileLabel(content, 12.5, kSelectableTitle);
    cell->durationLabel = tileLabel(content, 11, kDurationColour);
    cell->durationLabel->setTextAlignment(cg::TextAlignment::Right);
    cell->durationLabel->setHidden(true);
    cell->highlightOverlayView = tileOverlay(content);
    cell->selectionCheckmark = ui::Button::buttonWithType(ui::ButtonType::Custom);
    if (auto mark = VoruzaUXAssetBrowserImpl::imageNamed("collection-cell-selection-checkmark-button-image"))
        cell->selectionCheckmark->setImage(*mark, ui::ControlStateNormal);
    cell->selectionCheckmark->setContentMode(ui::ViewContentMode::Center);
    // The checkmark only displays state; a touch on it is left to the tile.
    cell->selectionCheckmark->setUserInteractionEnabled(false);
    cell->selectionCheckmark->setHidden(true);
    content.addSubview(cell->selectionCheckmark);
    cell->setSelectionStyle(VoruzaFileBrowserCellSelectionStyle::Selectable);
    // The callback holds the tile weakly, so it doesn't keep a discarded tile alive and does
    // nothing once the tile is gone. It hears only changes of mode: a tile created while
    // multi-select is already on starts with editing off until setEditing() is called.
    std::weak_ptr<VoruzaFileBrowserGridViewAssetViewCell> weak = cell;
    cell->modeChanged_ = ns::NotificationCenter::defaultCenter().addObserver(
        VoruzaFileBrowserAssetMultiSelectModeDidChangeNotification, nullptr, [weak](const ns::Notification&) {
            if (auto me = weak.lock())
                me->setEditing(VoruzaFileBrowserAssetSelectionState::isMultiSelectModeActive(), true);
        });
    return cell;
}

void VoruzaFileBrowserGridViewAssetViewCell::setTitle(const std::string& title)
{
    // A tile taken again for a file of the same name lays out no text.
    if (title == title_)
        return;
    title_ = title;
    titleLabel->setText(title);
    setAccessibilityLabel(title);
    backgroundImageView->setAccessibilityLabel(title);
}

void VoruzaFileBrowserGridViewAssetViewCell::setSelectionStyle(VoruzaFileBrowserCellSelectionStyle style)
{
    // The title's colour already says it (a new tile's is the selectable one).
    if (style == selectionStyle_)
        return;
    selectionStyle_ = style;
    titleLabel->setTextColor(style == VoruzaFileBrowserCellSelectionStyle::Selectable ? kSelectableTitle
                                                                                      : kExcludedTitle);
}

std::string VoruzaFileBrowserGridViewAssetViewCell::durationText(unsigned long seconds)
{
    char text[32];
    // Minutes aren't split into hours: 125 gives "2:05" and 3725 gives "62:05". The buffer has
    // room for the largest unsigned long.
    std::snprintf(text, sizeof text, "%li:%02li", long(seconds / 60), long(seconds % 60));
    return text;
}

void VoruzaFileBrowserGridViewAssetViewCell::setDuration(unsigned long seconds)
{
    if (seconds == duration_)
        return;
    duration_ = seconds;
    // Zero stands for no duration. The label keeps its old text while hidden, which is harmless
    // because any other value sets the text again.
    if (seconds == 0) {
        durationLabel->setHidden(true);
        return;
    }
    // The label may have been hidden during the last layout, so it needs its place before it
    // appears.
    showPart(*durationLabel);
    durationLabel->setText(durationText(seconds));
    durationLabel->setAccessibilityLabel(durationLabel->text());
}

void VoruzaFileBrowserGridViewAssetViewCell::setVideoAsset(bool video)
{
    if (video == videoAsset_)
        return;
    videoAsset_ = video;
    if (video)
        showPart(*videoAdornment);
    else
        videoAdornment->setHidden(true);
}

// An empty picture counts as none, so after setImage() with no value this returns nullopt rather
// than a picture of zero size.
std::optional<cg::Image> VoruzaFileBrowserGridViewAssetViewCell::image() const
{
    const cg::Image& shown = imageView->image();
    if (shown.width() <= 0 || shown.height() <= 0)
        return std::nullopt;
    return shown;
}

void VoruzaFileBrowserGridViewAssetViewCell::setImage(const std::optional<cg::Image>& image)
{
    imageView->setImage(image.value_or(cg::Image()));
}

void VoruzaFileBrowserGridViewAssetViewCell::showBackground(bool highlighted)
{
    // The flag starts false to match the plain background set in create(), so a new tile needs no
    // first call.
    if (backgroundHighlighted_ == highlighted)
        return;
    backgroundHighlighted_ = highlighted;
    backgroundImageView->setImage(tileBackground(highlighted));
}

void VoruzaFileBrowserGridViewAssetViewCell::setSelected(bool selected)
{
    ui::CollectionViewCell::setSelected(selected);
    // The base class has already been told, but an excluded tile draws no sign of it. checked_
    // records what is drawn, so selecting a tile twice loads no picture again.
    if (selectionStyle_ != VoruzaFileBrowserCellSelectionStyle::Selectable || selected == checked_)
        return;
    checked_ = selected;
    auto mark =
        VoruzaUXAssetBrowserImpl::imageNamed(selected ? "collection-cell-selection-checkmark-button-image-highlighted"
                                                      : "collection-cell-selection-checkmark-button-image");
    // If the bundle lacks the picture, the button keeps the one it has and the overlay alone shows
    // the change.
    if (mark)
        selectionCheckmark->setImage(*mark, ui::ControlStateNormal);
    if (selected)
        showPart(*highlightOverlayView);
    else
        highlightOverlayView->setHidden(true);
}

void VoruzaFileBrowserGridViewAssetViewCell::setHighlighted(bool highlighted)
{
    ui::CollectionViewCell::setHighlighted(highlighted);
    // An excluded tile gives no response to a press.
    if (selectionStyle_ == VoruzaFileBrowserCellSelectionStyle::Selectable)
        showBackground(highlighted);
}

void VoruzaFileBrowserGridViewAssetViewCell::showHighlightOverlayView()
{
    // Unlike setHighlighted(), this ignores the selection style and changes both the overlay and
    // the background.
    showPart(*highlightOverlayView);
    showBackground(true);
}

void VoruzaFileBrowserGridViewAssetViewCell::hideHighlightOverlayView()
{
    highlightOverlayView->setHidden(true);
    showBackground(false);
}

// Shows or hides the checkmark of a selectable tile, fading if asked. editing_ changes at once,
// before any fade ends, so it tells the wanted state and not what is on screen.
void VoruzaFileBrowserGridViewAssetViewCell::setEditing(bool editing, bool animated)
{
    if (selectionStyle_ != VoruzaFileBrowserCellSelectionStyle::Selectable || editing == editing_)
        return;
    editing_ = editing;
    if (editing) {
        if (animated) {
            // The fade needs a start value, so alpha drops to 0 first. Only alpha changes inside
            // the animation; showPart() places and unhides the mark outside it, so the mark fades
            // in where it belongs.
            selectionCheckmark->setAlpha(0);
            auto mark = selectionCheckmark;
            ui::View::animateWithDuration(kEditingFade, [mark] { mark->setAlpha(1); });
        }
        showPart(*selectionCheckmark);
        return;
    }
    if (!animated) {
        finishEditing(false);
        return;
    }
    std::weak_ptr<VoruzaFileBrowserGridViewAssetViewCell> weak =
        std::static_pointer_cast<VoruzaFileBrowserGridViewAssetViewCell>(shared_from_this());
    // The animation holds the checkmark itself but the tile only weakly, so a fade in progress
    // doesn't extend the tile's life.
    auto mark = selectionCheckmark;
    ui::View::animateWithDuration(
        kEditingFade, [mark] { mark->setAlpha(0); },
        [weak](bool) {
            // Editing may have been turned on again during the fade. Hiding the mark then would
            // leave an editing tile without its checkmark, hence the second look at editing_.
            if (auto me = weak.lock(); me && !me->editing_)
                me->finishEditing(false);
        });
}

void VoruzaFileBrowserGridViewAssetViewCell::finishEditing(bool)
{
    selectionCheckmark->setHidden(true);
    // Alpha returns to 1 behind the hidden state because showing the mark without animation only
    // unhides it; left at 0, it would stay invisible.
    selectionCheckmark->setAlpha(1);
}

ui::Rect VoruzaFileBrowserGridViewAssetViewCell::multiSelectCheckmarkFrame() const
{
    // Worked out from the bounds and not read from the view, whose frame can be out of date while
    // it is hidden.
    return partFrame(*selectionCheckmark, bounds());
}

// Tells the parts apart by address, and whatever matches no case gets the checkmark's place. A new
// occasional part therefore needs its own case here as well as an entry in the list in
// layoutSubviews(). In a 160 by 150 tile the duration gets {110, 120, 40, 30}, the video badge
// {10, 96, 24, 16} and the checkmark {125, 5, 30, 30}.
ui::Rect VoruzaFileBrowserGridViewAssetViewCell::partFrame(const ui::View& part, ui::Rect area) const
{
    const double band = area.height() - kTitleHeight;
    if (&part == highlightOverlayView.get())
        return area;
    if (&part == durationLabel.get())
        return {area.width() - 2 * kInset - 40, band, 40, kTitleHeight};
    if (&part == videoAdornment.get())
        return {2 * kInset, band - 24, 24, 16};
    return {area.width() - kCheckmarkSide - kInset, kInset, kCheckmarkSide, kCheckmarkSide};
}

// layoutSubviews() skips hidden parts, so a part must come into view through here; unhiding it
// directly could show it where an earlier tile size put it.
void VoruzaFileBrowserGridViewAssetViewCell::showPart(ui::View& part)
{
    const ui::Rect frame = partFrame(part, bounds());
    if (!(part.frame() == frame))
        part.setFrame(frame);
    part.setHidden(false);
}

void VoruzaFileBrowserGridViewAssetViewCell::displayThumbnail(const std::optional<cg::Image>& image, double alpha,
                                                              bool animated)
{
    // Shown at once, the picture takes its alpha in one change; a fade starts from none.
    if (animated)
        imageView->setAlpha(0);
    if (image) {
        const ui::Size box = imageView->bounds().size;
        // Centred only when smaller both ways, so small pictures aren't blown up. In a 150 by 115
        // box a 64 by 64 picture is centred, while 64 by 200 keeps the current mode, which is
        // aspect fit after create() or prepareForReuse(). Before the first layout an empty box
        // makes no picture count as smaller.
        if (image->width() < box.width && image->height() < box.height)
            imageView->setContentMode(ui::ViewContentMode::Center);
        imageView->setImage(*image);
    } else if (reachable()) {
        // Offline, this branch is skipped and the view keeps its current picture, though the alpha
        // below still applies.
        imageView->setContentMode(ui::ViewContentMode::Center);
        imageView->setImage(
            VoruzaUXAssetBrowserImpl::imageNamed("collection-cell-no-preview-image").value_or(cg::Image()));
    }
    if (!animated) {
        if (imageView->alpha() != alpha)
            imageView->setAlpha(alpha);
        return;
    }
    // The block holds the image view alone, not the tile.
    auto view = imageView;
    ui::View::animateWithDuration(kThumbnailFade, [view, alpha] { view->setAlpha(alpha); });
}

void VoruzaFileBrowserGridViewAssetViewCell::layoutSubviews()
{
    const ui::Rect area = bounds();
    // Every part's place follows the tile's bounds alone: a tile asked again with the bounds it was laid out for
    // keeps them where they are.
    if (laidOutFor_ && *laidOutFor_ == area)
        return;
    // Empty until the first layout, so that one always runs in full. The value outlives reuse,
    // which lets a tile of unchanged size skip this work for its next file.
    laidOutFor_ = area;
    ui::CollectionViewCell::layoutSubviews();
    contentView()->setFrame(area);
    backgroundImageView->setFrame(area);
    // In a tile lower than 35 the height would be negative, so it stops at 0.
    imageView->setFrame(
        {kInset, kInset, area.width() - 2 * kInset, std::max(0.0, area.height() - kTitleHeight - kInset)});
    // The 40 for the duration is set aside even when no duration shows, so the title's width
    // doesn't depend on the kind of file. At width 160 the title ends at 110, exactly where the
    // duration begins.
    titleLabel->setFrame({2 * kInset, area.height() - kTitleHeight, area.width() - 4 * kInset - 40, kTitleHeight});
    // The parts that show now and then (most tiles never show them) are placed as they show, not on every layout
    // of a tile taken again at another height.
    const std::initializer_list<ui::View*> occasional{highlightOverlayView.get(), durationLabel.get(),
                                                      videoAdornment.get(), selectionCheckmark.get()};
    // A visible part must move now, as showPart() may not be called for it again; a hidden one is
    // placed when it next appears.
    for (ui::View* part : occasional)
        if (!part->isHidden())
            part->setFrame(partFrame(*part, area));
}

void VoruzaFileBrowserGridViewAssetViewCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    // The pending ask belongs to the file that is leaving, so it goes before the picture is
    // cleared.
    dropThumbnailAsk();
    // Back to a new tile's state, changing only what differs from it: the grid sets the title, the selection and
    // the picture of the file the tile goes to next.
    if (imageView->contentMode() != ui::ViewContentMode::ScaleAspectFit)
        imageView->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    setDuration(0);
    // title_ stays along with the label's text. Clearing title_ alone would make setTitle() skip
    // an empty name and leave the old text showing.
    guid_.clear();
    // showHighlightOverlayView() shows the overlay without touching checked_, so
    // setSelected(false) below may return early and can't be relied on to hide it.
    if (!highlightOverlayView->isHidden())
        highlightOverlayView->setHidden(true);
    if (imageView->alpha() != 1)
        imageView->setAlpha(1);
    if (imageView->image())
        imageView->setImage(cg::Image());
    setSelected(false);
    // Must come before setEditing(), which ignores a tile that isn't selectable and would leave
    // the checkmark showing.
    setSelectionStyle(VoruzaFileBrowserCellSelectionStyle::Selectable);
    setVideoAsset(false);
    // Without animation, so the mark is gone before the tile appears with another file.
    setEditing(false, false);
    showBackground(false);
}

// Empty tile.

std::shared_ptr<VoruzaFileBrowserGridViewEmptyViewCell> VoruzaFileBrowserGridViewEmptyViewCell::create()
{
    auto cell = make<VoruzaFileBrowserGridViewEmptyViewCell>();
    cell->setUpCell();
    cell->setReuseIdentifier(kReuseIdentifier);
    auto& content = *cell->contentView();
    cell->label = tileLabel(content, 20, kSelectableTitle);
    cell->label->setTextAlignment(cg::TextAlignment::Center);
    // Zero lifts the limit on lines, so a long message can wrap.
    cell->label->setNumberOfLines(0);
    cell->label->setText(VoruzaUXFileBrowser::localizedString("IDS_CAPTION_STORAGE_NO_FILES"));
    cell->label->setAccessibilityLabel(cell->label->text());
    cell->searchIcon = tileImageView(content, VoruzaUXAssetBrowserImpl::imageNamed("empty-state-search"));
    cell->searchIcon->setContentMode(ui::ViewContentMode::Center);
    cell->searchIcon->setHidden(true);
    // Has no picture until setRootCollection() picks one through setMessage().
    cell->filesIcon = tileImageView(content);
    cell->filesIcon->setContentMode(ui::ViewContentMode::Center);
    return cell;
}

// Switches between the search message and the plain one, and is the only setter that changes which
// icon is visible. With searching off, the text set here depends on neither the folder nor the
// network; a later setRootCollection() replaces it with one that does.
void VoruzaFileBrowserGridViewEmptyViewCell::setSearching(bool searching)
{
    searching_ = searching;
    label->setText(searching ? bundleText(VoruzaUXAssetBrowserImpl::frameworkBundle(), "IDS_CAPTION_NO_SEARCH_RESULTS")
                             : VoruzaUXFileBrowser::localizedString("IDS_CAPTION_STORAGE_NO_FILES"));
    centerY_ = searching ? kSearchingOffset : 0;
    searchIcon->setHidden(!searching);
    filesIcon->setHidden(searching);
    setNeedsLayout();
}

void VoruzaFileBrowserGridViewEmptyViewCell::setRootCollection(bool root)
{
    rootCollection_ = root;
    // Must follow the assignment above, since the message depends on rootCollection_.
    setMessage();
    centerY_ = 0;
    label->setAccessibilityLabel(label->text());
    setNeedsLayout();
}

void VoruzaFileBrowserGridViewEmptyViewCell::setMessage()
{
    // The network state is read only at this moment. The tile doesn't watch for changes, so the
    // message stays as it is until setRootCollection() is called again.
    if (reachable()) {
        label->setText(VoruzaUXFileBrowser::localizedString(rootCollection_ ? "IDS_CAPTION_STORAGE_NO_FILES"
                                                                            : "IDS_CAPTION_EMPTY_FOLDER"));
        filesIcon->setImage(
            VoruzaUXAssetBrowserImpl::imageNamed("collection-cell-empty-collection-thumbnail").value_or(cg::Image()));
    } else {
        label->setText(bundleText(VoruzaUXCommon::frameworkBundle(), "IDS_CAPTION_NO_INTERNET_CONNECTION"));
        filesIcon->setImage(VoruzaUXCommon::imageNamed("offline-yield-sign").value_or(cg::Image()));
    }
}

void VoruzaFileBrowserGridViewEmptyViewCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    const ui::Rect area = bounds();
    contentView()->setFrame(area);
    // The icon over the label, the pair centred and moved down by the offset.
    constexpr double kIcon = 120, kLabel = 60;
    // Rounded down so the icon and label start on a whole point. With a height of 480 the 180-high
    // pair starts at 150, or at 210 while searching; in a tile lower than 180 and with no offset
    // the start is negative and the pair overflows at both ends.
    const double top = std::floor((area.height() - kIcon - kLabel) / 2 + centerY_);
    // Both icons take the same place because setSearching() shows just one of them at a time.
    searchIcon->setFrame({0, top, area.width(), kIcon});
    filesIcon->setFrame({0, top, area.width(), kIcon});
    label->setFrame({20, top + kIcon, std::max(0.0, area.width() - 40), kLabel});
}
