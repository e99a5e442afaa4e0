/*
 * Builds and runs the form for publishing a work in progress, with the shared
 * VoruzaPublishWIPSpecs as its store. viewDidLoad fills the fields from the specs, and
 * viewDidAppear looks up an existing work when the title or its id calls for it. The picker and
 * the lookups then write the id and title back, while description, tags and the adult switch are
 * stored by storeWIPSpecs on publishing. Edits and lookups end in updatePublishButtonEnabled,
 * which uses the same checks as goPublish without the alerts. goPublish validates, stores,
 * dismisses the screens and then uploads, in that order.
 */
#include "publish/VoruzaPublishWIPViewController.h"

#include "model/auth/base/VoruzaAuthUserProfile.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/ScrollView.h"
#include "publish/VoruzaPublish.h"
#include "publish/VoruzaPublishAccountStore.h"
#include "publish/VoruzaPublishSharingToggles.h"
#include "publish/VoruzaPublishTitleView.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/kit/GXTextView.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXAlertUtilities.h"
#include "publish/kit/base/GXKitConstants.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/kit/lists/GXButton.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

std::string wipText(const char* key, const char* english)
{
    return GXLocalizedStringFromBundle(key, english, VoruzaPublish::bundle());
}

// Falls back to the system font at the same size when the named font isn't available.
cg::Font wipFont(double size)
{
    return cg::Font::fontWithName("VoruzaClean-Light", size).value_or(cg::Font::systemFont(size));
}

constexpr ui::Color wipRgb(int r, int g, int b)
{
    return {r / 255.0, g / 255.0, b / 255.0, 1};
}

cg::Image kitImage(const char* name)
{
    return ui::imageNamed(name, GXKitBundle::bundle());
}

// Counts UTF-16 units and not bytes, which is what the length limits and the text ranges are
// measured in. An accented "é" is two bytes in UTF-8 but one unit; an emoji such as a grinning
// face is four bytes and two units.
std::size_t utf16Length(const std::string& s)
{
    return cg::AttributedString(s).length();
}

// The text after the change, in UTF-16 units; a range outside the text leaves it as it is.
std::string replaced(const std::string& current, cg::TextRange range, const std::string& replacement)
{
    cg::MutableAttributedString s{cg::AttributedString(current)};
    // For "abc", a range that starts at 1 with length 1 and the replacement "XY" give "aXYc". A
    // range ending at 4 is past the three units, so "abc" comes back.
    if (range.end() > s.length())
        return current;
    s.replaceCharactersInRange(range, replacement);
    return s.string();
}

// The pieces of a tags text between its commas, each trimmed of spaces and tabs, empty ones dropped.
std::vector<std::string> tagPieces(const std::string& tags)
{
    const ns::CharacterSet spaces = ns::CharacterSet::whitespaceCharacterSet();
    std::vector<std::string> pieces;
    // For "ink, , 3d" (9 bytes) the commas are at 3 and 5. The pieces are "ink", a lone space that
    // trims to nothing and is dropped, and " 3d", which becomes "3d". With no further comma, find
    // gives npos, which min turns into 9; from becomes 10 and the loop ends. The test is <= so
    // that an empty text or a trailing comma gives one last empty piece, which is dropped too.
    std::size_t from = 0;
    while (from <= tags.size()) {
        const std::size_t comma = std::min(tags.find(',', from), tags.size());
        std::string piece =
            ns::stringByTrimmingCharactersInSet(std::string_view(tags).substr(from, comma - from), spaces);
        if (!piece.empty())
            pieces.push_back(std::move(piece));
        from = comma + 1;
    }
    return pieces;
}

// The separator goes in front of a string once something has been written, so {"ink", "3d"} with
// ", " gives "ink, 3d" and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& strings, const std::string& separator)
{
    std::string out;
    for (const std::string& s : strings)
        out += (out.empty() ? "" : separator) + s;
    return out;
}

// A missing title and an empty one count the same here: both mean that the title is still unknown.
bool hasText(const std::optional<std::string>& s)
{
    return s && !s->empty();
}

// The message is stored under the key that localizedDescription() reads, which is how
// presentValidationAlert gets its text.
ns::ErrorPtr validationError(const std::string& message)
{
    return ns::Error::create(VoruzaPublishWIPValidationErrorDomain, VoruzaPublishWIPValidationErrorCodeInvalid,
                             ns::Dictionary::create({{ns::kLocalizedDescriptionKey, message}}));
}

// The line has no frame yet. viewWillLayoutSubviews places it, since its thickness depends on the
// screen's scale.
std::shared_ptr<ui::View> makeHairline(ui::View& into)
{
    auto line = ui::View::create();
    line->setBackgroundColor(FolivoColor::sdkHairlineColor());
    into.addSubview(line);
    return line;
}

// The clear background lets the card, or the tappable first row, show through.
std::shared_ptr<ui::TextField> makeField(ui::View& into)
{
    auto field = ui::TextField::create();
    field->setBackgroundColor(ui::Color{0, 0, 0, 0});
    field->setFont(wipFont(17));
    field->setTextColor(FolivoColor::sdkTextColor());
    into.addSubview(field);
    return field;
}

double midY(const ui::Rect& r)
{
    return r.minY() + r.height() / 2;
}

// The view moved so that its centre is at that height.
void centreVertically(ui::View& v, double y)
{
    // A view 20 high centred on 50 gets the origin 40; its x and size stay.
    ui::Rect f = v.frame();
    f.origin.y = y - f.height() / 2;
    v.setFrame(f);
}

} // namespace

// The tags set is built the other way round from the first two: it lists what is allowed, letters,
// digits, comma and space, and inverts that. So "3d, ink" may be typed, while the hyphen in
// "3d-art" is refused. The sharing helper gets a function and not the specs themselves, so it asks
// for the shared object when it needs it.
VoruzaPublishWIPViewController::VoruzaPublishWIPViewController()
    : invalidTitleCharacterSet_(
          ns::CharacterSet::characterSetWithCharactersInString(kVoruzaPublishWIPInvalidTitleCharacters)),
      invalidDescriptionCharacterSet_(
          ns::CharacterSet::characterSetWithCharactersInString(kVoruzaPublishWIPInvalidDescriptionCharacters)),
      invalidTagsCharacterSet_(ns::CharacterSet::alphanumericCharacterSet()
                                   .unionWith(ns::CharacterSet::characterSetWithCharactersInString(", "))
                                   .invertedSet()),
      sharing_(VoruzaPublishSharingToggles::create(
          [] { return std::shared_ptr<VoruzaPublishSharingSpecs>(VoruzaPublishWIPSpecs::sharedSpecs()); },
          {"IDS_FOLIVOSDK_PUBLISH_WIP_SHARING_CHOOSE_FROM_MULTIPLE_ACCOUNTS_ACTION_TITLE",
           "IDS_FOLIVOSDK_PUBLISH_WIP_SHARING_CHOOSE_FROM_MULTIPLE_ACCOUNTS_ACTION_CANCEL"}))
{
}

