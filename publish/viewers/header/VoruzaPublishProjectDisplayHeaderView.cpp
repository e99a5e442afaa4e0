/*
 * Builds the header of a project, fills it with the project's data and places its parts. A part is
 * created by its getter on the first call and added then, so setProject and layout may use the
 * getters freely, while code that must not create a part tests the field. setProject stores the
 * project, writes the texts and picks between the one-owner and the many-owners parts; layout then
 * sets the frames, in a phone or a pad arrangement, and rereads the follow state.
 * viewHeightForWidth adds up the same distances as the two layouts, so they have to change
 * together.
 */
#include "publish/viewers/header/VoruzaPublishProjectDisplayHeaderView.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TextView.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/kit/base/GXStringUtilities.h"
#include "publish/viewers/header/GXAvatarGridView.h"
#include "publish/viewers/header/GXFollowButton.h"
#include "publish/viewers/header/GXHeaderSupport.h"
#include "publish/viewers/header/VoruzaPublishProjectViewCustomizationDelegate.h"

#include <algorithm>
#include <cmath>

namespace {

const ui::Color projectHeaderCountColor{125 / 255.0, 128 / 255.0, 134 / 255.0, 1};
const ui::Color projectHeaderFieldsColor{158 / 255.0, 158 / 255.0, 158 / 255.0, 1};
const ui::Color projectHeaderClear{0, 0, 0, 0};

cg::Font projectHeaderTitleFont()
{
    // The named font may be missing on a device, and the system font of the same size then stands
    // in.
    return cg::Font::fontWithName("HelveticaNeue-Light", 20).value_or(cg::Font::systemFont(20));
}

std::string projectHeaderCount(const ns::Value& number)
{
    return GXStringUtilities::localizedStringValue(number.isNumber() ? number.doubleValue() : 0);
}

ui::Size projectHeaderLineSize(const std::string& text, const cg::Font& font)
{
    cg::TextAttributes attributes;
    attributes.font = font;
    const ui::Size size = cg::AttributedString(text, attributes).size();
    // Rounded up so that a label of this size does not cut its last letter: 40.2 by 15.6 becomes
    // 41 by 16.
    return {std::ceil(size.width), std::ceil(size.height)};
}

// One physical pixel in points: 0.5 at scale 2, a third at scale 3. A scale of 0 or less gives 1,
// which avoids the division by zero.
double projectHeaderHairline()
{
    const double scale = ui::Screen::mainScreen()->scale();
    return 1 / (scale > 0 ? scale : 1);
}

// Red, green and blue of a colour however it was given (a grey has its one value on all three).
double projectHeaderLuminance(const ui::Color& color)
{
    // The weights add up to 1000, so the result runs from 0 for black to 255 for white. Pure green
    // gives about 149.7 and pure red about 76.2, which followButton compares with 130 to choose
    // dark or light text.
    return (color.red * 255 * 299 + color.green * 255 * 587 + color.blue * 255 * 114) / 1000;
}

} // namespace

std::shared_ptr<VoruzaPublishProjectDisplayHeaderView>
VoruzaPublishProjectDisplayHeaderView::create(const ui::Rect& frame)
{
    auto made = ui::View::make<VoruzaPublishProjectDisplayHeaderView>();
    made->setFrame(frame);
    made->setBackgroundColor(ui::Color{1, 1, 1, 1});
    made->setTintColor(header_support::accentColor());
    return made;
}

const std::shared_ptr<ui::Label>& VoruzaPublishProjectDisplayHeaderView::titleLabel()
{
    if (!titleLabel_) {
        titleLabel_ = ui::Label::create();
        titleLabel_->setFont(projectHeaderTitleFont());
        titleLabel_->setTextColor(FolivoColor::folivoContentTitleColor());
        titleLabel_->setTextAlignment(cg::TextAlignment::Left);
        titleLabel_->setNumberOfLines(1);
        titleLabel_->setLineBreakMode(cg::LineBreakMode::ByTruncatingTail);
        titleLabel_->setBackgroundColor(projectHeaderClear);
        addSubview(titleLabel_);
    }
    return titleLabel_;
}

