#include "app/organizer/tour/TourPellocPageView.h"

#include "app/drawing/views/PellocDrawingView.h"
#include "app/drawing/PellocUtils.h"
#include "app/drawing/commands/StrokeCommands.h"
#include "app/drawing/state/StrokeData.h"
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/MarkingTool.h"
#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "app/tools/PellocMarkingToolMenu.h"
#include "app/tools/base/BasePopoverMenuBackgroundView.h"
#include "app/tools/base/PellocConstants.h"
#include "app/tools/base/ToolCommands.h"
#include "device/STYFingerStylus.h"
#include "device/STYStylusManager.h"
#include "device/STYUIStylusStrokeGestureRecognizer.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/Journal.h"
#include "engine/artwork/Layer.h"
#include "engine/artwork/Partition.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/artwork/ZintelPellocLibraryInitializer.h"
#include "engine/base/Fault.h"
#include "engine/view/host/IOSLayeredGraphicView.h"
#include "kit/Localization.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/ca/DisplayLink.h"
#include "platform/ca/Layer.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kToolColorPath = "instance.appData.appState.currentMarkingTool.color";
constexpr double kClearButtonHeight = 28;
constexpr double kClearButtonMargin = 8;
constexpr double kColorChipGap = 43;

std::shared_ptr<MarkingTool> currentMarkingTool()
{
    auto model = Model::instance();
    auto data = model ? model->appData() : nullptr;
    auto state = data ? data->appState() : nullptr;
    return state ? state->currentMarkingTool() : nullptr;
}

void presentEngineError(const std::exception& exception)
{
    if (auto presenter = TWKErrorPresenter::instance())
        presenter->presentError(base::NSErrorWithException(exception));
}

// Halves away from zero, in single precision.
double roundNearest(double value)
{
    return double(std::round(float(value)));
}

} // namespace

TourPellocPageView::TourPellocPageView() = default;

std::shared_ptr<TourPellocPageView> TourPellocPageView::initWithFrame(const ui::Rect& frame)
{
    auto view = make<TourPellocPageView>();
    view->setUpPageView(frame);
    const double h = PellocConstants::toolbarHeight();
    view->createToolsView({0, -h, view->contentView()->frame().size.width, h});
    view->createClearButton();
    view->enableClearButton(false);
    view->toolColorChanged();
    view->addObservers();
    return view;
}

TourPellocPageView::~TourPellocPageView()
{
    removeObservers();
    dropArtwork();
    if (colorWheelPopover_)
        colorWheelPopover_->setDelegate({});
}

std::string TourPellocPageView::clearText()
{
    return twk::LocalizeZString("$$$/TourPellocPageView/Clear=Clear");
}

std::string TourPellocPageView::tryItText()
{
    return twk::LocalizeZString("$$$/TourPellocPageView/TryIt=Try it");
}

cg::Font TourPellocPageView::clearButtonFont()
{
    return ViewConstants::uiLightFontWithSize(16);
}

void TourPellocPageView::layoutSubviews()
{
    OGQTourPageView::layoutSubviews();
    contentView()->setFrame({0, 0, drawingSize().width, drawingSize().height});
    // The bar hangs above the area and slides down by its height; placed without its slide, then slid.
    const double h = PellocConstants::toolbarHeight();
    toolsView_->setTransform(ui::AffineTransform::identity());
    toolsView_->setFrame({0, -h, contentView()->bounds().size.width, h});
    toolsView_->setTransform(ui::AffineTransform::translation(0, toolsAlpha_ * h));
}

