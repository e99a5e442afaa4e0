/*
 * Builds the gallery card from top to bottom and then keeps it current. The header fixes where the
 * grid starts, and the grid's frame is reused for the notice, so the three create methods depend
 * on their order. After that two updates run independently: one follows the model for touches and
 * scrolling, the other follows the network state and the grid's reachability to choose between
 * grid and notice. Both read the present state afresh on every call.
 */
#include "app/organizer/projects/ProjectCollectionViewGalleryCell.h"

#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "app/organizer/gallery/GalleryProjectCollectionView.h"
#include "app/organizer/base/OrganizerConstants.h"
#include "kit/Localization.h"
#include "kit/account/TWKAccountModel.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "sharedui/content/community/OGQCommunityCredit.h"

#include <cmath>
#include <string>

namespace {

const char* const kProjectCollectionViewGalleryCellModelPaths[] = {"instance.project", "instance.projectsScrolling"};
const char* const kProjectCollectionViewGalleryCellNetworkStatePath = "instance.networkState";

// Rounding as the card's metrics are given: on single-precision values.
double ceilF(double v)
{
    // The narrowing drops tiny excesses before rounding up: 43.00000001 becomes 43 as a float and
    // stays 43, where the double would give 44.
    return std::ceil(float(v));
}

} // namespace

std::shared_ptr<ProjectCollectionViewGalleryCell> ProjectCollectionViewGalleryCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<ProjectCollectionViewGalleryCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    cell->contentView()->setFrame({0, 0, frame.width(), frame.height()});
    cell->createHeaderView(frame);
    cell->createGalleryProjectCollectionView(frame);
    cell->createAlertView(frame);
    // The handlers capture a bare pointer because an owning one would form a cycle through the
    // grid, which the cell owns. The same pointer is the key under which the destructor removes
    // them.
    auto* raw = cell.get();
    for (const char* path : kProjectCollectionViewGalleryCellModelPaths)
        ns::ClassObject::named("Model")->addObserver(
            raw, path, [raw](const std::string&, ns::Object&) { raw->updateViewInteraction(); });
    ns::ClassObject::named("TWKAccountModel")
        ->addObserver(raw, kProjectCollectionViewGalleryCellNetworkStatePath,
                      [raw](const std::string&, ns::Object&) { raw->updateNetworkState(); });
    cell->galleryProjectCollectionView_->addObserver(
        raw, "unreachable", [raw](const std::string&, ns::Object&) { raw->updateNetworkState(); });
    // These two calls set the starting state without waiting for a first notice.
    cell->updateViewInteraction();
    cell->updateNetworkState();
    return cell;
}

// The observed objects can outlive the cell, the grid too since its accessor hands out shared
// ownership. A registration left behind would call into a destroyed cell.
ProjectCollectionViewGalleryCell::~ProjectCollectionViewGalleryCell()
{
    ns::ClassObject::named("Model")->removeObserver(this);
    ns::ClassObject::named("TWKAccountModel")->removeObserver(this);
    galleryProjectCollectionView_->removeObserver(this);
}

