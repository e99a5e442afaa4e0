/*
 * Builds and drives one row of the layer list. initWithFrame makes the controls, sets the defaults
 * and registers for the notice that closes operations bars. Taps and slider moves arrive at the
 * handlers, which ask the delegate to change the layer or open the row's bar. The enabled flags
 * live in the row: a bar copies them when it is first opened, and later changes are written to
 * both. The row's kind, its picture flag and its selection together decide which controls can be
 * seen.
 */
#include "imagepanel/layers/MYRLayersPanelCollectionViewCell.h"

#include "imagepanel/layers/MYRLayersPanelConstants.h"
#include "imagepanel/layers/MYRLayersPanelDelegate.h"
#include "imagepanel/layers/MYRLayersPanelOperationsViews.h"
#include "imagepanel/MYRResources.h"
#include "imagepanel/MYRUIButtonHelpers.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/ca/Layer.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/controls/Slider.h"

namespace {

// Passed for all three of the row's buttons, whose own frames are just 34 or 37 across.
const cg::Size kHitSize{60, 60};

// How much wider than the nominal panel a phone's row is.
double phoneExtraWidth()
{
    // Added to the x of the right-hand buttons and to the slider's width. On a phone 55 wider than
    // the nominal panel, the more button moves from x 269 to 324. A phone narrower than the
    // nominal width gives a negative value, which moves them left.
    return twk::UIDeviceCurrentDeviceIsPhone()
               ? ui::Screen::mainScreen()->bounds().width() - MYRLayersPanelConstants::layersPanelNominalWidth()
               : 0.0;
}

} // namespace

std::shared_ptr<MYRLayersPanelCollectionViewCell> MYRLayersPanelCollectionViewCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<MYRLayersPanelCollectionViewCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    cell->contentView()->setFrame(cell->bounds());
    // The images are loaded before buildContent, which gives the blank thumbnail to its image
    // view, and before initializeToDefaultValues, whose setLayerVisible picks one of the two eyes.
    cell->blankThumbnail_ = MYRResources::imageNamed("layersPanel_layer_thumb_BG.png");
    cell->eyeOpen_ = MYRResources::templateImageNamed("layersPanel_layer_visibility_on.png");
    cell->eyeClosed_ = MYRResources::templateImageNamed("layersPanel_layer_visibility_off.png");
    cell->setBackgroundColor(ui::Color{1, 1, 1, 1});
    cell->contentView()->setBackgroundColor(ui::Color{1, 1, 1, 1});
    cell->buildContent();
    cell->setClipsToBounds(true);
    // The setters called from here use the label, buttons and slider without null checks, so
    // buildContent has to come first.
    cell->initializeToDefaultValues();
    // Held weakly because the notification centre keeps the block: a strong pointer there would
    // keep the row alive, and the destructor that removes the observer would not run.
    std::weak_ptr<MYRLayersPanelCollectionViewCell> weak = cell;
    ns::NotificationCenter::defaultCenter().addObserver(cell.get(),
                                                        MYRLayersPanelConstants::layersPanelDismissOperationsView(),
                                                        nullptr, [weak](const ns::Notification& notice) {
                                                            if (auto row = weak.lock())
                                                                row->operationsViewDidDismiss(notice.object);
                                                        });
    return cell;
}

MYRLayersPanelCollectionViewCell::~MYRLayersPanelCollectionViewCell()
{
    // The row's address is the key it was registered under.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
}