VoruzaPublishWIPViewController::~VoruzaPublishWIPViewController() = default;

// The title has to be set before the view loads, because setupNavigationBar puts it in the title
// view.
std::shared_ptr<VoruzaPublishWIPViewController> VoruzaPublishWIPViewController::create()
{
    auto screen = make<VoruzaPublishWIPViewController>();
    screen->setTitle(wipText("IDS_FOLIVOSDK_PUBLISH_WIP_VIEW_TITLE", "Info"));
    screen->setModalPresentationCapturesStatusBarAppearance(true);
    return screen;
}

std::shared_ptr<VoruzaPublishWIPViewController> VoruzaPublishWIPViewController::self()
{
    return std::static_pointer_cast<VoruzaPublishWIPViewController>(shared_from_this());
}

// Building.

void VoruzaPublishWIPViewController::viewDidLoad()
{
    GXViewController::viewDidLoad();
    auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
    auto& kit = VoruzaPublish::sharedInstance();
    const bool pad = isPad();
    auto me = self();
    view()->setBackgroundColor(FolivoColor::sdkBackgroundColor());
    // Comes before the fields, so that the publish item exists when updatePublishButtonEnabled
    // looks for it at the end.
    setupNavigationBar();

    std::weak_ptr<VoruzaPublishWIPViewController> weak = me;
    // The cards must exist first, as the rows add their views to them. The title, description and
    // tags rows each append one line to divs_, and viewWillLayoutSubviews addresses these by index
    // 0, 1 and 2, so a change in this order also needs a change there.
    buildCards(kit, pad);
    buildTitleRow(*specs, me, weak);
    buildDescription(*specs, me);
    buildTags(*specs, me);
    buildAdultContent(*specs, me);
    // Sharing: its taps are the sharing step's.
    if (!kit.isExtension())
        buildSharingRow(*specs, me, kit);
    // Needs both text fields, and enables the item at once when the specs already hold a title and
    // tags that pass.
    updatePublishButtonEnabled();
    observeKeyboardAndFields(weak);
}

// The scroll view and its cards; an extension has no sharing card.
void VoruzaPublishWIPViewController::buildCards(VoruzaPublish& kit, bool pad)
{
    scrollView_ = ui::ScrollView::create();
    view()->addSubview(scrollView_);
    backgroundView1_ = ui::View::create();
    backgroundView2_ = ui::View::create();
    for (const auto& card : {backgroundView1_, backgroundView2_}) {
        card->setBackgroundColor(FolivoColor::sdkContentBackgroundColor());
        if (pad) {
            card->layer()->setCornerRadius(3);
            card->setClipsToBounds(true);
        }
    }
    scrollView_->addSubview(backgroundView1_);
    // In an extension the second card is created but not added. Its frame is still set and used
    // for the content size, so it must not be null.
    if (!kit.isExtension())
        scrollView_->addSubview(backgroundView2_);
}

// Title row: the row that chooses an existing work in progress, its picture, the title field and its arrow.
void VoruzaPublishWIPViewController::buildTitleRow(const VoruzaPublishWIPSpecs& specs,
                                                   const std::shared_ptr<VoruzaPublishWIPViewController>& me,
                                                   const std::weak_ptr<VoruzaPublishWIPViewController>& weak)
{
    // Added before the thumbnail and the title field, so that it lies under them and takes the
    // taps that fall beside them. A tap on the field itself goes through
    // textFieldShouldBeginEditing, which leads to the same picker.
    firstRowBackgroundView_ = ui::View::create();
    firstRowBackgroundView_->setBackgroundColor(FolivoColor::sdkContentBackgroundColor());
    auto tap = ui::TapGestureRecognizer::create();
    tap->addTarget(this, "goChooseExistingWIP", [weak](ui::GestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->goChooseExistingWIP();
    });
    firstRowBackgroundView_->addGestureRecognizer(tap);
    // Shown by didLoadLatestWIP, once there is an existing work to choose.
    firstRowBackgroundView_->setHidden(true);
    backgroundView1_->addSubview(firstRowBackgroundView_);

    auto zoomable = GXZoomableImageView::create();
    zoomable->setZoomable(true);
    zoomable->setZoomDelegate(me);
    wipImageView_ = zoomable;
    wipImageView_->setDelegate(me);
    wipImageView_->setImageContentMode(ui::ViewContentMode::ScaleAspectFit);
    wipImageView_->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    if (specs.wipImage())
        wipImageView_->setImage(*specs.wipImage());
    backgroundView1_->addSubview(wipImageView_);

    titleField_ = makeField(*backgroundView1_);
    // With no title in the specs the placeholder says that one is being looked up. loadLatestWip
    // changes it when nothing is found.
    if (hasText(specs.title())) {
        titleField_->setPlaceholder(wipText("IDS_FOLIVOSDK_PUBLISH_WIP_VIEW_TITLE_FIELD_PLACEHOLDER", "Add Title"));
        titleField_->setText(*specs.title());
    } else {
        titleField_->setPlaceholder(
            wipText("IDS_FOLIVOSDK_PUBLISH_WIP_VIEW_TITLE_FIELD_PLACEHOLDER_LOADING", "Loading..."));
    }
    titleField_->setAccessibilityLabel(titleField_->placeholder());
    titleField_->setDelegate(me);
    titleField_->setReturnKeyType(ui::ReturnKeyType::Next);
    existingWipArrow_ = ui::ImageView::create(kitImage("icon_cell_arrow"));
    existingWipArrow_->setHidden(true);
    backgroundView1_->addSubview(existingWipArrow_);

    divs_.push_back(makeHairline(*backgroundView1_));
}