const std::shared_ptr<ui::TextView>& VoruzaPublishProjectDisplayHeaderView::fieldsTextView()
{
    if (!fieldsTextView_) {
        fieldsTextView_ = ui::TextView::create();
        fieldsTextView_->setBackgroundColor(projectHeaderClear);
        fieldsTextView_->setTextColor(projectHeaderFieldsColor);
        // The same sizes stand in fieldsSizeForText for the time before this view exists, so both
        // have to change together.
        fieldsTextView_->setFont(cg::Font::systemFont(isPad() ? 13 : 11));
        // No line padding: the platform's view pads its lines by a fixed amount, which this inset takes back.
        fieldsTextView_->setTextContainerInset({0, -ui::TextView::kLinePadding, 0, -ui::TextView::kLinePadding});
        fieldsTextView_->setScrollEnabled(false);
        fieldsTextView_->setEditable(false);
        addSubview(fieldsTextView_);
    }
    return fieldsTextView_;
}

const std::shared_ptr<ui::Button>& VoruzaPublishProjectDisplayHeaderView::closeButton()
{
    if (!closeButton_) {
        closeButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
        closeButton_->setImage(header_support::kitImage("icon_close_dark"), ui::ControlStateNormal);
        // shared_from_this needs the header to be owned by a shared pointer already, so this
        // getter, like the others that use it, cannot be called from the constructor.
        auto self = std::static_pointer_cast<VoruzaPublishProjectDisplayHeaderView>(shared_from_this());
        closeButton_->addAction(ui::ControlEventTouchUpInside, self, &VoruzaPublishProjectDisplayHeaderView::goClose);
        addSubview(closeButton_);
    }
    return closeButton_;
}

// Takes the field by reference, fills it on the first call and returns that same field, so each
// icon getter needs one line. The name counts just on that first call.
const std::shared_ptr<ui::ImageView>& VoruzaPublishProjectDisplayHeaderView::icon(std::shared_ptr<ui::ImageView>& icon,
                                                                                  const char* name)
{
    if (!icon) {
        icon = ui::ImageView::create(header_support::kitImage(name));
        addSubview(icon);
    }
    return icon;
}

const std::shared_ptr<ui::ImageView>& VoruzaPublishProjectDisplayHeaderView::viewsIcon()
{
    return icon(viewsIcon_, "explore_icon_views");
}

const std::shared_ptr<ui::ImageView>& VoruzaPublishProjectDisplayHeaderView::appreciationsIcon()
{
    return icon(appreciationsIcon_, "explore_icon_appreciate");
}

const std::shared_ptr<ui::ImageView>& VoruzaPublishProjectDisplayHeaderView::commentsIcon()
{
    return icon(commentsIcon_, "explore_icon_comments");
}

// Works like icon, for the three counters. The text is left empty; setProject and updateViews
// write it, and layout sizes the label to it.
const std::shared_ptr<ui::Label>& VoruzaPublishProjectDisplayHeaderView::countLabel(std::shared_ptr<ui::Label>& label)
{
    if (!label) {
        label = ui::Label::create();
        label->setFont(cg::Font::systemFont(13));
        label->setTextColor(projectHeaderCountColor);
        label->setTextAlignment(cg::TextAlignment::Left);
        label->setBackgroundColor(projectHeaderClear);
        addSubview(label);
    }
    return label;
}

const std::shared_ptr<ui::Label>& VoruzaPublishProjectDisplayHeaderView::viewsLabel()
{
    return countLabel(viewsLabel_);
}

const std::shared_ptr<ui::Label>& VoruzaPublishProjectDisplayHeaderView::appreciationsLabel()
{
    return countLabel(appreciationsLabel_);
}

const std::shared_ptr<ui::Label>& VoruzaPublishProjectDisplayHeaderView::commentsLabel()
{
    return countLabel(commentsLabel_);
}

// Runs across the header above the owner row on a phone, and down the left edge of the owner
// column on a pad.
const std::shared_ptr<ui::View>& VoruzaPublishProjectDisplayHeaderView::ownerDiv()
{
    if (!ownerDiv_) {
        ownerDiv_ = ui::View::create();
        ownerDiv_->setBackgroundColor(FolivoColor::folivoLightHairlineColor());
        addSubview(ownerDiv_);
    }
    return ownerDiv_;
}

