/*
 * Lets the user pick a cover picture from a horizontal strip, frame it under a fixed crop window
 * and pass the cropped piece on towards publishing. The shared project specs hold the state: the
 * candidate paths, the chosen index, the zoom and the offset, so a choice outlives the screen
 * object. Tapping a cell or adding a picture sets the chosen index, loads that path into the crop
 * view and reframes it, and the load callbacks switch Next on and off. Pictures from the camera,
 * the album or the cloud browser are first written as JPEG files and then join the end of the
 * candidates. Next crops the picture, then either pushes the info screen or closes the flow and
 * starts publishing.
 */
#include "publish/project/VoruzaPublishProjectCoverViewController.h"

#include "model/assets/VoruzaAssetFile.h"
#include "model/assets/VoruzaSelection.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/UUID.h"
#include "platform/graphics/ImageHeader.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/system/AssetsLibrary.h"
#include "platform/ui/system/ImagePickerController.h"
#include "publish/VoruzaPublish.h"
#include "publish/VoruzaPublishSpecs.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/GXNavigationController.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXAlertUtilities.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/kit/images/GXImageUtilities.h"
#include "publish/kit/lists/GXButton.h"
#include "publish/profile/pickers/GXAlbumPickerController.h"
#include "ui/assets/VoruzaUXAssetBrowser.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Width over height of the finished cover. Dividing a crop width by it gives the crop height,
// which is how the layout, the minimum zoom and the final crop rectangle stay in step.
constexpr double kCoverPickerAspect = kVoruzaPublishProjectCropWidth / kVoruzaPublishProjectCropHeight;
// Registration in viewDidLoad and the dequeue calls must use the same identifiers, and the
// dequeued views are cast without a check on the strength of that.
constexpr const char kCoverPickerCellIdentifier[] = "ImagePickerViewCell";
constexpr const char kCoverPickerFooterIdentifier[] = "ImagePickerFooterView";
// Source bits of the specs' resourceOptions.
constexpr std::int64_t kCoverPickerSourceCloud = 1;
// The source bits are tested one by one in addImage, so a mask of 5 (1 + 4) offers the cloud
// browser and the album but not the camera.
constexpr std::int64_t kCoverPickerSourceCamera = 2;
constexpr std::int64_t kCoverPickerSourceAlbum = 4;
// Tested against the specs' editingOptions in goContinue, not against resourceOptions like the
// three bits above.
constexpr std::int64_t kCoverPickerInfoStep = 8;

std::string coverPickerText(const char* key, const char* english)
{
    return GXLocalizedStringFromBundle(key, english, VoruzaPublish::bundle());
}

// The pickers' blue at a chosen opacity: 0.5 for fills, 1 for the selection border.
cg::Color coverPickerBlue(double alpha)
{
    return cg::Color{0x02 / 255.0, 0x7E / 255.0, 0xE0 / 255.0, alpha};
}

// Only a restricted camera is withheld. A denied one is still offered, because getImageFromCamera
// then explains the refusal in an alert.
bool coverPickerCameraOffered()
{
    return ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerControllerSourceType::Camera) &&
           ui::ImagePickerController::cameraDevice()->authorizationStatusForVideo() !=
               ui::AuthorizationStatus::Restricted;
}

// As with the camera, a denied library stays on offer and getImageFromAlbum shows the alert; only
// a restricted or absent one is hidden.
bool coverPickerAlbumOffered()
{
    return ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerControllerSourceType::PhotoLibrary) &&
           ui::AssetsLibrary::authorizationStatus() != ui::AuthorizationStatus::Restricted;
}

} // namespace

// The strip's cell.

std::shared_ptr<VoruzaPublishProjectCoverCollectionViewCell> VoruzaPublishProjectCoverCollectionViewCell::create()
{
    auto cell = make<VoruzaPublishProjectCoverCollectionViewCell>();
    cell->setUpCell();
    cell->imageView_ = GXImageView::create(cell->contentView()->bounds());
    // The mask keeps the picture filling the content view, which is why layoutSubviews has only
    // the overlay to frame.
    cell->imageView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    cell->imageView_->setShowsLoadingIndicator(true);
    cell->imageView_->setAnimateInOnLoad(true);
    cell->imageView_->setImageContentMode(ui::ViewContentMode::ScaleAspectFill);
    cell->imageView_->setClipsToBounds(true);
    cell->contentView()->addSubview(cell->imageView_);
    cell->overlayView_ = ui::View::create(cell->bounds());
    cell->overlayView_->setBackgroundColor(coverPickerBlue(0.5));
    cell->overlayView_->layer()->setBorderWidth(1);
    cell->overlayView_->layer()->setBorderColor(coverPickerBlue(1));
    cell->overlayView_->setHidden(true);
    // The overlay covers the whole cell, so it must let touches through to it.
    cell->overlayView_->setUserInteractionEnabled(false);
    // Added to the cell itself after the content view was filled, so the tint lies over the
    // picture instead of under it.
    cell->addSubview(cell->overlayView_);
    return cell;
}

void VoruzaPublishProjectCoverCollectionViewCell::showOverlay()
{
    // Both flags count, so a selected cell keeps its tint when a passing highlight ends. The
    // setters call this after the base class has stored the new flag; called earlier it would read
    // the old one.
    overlayView_->setHidden(!(isSelected() || isHighlighted()));
}

void VoruzaPublishProjectCoverCollectionViewCell::setSelected(bool selected)
{
    ui::CollectionViewCell::setSelected(selected);
    showOverlay();
}

void VoruzaPublishProjectCoverCollectionViewCell::setHighlighted(bool highlighted)
{
    ui::CollectionViewCell::setHighlighted(highlighted);
    showOverlay();
}

void VoruzaPublishProjectCoverCollectionViewCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    // Clears the previous candidate's picture, so a recycled cell does not show it while the next
    // path loads.
    imageView_->setUrlPath(std::nullopt);
    // Hidden outright, whatever the flags say; the data source sets the selection again when it
    // fills the cell.
    overlayView_->setHidden(true);
}

void VoruzaPublishProjectCoverCollectionViewCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    overlayView_->setFrame(bounds());
}

// The add box.