void TourPellocPageView::createToolsView(const ui::Rect& rect)
{
    toolsView_ = ui::View::create(rect);
    toolsView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    toolsView_->setBackgroundColor(PellocConstants::toolbarBackgroundColor());
    contentView()->addSubview(toolsView_);

    auto menu = PellocMarkingToolMenu::initWithFrame(
        {PellocConstants::markingToolsXPosition(), 0, PellocConstants::markingToolsTourWidth(), rect.size.height}, {},
        {}, {});
    toolsView_->addSubview(menu);

    const ui::Size chip = PellocConstants::colorButtonSize();
    colorChipView_ = ui::View::create({menu->frame().maxX() + kColorChipGap, 0, chip.width, chip.height});
    std::weak_ptr<TourPellocPageView> weak = std::static_pointer_cast<TourPellocPageView>(shared_from_this());
    auto tap = ui::TapGestureRecognizer::create();
    tap->addTarget(this, "handleColorChipTap:", [weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->handleColorChipTap();
    });
    colorChipView_->addGestureRecognizer(tap);
    toolsView_->addSubview(colorChipView_);

    // For interface automation: the chip under its usual label, taking no touches itself.
    auto element = ui::Button::buttonWithType(ui::ButtonType::Custom);
    element->setFrame(colorChipView_->frame());
    element->setBackgroundColor(ui::Color{0, 0, 0, 0});
    element->setAccessibilityLabel(std::string("colorButton"));
    element->setUserInteractionEnabled(false);
    addSubview(element);

    colorChipOutlineView_ = ui::ImageView::create(ui::imageNamed("tools_color_outline.png"));
    colorChipOutlineView_->setFrame(colorChipView_->bounds());
    colorChipOutlineView_->setContentMode(ui::ViewContentMode::TopLeft);
    colorChipOutlineView_->setHidden(true);
    colorChipView_->addSubview(colorChipOutlineView_);

    colorPanel_ = VoruzaColorViewController::create();
    colorPanel_->setDelegate(std::static_pointer_cast<VoruzaColorPickerControllerDelegate>(
        std::static_pointer_cast<TourPellocPageView>(shared_from_this())));
    colorPanel_->setDismissWhenColorChosen(true);
    if (auto tool = currentMarkingTool())
        colorPanel_->setInitialColor(tool->color());
    colorPanel_->setColorPickerViewOptions(1);
    colorPanel_->setHarmonyRuleOptions(2);
    colorPanel_->setColorPickerTypes(1);
}

void TourPellocPageView::createClearButton()
{
    clearButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    clearButton_->setFrame({0, 0, 8, kClearButtonHeight});
    clearButton_->layer()->setCornerRadius(5);
    clearButton_->setTitleColor(ui::Color{1, 1, 1, 1}, ui::ControlStateNormal);
    std::weak_ptr<TourPellocPageView> weak = std::static_pointer_cast<TourPellocPageView>(shared_from_this());
    clearButton_->addTarget(ns::Selector(this, "clearButtonTapped:",
                                         [weak] {
                                             if (auto self = weak.lock())
                                                 self->clearButtonTapped();
                                         }),
                            ui::ControlEventTouchUpInside);
    contentView()->addSubview(clearButton_);
}

void TourPellocPageView::enableClearButton(bool enabled)
{
    const std::string text = enabled ? clearText() : tryItText();
    const cg::Font font = clearButtonFont();
    const double w = std::ceil(float(twk::sizeForString(text, font).width));
    const ui::Size area = drawingSize();
    const double x = roundNearest((area.width - w) / 2);
    clearButton_->setFrame({x, area.height - kClearButtonHeight - kClearButtonMargin, w + 16, kClearButtonHeight});
    clearButton_->setBackgroundColor(enabled ? ViewConstants::accentColor()
                                             : ui::Color{200 / 255.0, 200 / 255.0, 200 / 255.0, 0.78});
    clearButton_->titleLabel()->setFont(font);
    clearButton_->setTitle(text, ui::ControlStateNormal);
    clearButtonEnabled_ = enabled;
}

void TourPellocPageView::addObservers()
{
    ns::ClassObject::named("Model")->addObserver(this, kToolColorPath, [this](const std::string& keyPath, ns::Object&) {
        if (keyPath == kToolColorPath)
            toolColorChanged();
    });
}

void TourPellocPageView::removeObservers()
{
    ns::ClassObject::named("Model")->removeObserver(this);
}

void TourPellocPageView::toolColorChanged()
{
    auto tool = currentMarkingTool();
    if (!tool)
        return;
    const ui::Color color = tool->color();
    colorChipView_->setBackgroundColor(color);
    colorChipOutlineView_->setHidden(!PellocUtils::isLightColor(color));
    if (colorPanel_)
        colorPanel_->setInitialColor(color);
}

void TourPellocPageView::makeArtwork()
{
    try {
        auto artwork = std::make_unique<artwork::Artwork>(artwork::ZintelConfiguration());
        drawingLayer_ = dynamic_cast<artwork::Layer*>(&artwork->layers().childAt(1));
        drawingView_->presenter()->setTarget(&artwork->layers());
        artwork_ = std::move(artwork);
    } catch (const std::exception& exception) {
        artwork_.reset();
        drawingLayer_ = nullptr;
        drawingView_->presenter()->setTarget(nullptr);
        presentEngineError(exception);
    }
}