const std::shared_ptr<ui::View>& VoruzaPublishProjectDisplayHeaderView::bottomDiv()
{
    if (!bottomDiv_) {
        bottomDiv_ = ui::View::create();
        bottomDiv_->setBackgroundColor(FolivoColor::folivoDarkHairlineColor());
        addSubview(bottomDiv_);
    }
    return bottomDiv_;
}

// The header is the avatar's delegate, so its taps arrive in didTapAvatarView and are passed to
// the host. The size is just a start, as layout sets the frame.
const std::shared_ptr<GXAvatarView>& VoruzaPublishProjectDisplayHeaderView::ownerAvatar()
{
    if (!ownerAvatar_) {
        ownerAvatar_ = GXAvatarView::create({0, 0, 30, 30});
        ownerAvatar_->setDelegate(std::static_pointer_cast<VoruzaPublishProjectDisplayHeaderView>(shared_from_this()));
        ownerAvatar_->setLoadingColor(FolivoColor::folivoImagePlaceholderColor());
        addSubview(ownerAvatar_);
    }
    return ownerAvatar_;
}

// Takes the same place as ownerAvatar, and setProject shows one of the two. It gets no delegate
// here; with several owners the name button is the way to them.
const std::shared_ptr<GXAvatarGridView>& VoruzaPublishProjectDisplayHeaderView::multipleOwnersAvatar()
{
    if (!multipleOwnersAvatar_) {
        multipleOwnersAvatar_ = GXAvatarGridView::create({0, 0, 30, 30});
        addSubview(multipleOwnersAvatar_);
    }
    return multipleOwnersAvatar_;
}

const std::shared_ptr<ui::Button>& VoruzaPublishProjectDisplayHeaderView::ownerButton()
{
    if (!ownerButton_) {
        ownerButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
        ownerButton_->setTitleColor(header_support::accentColor(), ui::ControlStateNormal);
        ownerButton_->setTitleColor(ui::Color{0, 74 / 255.0, 204 / 255.0, 1}, ui::ControlStateHighlighted);
        ownerButton_->setTitleEdgeInsets({});
        ownerButton_->titleLabel()->setFont(cg::Font::systemFont(14));
        ownerButton_->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Left);
        ownerButton_->titleLabel()->setTextAlignment(cg::TextAlignment::Left);
        ownerButton_->titleLabel()->setLineBreakMode(cg::LineBreakMode::ByTruncatingTail);
        ownerButton_->setBackgroundColor(projectHeaderClear);
        auto self = std::static_pointer_cast<VoruzaPublishProjectDisplayHeaderView>(shared_from_this());
        ownerButton_->addAction(ui::ControlEventTouchUpInside, self, &VoruzaPublishProjectDisplayHeaderView::goProfile);
        addSubview(ownerButton_);
    }
    return ownerButton_;
}

const std::shared_ptr<ui::ImageView>& VoruzaPublishProjectDisplayHeaderView::ownerLocationIcon()
{
    return icon(ownerLocationIcon_, "viewer_icon_geo_sm");
}

const std::shared_ptr<ui::Label>& VoruzaPublishProjectDisplayHeaderView::ownerLocationLabel()
{
    if (!ownerLocationLabel_) {
        ownerLocationLabel_ = ui::Label::create();
        ownerLocationLabel_->setFont(cg::Font::systemFont(12));
        ownerLocationLabel_->setTextColor(projectHeaderCountColor);
        ownerLocationLabel_->setTextAlignment(cg::TextAlignment::Left);
        ownerLocationLabel_->setBackgroundColor(projectHeaderClear);
        addSubview(ownerLocationLabel_);
    }
    return ownerLocationLabel_;
}