void MYRLayersPanelCollectionViewCell::buildContent()
{
    const auto& content = contentView();
    const double s = phoneExtraWidth();
    // shared_from_this needs a row that a shared pointer already owns, which is why the content is
    // built from the factory and not in the constructor.
    std::weak_ptr<MYRLayersPanelCollectionViewCell> weak =
        std::static_pointer_cast<MYRLayersPanelCollectionViewCell>(shared_from_this());
    // The row owns the buttons that hold these selectors, so a strong pointer in them would form a
    // cycle. With the weak one, an action that arrives after the row is gone does nothing.
    auto action = [this, weak](const char* name, void (MYRLayersPanelCollectionViewCell::*method)()) {
        return ns::Selector(this, name, [weak, method] {
            if (auto row = weak.lock())
                ((*row).*method)();
        });
    };
    const std::string bundle = MYRResources::getMYRBundleName();
    eyeButton_ = MYRUIButtonHelpers::createButtonWithFrame(
        {12, 15, 37, 37}, kHitSize, "layersPanel_layer_visibility_on.png", std::nullopt,
        action("layerVisibleButtonHandler:", &MYRLayersPanelCollectionViewCell::layerVisibleButtonHandler), content,
        MYRButtonImages::Tinted, bundle);
    nameLabel_ = ui::Label::create({116, 22, 26, 22});
    nameLabel_->setFont(MYRLayersPanelConstants::layersPanelLayerNameFont());
    nameLabel_->setTextColor(MYRLayersPanelConstants::layersPaneSelectLayerNameColor());
    content->addSubview(nameLabel_);
    blankThumbnailView_ = ui::ImageView::create(blankThumbnail_);
    blankThumbnailView_->setFrame(thumbnailViewFrame());
    blankThumbnailView_->layer()->setBorderWidth(1);
    content->addSubview(blankThumbnailView_);
    moreButton_ = MYRUIButtonHelpers::createButtonWithFrame(
        {269 + s, 15, 34, 34}, kHitSize, "layersPanel_more_normal.png", std::nullopt,
        action("menuButtonHandler:", &MYRLayersPanelCollectionViewCell::menuButtonHandler), content,
        MYRButtonImages::Tinted, bundle);
    // Same frame and handler as the more button: resetImageLayer shows one of the two at a time,
    // and menuButtonHandler decides by isBlank what the tap does.
    chevronButton_ = MYRUIButtonHelpers::createButtonWithFrame(
        {269 + s, 15, 34, 34}, kHitSize, "btn_chevron_right_grey.png", std::nullopt,
        action("menuButtonHandler:", &MYRLayersPanelCollectionViewCell::menuButtonHandler), content,
        MYRButtonImages::Tinted, bundle);
    // The slider ends where the more button ends, 49 + 254 = 303 and 269 + 34 = 303, and both
    // edges move by the same extra width on a phone. It starts at y 65, below the thumbnail, which
    // ends at 57.
    opacitySlider_ = ui::Slider::create({49, 65, 254 + s, 30});
    opacitySlider_->setMinimumValue(0);
    opacitySlider_->setMaximumValue(1);
    opacitySlider_->setValue(1);
    opacitySlider_->addTarget(
        action("layerOpacitySliderHandler:", &MYRLayersPanelCollectionViewCell::layerOpacitySliderHandler),
        ui::ControlEventValueChanged);
    content->addSubview(opacitySlider_);
}

void MYRLayersPanelCollectionViewCell::initializeToDefaultValues()
{
    // Leaves the transform, merge-flip and picture flags as they are; resetCellProperties sets
    // those three for whichever layer the row shows next.
    setLayerName(MYRLayersPanelConstants::layersPanelDrawingLayerName());
    setSelected(false);
    setDeleteEnabled(true);
    setMergeEnabled(true);
    setDuplicateEnabled(true);
    setIsImageLayer(false);
    setLayerVisible(false);
    opacitySlider_->setHidden(true);
}

void MYRLayersPanelCollectionViewCell::setDelegate(std::weak_ptr<MYRLayersPanelCollectionViewCellDelegate> delegate)
{
    // A bar made later takes the delegate from this field in showOperationsView.
    delegate_ = delegate;
    if (drawOperationsView_)
        drawOperationsView_->setDelegate(delegate);
    if (imageOperationsView_)
        imageOperationsView_->setDelegate(delegate);
}

