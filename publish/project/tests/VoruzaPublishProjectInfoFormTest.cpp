// The project info form: typing, validation in order with its alerts, the publish item's fade, what it stores
// and shows, publishing through the project chain at the loopback server, and the layout on a pad and a phone.
#include "ProjectInfoFixture.h"

#include "platform/ca/Animation.h"
#include "platform/ca/Layer.h"
#include "platform/ui/containers/ActionSheet.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/testing/AccountStoreDouble.h"
#include "publish/VoruzaPublishAccountStore.h"
#include "publish/kit/GXGalleryTableItemCell.h"
#include "publish/testing/PublishDoubles.h"

#include <set>
#include <sstream>

using info_testing::ProjectInfoTest;

namespace {

std::string infoFormTestRepeated(const std::string& s, std::size_t n)
{
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

// The multipart parts of a request as "name|file|type|value", the order kept.
std::vector<std::string> infoFormTestParts(const publish_testing::PortfolioServer::Request& request,
                                           const std::string& folder)
{
    std::vector<std::string> out;
    std::stringstream in(publish_testing::partsByPython(publish_testing::sentType(request), request.body, folder));
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

TEST_F(ProjectInfoTest, TypingIsRefusedPastEachLimitAndWithAnyRefusedCharacterWhole)
{
    auto form = openForm(request());
    ASSERT_TRUE(form);
    ui::TextField& title = *form->titleField();
    ui::TextField& tags = *form->tagsField();
    ui::TextView& description = *form->descriptionView();
    // The text view takes seconds to set a text of 65534 units, so the description's limit is asked of the form
    // (the view's delegate) over one such text; typing into it is shown by the short rows.
    const std::string longDescription(65534, 'd');
    description.setText(longDescription);
    const auto descriptionTakes = [&](const std::string& typed) {
        return form->textViewShouldChangeTextInRange(description, {65534, 0}, typed);
    };
    const std::string pair = "\U0001F58C"; // two UTF-16 units
    struct Row {
        const char* name;
        std::function<bool()> typing;
        bool accepted;
    } rows[] = {
        {"title to 55", [&] { return type(title, std::string(54, 'a'), "b"); }, true},
        {"title 56th", [&] { return type(title, std::string(55, 'a'), "b"); }, false},
        {"title pair to 56", [&] { return type(title, std::string(54, 'a'), pair); }, false},
        {"title paste past 55, a part would fit", [&] { return type(title, std::string(50, 'a'), "bcdefg"); }, false},
        {"title <", [&] { return type(title, "a", "<"); }, false},
        {"title pasted word with >", [&] { return type(title, "My ", "ab>cd"); }, false},
        {"description to 65535", [&] { return descriptionTakes("e"); }, true},
        {"description paste to 65536", [&] { return descriptionTakes("ef"); }, false},
        {"description pair to 65536", [&] { return descriptionTakes(pair); }, false},
        {"description pasted with <", [&] { return type(description, "", "a<b"); }, false},
        {"tags to 100000", [&] { return type(tags, std::string(99999, 't'), "u"); }, true},
        {"tags paste past 100000", [&] { return type(tags, std::string(99990, 't'), std::string(11, 'u')); }, false},
        {"tags of scripts, marks, digits, commas and spaces",
         [&] {
             return type(tags, "",
                         "\u03b6\u03c9\u03b3\u03c1\u03b1\u03c6\u03b9\u03ba\u03ae, \u66f8\u9053, cafe\u0301, 2015");
         },
         true},
        {"tags #", [&] { return type(tags, "art", "#"); }, false},
        {"tags -", [&] { return type(tags, "art", "-"); }, false},
        {"tags _", [&] { return type(tags, "art", "_"); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.typing(), row.accepted);
    }
}

// The four fields are judged in order; the first that fails is the one alert, and takes the focus. The fields
// stay as trimmed.
TEST_F(ProjectInfoTest, PublishJudgesTitleDescriptionFieldsAndTagsInOrderAndAlertsTheFirstThatFails)
{
    struct Row {
        const char* name;
        const char* title;
        const char* description;
        const char* tags;
        bool enabled;
        const char* alert; // "" : the publish goes on
        bool tagsFocused;
    } rows[] = {
        {"title of spaces", "   ", "d", "art", true, "Please enter a title for your project.", false},
        {"no description", "T", "", "art", false, nullptr, false},
        {"description of line breaks", "T", "\n\n", "art", true, "Please enter a description for your project.", false},
        {"tags of commas and spaces", "T", "d", ",, ,", false, nullptr, false},
        {"a tag of digits", "T", "d", "2015, art", true, "You may not choose only numbers as tags.", true},
        {"digits in a word", "T", "d", "2015art", true, "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clearFacade();
        host->calls.clear();
        auto form = openForm(request());
        ASSERT_TRUE(form);
        fill(*form, row.title, row.description, {"Drawing"}, row.tags);
        EXPECT_EQ(form->publishItem()->isEnabled(), row.enabled);
        if (!row.enabled)
            continue;
        form->goPublish();
        if (*row.alert) {
            auto shown = alert();
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->title(), "Error");
            EXPECT_EQ(shown->message(), row.alert);
            picture(std::string("project_info_alert_") + row.name);
            EXPECT_TRUE(host->calls.empty()) << "nothing dismissed";
            EXPECT_EQ(form->tagsField()->isFirstResponder(), row.tagsFocused);
            if (std::string(row.name) == "title of spaces") {
                EXPECT_EQ(form->titleField()->text(), "") << "trimmed to nothing";
                EXPECT_TRUE(form->titleField()->isFirstResponder());
            }
            shown->dismissViewControllerAnimated(false);
            scope.advance(0.5);
            continue;
        }
        EXPECT_FALSE(alert());
        ASSERT_TRUE(untilOnTheClock([&] { return host->calls.size() >= 2; }));
        EXPECT_EQ(host->calls[0], "projectPublishWillClose");
        // The publish runs to its end here: left going, its end resets the shared specs, and with them the next
        // test's project folder, while that test moves the clock on.
        ASSERT_TRUE(untilOnTheClock([&] { return host->calls.back() == "projectPublishDidComplete"; }))
            << ::testing::PrintToString(host->calls);
    }
}

// Without creative fields Publish alerts and pushes the picker beneath the alert.
TEST_F(ProjectInfoTest, MissingCreativeFieldsAlertAndPushThePickerBeneathTheAlert)
{
    auto form = openForm(request());
    ASSERT_TRUE(form);
    fill(*form, "Harbour", "Boats", {}, "ink");
    EXPECT_FALSE(form->publishItem()->isEnabled());
    form->goPublish();
    auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->message(), "Please enter creative fields for your project.");
    scope.advance(1);
    EXPECT_TRUE(top<VoruzaPublishProjectCreativeFieldViewController>()) << "the stack's top is the picker";
    ASSERT_TRUE(shown->alertView() && shown->alertView()->alertWindow());
    EXPECT_GT(shown->alertView()->alertWindow()->windowLevel(), window->windowLevel())
        << "the alert's window is above the stack";
    picture("project_info_alert_creative_fields");
}

// The item follows the form's validity and fades to 0.3 over 0.2 s when disabled, back to 1.0 when enabled.
TEST_F(ProjectInfoTest, ThePublishItemFadesToAThirdWhenDisabledAndBack)
{
    auto form = openForm(request());
    ASSERT_TRUE(form);
    scope.advance(1);
    auto item = form->publishItem();
    ASSERT_TRUE(item->view());
    EXPECT_FALSE(item->isEnabled());
    EXPECT_NEAR(item->view()->alpha(), 0.3, 1e-9);
    fill(*form, "Harbour", "Boats", {"Drawing"}, "ink");
    EXPECT_TRUE(item->isEnabled());
    auto fade = item->view()->layer()->animationForKey("opacity");
    ASSERT_TRUE(fade);
    EXPECT_NEAR(fade->duration(), 0.2, 1e-9);
    EXPECT_NEAR(item->view()->alpha(), 1.0, 1e-9);
    scope.advance(0.5);
    form->tagsField()->setText("");
    form->tagsField()->insertText(" ");
    EXPECT_FALSE(item->isEnabled());
    fade = item->view()->layer()->animationForKey("opacity");
    ASSERT_TRUE(fade);
    EXPECT_NEAR(fade->duration(), 0.2, 1e-9);
    EXPECT_NEAR(item->view()->alpha(), 0.3, 1e-9);
}

// What the form shows from the specs and writes back: tags trimmed in order, fields capitalised and then as the
// network names them, Update for a project id, Close only at the root, and the adult-content switch from the
// specs, also in a form built again after Back.
TEST_F(ProjectInfoTest, TheFormShowsTheSpecsAndStoresTheFieldsWhenItLeaves)
{
    auto specs = request();
    specs->setCreativeFields(std::vector<std::string>{"graphic design", "illustration"});
    specs->setLicense(std::string("by-nd"));
    auto form = openForm(specs);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->creativeField()->text(), "Graphic Design, Illustration");
    EXPECT_EQ(form->licenseField()->text(), "Attribution-No Derivatives");
    EXPECT_TRUE(form->navigationItem()->leftBarButtonItem()) << "a root form has Close";
    EXPECT_EQ(form->publishItem()->title(), std::optional<std::string>("Publish"));
    EXPECT_FALSE(form->matureContentSwitch()->isOn());

    form->tagsField()->setText(" art,, design ,art");
    form->creativeFieldsChosen({GXSearchParameterTableItem::itemWithValue("UI/UX", ns::Value(67)),
                                GXSearchParameterTableItem::itemWithValue("3D Art", ns::Value(1))});
    EXPECT_EQ(form->creativeField()->text(), "UI/UX, 3D Art");
    form->storeProjectSpecs();
    auto shared = VoruzaPublishProjectSpecs::sharedSpecs();
    EXPECT_EQ(shared->tags(), (std::optional<std::vector<std::string>>{{"art", "design", "art"}}));
    EXPECT_EQ(shared->creativeFields(), (std::optional<std::vector<std::string>>{{"ui/ux", "3d art"}}));
    form->creativeFieldsChosen({});
    EXPECT_FALSE(shared->creativeFields());
    EXPECT_EQ(form->creativeField()->text(), "");

    // A project id reads Update; a pushed form (after the module list's Next) has Back and no Close, and a mature
    // project's switch starts on, also when the form is built again after Back.
    clearFacade();
    specs = request();
    specs->setProjectId(ns::Value(std::int64_t(5)));
    form = openForm(specs);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->publishItem()->title(), std::optional<std::string>("Update"));
    EXPECT_EQ(form->publishItem()->accessibilityLabel(), std::optional<std::string>("Update"));

    clearFacade();
    specs = request();
    specs->setEditingOptions(VoruzaPublishProjectEditingOptionModules | VoruzaPublishProjectEditingOptionInfo);
    specs->setMatureContent(ns::Value(true));
    VoruzaPublish::sharedInstance().continueShowingProjectEditorWithSpecs(specs, presenter, host);
    scope.advance(1);
    ASSERT_TRUE(editor());
    tap(*editor()->nextItem()->view());
    ASSERT_TRUE(until([&] { return bool(this->form()); }));
    scope.advance(1);
    form = this->form();
    EXPECT_FALSE(form->navigationItem()->leftBarButtonItem()) << "no Close under the back button";
    EXPECT_EQ(navigation()->viewControllers().size(), 2u);
    EXPECT_TRUE(form->matureContentSwitch()->isOn());
    form->matureContentSwitch()->setOn(false);
    (void)navigation()->popViewControllerAnimated(false);
    scope.advance(1);
    EXPECT_EQ(VoruzaPublishProjectSpecs::sharedSpecs()->matureContent(), ns::Value(false)) << "Back stores";
    form->matureContentSwitch()->setOn(true);
    form->storeProjectSpecs();
    tap(*editor()->nextItem()->view());
    ASSERT_TRUE(until([&] { return bool(this->form()) && this->form() != form; }));
    EXPECT_TRUE(this->form()->matureContentSwitch()->isOn()) << "a form built again keeps the choice";
}

// Publish stores, sends will-close, dismisses, then calls the project publish with the presenter and the host,
// and did-close after: the chain at the server carries the form's fields, a mature project's flag among them.
TEST_F(ProjectInfoTest, PublishStoresDismissesAndSendsTheFormsFieldsThroughTheProjectChain)
{
    auto specs = request();
    specs->setMatureContent(ns::Value(true));
    specs->setLicense(std::string("by-sa"));
    auto form = openForm(specs);
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->matureContentSwitch()->isOn()) << "from the specs";
    fill(*form, "  Carnet \u2014 \u624b\u5e16 ", "Ink at dawn", {"Illustration", "Drawing", "3D Art"},
         "ink, \u66f8\u9053");
    ASSERT_TRUE(form->publishItem()->isEnabled());
    scope.advance(0.5); // the item takes no touch while it fades in
    touches.tap(middleOf(*form->publishItem()->view()));
    EXPECT_EQ(host->calls, std::vector<std::string>{"projectPublishWillClose"});
    EXPECT_TRUE(presenter->presentedViewController()) << "will-close before the dismissal";
    EXPECT_EQ(VoruzaPublishProjectSpecs::sharedSpecs()->title(),
              std::optional<std::string>("Carnet \u2014 \u624b\u5e16"));
    ASSERT_TRUE(untilOnTheClock([&] { return host->calls.size() >= 2; }));
    EXPECT_EQ(host->calls[1], "projectPublishDidClose");
    EXPECT_FALSE(presenter->presentedViewController());
    ASSERT_TRUE(untilOnTheClock([&] {
        return !host->calls.empty() && host->calls.back() == "projectPublishDidComplete";
    })) << ::testing::PrintToString(host->calls);
    const auto puts = server.requestsTo("/v2/project/editor/1000");
    ASSERT_FALSE(puts.empty());
    const auto details = infoFormTestParts(puts[0], dir);
    const std::set<std::string> got(details.begin(), details.end());
    for (const std::string& want :
         {std::string("title|||Carnet \u2014 \u624b\u5e16"), std::string("description|||Ink at dawn"),
          std::string("fields|||illustration|drawing|3d art"), std::string("tags|||ink|\u66f8\u9053"),
          std::string("license|||by-sa"), std::string("mature_content|||1")})
        EXPECT_TRUE(got.count(want)) << want << " in " << ::testing::PrintToString(details);
}