// A pad gets the button with a title, a phone the compact one, and layout measures either with
// naturalSize. The follow state is not set here but by applyFollowState.
const std::shared_ptr<GXFollowButton>& VoruzaPublishProjectDisplayHeaderView::followButton()
{
    if (!followButton_) {
        followButton_ = GXFollowButton::createWithType(isPad() ? GXFollowButton::Titled : GXFollowButton::Compact);
        const ui::Color accent = header_support::accentColor();
        followButton_->setNormalColor(accent);
        followButton_->setNormalDownColor(header_support::darkAccentColor());
        followButton_->layer()->setCornerRadius(0);
        // A light accent needs dark text and the dark icons to be readable. For a dark one just
        // the text turns white, and the button keeps the images it came with.
        if (projectHeaderLuminance(accent) >= 130) {
            followButton_->setNormalTextColor(ui::Color{0, 0, 0, 1});
            followButton_->setFollowImage(header_support::kitImage("button_follow_icon_dark"));
            followButton_->setFollowingImage(header_support::kitImage("button_following_icon_dark"));
        } else {
            followButton_->setNormalTextColor(ui::Color{1, 1, 1, 1});
        }
        auto self = std::static_pointer_cast<VoruzaPublishProjectDisplayHeaderView>(shared_from_this());
        using Press = void (VoruzaPublishProjectDisplayHeaderView::*)(const std::shared_ptr<GXFollowButton>&);
        followButton_->addAction(ui::ControlEventTouchUpInside, self,
                                 static_cast<Press>(&VoruzaPublishProjectDisplayHeaderView::followPressed));
        addSubview(followButton_);
    }
    return followButton_;
}

const std::shared_ptr<ui::ScrollView>& VoruzaPublishProjectDisplayHeaderView::featuredRibbonsScrollView()
{
    if (!featuredRibbonsScrollView_) {
        featuredRibbonsScrollView_ = ui::ScrollView::create();
        featuredRibbonsScrollView_->setShowsHorizontalScrollIndicator(false);
        featuredRibbonsScrollView_->setScrollsToTop(false);
        addSubview(featuredRibbonsScrollView_);
    }
    return featuredRibbonsScrollView_;
}

// Builds the ribbons side by side on the first call with a featured project, and returns the same
// container afterwards. Null means nothing to show; that result is not remembered, so a later call
// tries again. Sign-in is read while building and decides whether the ribbons take taps.
std::shared_ptr<ui::View> VoruzaPublishProjectDisplayHeaderView::featuredRibbons()
{
    if (!project_)
        return nullptr;
    if (featuredRibbons_)
        return featuredRibbons_;
    if (!project_->featured || project_->featured->empty())
        return nullptr;
    auto container = ui::View::create();
    auto self = std::static_pointer_cast<VoruzaPublishProjectDisplayHeaderView>(shared_from_this());
    const bool signedIn = header_support::signedIn();
    long x = 0;
    for (const ns::Value& feature : project_->featured->values()) {
        auto ribbon = GXRibbonView::createWithFeatureDict(feature);
        ribbon->setDelegate(std::static_pointer_cast<GXRibbonViewDelegate>(self));
        ribbon->sizeToFit();
        ui::Rect frame = ribbon->frame();
        frame.origin.x = double(x);
        ribbon->setFrame(frame);
        ribbon->setUserInteractionEnabled(signedIn);
        container->addSubview(ribbon);
        // Whole points only: the sum is cut down before the next ribbon. Ribbons 28.5 wide start
        // at 0, 34 and 68, and x ends at 102.
        x = long(double(x) + frame.width() + 6);
    }
    double width = double(x);
    // Up to three ribbons on a phone swap the trailing gap of 6 for a margin of 15: an x of 102
    // gives 96 + 15 = 111. Otherwise the width is x itself.
    if (!isPad() && project_->featured->count() <= 3)
        width = std::floor(double(x) - 6) + 15;
    container->setFrame({0, 0, width, GXRibbonView::maxHeight()});
    featuredRibbonsScrollView()->addSubview(container);
    featuredRibbons_ = container;
    return featuredRibbons_;
}

// The room the title has to leave for the ribbons: their full width, but at most three and a half
// ribbons and 15, beyond which they scroll. Without ribbons it is 0. The call may build them, so
// project_ has to be set for a useful answer.
double VoruzaPublishProjectDisplayHeaderView::ribbonScrollViewWidth()
{
    auto ribbons = featuredRibbons();
    return std::min(ribbons ? ribbons->bounds().width() : 0.0, kGXRibbonWidth * 3.5 + 15);
}