std::shared_ptr<VoruzaPublishProjectCoverCollectionFooterView> VoruzaPublishProjectCoverCollectionFooterView::create()
{
    auto footer = make<VoruzaPublishProjectCoverCollectionFooterView>();
    footer->boxView_ = ui::View::create();
    footer->boxView_->setBackgroundColor(cg::Color{0, 0, 0, 0});
    footer->boxView_->layer()->setBorderWidth(1);
    footer->boxView_->layer()->setBorderColor(cg::Color{0x20 / 255.0, 0x98 / 255.0, 0xF5 / 255.0, 1});
    footer->addSubview(footer->boxView_);
    footer->imageView_ = ui::ImageView::create(ui::imageNamed("icon_add_cover_image", VoruzaPublish::bundle()));
    // Draws the icon at its own size in the middle of the box instead of stretching it.
    footer->imageView_->setContentMode(ui::ViewContentMode::Center);
    footer->boxView_->addSubview(footer->imageView_);
    footer->setAccessibilityLabel(
        coverPickerText("IDS_FOLIVOSDK_PUBLISH_PROJECT_ADD_COVER_ACCESSIBILITY_LABEL", "Add Cover"));
    return footer;
}

void VoruzaPublishProjectCoverCollectionFooterView::layoutSubviews()
{
    ui::CollectionReusableView::layoutSubviews();
    const ui::Rect b = bounds();
    // Leaves 8 points free above, below and to the right. Bounds of 88 by 73 give a box of 80 by
    // 57, as tall as the cells of a 73-point strip.
    boxView_->setFrame({0, 8, b.width() - 8, b.height() - 16});
    // The icon lives inside the box, so it takes the box's bounds, and takes them after the box
    // has its new frame.
    imageView_->setFrame(boxView_->bounds());
}

void VoruzaPublishProjectCoverCollectionFooterView::touchesBegan(const ui::TouchSet& touches, ui::Event* event)
{
    // Tints the box while a finger is down. The touch may finish as ended or as cancelled, so both
    // handlers below have to clear the tint or it would stay.
    boxView_->setBackgroundColor(coverPickerBlue(0.5));
    ui::CollectionReusableView::touchesBegan(touches, event);
}

void VoruzaPublishProjectCoverCollectionFooterView::touchesEnded(const ui::TouchSet& touches, ui::Event* event)
{
    boxView_->setBackgroundColor(cg::Color{0, 0, 0, 0});
    ui::CollectionReusableView::touchesEnded(touches, event);
}

void VoruzaPublishProjectCoverCollectionFooterView::touchesCancelled(const ui::TouchSet& touches, ui::Event* event)
{
    boxView_->setBackgroundColor(cg::Color{0, 0, 0, 0});
    ui::CollectionReusableView::touchesCancelled(touches, event);
}

// The screen.

VoruzaPublishProjectCoverViewController::VoruzaPublishProjectCoverViewController() = default;
VoruzaPublishProjectCoverViewController::~VoruzaPublishProjectCoverViewController() = default;

std::shared_ptr<VoruzaPublishProjectCoverViewController> VoruzaPublishProjectCoverViewController::create()
{
    auto screen = make<VoruzaPublishProjectCoverViewController>();
    screen->setTitle(coverPickerText("IDS_FOLIVOSDK_PUBLISH_PROJECT_COVER_TITLE", "Select a Cover"));
    return screen;
}

std::shared_ptr<VoruzaPublishProjectCoverViewController> VoruzaPublishProjectCoverViewController::self()
{
    // Works only once a shared_ptr owns the screen, so it must not be called from the constructor;
    // create() gives that ownership.
    return std::static_pointer_cast<VoruzaPublishProjectCoverViewController>(shared_from_this());
}

void VoruzaPublishRegisterProjectCoverScreen()
{
    // Lets other screens build this one by its class name without including its header. It has to
    // run before the first such request.
    VoruzaPublishScreens::registerMaker(
        VoruzaPublishProjectCoverViewControllerClass, [](const VoruzaPublishScreenArguments& arguments) {
            auto screen = VoruzaPublishProjectCoverViewController::create();
            // A delegate of another type casts to null, and the screen then simply runs without
            // one.
            screen->setDelegate(std::dynamic_pointer_cast<VoruzaPublishProjectDelegate>(arguments.delegate));
            return screen;
        });
}

double VoruzaPublishProjectCoverViewController::imagePickerHeight()
{
    // The strip's height, 97 points on a pad and 73 elsewhere. Cell heights, the add box and the
    // space left for cropping are derived from it.
    return isPad() ? 97 : 73;
}

// Candidates: the starting cover, the project's images, then those added here.

std::optional<std::string> VoruzaPublishProjectCoverViewController::urlPathForCoverAtIndex(long index) const
{
    // Walks the three groups in order, taking each group's size off the index. With a starting
    // cover, three project images and two added ones, index 0 is the starting cover, 1 to 3 the
    // project's, and index 5 becomes j = 4, then k = 1, the second added picture. Index 6 gives k
    // = 2 and no path. The grouping must match the count in lastCoverIndex.
    auto specs = VoruzaPublishProjectSpecs::sharedSpecs();
    // The unsigned copy turns a negative index into a huge one, which passes beyond each group and
    // ends as no path.
    const std::uint64_t i = std::uint64_t(index);
    const bool starting = specs->startingCoverImagePath().has_value();
    if (i == 0 && starting)
        return specs->startingCoverImagePath();
    const std::uint64_t j = i - (starting ? 1 : 0);
    const auto& project = specs->projectImagePaths();
    const std::uint64_t projectCount = project ? project->size() : 0;
    if (j < projectCount)
        return (*project)[j];
    const std::uint64_t k = j - projectCount;
    const auto& added = specs->coverImagePaths();
    // An entry that holds no string also ends as no path.
    if (added && k < added->count())
        if (auto path = added->objectAtIndex(k).string())
            return *path;
    return std::nullopt;
}

long VoruzaPublishProjectCoverViewController::lastCoverIndex() const
{
    auto specs = VoruzaPublishProjectSpecs::sharedSpecs();
    // One starting cover, three project images and two added ones make 6, so the last index is 5.
    // An empty list gives 0, the same as a single candidate; callers that must tell the two apart
    // ask hasCandidateChosen.
    const long count = (specs->startingCoverImagePath() ? 1 : 0) +
                       long(specs->projectImagePaths() ? specs->projectImagePaths()->size() : 0) +
                       long(specs->coverImagePaths() ? specs->coverImagePaths()->count() : 0);
    return count == 0 ? 0 : count - 1;
}