// The cards on a pad (525 wide, centred) and on two phones, with the bundled font; the chevrons and the switch
// end 15 from the card's right, the switch 80 wide. Pictures empty and filled with long, non-Latin texts.
// On a pad the chooser among two accounts points at the toggle that asked.
TEST_F(ProjectInfoTest, TwoTwitterAccountsBringTheChooserAtItsButton)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    auto accounts = std::make_shared<ui::testing::AccountStoreDouble>();
    auto& store = VoruzaPublishAccountStore::sharedAccountStore();
    store.setDeviceAccountStore(accounts);
    accounts->addAccount(ui::kAccountTypeIdentifierTwitter, "ana");
    accounts->addAccount(ui::kAccountTypeIdentifierTwitter, "bo");
    auto form = openForm(request());
    ASSERT_TRUE(form && form->twitterButton());
    form->view()->layoutIfNeeded();
    form->twitterButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(until([&] { return accounts->pending() == 0 && !ui::ActionSheet::visibleActionSheets().empty(); }));
    scope.advance(1);
    auto sheet = ui::ActionSheet::visibleActionSheets().back();
    EXPECT_EQ(sheet->title(), "Choose a Twitter account to use:");
    const auto& button = *form->twitterButton();
    EXPECT_EQ(sheet->shownFromRect(), button.superview()->convertRectToView(button.frame(), form->view().get()));
    sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    scope.advance(1);
    store.setDeviceAccountStore(std::make_shared<ui::AccountStore>());
}

