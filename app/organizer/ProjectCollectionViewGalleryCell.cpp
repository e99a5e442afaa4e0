/*
 * Builds the gallery card once, from top to bottom, then keeps it in step with two models. The
 * header comes first, the grid hangs below the credit line, and the offline notice lies over the
 * grid's frame. Observers on the project model and the account lead to two update methods, which
 * work out their flags from the models' present state and keep nothing between calls. The same
 * methods run once at the end of construction.
 */
#include "app/organizer/ProjectCollectionViewGalleryCell.h"

#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "app/organizer/GalleryProjectCollectionView.h"
#include "app/organizer/base/OrganizerConstants.h"
#include "kit/Localization.h"
#include "kit/account/TWKAccountModel.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "sharedui/content/OGQCommunityCredit.h"

#include <cmath>

namespace {

const char* const kProjectCollectionViewGalleryCellModelPaths[] = {"instance.project", "instance.projectsScrolling"};
const char* const kProjectCollectionViewGalleryCellNetworkStatePath = "instance.networkState";

// Rounding as the card's metrics are given: on single-precision values.
double ceilF(double v)
{
    // Narrowing first drops tiny double errors: 20.00000001 becomes 20 as a float and stays 20,
    // where rounding up the double would give 21.
    return std::ceil(float(v));
}

} // namespace

std::shared_ptr<ProjectCollectionViewGalleryCell> ProjectCollectionViewGalleryCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<ProjectCollectionViewGalleryCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    cell->contentView()->setFrame({0, 0, frame.width(), frame.height()});
    // The order matters: the grid reads the credit line's frame, and the notice copies the grid's.
    cell->createHeaderView(frame);
    cell->createGalleryProjectCollectionView(frame);
    cell->createAlertView(frame);
    auto* raw = cell.get();
    // The callbacks capture a bare pointer, so a registration does not keep the cell alive; the
    // destructor has to take them back.
    for (const char* path : kProjectCollectionViewGalleryCellModelPaths)
        ns::ClassObject::named("Model")->addObserver(
            raw, path, [raw](const std::string&, ns::Object&) { raw->updateViewInteraction(); });
    ns::ClassObject::named("TWKAccountModel")
        ->addObserver(raw, kProjectCollectionViewGalleryCellNetworkStatePath,
                      [raw](const std::string&, ns::Object&) { raw->updateNetworkState(); });
    // Sets the flags from the present state, without waiting for a change to be reported.
    cell->updateViewInteraction();
    cell->updateNetworkState();
    return cell;
}

ProjectCollectionViewGalleryCell::~ProjectCollectionViewGalleryCell()
{
    // Must happen before the cell is gone, since the callbacks would otherwise use a dangling
    // pointer.
    ns::ClassObject::named("Model")->removeObserver(this);
    ns::ClassObject::named("TWKAccountModel")->removeObserver(this);
}

void ProjectCollectionViewGalleryCell::createHeaderView(const ui::Rect& frame)
{
    const double w = frame.width();
    auto content = contentView();

    const cg::Font titleFont = ViewConstants::uiLightFontWithSize(36);
    cg::TextAttributes titleAttributes;
    titleAttributes.font = titleFont;
    // This equals -0.02 times the font size of 36; it is a fixed number and does not follow a
    // change of size.
    titleAttributes.kern = -0.72;
    cg::ParagraphStyle centred;
    centred.alignment = cg::TextAlignment::Center;
    titleAttributes.paragraphStyle = centred;
    const cg::AttributedString title(
        twk::LocalizeZString("$$$/ProjectCollectionViewGalleryCell/HeaderTitle/CommunityPellocs=Community Pellocs"),
        titleAttributes);
    // The label takes its height from the measured text, so another font or a longer translation
    // changes it.
    const cg::Size titleSize = twk::sizeForAttributedString(title, {w, 1000});
    auto titleLabel = ui::Label::create({0, 25, w, ceilF(titleSize.height)});
    titleLabel->setAttributedText(title);
    titleLabel->setFont(titleFont);
    titleLabel->setTextColor(twk::UIColorWithHex(0x333333, 1));
    titleLabel->setTextAlignment(cg::TextAlignment::Center);
    content->addSubview(titleLabel);

    subtitleView_ =
        OGQCommunityCreditLine(twk::LocalizeZString("$$$/ProjectCollectionViewGalleryCell/PoweredBy=powered by "),
                               ui::imageNamed("gallery_folivo_logo.png"), w, 81);
    content->addSubview(subtitleView_);
    // The rules on both sides are computed from the finished credit line, so that view must exist
    // first.
    const OGQCommunityCreditRules rules =
        OGQCommunityCreditRulesFor(*subtitleView_, w, 89, ViewConstants::dividerSize());
    auto left = ui::View::create(rules.left);
    left->setBackgroundColor(ViewConstants::dividerColor());
    content->addSubview(left);
    auto right = ui::View::create(rules.right);
    right->setBackgroundColor(OrganizerConstants::cellBorderColor());
    content->addSubview(right);
}