void VoruzaPublishWIPViewController::buildDescription(const VoruzaPublishWIPSpecs& specs,
                                                      const std::shared_ptr<VoruzaPublishWIPViewController>& me)
{
    descriptionView_ = GXTextView::create();
    descriptionView_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    descriptionView_->setFont(wipFont(17));
    descriptionView_->setTextColor(FolivoColor::sdkTextColor());
    descriptionView_->setPlaceholder(
        wipText("IDS_FOLIVOSDK_PUBLISH_WIP_VIEW_DESCRIPTION_FIELD_PLACEHOLDER", "Ask for feedback"));
    descriptionView_->setAccessibilityLabel(descriptionView_->placeholder());
    descriptionView_->setPlaceholderTextColor(wipRgb(200, 200, 205));
    descriptionView_->setDelegate(me);
    // A missing description leaves the view empty, so its placeholder shows.
    if (specs.wipDescription())
        descriptionView_->setText(*specs.wipDescription());
    backgroundView1_->addSubview(descriptionView_);

    divs_.push_back(makeHairline(*backgroundView1_));
}

void VoruzaPublishWIPViewController::buildTags(const VoruzaPublishWIPSpecs& specs,
                                               const std::shared_ptr<VoruzaPublishWIPViewController>& me)
{
    tagsIcon_ = ui::ImageView::create(kitImage("icon_tag"));
    backgroundView1_->addSubview(tagsIcon_);
    tagsField_ = makeField(*backgroundView1_);
    tagsField_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    tagsField_->setPlaceholder(
        wipText("IDS_FOLIVOSDK_PUBLISH_WIP_VIEW_TAGS_FIELD_PLACEHOLDER", "comma, separated, tags"));
    tagsField_->setAccessibilityLabel(tagsField_->placeholder());
    tagsField_->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    tagsField_->setDelegate(me);
    // Uses the same localised separator as the later fills. tagPieces splits at plain commas, so a
    // translation has to keep one for the tags to come apart again.
    if (specs.tags())
        tagsField_->setText(joined(*specs.tags(), wipText("IDS_FOLIVOSDK_PUBLISH_WIP_VIEW_TAGS_SEPARATOR", ", ")));

    divs_.push_back(makeHairline(*backgroundView1_));
}

void VoruzaPublishWIPViewController::buildAdultContent(const VoruzaPublishWIPSpecs& specs,
                                                       const std::shared_ptr<VoruzaPublishWIPViewController>& me)
{
    matureIcon_ = ui::ImageView::create(kitImage("icon_adult"));
    backgroundView1_->addSubview(matureIcon_);
    matureContentField_ = makeField(*backgroundView1_);
    matureContentField_->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    // This field is a caption for the switch, in a text field to match the row above, and must not
    // take the focus.
    matureContentField_->setUserInteractionEnabled(false);
    matureContentField_->setDelegate(me);
    matureContentField_->setText(
        wipText("IDS_FOLIVOSDK_PUBLISH_ADULT_CONTENT_CONTAINS_ADULT_CONTENT_BUTTON_TITLE", "Contains adult content"));
    matureContentField_->setAccessibilityLabel(matureContentField_->text());
    matureContentSwitch_ = ui::Switch::create();
    // The stored value may be null, meaning not chosen, and is read as off. The null test has to
    // come before boolValue().
    matureContentSwitch_->setOn(!specs.matureContent().isNull() && specs.matureContent().boolValue());
    matureContentSwitch_->setOnTintColor(FolivoColor::sdkTintColor());
    backgroundView1_->addSubview(matureContentSwitch_);
}

void VoruzaPublishWIPViewController::buildSharingRow(const VoruzaPublishWIPSpecs& specs,
                                                     const std::shared_ptr<VoruzaPublishWIPViewController>& me,
                                                     VoruzaPublish& kit)
{
    shareLabel_ = ui::Label::create();
    shareLabel_->setText(wipText("IDS_FOLIVOSDK_PUBLISH_WIP_VIEW_SHARE_ON_LABEL", "ALSO SHARE ON:"));
    shareLabel_->setFont(wipFont(13));
    shareLabel_->setTextColor(wipRgb(112, 111, 111));
    shareLabel_->sizeToFit();
    backgroundView2_->addSubview(shareLabel_);
    sharing_->attach(me, me);
    twitterButton_ = VoruzaPublishSharingToggles::makeButton(*backgroundView2_, "Twitter", "icon_share_twitter_off",
                                                             "icon_share_twitter_on", specs.isSharingOnTwitter());
    twitterButton_->addAction(ui::ControlEventTouchUpInside, me, &VoruzaPublishWIPViewController::toggleTwitterSharing);
    // Without an app id there is no Facebook button. facebookButton_ stays null, and setButtons
    // gets it like that.
    if (!kit.facebookAppId().empty()) {
        facebookButton_ =
            VoruzaPublishSharingToggles::makeButton(*backgroundView2_, "Facebook", "icon_share_facebook_off",
                                                    "icon_share_facebook_on", specs.isSharingOnFacebook());
        facebookButton_->addAction(ui::ControlEventTouchUpInside, me,
                                   &VoruzaPublishWIPViewController::toggleFacebookSharing);
    }
    sharing_->setButtons(twitterButton_, facebookButton_);
}

// The keyboard moves the form; each edit of a field may enable the publish item.
void VoruzaPublishWIPViewController::observeKeyboardAndFields(const std::weak_ptr<VoruzaPublishWIPViewController>& weak)
{
    // The observers hold the screen weakly, so a subscription doesn't keep it alive. The text
    // change observer is registered without a sender, so it also runs for fields elsewhere; the
    // check it triggers depends just on this form's own fields, so that costs nothing but time.
    // Description edits arrive through textViewDidChange instead.
    auto& center = ns::NotificationCenter::defaultCenter();
    const auto keyboard = [weak](const ns::Notification& notification) {
        if (auto screen = weak.lock())
            screen->keyboardWillShowOrHide(notification);
    };
    keyboardShowObserver_ = center.addObserver(ui::KeyboardWillShowNotification, nullptr, keyboard);
    keyboardHideObserver_ = center.addObserver(ui::KeyboardWillHideNotification, nullptr, keyboard);
    textFieldChangeObserver_ =
        center.addObserver(ui::TextFieldTextDidChangeNotification, nullptr, [weak](const ns::Notification&) {
            if (auto screen = weak.lock())
                screen->updatePublishButtonEnabled();
        });
}

