/*
 * Runs the floating strip of image mode, with controls to add, fade, delete and move pictures
 * between two layers. Control goes round through the model: a tap or a slider move sends a
 * command, and observers on the model's key paths refresh the strip or slide it in and out. The
 * selection is not stored here but read from the page edit state at each refresh. What the view
 * does keep between calls is the open sources menu and its delegate, until picking ends.
 */
#include "app/drawing/views/ImageControllerView.h"

#include "app/drawing/commands/AppModeCommands.h"
#include "app/drawing/commands/ImageCommands.h"
#include "app/drawing/ImageSourceDelegate.h"
#include "app/drawing/state/PageEditState.h"
#include "app/drawing/PellocContainerView.h"
#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "app/tools/base/BasePopoverMenuBackgroundView.h"
#include "engine/artwork/Layer.h"
#include "engine/graphics/ImageGraphic.h"
#include "kit/Localization.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/ui/kernel/StackLayout.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"

#include <cmath>

namespace {

const char* const kImageControllerViewAppModePath = "instance.appMode";
const char* const kStatePaths[] = {"instance.pageEditState.selectedImage", "instance.pageEditState.selectedImageLayer",
                                   "instance.pageEditState.editInProgress"};
constexpr double kIconWidth = 48;
const unsigned kDividerColor = 0xEDEDED;

// Null when there is no model, so callers check the result.
std::shared_ptr<PageEditState> imageControllerViewEditState()
{
    auto model = Model::instance();
    return model ? model->pageEditState() : nullptr;
}

std::shared_ptr<ui::Button> iconButton(const std::string& image, const ui::Rect& frame)
{
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->setImage(pellocBundleImage(image), ui::ControlStateNormal, ui::ImageRenderingMode::AlwaysTemplate);
    return button;
}

// A missing layer counts as an empty one.
bool layerHasImages(artwork::Layer* layer)
{
    return layer && layer->numChildren() > 0;
}

} // namespace

// The order matters: the refresh uses the two images and the controls, so both come before it, and
// the observers come last so that no callback finds a bar without controls.
std::shared_ptr<ImageControllerView> ImageControllerView::initWithFrame(const ui::Rect& frame)
{
    auto bar = make<ImageControllerView>();
    bar->setFrame(frame);
    bar->sendToBackgroundImage_ = pellocBundleImage("pelloc_sendToBackground.png");
    bar->sendToForegroundImage_ = pellocBundleImage("pelloc_sendToForeground.png");
    bar->createViews(bar->bounds());
    bar->updateViewVisibilityAndInteraction();
    bar->addObservers();
    return bar;
}

ImageControllerView::~ImageControllerView()
{
    // The callbacks hold a bare this, so they go before the members do.
    removeObservers();
}

std::shared_ptr<ui::View> ImageControllerView::addDivider(const ui::Rect& frame)
{
    auto divider = ui::View::create(frame);
    divider->setBackgroundColor(twk::UIColorWithHex(kDividerColor, 1));
    divider->setUserInteractionEnabled(false);
    containerView_->addSubview(divider);
    return divider;
}

