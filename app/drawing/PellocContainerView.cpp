/*
 * Builds the page's stack of views and keeps it in step with the model. Creation goes through
 * initWithFrame and setUp, which make the layers, register this view with the pen and pasteboard,
 * and then start observing. From there model changes drive the update methods: page status and
 * canvas readiness choose between rendition and live contents, while view transform, selection,
 * mode and stroking move or hide the indicators. Pasted pictures from both the clipboard and the
 * pen pasteboard meet in pasteItemOnPage. The destructor undoes the registrations.
 */
#include "app/drawing/PellocContainerView.h"

#include "app/drawing/GestureController.h"
#include "app/drawing/commands/HistoryCommands.h"
#include "app/drawing/commands/ImageCommands.h"
#include "app/drawing/state/PageEditState.h"
#include "app/drawing/views/PellocCanvasView.h"
#include "app/drawing/commands/StravenCommands.h"
#include "app/model/AppData.h"
#include "app/model/AppDataConstants.h"
#include "app/model/AppState.h"
#include "app/model/MarkingTool.h"
#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "app/organizer/base/PellocRenditionView.h"
#include "app/organizer/base/SendToCommands.h"
#include "app/page/PageContents.h"
#include "device/STYStylus.h"
#include "device/STYStylusManager.h"
#include "device/kit/VoruzaDevice.h"
#include "device/kit/core/VoruzaDevicePenPasteboardItem.h"
#include "device/ruler/VoruzaDeviceStraven.h"
#include "engine/graphics/ImageGraphic.h"
#include "imagepanel/MYRActivityIndicatorView.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/ImageNamed.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Key paths from the Model class object through its instance; addObservers registers them there.
const char* const kStatusPath = "instance.pageContents.status";
const char* const kViewTransformPath = "instance.pageEditState.viewTransform";
const char* const kSelectedImagePath = "instance.pageEditState.selectedImage";
const char* const kAppModePath = "instance.appMode";
const char* const kStrokingPath = "instance.pageEditState.isStroking";
const char* const kContentsReadyPath = "canvasView.contentsAreReady";
// Names the delayed call, so that it can be cancelled without touching other requests of this
// view.
const char* const kUpdateActivityIndicator = "updateActivityIndicator";

constexpr int kEraser = 2;

// Returned by reference, so the setter replaces the stored function itself. The default is put in
// place on first use.
PellocContainerView::GestureControllerFactory& gestureFactory()
{
    static PellocContainerView::GestureControllerFactory factory = [](PellocContainerView& view) {
        return GestureController::initWithPellocContainerView(view);
    };
    return factory;
}

std::shared_ptr<PageEditState> pellocContainerViewEditState()
{
    auto model = Model::instance();
    return model ? model->pageEditState() : nullptr;
}

// Asks just for a device that already exists, so tearing a view down doesn't create one. setUp
// fetches the shared device before it calls enableRuler, which comes through here.
std::shared_ptr<VoruzaDeviceStraven> straven()
{
    auto device = VoruzaDevice::sharedInstanceIfMade();
    return device ? device->straven() : nullptr;
}

// The two off-diagonal terms change places: c goes second and b third. Copied in their own order,
// a rotation would turn the other way.
ui::AffineTransform platformTransform(const geom::Affinity<float>& m)
{
    return {m.a, m.c, m.b, m.d, m.tx, m.ty};
}

} // namespace

cg::Image pellocBundleImage(const std::string& name)
{
    return ui::imageNamed("pelloc.bundle/" + name);
}

// Takes effect for views set up afterwards, because setUp reads the factory once; an existing view
// keeps its controller.
void PellocContainerView::setGestureControllerFactory(GestureControllerFactory factory)
{
    gestureFactory() = std::move(factory);
}

// Setup is a separate step after construction because it calls shared_from_this, which needs a
// shared pointer that already owns the view.
std::shared_ptr<PellocContainerView> PellocContainerView::initWithFrame(const ui::Rect& frame)
{
    auto view = make<PellocContainerView>();
    view->setFrame(frame);
    view->setUp(frame);
    return view;
}