void TourPellocPageView::dropArtwork()
{
    if (artwork_ && drawingView_ && drawingView_->presenter())
        drawingView_->presenter()->detachTarget();
    artwork_.reset();
    drawingLayer_ = nullptr;
}

void TourPellocPageView::loadDrawingView()
{
    if (artwork_ || drawingLayer_ || drawingView_)
        return;
    // Strokes here are drawn with the media: slots the launch left unfilled are filled first.
    artwork::ZintelPellocLibraryInitializer::runDeferredConfiguration();
    const ui::Size area = drawingSize();
    drawingView_ = PellocDrawingView::initWithFrame({0, 0, area.width, area.height});
    const auto& presenter = drawingView_->presenter();
    // The drawing's origin is the middle of the area.
    presenter->setFrameRect(cg::Rect(-area.width / 2, -area.height / 2, area.width, area.height));
    presenter->setBackgroundImage(ViewConstants::paperBackgroundPicture());
    contentView()->insertSubview(drawingView_, 0);

    std::weak_ptr<TourPellocPageView> weak = std::static_pointer_cast<TourPellocPageView>(shared_from_this());
    strokeGesture_ = STYUIStylusStrokeGestureRecognizer::create(
        this, "handleStrokeGesture:", [weak](ui::GestureRecognizer& gesture) {
            if (auto self = weak.lock())
                self->handleStrokeGesture(gesture);
        });
    strokeGesture_->setGestureTriggerDistance(6);
    drawingView_->addGestureRecognizer(strokeGesture_);
    gestureInProgress_ = false;

    try {
        const float halfWidth = float(std::round(area.width / 2)), halfHeight = float(std::round(area.height / 2));
        presenter->configureFor(artwork::ZintelConfiguration(), {-halfWidth, halfWidth, -halfHeight, halfHeight}, 2);
    } catch (const std::exception& exception) {
        artwork_.reset();
        drawingLayer_ = nullptr;
        presenter->setTarget(nullptr);
        presentEngineError(exception);
        return;
    }
    makeArtwork();
}

void TourPellocPageView::unloadDrawingView()
{
    dropArtwork();
    if (drawingView_)
        drawingView_->removeFromSuperview();
    drawingView_.reset();
    strokeGesture_.reset();
    gestureInProgress_ = false;
    enableClearButton(false);
}

void TourPellocPageView::handleStrokeGesture(ui::GestureRecognizer& gesture)
{
    switch (gesture.state()) {
    case ui::GestureRecognizerState::Began:
        gestureInProgress_ = true;
        beginStroke(gesture);
        continueStroke(gesture);
        break;
    case ui::GestureRecognizerState::Changed:
        continueStroke(gesture);
        break;
    case ui::GestureRecognizerState::Ended:
        endStroke(gesture);
        gestureInProgress_ = false;
        break;
    case ui::GestureRecognizerState::Cancelled:
        cancelStroke();
        gestureInProgress_ = false;
        break;
    default:
        break;
    }
}

StrokeData TourPellocPageView::strokeDataAndStylusUpdate(ui::Point point, double timestamp, bool isNewStroke,
                                                         ui::GestureRecognizer& gesture)
{
    auto manager = STYStylusManager::instance();
    if (manager && isNewStroke)
        manager->updateVelocityStylus(1, 0.6, 0, 4);
    auto stylus = manager ? manager->velocityStylus() : nullptr;
    const double pressure = stylus ? stylus->getFilteredPressure(point, timestamp, isNewStroke, false) : 1;
    const ui::Point v = static_cast<STYUIStylusStrokeGestureRecognizer&>(gesture).velocity();
    const double speed = std::sqrt(float(v.x) * float(v.x) + float(v.y) * float(v.y));
    return StrokeDataMake(true, pressure, -1, false, speed);
}

// Without a drawing (a failed load) a stroke is ignored: nothing begins, so nothing can fail.
void TourPellocPageView::beginStroke(ui::GestureRecognizer& sender)
{
    if (!drawingLayer_)
        return;
    auto& stroke = static_cast<STYUIStylusStrokeGestureRecognizer&>(sender);
    const auto& presenter = drawingView_->presenter();
    const ui::Point p = stroke.firstTouchPoint();
    const double t = stroke.firstTouchTimestamp();
    const double scale = twk::CGAffineTransformGetScale(presenter->viewToTargetTransform());
    const StrokeData data = strokeDataAndStylusUpdate(p, t, true, sender);
    StrokeCommands::beginTourStroke(presenter->viewToTarget(p), t, scale, data, drawingLayer_);
}

