/*
 * Lays out the work-in-progress card in a single pass over two pictures and two texts. The bubbles
 * take their place from the picture's height and the heading from the bubbles' frame, so those
 * three must be added in that order.
 */
#include "app/organizer/coaching/CoachingWIPView.h"

#include "kit/Localization.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/ui/controls/ImageView.h"

#include <cmath>

std::shared_ptr<CoachingWIPView> CoachingWIPView::coachingWIPView()
{
    auto card = make<CoachingWIPView>();
    card->setFrame({0, 0, kWidth, kHeight});
    // Kept out of the constructor: build() calls shared_from_this(), which works only once make()
    // has given the card its owner.
    card->build();
    return card;
}

void CoachingWIPView::build()
{
    applyLook();
    const cg::Image picture = named("coaching_wip.jpg");
    pellocImageView_ = ui::ImageView::create(picture);
    pellocImageView_->setFrame({centred(picture.size().width), 0, picture.size().width, picture.size().height});
    addSubview(pellocImageView_);

    const cg::Image comments = named("coaching_wip_comments");
    commentsImageView_ = ui::ImageView::create(comments);
    // The bubbles overlap the picture's last 56 points. With a picture 300 high and bubbles 80
    // high they start at 244 and end at 324, and the heading goes to 334.
    commentsImageView_->setFrame({centred(comments.size().width), std::floor(float(picture.size().height - 56)),
                                  comments.size().width, comments.size().height});
    addSubview(commentsImageView_);

    // The heading keeps the label's own colour, unlike the other cards'.
    addHeading(twk::LocalizeZString("$$$/Coaching/WIPTitle=Get Feedback"), std::nullopt,
               commentsImageView_->frame().maxY() + 10);
    addDescription(twk::LocalizeZString("$$$/Coaching/WIPDesc=Publish work to the creative community on "
                                        "Folivo.\nPromote your work on Facebook and Twitter."));
    addDivider();
    // The selector is weak because the button belongs to the card, and a strong reference back
    // would keep both alive.
    addContinueButton(twk::LocalizeZString("$$$/Coaching/ContinueText=Continue to share"),
                      ns::Selector::weak(std::static_pointer_cast<CoachingWIPView>(shared_from_this()),
                                         "hideOverlayAndNeverShowAgain",
                                         &CoachingWIPView::hideOverlayAndNeverShowAgain));
}