void MYRLayersPanelCollectionViewCell::resetCellProperties(unsigned long layerIndex, bool visible, bool canDeleteLayers,
                                                           bool allowMoreLayers, bool hasImage)
{
    setLayerVisible(visible);
    setImageLayerHasImage(hasImage);
    // A hidden layer offers none of the five operations, whatever the other arguments say.
    if (!visible) {
        setDuplicateEnabled(false);
        setTransformEnabled(false);
        setMergeEnabled(false);
        setMergeFlipEnabled(false);
        setDeleteEnabled(false);
        return;
    }
    setTransformEnabled(true);
    setMergeFlipEnabled(true);
    // Layer 0 can be deleted just when it has a picture, and is not merged or duplicated. With
    // both allowances true, layer 1 can be deleted and duplicated but not merged, as merging
    // starts at index 2; layer 2 can do all three.
    if (layerIndex == 0) {
        setDeleteEnabled(hasImage);
        setMergeEnabled(false);
        setDuplicateEnabled(false);
    } else {
        setDeleteEnabled(canDeleteLayers);
        setMergeEnabled(layerIndex >= 2);
        setDuplicateEnabled(allowMoreLayers);
    }
}

void MYRLayersPanelCollectionViewCell::setSelected(bool selected)
{
    if (selected == isSelected())
        return;
    // The base class takes the new state before the look is updated, because resetBorderColor
    // reads it back through isSelected.
    ui::CollectionViewCell::setSelected(selected);
    if (!selected)
        hideOperationsView(true);
    // A blank row shows no slider even while selected. resetImageLayer applies the same rule, so
    // the two must be changed together.
    opacitySlider_->setHidden(isBlank() || !selected);
    nameLabel_->setTextColor(selected ? MYRLayersPanelConstants::layersPaneSelectLayerNameColor()
                                      : MYRLayersPanelConstants::layersPaneUnselectLayerNameColor());
    contentView()->setBackgroundColor(selected ? twk::UIColorWithHex(0xF1F1F1, 1) : ui::Color{1, 1, 1, 1});
    resetBorderColor();
    setNeedsLayout();
}

void MYRLayersPanelCollectionViewCell::prepareForReuse()
{
    // The list clears a reused row's selection without the setter; the row's selected look goes first.
    if (isSelected())
        setSelected(false);
    ui::CollectionViewCell::prepareForReuse();
    initializeToDefaultValues();
    if (drawOperationsView_) {
        ui::Rect f = drawOperationsView_->frame();
        // An x equal to its own width puts the bar just past the row's right edge, where the next
        // showOperationsView slides it in from.
        f.origin.x = f.width();
        drawOperationsView_->setFrame(f);
    }
    // Without this the previous layer's thumbnail would stay in the row until another one is set.
    setThumbnailView(nullptr);
}

std::string MYRLayersPanelCollectionViewCell::layerName() const
{
    return nameLabel_->text();
}

void MYRLayersPanelCollectionViewCell::setLayerName(const std::string& name)
{
    nameLabel_->setText(name);
    // The label is built only 26 wide; fitting it to the text makes room for longer names.
    nameLabel_->sizeToFit();
}

double MYRLayersPanelCollectionViewCell::layerOpacity() const
{
    return opacitySlider_->value();
}

void MYRLayersPanelCollectionViewCell::setLayerOpacity(double opacity)
{
    opacitySlider_->setValue(opacity);
}

void MYRLayersPanelCollectionViewCell::setIsImageLayer(bool imageLayer)
{
    isImageLayer_ = imageLayer;
    resetImageLayer();
}

void MYRLayersPanelCollectionViewCell::setImageLayerHasImage(bool hasImage)
{
    imageLayerHasImage_ = hasImage;
    resetImageLayer();
}

void MYRLayersPanelCollectionViewCell::resetImageLayer()
{
    // Called after either image flag changes. A photo row without a picture gets the chevron, a
    // disabled eye and no slider; once it has one, the more button returns, the eye works and the
    // slider shows if the row is selected.
    const bool blank = isBlank();
    chevronButton_->setHidden(!blank);
    moreButton_->setHidden(blank);
    opacitySlider_->setHidden(blank || !isSelected());
    eyeButton_->setEnabled(!blank);
    // A photo row gets an empty image here, with or without a picture, so the view then adds just
    // its border behind the thumbnail.
    blankThumbnailView_->setImage(isImageLayer_ ? cg::Image() : blankThumbnail_);
    resetBorderColor();
}