// Measures the current title, so set the title first. Layout later limits the width to the room
// there is.
void VoruzaPublishProjectDisplayHeaderView::fitOwnerButtonWidth()
{
    auto& button = ownerButton();
    const auto title = button->titleForState(ui::ControlStateNormal).value_or("");
    ui::Rect frame = button->frame();
    frame.size.width = projectHeaderLineSize(title, button->titleLabel()->font()).width;
    button->setFrame(frame);
}

// A null project is stored, and the parts stay as they are. Otherwise the texts are written first
// and a layout is asked for at the end, because the frames depend on text widths and on the
// owners' follow flags.
void VoruzaPublishProjectDisplayHeaderView::setProject(std::shared_ptr<VoruzaPublishProject> project)
{
    project_ = std::move(project);
    if (!project_)
        return;
    if (project_->title) {
        auto& label = titleLabel();
        cg::TextAttributes attributes;
        cg::ParagraphStyle paragraph;
        paragraph.alignment = label->textAlignment();
        paragraph.lineBreakMode = label->lineBreakMode();
        // Long words break at their hyphenation points wherever the title wraps.
        paragraph.hyphenationFactor = 1.0;
        attributes.paragraphStyle = paragraph;
        attributes.foregroundColor = label->textColor();
        attributes.font = label->font();
        label->setAttributedText(cg::AttributedString(*project_->title, attributes));
    }

    auto& fields = fieldsTextView();
    cg::MutableAttributedString text;
    bool first = true;
    if (project_->fields)
        for (const ns::Value& field : project_->fields->values()) {
            // Entries that are not strings are skipped before first is cleared, so they leave no
            // stray comma: Design, the number 7 and Fashion give "Design, Fashion".
            if (!field.string())
                continue;
            if (!first)
                text.appendAttributedString(cg::AttributedString(", "));
            first = false;
            cg::TextAttributes link;
            link.link = "folivo://creativefield/" + GXStringUtilities::encodeUrlString(*field.string());
            link.font = fields->font();
            text.appendAttributedString(cg::AttributedString(*field.string(), link));
        }
    cg::TextAttributes colour;
    colour.foregroundColor = projectHeaderFieldsColor;
    // Applied last and over the whole length, so it also covers the commas, which were added
    // without attributes.
    text.addAttributes(colour, {0, text.length()});
    fields->setAttributedText(text);

    if (project_->featured && !project_->featured->empty())
        projectFeatured_ = true;

    const auto& owners = project_->owners;
    // Both branches set the visibility of the same four parts, in opposite ways. A project without
    // owners enters neither.
    if (owners.size() == 1) {
        const auto& owner = owners.front();
        ownerButton()->setTitle(owner->displayName.value_or(""), ui::ControlStateNormal);
        fitOwnerButtonWidth();
        ownerAvatar()->setProfile(owner);
        ownerAvatar()->setHidden(false);
        ownerLocationLabel()->setText(owner->location());
        ownerLocationIcon()->setHidden(false);
        ownerLocationLabel()->setHidden(false);
        multipleOwnersAvatar()->setHidden(true);
    } else if (owners.size() > 1) {
        // followPressed reads this to press the owners together, and the pad layout to size the
        // name button.
        multipleOwners_ = true;
        ownerButton()->setTitle(
            header_support::text("IDS_FOLIVOSDK_PROJECT_HEADER_MULTIPLE_OWNERS_BUTTON_TITLE", "Multiple Owners"),
            ui::ControlStateNormal);
        fitOwnerButtonWidth();
        followButton()->setFollowTitle(
            header_support::text("IDS_FOLIVOSDK_PROJECT_HEADER_MULTIPLE_OWNERS_FOLLOW_BUTTON_TITLE", "Follow All"));
        multipleOwnersAvatar()->setProfiles({owners.begin(), owners.end()});
        multipleOwnersAvatar()->setHidden(false);
        ownerLocationIcon()->setHidden(true);
        ownerLocationLabel()->setHidden(true);
        ownerAvatar()->setHidden(true);
    }

    viewsLabel()->setText(projectHeaderCount(project_->views));
    appreciationsLabel()->setText(projectHeaderCount(project_->appreciations));
    commentsLabel()->setText(projectHeaderCount(project_->comments));
    (void)viewsIcon(); // the icons come with their counters
    (void)appreciationsIcon();
    (void)commentsIcon();
    setNeedsLayout();
}