void ImageControllerView::createViews(const ui::Rect& bounds)
{
    // shared_from_this works only once a shared pointer owns the bar, so the views are built after
    // make and cannot be built in a constructor.
    auto self = std::static_pointer_cast<ImageControllerView>(shared_from_this());
    const cg::Color accent = ViewConstants::accentColor();
    containerView_ = ui::View::create();
    addSubview(containerView_);

    // The strip's items, left to right; a divider is one point wide.
    ui::StackLayout row(ui::StackAxis::Row, {0, 0, 0, kStripHeight}, {0, 10, 0, 0});
    addButton_ = iconButton("pelloc_add.png", row.next(kIconWidth));
    addButton_->setAccessibilityLabel("addImageButton");
    addButton_->addAction(ui::ControlEventTouchUpInside, self, &ImageControllerView::addButtonUp);
    containerView_->addSubview(addButton_);
    addDivider(row.next(1));

    row.skip(19);
    opacityButton_ = iconButton("pelloc_opacity.png", row.next(kIconWidth));
    // Only an icon for the slider beside it: it has no action, but as a button it can be disabled
    // together with the slider.
    opacityButton_->setUserInteractionEnabled(false);
    containerView_->addSubview(opacityButton_);

    row.skip(16);
    opacitySlider_ = ui::Slider::create(row.next(225, ui::Slider::kHeight, 5));
    opacitySlider_->setMinimumTrackTintColor(accent);
    opacitySlider_->setMaximumTrackTintColor(twk::UIColorWithHex(0xB5B5B6, 1));
    opacitySlider_->addAction(ui::ControlEventValueChanged, self, &ImageControllerView::sliderValueChanged);
    auto tap = ui::TapGestureRecognizer::create();
    tap->addAction(self, &ImageControllerView::handleSliderTap);
    opacitySlider_->addGestureRecognizer(tap);
    containerView_->addSubview(opacitySlider_);
    row.skip(15);
    addDivider(row.next(1));

    // No image or label yet: these depend on the selected layer and are set by
    // updateViewVisibilityAndInteraction.
    sendToButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    sendToButton_->setFrame(row.next(kIconWidth));
    sendToButton_->setAdjustsImageWhenHighlighted(false);
    sendToButton_->addAction(ui::ControlEventTouchUpInside, self, &ImageControllerView::sendToButtonUp);
    containerView_->addSubview(sendToButton_);
    addDivider(row.next(1));

    deleteButton_ = iconButton("pelloc_remove.png", row.next(kIconWidth));
    deleteButton_->setAccessibilityLabel("deleteImageButton");
    deleteButton_->addAction(ui::ControlEventTouchUpInside, self, &ImageControllerView::deleteButtonUp);
    containerView_->addSubview(deleteButton_);
    addDivider(row.next(1));

    const std::string title = twk::LocalizeZString("$$$/ImageControllerView/Done=Done");
    const cg::Font font = ViewConstants::uiLightFontWithSize(17);
    doneButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    doneButton_->setTitle(title, ui::ControlStateNormal);
    doneButton_->titleLabel()->setFont(font);
    doneButton_->setTitleColor(accent, ui::ControlStateNormal);
    row.skip(18);
    // The title is measured because its length changes with the language; rounding up keeps a
    // fraction of a point from cutting it off.
    doneButton_->setFrame(row.next(std::ceil(twk::sizeForString(title, font).width)));
    doneButton_->addAction(ui::ControlEventTouchUpInside, self, &ImageControllerView::doneButtonTapped);
    containerView_->addSubview(doneButton_);

    // The strip ends 21 points after the title, so a longer title widens it. It is centred 30
    // points above the bottom: with bounds 1024 wide and a width of 589, x is 217.5 and rounds to
    // 218.
    const double width = row.end() + 21;
    // Halves round away from zero, as the platform's rounding does.
    containerView_->setFrame(
        {std::round((bounds.width() - width) / 2), bounds.height() - kStripHeight - 30, width, kStripHeight});
    containerView_->setBackgroundColor(ui::Color{1, 1, 1, 1});
    // On a resize only the left and top margins give, so the strip keeps its distance from the
    // right and bottom edges.
    containerView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleTopMargin);
    twk::UIViewApplyRoundedCornersMaskWithBorder(*containerView_, 22, twk::UIColorWithHex(kDividerColor, 1), 1);
}

void ImageControllerView::addObservers()
{
    // Registering a second time would run the callbacks twice for each change.
    if (!observers_.empty())
        return;
    auto model = ns::ClassObject::named("Model");
    observers_.push_back(model->addObserver(kImageControllerViewAppModePath,
                                            [this](const std::string&, ns::Object&) { appModeChanged(); }));
    for (const char* path : kStatePaths)
        observers_.push_back(model->addObserver(
            path, [this](const std::string&, ns::Object&) { updateViewVisibilityAndInteraction(); }));
}