TEST_F(ProjectInfoTest, TheCardsSitByTheDeviceAndTheScreensHeight)
{
    auto& kit = VoruzaPublish::sharedInstance();
    struct Row {
        const char* name;
        ns::Device::Idiom idiom;
        ui::Rect window;
        double width, left, top, description;
        bool filled;
    } rows[] = {
        {"pad_empty", ns::Device::Idiom::Pad, {0, 0, 1024, 768}, 525, 249, 19, 64, false},
        {"pad_filled", ns::Device::Idiom::Pad, {0, 0, 1024, 768}, 525, 249, 19, 64, true},
        {"phone_empty", ns::Device::Idiom::Phone, {0, 0, 320, 480}, 320, 0, 14, 40, false},
        {"phone_filled", ns::Device::Idiom::Phone, {0, 0, 375, 667}, 375, 0, 14, 64, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clearFacade();
        ns::Device::setUserInterfaceIdiom(row.idiom);
        window->setFrame(row.window);
        kit.setFacebookAppId(row.filled ? "fb-1" : "");
        auto specs = request();
        if (row.filled) {
            specs->setTitle(std::string("Carnet \u2014 \u624b\u5e16 \u2014 \u0631\u0633\u0645 \u2014 a long title"));
            specs->setProjectDescription(
                infoFormTestRepeated("Bonjour \u2014 \u4f60\u597d \u2014 \u0645\u0631\u062d\u0628\u0627 ", 12));
            specs->setCreativeFields(std::vector<std::string>{"illustration", "\u00e9b\u00e9nisterie", "3d art"});
            specs->setTags(std::vector<std::string>{"\u03b6\u03c9\u03b3\u03c1\u03b1\u03c6\u03b9\u03ba\u03ae",
                                                    "\u66f8\u9053", "ink"});
            specs->setLicense(std::string("by-nc-nd"));
            specs->setMatureContent(ns::Value(true));
        } else {
            specs->setCoverImage(std::nullopt);
        }
        auto form = openForm(specs);
        ASSERT_TRUE(form);
        form->view()->layoutIfNeeded();
        const ui::Rect card = form->backgroundView1()->frame();
        const double W = row.width;
        EXPECT_EQ(card.width(), W);
        EXPECT_EQ(card.minX(), row.left);
        EXPECT_EQ(card.minY(), row.top);
        EXPECT_EQ(form->descriptionView()->frame().height(), row.description);
        const ui::Rect thumb = form->coverImageView()->frame();
        EXPECT_EQ(thumb.height(), 35);
        EXPECT_EQ(thumb.width(), row.filled ? 44 : 35) << "35 x 404/316 rounded down; a square without a cover";
        EXPECT_EQ(form->titleField()->frame().maxX(), W - 15);
        EXPECT_EQ(form->creativeFieldsArrow()->frame().maxX(), W - 15);
        EXPECT_EQ(form->licenseArrow()->frame().maxX(), W - 15);
        EXPECT_EQ(form->matureContentSwitch()->frame().maxX(), W - 15);
        EXPECT_EQ(form->matureContentField()->frame().maxX(), W - 80 - 30) << "the switch's slot is 80 wide";
        const ui::Rect mature = form->matureContentField()->frame(), icon = form->matureIcon()->frame();
        EXPECT_NEAR(icon.minY() + icon.height() / 2, mature.minY() + mature.height() / 2, 0.5) << "centred on its row";
        EXPECT_EQ(form->divs().size(), 4u);
        EXPECT_EQ(form->backgroundView2()->frame().minY(), card.maxY() + 17);
        EXPECT_EQ(form->backgroundView3()->frame().minY(), form->backgroundView2()->frame().maxY() + 17);
        EXPECT_EQ(form->backgroundView3()->frame().height(), 42);
        EXPECT_EQ(form->facebookButton() != nullptr, row.filled);
        EXPECT_EQ(form->matureContentSwitch()->isOn(), row.filled);
        picture(std::string("project_info_") + row.name);
    }
    kit.setFacebookAppId("");
    window->setFrame({0, 0, 1024, 768});
}

} // namespace