void MYRLayersPanelCollectionViewCell::resetBorderColor()
{
    // The accent colour comes from the delegate, so a selected row whose delegate is gone falls
    // back to the grey of an unselected one.
    auto d = delegate();
    blankThumbnailView_->layer()->setBorderColor(isSelected() && d ? d->accentColor()
                                                                   : twk::UIColorWithHex(0xC2C7CC, 1));
}

void MYRLayersPanelCollectionViewCell::setLayerVisible(bool visible)
{
    layerVisible_ = visible;
    eyeButton_->setImage(visible ? eyeOpen_ : eyeClosed_, ui::ControlStateNormal);
}

void MYRLayersPanelCollectionViewCell::setDuplicateEnabled(bool enabled)
{
    // Duplicate and merge are passed to the drawing bar alone; transform, merge-flip and delete go
    // to both bars.
    duplicateEnabled_ = enabled;
    if (drawOperationsView_)
        drawOperationsView_->setDuplicateEnabled(enabled);
}

void MYRLayersPanelCollectionViewCell::setTransformEnabled(bool enabled)
{
    transformEnabled_ = enabled;
    if (drawOperationsView_)
        drawOperationsView_->setTransformEnabled(enabled);
    if (imageOperationsView_)
        imageOperationsView_->setTransformEnabled(enabled);
}

void MYRLayersPanelCollectionViewCell::setMergeEnabled(bool enabled)
{
    mergeEnabled_ = enabled;
    if (drawOperationsView_)
        drawOperationsView_->setMergeEnabled(enabled);
}

void MYRLayersPanelCollectionViewCell::setMergeFlipEnabled(bool enabled)
{
    mergeFlipEnabled_ = enabled;
    if (drawOperationsView_)
        drawOperationsView_->setMergeFlipEnabled(enabled);
    if (imageOperationsView_)
        imageOperationsView_->setMergeFlipEnabled(enabled);
}

void MYRLayersPanelCollectionViewCell::setDeleteEnabled(bool enabled)
{
    deleteEnabled_ = enabled;
    if (drawOperationsView_)
        drawOperationsView_->setDeleteEnabled(enabled);
    if (imageOperationsView_)
        imageOperationsView_->setDeleteEnabled(enabled);
}

void MYRLayersPanelCollectionViewCell::setThumbnailView(std::shared_ptr<ui::View> view)
{
    // Setting the same view again must not take it out and put it back. A null view just removes
    // the old one. The new view's frame is left to the caller.
    if (view == thumbnailView_)
        return;
    if (thumbnailView_)
        thumbnailView_->removeFromSuperview();
    thumbnailView_ = std::move(view);
    if (thumbnailView_)
        contentView()->insertSubviewAbove(thumbnailView_, blankThumbnailView_.get());
}

std::shared_ptr<MYRLayersPanelOperationsView> MYRLayersPanelCollectionViewCell::operationsView() const
{
    if (isImageLayer_)
        return imageOperationsView_;
    return drawOperationsView_;
}

bool MYRLayersPanelCollectionViewCell::operationsViewShown() const
{
    auto bar = operationsView();
    return bar && !bar->isHidden();
}