// Puts newer counts in the labels without touching project_, so a later setProject writes the
// project's own counts again. A new layout is needed, as each counter starts where the one before
// it ends.
void VoruzaPublishProjectDisplayHeaderView::updateViews(long views, long appreciations, long comments)
{
    viewsLabel()->setText(std::to_string(int(views)));
    appreciationsLabel()->setText(std::to_string(int(appreciations)));
    commentsLabel()->setText(std::to_string(int(comments)));
    setNeedsLayout();
}

// The width limits just the returned width, less 25; the height comes from measuring the text
// freely, so it is the same for each width. A title 300.2 wide with 280 available gives min(301,
// 255) = 255.
ui::Size VoruzaPublishProjectDisplayHeaderView::titleSizeForWidth(double width) const
{
    if (!titleLabel_)
        return {};
    const auto& attributed = titleLabel_->attributedText();
    const cg::AttributedString text = attributed ? *attributed : cg::AttributedString(titleLabel_->text(), [&] {
        cg::TextAttributes a;
        a.font = titleLabel_->font();
        return a;
    }());
    // An empty title still takes the height of one line, so the rows below do not move up.
    if (text.length() == 0)
        return {0, projectHeaderLineSize("Test", titleLabel_->font()).height};
    const auto size = text.size();
    return {std::max(0.0, std::min(std::ceil(size.width), width - 25)), std::ceil(size.height)};
}

ui::Size VoruzaPublishProjectDisplayHeaderView::fieldsSizeForText(const std::string& text) const
{
    const cg::Font font =
        fieldsTextView_ && fieldsTextView_->font() ? *fieldsTextView_->font() : cg::Font::systemFont(isPad() ? 13 : 11);
    const ui::Size size = projectHeaderLineSize(text, font);
    // At most 50 less than the header's width, and never negative while the header has no size
    // yet.
    return {std::max(0.0, std::min(size.width, bounds().width() - 50)), size.height};
}

double VoruzaPublishProjectDisplayHeaderView::viewHeightForWidth(double width)
{
    // Sums the layout from top to bottom, with the word Test standing for one line. On a phone, a
    // title of 24 and a line of 16 give 24 + 18 + 7 + 16 + 9 + 1 + 7 + 28 + 7 = 117, from the
    // title's top margin to the space under the avatar.
    const double t = titleSizeForWidth(width - ribbonScrollViewWidth()).height;
    const double line = projectHeaderLineSize("Test", cg::Font::boldSystemFont(13)).height;
    // On a pad, 18 above and 18 below make the 36. With a title of 24 and lines of 16 this is 24 +
    // 36 + 3 + 16 + 14 + 16 = 109; the owner column is not counted.
    if (isPad())
        return t + 36 + 3 + fieldsSizeForText("Test").height + 14 + line;
    return t + 18 + 7 + line + 9 + 1 + 7 + 28 + 7;
}

ui::Size VoruzaPublishProjectDisplayHeaderView::sizeThatFits(ui::Size size) const
{
    auto* self = const_cast<VoruzaPublishProjectDisplayHeaderView*>(this); // the ribbons are built on first use
    return {size.width, self->viewHeightForWidth(size.width)};
}

void VoruzaPublishProjectDisplayHeaderView::tintColorDidChange()
{
    ui::View::tintColorDidChange();
    if (ownerButton_)
        ownerButton_->setTitleColor(tintColor(), ui::ControlStateNormal);
}

bool VoruzaPublishProjectDisplayHeaderView::isSignedInUser(const VoruzaPublishUser& user) const
{
    if (!header_support::signedIn())
        return false;
    auto current = VoruzaPublishUser::currentUser();
    // A null id is ruled out first, because it would equal the null id of an owner without one.
    return current && !current->uniqueID.isNull() && current->uniqueID == user.uniqueID;
}