bool VoruzaPublishProjectCoverViewController::hasCandidateChosen() const
{
    // Having no choice is stored as a reserved index in the shared specs, so it must be checked
    // before the index is used as a position.
    return VoruzaPublishProjectSpecs::sharedSpecs()->coverImageChosenIndex() != kVoruzaPublishProjectCoverNoChosenIndex;
}

void VoruzaPublishProjectCoverViewController::setNextEnabled(bool enabled)
{
    if (nextItem_)
        nextItem_->setEnabled(enabled);
}

// Building.

void VoruzaPublishProjectCoverViewController::viewDidLoad()
{
    GXViewController::viewDidLoad();
    auto me = self();
    std::weak_ptr<VoruzaPublishProjectCoverViewController> weak = me;
    view()->setBackgroundColor(cg::Color{0, 0, 0, 1});
    view()->setClipsToBounds(true);

    auto* navigation = navigationController();
    // Close appears only when this screen is the root of its navigation stack. Pushed deeper, it
    // leaves the left side of the bar alone.
    if (navigation && !navigation->viewControllers().empty() && navigation->viewControllers().front().get() == this) {
        auto close = GXButton::create();
        close->setTitle(coverPickerText("IDS_FOLIVOSDK_PUBLISH_PROJECT_CLOSE", "Close"), ui::ControlStateNormal);
        close->titleLabel()->setFont(
            cg::Font::fontWithName("VoruzaClean-Light", 17).value_or(cg::Font::systemFont(17)));
        close->setTitleColor(FolivoColor::sdkTextColor(), ui::ControlStateNormal);
        close->sizeToFit();
        close->addAction(ui::ControlEventTouchUpInside, me, &VoruzaPublishProjectCoverViewController::goClose);
        navigationItem()->setLeftBarButtonItem(GXBarButtonItem::createWithCustomView(close));
    }
    const std::string next = coverPickerText("IDS_FOLIVOSDK_PUBLISH_PROJECT_COVER_NEXT_BUTTON_TITLE", "Next");
    // The screen owns the item through nextItem_, so the handler holds the screen weakly; a strong
    // capture would make the two keep each other alive.
    nextItem_ =
        GXBarButtonItem::createWithTitle(next, ui::BarButtonItemStyle::Plain, ns::Selector(this, "goContinue", [weak] {
                                             if (auto screen = weak.lock())
                                                 screen->goContinue();
                                         }));
    nextItem_->setAccessibilityLabel(next);
    navigationItem()->setRightBarButtonItem(nextItem_);

    containerView_ = ui::View::create();
    containerView_->setBackgroundColor(cg::Color{0, 0, 0, 0});
    cropImageScrollView_ = ui::ScrollView::create();
    // The picture may reach beyond the scroll view and show there under the dark bars; the root
    // view does the clipping.
    cropImageScrollView_->setClipsToBounds(false);
    cropImageScrollView_->setShowsHorizontalScrollIndicator(false);
    cropImageScrollView_->setShowsVerticalScrollIndicator(false);
    // Without bouncing, a drag or pinch cannot pull the picture past its limits, so the crop
    // window stays filled while the user moves it.
    cropImageScrollView_->setBounces(false);
    cropImageScrollView_->setBouncesZoom(false);
    // A tap on the status bar must not shift the user's framing.
    cropImageScrollView_->setScrollsToTop(false);
    cropImageScrollView_->setDelegate(me);
    cropImageView_ = GXImageView::create();
    cropImageView_->setAnimateInOnLoad(true);
    cropImageView_->setShowsLoadingIndicator(true);
    // The load callbacks arrive through this delegate: they block Next during a load and frame the
    // picture once it is there.
    cropImageView_->setDelegate(me);
    cropImageScrollView_->addSubview(cropImageView_);
    containerView_->addSubview(cropImageScrollView_);
    view()->addSubview(containerView_);

    // Four dark bars surround the crop window. They are added after the container so they lie over
    // the picture, and they ignore touches so a drag begun on a bar still moves it.
    for (auto* bar : {&obscureTopView_, &obscureBottomView_, &obscureLeftView_, &obscureRightView_}) {
        *bar = ui::View::create();
        (*bar)->setBackgroundColor(cg::Color{0, 0, 0, 0.85});
        (*bar)->setUserInteractionEnabled(false);
        view()->addSubview(*bar);
    }

    stripLayout_ = ui::CollectionViewFlowLayout::create();
    stripLayout_->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    stripLayout_->setMinimumInteritemSpacing(8);
    // The insets above and below take 16 points together, which is why the cells are the strip's
    // height less 16.
    stripLayout_->setSectionInset({8, 8, 8, 8});
    imagePickerView_ = ui::CollectionView::create({}, stripLayout_);
    imagePickerView_->registerClass<VoruzaPublishProjectCoverCollectionViewCell>(kCoverPickerCellIdentifier);
    imagePickerView_->registerClassForSupplementaryViewOfKind(
        [] { return VoruzaPublishProjectCoverCollectionFooterView::create(); }, ui::CollectionElementKindSectionFooter,
        kCoverPickerFooterIdentifier);
    imagePickerView_->setBackgroundColor(FolivoColor::sdkContentBackgroundColor());
    imagePickerView_->setScrollsToTop(false);
    imagePickerView_->setDataSource(me);
    imagePickerView_->setDelegate(me);
    // Added last, so the strip covers the picture where it runs beyond the crop area.
    view()->addSubview(imagePickerView_);

    // The initial choice.
    auto specs = VoruzaPublishProjectSpecs::sharedSpecs();
    const auto& project = specs->projectImagePaths();
    // An earlier choice is taken up only if its index still names a candidate. A stored index of 4
    // with four candidates (last index 3) is passed over and the choice is made afresh.
    if (specs->coverImageSpecsExist() && specs->coverImageChosenIndex() <= std::uint64_t(lastCoverIndex())) {
        cropImageView_->setUrlPath(urlPathForCoverAtIndex(long(specs->coverImageChosenIndex())));
    } else if (project && !project->empty()) {
        specs->setCoverImageChosenIndex(0);
        cropImageView_->setUrlPath(project->front());
    } else {
        // With nothing chosen, the strip reports no items until a picture has been added and
        // selected.
        specs->setCoverImageChosenIndex(kVoruzaPublishProjectCoverNoChosenIndex);
    }
    // The picture may already be present when its path is set. If it is not, Next stays off until
    // the load callback turns it on.
    setNextEnabled(!cropImageView_->image().isNull());
}