void MYRLayersPanelCollectionViewCell::showOperationsView()
{
    // A new bar is as wide as the row and starts just past its right edge: in a row 320 wide it
    // waits at x 320, cut off by the row's clipping, and slides to 0. The width is read when the
    // bar is made; later openings change its x alone.
    const double w = bounds().width();
    const ui::Rect parked{w, 0, w, MYRLayersPanelConstants::layersPanelViewCellExpandedHeight()};
    if (isImageLayer_ && !imageOperationsView_) {
        imageOperationsView_ = MYRLayersPanelImageOpsView::initWithFrame(parked);
        imageOperationsView_->setHidden(true);
        imageOperationsView_->setDelegate(delegate_);
        imageOperationsView_->setTransformEnabled(transformEnabled_);
        imageOperationsView_->setMergeFlipEnabled(mergeFlipEnabled_);
        imageOperationsView_->setDeleteEnabled(deleteEnabled_);
        contentView()->addSubview(imageOperationsView_);
    } else if (!isImageLayer_ && !drawOperationsView_) {
        drawOperationsView_ = MYRLayersPanelDrawOpsView::initWithFrame(parked);
        drawOperationsView_->setHidden(true);
        drawOperationsView_->setDelegate(delegate_);
        drawOperationsView_->setDuplicateEnabled(duplicateEnabled_);
        drawOperationsView_->setTransformEnabled(transformEnabled_);
        drawOperationsView_->setMergeEnabled(mergeEnabled_);
        drawOperationsView_->setMergeFlipEnabled(mergeFlipEnabled_);
        drawOperationsView_->setDeleteEnabled(deleteEnabled_);
        contentView()->addSubview(drawOperationsView_);
    }
    // The layer is selected before its bar is revealed. A row that loses its selection closes its
    // own bar in setSelected.
    if (auto d = delegate())
        d->selectLayer(*this);
    auto bar = operationsView();
    // One of the branches above made the bar for this kind if it was lacking, so the pointer is
    // used without a check.
    bar->setHidden(false);
    std::weak_ptr<MYRLayersPanelOperationsView> weak = bar;
    ui::View::animateWithDuration(0.25, [weak] {
        if (auto b = weak.lock()) {
            ui::Rect f = b->frame();
            f.origin.x = 0;
            b->setFrame(f);
        }
    });
}

void MYRLayersPanelCollectionViewCell::hideOperationsView(bool animated)
{
    // Returns for a row whose bar was not made or is already hidden, so callers need not ask
    // first.
    auto bar = operationsView();
    if (!bar || bar->isHidden())
        return;
    ui::Rect parked = bar->frame();
    parked.origin.x = parked.width();
    if (!animated) {
        bar->setFrame(parked);
        bar->setHidden(true);
        return;
    }
    std::weak_ptr<MYRLayersPanelOperationsView> weak = bar;
    // The bar is hidden when the slide ends and not before, or it would vanish at once. The
    // position tells the outcome: a bar 320 wide that is still parked has minX 320 and is hidden,
    // while one reopened has minX 0 and is left showing.
    ui::View::animateWithDuration(
        0.16,
        [weak, parked] {
            if (auto b = weak.lock())
                b->setFrame(parked);
        },
        [weak](bool) {
            // A bar opened again meanwhile stays.
            if (auto b = weak.lock(); b && b->frame().minX() >= b->frame().width())
                b->setHidden(true);
        });
}

void MYRLayersPanelCollectionViewCell::operationsViewDidDismiss(const void* object)
{
    // The notice carries whoever sent it: the row ignores its own, closes its bar with a slide for
    // another sender, and closes it at once when there is none.
    if (object == this)
        return;
    hideOperationsView(object != nullptr);
}

void MYRLayersPanelCollectionViewCell::layerVisibleButtonHandler()
{
    auto d = delegate();
    if (!d)
        return;
    // Just asks the delegate; the flag and the eye's image stay as they are until setLayerVisible
    // is called.
    if (layerVisible_)
        d->hideLayer(*this);
    else
        d->showLayer(*this);
}

void MYRLayersPanelCollectionViewCell::menuButtonHandler()
{
    if (isBlank()) {
        if (auto d = delegate())
            d->showImageSourceMenu();
        return;
    }
    showOperationsView();
}

void MYRLayersPanelCollectionViewCell::layerOpacitySliderHandler()
{
    // The delegate gets the value without the row, unlike the show and hide calls.
    if (auto d = delegate())
        d->changeOpacity(opacitySlider_->value());
}