// Sets the follow button from the owners' flags and tells the layout whether to show it. It is not
// shown without owners or when the single owner is the signed-in user. Among several, that user
// counts as already followed: with them and one followed owner the button reads as following.
bool VoruzaPublishProjectDisplayHeaderView::applyFollowState()
{
    const auto& owners = project_ ? project_->owners : std::vector<std::shared_ptr<VoruzaPublishUser>>{};
    if (owners.empty())
        return false; // no owner, no follow button
    if (owners.size() > 1) {
        const bool all = std::all_of(owners.begin(), owners.end(),
                                     [&](const auto& owner) { return owner->following || isSignedInUser(*owner); });
        followButton()->setFollowing(all);
        return true;
    }
    if (isSignedInUser(*owners.front()))
        return false;
    followButton()->setFollowing(owners.front()->following);
    return true;
}

void VoruzaPublishProjectDisplayHeaderView::layoutSubviews()
{
    if (isPad()) {
        layoutSubviewsPad();
        return;
    }
    const double w = bounds().width(), h = bounds().height();
    const double hairline = projectHeaderHairline();
    const double r = ribbonScrollViewWidth();
    if (projectFeatured_) {
        if (auto ribbons = featuredRibbons()) {
            ribbons->setFrame({0, 0, ribbons->bounds().width(), ribbons->bounds().height()});
            featuredRibbonsScrollView()->setFrame({w - r, 0, r, ribbons->bounds().height()});
            featuredRibbonsScrollView()->setContentSize(ribbons->bounds().size);
        }
    }
    // Placed before the title, which takes its left edge and part of its width limit from this
    // frame.
    closeButton()->setFrame({0, 9, 44, 44});
    const ui::Size title = titleSizeForWidth(w - 6 - r - 8 - closeButton()->frame().width());
    titleLabel()->setFrame({closeButton()->frame().maxX(), 18, title.width, title.height});
    fieldsTextView()->setFrame({});

    const double y = titleLabel()->frame().maxY() + 7;
    double x = titleLabel()->frame().minX();
    // Places one counter and moves x on: from 44 the views icon covers 44 to 58 and its label
    // starts at 63; if that is 20 wide, the next icon starts at 98. dy lowers an icon against its
    // label's top.
    auto place = [&](const std::shared_ptr<ui::ImageView>& icon, const std::shared_ptr<ui::Label>& label, double dy,
                     ui::Size size) {
        icon->setFrame({x, y + dy, size.width, size.height});
        label->sizeToFit();
        label->setFrame({icon->frame().maxX() + 5, y, label->frame().width(), label->frame().height()});
        x = label->frame().maxX() + 15;
    };
    place(viewsIcon(), viewsLabel(), 3, {14, 10});
    place(appreciationsIcon(), appreciationsLabel(), 2, {12, 11});
    place(commentsIcon(), commentsLabel(), 3, {12, 12});

    ownerDiv()->setFrame({0, viewsLabel()->frame().maxY() + 9, w, hairline});
    const double avatarY = ownerDiv()->frame().minY() + 7;
    ownerAvatar()->setFrame({15, avatarY, 28, 28});
    multipleOwnersAvatar()->setFrame({15, avatarY, 28, 28});
    // Has to come before the name, whose room depends on whether the follow button is shown and
    // how wide it is.
    const bool shown = applyFollowState();
    auto& follow = followButton();
    follow->setHidden(!shown);
    if (shown) {
        const ui::Size size = follow->naturalSize();
        follow->setFrame({w - size.width - 15, avatarY, size.width, size.height});
    } else {
        follow->setFrame({});
    }
    // Margins of 15 on both sides, the avatar and the gap of 9. At width 320 this leaves 253; a
    // follow button 28 wide takes 43 of it, so the name may run from 52 to 262 and ends 15 before
    // the button at 277.
    double available = w - 30 - 28 - 9;
    if (shown)
        available -= follow->frame().width() + 15;
    auto& owner = ownerButton();
    const double titleWidth =
        projectHeaderLineSize(owner->titleForState(ui::ControlStateNormal).value_or(""), owner->titleLabel()->font())
            .width;
    owner->setFrame({ownerAvatar()->frame().maxX() + 9, avatarY, std::min(titleWidth, available), 28});
    ownerLocationIcon()->setFrame({});
    ownerLocationLabel()->setFrame({});
    bottomDiv()->setFrame({0, h - hairline, w, hairline});
}