void VoruzaPublishProjectCoverViewController::viewWillLayoutSubviews()
{
    GXViewController::viewWillLayoutSubviews();
    const double W = view()->bounds().width(), H = view()->bounds().height();
    const double S = imagePickerHeight();
    // The crop takes the full width unless its height would not fit above the strip; then it is
    // 600 wide. Were the aspect 1.25, a 320 by 568 view with a 73-point strip would need 256 of
    // 495 points and keep 320, while a 1024 by 768 view with a 97-point strip would need 819.2 of
    // 671 and get 600.
    const double C = W / kCoverPickerAspect > H - S ? 600 : W;
    const double x = std::floor((W - C) / 2);
    containerView_->setFrame({x, 0, C, H - S});
    const double h = C / kCoverPickerAspect;
    // The free height is shared between the top and bottom bars and rounded up, so no bright line
    // shows at the edge. With 495 points free and a 256-point window, 119.5 becomes 120.
    const double t = std::ceil((H - S - h) / 2);
    // Rounded up where x is rounded down, so an odd remainder leaves no gap: 425 spare points give
    // x = 212 and side bars 213 wide, the left one reaching a point into the container.
    const double s = std::ceil((W - C) / 2);
    // The bars must have their frames before the framing call below, which reads the top and
    // bottom heights as scroll insets.
    obscureTopView_->setFrame({0, 0, W, t});
    obscureBottomView_->setFrame({0, H - S - t, W, t});
    obscureLeftView_->setFrame({0, t, s, H - S - 2 * t});
    obscureRightView_->setFrame({x + C, t, s, H - S - 2 * t});
    imagePickerView_->setFrame({0, H - S, W, S});
    // Re-framed only when the size changed: this platform lays the view out again on many changes inside it (a
    // pinch's new content size among them), which would throw away the user's framing while it is being made.
    const ui::Size size{W, H};
    if (laidOutSize_ && laidOutSize_->width == W && laidOutSize_->height == H)
        return;
    // Noted before framing, so a later layout pass at the same size stops at the check above.
    laidOutSize_ = size;
    // Stored zoom and offset are used if the specs have them; otherwise the picture is centred at
    // its smallest zoom.
    sizeAndPositionCropImageViewUsingDefaults(!VoruzaPublishProjectSpecs::sharedSpecs()->coverImageSpecsExist());
}

void VoruzaPublishProjectCoverViewController::viewWillDisappear(bool animated)
{
    GXViewController::viewWillDisappear(animated);
    // Leaving in either direction, back or on to the next screen, keeps the framing for the next
    // visit.
    storeSpecs();
}

// Framing.

void VoruzaPublishProjectCoverViewController::sizeAndPositionCropImageViewUsingDefaults(bool defaults)
{
    // Does nothing until there is a picture. The layout pass, the load callback and a new choice
    // each call this, so the framing is done again whenever the picture or the size arrives later.
    if (!cropImageView_ || cropImageView_->image().isNull())
        return;
    const cg::Size size = cropImageView_->image().size();
    const double iw = size.width, ih = size.height;
    const double C = containerView_->bounds().width(), height = containerView_->bounds().height();
    cropImageScrollView_->setFrame({0, 0, C, height});
    // Limits first at 1, so the reset below does not clamp against the old image's limits.
    cropImageScrollView_->setMinimumZoomScale(1);
    cropImageScrollView_->setMaximumZoomScale(1);
    cropImageScrollView_->setZoomScale(1);
    // Zooming works by transforming the picture view, so the transform is cleared before the frame
    // is set; the frame then means the picture's unscaled size.
    cropImageView_->setTransform(ui::AffineTransform::identity());
    cropImageView_->setFrame({0, 0, iw, ih});
    cropImageScrollView_->setContentSize({iw, ih});

    // The larger ratio wins, so the picture covers the window both ways. For a 320 by 256 window,
    // a 1600 by 800 picture gives 0.2 and 0.32, and 0.32 shows it at 512 by 256; the smaller ratio
    // would leave the window partly empty. A side of 0 counts as 1 to avoid dividing by zero.
    const double minimum = std::max(C / (iw == 0 ? 1 : iw), (C / kCoverPickerAspect) / (ih == 0 ? 1 : ih));
    cropImageScrollView_->setMinimumZoomScale(minimum);
    cropImageScrollView_->setMaximumZoomScale(10 * minimum);
    auto specs = VoruzaPublishProjectSpecs::sharedSpecs();
    // Set after both limits, since the zoom is clamped to whatever limits stand at that moment.
    cropImageScrollView_->setZoomScale(defaults ? minimum : specs->coverImageZoomScale());
    // Insets as tall as the bars let the picture's top edge come down to the window's top and its
    // bottom edge rise to the window's bottom.
    cropImageScrollView_->setContentInset(
        {obscureTopView_->frame().height(), 0, obscureBottomView_->frame().height(), 0});
    const ui::Point stored = specs->coverImageContentOffset();
    // Both coordinates must match the reserved point. Specs can thus carry a zoom without a
    // position, and the picture is then centred at that zoom.
    const bool invalid = stored.x == kVoruzaPublishProjectCoverInvalidOffsetPoint.x &&
                         stored.y == kVoruzaPublishProjectCoverInvalidOffsetPoint.y;
    if (defaults || invalid) {
        // Read back from the scroll view, so the centring uses the zoom after clamping.
        const double zoom = cropImageScrollView_->zoomScale();
        // Centres the picture in the whole container. Shown at 512 by 256 in a 320 by 495
        // container it gives x = 96 and y = -119.5; the negative y is within reach because of the
        // top inset.
        cropImageScrollView_->setContentOffset({(zoom * iw - C) / 2, (zoom * ih - height) / 2});
    } else {
        cropImageScrollView_->setContentOffset(stored);
    }
}