void ImageControllerView::removeObservers()
{
    observers_.clear();
}

void ImageControllerView::updateViewVisibilityAndInteraction()
{
    auto state = imageControllerViewEditState();
    graphics::ImageGraphic* image = state ? state->selectedImage() : nullptr;
    artwork::Layer* layer = state ? state->selectedImageLayer() : nullptr;
    // An image without a layer, or the reverse, leaves these controls off.
    const bool enabled = image && layer;
    sendToButton_->setEnabled(enabled);
    deleteButton_->setEnabled(enabled);
    opacitySlider_->setEnabled(enabled);
    opacityButton_->setEnabled(enabled);
    addButton_->setEnabled(true);
    doneButton_->setEnabled(true);
    // With no image selected the slider, disabled by now, keeps its last value.
    if (image)
        opacitySlider_->setValue(image->opacity());
    // The button offers the layer that the image is not in. With no layer it is disabled and shows
    // the foreground image; with one, state cannot be null, as the layer came from it.
    if (layer && layer != state->backgroundImageLayer()) {
        sendToButton_->setImage(sendToBackgroundImage_, ui::ControlStateNormal, ui::ImageRenderingMode::AlwaysTemplate);
        sendToButton_->setAccessibilityLabel("sendToBackgroundButton");
    } else {
        sendToButton_->setImage(sendToForegroundImage_, ui::ControlStateNormal, ui::ImageRenderingMode::AlwaysTemplate);
        sendToButton_->setAccessibilityLabel("sendToForegroundButton");
    }
}

// Gives the shift that puts the strip's top edge at the bottom edge of the topmost superview: a
// root 768 high and a strip top at 668 give 100. The strip is measured where it stands, so show
// calls this before it sets a transform.
ui::AffineTransform ImageControllerView::offscreenTransform() const
{
    const ui::View* root = this;
    while (root->superview())
        root = root->superview();
    const ui::Rect strip = containerView_->convertRectToView(containerView_->bounds(), root);
    return ui::AffineTransform::translation(0, root->frame().height() - strip.minY());
}

void ImageControllerView::show(bool show, bool animate)
{
    // Asking for the present state does nothing, so a change between two other modes starts no
    // animation.
    if (isHidden() == !show)
        return;
    // Leaving image mode closes the sources menu that it opened.
    if (!show && imageMenuPopover_) {
        // Dismissing needs the popover, so it comes before the call that resets imageMenuPopover_.
        imageMenuPopover_->dismissPopoverAnimated(animate);
        viewControllerDoneImagePicking();
    }
    // This path skips the completion below, so the sources menu does not open by itself.
    if (!animate) {
        setHidden(!show);
        return;
    }
    const ui::AffineTransform off = offscreenTransform();
    if (show) {
        // Shifted before it is unhidden, or the strip would flash at its final place.
        setTransform(off);
        setHidden(false);
    }
    auto self = std::static_pointer_cast<ImageControllerView>(shared_from_this());
    // A weak pointer lets the bar go while an animation is pending; both callbacks then do
    // nothing.
    std::weak_ptr<ImageControllerView> weak = self;
    ui::View::animateWithDuration(
        0.25, 0, show ? ui::ViewAnimationOptionCurveEaseOut : ui::ViewAnimationOptionLayoutSubviews,
        [weak, show, off] {
            if (auto bar = weak.lock())
                bar->setTransform(show ? ui::AffineTransform::identity() : off);
        },
        [weak, show](bool) {
            auto bar = weak.lock();
            if (!bar)
                return;
            if (show) {
                // This waits for the end of the slide, when the add button is at the place the
                // popover points to. With no state nothing opens.
                auto state = imageControllerViewEditState();
                // A page without pictures opens the sources at once.
                if (state && !layerHasImages(state->foregroundImageLayer()) &&
                    !layerHasImages(state->backgroundImageLayer()))
                    bar->addButtonUp(bar->addButton_);
                return;
            }
            bar->setHidden(true);
            // The shift is undone once the bar is hidden, so nothing jumps on screen and the next
            // offscreenTransform measures the resting place.
            bar->setTransform(ui::AffineTransform::identity());
        });
}

