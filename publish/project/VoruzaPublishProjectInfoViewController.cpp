/*
 * Shows and edits the details of a project before it is published or updated. The fields are
 * filled from the shared project specs when the view loads; typed text and the mature switch go
 * back there when the form disappears or publishes, while the two pickers write their choice at
 * once. Each edit runs a silent validation that enables or dims the publish item. A tap on it runs
 * the strict validation, which trims the texts and shows alerts, then stores the specs, dismisses
 * the presented screens and starts the publishing. The layout relies on the order in which the
 * cards are built.
 */
#include "publish/project/VoruzaPublishProjectInfoViewController.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/text/LocaleText.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/ScrollView.h"
#include "publish/VoruzaPublish.h"
#include "publish/VoruzaPublishAccountStore.h"
#include "publish/VoruzaPublishSharingToggles.h"
#include "publish/VoruzaPublishSpecs.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/GXGalleryTableItemCell.h"
#include "publish/kit/GXTextView.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXAlertUtilities.h"
#include "publish/kit/base/GXKitConstants.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/kit/lists/GXButton.h"

#include <algorithm>
#include <cmath>

namespace {

std::string infoFormText(const char* key, const char* english)
{
    return GXLocalizedStringFromBundle(key, english, VoruzaPublish::bundle());
}

cg::Font infoFormFont(double size)
{
    return cg::Font::fontWithName("VoruzaClean-Light", size).value_or(cg::Font::systemFont(size));
}

cg::Image infoFormImage(const char* name)
{
    return ui::imageNamed(name, GXKitBundle::bundle());
}

// The text after the change; a range outside the text leaves it as it is.
std::string infoFormReplaced(const std::string& current, cg::TextRange range, const std::string& replacement)
{
    cg::MutableAttributedString s{cg::AttributedString(current)};
    if (range.end() > s.length())
        return current;
    s.replaceCharactersInRange(range, replacement);
    return s.string();
}

const ns::CharacterSet& infoFormSpacesAndTabs()
{
    static const ns::CharacterSet set = ns::CharacterSet::characterSetWithCharactersInString(" \t");
    return set;
}

// The pieces between the commas, each trimmed of spaces and tabs, empty ones dropped, in the typed order.
std::vector<std::string> infoFormTagPieces(const std::string& tags)
{
    std::vector<std::string> pieces;
    std::size_t from = 0;
    while (from <= tags.size()) {
        // The minimum turns "not found" into the end of the text, so the last piece is cut like
        // the others and the next start lies past the end, which stops the loop.
        const std::size_t comma = std::min(tags.find(',', from), tags.size());
        std::string piece = ns::stringByTrimmingCharactersInSet(std::string_view(tags).substr(from, comma - from),
                                                                infoFormSpacesAndTabs());
        if (!piece.empty())
            pieces.push_back(std::move(piece));
        // For "a, b c,," the pieces start at 0, 2, 7 and 8; the last two are empty and dropped,
        // which leaves "a" and "b c". A start equal to the size is still valid for substr and
        // gives an empty piece.
        from = comma + 1;
    }
    return pieces;
}

std::string infoFormJoined(const std::vector<std::string>& strings, const std::string& separator)
{
    std::string out;
    // The separator goes before each string but the first, so an empty list gives an empty text
    // and a single entry stands alone.
    for (std::size_t i = 0; i < strings.size(); ++i)
        out += (i ? separator : std::string()) + strings[i];
    return out;
}

ns::ErrorPtr infoFormError(const std::string& message)
{
    return ns::Error::create(VoruzaPublishProjectValidationErrorDomain, VoruzaPublishProjectValidationErrorCodeInvalid,
                             ns::Dictionary::create({{ns::kLocalizedDescriptionKey, message}}));
}

std::shared_ptr<ui::View> infoFormHairline(ui::View& into)
{
    // The line has no frame yet; viewWillLayoutSubviews gives it one through divs_.
    auto line = ui::View::create();
    line->setBackgroundColor(FolivoColor::sdkHairlineColor());
    into.addSubview(line);
    return line;
}

std::shared_ptr<ui::TextField> infoFormField(ui::View& into)
{
    auto field = ui::TextField::create();
    field->setBackgroundColor(ui::Color{0, 0, 0, 0});
    field->setFont(infoFormFont(17));
    field->setTextColor(FolivoColor::sdkTextColor());
    into.addSubview(field);
    return field;
}

std::shared_ptr<ui::ImageView> infoFormIcon(ui::View& into, const char* name)
{
    auto icon = ui::ImageView::create(infoFormImage(name));
    into.addSubview(icon);
    return icon;
}

double infoFormMidY(const ui::Rect& r)
{
    return r.minY() + r.height() / 2;
}

void infoFormCentre(ui::View& v, double y)
{
    // Moves the view vertically alone: a view 20 high centred on 50 gets its top at 40, with its x
    // and size kept.
    ui::Rect f = v.frame();
    f.origin.y = y - f.height() / 2;
    v.setFrame(f);
}

constexpr double kInfoFormFadeDuration = 0.2;
constexpr double kInfoFormDisabledAlpha = 0.3;

} // namespace