void VoruzaPublishWIPViewController::setupNavigationBar()
{
    auto me = self();
    std::weak_ptr<VoruzaPublishWIPViewController> weak = me;
    auto* navigation = navigationController();
    // Close is added when this is the first screen in the stack. When it was pushed on the
    // preview, the back button is there to leave it.
    if (navigation && !navigation->viewControllers().empty() && navigation->viewControllers().front().get() == this) {
        auto close = GXButton::create();
        close->setTitle(wipText("IDS_FOLIVOSDK_PUBLISH_WIP_CLOSE", "Close"), ui::ControlStateNormal);
        close->titleLabel()->setFont(wipFont(17));
        close->setTitleColor(FolivoColor::sdkTextColor(), ui::ControlStateNormal);
        close->sizeToFit();
        close->addAction(ui::ControlEventTouchUpInside, me, &VoruzaPublishWIPViewController::goClose);
        navigationItem()->setLeftBarButtonItem(GXBarButtonItem::createWithCustomView(close));
    }
    // An existing workInProgressId means that a published work is being edited, so the button says
    // Update.
    const bool update = !VoruzaPublishWIPSpecs::sharedSpecs()->workInProgressId().isNull();
    auto publish = ui::BarButtonItem::createWithTitle(
        update ? wipText("IDS_FOLIVOSDK_PUBLISH_WIP_VIEW_EDIT_UPDATE_BUTTON_TITLE", "Update")
               : wipText("IDS_FOLIVOSDK_PUBLISH_WIP_VIEW_PUBLISH_BUTTON_TITLE", "Publish"),
        ui::BarButtonItemStyle::Plain, ns::Selector(this, "goPublish", [weak] {
            if (auto screen = weak.lock())
                screen->goPublish();
        }));
    // Disabled until the fields have been checked, since they don't exist yet at this point.
    publish->setEnabled(false);
    navigationItem()->setRightBarButtonItem(publish);
    navigationItem()->setTitleView(createPublishTitleView(title()));
}

void VoruzaPublishWIPViewController::viewWillAppear(bool animated)
{
    GXViewController::viewWillAppear(animated);
    if (!isPad())
        if (auto* navigation = navigationController())
            navigation->setNavigationBarHidden(false, animated);
}

// Lookups.

void VoruzaPublishWIPViewController::viewDidAppear(bool animated)
{
    GXViewController::viewDidAppear(animated);
    auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
    // Runs on every appearance, so also on the way back from the picker. With an original work and
    // a known title there is nothing to fetch; with just the id, that work is fetched. With
    // neither an original work nor a title, the user's own list is asked for, unless this is an
    // edit of a revision.
    if (!specs->originalWIPId().isNull()) {
        if (hasText(specs->title()))
            didLoadLatestWIP();
        else
            loadSpecificWip();
    } else if (!specs->workInProgressId().isNull() && !specs->revisionId().isNull()) {
        // An edit of a revision: nothing to look up.
    } else if (!hasText(specs->title())) {
        loadLatestWip();
    }
    std::weak_ptr<VoruzaPublishWIPViewController> weak = self();
    // The short delay lets the appearance finish before the keyboard is asked for. The weak
    // pointer covers a screen that closes in between.
    ns::dispatch::after(std::chrono::milliseconds(10), ns::dispatch::mainQueue(), [weak] {
        if (auto screen = weak.lock())
            screen->focusFirstEmptyField();
    });
}

void VoruzaPublishWIPViewController::focusFirstEmptyField()
{
    // With an original work set, the title is skipped even when empty, because focusing it would
    // open the picker. The order follows the form from top to bottom; when the fields are filled,
    // none takes the focus.
    if (VoruzaPublishWIPSpecs::sharedSpecs()->originalWIPId().isNull() && titleField_->text().empty())
        (void)titleField_->becomeFirstResponder(); // refused while the title waits for its lookup
    else if (descriptionView_->text().empty())
        (void)descriptionView_->becomeFirstResponder(); // an editable view always takes the focus
    else if (tagsField_->text().empty())
        (void)tagsField_->becomeFirstResponder(); // as the title
}

// Shared by both lookups. It replaces the tags and the switch with those of the fetched work, and
// the title in both the specs and the field, so that the two agree. The id is left to the caller.
void VoruzaPublishWIPViewController::fillFromWorkInProgress(const VoruzaPublishWorkInProgress& wip)
{
    auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
    specs->setTitle(wip.title);
    titleField_->setText(wip.title.value_or(std::string()));
    tagsField_->setText(joined(wip.tags(), wipText("IDS_FOLIVOSDK_PUBLISH_WIP_VIEW_TAGS_SEPARATOR", ", ")));
    titleField_->setAccessibilityLabel(titleField_->placeholder());
    matureContentSwitch_->setOn(wip.matureContent);
}

// Used when neither a title nor an original work is given: takes the first entry of the user's
// list, sorted by publishing date, as the work to revise.
void VoruzaPublishWIPViewController::loadLatestWip()
{
    auto auth = VoruzaUXAuthManager::sharedManager();
    auto profile = auth ? auth->userProfile() : nullptr;
    std::weak_ptr<VoruzaPublishWIPViewController> weak = self();
    VoruzaPublishUser::wipsForUserWithIdentifier(
        ns::Value(profile ? profile->voruzaID : std::string()),
        ns::Dictionary::create({{"sort", ns::Value(std::string("published_date"))}}),
        [weak](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            auto screen = weak.lock();
            if (!screen)
                return;
            // Set whatever the answer is. Otherwise a failed lookup would leave
            // textFieldShouldBeginEditing refusing the title for good.
            screen->latestWIPLoaded_ = true;
            const auto* list = response && response->isSuccessful() ? response->result.models() : nullptr;
            // A failed request, an empty list and an entry of another type all lead to the same
            // result: no existing work, so the user types a title.
            auto first = list && !list->empty() ? std::dynamic_pointer_cast<VoruzaPublishWorkInProgress>(list->front())
                                                : nullptr;
            if (first) {
                // From here on the publish counts as based on this work: storeWIPSpecs leaves the
                // title alone and a tap on the title opens the picker.
                VoruzaPublishWIPSpecs::sharedSpecs()->setOriginalWIPId(first->workInProgressId);
                screen->fillFromWorkInProgress(*first);
                screen->didLoadLatestWIP();
                return;
            }
            // Replaces the loading text, as the title can be typed now.
            screen->titleField_->setPlaceholder(
                wipText("IDS_FOLIVOSDK_PUBLISH_WIP_VIEW_TITLE_FIELD_PLACEHOLDER", "Add a Title"));
            screen->titleField_->setAccessibilityLabel(screen->titleField_->placeholder());
        });
}

