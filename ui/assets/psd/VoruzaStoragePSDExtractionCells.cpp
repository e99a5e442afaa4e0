/*
 * Builds three collection cells for picking parts of a PSD: a document cell with a drawable
 * preview, a select-or-search bar, and a layer thumbnail cell. Each create() sets the frame before
 * the cell's own set-up, because sizes are read from the bounds and the set-up may call
 * shared_from_this(), which needs an owner. The document cell's setters feed one guarded load that
 * ends in finishLoad(), with either a picture or the no-preview panel. The search bar switches
 * views that lie on top of each other and resets itself on a notification. The layer cell takes
 * its layer and its thumbnail separately, and prepareForReuse() clears both for the next layer.
 */
#include "ui/assets/psd/VoruzaStoragePSDExtractionCells.h"

#include "model/assets/psd/files/VoruzaAssetPSDFile.h"
#include "model/assets/psd/preview/VoruzaPSDLayerImageEnumerator.h"
#include "model/assets/psd/preview/VoruzaPSDPreview.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/Memory.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/kernel/Screen.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/files/VoruzaUXFileBrowser.h"
#include "ui/assets/psd/VoruzaStoragePSDAssetScrollView.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerCompsDropDownButton.h"

#include <algorithm>
#include <cmath>

namespace {

// Used for both the requested size and the rendition key, so the key describes the request that
// was made.
constexpr double kExtractionCellRenditionSide = 460;
constexpr long kExtractionCellRenditionPriority = 4;
constexpr int kExtractionCellPNG = 1;
constexpr double kExtractionCellThumbnailFade = 0.3;
// Kept on both sides of a folder's title: between icon and title, and between title and arrow.
constexpr double kExtractionCellStripGap = 7;

// Takes 0xRRGGBB and gives an opaque colour. 0x45484A splits into 69, 72 and 74, each divided by
// 255, so about 0.27, 0.28 and 0.29.
ui::Color extractionCellHex(int rgb)
{
    return ui::Color{((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, 1};
}

// Falls back to the system font at the same size when the named font can't be had, so callers
// always get a font they can measure with.
cg::Font extractionCellFont(const char* name, double size)
{
    return cg::Font::fontWithName(name, size).value_or(cg::Font::systemFont(size));
}

// "IDS_CAPTION_PSD_EXTRACTION_" keys live in the file browser's table, the no-preview text in the asset browser's.
std::string extractionCellText(const std::string& key)
{
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    // IDS_CAPTION_NO_PREVIEW fails it and goes to the asset browser's table.
    auto bundle = key.rfind("IDS_CAPTION_PSD_EXTRACTION_", 0) == 0 ? VoruzaUXFileBrowser::frameworkBundle()
                                                                   : VoruzaUXAssetBrowserImpl::frameworkBundle();
    // Without a bundle the text is empty, so a title measures as empty instead of the lookup
    // failing.
    return bundle ? bundle->localizedString(key, "") : std::string();
}

// A missing picture becomes a null image, so a cell is still built when an asset can't be found.
cg::Image extractionCellImage(const std::optional<cg::Image>& image)
{
    return image.value_or(cg::Image());
}

// Rounded up to a whole point so that a label given this width is not a fraction too narrow for
// its text.
double extractionCellTextWidth(const std::string& text, const cg::Font& font)
{
    return std::ceil(cg::measureText(text, cg::TextStyle{font}).width);
}

// The rule of both toolbars' buttons: the title, the image, 10 either side of the image and its right inset.
double extractionCellButtonWidth(ui::Button& button, const std::string& title, const cg::Font& font)
{
    // Reads the image view's frame as it is now, so an image has to be set before the width is
    // asked for. With a title 82.3 wide, no image width and no inset, the result is 83 + 0 + 10 +
    // 0 + 10 = 103.
    return extractionCellTextWidth(title, font) + button.imageView()->frame().width() + 10 +
           button.imageEdgeInsets().right + 10;
}

std::shared_ptr<ui::Button> extractionCellButton(ui::View& parent, const ui::Rect& frame)
{
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    parent.addSubview(button);
    return button;
}

std::shared_ptr<ui::View> extractionCellView(ui::View& parent, const ui::Rect& frame)
{
    auto view = ui::View::create(frame);
    parent.addSubview(view);
    return view;
}

std::shared_ptr<ui::ImageView> extractionCellImageView(ui::View& parent, const ui::Rect& frame)
{
    auto view = ui::ImageView::create();
    view->setFrame(frame);
    parent.addSubview(view);
    return view;
}

// Centred in the bar on both axes, the height kept.
void extractionCellCentre(ui::Button& button, double width, const ui::View& bar)
{
    // Only the height of the old frame survives; its origin and width are placeholders by this
    // point. A button 100 wide and 30 high in a bar of 600 by 44 lands at x 250, y 7.
    const ui::Rect frame = button.frame();
    button.setFrame({std::round((bar.bounds().width() - width) / 2),
                     std::round((bar.bounds().height() - frame.height()) / 2), width, frame.height()});
}

// Turns a line one point thick into one device pixel by dividing its thickness by the screen
// scale: 1 becomes 0.5 at scale 2. It divides whatever thickness it finds, so it must run once per
// line; a second call would thin it again. The origin stays put.
void extractionCellHairline(ui::View& line, bool vertical)
{
    ui::Rect frame = line.frame();
    const double scale = ui::Screen::mainScreen()->scale();
    if (vertical)
        frame.size.width /= scale;
    else
        frame.size.height /= scale;
    line.setFrame(frame);
}

} // namespace

// Document cell.

std::shared_ptr<VoruzaStoragePSDMainCollectionAssetCell>
VoruzaStoragePSDMainCollectionAssetCell::create(const ui::Rect& frame)
{
    auto cell = make<VoruzaStoragePSDMainCollectionAssetCell>();
    cell->setFrame(frame);
    cell->setUpCell();
    cell->setReuseIdentifier(kReuseIdentifier);
    cell->setUpAssetCell();
    return cell;
}

// Positions are worked out once from the bounds at creation. The scroll view must be made before
// the no-preview panel and the spinner, since the panel copies its frame and the spinner its
// centre.
void VoruzaStoragePSDMainCollectionAssetCell::setUpAssetCell()
{
    auto& content = *contentView();
    const double width = bounds().width(), height = bounds().height();
    content.setBackgroundColor(extractionCellHex(0x45484A));
    layerCompsToolbar = extractionCellView(content, {0, 0, width, kToolbarHeight});
    layerCompsButton = VoruzaStoragePSDLayerCompsDropDownButton::create({10, 7, 220, 30});
    layerCompsToolbar->addSubview(layerCompsButton);
    scrollView = VoruzaStoragePSDAssetScrollView::create({0, kToolbarHeight, width, height - kToolbarHeight});
    content.addSubview(scrollView);
    const cg::Font font = extractionCellFont("VoruzaClean-Regular", 12);
    // Makes a toolbar button in a provisional 120 by 30 frame, then fits it to its title and
    // centres it. Font and title are set before the measuring, which uses the same font.
    const auto titled = [&](const char* key) {
        auto button = extractionCellButton(*layerCompsToolbar, {0, 0, 120, 30});
        const std::string title = extractionCellText(key);
        button->titleLabel()->setFont(font);
        button->setTitle(title, ui::ControlStateNormal);
        button->titleLabel()->setAccessibilityLabel(title);
        button->setTitleColor(extractionCellHex(0xE6E9EA), ui::ControlStateNormal);
        extractionCellCentre(*button, extractionCellButtonWidth(*button, title, font), *layerCompsToolbar);
        return button;
    };
    // Both buttons are centred in the same bar and so share one spot. They start hidden, and the
    // show and hide methods below don't switch one off when the other comes on; the caller has to
    // pair the calls.
    drawSelectionButton = titled("IDS_CAPTION_PSD_EXTRACTION_DRAW_SELECTION");
    editSelectionButton = titled("IDS_CAPTION_PSD_EXTRACTION_EDIT_SELECTION");
    drawSelectionButton->setHidden(true);
    editSelectionButton->setHidden(true);
    noPreviewView = extractionCellView(content, scrollView->frame());
    noPreviewView->setHidden(true);
    noPreviewImageView = extractionCellImageView(*noPreviewView, {(width - 120) / 2, 120, 120, 120});
    noPreviewImageView->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    noPreviewImageView->setImage(extractionCellImage(VoruzaUXAssetBrowserImpl::imageNamed("1-up-no-preview")));
    noPreviewLabel = ui::Label::create();
    noPreviewLabel->setFrame({0, 260, width, 40});
    noPreviewLabel->setFont(extractionCellFont("VoruzaClean-Light", 25));
    noPreviewLabel->setTextColor(extractionCellHex(0xC3C9CD));
    noPreviewLabel->setTextAlignment(cg::TextAlignment::Center);
    noPreviewLabel->setText(extractionCellText("IDS_CAPTION_NO_PREVIEW"));
    noPreviewView->addSubview(noPreviewLabel);
    spinner = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::WhiteLarge);
    spinner->setCenter(scrollView->center());
    spinner->setHidesWhenStopped(true);
    content.addSubview(spinner);
}

// Asks for the rendition of the whole document; the layer comp plays no part in this load, even if
// one is set.
void VoruzaStoragePSDMainCollectionAssetCell::setAsset(std::shared_ptr<VoruzaAssetPSDFile> asset)
{
    asset_ = std::move(asset);
    loadAssetFromImageService(false);
}

// A null comp keeps the button's old title but still starts a load, which then asks for the layer
// rendition with no comp id.
void VoruzaStoragePSDMainCollectionAssetCell::setLayerComp(std::shared_ptr<VoruzaPSDPreviewLayerComp> comp)
{
    layerComp_ = std::move(comp);
    if (layerComp_) {
        const std::string name = layerComp_->name().value_or("");
        layerCompsButton->setTitle(name, ui::ControlStateNormal);
        layerCompsButton->setAccessibilityLabel(name);
    }
    loadAssetFromImageService(true);
}

// Changes only the remembered comp and the button's title. Unlike setLayerComp() it starts no
// load, so the picture on show stays.
void VoruzaStoragePSDMainCollectionAssetCell::setAppliedLayerComp(std::shared_ptr<VoruzaPSDPreviewLayerComp> comp)
{
    appliedLayerComp_ = std::move(comp);
    if (appliedLayerComp_) {
        const std::string name = appliedLayerComp_->name().value_or("");
        layerCompsButton->setTitle(name, ui::ControlStateNormal);
        layerCompsButton->setAccessibilityLabel(name);
    }
}

void VoruzaStoragePSDMainCollectionAssetCell::setParent(
    std::weak_ptr<VoruzaStoragePSDAssetViewScrollViewDelegate> parent)
{
    // Copied here before the argument is moved into the scroll view; the other order would leave
    // this cell with an empty pointer. The cell needs its own to report the no-preview panel.
    parent_ = parent;
    scrollView->setParent(std::move(parent));
}

void VoruzaStoragePSDMainCollectionAssetCell::showLayerCompsButton()
{
    layerCompsButton->setHidden(false);
}
void VoruzaStoragePSDMainCollectionAssetCell::hideLayerCompsButton()
{
    layerCompsButton->setHidden(true);
}
void VoruzaStoragePSDMainCollectionAssetCell::showDrawSelectionButton()
{
    drawSelectionButton->setHidden(false);
}
void VoruzaStoragePSDMainCollectionAssetCell::hideDrawSelectionButton()
{
    drawSelectionButton->setHidden(true);
}
void VoruzaStoragePSDMainCollectionAssetCell::showEditSelectionButton()
{
    editSelectionButton->setHidden(false);
}
void VoruzaStoragePSDMainCollectionAssetCell::hideEditSelectionButton()
{
    editSelectionButton->setHidden(true);
}

// Drawing and scrolling are switched together here and in disableDrawing(), so neither method
// leaves one on without the other.
void VoruzaStoragePSDMainCollectionAssetCell::enableDrawing()
{
    scrollView->setDrawingEnabled(true);
    scrollView->setScrollEnabled(true);
}

void VoruzaStoragePSDMainCollectionAssetCell::disableDrawing()
{
    scrollView->setScrollEnabled(false);
    scrollView->setDrawingEnabled(false);
}

void VoruzaStoragePSDMainCollectionAssetCell::clearSelection()
{
    scrollView->clearSelection();
}

ui::Rect VoruzaStoragePSDMainCollectionAssetCell::layerCompsButtonFrame() const
{
    return layerCompsButton->frame();
}

// Dims the button's title while the drop-down is open; didHideLayerCompsDropDown() sets the light
// title colour again. Neither touches the drop-down itself.
void VoruzaStoragePSDMainCollectionAssetCell::didShowLayerCompsDropDown()
{
    layerCompsButton->setTitleColor(extractionCellHex(0x9DA3A8), ui::ControlStateNormal);
}

void VoruzaStoragePSDMainCollectionAssetCell::didHideLayerCompsDropDown()
{
    layerCompsButton->setTitleColor(extractionCellHex(0xE6E9EA), ui::ControlStateNormal);
}

void VoruzaStoragePSDMainCollectionAssetCell::loadAssetFromImageService(bool useLayerComp)
{
    // One load at a time: one asked for meanwhile is dropped, not queued.
    if (loadingThumbnail_)
        return;
    // Raised before anything can finish, and lowered only in finishLoad(). Every path that ends a
    // load while the cell lives must go through there, or the cell would refuse all later loads.
    loadingThumbnail_ = true;
    contentView()->bringSubviewToFront(spinner.get());
    spinner->startAnimating();
    // The callbacks hold the cell weakly, so a pending load doesn't keep a discarded cell alive.
    // If the cell has gone, its result is dropped.
    std::weak_ptr<VoruzaStoragePSDMainCollectionAssetCell> weak =
        std::static_pointer_cast<VoruzaStoragePSDMainCollectionAssetCell>(shared_from_this());
    // Decoded off the main thread; bytes that are no picture get the no-preview panel, as a failed load does.
    const auto completedUnder = [weak](std::string key) {
        // Takes the key by value and moves it into the handler, because the decoding needs it long
        // after this method has returned.
        return [weak, key = std::move(key)](const std::optional<ns::Data>& data, bool) {
            if (!weak.lock())
                return;
            VoruzaAssetFile::decodeRenditionPicture(key, data, [weak](const std::optional<cg::Image>& image) {
                if (auto self = weak.lock())
                    self->finishLoad(image);
            });
        };
    };
    // Shared by both callbacks that follow the completion one; the second drops its error object,
    // so each way of failing looks the same to the user.
    auto failed = [weak] {
        if (auto self = weak.lock())
            self->finishLoad(std::nullopt);
    };
    // With no asset the load ends at once through finishLoad(), which also stops the spinner
    // started above and lowers the flag.
    if (!asset_) {
        finishLoad(std::nullopt);
        return;
    }
    const cg::Size side{kExtractionCellRenditionSide, kExtractionCellRenditionSide};
    if (useLayerComp) {
        // Stays empty when there is no comp or its id is not a number. The same value goes into
        // the request and into its key, so the two agree.
        std::optional<long> comp;
        if (layerComp_ && layerComp_->layerCompId().isNumber())
            comp = long(layerComp_->layerCompId().integerValue());
        // The key serves to cancel a tracked call; a call without a progress handler is not tracked.
        (void)asset_->getRenditionForLayer(
            std::nullopt, comp, kExtractionCellPNG, side, kExtractionCellRenditionPriority, nullptr,
            completedUnder(asset_->layerRenditionImageKey(std::nullopt, comp, kExtractionCellPNG, side)), failed,
            [failed](const ns::ErrorPtr&) { failed(); });
    } else {
        asset_->getRenditionWithType(kExtractionCellPNG, side, int(kExtractionCellRenditionPriority), nullptr,
                                     completedUnder(asset_->renditionImageKey(kExtractionCellPNG, side, 0)), failed,
                                     [failed](const ns::ErrorPtr&) { failed(); });
    }
}

// The single end of a load. An empty image means failure, whether the request failed, the bytes
// didn't decode or there was no asset.
void VoruzaStoragePSDMainCollectionAssetCell::finishLoad(const std::optional<cg::Image>& image)
{
    spinner->stopAnimating();
    if (image) {
        // One pixel a point: the canvas fits it to its square, and the lasso scales back by the square alone.
        scrollView->displayAsset(image->withScale(1, image->orientation()), asset_);
        thumbnailLoaded_ = true;
    } else {
        displayNoAsset();
    }
    setNeedsDisplay();
    // Lowered last, so a load asked for from the parent's callback inside displayNoAsset() still
    // counts as overlapping and is dropped.
    loadingThumbnail_ = false;
}

void VoruzaStoragePSDMainCollectionAssetCell::displayNoAsset()
{
    noPreviewView->setHidden(false);
    scrollView->setHidden(true);
    thumbnailLoaded_ = false;
    // Told after the views have been switched, so the parent sees the panel already in place. A
    // parent that has gone is skipped.
    if (auto parent = parent_.lock())
        parent->scrollViewDidShowNoPreviewView();
}

// Select-or-search cell.

std::shared_ptr<VoruzaStoragePSDMainCollectionFilterCell>
VoruzaStoragePSDMainCollectionFilterCell::create(const ui::Rect& frame)
{
    auto cell = make<VoruzaStoragePSDMainCollectionFilterCell>();
    cell->setFrame(frame);
    cell->setUpCell();
    cell->setReuseIdentifier(kReuseIdentifier);
    cell->setUpFilterCell();
    return cell;
}

// Lays two toolbars over the full cell, the choice between selecting and searching on show and the
// search bar hidden. Inside the search bar, the button and the text field's wrapper share one
// frame and take turns.
void VoruzaStoragePSDMainCollectionFilterCell::setUpFilterCell()
{
    auto& content = *contentView();
    const double width = bounds().width(), height = bounds().height();
    content.setBackgroundColor(extractionCellHex(0x2B2F32));
    selectOrFilterToolbarView = extractionCellView(content, {0, 0, width, height});
    orLabel = ui::Label::create();
    const cg::Font orFont = extractionCellFont("VoruzaClean-LightIt", 14);
    const std::string orText = extractionCellText("IDS_CAPTION_PSD_EXTRACTION_OR_LABEL");
    orLabel->setFont(orFont);
    orLabel->setTextColor(extractionCellHex(0x90969B));
    orLabel->setText(orText);
    const double orWidth = extractionCellTextWidth(orText, orFont);
    orLabel->setFrame({std::round((width - orWidth) / 2), 30, orWidth, 30});
    selectOrFilterToolbarView->addSubview(orLabel);

    const cg::Font barFont = extractionCellFont("VoruzaClean-Light", 16);
    selectAreaButton = extractionCellButton(*selectOrFilterToolbarView, {0, 25, 200, 40});
    const std::string selectTitle = extractionCellText("IDS_CAPTION_PSD_EXTRACTION_SELECT_AN_AREA");
    selectAreaButton->titleLabel()->setFont(barFont);
    selectAreaButton->setTitleColor(extractionCellHex(0x90969B), ui::ControlStateNormal);
    selectAreaButton->setTitle(selectTitle, ui::ControlStateNormal);
    const double selectWidth = extractionCellButtonWidth(*selectAreaButton, selectTitle, barFont);
    selectAreaButton->setFrame({std::abs(orLabel->frame().minX() - (selectWidth + 8)), selectAreaButton->frame().minY(),
                                selectWidth, selectAreaButton->frame().height()});

    viewAndSearchButton = extractionCellButton(*selectOrFilterToolbarView, {0, 25, 200, 40});
    const std::string viewTitle = extractionCellText("IDS_CAPTION_PSD_EXTRACTION_VIEW_AND_SEARCH_LAYERS");
    viewAndSearchButton->titleLabel()->setFont(barFont);
    viewAndSearchButton->setTitleColor(extractionCellHex(0xC3C9CD), ui::ControlStateNormal);
    viewAndSearchButton->setTitle(viewTitle, ui::ControlStateNormal);
    viewAndSearchButton->setFrame(
        {orLabel->frame().minX() + orLabel->frame().width() + 8, viewAndSearchButton->frame().minY(),
         extractionCellButtonWidth(*viewAndSearchButton, viewTitle, barFont), viewAndSearchButton->frame().height()});

    filterToolbar = extractionCellView(content, {0, 0, width, height});
    filterToolbar->setHidden(true);
    const cg::Font searchFont = extractionCellFont("VoruzaClean-Light", 17);
    const std::string searchText = extractionCellText("IDS_CAPTION_PSD_EXTRACTION_SEARCH_LAYERS");
    filterLayersButton = extractionCellButton(*filterToolbar, {15, 25, width - 30, 40});
    filterLayersButton->titleLabel()->setFont(searchFont);
    filterLayersButton->setTitleColor(extractionCellHex(0x889198), ui::ControlStateNormal);
    filterLayersButton->setTitle(searchText, ui::ControlStateNormal);
    filterLayersButton->setAccessibilityLabel(searchText);
    filterTextFieldWrapperView = extractionCellView(*filterToolbar, {15, 25, width - 30, 40});
    filterTextFieldWrapperView->setHidden(true);
    // The wrapper is width - 30 wide, so a field of width - 50 starting at 10 leaves 10 points
    // free on each side.
    filterTextField = ui::TextField::create({10, 0, width - 50, 40});
    filterTextField->setFont(searchFont);
    filterTextField->setTextColor(extractionCellHex(0xE6E9EA));
    filterTextField->setPlaceholder(searchText);
    filterTextFieldWrapperView->addSubview(filterTextField);
    const cg::Image clearImage =
        extractionCellImage(VoruzaUXFileBrowser::imageNamed("psd-extraction-filter-layer-text-field-clear-button"));
    clearButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    clearButton->setFrame({0, 0, clearImage.size().width + 15, clearImage.size().height});
    clearButton->setContentMode(ui::ViewContentMode::Left);
    clearButton->setImage(clearImage, ui::ControlStateNormal);
    clearButton->addAction(ui::ControlEventTouchUpInside,
                           std::static_pointer_cast<VoruzaStoragePSDMainCollectionFilterCell>(shared_from_this()),
                           &VoruzaStoragePSDMainCollectionFilterCell::filterLayerTextFieldClearButtonTouchUpInside);
    // As the field's right view the button is shown only while the field is being edited, so its
    // handler normally runs with the keyboard up.
    filterTextField->setRightView(clearButton);
    filterTextField->setRightViewMode(ui::TextFieldViewMode::WhileEditing);

    // Added after both toolbars, which cover the cell's whole height, so the line is drawn above
    // whichever one is on show.
    bottomSeparatorView = extractionCellView(content, {0, height - 1, width, 1});
    bottomSeparatorView->setBackgroundColor(extractionCellHex(0x45484A));
    extractionCellHairline(*bottomSeparatorView, false);

    std::weak_ptr<VoruzaStoragePSDMainCollectionFilterCell> weak =
        std::static_pointer_cast<VoruzaStoragePSDMainCollectionFilterCell>(shared_from_this());
    // The observer holds the cell weakly and so doesn't prolong its life; a notice that comes
    // after the cell has gone does nothing.
    finished_ = ns::NotificationCenter::defaultCenter().addObserver(
        VoruzaStoragePSDMainCollectionFilterCellDidFinishDisplayingNotification, nullptr,
        [weak](const ns::Notification&) {
            if (auto self = weak.lock())
                self->didFinishDisplayingNotificationHandler();
        });
}

// Swaps the button for the text field within the search bar. Both are children of filterToolbar,
// so nothing appears unless showFilterToolbar() has been called too. Text already in the field is
// kept.
void VoruzaStoragePSDMainCollectionFilterCell::beginFilteringLayers()
{
    filterLayersButton->setHidden(true);
    filterTextFieldWrapperView->setHidden(false);
    (void)filterTextField->becomeFirstResponder(); // a field off the screen stays in button mode's place
}

// Only swaps the views back. It neither empties the field nor ends editing;
// didFinishDisplayingNotificationHandler() does all three.
void VoruzaStoragePSDMainCollectionFilterCell::endFilteringLayers()
{
    filterLayersButton->setHidden(false);
    filterTextFieldWrapperView->setHidden(true);
}

void VoruzaStoragePSDMainCollectionFilterCell::showFilterToolbar()
{
    filterToolbar->setHidden(false);
}
void VoruzaStoragePSDMainCollectionFilterCell::hideFilterToolbar()
{
    filterToolbar->setHidden(true);
}
void VoruzaStoragePSDMainCollectionFilterCell::showSelectionToolbar()
{
    selectOrFilterToolbarView->setHidden(false);
}
void VoruzaStoragePSDMainCollectionFilterCell::hideSelectionToolbar()
{
    selectOrFilterToolbarView->setHidden(true);
}

// Empties the field and leaves editing as it is, unlike the clear button's handler, which also
// gives up the first responder.
void VoruzaStoragePSDMainCollectionFilterCell::clearTextField()
{
    filterTextField->setText("");
}

void VoruzaStoragePSDMainCollectionFilterCell::filterLayerTextFieldClearButtonTouchUpInside()
{
    filterTextField->setText("");
    (void)filterTextField->resignFirstResponder(); // a field that was not editing has nothing to give up
}

void VoruzaStoragePSDMainCollectionFilterCell::didFinishDisplayingNotificationHandler()
{
    endFilteringLayers();
    filterTextField->setText("");
    (void)filterTextField->resignFirstResponder(); // a field that was not editing has nothing to give up
}

// Leaves the typed text and the choice of toolbar untouched; only the swap between button and
// field may be undone.
void VoruzaStoragePSDMainCollectionFilterCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    // A field being edited keeps its state.
    if (!filterTextField->isFirstResponder())
        endFilteringLayers();
}