namespace {

// The thumbnail comes from the kit's image-view factory: a plain image view until the zoomable one registers, then
// a zoomable cover that a tap opens full screen, with the status bar hidden while it shows.
TEST_F(ProjectInfoTest, TheCoverThumbnailIsTheRegisteredZoomableViewAndATapOpensItFullScreen)
{
    auto plain = openForm(request());
    ASSERT_TRUE(plain);
    EXPECT_EQ(std::string(plain->coverImageView()->className()), "GXImageView");
    clearFacade();
    GXZoomableImageView::registerCoverView();
    auto form = openForm(request());
    GXGalleryTableItemCell::registerCoverViewClass("GXZoomableImageView", nullptr);
    ASSERT_TRUE(form);
    EXPECT_EQ(std::string(form->coverImageView()->className()), "GXZoomableImageView");
    scope.advance(1);
    const auto depth = [&] {
        int n = 0;
        for (auto vc = presenter->presentedViewController(); vc; vc = vc->presentedViewController())
            ++n;
        return n;
    };
    const int formOnly = depth();
    EXPECT_FALSE(form->prefersStatusBarHidden());
    tap(*form->coverImageView());
    ASSERT_TRUE(untilOnTheClock([&] { return depth() == formOnly + 1; })) << "the tap opens the full screen";
    EXPECT_TRUE(form->prefersStatusBarHidden());
    scope.advance(1);
    touches.tap({200, 200});
    EXPECT_TRUE(untilOnTheClock([&] { return depth() == formOnly; })) << "a tap there closes it";
    EXPECT_FALSE(form->prefersStatusBarHidden());
}

} // namespace