// The order of the create calls is the stacking order, and some depend on earlier ones: the
// contents view must exist before the canvas, and the canvas before both image views. Observers
// come last, since their callbacks use these views without null checks.
void PellocContainerView::setUp(const ui::Rect& frame)
{
    setBackgroundColor(ui::Color{0, 0, 0, 0});
    // Subviews are placed in this view's own coordinates, so the frame's origin is dropped.
    const ui::Rect rect{0, 0, frame.width(), frame.height()};
    createPaperBackgroundView(rect);
    createRenditionView(rect);
    createContentsView(rect);
    createCanvasView(rect);
    createBackgroundImageView(rect);
    createBorderView(rect);
    createForegroundImageView(rect);
    createRulerView(rect);
    createEraserIndicator();
    createImageSelectionIndicator();
    createActivityView(rect);
    createGestureController();
    createSurround();
    // The page keeps its size and stays centred when the window changes size: its layers move with their
    // margins, so a touch still lands on the point of the page under it.
    const unsigned long centred = ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                                  ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin;
    // The frame test picks the page-sized layers directly in this view: paper, rendition, contents
    // and loading veil. The veil's earlier mask, with left and right margins alone, is replaced
    // here.
    for (const auto& subview : subviews())
        if (subview->frame() == rect)
            subview->setAutoresizingMask(centred);

    // The shared device objects get weak references, so being their delegate doesn't keep this
    // view alive.
    auto self = std::static_pointer_cast<PellocContainerView>(shared_from_this());
    if (auto stylus = STYStylusManager::instance())
        stylus->setButtonDelegate(std::weak_ptr<STYStylusManagerButtonDelegate>(self));
    auto device = VoruzaDevice::sharedInstance();
    if (auto clipboard = device->clipboardViewController())
        clipboard->setClipboardDelegate(std::weak_ptr<VoruzaDeviceClipboardDelegate>(self));
    if (auto pasteboard = device->pasteboard())
        pasteboard->setPasteboardDelegate(std::weak_ptr<VoruzaDevicePenPasteboardDelegate>(self));
    enableRuler();
    addObservers();
}