// The title and description sets list what is refused, while the tags set is built the other way
// round: letters, digits, comma and space are joined and then inverted, so everything else is
// refused, such as a hyphen or a tab. The sharing helper gets a function instead of the specs
// themselves and so asks for the shared specs when it needs them.
VoruzaPublishProjectInfoViewController::VoruzaPublishProjectInfoViewController()
    : invalidTitleCharacterSet_(
          ns::CharacterSet::characterSetWithCharactersInString(kVoruzaPublishProjectInvalidTitleCharacters)),
      invalidDescriptionCharacterSet_(
          ns::CharacterSet::characterSetWithCharactersInString(kVoruzaPublishProjectInvalidDescriptionCharacters)),
      invalidTagsCharacterSet_(ns::CharacterSet::alphanumericCharacterSet()
                                   .unionWith(ns::CharacterSet::characterSetWithCharactersInString(", "))
                                   .invertedSet()),
      sharing_(VoruzaPublishSharingToggles::create(
          [] { return std::shared_ptr<VoruzaPublishSharingSpecs>(VoruzaPublishProjectSpecs::sharedSpecs()); },
          {"IDS_FOLIVOSDK_PUBLISH_PROJECT_SHARING_CHOOSE_FROM_MULTIPLE_ACCOUNTS_ACTION_TITLE",
           "IDS_FOLIVOSDK_PUBLISH_PROJECT_SHARING_CHOOSE_FROM_MULTIPLE_ACCOUNTS_ACTION_CANCEL"}))
{
}

VoruzaPublishProjectInfoViewController::~VoruzaPublishProjectInfoViewController() = default;

std::shared_ptr<VoruzaPublishProjectInfoViewController> VoruzaPublishProjectInfoViewController::create()
{
    auto form = make<VoruzaPublishProjectInfoViewController>();
    form->setTitle(infoFormText("IDS_FOLIVOSDK_PUBLISH_PROJECT_INFO_TITLE", "Info"));
    // Lets the form control the status bar even when it is presented without covering the full
    // screen, which matters when a zoomed cover hides the bar.
    form->setModalPresentationCapturesStatusBarAppearance(true);
    return form;
}

std::shared_ptr<VoruzaPublishProjectInfoViewController> VoruzaPublishProjectInfoViewController::self()
{
    // Works only once a shared pointer owns the form, so it can't be used in the constructor. The
    // wiring of delegates and actions waits for viewDidLoad for that reason.
    return std::static_pointer_cast<VoruzaPublishProjectInfoViewController>(shared_from_this());
}

void VoruzaPublishRegisterProjectInfoScreen()
{
    VoruzaPublishScreens::registerMaker(
        VoruzaPublishProjectInfoViewControllerClass, [](const VoruzaPublishScreenArguments& arguments) {
            auto form = VoruzaPublishProjectInfoViewController::create();
            // A delegate of another type becomes null in the cast, and the form then runs without
            // a host.
            form->setDelegate(std::dynamic_pointer_cast<VoruzaPublishProjectDelegate>(arguments.delegate));
            return form;
        });
}

// Building.

void VoruzaPublishProjectInfoViewController::viewDidLoad()
{
    GXViewController::viewDidLoad();
    auto specs = VoruzaPublishProjectSpecs::sharedSpecs();
    auto me = self();
    std::weak_ptr<VoruzaPublishProjectInfoViewController> weak = me;
    view()->setBackgroundColor(FolivoColor::sdkBackgroundColor());

    // The order matters. The publish item has to exist before its state is updated, the cards
    // before anything is put in them, and all the judged fields before the first validation, which
    // reads them without null checks.
    buildNavigationItems(*specs, me, weak);
    buildCards();
    buildProjectCard(*specs, me);
    buildDetailsCard(*specs, me);
    buildSharingCard(*specs, me);
    updatePublishButtonEnabled();
    observeKeyboardAndFields(weak);
}

// A close button where the form is the first screen of its navigation, and the publish item, disabled until the
// form is complete.
void VoruzaPublishProjectInfoViewController::buildNavigationItems(
    const VoruzaPublishProjectSpecs& specs, const std::shared_ptr<VoruzaPublishProjectInfoViewController>& me,
    const std::weak_ptr<VoruzaPublishProjectInfoViewController>& weak)
{
    auto* navigation = navigationController();
    // A form pushed onto an existing stack has the back button instead, so it gets no close
    // button.
    if (navigation && !navigation->viewControllers().empty() && navigation->viewControllers().front().get() == this) {
        auto close = GXButton::create();
        close->setTitle(infoFormText("IDS_FOLIVOSDK_PUBLISH_PROJECT_CLOSE", "Close"), ui::ControlStateNormal);
        close->titleLabel()->setFont(infoFormFont(17));
        close->setTitleColor(FolivoColor::sdkTextColor(), ui::ControlStateNormal);
        close->sizeToFit();
        close->addAction(ui::ControlEventTouchUpInside, me, &VoruzaPublishProjectInfoViewController::goClose);
        navigationItem()->setLeftBarButtonItem(GXBarButtonItem::createWithCustomView(close));
    }
    const std::string publishTitle =
        !specs.projectId().isNull() ? infoFormText("IDS_FOLIVOSDK_PUBLISH_PROJECT_EDIT_UPDATE_BUTTON_TITLE", "Update")
                                    : infoFormText("IDS_FOLIVOSDK_PUBLISH_PROJECT_PUBLISH_BUTTON_TITLE", "Publish");
    // The form owns the item and the item owns this callback, so the form is captured weakly; a
    // strong capture would keep both alive for good.
    publishItem_ = GXBarButtonItem::createWithTitle(publishTitle, ui::BarButtonItemStyle::Plain,
                                                    ns::Selector(this, "goPublish", [weak] {
                                                        if (auto form = weak.lock())
                                                            form->goPublish();
                                                    }));
    publishItem_->setAccessibilityLabel(publishTitle);
    // Disabled and dimmed are set together here, since updatePublishButtonEnabled does nothing
    // when the state is already right and would leave an incomplete form's item undimmed.
    publishItem_->setEnabled(false);
    publishItem_->setAlpha(kInfoFormDisabledAlpha);
    navigationItem()->setRightBarButtonItem(publishItem_);
}