void VoruzaPublishProjectCoverViewController::storeSpecs()
{
    // The scroll view is made in viewDidLoad, so a screen that was not loaded leaves the stored
    // framing untouched.
    if (!cropImageScrollView_)
        return;
    auto specs = VoruzaPublishProjectSpecs::sharedSpecs();
    // From here on, layout and load callbacks restore the stored framing instead of the default
    // one.
    specs->setCoverImageSpecsExist(true);
    specs->setCoverImageZoomScale(cropImageScrollView_->zoomScale());
    specs->setCoverImageContentOffset(cropImageScrollView_->contentOffset());
}

std::shared_ptr<ui::View> VoruzaPublishProjectCoverViewController::viewForZoomingInScrollView(ui::ScrollView& scroll)
{
    // The strip is a scroll view with this delegate too; it never zooms.
    return &scroll == cropImageScrollView_.get() ? cropImageView_ : nullptr;
}

void VoruzaPublishProjectCoverViewController::imageViewWillStartLoad(GXImageView&)
{
    // Next would crop whatever picture is showing, so it is blocked while another loads. Only the
    // crop view has this screen as its delegate; the strip's cells load without coming here.
    setNextEnabled(false);
}

void VoruzaPublishProjectCoverViewController::imageView(GXImageView& view, const cg::Image&)
{
    if (&view != cropImageView_.get())
        return;
    sizeAndPositionCropImageViewUsingDefaults(!VoruzaPublishProjectSpecs::sharedSpecs()->coverImageSpecsExist());
    setNextEnabled(true);
}

// Choosing.

void VoruzaPublishProjectCoverViewController::didSelectImageAtIndex(long index)
{
    auto specs = VoruzaPublishProjectSpecs::sharedSpecs();
    if (hasCandidateChosen()) {
        // Tapping the current choice again changes nothing, so the user's zoom and position are
        // kept.
        if (specs->coverImageChosenIndex() == std::uint64_t(index))
            return;
        // Must come before the new index is stored, because the old one is read from the specs
        // here.
        imagePickerView_->deselectItemAtIndexPath({0, long(specs->coverImageChosenIndex())}, false);
    }
    specs->setCoverImageChosenIndex(std::uint64_t(index));
    cropImageView_->setUrlPath(urlPathForCoverAtIndex(index));
    // A picture that is not there at once leaves Next off, and the call below then does nothing;
    // the load callback finishes both steps later.
    setNextEnabled(!cropImageView_->image().isNull());
    sizeAndPositionCropImageViewUsingDefaults(true);
}

// The strip.

long VoruzaPublishProjectCoverViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long)
{
    // While nothing is chosen the strip stays empty even if candidates exist. That is why the
    // adding paths reload it once more after the first choice.
    return hasCandidateChosen() ? lastCoverIndex() + 1 : 0;
}

std::shared_ptr<ui::CollectionViewCell>
VoruzaPublishProjectCoverViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& strip,
                                                                              const ns::IndexPath& path)
{
    auto cell = std::static_pointer_cast<VoruzaPublishProjectCoverCollectionViewCell>(
        strip.dequeueReusableCellWithReuseIdentifier(kCoverPickerCellIdentifier, path));
    cell->imageView()->setUrlPath(urlPathForCoverAtIndex(path.item));
    const bool chosen = VoruzaPublishProjectSpecs::sharedSpecs()->coverImageChosenIndex() == std::uint64_t(path.item);
    // The cell's own flag shows the overlay, while selectItemAtIndexPath tells the strip, which
    // has to know the selection to drop it when another item is tapped. No scrolling is asked for,
    // so filling a cell does not move the strip.
    cell->setSelected(chosen);
    if (chosen)
        strip.selectItemAtIndexPath(path, false, ui::CollectionViewScrollPositionNone);
    return cell;
}

std::shared_ptr<ui::CollectionReusableView>
VoruzaPublishProjectCoverViewController::collectionViewViewForSupplementaryElementOfKind(ui::CollectionView& strip,
                                                                                         const std::string& kind,
                                                                                         const ns::IndexPath& path)
{
    if (kind != ui::CollectionElementKindSectionFooter)
        return nullptr;
    auto footer = std::static_pointer_cast<VoruzaPublishProjectCoverCollectionFooterView>(
        strip.dequeueReusableSupplementaryViewOfKind(kind, kCoverPickerFooterIdentifier, path));
    // Footers are reused. Without this check each dequeue would add another recognizer, and one
    // tap would call addImage several times.
    if (footer->boxView()->gestureRecognizers().empty()) {
        auto tap = ui::TapGestureRecognizer::create();
        tap->addAction(self(), &VoruzaPublishProjectCoverViewController::addImage);
        footer->boxView()->addGestureRecognizer(tap);
    }
    // Remembered as the anchor for the popover of addImage; it is locked before use because the
    // strip may have let the footer go.
    imagePickerFooterView_ = footer;
    return footer;
}

double VoruzaPublishProjectCoverViewController::stripWidthForFile(const std::string& path, double stripHeight)
{
    // Scales the width to the cell height and keeps it between 44 and 150. In a 73-point strip the
    // height is 57: a 1600 by 800 picture gets 114, an 800 by 1600 one gets 28 and is raised to
    // 44, and a 3000 by 600 one gets 285 and is cut to 150.
    const double height = stripHeight - 16;
    // Sizes are taken from the file, so the strip can be laid out before its pictures are loaded.
    // An unreadable file gets the minimum width.
    const auto pixels = cg::imagePixelSizeOfFile(path);
    if (!pixels)
        return 44;
    const double width = std::floor(height * double(pixels->width) / double(pixels->height));
    return std::max(44.0, std::min(150.0, width));
}

std::optional<ui::Size> VoruzaPublishProjectCoverViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView&, ui::CollectionViewLayout&, const ns::IndexPath& path)
{
    const double S = imagePickerHeight();
    const auto file = urlPathForCoverAtIndex(path.item);
    // Less 16 for the section insets, so a cell fits the strip exactly.
    return ui::Size{file ? stripWidthForFile(*file, S) : 44, S - 16};
}