// Everything that could still call back is detached here, before the members go. The observers
// matter most, as their callbacks hold a plain this.
PellocContainerView::~PellocContainerView()
{
    if (auto stylus = STYStylusManager::instance())
        stylus->setButtonDelegate({});
    if (auto device = VoruzaDevice::sharedInstanceIfMade()) {
        if (auto clipboard = device->clipboardViewController())
            clipboard->setClipboardDelegate({});
        if (auto pasteboard = device->pasteboard())
            pasteboard->setPasteboardDelegate({});
    }
    disableRuler();
    removeObservers();
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

// Without a paper image the view gets an empty picture and still takes its place in the stack.
void PellocContainerView::createPaperBackgroundView(const ui::Rect& rect)
{
    paperBackgroundView_ = ui::ImageView::create(ViewConstants::paperBackgroundImage().value_or(cg::Image()));
    paperBackgroundView_->setFrame(rect);
    addSubview(paperBackgroundView_);
}

void PellocContainerView::createSurround()
{
    // Below everything, so the page's veil and a moved page lie over it as over the home screen; touches go on to
    // this view as they did where nothing was.
    std::size_t index = 0;
    for (auto* side : {&leftSurround_, &rightSurround_}) {
        *side = ui::View::create();
        (*side)->setBackgroundColor(ui::Color{0.9, 0.9, 0.9, 1});
        (*side)->setUserInteractionEnabled(false);
        // The left strip goes in at index 0 and the right at 1, which pushes the paper up to 2.
        // They have no frames until layoutSubviews runs.
        insertSubview(*side, index++);
    }
}

// A page 1000 wide in bounds 1200 wide starts at x = 100. In bounds narrower than the page the
// origin turns negative and the page overhangs equally on both sides.
ui::Rect PellocContainerView::pageFrame() const
{
    const cg::Size page = AppDataConstants::canvasSize();
    return {bounds().minX() + (bounds().width() - page.width) / 2,
            bounds().minY() + (bounds().height() - page.height) / 2, page.width, page.height};
}

// The strips fill the full height on either side of the page: with a page from 100 to 1100 in
// bounds 1200 wide, each is 100 wide. If the page overhangs, the widths stop at 0. Before
// createSurround has run there is nothing to place.
void PellocContainerView::layoutSubviews()
{
    ui::View::layoutSubviews();
    if (!leftSurround_)
        return;
    const ui::Rect page = pageFrame();
    const ui::Rect b = bounds();
    leftSurround_->setFrame({b.minX(), b.minY(), std::max(0.0, page.minX() - b.minX()), b.height()});
    rightSurround_->setFrame({page.maxX(), b.minY(), std::max(0.0, b.maxX() - page.maxX()), b.height()});
}

void PellocContainerView::setSurroundHidden(bool hidden)
{
    // Both strips are made together, so testing one covers both.
    if (!leftSurround_)
        return;
    leftSurround_->setHidden(hidden);
    rightSurround_->setHidden(hidden);
}

// The anchor sits in the middle of the left edge, the point updateViewTransform works around;
// changing one means changing the other.
void PellocContainerView::createRenditionView(const ui::Rect& rect)
{
    renditionView_ = PellocRenditionView::initWithFrame(rect);
    renditionView_->setAnchorPoint({0, 0.5});
    // Set again because a new anchor shifts the view relative to its position.
    renditionView_->setFrame(rect);
    renditionView_->setHidden(true);
    addSubview(renditionView_);
}

// Holds the live layers, so updatePellocContents can swap them all against the rendition with one
// call.
void PellocContainerView::createContentsView(const ui::Rect& rect)
{
    contentsView_ = ui::View::create(rect);
    contentsView_->setAnchorPoint({0, 0.5});
    contentsView_->setFrame(rect);
    addSubview(contentsView_);
}

// The first child of the contents view; the images and the border are ordered relative to it.
void PellocContainerView::createCanvasView(const ui::Rect& rect)
{
    canvasView_ = PellocCanvasView::create(rect);
    contentsView_->addSubview(canvasView_);
}

void PellocContainerView::createBackgroundImageView(const ui::Rect& rect)
{
    auto self = std::static_pointer_cast<PellocContainerView>(shared_from_this());
    backgroundImageView_ = PellocImageView::initWithFrame(rect, 0, canvasView_, self);
    contentsView_->insertSubviewBelow(backgroundImageView_, canvasView_.get());
}

// A transparent view whose thick border shades what lies outside the page. It reaches e beyond the
// page on each side and its border is e wide, so the opening matches the page exactly: for a 1000
// by 800 page and e = 1200 the view is 3400 by 3200, leaving 1000 by 800 clear.
void PellocContainerView::createBorderView(const ui::Rect& rect)
{
    const cg::Rect app = ViewConstants::appFrame();
    const double e = std::max(app.width(), app.height());
    borderView_ = ui::View::create({rect.minX() - e, rect.minY() - e, rect.width() + 2 * e, rect.height() + 2 * e});
    borderView_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    borderView_->setOpaque(false);
    borderView_->setUserInteractionEnabled(false);
    borderView_->setAnchorPoint({0.5, 0.5});
    borderView_->layer()->setBorderColor(ui::Color{0.2, 0.2, 0.2, 0.5});
    borderView_->layer()->setBorderWidth(e);
    // Goes directly below the canvas and so above the background images, whose overhanging parts
    // get shaded too.
    contentsView_->insertSubviewBelow(borderView_, canvasView_.get());
}

// Appended after the canvas, so these images cover the strokes; the ruler layer added next lies
// above them.
void PellocContainerView::createForegroundImageView(const ui::Rect& rect)
{
    auto self = std::static_pointer_cast<PellocContainerView>(shared_from_this());
    foregroundImageView_ = PellocImageView::initWithFrame(rect, 2, canvasView_, self);
    contentsView_->addSubview(foregroundImageView_);
}

// Takes no touches itself: enableRuler hands the ruler the canvas for its gesture and this view
// beside it.
void PellocContainerView::createRulerView(const ui::Rect& rect)
{
    rulerView_ = ui::View::create(rect);
    rulerView_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    rulerView_->setOpaque(false);
    rulerView_->setUserInteractionEnabled(false);
    rulerView_->setClipsToBounds(true);
    contentsView_->addSubview(rulerView_);
}

// Starts hidden and parked off the page; updateEraserIndicatorSize gives it its size, round shape
// and place.
void PellocContainerView::createEraserIndicator()
{
    eraserIndicatorView_ = ui::View::create();
    eraserIndicatorView_->setHidden(true);
    eraserIndicatorView_->setCenter(eraserIndicatorOffscreenPoint());
    addSubview(eraserIndicatorView_);
}

void PellocContainerView::createImageSelectionIndicator()
{
    imageSelectionIndicator_ = ui::ImageView::create(pellocBundleImage("pelloc_move.png"));
    imageSelectionIndicator_->setHidden(true);
    addSubview(imageSelectionIndicator_);
}

// The veil starts out visible with its spinner hidden. The first updateActivityIndicator either
// starts the spinner or fades the veil away.
void PellocContainerView::createActivityView(const ui::Rect& rect)
{
    activityView_ = ui::View::create({0, 0, rect.width(), rect.height()});
    activityView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin |
                                       ui::ViewAutoresizingFlexibleRightMargin);
    activityView_->setBackgroundColor(ui::Color{1, 1, 1, 0.7});
    activityIndicatorView_ = MYRActivityIndicatorView::init();
    activityIndicatorView_->setAccentColor(ViewConstants::accentColor());
    const ui::Rect b = activityView_->bounds();
    // Rounded to whole points, so the spinner isn't drawn across pixel edges.
    activityIndicatorView_->setCenter({std::round(b.minX() + b.width() / 2), std::round(b.minY() + b.height() / 2)});
    activityIndicatorView_->setHidden(true);
    activityView_->addSubview(activityIndicatorView_);
    addSubview(activityView_);
}