// Layer cell.

std::shared_ptr<VoruzaStoragePSDCollectionViewAssetViewCell>
VoruzaStoragePSDCollectionViewAssetViewCell::create(const ui::Rect& frame)
{
    auto cell = make<VoruzaStoragePSDCollectionViewAssetViewCell>();
    cell->setFrame(frame);
    cell->setUpCell();
    cell->setReuseIdentifier(kMainGridReuseIdentifier);
    cell->setUpLayerCell();
    return cell;
}

// Set out in fixed numbers for a cell of 200 by 156: the picture has 7 points on either side (7 +
// 186 + 7), the check mark ends 4 points from the right edge, and the separators take the last
// point of each axis. The spinner starts at once, as a new cell has no thumbnail yet.
void VoruzaStoragePSDCollectionViewAssetViewCell::setUpLayerCell()
{
    auto& content = *contentView();
    content.setBackgroundColor(extractionCellHex(0x2B2F32));
    imageView = extractionCellImageView(content, {7, 3, 186, 105});
    imageView->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    titleLabelContainer = extractionCellView(content, titleStrip());
    titleLabel = ui::Label::create();
    titleLabel->setFont(extractionCellFont("VoruzaClean-Light", 13));
    titleLabel->setTextColor(extractionCellHex(0xE6E9EA));
    titleLabelContainer->addSubview(titleLabel);
    folderImage = extractionCellImageView(*titleLabelContainer, {0, 10, 17, 17});
    folderImage->setImage(
        extractionCellImage(VoruzaUXAssetBrowserImpl::imageNamed("collection-cell-folder-thumbnail-image")));
    folderImage->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    folderArrowImage = extractionCellImageView(*titleLabelContainer, {0, 11, 9, 15});
    folderArrowImage->setImage(
        extractionCellImage(VoruzaUXAssetBrowserImpl::imageNamed("collection-cell-folder-arrow-image")));
    folderArrowImage->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    folderImage->setHidden(true);
    folderArrowImage->setHidden(true);
    selectionCheckmark = extractionCellImageView(content, {168, 4, 28, 28});
    rightSeparator = extractionCellView(content, {199, 0, 1, 156});
    bottomSeparator = extractionCellView(content, {0, 155, 200, 1});
    rightSeparator->setBackgroundColor(extractionCellHex(0x45484A));
    bottomSeparator->setBackgroundColor(extractionCellHex(0x45484A));
    extractionCellHairline(*rightSeparator, true);
    extractionCellHairline(*bottomSeparator, false);
    spinnerView = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::White);
    spinnerView->setCenter(imageView->center());
    content.addSubview(spinnerView);
    showCheckmarkBySetting();
    spinnerView->startAnimating();
}