void VoruzaPublishWIPViewController::loadSpecificWip()
{
    std::weak_ptr<VoruzaPublishWIPViewController> weak = self();
    VoruzaPublishWorkInProgress::wipWithId(VoruzaPublishWIPSpecs::sharedSpecs()->originalWIPId(),
                                           [weak](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
                                               auto screen = weak.lock();
                                               if (!screen)
                                                   return;
                                               screen->latestWIPLoaded_ = true;
                                               auto wip = response && response->isSuccessful()
                                                              ? response->result.modelAs<VoruzaPublishWorkInProgress>()
                                                              : nullptr;
                                               // Unlike loadLatestWip, a failure here ends the
                                               // publish: the host asked for this particular work,
                                               // and there is no other to fall back on.
                                               if (!wip) {
                                                   screen->failedToLoadSpecificWIP();
                                                   return;
                                               }
                                               screen->fillFromWorkInProgress(*wip);
                                               screen->didLoadLatestWIP();
                                           });
}

void VoruzaPublishWIPViewController::failedToLoadSpecificWIP()
{
    const std::string message = wipText("IDS_FOLIVOSDK_PUBLISH_WIP_ORIGINAL_WIP_NOT_FOUND_ERROR",
                                        "The specified work in progress was not found.");
    auto error = ns::Error::create(VoruzaPublishErrorDomain, 404,
                                   ns::Dictionary::create({{ns::kLocalizedDescriptionKey, message}}));
    // The delegate pointer is copied out because the screen may be gone when the dismissal has
    // finished and tell runs.
    std::weak_ptr<VoruzaPublishWIPDelegate> host = delegate_;
    auto tell = [host, error] {
        if (auto delegate = host.lock())
            delegate->wipPublishDidFail(error);
    };
    // The publishing screens are what this screen's navigation controller shows.
    ui::ViewController* top = this;
    // The outermost container is the one with a presenter. Without a presenter there is nothing to
    // dismiss, and the host is told directly.
    while (top->parentViewController())
        top = top->parentViewController();
    if (auto* presenter = top->presentingViewController())
        presenter->dismissViewControllerAnimated(true, tell);
    else
        tell();
}

void VoruzaPublishWIPViewController::didLoadLatestWIP()
{
    auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
    // The row and its arrow invite the user to pick another work, so they stay hidden when both
    // ids are set, which is an edit of a fixed revision. The title is laid out again because the
    // arrow takes room at its right end.
    if (specs->workInProgressId().isNull() || specs->revisionId().isNull()) {
        existingWipArrow_->setHidden(false);
        firstRowBackgroundView_->setHidden(false);
        layoutTitleField();
    }
    // Repeated for the call from viewDidAppear, which comes without a lookup.
    latestWIPLoaded_ = true;
    updatePublishButtonEnabled();
}

void VoruzaPublishWIPViewController::goChooseExistingWIP()
{
    auto* navigation = navigationController();
    if (!navigation)
        return;
    auto picker = VoruzaPublishExistingWIPsViewController::create();
    // Lets the picker know the current choice; its answer comes back through wipChosen or
    // wipWithTitle.
    picker->setChosenWIPId(VoruzaPublishWIPSpecs::sharedSpecs()->originalWIPId());
    picker->setDelegate(self());
    navigation->pushViewController(picker, true);
}

// The picker's answer for an existing work. The id and title go to the specs at once, because
// storeWIPSpecs doesn't take the title from the field while an original work is set. A null work
// changes nothing.
void VoruzaPublishWIPViewController::wipChosen(const std::shared_ptr<VoruzaPublishWorkInProgress>& wip)
{
    if (!wip)
        return;
    auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
    specs->setOriginalWIPId(wip->workInProgressId);
    specs->setTitle(wip->title);
    titleField_->setText(wip->title.value_or(std::string()));
    // Tags the user typed stay; otherwise the chosen work's, or none.
    if (!tagsFieldUpdated_)
        tagsField_->setText(joined(wip->tags(), wipText("IDS_FOLIVOSDK_PUBLISH_WIP_VIEW_TAGS_SEPARATOR", ", ")));
    updatePublishButtonEnabled();
}

void VoruzaPublishWIPViewController::wipWithTitle(const std::string& title)
{
    auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
    // Clearing the id makes this a new work: storeWIPSpecs will read the title from the field, and
    // tapping the field edits it instead of opening the picker. That is also why the arrow and the
    // tappable row are hidden and the title gets their room back.
    specs->setOriginalWIPId(ns::Value());
    specs->setTitle(title);
    titleField_->setText(title);
    tagsField_->setText(std::string());
    existingWipArrow_->setHidden(true);
    firstRowBackgroundView_->setHidden(true);
    layoutTitleField();
    updatePublishButtonEnabled();
}

// Sharing.

void VoruzaPublishWIPViewController::toggleTwitterSharing(ui::Button& button)
{
    sharing_->toggle(button, VoruzaPublishAccountTypeIdentifierTwitter);
}

void VoruzaPublishWIPViewController::toggleFacebookSharing(ui::Button& button)
{
    sharing_->toggle(button, VoruzaPublishAccountTypeIdentifierFacebook);
}

void VoruzaPublishWIPViewController::askUserToChooseFromMultipleAccounts(const std::vector<ui::AccountPtr>& accounts,
                                                                         const std::string& accountTypeIdentifier,
                                                                         AccountChoice completion)
{
    sharing_->askUserToChooseFromMultipleAccounts(accounts, accountTypeIdentifier, std::move(completion));
}

void VoruzaPublishWIPViewController::popoverPresentationControllerWillRepositionPopoverToRect(
    ui::PopoverPresentationController&, ui::Rect& rect, std::shared_ptr<ui::View>& in)
{
    sharing_->repositionPopover(rect, in);
}

// Typing.

bool VoruzaPublishWIPViewController::textFieldShouldChangeCharactersInRange(ui::TextField& field, cg::TextRange range,
                                                                            const std::string& replacement)
{
    // The limit is tested on the text as it would be after the change, so replacing a selection
    // counts the removed part too. The character test needs just the replacement, since the rest
    // has been through it or came from the specs or a lookup. A pasted text is accepted or refused
    // as a whole.
    if (&field == titleField_.get())
        return utf16Length(replaced(field.text(), range, replacement)) <= kVoruzaPublishWIPTitleMaxCharacters &&
               !invalidTitleCharacterSet_.intersectsString(replacement);
    if (&field == tagsField_.get()) {
        const bool accepted =
            utf16Length(replaced(field.text(), range, replacement)) <= kVoruzaPublishWIPTagsMaxCharacters &&
            !invalidTagsCharacterSet_.intersectsString(replacement);
        // Remembers that the tags are the user's own, so that wipChosen keeps them. A refused
        // keystroke doesn't count.
        if (accepted)
            tagsFieldUpdated_ = true;
        return accepted;
    }
    return true;
}