void PellocContainerView::createGestureController()
{
    // Tests whether the function is empty; an empty one leaves the view without a controller.
    if (auto& factory = gestureFactory())
        gestureController_ = factory(*this);
}

// Has no effect without a ruler, as does disableRuler, which the destructor also calls.
void PellocContainerView::enableRuler()
{
    if (auto ruler = straven())
        ruler->addStravenGestureToView(canvasView_, rulerView_);
}

void PellocContainerView::disableRuler()
{
    if (auto ruler = straven())
        ruler->unregisterViews();
}

void PellocContainerView::willExitPellocMode()
{
    auto ruler = straven();
    if (!ruler)
        return;
    // The state has to be saved before the next line switches the ruler off; in the other order
    // the setting would end up as off each time.
    StravenCommands::setStravenEnabled(ruler->touchStravenOn());
    ruler->setTouchStravenOn(false);
}

// The frame is set first, since it also moves the centre. The corner radius is half the size
// rounded down: 24 gives 12, and 25 also gives 12.
void PellocContainerView::updateEraserIndicatorSize(double size, ui::Point centeredAt)
{
    eraserIndicatorView_->setFrame({0, 0, size, size});
    eraserIndicatorView_->setCenter(centeredAt);
    twk::UIViewApplyRoundedCornersMaskWithBorder(*eraserIndicatorView_, std::floor(float(size) * 0.5f),
                                                 twk::UIColorWithHex(0xCCCCCC, 1), 1);
}