std::optional<ui::Size> VoruzaPublishProjectCoverViewController::collectionViewLayoutReferenceSizeForFooterInSection(
    ui::CollectionView&, ui::CollectionViewLayout&, long)
{
    return ui::Size{88, imagePickerHeight() - 16};
}

void VoruzaPublishProjectCoverViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                                     const ns::IndexPath& path)
{
    didSelectImageAtIndex(path.item);
}

// Adding images.

void VoruzaPublishProjectCoverViewController::addImage(ui::GestureRecognizer&)
{
    auto specs = VoruzaPublishProjectSpecs::sharedSpecs();
    const std::int64_t sources = specs->resourceOptions();
    auto sheet = ui::AlertController::create(std::string(), std::string(), ui::AlertControllerStyle::ActionSheet);
    auto footer = imagePickerFooterView_.lock();
    // A pad shows the sheet as a popover, which needs a place to point at; elsewhere no anchor is
    // set.
    if (auto* popover = sheet->popoverPresentationController(); popover && isPad()) {
        popover->setSourceView(containerView_);
        // The footer's frame is in the coordinates of the scrolling strip, so it is converted to
        // those of the container, the popover's source view.
        if (footer && footer->superview())
            popover->setSourceRect(footer->superview()->convertRectToView(footer->frame(), containerView_.get()));
        popover->setDelegate(self());
    }
    std::weak_ptr<VoruzaPublishProjectCoverViewController> weak = self();
    // Turns a member function into a sheet handler. It holds the screen weakly, so an open sheet
    // does not keep it alive and a late tap on a vanished screen does nothing.
    const auto act = [weak](void (VoruzaPublishProjectCoverViewController::*method)()) {
        return [weak, method](ui::AlertAction&) {
            if (auto screen = weak.lock())
                ((*screen).*method)();
        };
    };
    // An action needs both its bit in the specs and a usable device source. With a mask of 6 and a
    // restricted camera, only the album and Cancel are listed.
    if ((sources & kCoverPickerSourceCamera) && coverPickerCameraOffered())
        sheet->addAction(ui::AlertAction::create(
            coverPickerText("IDS_FOLIVOSDK_PUBLISH_PROJECT_ADD_IMAGE_ACTION_CAMERA", "Camera"),
            ui::AlertActionStyle::Default, act(&VoruzaPublishProjectCoverViewController::getImageFromCamera)));
    if ((sources & kCoverPickerSourceAlbum) && coverPickerAlbumOffered())
        sheet->addAction(ui::AlertAction::create(
            coverPickerText("IDS_FOLIVOSDK_PUBLISH_PROJECT_ADD_IMAGE_ACTION_PHOTO_ALBUM", "Photo Album"),
            ui::AlertActionStyle::Default, act(&VoruzaPublishProjectCoverViewController::getImageFromAlbum)));
    if (sources & kCoverPickerSourceCloud)
        sheet->addAction(ui::AlertAction::create("Cirrane", ui::AlertActionStyle::Default,
                                                 act(&VoruzaPublishProjectCoverViewController::getImageFromCirrane)));
    sheet->addAction(
        ui::AlertAction::create(coverPickerText("IDS_FOLIVOSDK_PUBLISH_PROJECT_ADD_IMAGE_ACTION_CANCEL", "Cancel"),
                                ui::AlertActionStyle::Cancel, nullptr));
    presentViewController(sheet, true);
}

void VoruzaPublishProjectCoverViewController::popoverPresentationControllerWillRepositionPopoverToRect(
    ui::PopoverPresentationController&, ui::Rect& rect, std::shared_ptr<ui::View>&)
{
    // The strip may have moved since the popover opened, for example on rotation, so the anchor is
    // worked out again. Without a footer the given rectangle stays as it is.
    auto footer = imagePickerFooterView_.lock();
    if (footer && footer->superview())
        rect = footer->superview()->convertRectToView(footer->frame(), containerView_.get());
}

void VoruzaPublishProjectCoverViewController::presentAccessAlert(const char* titleKey, const char* messageKey,
                                                                 const char* english)
{
    auto alert = GXAlertUtilities::okButtonAlertControllerWithTitle(
        coverPickerText(titleKey, "Error"), coverPickerText(messageKey, english), ui::AlertControllerStyle::Alert);
    presentViewController(alert, true);
}

void VoruzaPublishProjectCoverViewController::getImageFromCamera()
{
    // Checked again because the answer may have changed since the sheet was built.
    if (!coverPickerCameraOffered())
        return;
    std::weak_ptr<VoruzaPublishProjectCoverViewController> weak = self();
    GXCameraController::requestCameraAccessWithCompletion([weak](bool granted, long) {
        // The first answer may come on the camera's queue; what follows is shown from the main thread.
        ns::dispatch::async(ns::dispatch::mainQueue(), [weak, granted] {
            // The screen may be gone by the time the user answers, so the weak pointer is carried
            // through both hops and locked only here.
            auto screen = weak.lock();
            if (!screen)
                return;
            if (granted)
                screen->presentCamera();
            else
                screen->presentAccessAlert("IDS_FOLIVOSDK_CAMERA_ACCESS_FAILED_PROMPT_TITLE",
                                           "IDS_FOLIVOSDK_CAMERA_ACCESS_FAILED_PROMPT_MESSAGE",
                                           "Access to the camera is currently disabled. Please check your privacy "
                                           "settings and try again.");
        });
    });
}

void VoruzaPublishProjectCoverViewController::presentCamera()
{
    auto camera = GXCameraController::create();
    camera->setDelegate(self());
    auto holder = GXNavigationController::createWithRootViewController(camera);
    // The camera is shown from the navigation controller if there is one. The handlers that close
    // it choose the presenter by the same rule, and the two must stay alike.
    ui::ViewController* from = navigationController() ? static_cast<ui::ViewController*>(navigationController()) : this;
    from->presentViewController(holder, true);
}