bool VoruzaPublishWIPViewController::textViewShouldChangeTextInRange(ui::TextView& view, cg::TextRange range,
                                                                     const std::string& replacement)
{
    if (&view != descriptionView_.get())
        return true;
    // The same two tests as for the title, with the description's own limit and characters.
    return utf16Length(replaced(view.text(), range, replacement)) <= kVoruzaPublishWIPDescriptionMaxCharacters &&
           !invalidDescriptionCharacterSet_.intersectsString(replacement);
}

bool VoruzaPublishWIPViewController::textFieldShouldBeginEditing(ui::TextField& field)
{
    if (&field != titleField_.get())
        return true;
    auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
    // While the lookup is running, the title it brings would overwrite what was typed. A title
    // already in the specs means that no lookup of the user's list was needed.
    if (!latestWIPLoaded_ && !hasText(specs->title()))
        return false;
    // The title of an existing work is not typed but chosen: the picker opens, and refusing the
    // edit keeps the keyboard down.
    if (!specs->originalWIPId().isNull()) {
        goChooseExistingWIP();
        return false;
    }
    return true;
}

bool VoruzaPublishWIPViewController::textFieldShouldReturn(ui::TextField& field)
{
    // Return leads from the title to the description, and from the tags it closes the keyboard.
    if (&field == titleField_.get())
        (void)descriptionView_->becomeFirstResponder(); // an editable view always takes the focus
    else if (&field == tagsField_.get())
        (void)view()->endEditing(true); // forced, so nothing refuses
    return true;
}

void VoruzaPublishWIPViewController::textViewDidChange(ui::TextView&)
{
    updatePublishButtonEnabled();
}

// Validation and storing.

bool VoruzaPublishWIPViewController::validateField(const ui::TextField& field, const std::string& s, bool submitting,
                                                   ns::ErrorPtr* error) const
{
    const bool title = &field == titleField_.get();
    // The caller may pass no error pointer when it just wants the answer, as the button update
    // does.
    const auto refuse = [error](const std::string& message) {
        if (error)
            *error = validationError(message);
        return false;
    };
    const std::string emptyMessage =
        title ? wipText("IDS_FOLIVOSDK_PUBLISH_WIP_VIEW_VALIDATE_TITLE_FAILED_PROMPT_MESSAGE",
                        "Please enter a title for your work in progress.")
              : wipText("IDS_FOLIVOSDK_PUBLISH_WIP_VIEW_VALIDATE_TAGS_FAILED_PROMPT_MESSAGE",
                        "Please enter tags for your work in progress.");
    if (s.empty())
        return refuse(emptyMessage);
    // For a title, having any text is enough here; validateWIPIsSubmitting trims it first when
    // submitting.
    if (title)
        return true;
    const ns::CharacterSet commaOrSpace =
        ns::CharacterSet::whitespaceCharacterSet().unionWith(ns::CharacterSet::characterSetWithCharactersInString(","));
    // Catches tags made of separators alone: ", ," isn't empty but trims to nothing, and would
    // give no pieces.
    if (ns::stringByTrimmingCharactersInSet(s, commaOrSpace).empty())
        return refuse(emptyMessage);
    if (submitting) {
        // Trimming digits from "2024" leaves nothing, so it is refused; "3d" leaves "d" and
        // passes. One such piece refuses the whole field, as in "ink, 2024". This is left to
        // submitting, because someone typing "3d" has just "3" for a moment and the button would
        // flicker.
        const ns::CharacterSet digits = ns::CharacterSet::decimalDigitCharacterSet();
        for (const std::string& piece : tagPieces(s))
            if (ns::stringByTrimmingCharactersInSet(piece, digits).empty())
                return refuse(wipText("IDS_FOLIVOSDK_PUBLISH_WIP_VIEW_VALIDATE_TAGS_ALL_NUMERIC_FAILED_PROMPT_MESSAGE",
                                      "You may not choose only numbers as tags."));
    }
    return true;
}

bool VoruzaPublishWIPViewController::validateWIPIsSubmitting(bool submitting)
{
    // Checks the title first and stops at the first field that fails, so the user gets one alert
    // at a time.
    for (const auto& field : {titleField_, tagsField_}) {
        std::string s = field->text();
        if (submitting) {
            // Trimmed when submitting and not while typing, because rewriting the field at each
            // change would take away the space just typed between two words. A title of spaces
            // therefore enables the button, but is trimmed to nothing and refused on the tap.
            s = ns::stringByTrimmingCharactersInSet(s, ns::CharacterSet::whitespaceAndNewlineCharacterSet());
            field->setText(s);
        }
        ns::ErrorPtr error;
        if (validateField(*field, s, submitting, submitting ? &error : nullptr))
            continue;
        if (submitting) {
            (void)field->becomeFirstResponder(); // the field is editable: it takes the focus
            presentValidationAlert(error);
        }
        return false;
    }
    return true;
}

void VoruzaPublishWIPViewController::presentValidationAlert(const ns::ErrorPtr& error)
{
    auto alert = GXAlertUtilities::okButtonAlertControllerWithTitle(
        wipText("IDS_FOLIVOSDK_PUBLISH_WIP_VIEW_VALIDATE_FAILED_PROMPT_TITLE", "Error"),
        error ? error->localizedDescription() : std::string(), ui::AlertControllerStyle::Alert);
    presentViewController(alert, true);
}

// The quiet form of the check, without focus change, alert or rewritten text, so it can run at
// each keystroke and after each lookup.
void VoruzaPublishWIPViewController::updatePublishButtonEnabled()
{
    if (auto item = navigationItem()->rightBarButtonItem())
        item->setEnabled(validateWIPIsSubmitting(false));
}

// Going through a set drops repeats and sorts: "b, a, b" gives {"a", "b"}. storeWIPSpecs keeps the
// typed order and the repeats instead.
std::vector<std::string> VoruzaPublishWIPViewController::tagsArray() const
{
    const std::vector<std::string> pieces = tagPieces(tagsField_->text());
    const std::set<std::string> distinct(pieces.begin(), pieces.end());
    return {distinct.begin(), distinct.end()};
}

std::string VoruzaPublishWIPViewController::descriptionText() const
{
    return descriptionView_->text();
}