void PellocContainerView::addObservers()
{
    // A second call while registered adds nothing, so no change is handled twice.
    if (!observers_.empty())
        return;
    auto model = ns::ClassObject::named("Model");
    observers_.push_back(model->addObserver(kStatusPath, [this](const std::string&, ns::Object&) {
        updateViewVisibility();
        updatePellocContents();
    }));
    observers_.push_back(
        model->addObserver(kViewTransformPath, [this](const std::string&, ns::Object&) { updateViewTransform(); }));
    observers_.push_back(model->addObserver(
        kSelectedImagePath, [this](const std::string&, ns::Object&) { updateSelectedImageIndicator(); }));
    // The mode decides both whether the canvas shows its background layer and whether the move
    // sign may appear.
    observers_.push_back(model->addObserver(kAppModePath, [this](const std::string&, ns::Object&) {
        updateViewVisibility();
        updateSelectedImageIndicator();
    }));
    observers_.push_back(model->addObserver(
        kStrokingPath, [this](const std::string&, ns::Object&) { updateEraserIndicatorVisibility(); }));
    // The page status and the canvas can become ready in either order. Whichever comes last runs
    // updatePellocContents with both conditions met.
    observers_.push_back(canvasView_->addObserver("contentsAreReady",
                                                  [this](const std::string&, ns::Object&) { updatePellocContents(); }));
}

void PellocContainerView::removeObservers()
{
    // Dropping the connections ends the observations, and the empty list lets addObservers
    // register again.
    observers_.clear();
}

// Shows the live page once loading is over and the canvas has its contents; until both hold, the
// rendition stands in for it.
void PellocContainerView::updatePellocContents()
{
    auto model = Model::instance();
    auto contents = model ? model->pageContents() : nullptr;
    // With no model or no open page the status counts as loaded, leaving the decision to the
    // canvas.
    const PageContents::Status status = contents ? contents->status() : PageContents::Status::Loaded;
    // An unchanged rendition isn't set again, as this method runs on each status or readiness
    // change.
    if (contents && renditionView_->rendition() != contents->rendition())
        renditionView_->setRendition(contents->rendition());
    if (status != PageContents::Status::Loading && canvasView_->contentsAreReady()) {
        renditionView_->setHidden(true);
        contentsView_->setHidden(false);
        foregroundImageView_->setCanBeSeen(!isHidden());
        updateActivityIndicator();
        return;
    }
    renditionView_->setHidden(false);
    contentsView_->setHidden(true);
    foregroundImageView_->setCanBeSeen(false);
    activityView_->setHidden(false);
    auto& loop = ns::RunLoop::main();
    // Each call replaces the pending request and restarts the 100 ms. A page that gets ready
    // sooner never starts the spinner, because the branch above cancels the request through
    // updateActivityIndicator.
    loop.cancelPreviousPerformRequests(this, kUpdateActivityIndicator);
    loop.performSelector(ns::Selector::weak(std::static_pointer_cast<PellocContainerView>(shared_from_this()),
                                            kUpdateActivityIndicator, &PellocContainerView::updateActivityIndicator),
                         std::chrono::milliseconds(100));
}

// Takes the rendition's visibility as the sign that loading goes on, so updatePellocContents has
// to set that before calling. Runs both directly and as the delayed request, which it cancels
// first.
void PellocContainerView::updateActivityIndicator()
{
    ns::RunLoop::main().cancelPreviousPerformRequests(this, kUpdateActivityIndicator);
    if (!renditionView_->isHidden()) {
        activityView_->setHidden(false);
        activityIndicatorView_->startAnimating();
        return;
    }
    // The animation blocks may run after this view is gone, so they hold the veil weakly.
    std::weak_ptr<ui::View> veil = activityView_;
    ui::View::animateWithDuration(
        0.25, 0, ui::ViewAnimationOptionCurveEaseOut,
        [veil] {
            if (auto v = veil.lock())
                v->setAlpha(0);
        },
        [veil](bool) {
            if (auto v = veil.lock()) {
                v->setHidden(true);
                // Restored once the veil is hidden, so that the next load shows it at full
                // strength again.
                v->setAlpha(1);
            }
        });
    activityIndicatorView_->stopAnimating();
}