void ProjectCollectionViewGalleryCell::createGalleryProjectCollectionView(const ui::Rect& frame)
{
    // The grid fills what is left: with a credit line ending at 105 in a card 700 high, it starts
    // at 130 and is 570 high.
    const double top = subtitleView_->frame().maxY() + 25;
    auto layout = ui::CollectionViewFlowLayout::create();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    layout->setMinimumInteritemSpacing(OrganizerConstants::galleryProjectCollectionInteritemSpacing());
    layout->setMinimumLineSpacing(OrganizerConstants::galleryProjectCollectionLineSpacing());
    layout->setItemSize(OrganizerConstants::galleryProjectCollectionItemSize());
    layout->setSectionInset(OrganizerConstants::galleryProjectCollectionInset());
    galleryProjectCollectionView_ =
        GalleryProjectCollectionView::initWithFrame({0, top, frame.width(), frame.height() - top}, layout);
    contentView()->addSubview(galleryProjectCollectionView_);
}

void ProjectCollectionViewGalleryCell::createAlertView(const ui::Rect& frame)
{
    const double w = frame.width();
    // Positions inside the notice count from the grid's top, not the card's, so the picture's 213
    // is added to the grid's own offset.
    alertView_ = ui::View::create(galleryProjectCollectionView_->frame());
    alertView_->setHidden(true);
    auto picture = ui::ImageView::create(ui::imageNamed("connection_error.png"));
    const cg::Size i = picture->frame().size;
    // Rounded down to a whole coordinate: a picture 121 wide in a card of 500 gives 189.5 and
    // lands at 189.
    picture->setFrame({std::floor((w - i.width) * 0.5), 213, i.width, i.height});
    alertView_->addSubview(picture);
    const std::string message =
        twk::LocalizeZString("$$$/ProjectCollectionViewGalleryCell/netAlert/alertMessage=No Internet Connection");
    const cg::Font font = ViewConstants::uiLightFontWithSize(18);
    auto label = ui::Label::create({0, picture->frame().maxY() + 20, w, twk::sizeForString(message, font).height});
    label->setText(message);
    label->setFont(font);
    label->setTextColor(twk::UIColorWithHexGray(51, 1));
    label->setTextAlignment(cg::TextAlignment::Center);
    alertView_->addSubview(label);
    contentView()->addSubview(alertView_);
}

void ProjectCollectionViewGalleryCell::updateViewInteraction()
{
    auto model = Model::instance();
    // Without a model both flags come out enabled. With a focused project and the list at rest,
    // the card takes touches but its grid does not scroll.
    setUserInteractionEnabled(!(model && model->projectsScrolling()));
    galleryProjectCollectionView_->setScrollEnabled(!(model && model->project()));
}

void ProjectCollectionViewGalleryCell::updateNetworkState()
{
    auto account = TWKAccountModel::instance();
    // A missing account counts as offline. Items already in the grid stay visible offline; the
    // notice needs an empty grid as well.
    const bool offline = !account || account->networkState() == 0;
    const bool empty = galleryProjectCollectionView_->numberOfItemsInSection(0) == 0;
    // The two settings are opposites, so exactly one of notice and grid is shown.
    alertView_->setHidden(!(offline && empty));
    galleryProjectCollectionView_->setHidden(offline && empty);
}