// Copies the form into the specs. It has to run before doPublish, which passes on no field values.
void VoruzaPublishWIPViewController::storeWIPSpecs()
{
    auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
    // With an original work, the title in the specs came from the lookup or the picker and stays.
    if (specs->originalWIPId().isNull())
        specs->setTitle(titleField_->text());
    specs->setWipDescription(descriptionText());
    specs->setMatureContent(ns::Value(matureContentSwitch_->isOn()));
    specs->setTags(tagPieces(tagsField_->text()));
}

// Leaving.

void VoruzaPublishWIPViewController::goPublish()
{
    // A refusal has already shown its alert and moved the focus, so there is nothing more to do.
    if (!validateWIPIsSubmitting(true))
        return;
    (void)view()->endEditing(true); // forced, so nothing refuses
    // Comes after validation, which may have trimmed the fields, so the trimmed title is what gets
    // stored.
    storeWIPSpecs();
    if (auto host = delegate())
        host->wipPublishWillClose();
    VoruzaPublish::sharedInstance().setPublishDidReachUploadBeforeDismissal(true);
    auto me = self();
    std::weak_ptr<VoruzaPublishWIPViewController> weak = me;
    // Holds the screen strongly, since dismissing takes it out of the navigation stack and
    // doPublish still needs its delegate and presenter. The host hears wipPublishWillClose before
    // the dismissal and wipPublishDidClose after the upload call.
    auto published = [me, weak] {
        me->doPublish();
        if (auto screen = weak.lock())
            if (auto host = screen->delegate())
                host->wipPublishDidClose();
    };
    // Ends at the container that was presented; this screen inside it has a parent, so the loop
    // takes at least one step when a navigation controller shows it.
    ui::ViewController* top = this;
    while (top->parentViewController())
        top = top->parentViewController();
    // The presenter is gone from this screen once the screens are, so it is kept now.
    presenterAtPublish_ =
        top->presentingViewController()
            ? std::dynamic_pointer_cast<ui::ViewController>(top->presentingViewController()->shared_from_this())
            : nullptr;
    // The upload call waits for the dismissal, so that anything it shows can be presented by a
    // controller that is free again. Without a presenter it is made at once.
    if (auto* presenter = top->presentingViewController())
        presenter->dismissViewControllerAnimated(true, published);
    else
        published();
}

// presenterAtPublish_ is weak, so the presenter may be null here if it has gone in the meantime.
void VoruzaPublishWIPViewController::doPublish()
{
    VoruzaPublish::sharedInstance().publishWIPWithPresentingViewController(presenterAtPublish_.lock(), delegate(),
                                                                           nullptr);
}

void VoruzaPublishWIPViewController::goClose()
{
    (void)view()->endEditing(true); // forced, so nothing refuses
    if (dismissBlock_)
        dismissBlock_();
}

// Keyboard.

void VoruzaPublishWIPViewController::keyboardWillShowOrHide(const ns::Notification& notification)
{
    // A notification without user info gives an empty rectangle, and so a height of 0.
    const ui::Rect end =
        notification.userInfo ? ui::keyboardFrame(*notification.userInfo, ui::KeyboardFrameEndUserInfoKey) : ui::Rect{};
    double height = end.height();
    // Before iOS 8 the keyboard frame was given in portrait screen coordinates whatever the
    // rotation. In landscape a keyboard 480 wide and 162 high arrives as 162 by 480, so its width
    // is the height needed.
    if (!ns::Device::isOperatingSystemAtLeastVersion("8.0") && isLandscape(*view()))
        height = end.width();
    // On a phone the inset makes room to scroll the last rows above the keyboard, and hiding sets
    // it back to 0. A tablet keeps its inset.
    if (!isPad()) {
        ui::EdgeInsets inset = scrollView_->contentInset();
        inset.bottom = notification.name == ui::KeyboardWillShowNotification ? height : 0;
        scrollView_->setContentInset(inset);
    }
    // Copied from the content inset, not from the height, so the indicator ends where the content
    // does on a tablet too.
    ui::EdgeInsets indicators = scrollView_->scrollIndicatorInsets();
    indicators.bottom = scrollView_->contentInset().bottom;
    scrollView_->setScrollIndicatorInsets(indicators);
}

// Thumbnail and zoom.

void VoruzaPublishWIPViewController::imageView(GXImageView&, const cg::Image& image)
{
    VoruzaPublishWIPSpecs::sharedSpecs()->setWipImage(image);
    ui::Rect frame = wipImageView_->frame();
    // Pixels are divided by the scale to get points, then the width is fitted to the thumbnail
    // height of 35. An image of 1200 by 800 pixels at scale 2 is 600 by 400 points, giving 600 *
    // 35 / 400 = 52.5. A zero height gives a zero width in place of a division by zero.
    const double height = double(image.height()) / image.scale();
    frame.size.width = height > 0 ? (double(image.width()) / image.scale()) * 35 / height : 0;
    wipImageView_->setFrame(frame);
    // The title starts where the thumbnail ends, so a new width moves it.
    layoutTitleField();
}

void VoruzaPublishWIPViewController::zoomableImageViewWillBeginZooming(GXImageView&)
{
    (void)view()->endEditing(true); // forced, so nothing refuses
}

void VoruzaPublishWIPViewController::zoomableImageViewDidEndZooming(GXImageView&)
{
    // The flag is stored first, because the update call makes the system ask for the status bar's
    // state again. zoomableImageViewWillHideZoomedImage undoes it the same way.
    shouldHideStatusBar_ = true;
    setNeedsStatusBarAppearanceUpdate();
}

void VoruzaPublishWIPViewController::zoomableImageViewWillHideZoomedImage(GXImageView&)
{
    shouldHideStatusBar_ = false;
    setNeedsStatusBarAppearanceUpdate();
}

std::optional<ui::Rect> VoruzaPublishWIPViewController::zoomableImageViewPresentationStartingFrame(GXImageView& view)
{
    return view.frame();
}

std::optional<ui::Rect> VoruzaPublishWIPViewController::zoomableImageViewDismissalEndingFrame(GXImageView& view)
{
    // The thumbnail's frame is in its card's coordinates, but the zoomed view shrinks inside its
    // own parent, so the frame is converted. It is taken when asked for, so a rotation or scroll
    // during the zoom is accounted for. A thumbnail without a parent has nothing to convert from.
    auto* thumbnailParent = wipImageView_->superview();
    auto* target = view.superview();
    if (!thumbnailParent)
        return wipImageView_->frame();
    return thumbnailParent->convertRectToView(wipImageView_->frame(), target);
}

// Layout.