// The scroll view and its three cards.
void VoruzaPublishProjectInfoViewController::buildCards()
{
    scrollView_ = ui::ScrollView::create();
    view()->addSubview(scrollView_);
    backgroundView1_ = ui::View::create();
    backgroundView2_ = ui::View::create();
    backgroundView3_ = ui::View::create();
    for (const auto& card : {backgroundView1_, backgroundView2_, backgroundView3_}) {
        card->setBackgroundColor(FolivoColor::sdkContentBackgroundColor());
        if (isPad()) {
            card->layer()->setCornerRadius(3);
            card->setClipsToBounds(true);
        }
        scrollView_->addSubview(card);
    }
}

// First card: thumbnail, title, description.
void VoruzaPublishProjectInfoViewController::buildProjectCard(
    const VoruzaPublishProjectSpecs& specs, const std::shared_ptr<VoruzaPublishProjectInfoViewController>& me)
{
    // The image is kept as a member besides the view, because the layout works out the thumbnail's
    // width from its proportions.
    coverImage_ = specs.coverImageCropped();
    coverImageView_ = GXGalleryTableItemCell::makeCoverView();
    // Zooming is set up only if the gallery cell's factory gave a zoomable view; any other image
    // view just shows the cover.
    if (auto zoomable = std::dynamic_pointer_cast<GXZoomableImageView>(coverImageView_)) {
        zoomable->setZoomable(true);
        zoomable->setZoomDelegate(me);
    }
    coverImageView_->setImageContentMode(ui::ViewContentMode::ScaleAspectFit);
    coverImageView_->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    if (coverImage_)
        coverImageView_->setImage(*coverImage_);
    backgroundView1_->addSubview(coverImageView_);

    titleField_ = infoFormField(*backgroundView1_);
    if (specs.title())
        titleField_->setText(*specs.title());
    titleField_->setPlaceholder(
        infoFormText("IDS_FOLIVOSDK_PUBLISH_PROJECT_NAME_FIELD_PLACEHOLDER", "Name Your Project"));
    titleField_->setAccessibilityLabel(titleField_->placeholder());
    titleField_->setDelegate(me);
    titleField_->setReturnKeyType(ui::ReturnKeyType::Next);
    // The lines are later addressed by position: 0 lies under the title, 1 under the creative
    // fields, 2 under the tags and 3 under the licence. A line added between them shifts the rest,
    // and the layout must follow.
    divs_.push_back(infoFormHairline(*backgroundView1_));

    descriptionView_ = GXTextView::create();
    descriptionView_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    descriptionView_->setFont(infoFormFont(17));
    descriptionView_->setTextColor(FolivoColor::sdkTextColor());
    descriptionView_->setPlaceholder(
        infoFormText("IDS_FOLIVOSDK_PUBLISH_PROJECT_DESCRIPTION_FIELD_PLACEHOLDER", "Project Description"));
    descriptionView_->setAccessibilityLabel(descriptionView_->placeholder());
    descriptionView_->setPlaceholderTextColor(ui::Color{200 / 255.0, 200 / 255.0, 205 / 255.0, 1});
    descriptionView_->setDelegate(me);
    if (specs.projectDescription())
        descriptionView_->setText(*specs.projectDescription());
    backgroundView1_->addSubview(descriptionView_);
}

// Second card: creative fields, tags, licence, adult content.
void VoruzaPublishProjectInfoViewController::buildDetailsCard(
    const VoruzaPublishProjectSpecs& specs, const std::shared_ptr<VoruzaPublishProjectInfoViewController>& me)
{
    fieldsIcon_ = infoFormIcon(*backgroundView2_, "icon_category");
    arrowImage_ = infoFormImage("icon_cell_arrow");
    creativeField_ = infoFormField(*backgroundView2_);
    creativeField_->setPlaceholder(
        infoFormText("IDS_FOLIVOSDK_PUBLISH_PROJECT_CREATIVE_FIELDS_FIELD_PLACEHOLDER", "select a creative field"));
    creativeField_->setAccessibilityLabel(creativeField_->placeholder());
    creativeField_->setDelegate(me);
    // The specs hold the names in lower case once the picker has stored them, so they are
    // capitalised for display: "graphic design" and "film" show as "Graphic Design, Film".
    if (specs.creativeFields() && !specs.creativeFields()->empty())
        creativeField_->setText(ns::capitalizedString(infoFormJoined(*specs.creativeFields(), ", ")));
    creativeFieldsArrow_ = ui::ImageView::create(arrowImage_);
    backgroundView2_->addSubview(creativeFieldsArrow_);
    divs_.push_back(infoFormHairline(*backgroundView2_));

    tagsIcon_ = infoFormIcon(*backgroundView2_, "icon_tag");
    tagsField_ = infoFormField(*backgroundView2_);
    tagsField_->setPlaceholder(
        infoFormText("IDS_FOLIVOSDK_PUBLISH_PROJECT_TAGS_FIELD_PLACEHOLDER", "comma, separated, tags"));
    tagsField_->setAccessibilityLabel(tagsField_->placeholder());
    tagsField_->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    tagsField_->setDelegate(me);
    // Joined with a comma and a space; infoFormTagPieces splits at the comma and trims the space
    // when the form stores the text again.
    if (specs.tags())
        tagsField_->setText(infoFormJoined(*specs.tags(), ", "));
    divs_.push_back(infoFormHairline(*backgroundView2_));

    licenseIcon_ = infoFormIcon(*backgroundView2_, "icon_copyright");
    licenseField_ = infoFormField(*backgroundView2_);
    licenseField_->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    licenseField_->setDelegate(me);
    // The specs hold the licence code, the field shows its readable name. The text is for display
    // and is never read back.
    if (specs.license())
        licenseField_->setText(VoruzaPublishUserFriendlyLicense(*specs.license()));
    licenseArrow_ = ui::ImageView::create(arrowImage_);
    backgroundView2_->addSubview(licenseArrow_);
    divs_.push_back(infoFormHairline(*backgroundView2_));

    matureIcon_ = infoFormIcon(*backgroundView2_, "icon_adult");
    matureContentField_ = infoFormField(*backgroundView2_);
    matureContentField_->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    // This field serves as a caption for the switch, so it takes no touches and can't be edited.
    matureContentField_->setUserInteractionEnabled(false);
    matureContentField_->setDelegate(me);
    matureContentField_->setText(infoFormText("IDS_FOLIVOSDK_PUBLISH_ADULT_CONTENT_CONTAINS_ADULT_CONTENT_BUTTON_TITLE",
                                              "Contains adult content"));
    matureContentField_->setAccessibilityLabel(matureContentField_->text());
    matureContentSwitch_ = ui::Switch::create();
    // From the specs, so an edited mature project stays mature and a form built again keeps the choice.
    matureContentSwitch_->setOn(!specs.matureContent().isNull() && specs.matureContent().boolValue());
    matureContentSwitch_->setOnTintColor(FolivoColor::sdkTintColor());
    backgroundView2_->addSubview(matureContentSwitch_);
}