void ImageControllerView::appModeChanged()
{
    auto model = Model::instance();
    show(model && model->appMode() == AppMode::Image, true);
}

// Serves both a tap and the end of the show animation. The sender's frame is taken in
// containerView_'s coordinates, so it must be a direct child of that view; a null sender gives an
// empty rectangle. Menu and delegate are kept in members because they are needed after this call
// returns.
void ImageControllerView::addButtonUp(const std::shared_ptr<ui::View>& sender)
{
    auto self = std::static_pointer_cast<ImageControllerView>(shared_from_this());
    imageSourceDelegate_ = ImageSourceDelegate::create();
    auto menu = MYRImageSourceMenuViewController::initWithViewControllerDelegate(
        self, imageSourceDelegate_, MYRImageSourceMenuViewController::BackButton::Hidden);
    auto popover = VoruzaCommonPopoverController::initWithContentViewController(menu);
    popover->setDelegate(std::weak_ptr<VoruzaCommonPopoverControllerDelegate>(self));
    popover->setBackgroundColor(ui::Color{1, 1, 1, 1});
    popover->setPopoverBackgroundViewClass(BasePopoverMenuBackgroundView::viewClass());
    menu->setPresentingPopover(popover);
    imageMenuPopover_ = popover;
    popover->presentPopoverFromRect(sender ? sender->frame() : ui::Rect{}, containerView_, PopoverArrowDirectionDown,
                                    true);
}

void ImageControllerView::viewControllerDoneImagePicking()
{
    imageMenuPopover_.reset();
    imageSourceDelegate_.reset();
}

void ImageControllerView::deleteButtonUp()
{
    ImageCommands::deleteImage();
}

void ImageControllerView::doneButtonTapped()
{
    // Hiding the bar is left to appModeChanged, which runs when the model's mode changes.
    AppModeCommands::setAppMode(AppMode::Drawing);
}

void ImageControllerView::sendToButtonUp()
{
    auto state = imageControllerViewEditState();
    if (!state || !state->selectedImage() || !state->selectedImageLayer())
        return;
    // The same comparison chose the button's image, so the action fits the label. A layer that is
    // neither of the two is left alone.
    if (state->selectedImageLayer() == state->backgroundImageLayer())
        ImageCommands::sendImageToForeground();
    else if (state->selectedImageLayer() == state->foregroundImageLayer())
        ImageCommands::sendImageToBackground();
}

void ImageControllerView::sliderValueChanged(ui::Slider& slider)
{
    ImageCommands::setImageOpacity(slider.value());
}

void ImageControllerView::handleSliderTap(ui::GestureRecognizer& recognizer)
{
    ui::Slider& slider = *opacitySlider_;
    // A highlighted slider is being dragged and reports its own values.
    if (slider.isHighlighted())
        return;
    const ui::Point p = recognizer.locationInView(&slider);
    // The tap's share of the width is mapped to the slider's range: for 0 to 1 and a width of 225,
    // a tap at 90 gives 0.4.
    const double value =
        slider.minimumValue() + p.x / slider.bounds().width() * (slider.maximumValue() - slider.minimumValue());
    slider.setValue(value, true);
    // Called by hand, so that a tap takes the same path to the image as a drag.
    sliderValueChanged(slider);
}

std::shared_ptr<ui::View> ImageControllerView::hitTest(ui::Point point, ui::Event* event)
{
    // The gaps inside the strip still take touches, since containerView_ is found there and not
    // the bar.
    auto hit = ui::View::hitTest(point, event);
    // The bar's own area lets touches through to the canvas; only its controls take them.
    return hit.get() == this ? nullptr : hit;
}