// Runs at set-up and on each reuse, so a changed multiple-selection setting reaches a cell the
// next time it is reused. It also puts back the grey, unselected mark.
void VoruzaStoragePSDCollectionViewAssetViewCell::showCheckmarkBySetting()
{
    selectionCheckmark->setHidden(!VoruzaCommonLearnedSettings::enableMultiplePSDLayerSelection());
    selectionCheckmark->setImage(
        extractionCellImage(VoruzaUXAssetBrowserImpl::imageNamed("grey-checkmark-white-outline-grid-view")));
}

void VoruzaStoragePSDCollectionViewAssetViewCell::setPsdLayerImage(std::shared_ptr<VoruzaPSDLayerImage> image)
{
    layerImage_ = std::move(image);
    // The conditional yields a temporary, which the const reference keeps alive to the end of the
    // method. It is null when there is no image, and the title is then blank.
    const auto& layer = layerImage_ ? layerImage_->layer() : nullptr;
    // Only ever turns the folder look on. Going from a group to a plain layer relies on
    // prepareForReuse() having turned it off.
    if (layer && layer->type() == VoruzaPSDPreviewLayerTypeGroup)
        setFolder(true);
    const std::string name = layer ? layer->name().value_or("") : std::string();
    titleLabel->setText(name);
    setAccessibilityLabel(name);
    // Must follow the new text, because the layout measures the label. The pass made by
    // setFolder() above still saw the old title.
    repositionTitleContainerElements();
}