// Third card: sharing.
void VoruzaPublishProjectInfoViewController::buildSharingCard(
    const VoruzaPublishProjectSpecs& specs, const std::shared_ptr<VoruzaPublishProjectInfoViewController>& me)
{
    shareLabel_ = ui::Label::create();
    shareLabel_->setText(infoFormText("IDS_FOLIVOSDK_PUBLISH_PROJECT_SHARE_ON_LABEL", "ALSO SHARE ON:"));
    shareLabel_->setFont(infoFormFont(13));
    shareLabel_->setTextColor(FolivoColor::sdkTextColor());
    shareLabel_->sizeToFit();
    backgroundView3_->addSubview(shareLabel_);
    // The helper is attached before the buttons exist and learns of them at the end, once it is
    // known whether there is a second one.
    sharing_->attach(me, me);
    twitterButton_ = VoruzaPublishSharingToggles::makeButton(*backgroundView3_, "Twitter", "icon_share_twitter_off",
                                                             "icon_share_twitter_on", specs.isSharingOnTwitter());
    twitterButton_->addAction(ui::ControlEventTouchUpInside, me,
                              &VoruzaPublishProjectInfoViewController::toggleTwitterSharing);
    // Without a Facebook app id there is no Facebook button. The pointer stays null, which the
    // layout checks for before placing it.
    if (!VoruzaPublish::sharedInstance().facebookAppId().empty()) {
        facebookButton_ =
            VoruzaPublishSharingToggles::makeButton(*backgroundView3_, "Facebook", "icon_share_facebook_off",
                                                    "icon_share_facebook_on", specs.isSharingOnFacebook());
        facebookButton_->addAction(ui::ControlEventTouchUpInside, me,
                                   &VoruzaPublishProjectInfoViewController::toggleFacebookSharing);
    }
    sharing_->setButtons(twitterButton_, facebookButton_);
}

// The keyboard moves the form; each edit of a field may enable the publish item.
void VoruzaPublishProjectInfoViewController::observeKeyboardAndFields(
    const std::weak_ptr<VoruzaPublishProjectInfoViewController>& weak)
{
    // The notification center holds these callbacks, so they take the form weakly and do nothing
    // once it is gone.
    auto& center = ns::NotificationCenter::defaultCenter();
    const auto keyboard = [weak](const ns::Notification& notification) {
        if (auto form = weak.lock())
            form->keyboardWillShowOrHide(notification);
    };
    keyboardShowObserver_ = center.addObserver(ui::KeyboardWillShowNotification, nullptr, keyboard);
    keyboardHideObserver_ = center.addObserver(ui::KeyboardWillHideNotification, nullptr, keyboard);
    // With no sender given, a change in a text field of another screen arrives here too and merely
    // repeats the check. The description is a text view and does not send this notification;
    // textViewDidChange covers it.
    textFieldChangeObserver_ =
        center.addObserver(ui::TextFieldTextDidChangeNotification, nullptr, [weak](const ns::Notification&) {
            if (auto form = weak.lock())
                form->updatePublishButtonEnabled();
        });
}

void VoruzaPublishProjectInfoViewController::viewDidAppear(bool animated)
{
    GXViewController::viewDidAppear(animated);
    // The bar shows the item by now: it takes the look of the item's state.
    publishItem_->setAlpha(publishItem_->isEnabled() ? 1.0 : kInfoFormDisabledAlpha);
    // The first empty one of title, description and tags gets the focus. The creative field is
    // passed over: giving it the focus would open its picker, by way of
    // textFieldShouldBeginEditing.
    if (titleField_->text().empty())
        (void)titleField_->becomeFirstResponder(); // an editable field always takes the focus
    else if (descriptionView_->text().empty())
        (void)descriptionView_->becomeFirstResponder(); // as the title
    else if (tagsField_->text().empty())
        (void)tagsField_->becomeFirstResponder(); // as the title
}

void VoruzaPublishProjectInfoViewController::viewWillDisappear(bool animated)
{
    GXViewController::viewWillDisappear(animated);
    // This also runs when a picker is pushed over the form, so the typed text reaches the specs
    // before the picker is used.
    storeProjectSpecs();
}

// Typing.

bool VoruzaPublishProjectInfoViewController::textFieldShouldChangeCharactersInRange(ui::TextField& field,
                                                                                    cg::TextRange range,
                                                                                    const std::string& replacement)
{
    // The length is that of the text as it would be after the change, in UTF-16 units, while the
    // refused characters are looked for in the new piece alone. A paste that breaks either rule is
    // refused as a whole, not cut to fit.
    if (&field == titleField_.get())
        return ns::utf16Length(infoFormReplaced(field.text(), range, replacement)) <=
                   kVoruzaPublishProjectTitleMaxCharacters &&
               !invalidTitleCharacterSet_.intersectsString(replacement);
    if (&field == tagsField_.get())
        return ns::utf16Length(infoFormReplaced(field.text(), range, replacement)) <=
                   kVoruzaPublishProjectTagsMaxCharacters &&
               !invalidTagsCharacterSet_.intersectsString(replacement);
    // The other fields have no limit here: two of them open pickers and the mature caption takes
    // no touches.
    return true;
}