// Applies the page's zoom and pan to the rendition and the border, each around its own anchor.
void PellocContainerView::updateViewTransform()
{
    auto state = pellocContainerViewEditState();
    if (!state)
        return;
    const ui::AffineTransform& v = state->viewTransform();
    const ui::Rect b = bounds();
    const double midX = b.minX() + b.width() / 2, midY = b.minY() + b.height() / 2;
    // The view transform is given from the container's origin, while a view applies its transform
    // from its anchor. Shifting by the anchor before and back after reconciles them. At scale 2
    // with midY 500, the left middle point goes to (0, 500), then (0, 1000), then back to (0,
    // 500): an offset of 500 from the anchor, so it lands at y = 1000.
    auto about = [&v](double x, double y) {
        return ui::AffineTransform::translation(x, y).concat(v).concat(ui::AffineTransform::translation(-x, -y));
    };
    renditionView_->setTransform(about(0, midY));
    borderView_->setTransform(about(midX, midY));
}

// Puts the move sign on the middle of the selected image. It shows in image mode alone, but its
// place is kept current in other modes as long as an image is selected.
void PellocContainerView::updateSelectedImageIndicator()
{
    auto model = Model::instance();
    auto state = pellocContainerViewEditState();
    graphics::ImageGraphic* image = state ? state->selectedImage() : nullptr;
    imageSelectionIndicator_->setHidden(!(image && model && model->appMode() == AppMode::Image));
    if (!image)
        return;
    // Applied from left to right: the image's own coordinates to the centred canvas, then to the
    // canvas view, then through the page's zoom and pan.
    const ui::AffineTransform m = platformTransform(image->transform())
                                      .concat(canvasView_->viewFromCenteredTransform())
                                      .concat(state->viewTransform());
    // The box is in the image's own coordinates, so its middle must go through the whole chain: a
    // box from 0 to 400 by 0 to 300 gives (200, 150) before m.
    const geom::Box<float> box = image->bounds();
    const float cx = (box.xmin + box.xmax) * 0.5f, cy = (box.ymin + box.ymax) * 0.5f;
    const ui::Point c = m.apply({cx, cy});
    imageSelectionIndicator_->setCenter({std::round(float(c.x)), std::round(float(c.y))});
    // Just the rotation is taken over, so the sign turns with the image but keeps its size at any
    // zoom.
    imageSelectionIndicator_->setTransform(ui::AffineTransform::rotation(twk::CGAffineTransformGetRotation(m)));
}

// The circle needs a running stroke and the eraser as current tool; a missing link on the way to
// the tool counts as no eraser.
void PellocContainerView::updateEraserIndicatorVisibility()
{
    auto model = Model::instance();
    auto state = pellocContainerViewEditState();
    std::shared_ptr<MarkingTool> tool;
    if (model && model->appData() && model->appData()->appState())
        tool = model->appData()->appState()->currentMarkingTool();
    if (state && state->isStroking() && tool && tool->markingType() == kEraser) {
        eraserIndicatorView_->setHidden(false);
        return;
    }
    eraserIndicatorView_->setHidden(true);
    // Parked away from the page, so the next stroke doesn't first show the circle where the last
    // one ended.
    eraserIndicatorView_->setCenter(eraserIndicatorOffscreenPoint());
}

// Waits for a loaded page; until then the canvas keeps its background layer as it is. The status
// observer calls this again when loading finishes.
void PellocContainerView::updateViewVisibility()
{
    auto model = Model::instance();
    auto contents = model ? model->pageContents() : nullptr;
    if (contents && contents->status() == PageContents::Status::Loaded)
        canvasView_->showBackgroundLayer(model->appMode() != AppMode::Image);
}

// An exact comparison: the slightest zoom or pan counts as not full screen, and so does a missing
// edit state.
bool PellocContainerView::isFullScreen() const
{
    auto state = pellocContainerViewEditState();
    return state && state->viewTransform() == ui::AffineTransform::identity();
}

// Renders the page with all its images but without the background. When no picture can be made,
// the data is empty.
ns::Data PellocContainerView::pngDataForCurrentPageCopy() const
{
    auto model = Model::instance();
    auto image = SendToCommands::createShareImageFromPelloc(
        model ? model->pageContents() : nullptr,
        ShareImageContent{.includeAllImages = true, .includeBackground = false});
    if (!image)
        return {};
    return ns::Data(cg::encodeImage(*image, cg::ImageType::PNG));
}