void VoruzaPublishProjectDisplayHeaderView::layoutSubviewsPad()
{
    const double w = bounds().width(), h = bounds().height();
    const double hairline = projectHeaderHairline();
    const double r = ribbonScrollViewWidth();
    if (projectFeatured_) {
        if (auto ribbons = featuredRibbons()) {
            ribbons->setFrame({0, 0, ribbons->bounds().width(), ribbons->bounds().height()});
            // The strip ends where the owner column begins, not at the header's right edge.
            featuredRibbonsScrollView()->setFrame({w - kOwnerColumnWidth - r, 0, r, ribbons->bounds().height()});
            featuredRibbonsScrollView()->setContentSize(ribbons->bounds().size);
        }
    }
    double x = 25;
    // In portrait the title starts after the close button. In landscape it starts at 25, and the
    // button's empty frame also makes its share of the title's width limit zero.
    if (isPortrait(*this)) {
        closeButton()->setFrame({0, 18, 44, 44});
        closeButton()->setHidden(false);
        x = closeButton()->frame().maxX();
    } else {
        closeButton()->setFrame({});
        closeButton()->setHidden(true); // its picture would spill out of the empty frame
    }
    const ui::Size title = titleSizeForWidth(w - kOwnerColumnWidth - 6 - r - 8 - closeButton()->frame().width());
    titleLabel()->setFrame({x, 18, title.width, title.height});
    const ui::Size fields = fieldsSizeForText(fieldsTextView()->text());
    fieldsTextView()->setFrame({x, titleLabel()->frame().maxY() + 3, fields.width, fields.height});

    const double y = fieldsTextView()->frame().maxY() + 14;
    double cx = x;
    auto place = [&](const std::shared_ptr<ui::ImageView>& icon, const std::shared_ptr<ui::Label>& label, double dy,
                     ui::Size size) {
        icon->setFrame({cx, y + dy, size.width, size.height});
        label->sizeToFit();
        label->setFrame({icon->frame().maxX() + 5, y, label->frame().width(), label->frame().height()});
        cx = label->frame().maxX() + 15;
    };
    place(viewsIcon(), viewsLabel(), 3, {14, 10});
    place(appreciationsIcon(), appreciationsLabel(), 2, {12, 11});
    place(commentsIcon(), commentsLabel(), 3, {12, 12});

    ownerDiv()->setFrame({w - kOwnerColumnWidth, 0, hairline, h});
    const ui::Rect avatar{ownerDiv()->frame().maxX() + 22, 18, 30, 30};
    ownerAvatar()->setFrame(avatar);
    multipleOwnersAvatar()->setFrame(avatar);
    auto& owner = ownerButton();
    const ui::Size name =
        projectHeaderLineSize(owner->titleForState(ui::ControlStateNormal).value_or(""), owner->titleLabel()->font());
    // With several owners the name takes the avatar's height of 30, as no location follows. With
    // one it takes its own line, so that the location can start right under it.
    owner->setFrame({avatar.maxX() + 9, avatar.minY(), std::min(name.width, kPadOwnerMaxWidth),
                     multipleOwners_ ? 30 : name.height});
    auto& pin = ownerLocationIcon();
    const ui::Size pinSize = pin->image() ? pin->image().size() : ui::Size{};
    // Without an image the size is zero, and the location text still starts 5 after the name's
    // left edge.
    pin->setFrame({owner->frame().minX(), owner->frame().maxY(), pinSize.width, pinSize.height});
    auto& place_ = ownerLocationLabel();
    const ui::Size where = projectHeaderLineSize(place_->text(), place_->font());
    place_->setFrame(
        {pin->frame().maxX() + 5, pin->frame().minY(), std::min(where.width, kPadOwnerMaxWidth), where.height});
    const bool shown = applyFollowState();
    auto& follow = followButton();
    follow->setHidden(!shown);
    if (shown) {
        const ui::Size size = follow->naturalSize();
        follow->setFrame({avatar.minX(), avatar.maxY() + 9, size.width, size.height});
    } else {
        follow->setFrame({});
    }
    bottomDiv()->setFrame({0, h - hairline, w, hairline});
}