bool VoruzaPublishProjectInfoViewController::textViewShouldChangeTextInRange(ui::TextView& view, cg::TextRange range,
                                                                             const std::string& replacement)
{
    if (&view != descriptionView_.get())
        return true;
    return ns::utf16Length(infoFormReplaced(view.text(), range, replacement)) <=
               kVoruzaPublishProjectDescriptionMaxCharacters &&
           !invalidDescriptionCharacterSet_.intersectsString(replacement);
}

bool VoruzaPublishProjectInfoViewController::textFieldShouldBeginEditing(ui::TextField& field)
{
    // The creative and licence fields act as buttons. Refusing the edit keeps the keyboard away
    // while the picker opens, so their texts change only through the picker callbacks.
    if (&field == creativeField_.get()) {
        goChooseCreativeFields();
        return false;
    }
    if (&field == licenseField_.get()) {
        goChooseLicense();
        return false;
    }
    return true;
}

bool VoruzaPublishProjectInfoViewController::textFieldShouldReturn(ui::TextField& field)
{
    // Return in the title moves on to the description, and in the tags it closes the keyboard.
    if (&field == titleField_.get())
        (void)descriptionView_->becomeFirstResponder(); // an editable view always takes the focus
    else if (&field == tagsField_.get())
        (void)view()->endEditing(true); // forced, so nothing refuses
    return true;
}

void VoruzaPublishProjectInfoViewController::textViewDidChange(ui::TextView&)
{
    updatePublishButtonEnabled();
}

// Validation and storing.

bool VoruzaPublishProjectInfoViewController::validateField(const ui::TextField* field, const std::string& s,
                                                           bool submitting, ns::ErrorPtr* error) const
{
    // The caller may pass no error pointer when it wants just the verdict; no error object is made
    // then.
    const auto refuse = [error](const std::string& message) {
        if (error)
            *error = infoFormError(message);
        return false;
    };
    const bool tags = field == tagsField_.get();
    if (s.empty()) {
        // The field pointer selects the message. The description arrives as null, matches none of
        // these fields and falls through to the last message.
        if (field == titleField_.get())
            return refuse(infoFormText("IDS_FOLIVOSDK_PUBLISH_PROJECT_VALIDATE_TITLE_FAILED_PROMPT_MESSAGE",
                                       "Please enter a title for your project."));
        if (field == creativeField_.get())
            return refuse(infoFormText("IDS_FOLIVOSDK_PUBLISH_PROJECT_VALIDATE_CREATIVE_FIELDS_FAILED_PROMPT_MESSAGE",
                                       "Please enter creative fields for your project."));
        if (tags)
            return refuse(infoFormText("IDS_FOLIVOSDK_PUBLISH_PROJECT_VALIDATE_TAGS_FAILED_PROMPT_MESSAGE",
                                       "Please enter tags for your project."));
        return refuse(infoFormText("IDS_FOLIVOSDK_PUBLISH_PROJECT_VALIDATE_DESCRIPTION_FAILED_PROMPT_MESSAGE",
                                   "Please enter a description for your project."));
    }
    // For all but the tags, any text that isn't empty will do.
    if (!tags)
        return true;
    const ns::CharacterSet commaOrSpace =
        infoFormSpacesAndTabs().unionWith(ns::CharacterSet::characterSetWithCharactersInString(","));
    // A text such as " , ," is not empty but holds no tag, so it is refused like an empty one.
    if (ns::stringByTrimmingCharactersInSet(s, commaOrSpace).empty())
        return refuse(infoFormText("IDS_FOLIVOSDK_PUBLISH_PROJECT_VALIDATE_TAGS_FAILED_PROMPT_MESSAGE",
                                   "Please enter tags for your project."));
    if (submitting) {
        const ns::CharacterSet digits = ns::CharacterSet::decimalDigitCharacterSet();
        for (const std::string& piece : infoFormTagPieces(s))
            if (ns::stringByTrimmingCharactersInSet(piece, digits).empty())
                return refuse(
                    infoFormText("IDS_FOLIVOSDK_PUBLISH_PROJECT_VALIDATE_TAGS_ALL_NUMERIC_FAILED_PROMPT_MESSAGE",
                                 "You may not choose only numbers as tags."));
    }
    return true;
}

bool VoruzaPublishProjectInfoViewController::validateProjectIsSubmitting(bool submitting)
{
    // The description is a text view: it is judged under no text field.
    struct Judged {
        ui::TextField* field;
        bool description;
    };
    // Judged from the top of the form down, and the first failure ends it, so the user gets one
    // alert at a time.
    const Judged order[] = {
        {titleField_.get(), false}, {nullptr, true}, {creativeField_.get(), false}, {tagsField_.get(), false}};
    for (const Judged& judged : order) {
        std::string s = judged.description ? descriptionView_->text() : judged.field->text();
        if (submitting) {
            // Trimming changes what is on the screen, so it is kept for submitting; done while
            // typing, it would take away a space as soon as it was entered. A title of three
            // spaces therefore passes the silent check and is refused here as empty.
            s = ns::stringByTrimmingCharactersInSet(s, ns::CharacterSet::whitespaceAndNewlineCharacterSet());
            if (judged.description)
                descriptionView_->setText(s);
            else
                judged.field->setText(s);
        }
        ns::ErrorPtr error;
        // The silent check passes no error pointer, as it has no alert to show.
        if (validateField(judged.field, s, submitting, submitting ? &error : nullptr))
            continue;
        if (submitting) {
            presentValidationAlert(error);
            // The creative-fields line opens its picker beneath the alert.
            if (judged.description)
                (void)descriptionView_->becomeFirstResponder(); // an editable view always takes the focus
            else if (judged.field == creativeField_.get())
                goChooseCreativeFields();
            else
                (void)judged.field->becomeFirstResponder(); // as the description
        }
        return false;
    }
    return true;
}