void VoruzaPublishWIPViewController::layoutTitleField()
{
    auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
    // viewWillLayoutSubviews stores this width, so that the title can be laid out again alone when
    // the arrow or the thumbnail changes.
    const double width = contentWidth_;
    const ui::Rect thumbnail = wipImageView_->frame();
    // The gap of 12 belongs to the thumbnail and is left out when there is no image. With a
    // thumbnail ending at 60 the title starts at 72; with a visible arrow at 290 it ends at 275,
    // so it is 203 wide.
    const double x = specs->wipImage() ? thumbnail.maxX() + 12 : thumbnail.maxX();
    double right = width - kVoruzaPublishInfoHMargin;
    if (!existingWipArrow_->isHidden())
        right = existingWipArrow_->frame().minX() - 15;
    // On a very narrow form or with a very wide image the right end can lie before x, so the width
    // stops at 0.
    titleField_->setFrame({x, 7, std::max(0.0, right - x), thumbnail.height()});
}

void VoruzaPublishWIPViewController::viewWillLayoutSubviews()
{
    GXViewController::viewWillLayoutSubviews();
    // Layout can be asked for before viewDidLoad has built the form; the other views used below
    // are built in the same pass.
    if (!scrollView_)
        return;
    auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
    const ui::Rect bounds = view()->bounds();
    const bool pad = isPad();
    // A tablet gets a centred column of 525, a phone its full width. At 768 wide the left edge is
    // 121.5, rounded down to 121 so that the cards start on a whole point.
    const double W = pad ? 525 : bounds.width();
    const double left = pad ? std::floor((bounds.width() - 525) / 2) : 0;
    const double top = pad ? 19 : 14;
    // One device pixel in points, 0.5 at scale 2, for the thinnest line the screen can draw.
    const double pixel = 1 / ui::Screen::mainScreen()->scale();
    const double H = kVoruzaPublishInfoHMargin;
    contentWidth_ = W;

    scrollView_->setFrame(bounds);
    // Sets the width and keeps the old height, which is known once the first line has been placed
    // further down.
    firstRowBackgroundView_->setFrame({0, 0, W, firstRowBackgroundView_->frame().height()});

    // Here the ratio is taken from the pixel sizes, as the scale cancels out: 1200 by 800 again
    // gives 52.5. A missing image or one without height gives no width.
    double thumbWidth = 0;
    if (specs->wipImage() && specs->wipImage()->height() > 0)
        thumbWidth = double(specs->wipImage()->width()) * 35 / double(specs->wipImage()->height());
    wipImageView_->setFrame({H, kVoruzaPublishInfoVMargin, thumbWidth, 35});

    const ui::Size arrow = existingWipArrow_->image().size();
    const double titleTop = 7, titleHeight = 35;
    existingWipArrow_->setFrame(
        {W - H - arrow.width, std::ceil(titleTop + (titleHeight - arrow.height) / 2), arrow.width, arrow.height});
    // Needs the thumbnail and the arrow in place, and comes before the first line, which hangs
    // below the title. From here down each row is placed from the bottom of the one above.
    layoutTitleField();

    const ui::Rect title = titleField_->frame();
    divs_[0]->setFrame({H, title.maxY() + kVoruzaPublishInfoVMargin, W - H, pixel});
    // The tappable row now reaches down to the first line.
    firstRowBackgroundView_->setFrame({0, 0, W, divs_[0]->frame().minY()});

    // On views less than 568 points high the description is cut from 68 to 40, to leave more of
    // the form in sight.
    const double descriptionHeight = bounds.height() < 568 ? 40 : 68;
    descriptionView_->setFrame({11, divs_[0]->frame().maxY() + 2, W - 22, descriptionHeight});
    divs_[1]->setFrame({H, descriptionView_->frame().maxY() + 2, W - H, pixel});

    const ui::Size tagIcon = tagsIcon_->image().size();
    tagsIcon_->setFrame({H, divs_[1]->frame().maxY() + 10, tagIcon.width, tagIcon.height});
    const ui::Rect icon = tagsIcon_->frame();
    // The field is 8 higher than the icon and starts at the icon's top, so the icon is moved
    // afterwards to the field's middle, 2 points lower.
    tagsField_->setFrame({icon.maxX() + 7, icon.minY(), W - H - (icon.maxX() + 7), icon.height() + 8});
    const ui::Rect tags = tagsField_->frame();
    centreVertically(*tagsIcon_, midY(tags) + 2);

    divs_[2]->setFrame({H, tags.maxY() + 10, W - H, pixel});

    const ui::Size adultIcon = matureIcon_->image().size();
    matureIcon_->setFrame({H, divs_[2]->frame().maxY() + 10, adultIcon.width, adultIcon.height});
    // Starts at the tags field's left edge so that the two texts line up. The 80 and 30 taken off
    // the right leave room for the switch.
    matureContentField_->setFrame({tags.minX(), matureIcon_->frame().minY(), W - 80 - 30 - tags.minX(), tags.height()});
    const ui::Rect label = matureContentField_->frame();
    centreVertically(*matureIcon_, midY(label));
    matureContentSwitch_->setFrame({0, 0, 80, label.height()});
    // The size is read back and not assumed to be 80 wide, so a switch that keeps a size of its
    // own still ends at the right margin, centred on its caption.
    const ui::Size switchSize = matureContentSwitch_->frame().size;
    matureContentSwitch_->setFrame(
        {W - H - switchSize.width, midY(label) - switchSize.height / 2, switchSize.width, switchSize.height});

    // The card is sized last, from the bottom of its last row plus 10, rounded up so that its
    // lower edge falls on a whole point.
    backgroundView1_->setFrame({left, top, W, std::ceil(label.maxY() + 10)});
    backgroundView2_->setFrame({left, backgroundView1_->frame().maxY() + kVoruzaPublishInfoSectionVMargin, W, 42});
    // There is no label in an extension, and then no buttons either. The card is 42 high, so its
    // middle is 21; buttons 30 high placed at 6 have the same middle.
    if (shareLabel_) {
        const ui::Size size = shareLabel_->frame().size;
        shareLabel_->setFrame({H, std::floor(42.0 / 2) - size.height / 2, size.width, size.height});
        twitterButton_->setFrame({shareLabel_->frame().maxX() + 10, 6, 30, 30});
        if (facebookButton_)
            facebookButton_->setFrame({twitterButton_->frame().maxX() + 12, 6, 30, 30});
    }
    // Adding top once more leaves the same space below the last card as above the first.
    scrollView_->setContentSize({bounds.width(), top + backgroundView2_->frame().maxY()});
}