// Both paste routes end here. A null item is ignored, and data that can't be decoded is logged and
// leaves the page unchanged.
void PellocContainerView::pasteItemOnPage(const std::shared_ptr<VoruzaDevicePenPasteboardItem>& item,
                                          ui::Point position)
{
    if (!item)
        return;
    cg::Image image;
    try {
        image = cg::decodeImage(item->content().vector());
    } catch (const std::exception& e) {
        ns::logWarning(std::string("Pen clipboard item is not a picture: ") + e.what());
        return;
    }
    // The name comes from the item's time with six decimals, so 12.5 gives img12.500000. Pasting
    // the same item twice gives the same name twice.
    const std::string name = ns::format("img%f", {item->timestamp().timeIntervalSince1970()});
    ImageCommands::insertImage(image, name, canvasView_->bounds().size, canvasView_->viewToTargetTransform(), position);
}

void PellocContainerView::stylusHardwareButtonClick(std::int64_t button)
{
    auto stylus = STYStylusManager::instance();
    auto active = stylus ? stylus->activeStylus() : nullptr;
    // Button 2 of the maker's pressure pen undoes a step; other buttons and pens have no use here.
    if (active && active->brand() == 1 && button == 2)
        HistoryCommands::undo(1);
}

// A pick from the clipboard carries no position, so the picture goes to the middle of this view,
// rounded down: a width of 1025 gives 512.
void PellocContainerView::clipboardItemSelected(const std::shared_ptr<VoruzaDevicePenPasteboardItem>& item)
{
    const ui::Rect f = frame();
    pasteItemOnPage(item, {std::floor(float(f.width()) * 0.5f), std::floor(float(f.height()) * 0.5f)});
}

// Accepts actions 0 and 1, of which 1 is the paste handled in pasteboardDidFinishPerformAction,
// and then leaves it to the canvas whether the touched view qualifies.
bool PellocContainerView::pasteboard(VoruzaDevicePenPasteboard&, long canPerformAction, cg::Point,
                                     const ui::View* inView)
{
    return (canPerformAction == 0 || canPerformAction == 1) && canvasView_->shouldAcceptCopyOrPasteInView(inView);
}

std::shared_ptr<VoruzaDevicePenPasteboardItem>
PellocContainerView::pasteboardWillPerformCopyAction(VoruzaDevicePenPasteboard&, cg::Point, const ui::View*, long)
{
    ns::Data png;
    // The page is read on the main thread; a synchronous hop onto the queue already running would never
    // return, so a call made there is answered inline.
    if (ns::RunLoop::isMainThread())
        png = pngDataForCurrentPageCopy();
    else
        ns::dispatch::sync(ns::dispatch::mainQueue(), [this, &png] { png = pngDataForCurrentPageCopy(); });
    return VoruzaDevicePenPasteboardItem::initWithContent(std::move(png), "image/png");
}

// The same type the copy action gives its data, whatever type was offered.
std::string PellocContainerView::pasteboardWillPerformPasteAction(VoruzaDevicePenPasteboard&, cg::Point,
                                                                  const ui::View*, long, const std::string&)
{
    return "image/png";
}

void PellocContainerView::pasteboardDidFinishPerformAction(VoruzaDevicePenPasteboard&, long action,
                                                           cg::Point atPosition, const ui::View*, long,
                                                           const std::shared_ptr<VoruzaDevicePenPasteboardItem>& item)
{
    if (action != 1)
        return;
    // The paste runs later on the main queue. The weak reference lets the view go in the meantime,
    // in which case nothing is pasted, while the block keeps its own hold on the item.
    std::weak_ptr<PellocContainerView> weak = std::static_pointer_cast<PellocContainerView>(shared_from_this());
    ns::dispatch::async(ns::dispatch::mainQueue(), [weak, item, atPosition] {
        if (auto self = weak.lock())
            self->pasteItemOnPage(item, atPosition);
    });
}