void VoruzaPublishProjectInfoViewController::presentValidationAlert(const ns::ErrorPtr& error)
{
    auto alert = GXAlertUtilities::okButtonAlertControllerWithTitle(
        infoFormText("IDS_FOLIVOSDK_PUBLISH_PROJECT_VALIDATE_FAILED_PROMPT_TITLE", "Error"),
        error ? error->localizedDescription() : std::string(), ui::AlertControllerStyle::Alert);
    presentViewController(alert, true);
}

void VoruzaPublishProjectInfoViewController::updatePublishButtonEnabled()
{
    // There is no item before the view has loaded.
    if (!publishItem_)
        return;
    const bool enabled = validateProjectIsSubmitting(false);
    // Runs on each keystroke, so an unchanged state must stop here, or the fade would start again
    // every time.
    if (enabled == publishItem_->isEnabled())
        return;
    const double from = publishItem_->alpha();
    publishItem_->setEnabled(enabled);
    // The bar shows the changed item anew; the fade runs on what it shows now.
    if (auto* navigation = navigationController())
        if (auto bar = navigation->navigationBar())
            bar->layoutIfNeeded();
    // The old look is put back on the freshly shown item, which gives the fade its starting point:
    // 0.3 to 1 when the form becomes complete, 1 to 0.3 when it stops being so.
    publishItem_->setAlpha(from);
    // The animation holds the item itself and not the form, so it needs nothing from the form
    // while it runs.
    auto item = publishItem_;
    ui::View::animateWithDuration(kInfoFormFadeDuration,
                                  [item, enabled] { item->setAlpha(enabled ? 1.0 : kInfoFormDisabledAlpha); });
}

void VoruzaPublishProjectInfoViewController::storeProjectSpecs()
{
    // If the view never loaded there are no fields to read, and the specs stay as they are.
    if (!titleField_)
        return;
    auto specs = VoruzaPublishProjectSpecs::sharedSpecs();
    specs->setTitle(titleField_->text());
    specs->setProjectDescription(descriptionView_->text());
    specs->setMatureContent(ns::Value(matureContentSwitch_->isOn()));
    // Creative fields and licence are missing from this list because their pickers have already
    // written them. Tags are stored as trimmed pieces, so "a, b ,," becomes "a" and "b"; a tag
    // typed twice stays twice.
    specs->setTags(infoFormTagPieces(tagsField_->text()));
}

// Leaving.

void VoruzaPublishProjectInfoViewController::goPublish()
{
    // A refusal has already shown its alert and moved the focus, so there is nothing more to do
    // here.
    if (!validateProjectIsSubmitting(true))
        return;
    (void)view()->endEditing(true); // forced, so nothing refuses
    // The publish call below is given no project data, so the texts must be in the shared specs
    // before it runs. The host hears of the closing next, before anything is dismissed.
    storeProjectSpecs();
    if (auto host = delegate())
        host->projectPublishWillClose();
    VoruzaPublish::sharedInstance().setPublishDidReachUploadBeforeDismissal(true);
    // The presenter belongs to the outermost container, not to this form inside its navigation
    // controller, so the walk goes up first.
    ui::ViewController* top = this;
    while (top->parentViewController())
        top = top->parentViewController();
    // The form lives until the publish is under way; the host is read through it then.
    auto me = self();
    std::weak_ptr<VoruzaPublishProjectInfoViewController> weak = me;
    auto* presenter = top->presentingViewController();
    // An owning pointer is taken now, since the raw one may no longer be valid when the dismissal
    // has ended and the publishing needs a screen to present on.
    std::shared_ptr<ui::ViewController> presenterAtDismissal =
        presenter ? std::dynamic_pointer_cast<ui::ViewController>(presenter->shared_from_this()) : nullptr;
    // Runs after the dismissal: the publishing is started first and the host is told of the
    // closing after that. Capturing the form strongly keeps its delegate reachable although the
    // form has left the screen.
    auto published = [me, weak, presenterAtDismissal] {
        VoruzaPublish::sharedInstance().publishProjectWithPresentingViewController(presenterAtDismissal,
                                                                                   me->delegate());
        if (auto form = weak.lock())
            if (auto host = form->delegate())
                host->projectPublishDidClose();
    };
    // A form that nobody presented has nothing to dismiss, so the publishing starts at once with a
    // null presenter.
    if (presenter)
        presenter->dismissViewControllerAnimated(true, published);
    else
        published();
}

void VoruzaPublishProjectInfoViewController::goClose()
{
    (void)view()->endEditing(true); // forced, so nothing refuses
    // The form does not dismiss itself: whoever set the block decides what closing means. Without
    // a block just the keyboard goes.
    if (dismissBlock_)
        dismissBlock_();
}

// Pickers.

void VoruzaPublishProjectInfoViewController::goChooseCreativeFields()
{
    // Pickers are pushed, so without a navigation controller the tap has no effect.
    auto* navigation = navigationController();
    if (!navigation)
        return;
    auto picker = VoruzaPublishProjectCreativeFieldViewController::create();
    picker->setDelegate(self());
    // The stored names are in lower case, which is the form the picker compares with. Its maximum
    // is not set here and stays at the picker's default of 3.
    picker->setSelectedCreativeFieldParamNames(VoruzaPublishProjectSpecs::sharedSpecs()->creativeFields());
    navigation->pushViewController(picker, true);
}