void ProjectCollectionViewGalleryCell::createHeaderView(const ui::Rect& frame)
{
    const double w = frame.width();
    auto content = contentView();

    const cg::Font titleFont = ViewConstants::uiLightFontWithSize(36);
    cg::TextAttributes titleAttributes;
    titleAttributes.font = titleFont;
    titleAttributes.kern = -0.72;
    cg::ParagraphStyle centred;
    centred.alignment = cg::TextAlignment::Center;
    titleAttributes.paragraphStyle = centred;
    const cg::AttributedString title(
        twk::LocalizeZString("$$$/ProjectCollectionViewGalleryCell/HeaderTitle/CommunityPellocs=Community Pellocs"),
        titleAttributes);
    // The title is measured at the card's full width, so a translation that wraps gets a taller
    // label. A measured height of 43.2 gives 44.
    const cg::Size titleSize = twk::sizeForAttributedString(title, {w, 1000});
    auto titleLabel = ui::Label::create({0, 25, w, ceilF(titleSize.height)});
    titleLabel->setAttributedText(title);
    titleLabel->setFont(titleFont);
    titleLabel->setTextColor(twk::UIColorWithHex(0x333333, 1));
    titleLabel->setTextAlignment(cg::TextAlignment::Center);
    content->addSubview(titleLabel);

    // Kept as a member because the grid's top is taken from its lower edge.
    subtitleView_ =
        OGQCommunityCreditLine(twk::LocalizeZString("$$$/ProjectCollectionViewGalleryCell/PoweredBy=powered by "),
                               ui::imageNamed("gallery_folivo_logo.png"), w, 81);
    content->addSubview(subtitleView_);
    // The two divider lines are computed from the finished credit line, so it has to be created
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
    // The grid takes what the header leaves: with the credit line ending at 105 the top is 130,
    // and a card 700 high leaves 570.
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

// Needs the grid's frame, so it runs after createGalleryProjectCollectionView. The label has no
// height and the button no frame until updateNetworkState first shows the notice.
void ProjectCollectionViewGalleryCell::createAlertView(const ui::Rect& frame)
{
    const double w = frame.width();
    alertView_ = ui::View::create(galleryProjectCollectionView_->frame());
    alertView_->setHidden(true);
    auto picture = ui::ImageView::create(ui::imageNamed("connection_error.png"));
    const cg::Size i = picture->frame().size;
    // Rounding down keeps the picture on a whole coordinate: a width of 375 and a picture of 120
    // give 127, not 127.5.
    picture->setFrame({std::floor((w - i.width) * 0.5), 213, i.width, i.height});
    alertView_->addSubview(picture);
    const cg::Font font = ViewConstants::uiLightFontWithSize(18);
    // Remembered because the label's height changes with the message while its top stays put.
    labelTop_ = picture->frame().maxY() + 20;
    alertLabel_ = ui::Label::create({0, labelTop_, w, 0});
    alertLabel_->setFont(font);
    alertLabel_->setTextColor(twk::UIColorWithHexGray(51, 1));
    alertLabel_->setTextAlignment(cg::TextAlignment::Center);
    alertLabel_->setNumberOfLines(0);
    alertView_->addSubview(alertLabel_);
    retryButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    retryButton_->setTitle(twk::LocalizeZString("$$$/ProjectCollectionViewGalleryCell/netAlert/retry=Try Again"),
                           ui::ControlStateNormal);
    retryButton_->setTitleColor(ViewConstants::accentColor(), ui::ControlStateNormal);
    retryButton_->titleLabel()->setFont(ViewConstants::uiNormalFontWithSize(17));
    // shared_from_this needs a cell already owned by a shared pointer, so this setup cannot move
    // into the constructor.
    retryButton_->addAction(ui::ControlEventTouchUpInside,
                            std::static_pointer_cast<ProjectCollectionViewGalleryCell>(shared_from_this()),
                            &ProjectCollectionViewGalleryCell::retryTapped);
    alertView_->addSubview(retryButton_);
    contentView()->addSubview(alertView_);
}

// Only starts the request. The notice stays as it is until an observer calls updateNetworkState.
void ProjectCollectionViewGalleryCell::retryTapped()
{
    galleryProjectCollectionView_->beginFirstDataRequest();
}

// A missing model counts as a list at rest with no focused project, so touches and grid scrolling
// are both on.
void ProjectCollectionViewGalleryCell::updateViewInteraction()
{
    auto model = Model::instance();
    setUserInteractionEnabled(!(model && model->projectsScrolling()));
    galleryProjectCollectionView_->setScrollEnabled(!(model && model->project()));
}

void ProjectCollectionViewGalleryCell::updateNetworkState()
{
    auto account = TWKAccountModel::instance();
    // A missing account model counts as offline.
    const bool offline = !account || account->networkState() == 0;
    const bool empty = galleryProjectCollectionView_->numberOfItemsInSection(0) == 0;
    // Offline the network's coming back asks again; a gallery that could not be reached is asked again from here.
    const bool unreachable = !offline && galleryProjectCollectionView_->isUnreachable();
    // Items already loaded win over any network trouble, so an offline grid with 12 items stays
    // visible. An empty grid that is online and not marked unreachable, such as one still loading,
    // shows no notice either.
    const bool notice = empty && (offline || unreachable);
    alertView_->setHidden(!notice);
    galleryProjectCollectionView_->setHidden(notice);
    if (!notice)
        return;
    const std::string message =
        unreachable ? twk::LocalizeZString("$$$/GalleryProjectCollectionView/netAlert/alertTitle=Viewing Community "
                                           "Pellocs Requires an Active Network Connection")
                    : twk::LocalizeZString("$$$/ProjectCollectionViewGalleryCell/netAlert/alertMessage=No Internet "
                                           "Connection");
    const double w = alertView_->bounds().width();
    // The longer message gets a margin on both sides: in a notice 700 wide its text wraps at 540,
    // while the offline message may use the full 700.
    const double side = unreachable ? 80 : 0;
    cg::TextAttributes attributes;
    attributes.font = alertLabel_->font();
    // Measured with the label's own font, so that the height fits the text as drawn.
    const cg::Size text = twk::sizeForAttributedString(cg::AttributedString(message, attributes), {w - 2 * side, 1000});
    alertLabel_->setText(message);
    alertLabel_->setFrame({side, labelTop_, w - 2 * side, std::ceil(text.height)});
    retryButton_->setHidden(!unreachable);
    // Placed after the label has its new frame, because the button hangs below it: a label ending
    // at 420 puts the button at 436, and a width of 700 puts its left edge at 250.
    retryButton_->setFrame({std::floor((w - 200) * 0.5), alertLabel_->frame().maxY() + 16, 200, 40});
}
