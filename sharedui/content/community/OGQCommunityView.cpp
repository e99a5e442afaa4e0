/*
 * Assembles the community panel from top to bottom and switches between its grid and its offline
 * notice. The build steps run in a fixed order, because the grid starts below the credit's frame
 * and the notice copies the grid's frame. After that the view listens for network changes and
 * applies the present state once. Later layout passes only place the two lines beside the credit
 * again.
 */
#include "sharedui/content/community/OGQCommunityView.h"

#include "platform/graphics/AttributedString.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "sharedui/base/OGQNetwork.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"
#include "sharedui/content/feed/OGQCommunityConstants.h"
#include "sharedui/content/community/OGQCommunityCredit.h"
#include "sharedui/content/community/OGQCommunityDelegate.h"
#include "sharedui/content/community/OGQCommunityProjectCollectionView.h"

#include <cmath>

std::shared_ptr<OGQCommunityView> OGQCommunityView::initWithFrame(const ui::Rect& frame,
                                                                  std::weak_ptr<OGQCommunityDelegate> communityDelegate)
{
    auto view = make<OGQCommunityView>();
    view->setFrame(frame);
    view->communityDelegate_ = std::move(communityDelegate);
    view->build(frame.width(), frame.height());
    // The observer gets a plain pointer, since a shared one would let the view's own connection
    // keep the view alive. The destructor disconnects it, so no call arrives for a view that is
    // gone.
    auto* raw = view.get();
    view->networkObserver_ = ns::ClassObject::named("OGQNetwork")
                                 ->addObserver("instance.networkState",
                                               [raw](const std::string&, ns::Object&) { raw->updateNetworkState(); });
    // Applied once by hand, so the right one of grid and notice shows before any change is
    // reported. It reads both views and therefore has to come after build.
    view->updateNetworkState();
    view->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    return view;
}

OGQCommunityView::~OGQCommunityView()
{
    networkObserver_.disconnect();
}

void OGQCommunityView::build(double width, double height)
{
    setAccessibilityLabel(std::string("OGQCommunityView"));
    buildHeading(width);
    buildGrid(width, height);
    buildAlert(width);
}

void OGQCommunityView::buildHeading(double width)
{
    const auto host = communityDelegate();
    cg::TextAttributes attributes;
    attributes.font = OGQViewConstants::uiLightFontWithSize(36);
    attributes.foregroundColor = OGQUIColorWithHex(0x333333, 1);
    attributes.kern = -0.72;
    cg::ParagraphStyle centred;
    centred.alignment = cg::TextAlignment::Center;
    attributes.paragraphStyle = centred;
    // A host that has already gone gives an empty title. The height is measured with the same
    // attributes the label draws with, at the panel's width, and rounded up so that the last line
    // isn't cut.
    const cg::AttributedString title(host ? host->title() : std::string(), attributes);
    auto heading =
        ui::Label::create({0, 25, width, std::ceil(OGQSizeForAttributedString(title, {width, 1000}).height)});
    heading->setAttributedText(title);
    heading->setTextAlignment(cg::TextAlignment::Center);
    heading->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    addSubview(heading);

    subtitleView_ = OGQCommunityCreditLine(OGQLocalizeZString("$$$/OGQCommunityView/PoweredBy=powered by "),
                                           OGQResources::imageNamed("gallery_folivo_logo.png"), width, 81);
    // With both margins flexible the credit keeps its width, and a change in the panel's width
    // goes to the space at its two sides.
    subtitleView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin |
                                       ui::ViewAutoresizingFlexibleRightMargin);
    addSubview(subtitleView_);
    leftDecoratorLine_ = ui::View::create();
    leftDecoratorLine_->setBackgroundColor(OGQViewConstants::dividerColor());
    addSubview(leftDecoratorLine_);
    rightDecoratorLine_ = ui::View::create();
    rightDecoratorLine_->setBackgroundColor(OGQViewConstants::cellBorderColor());
    addSubview(rightDecoratorLine_);
    // The lines were created without a frame; this call gives them their first one.
    layoutSubviews();
}

void OGQCommunityView::layoutSubviews()
{
    ui::View::layoutSubviews();
    // The frame is set before build runs, so a layout pass may come while there is no credit to
    // measure against.
    if (!subtitleView_)
        return;
    // The lines have no autoresizing mask, so their frames are worked out again from the current
    // width on each pass. The 89 goes with the 81 given to the credit: moving one means moving the
    // other.
    const OGQCommunityCreditRules rules =
        OGQCommunityCreditRulesFor(*subtitleView_, bounds().width(), 89, OGQViewConstants::dividerSize());
    leftDecoratorLine_->setFrame(rules.left);
    rightDecoratorLine_->setFrame(rules.right);
}

void OGQCommunityView::buildGrid(double width, double height)
{
    auto layout = ui::CollectionViewFlowLayout::create();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    layout->setItemSize(OGQCommunityConstants::galleryProjectCollectionItemSize());
    layout->setMinimumInteritemSpacing(OGQCommunityConstants::galleryProjectCollectionInteritemSpacing());
    layout->setMinimumLineSpacing(OGQCommunityConstants::galleryProjectCollectionLineSpacing());
    layout->setSectionInset(OGQCommunityConstants::galleryProjectCollectionInset());
    // The grid begins 25 points under the credit and takes what is left: with a credit ending at
    // 110 in a panel 700 high, it starts at 135 and is 565 high.
    const double top = subtitleView_->frame().maxY() + 25;
    communityProjectCollectionView_ =
        OGQCommunityProjectCollectionView::initWithFrame({0, top, width, height - top}, layout, communityDelegate_);
    communityProjectCollectionView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                                         ui::ViewAutoresizingFlexibleHeight);
    addSubview(communityProjectCollectionView_);
}

void OGQCommunityView::buildAlert(double width)
{
    // Takes the grid's frame, so the notice appears exactly where the grid was. It starts hidden
    // until updateNetworkState decides.
    alertView_ = ui::View::create(communityProjectCollectionView_->frame());
    alertView_->setHidden(true);
    auto picture = ui::ImageView::create(ui::imageNamed("connection_error.png"));
    const cg::Size image = picture->frame().size;
    // Centred and rounded down to a whole point: a picture 100 wide in a notice 321 wide starts at
    // 110, not 110.5.
    picture->setFrame({std::floor((alertView_->frame().width() - image.width) / 2), 213, image.width, image.height});
    alertView_->addSubview(picture);
    const std::string message = OGQLocalizeZString("$$$/OGQCommunityView/netAlert/alertMessage=No Internet Connection");
    const cg::Font font = OGQViewConstants::uiLightFontWithSize(18);
    auto label = ui::Label::create({0, picture->frame().maxY() + 20, width, OGQSizeForString(message, font).height});
    label->setText(message);
    label->setFont(font);
    label->setTextColor(OGQUIColorWithHexGray(51, 1));
    label->setTextAlignment(cg::TextAlignment::Center);
    alertView_->addSubview(label);
    addSubview(alertView_);
}

void OGQCommunityView::updateNetworkState()
{
    // Both conditions must hold, so projects already loaded stay on screen when the network goes.
    // The item count is read only when this runs; a change in the count alone switches nothing
    // until the next call.
    const bool offline = OGQNetwork::instance()->networkState() == OGQNetwork::None &&
                         communityProjectCollectionView_->numberOfItemsInSection(0) == 0;
    // Both flags come from the one value, so exactly one of the two views is visible.
    alertView_->setHidden(!offline);
    communityProjectCollectionView_->setHidden(offline);
}