void VoruzaPublishProjectInfoViewController::creativeFieldsChosen(const VoruzaPublishCreativeFieldRows& fields)
{
    auto specs = VoruzaPublishProjectSpecs::sharedSpecs();
    // Two lists from the same rows: the titles as written for the field, and lower case for the
    // specs, where the picker finds its marks again. "Graphic Design" shows as such and is stored
    // as "graphic design".
    std::vector<std::string> names, lower;
    for (const auto& row : fields)
        if (row) {
            names.push_back(row->valueString);
            lower.push_back(ns::lowercaseString(row->valueString));
        }
    if (names.empty()) {
        // An empty choice is stored as no value, not as an empty list, and the emptied field makes
        // the validation fail again.
        specs->setCreativeFields(std::nullopt);
        creativeField_->setText(std::string());
    } else {
        creativeField_->setText(infoFormJoined(names, ", "));
        specs->setCreativeFields(std::move(lower));
    }
    // Setting a text from code sends no change notification, so the publish item has to be updated
    // by hand.
    updatePublishButtonEnabled();
}

void VoruzaPublishProjectInfoViewController::goChooseLicense()
{
    auto* navigation = navigationController();
    if (!navigation)
        return;
    auto picker = VoruzaPublishLicenseViewController::create();
    picker->setDelegate(self());
    picker->setChosenLicense(VoruzaPublishProjectSpecs::sharedSpecs()->license());
    navigation->pushViewController(picker, true);
}

void VoruzaPublishProjectInfoViewController::licenseChosen(const std::string& code)
{
    licenseField_->setText(VoruzaPublishUserFriendlyLicense(code));
    // The code is what the specs keep; the field has just the readable name. The publish item
    // needs no update, as the licence is not part of the validation.
    VoruzaPublishProjectSpecs::sharedSpecs()->setLicense(code);
}

// Sharing.

void VoruzaPublishProjectInfoViewController::toggleTwitterSharing(ui::Button& button)
{
    // The helper does the work for both services; the account type tells it which one the button
    // stands for.
    sharing_->toggle(button, VoruzaPublishAccountTypeIdentifierTwitter);
}

void VoruzaPublishProjectInfoViewController::toggleFacebookSharing(ui::Button& button)
{
    sharing_->toggle(button, VoruzaPublishAccountTypeIdentifierFacebook);
}

void VoruzaPublishProjectInfoViewController::askUserToChooseFromMultipleAccounts(
    const std::vector<ui::AccountPtr>& accounts, const std::string& accountTypeIdentifier, AccountChoice completion)
{
    sharing_->askUserToChooseFromMultipleAccounts(accounts, accountTypeIdentifier, std::move(completion));
}

void VoruzaPublishProjectInfoViewController::popoverPresentationControllerWillRepositionPopoverToRect(
    ui::PopoverPresentationController&, ui::Rect& rect, std::shared_ptr<ui::View>& in)
{
    // Both arguments are passed on by reference, so the helper can change the rectangle and the
    // view the popover points at.
    sharing_->repositionPopover(rect, in);
}

// Keyboard and zoom.

void VoruzaPublishProjectInfoViewController::keyboardWillShowOrHide(const ns::Notification& notification)
{
    // A notification without user info counts as a keyboard of no size, which gives an inset of 0.
    const ui::Rect end =
        notification.userInfo ? ui::keyboardFrame(*notification.userInfo, ui::KeyboardFrameEndUserInfoKey) : ui::Rect{};
    double height = end.height();
    // Before 8.0 the keyboard's frame is given in portrait coordinates whatever the orientation.
    // In landscape a frame 162 wide and 480 high means a keyboard 162 high, so the width is the
    // value to use.
    if (!ns::Device::isOperatingSystemAtLeastVersion("8.0") && isLandscape(*view()))
        height = end.width();
    ui::EdgeInsets inset = scrollView_->contentInset();
    // When the keyboard hides, its end frame still has its full height, just off the screen, so
    // the notification's name decides and not the frame.
    inset.bottom = notification.name == ui::KeyboardWillHideNotification ? 0 : height;
    scrollView_->setContentInset(inset);
    ui::EdgeInsets indicators = scrollView_->scrollIndicatorInsets();
    indicators.bottom = inset.bottom;
    scrollView_->setScrollIndicatorInsets(indicators);
}

void VoruzaPublishProjectInfoViewController::zoomableImageViewWillBeginZooming(GXImageView&)
{
    (void)view()->endEditing(true); // forced, so nothing refuses
    // The flag is set before the update request, because the system asks for the status bar's
    // state in answer to it.
    shouldHideStatusBar_ = true;
    setNeedsStatusBarAppearanceUpdate();
}

void VoruzaPublishProjectInfoViewController::zoomableImageViewWillHideZoomedImage(GXImageView&)
{
    shouldHideStatusBar_ = false;
    setNeedsStatusBarAppearanceUpdate();
}

// Layout.

