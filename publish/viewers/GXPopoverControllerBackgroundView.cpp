/*
 * Builds a popover's frame from two subviews, a panel and an arrow image, and places both again at
 * each layout from the arrow's direction and offset. The static create sets the frame and then
 * adds the children, and layout uses them without a null test, so a view has to be made that way.
 * The class description hands the popover that same factory together with the arrow's
 * measurements.
 */
#include "publish/viewers/GXPopoverControllerBackgroundView.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/Path.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "publish/VoruzaPublish.h"

#include <numbers>

std::shared_ptr<GXPopoverControllerBackgroundView> GXPopoverControllerBackgroundView::create(const ui::Rect& frame)
{
    auto made = ui::View::make<GXPopoverControllerBackgroundView>();
    made->setFrame(frame);
    made->build();
    return made;
}

ui::PopoverBackgroundViewClass GXPopoverControllerBackgroundView::viewClass()
{
    ui::PopoverBackgroundViewClass viewClass;
    viewClass.name = "GXPopoverControllerBackgroundView";
    // Each call makes a new view with the empty default frame, leaving its size to be set later.
    viewClass.make = [] { return std::static_pointer_cast<ui::View>(create()); };
    viewClass.arrowBase = kArrowBase;
    viewClass.arrowHeight = kArrowHeight;
    viewClass.contentViewInsets = {0, 0, 0, 0};
    viewClass.wantsDefaultContentAppearance = false;
    return viewClass;
}

void GXPopoverControllerBackgroundView::build()
{
    const ui::Color white{1, 1, 1, 1};
    background_ = ui::View::create();
    background_->setBackgroundColor(white);
    addSubview(background_);
    // If the bundle or the picture is missing the image stays empty, but the arrow view is still
    // made, so layout has something to place.
    cg::Image image;
    if (auto bundle = VoruzaPublish::bundle())
        if (auto path = bundle->pathForResource("notification_dd_arrow", "png"))
            image = ui::imageWithContentsOfFile(*path);
    arrow_ = ui::ImageView::create(image);
    arrow_->setTintColor(white);
    addSubview(arrow_);
    layer()->setShadowColor(cg::Color{0, 0, 0, 0.3});
    // Set once, from the panel while it is still empty.
    cg::Path shadow;
    shadow.addRect(background_->bounds());
    layer()->setShadowPath(shadow);
}

void GXPopoverControllerBackgroundView::layoutSubviews()
{
    ui::PopoverBackgroundView::layoutSubviews();
    const auto bounds = this->bounds();
    const double W = bounds.width(), H = bounds.height();
    const auto frame = this->frame();
    const double offset = arrowOffset();
    const double halfBase = kArrowBase / 2;
    const double halfHeight = kArrowHeight / 2;
    // The frame first, then the turn about its centre.
    const auto place = [&](ui::Rect arrowFrame, double angle) {
        // The last turn is undone first, because a frame set on a rotated view would not give the
        // unrotated size and place used here.
        arrow_->setTransform(cg::AffineTransform::identity());
        arrow_->setFrame(arrowFrame);
        arrow_->setTransform(cg::AffineTransform::rotation(angle));
    };
    switch (arrowDirection()) {
    case ui::PopoverArrowDirectionUp:
        // The offset counts from the middle of the edge: in a view 200 wide, an offset of 20 gives
        // 20 + 100 - 7.5 = 112.5 as the arrow's left side.
        place({offset + frame.width() / 2 - halfBase, 0, kArrowBase, kArrowHeight}, 0);
        background_->setFrame({0, kArrowHeight, W, H - kArrowHeight});
        break;
    case ui::PopoverArrowDirectionDown:
        // The picture is used unturned for the upward case, so pointing down takes half a turn.
        place({offset + frame.width() / 2 - halfBase, H - kArrowHeight, kArrowBase, kArrowHeight}, std::numbers::pi);
        background_->setFrame({0, 0, W, H - kArrowHeight});
        break;
    case ui::PopoverArrowDirectionLeft:
        // The frame is given as it is before the turn, 15 wide and 8 high. Its x runs from -3.5 to
        // 11.5 with the centre at 4, so after the quarter turn the arrow covers 0 to 8, just left
        // of the panel.
        place({-(halfBase - halfHeight), offset + frame.height() / 2 - halfHeight, kArrowBase, kArrowHeight},
              -std::numbers::pi / 2);
        background_->setFrame({kArrowHeight, 0, W - kArrowHeight, H});
        break;
    case ui::PopoverArrowDirectionRight:
        // In a view 100 wide, x is 100 - 8 - 3.5 = 88.5 and the centre 96, so the turned arrow
        // covers 92 to 100 and meets the panel's edge at 92.
        place({W - kArrowHeight - (halfBase - halfHeight), offset + frame.height() / 2 - halfHeight, kArrowBase,
               kArrowHeight},
              std::numbers::pi / 2);
        background_->setFrame({0, 0, W - kArrowHeight, H});
        break;
    default:
        // No arrow to point: the panel fills the view and the arrow stays where it was.
        background_->setFrame(bounds);
        break;
    }
}