void VoruzaStoragePSDCollectionViewAssetViewCell::setFolder(bool folder)
{
    folder_ = folder;
    folderImage->setHidden(!folder);
    folderArrowImage->setHidden(!folder);
    if (folder) {
        titleLabelContainer->setBackgroundColor(extractionCellHex(0x1E2225));
        repositionTitleContainerElements();
    } else {
        // Going back to a plain strip doesn't move the title; the next setPsdLayerImage() call
        // lays it out again.
        titleLabelContainer->setBackgroundColor(ui::Color{0, 0, 0, 0});
    }
}

// Centres the title in its strip and, for a folder, hangs the icon and arrow on its two ends. Call
// it after a change of text or folder state.
void VoruzaStoragePSDCollectionViewAssetViewCell::repositionTitleContainerElements()
{
    const double W = titleLabelContainer->bounds().width(), H = titleLabelContainer->bounds().height();
    const cg::Size text = cg::measureText(titleLabel->text(), cg::TextStyle{titleLabel->font()});
    const double tw = std::ceil(text.width), th = std::ceil(text.height);
    const ui::Rect icon = folderImage->frame(), arrow = folderArrowImage->frame();
    // A folder sets aside 17 + 7 + 7 + 9 = 40 points for icon, gaps and arrow. In a strip 200
    // wide, say, a title 60 wide sits at 70, the icon at 46 and the arrow at 137. A title 300 wide
    // is cut to 160 and sits at 20.
    const double room =
        folder_ ? W - (icon.width() + kExtractionCellStripGap + kExtractionCellStripGap + arrow.width()) : W;
    const double lw = std::min(room, tw);
    const double x = std::round((W - lw) / 2), y = std::round((H - th) / 2);
    titleLabel->setFrame({x, y, lw, th});
    if (!folder_)
        return;
    // The clamps keep the icon and arrow inside the strip when the title fills its room: with the
    // title at 20 the icon would start at -4 and is held at 0.
    folderImage->setFrame(
        {std::max(0.0, x - (icon.width() + kExtractionCellStripGap)), icon.minY(), icon.width(), icon.height()});
    folderArrowImage->setFrame(
        {std::min(x + lw + kExtractionCellStripGap, W - arrow.width()), arrow.minY(), arrow.width(), arrow.height()});
}