void VoruzaPublishProjectCoverViewController::getImageFromAlbum()
{
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerControllerSourceType::PhotoLibrary))
        return;
    // Restricted ends silently, denied explains itself, and any other status goes on to the
    // picker.
    const ui::AuthorizationStatus status = ui::AssetsLibrary::authorizationStatus();
    if (status == ui::AuthorizationStatus::Restricted)
        return;
    if (status == ui::AuthorizationStatus::Denied) {
        presentAccessAlert("IDS_FOLIVOSDK_PHOTOS_ACCESS_FAILED_PROMPT_TITLE",
                           "IDS_FOLIVOSDK_PHOTOS_ACCESS_FAILED_PROMPT_MESSAGE",
                           "Access to the photo library is currently disabled. Please check your privacy settings "
                           "and try again.");
        return;
    }
    auto albums = GXAlbumPickerController::create();
    auto picker = ui::AssetPickerController::create(albums);
    picker->navigationBar()->setTintColor(cg::Color{0x20 / 255.0, 0x98 / 255.0, 0xF5 / 255.0, 1});
    // Picker and album list refer to each other: the picker is built around the list, and the list
    // then gets the picker as its parent.
    albums->setParent(picker);
    picker->setPickerDelegate(self());
    ui::ViewController* from = navigationController() ? static_cast<ui::ViewController*>(navigationController()) : this;
    from->presentViewController(picker, true);
}

void VoruzaPublishProjectCoverViewController::getImageFromCirrane()
{
    auto configuration = VoruzaUXAssetBrowserConfiguration::create();
    configuration->setDataSourceFilter(std::make_shared<VoruzaAssetDataSourceFilter>(
        VoruzaAssetDataSourceFilter::List{VoruzaAssetDataSourceFiles}, 1));
    std::weak_ptr<VoruzaPublishProjectCoverViewController> weak = self();
    ui::ViewController* parent =
        navigationController() ? static_cast<ui::ViewController*>(navigationController()) : this;
    VoruzaUXAssetBrowser::sharedBrowser()->popupFileBrowserWithParent(
        std::static_pointer_cast<ui::ViewController>(parent->shared_from_this()), configuration,
        [weak](const std::vector<std::shared_ptr<VoruzaSelection>>& selections) {
            if (selections.empty())
                return;
            // Only the first selected item is used, and only if it is an asset file with an item
            // behind it.
            auto file = std::dynamic_pointer_cast<VoruzaSelectionAssetFile>(selections.front());
            if (!file || !file->selectedItem())
                return;
            // Decoded off the main thread; a rendition that is no picture adds nothing.
            file->selectedItem()->getRenditionPictureWithType(
                VoruzaAssetFileRenditionTypeJPEG, cg::Size{0, 0}, 8,
                [weak](const std::optional<cg::Image>& image, bool) {
                    auto screen = weak.lock();
                    if (!screen || !image)
                        return;
                    // Read before the new candidate is selected, since selecting sets the index
                    // and would hide that this was the first choice.
                    const bool wasChosen = screen->hasCandidateChosen();
                    (void)screen->storeAddedImage(*image); // a file not written is not a candidate
                    // The strip is reloaded before the selection, so the new item exists in it.
                    // With no earlier choice it still counts zero items here, hence the second
                    // reload once the selection has set the index.
                    screen->reloadStripAndScrollToEnd();
                    screen->selectNewCandidate();
                    if (!wasChosen)
                        screen->imagePickerView_->reloadData();
                },
                nullptr);
        },
        // An unavailable browser or a failed pick adds nothing; the user sees the strip as it was.
        [](const ns::ErrorPtr&) {});
}

bool VoruzaPublishProjectCoverViewController::storeAddedImage(const cg::Image& image)
{
    auto specs = VoruzaPublishProjectSpecs::sharedSpecs();
    // Added pictures live only as files in the specs' temporary directory; without one, nothing
    // can be added.
    if (!specs->tempDirectory())
        return false;
    // A fresh UUID for each file name keeps one added picture from overwriting another.
    const std::string path =
        (std::filesystem::path(*specs->tempDirectory()) / (ns::UUID::create().UUIDString() + ".jpg")).string();
    try {
        // Written at full quality, as the picture is cropped and resized again later. An image
        // error ends here as false, before the path could be listed.
        cg::writeImageFile(image, path, cg::ImageType::JPEG, cg::ImageWriteOptions{1.0});
    } catch (const cg::ImageError&) {
        return false;
    }
    if (!specs->coverImagePaths())
        specs->setCoverImagePaths(ns::Array::create());
    // Appended last and only after the write succeeded, so lastCoverIndex then points at the
    // newest picture.
    specs->coverImagePaths()->addObject(ns::Value(path));
    return true;
}

void VoruzaPublishProjectCoverViewController::reloadStripAndScrollToEnd()
{
    imagePickerView_->reloadData();
    // A reload alone does not yet update the content size; the forced layout makes the next line
    // read the new one.
    imagePickerView_->layoutIfNeeded();
    const ui::Size content = imagePickerView_->contentSize();
    // The offset that brings the end into view: 500 points of content in a 320-point strip give
    // 180, while 200 points fit entirely and give 0.
    const double x = std::max(0.0, content.width - imagePickerView_->bounds().width());
    imagePickerView_->setContentOffset({x, imagePickerView_->contentOffset().y}, true);
}

void VoruzaPublishProjectCoverViewController::selectNewCandidate()
{
    // The newest addition is the last candidate. When several album pictures come in at once, the
    // last of them becomes the cover.
    const long q = lastCoverIndex();
    // Goes first, because it clears the strip's old selection before the new one is set below.
    didSelectImageAtIndex(q);
    imagePickerView_->selectItemAtIndexPath(ns::IndexPath{0, q}, false, ui::CollectionViewScrollPositionNone);
}

void VoruzaPublishProjectCoverViewController::cameraPickerController(GXCameraController&, const cg::Image& image)
{
    // Taken now, since the completion below changes the choice before it needs the earlier answer.
    const bool wasChosen = hasCandidateChosen();
    (void)storeAddedImage(image); // a file not written is not a candidate
    reloadStripAndScrollToEnd();
    std::weak_ptr<VoruzaPublishProjectCoverViewController> weak = self();
    ui::ViewController* from = navigationController() ? static_cast<ui::ViewController*>(navigationController()) : this;
    // The selection waits until the camera is off the screen, and the screen may be gone by then,
    // so it is held weakly.
    from->dismissViewControllerAnimated(true, [weak, wasChosen] {
        if (auto screen = weak.lock()) {
            screen->selectNewCandidate();
            if (!wasChosen)
                screen->imagePickerView_->reloadData();
        }
    });
}