void TourPellocPageView::continueStroke(ui::GestureRecognizer& sender)
{
    if (!drawingLayer_)
        return;
    auto& stroke = static_cast<STYUIStylusStrokeGestureRecognizer&>(sender);
    const ui::Point p = stroke.locationInView(drawingView_.get());
    const double t = stroke.currentTouchTimestamp();
    const StrokeData data = strokeDataAndStylusUpdate(p, t, false, sender);
    StrokeCommands::addTourStrokePoint(drawingView_->presenter()->viewToTarget(p), t, data, drawingLayer_);
}

void TourPellocPageView::endStroke(ui::GestureRecognizer& sender)
{
    if (!drawingLayer_)
        return;
    auto& stroke = static_cast<STYUIStylusStrokeGestureRecognizer&>(sender);
    const double now = ca::mediaTime();
    const StrokeData data = strokeDataAndStylusUpdate(stroke.firstTouchPoint(), now, false, sender);
    StrokeCommands::endTourStroke(now, data, drawingLayer_);
    if (auto tool = currentMarkingTool(); tool && colorPanel_)
        colorPanel_->appendToColorHistory({tool->color()});
    if (drawingLayer_ && drawingLayer_->numChildren() >= 1 && !clearButtonEnabled_)
        enableClearButton(true);
}

void TourPellocPageView::cancelStroke()
{
    if (drawingLayer_)
        StrokeCommands::cancelTourStrokeOnLayer(drawingLayer_);
}

void TourPellocPageView::clearButtonTapped()
{
    if (!clearButtonEnabled_ || gestureInProgress_)
        return;
    if (drawingView_) {
        dropArtwork();
        drawingView_->presenter()->setTarget(nullptr);
        // The presenter keeps its configuration; only the drawing is new.
        makeArtwork();
    }
    enableClearButton(false);
}

void TourPellocPageView::updateViewForScrollPosition(double position)
{
    if (gestureInProgress_ && strokeGesture_ && position != 0) {
        // Disabling the gesture cancels the stroke it is drawing.
        strokeGesture_->setEnabled(false);
        strokeGesture_->setEnabled(true);
    }
    if (drawingLayer_) {
        try {
            auto* partition = dynamic_cast<artwork::Partition*>(drawingLayer_->collective());
            if (partition) {
                artwork::Journal& journal = partition->journal();
                const int back = journal.numBack(true);
                const int total = back + journal.numForward();
                const double f = std::min(1.0, 1 - 2 * std::fabs(position));
                const int target = int(std::round(float(total) * float(f)));
                const int d = target - back;
                if (d > 0) {
                    for (int i = 0; i < d; ++i)
                        journal.rollForward();
                } else if (d < 0) {
                    journal.trimBack();
                    for (int i = 0; i < -d; ++i)
                        journal.rollBack();
                }
            }
        } catch (const std::exception& exception) {
            // The scrub is a preview: a failed roll leaves the drawing where it is, and the next scroll tries again.
            ns::logDebug(std::string("tour: history scrub stopped: ") + exception.what());
        }
    }
    const double a = std::clamp((1 - std::fabs(position) - 0.5) / 0.19999999999999996, 0.0, 1.0);
    clearButton_->setAlpha(a);
    toolsView_->setAlpha(a);
    toolsAlpha_ = a;
    toolsView_->setTransform(ui::AffineTransform::translation(0, a * toolsView_->bounds().size.height));
}

void TourPellocPageView::handleColorChipTap()
{
    if (!colorPanel_)
        return;
    colorWheelPopover_ = VoruzaCommonPopoverController::initWithContentViewController(colorPanel_);
    colorWheelPopover_->setPopoverBackgroundViewClass(BasePopoverMenuBackgroundView::viewClass());
    colorWheelPopover_->setDelegate(std::static_pointer_cast<VoruzaCommonPopoverControllerDelegate>(
        std::static_pointer_cast<TourPellocPageView>(shared_from_this())));
    const ui::Rect from = colorChipView_->convertRectToView(colorChipView_->bounds(), this);
    colorWheelPopover_->presentPopoverFromRect(from, std::static_pointer_cast<ui::View>(shared_from_this()),
                                               ui::PopoverArrowDirectionUp, true);
}

void TourPellocPageView::colorPickerControllerColorChanged(const std::optional<ui::Color>& color)
{
    if (color)
        ToolCommands::setColor(*color);
}

void TourPellocPageView::popoverControllerDidDismissPopover(VoruzaCommonPopoverController&)
{
    colorWheelPopover_.reset();
}
