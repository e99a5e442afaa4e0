/*
 * Draws one round marker as a coloured disc under a ring picture, with a larger loop of three
 * discs that is shown while the marker is dragged. build makes these parts once and the other
 * methods use them unchecked, so a marker has to come from init. The disc's layer also holds the
 * marker's current colour, which the loop reads when it appears.
 */
#include "color/ui/wheel/VoruzaColorSingleMarkerView.h"

#include "color/model/VoruzaColorAppModel.h"
#include "platform/ui/controls/ImageNamed.h"

namespace {

constexpr ui::Color kClear{0, 0, 0, 0};
constexpr ui::Color kWhite{1, 1, 1, 1};

cg::Image ringImage(bool selected)
{
    return ui::imageNamed(selected ? "btn_selector-selected.png" : "selector.png",
                          VoruzaColorAppModel::getFrameworkBundle());
}

// The radius is half the width, so the frame must be square to give a circle.
ca::LayerPtr disc(const ui::Rect& frame, std::optional<ui::Color> fill)
{
    auto layer = ca::Layer::create();
    layer->setFrame(frame);
    layer->setCornerRadius(frame.width() / 2);
    layer->setMasksToBounds(true);
    layer->setBackgroundColor(fill);
    return layer;
}

} // namespace

std::shared_ptr<VoruzaColorSingleMarkerView> VoruzaColorSingleMarkerView::init()
{
    auto marker = make<VoruzaColorSingleMarkerView>();
    marker->build();
    return marker;
}

void VoruzaColorSingleMarkerView::build()
{
    setFrame({0, 0, 60, 60});
    setBackgroundColor(kClear);
    setOpaque(false);
    layer()->setCornerRadius(30);
    setClipsToBounds(true);

    // Disc and ring share the middle of the 60-point square: 14 + 32 + 14 and 12.5 + 35 + 12.5.
    background_ = disc({14, 14, 32, 32}, kWhite);
    layer()->addSublayer(background_);

    imageView_ = ui::ImageView::create(ringImage(false));
    imageView_->setFrame({12.5, 12.5, 35, 35});
    addSubview(imageView_);
    bringSubviewToFront(imageView_.get());

    loop_ = ui::View::create({0, 0, 80, 80});
    loop_->setBackgroundColor(kClear);
    loop_->setOpaque(false);
    loop_->setUserInteractionEnabled(false);
    // Diameters 58, 52 and 46 leave two rings 3 points wide around the inner disc. The middle one
    // has no fill until the loop is first shown.
    outerLoop_ = disc({0, 0, 58, 58}, kWhite);
    middleLoop_ = disc({3, 3, 52, 52}, std::nullopt);
    innerLoop_ = disc({6, 6, 46, 46}, kWhite);
    loop_->layer()->addSublayer(outerLoop_);
    loop_->layer()->addSublayer(middleLoop_);
    loop_->layer()->addSublayer(innerLoop_);
    addSubview(loop_);
    bringSubviewToFront(loop_.get());
    loop_->setHidden(true);
}

// A centre of (100, 80) gives the frame (70, 50, 60, 60).
VoruzaColorSingleMarkerView& VoruzaColorSingleMarkerView::updateCenter(ui::Point center)
{
    setFrame({center.x - 30, center.y - 30, 60, 60});
    setBackgroundColor(kClear);
    return *this;
}

// The middle loop is left out on purpose of contrast: while the loop shows, it keeps the earlier
// colour beside the new one.
void VoruzaColorSingleMarkerView::updateColor(const ui::Color& color)
{
    background_->setBackgroundColor(color);
    innerLoop_->setBackgroundColor(color);
}

ui::Color VoruzaColorSingleMarkerView::getBackgroundColor() const
{
    return background_->backgroundColor().value_or(kClear);
}

void VoruzaColorSingleMarkerView::setSelected(bool selected)
{
    if (selected) {
        // Frame and corner radius must change together: a 47-point disc needs 23.5 to stay round.
        background_->setFrame({6.5, 6.5, 47, 47});
        background_->setCornerRadius(23.5);
        imageView_->setFrame({4, 4, 52, 52});
    } else {
        background_->setFrame({14, 14, 32, 32});
        background_->setCornerRadius(16);
        imageView_->setFrame({12.5, 12.5, 35, 35});
    }
    selected_ = selected;
    resetImages();
}

void VoruzaColorSingleMarkerView::setBase(bool base)
{
    base_ = base;
    resetImages();
}

void VoruzaColorSingleMarkerView::resetImages()
{
    imageView_->setImage(ringImage(selected_));
}

void VoruzaColorSingleMarkerView::showColorMarkerLoop(bool show)
{
    if (!show) {
        loop_->setHidden(true);
        return;
    }
    // Drag steps call this repeatedly, but only the first finds the loop hidden, so the middle
    // ring keeps the colour from the drag's start.
    if (loop_->isHidden()) {
        loop_->setHidden(false);
        middleLoop_->setBackgroundColor(getBackgroundColor());
    }
}