void VoruzaPublishProjectInfoViewController::viewWillLayoutSubviews()
{
    GXViewController::viewWillLayoutSubviews();
    // A layout pass can come before the form is built, and none of the views exist then.
    if (!scrollView_)
        return;
    const ui::Rect bounds = view()->bounds();
    const bool pad = isPad();
    // On a pad the cards are a column 525 wide in the middle. For a view 768 wide the left edge is
    // 121.5, rounded down to 121 so that the cards start on a whole point.
    const double W = pad ? 525 : bounds.width();
    const double X = pad ? std::floor((bounds.width() - 525) / 2) : 0;
    const double T = pad ? 19 : 14;
    // One physical pixel in points, 0.5 on a screen of scale 2, which keeps the dividing lines as
    // thin as the screen allows.
    const double pixel = 1 / ui::Screen::mainScreen()->scale();
    scrollView_->setFrame(bounds);

    // First card.
    double ratio = 1;
    // Without a cover, or with one of no height, the thumbnail is square, which also avoids a
    // division by zero. A cover of 1200 by 800 has a ratio of 1.5 and a thumbnail 52 wide, from
    // 52.5 rounded down.
    if (coverImage_ && coverImage_->height() > 0)
        ratio = double(coverImage_->width()) / double(coverImage_->height());
    coverImageView_->setFrame({15, 6, std::floor(35 * ratio), 35});
    const ui::Rect thumb = coverImageView_->frame();
    // The title takes what is left of the row. With a thumbnail 52 wide it starts at 79 and is 226
    // wide on a 320 screen; a very wide cover would make the width negative, so it stops at 0.
    titleField_->setFrame(
        {thumb.maxX() + 12, thumb.minY() + 1, std::max(0.0, W - 15 - (thumb.maxX() + 12)), thumb.height()});
    divs_[0]->setFrame({15, titleField_->frame().maxY() + 6, W - 15, pixel});
    // The description gets less room in a low view: 40 at a height of 480, 64 from 568 on.
    descriptionView_->setFrame({11, divs_[0]->frame().maxY() + 2, W - 22, bounds.height() < 568 ? 40.0 : 64.0});
    backgroundView1_->setFrame({X, T, W, descriptionView_->frame().maxY() + 6});

    // Second card.
    const double L = 15 + fieldsIcon_->image().size().width + 7;
    const double arrowWidth = arrowImage_.size().width;
    // Leaves 15 on both sides of the arrow. With W 320, an arrow 8 wide and L 42 the field is 240
    // wide and ends at 282, and the arrow stands from 297 to 305.
    const double fieldWidth = W - arrowWidth - 30 - L;
    const auto placeIcon = [](ui::ImageView& icon, double y) {
        const ui::Size size = icon.image().size();
        icon.setFrame({15, y, size.width, size.height});
    };
    const auto placeChevron = [&](ui::ImageView& chevron, const ui::Rect& field) {
        const ui::Size size = chevron.image().size();
        chevron.setFrame({W - 15 - size.width, infoFormMidY(field) - size.height / 2, size.width, size.height});
    };

    placeIcon(*fieldsIcon_, 10);
    // In these rows the icon is placed first, as the field takes its top from it, and is centred
    // on the field afterwards. This field takes its height from the tag icon, so the first two
    // rows are equally high.
    creativeField_->setFrame({L, fieldsIcon_->frame().minY(), fieldWidth, tagsIcon_->image().size().height + 8});
    infoFormCentre(*fieldsIcon_, infoFormMidY(creativeField_->frame()) + 2);
    placeChevron(*creativeFieldsArrow_, creativeField_->frame());
    // Each row starts from the line above it, so the frames have to be set from top to bottom.
    divs_[1]->setFrame({15, creativeField_->frame().maxY() + 10, W - 15, pixel});

    placeIcon(*tagsIcon_, divs_[1]->frame().maxY() + 10);
    tagsField_->setFrame({L, tagsIcon_->frame().minY(), fieldWidth, tagsIcon_->image().size().height + 8});
    infoFormCentre(*tagsIcon_, infoFormMidY(tagsField_->frame()) + 2);
    divs_[2]->setFrame({15, tagsField_->frame().maxY() + 10, W - 15, pixel});

    placeIcon(*licenseIcon_, divs_[2]->frame().maxY() + 10);
    licenseField_->setFrame({L, licenseIcon_->frame().minY(), fieldWidth, licenseIcon_->image().size().height + 8});
    infoFormCentre(*licenseIcon_, infoFormMidY(licenseField_->frame()));
    placeChevron(*licenseArrow_, licenseField_->frame());
    divs_[3]->setFrame({15, licenseField_->frame().maxY() + 10, W - 15, pixel});

    placeIcon(*matureIcon_, divs_[3]->frame().maxY() + 10);
    // Keeps 80 free for the switch and 15 on either side of it. The height comes from the tags
    // field, which must have its frame by now.
    matureContentField_->setFrame({L, matureIcon_->frame().minY(), W - 80 - 30 - L, tagsField_->frame().height()});
    const ui::Rect label = matureContentField_->frame();
    infoFormCentre(*matureIcon_, infoFormMidY(label));
    matureContentSwitch_->setFrame({W - 15 - 80, label.minY(), 80, label.height()});
    // A switch may keep its own size whatever it is given, so the frame is read back and the
    // switch aligned by its real size. One 51 wide ends up at 254 on a 320 screen, 15 from the
    // edge.
    const ui::Rect switchFrame = matureContentSwitch_->frame();
    matureContentSwitch_->setFrame({W - 15 - switchFrame.width(), infoFormMidY(label) - switchFrame.height() / 2,
                                    switchFrame.width(), switchFrame.height()});
    // The height is rounded up to a whole point, so the last row is not cut off on a pad, where
    // the cards clip their content.
    backgroundView2_->setFrame({X, backgroundView1_->frame().maxY() + 17, W, std::ceil(label.maxY() + 10)});

    // Third card.
    backgroundView3_->setFrame({X, backgroundView2_->frame().maxY() + 17, W, 42});
    const ui::Size labelSize = shareLabel_->frame().size;
    // The third card is 42 high, so 21 is its middle; the buttons, 30 high with 6 above and below,
    // have the same centre.
    shareLabel_->setFrame({15, 21 - labelSize.height / 2, labelSize.width, labelSize.height});
    twitterButton_->setFrame({shareLabel_->frame().maxX() + 10, 6, 30, 30});
    if (facebookButton_)
        facebookButton_->setFrame({twitterButton_->frame().maxX() + 12, 6, 30, 30});
    // The content is as wide as the view, so the form scrolls vertically only, and the margin
    // below the last card equals the one above the first.
    scrollView_->setContentSize({bounds.width(), backgroundView3_->frame().maxY() + T});
}