void VoruzaStoragePSDCollectionViewAssetViewCell::setSelected(bool selected)
{
    // Compared before the base class stores the new state; an unchanged state costs no image
    // lookup.
    if (selected == isSelected())
        return;
    ui::CollectionViewCell::setSelected(selected);
    selectionCheckmark->setImage(extractionCellImage(VoruzaUXAssetBrowserImpl::imageNamed(
        selected ? "blue-checkmark-white-outline-grid-view" : "grey-checkmark-white-outline-grid-view")));
}

// Puts the thumbnail in place from a block on the main queue, so the cell doesn't change before
// this method returns. A null image keeps the picture already there but still restores the alpha
// and ends the spinner.
void VoruzaStoragePSDCollectionViewAssetViewCell::displayThumbnail(const cg::Image& image, double alpha, bool animated)
{
    // A large process keeps thumbnails out of memory: the spinner goes on turning.
    if (double(ns::residentMemory()) >= 0.25 * double(ns::physicalMemory()))
        return;
    std::weak_ptr<VoruzaStoragePSDCollectionViewAssetViewCell> weak =
        std::static_pointer_cast<VoruzaStoragePSDCollectionViewAssetViewCell>(shared_from_this());
    ns::dispatch::async(ns::dispatch::mainQueue(), [weak, image, alpha, animated] {
        auto self = weak.lock();
        if (!self)
            return;
        // Fully transparent before the picture is changed, so an animated thumbnail fades in from
        // nothing. Without animation the final alpha is set in the same block.
        self->imageView->setAlpha(0);
        if (!image.isNull())
            self->imageView->setImage(image);
        if (animated) {
            // The animation captures the image view itself, so it does not depend on the cell
            // outliving the fade.
            auto view = self->imageView;
            ui::View::animateWithDuration(kExtractionCellThumbnailFade, [view, alpha] { view->setAlpha(alpha); });
        } else {
            self->imageView->setAlpha(alpha);
        }
        self->spinnerView->stopAnimating();
        self->spinnerView->setHidden(true);
    });
}

void VoruzaStoragePSDCollectionViewAssetViewCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    setAccessibilityLabel("");
    // Needed because setPsdLayerImage() never clears the folder look; without it a plain layer
    // could inherit a group's icons and dark strip.
    setFolder(false);
    layerImage_.reset();
    // Undoes whatever alpha the last thumbnail was shown with.
    imageView->setAlpha(1);
    imageView->setImage(cg::Image());
    // Calls the base class directly and so skips the override's image change;
    // showCheckmarkBySetting() at the end sets the grey mark instead.
    ui::CollectionViewCell::setSelected(false);
    titleLabel->setText("");
    // displayThumbnail() both stops and hides the spinner, so both have to be reversed for the
    // next layer's wait.
    spinnerView->setHidden(false);
    spinnerView->startAnimating();
    showCheckmarkBySetting();
}
