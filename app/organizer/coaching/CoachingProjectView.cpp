/*
 * Builds a coaching card with a picture on top and a row of three badges across its lower edge,
 * then fills in the shared text and bottom bar. The middle badge is the anchor: its x places the
 * two beside it and its bottom edge places the heading, so it has to be laid out first. The
 * continue button calls back into the card through a weak selector.
 */
#include "app/organizer/coaching/CoachingProjectView.h"

#include "app/model/ViewConstants.h"
#include "kit/Localization.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/ui/controls/ImageView.h"

#include <cmath>

namespace {

constexpr double kGridHeight = 374;
constexpr double kBadgeGap = 28;

} // namespace

std::shared_ptr<CoachingProjectView> CoachingProjectView::coachingProjectView()
{
    auto card = make<CoachingProjectView>();
    card->setFrame({0, 0, kWidth, kHeight});
    card->build();
    return card;
}

void CoachingProjectView::build()
{
    applyLook();
    const cg::Image grid = named("coaching_project.jpg");
    gridImageView_ = ui::ImageView::create(grid);
    // The width stays natural while the height is fixed. A picture wider than the card gets a
    // negative x, for example -50 at 700, and the card's mask trims both sides equally.
    gridImageView_->setFrame({centred(grid.size().width), 0, grid.size().width, kGridHeight});
    addSubview(gridImageView_);

    // The badges straddle the grid's bottom edge, the portfolio network's in the middle.
    const auto badge = [](const cg::Image& image, double x) {
        auto view = ui::ImageView::create(image);
        view->setFrame(
            {x, std::floor(float(kGridHeight - image.size().height / 2)), image.size().width, image.size().height});
        return view;
    };
    const cg::Image folivo = named("tour_feedback_folivo.png");
    folivoImageView_ = badge(folivo, centred(folivo.size().width));
    addSubview(folivoImageView_);
    const double folivoX = folivoImageView_->frame().minX();
    const cg::Image twitter = named("tour_feedback_twitter.png");
    // The left badge subtracts its own width, the right one adds the middle badge's. With badges
    // 60 wide, the middle is at 270, the left at 270 - 28 - 60 = 182 and the right at 270 + 60 +
    // 28 = 358.
    twitterImageView_ = badge(twitter, folivoX - kBadgeGap - twitter.size().width);
    addSubview(twitterImageView_);
    const cg::Image facebook = named("tour_feedback_facebook.png");
    facebookImageView_ = badge(facebook, folivoX + folivo.size().width + kBadgeGap);
    addSubview(facebookImageView_);

    addHeading(twk::LocalizeZString("$$$/Coaching/ProjectTitle=Build your portfolio on Folivo"),
               ViewConstants::tourHeadingColor(), folivoImageView_->frame().maxY() + 40);
    addDescription(twk::LocalizeZString("$$$/Coaching/ProjectDesc=Publish your work to the world’s top network of "
                                        "creatives.\nPromote your work on Facebook and Twitter."));
    addDivider();
    addContinueButton(twk::LocalizeZString("$$$/Coaching/ContinueText=Continue to share"),
                      ns::Selector::weak(std::static_pointer_cast<CoachingProjectView>(shared_from_this()),
                                         "hideOverlayAndNeverShowAgain",
                                         &CoachingProjectView::hideOverlayAndNeverShowAgain));
}