void VoruzaPublishProjectCoverViewController::cameraPickerControllerDidCancel(GXCameraController&)
{
    ui::ViewController* from = navigationController() ? static_cast<ui::ViewController*>(navigationController()) : this;
    from->dismissViewControllerAnimated(true);
}

void VoruzaPublishProjectCoverViewController::cameraPickerControllerShouldShowSavedPhotos(GXCameraController&)
{
    std::weak_ptr<VoruzaPublishProjectCoverViewController> weak = self();
    ui::ViewController* from = navigationController() ? static_cast<ui::ViewController*>(navigationController()) : this;
    // The album is opened from the completion, because the presenter has to be free of the camera
    // before it can show another screen. Leaving out the animation makes the switch look direct.
    from->dismissViewControllerAnimated(false, [weak] {
        if (auto screen = weak.lock())
            screen->getImageFromAlbum();
    });
}

void VoruzaPublishProjectCoverViewController::assetPickerControllerDidFinishPickingMediaWithInfo(
    ui::AssetPickerController&, const std::vector<ui::ImagePickerMediaInfo>& info)
{
    ui::ViewController* from = navigationController() ? static_cast<ui::ViewController*>(navigationController()) : this;
    // An empty result just closes the picker and leaves the choice alone.
    if (info.empty()) {
        from->dismissViewControllerAnimated(true);
        return;
    }
    const bool wasChosen = hasCandidateChosen();
    // Each usable picture becomes a candidate, in the order given; entries without an image are
    // skipped.
    for (const auto& item : info) {
        if (item.originalImage.isNull())
            continue;
        // The bitmap as it stands, upright at scale 1.
        cg::Image upright = GXImageUtilities::fixOrientation(item.originalImage);
        (void)storeAddedImage(upright); // a file not written is not a candidate
    }
    // With a cover already chosen, the new cells can appear before the picker closes. Without one
    // the strip would still count zero items, so the reload waits until the completion has made
    // the choice.
    if (wasChosen)
        reloadStripAndScrollToEnd();
    std::weak_ptr<VoruzaPublishProjectCoverViewController> weak = self();
    from->dismissViewControllerAnimated(true, [weak, wasChosen] {
        if (auto screen = weak.lock()) {
            screen->selectNewCandidate();
            if (!wasChosen)
                screen->reloadStripAndScrollToEnd();
        }
    });
}

void VoruzaPublishProjectCoverViewController::assetPickerControllerDidCancel(ui::AssetPickerController&)
{
    ui::ViewController* from = navigationController() ? static_cast<ui::ViewController*>(navigationController()) : this;
    from->dismissViewControllerAnimated(true);
}

// Next and Close.

void VoruzaPublishProjectCoverViewController::goContinue()
{
    // Saves the framing first, so the stored values belong to the same zoom and offset the crop
    // below uses.
    storeSpecs();
    auto specs = VoruzaPublishProjectSpecs::sharedSpecs();
    const double z = cropImageScrollView_->zoomScale();
    const ui::Point offset = cropImageScrollView_->contentOffset();
    const double t = cropImageScrollView_->contentInset().top;
    const double C = containerView_->bounds().width();
    if (!cropImageView_->image().isNull() && z > 0) {
        // Turns the crop window into picture coordinates by dividing by the zoom. The top inset is
        // added because the window starts that far below the scroll view's top edge. At zoom 0.5
        // with offset (100, -20), inset 120, width 320 and an aspect of 1.25, the rectangle is x
        // 200, y 200, 640 by 512.
        const cg::Rect rect{offset.x / z, (offset.y + t) / z, C / z, (C / kCoverPickerAspect) / z};
        const cg::Image piece = GXImageUtilities::cropImage(cropImageView_->image(), rect);
        // Brought to one fixed size, so the cover has the same dimensions whatever the zoom was.
        specs->setCoverImageCropped(
            GXImageUtilities::resizeImage(piece, {kVoruzaPublishProjectCropWidth, kVoruzaPublishProjectCropHeight}));
    }
    const VoruzaPublishScreenArguments arguments{ns::Value(), ns::Value(), delegate()};
    // The info screen is shown only if its bit is set, a maker delivers it and there is a
    // navigation stack to push onto. If one of these is missing, control falls through and
    // publishing starts from here.
    if (specs->editingOptions() & kCoverPickerInfoStep)
        if (auto info = VoruzaPublishScreens::makeAs<ui::ViewController>(VoruzaPublishProjectInfoViewControllerClass,
                                                                         arguments);
            info && navigationController()) {
            navigationController()->pushViewController(info, true);
            return;
        }
    // Held strongly through the dismissal, so the closing calls reach the same delegate before and
    // after it.
    auto host = delegate();
    if (host)
        host->projectPublishWillClose();
    VoruzaPublish::sharedInstance().setPublishDidReachUploadBeforeDismissal(true);
    // Climbs to the outermost container, so the presenter found is the one behind the whole flow
    // and not one inside it.
    ui::ViewController* top = this;
    while (top->parentViewController())
        top = top->parentViewController();
    auto* presenter = top->presentingViewController();
    // A strong reference, because the presenter is used again after the dismissal animation has
    // ended.
    std::shared_ptr<ui::ViewController> presenterAtDismissal =
        presenter ? std::dynamic_pointer_cast<ui::ViewController>(presenter->shared_from_this()) : nullptr;
    // Captures the presenter and the delegate but not this screen, which may already be destroyed
    // when it runs. Publishing starts before the delegate hears that the flow has closed.
    auto published = [presenterAtDismissal, host] {
        VoruzaPublish::sharedInstance().publishProjectWithPresentingViewController(presenterAtDismissal, host);
        if (host)
            host->projectPublishDidClose();
    };
    // Publishing waits for the dismissal to finish. A flow that was not presented has nothing to
    // dismiss, so it publishes at once with a null presenter.
    if (presenter)
        presenter->dismissViewControllerAnimated(true, published);
    else
        published();
}

void VoruzaPublishProjectCoverViewController::goClose()
{
    // The screen does not dismiss itself; whoever set the block decides how it closes, and without
    // one the button does nothing.
    if (dismissBlock_)
        dismissBlock_();
}
