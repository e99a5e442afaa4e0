/*
 * Tests the two screens that can hold up a publication: the warning for enterprise accounts and
 * the request to confirm a profile. It follows who is stopped, what an answer writes to the
 * ignored list in the defaults, which callbacks run and when, and how both screens are laid out
 * and drawn on phones and pads. A gate is found through the presenter's presented controller, so
 * each must be dismissed, and time moved on for the dismissal to end, before the next one is
 * opened.
 */
#include "publish/tests/FacadeTest.h"

#include "model/auth/base/VoruzaAuthUserProfile.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "publish/VoruzaPublishGateScreens.h"
#include "publish/kit/lists/GXButton.h"

#include <chrono>

namespace {

using facade_testing::FacadeTest;

// The ID and the enterprise flag are all that vary between accounts here. The flag is no argument
// of the initialiser and has to be set on the finished profile.
std::shared_ptr<VoruzaAuthUserProfile> account(const std::string& id, bool enterprise)
{
    auto profile = VoruzaAuthUserProfile::initWithVoruzaID(id, "Ada", "Ada", "Lovelace", "ada@example.com", "true");
    profile->isEnterpriseUser = enterprise;
    return profile;
}

// The ignored-warnings list as python's plistlib reads it from the defaults file ("-" when the key is absent).
std::string ignoredList()
{
    // Reading the file with another program shows that the list has reached the disk as a valid
    // property list and is not just held in memory. A file that does not exist prints "-" like an
    // absent key, while an empty list would print an empty line, so the two cannot be mixed up.
    const std::string script = "import sys, plistlib, os\n"
                               "p = sys.argv[1]\n"
                               "d = plistlib.load(open(p, 'rb')) if os.path.exists(p) else {}\n"
                               "v = d.get('VoruzaPublishEnterpriseWarningIgnored')\n"
                               "print('-' if v is None else ','.join(v))\n";
    // Python's error output is joined to the result, so a script that fails shows its message in
    // the comparison. print ends the line, which is why the callers compare with a trailing
    // newline.
    return ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                            ns::testing::shellQuoted(ns::UserDefaults::standardUserDefaults()->path()) + " 2>&1");
}

// Looks at the root screen of the presented navigation controller. The result is null when nothing
// is presented, when the stack is empty and when the root is another kind of screen, so callers
// can use it to check that a gate did not appear.
template <class Screen> std::shared_ptr<Screen> presentedGate(ui::ViewController& presenter)
{
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(presenter.presentedViewController());
    if (!navigation || navigation->viewControllers().empty())
        return nullptr;
    return std::dynamic_pointer_cast<Screen>(navigation->viewControllers().front());
}

// Each row sets the account and the stored list itself and so does not depend on the rows before
// it.
TEST_F(FacadeTest, AnEnterpriseAccountIsWarnedOnceBeforeItsFirstPublicationAndNoOtherIs)
{
    using Warning = VoruzaPublishProfileEnterpriseWarningViewController;
    // None stands for the rows in which no warning appears and there is nothing to answer.
    enum class Answer { None, Continue, Cancel };
    // Cancel leaves the list absent, so the same account is warned again next time. Continue adds
    // the ID behind those already there: E2 turns E1 into E1,E2. The list counts per account and
    // not per kind of publication, as E1 passes for a work in progress too. Editing a profile
    // warns nobody, and an ordinary account is not warned whatever the list holds.
    const struct {
        const char* who;
        bool enterprise;
        VoruzaPublishActionType type;
        std::vector<std::string> before; // empty: no list at all
        bool warned;
        Answer answer;
        const char* after;
    } rows[] = {
        {"E1", true, VoruzaPublishActionTypeProjectPublish, {}, true, Answer::Cancel, "-"},
        {"E1", true, VoruzaPublishActionTypeProjectPublish, {}, true, Answer::Continue, "E1"},
        {"E1", true, VoruzaPublishActionTypeWIPPublish, {"E1"}, false, Answer::None, "E1"},
        {"E2", true, VoruzaPublishActionTypeWIPPublish, {"E1"}, true, Answer::Continue, "E1,E2"},
        {"E3", true, VoruzaPublishActionTypeProfileEdit, {}, false, Answer::None, "-"},
        {"P1", false, VoruzaPublishActionTypeProjectPublish, {}, false, Answer::None, "-"},
        {"P1", false, VoruzaPublishActionTypeWIPPublish, {"E1"}, false, Answer::None, "E1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.who) + " type " + std::to_string(row.type));
        auto defaults = ns::UserDefaults::standardUserDefaults();
        // No list is made by removing the key, not by storing an empty array, since the first
        // publication of all starts without the key.
        if (row.before.empty()) {
            defaults->removeObjectForKey(VoruzaPublishEnterpriseWarningIgnored);
        } else {
            auto list = ns::Array::create();
            for (const auto& id : row.before)
                list->addObject(ns::Value(id));
            defaults->setObject(ns::Value(list), VoruzaPublishEnterpriseWarningIgnored);
        }
        // ignoredList reads the file, so the starting state must be on the disk before the kit is
        // called. In the rows without a warning nothing else would write it.
        ASSERT_TRUE(defaults->synchronize());
        auth->setUserProfile(account(row.who, row.enterprise));
        int successes = 0;
        std::vector<ns::ErrorPtr> errors;
        // The account is already signed in, so this goes straight on to the gate or to the success
        // block.
        VoruzaPublish::loginIfNecessaryForActionType(
            row.type, presenter, [&](const std::shared_ptr<VoruzaAuthUserProfile>&) { ++successes; },
            [&](const ns::ErrorPtr& error) { errors.push_back(error); });
        scope.advance(1);
        auto warning = presentedGate<Warning>(*presenter);
        EXPECT_EQ(static_cast<bool>(warning), row.warned);
        EXPECT_FALSE(presentedGate<VoruzaPublishProfileNotValidatedViewController>(*presenter))
            << "every profile counts as verified";
        if (warning) {
            // Success here would let the editor open behind a question that has not been answered
            // yet.
            EXPECT_EQ(successes, 0) << "the caller waits while the warning is up";
            // The tap is sent through the control, so the button's wiring to its action is tested
            // along with the action.
            if (row.answer == Answer::Continue)
                warning->continueButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
            else
                warning->cancelButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
            scope.advance(1);
            EXPECT_FALSE(presenter->presentedViewController());
        }
        // Exactly one of the two callbacks runs in each row. Rows without a warning succeed as
        // those with Continue do, and Cancel alone gives the one error.
        EXPECT_EQ(successes, row.answer == Answer::Cancel ? 0 : 1);
        ASSERT_EQ(errors.size(), row.answer == Answer::Cancel ? 1u : 0u);
        if (!errors.empty()) {
            EXPECT_EQ(errors.front()->domain(), "VoruzaPublishErrorDomain");
            EXPECT_EQ(errors.front()->code(), 1);
        }
        EXPECT_EQ(ignoredList(), std::string(row.after) + "\n");
        // The advice depends on the account and the list, not on the action. E3 edits its profile
        // without a warning but is not on the list, so it is still not advised to publish, while
        // P1 is advised with no list at all.
        EXPECT_EQ(VoruzaPublish::isPublishAdvisedForProfile(*account(row.who, row.enterprise)),
                  !row.enterprise || std::string(row.after).find(row.who) != std::string::npos);
    }
}

// Uses the Cancel button for the project and the bar's Close for the work in progress. Both ways
// out must give the same result: one failure for the host, two analytics events and a reset of the
// specs concerned.
TEST_F(FacadeTest, ClosingTheWarningFailsThePublishResetsItsSpecsAndOpensNoEditor)
{
    auth->setUserProfile(account("E1", true));
    auto& kit = VoruzaPublish::sharedInstance();
    const struct {
        const char* target;
        const char* failure;
        bool closeFromBar;
        std::function<void()> open;
    } rows[] = {
        {"Folivo-Project", "projectPublishDidFail", false,
         [&] { kit.showProjectEditorWithSpecs(VoruzaPublishProjectSpecs::create(), presenter, host); }},
        {"Folivo-WIP", "wipPublishDidFail", true,
         [&] {
             auto specs = VoruzaPublishWIPSpecs::create();
             // Larger than the 640 x 320 a new work in progress needs, so the image size cannot be
             // what fails the publish.
             specs->setImage(cg::Image::create(800, 600, cg::PixelFormat::RGBA8Premultiplied));
             kit.showWorkInProgressEditorWithSpecs(specs, presenter, host);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.target);
        host->calls.clear();
        host->errors.clear();
        row.open();
        scope.advance(1);
        auto warning = presentedGate<VoruzaPublishProfileEnterpriseWarningViewController>(*presenter);
        ASSERT_TRUE(warning);
        // Both drafts are written while the warning is up. Whatever is gone afterwards was
        // therefore cleared by closing it and not by opening the entry.
        VoruzaPublishProjectSpecs::sharedSpecs()->setTitle("draft");
        VoruzaPublishWIPSpecs::sharedSpecs()->setTitle("draft");
        // Taken after the warning has appeared, so that only the events caused by closing it are
        // compared.
        const auto before = sharingActions().size();
        if (row.closeFromBar)
            warning->navigationItem()->leftBarButtonItem()->action()();
        else
            warning->cancelButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        // The cancel event follows the end of the dismissal, so without this step just the failure
        // would be on the list.
        scope.advance(1);
        EXPECT_FALSE(presenter->presentedViewController());
        EXPECT_FALSE(projectHandedOver() || wipHandedOver()) << "no editor opens";
        const auto actions = sharingActions();
        // The failure the flow reports at once, and the cancel once the dismissal has ended.
        const std::vector<std::pair<std::string, std::string>> heard(actions.begin() + before, actions.end());
        EXPECT_EQ(heard, (std::vector<std::pair<std::string, std::string>>{{"Publish Failure", row.target},
                                                                           {"Publish UX Cancel", row.target}}));
        EXPECT_EQ(host->calls, std::vector<std::string>{row.failure}) << "no close callback reaches the host";
        ASSERT_EQ(host->errors.size(), 1u);
        EXPECT_EQ(host->errors.front()->domain(), "VoruzaPublishErrorDomain");
        EXPECT_EQ(host->errors.front()->code(), 1);
        // Only the record of the kind being published is reset. In the project row the project's
        // title is gone and the work in progress keeps "draft"; in the other row it is the
        // reverse.
        const bool project = std::string(row.target) == "Folivo-Project";
        EXPECT_EQ(!VoruzaPublishProjectSpecs::sharedSpecs()->title(), project);
        EXPECT_EQ(!VoruzaPublishWIPSpecs::sharedSpecs()->title(), !project);
    }
}

// Calls the warning directly, without the sign-in step, to look at the moment between the tap and
// the end of the dismissal.
TEST_F(FacadeTest, ContinueActsOnceAndSucceedsOnlyOnceTheWarningIsGone)
{
    auth->setUserProfile(account("E1", true));
    int successes = 0;
    // No failure block is passed, which the warning has to accept.
    VoruzaPublish::warnEntepriseUserBeforePublishingForActionType(
        VoruzaPublishActionTypeWIPPublish, presenter, [&] { ++successes; }, nullptr);
    scope.advance(1);
    auto warning = presentedGate<VoruzaPublishProfileEnterpriseWarningViewController>(*presenter);
    ASSERT_TRUE(warning);
    warning->continueButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // Both buttons go dead with the first tap. Otherwise a Cancel during the dismissal could
    // report a failure for a publication that is about to succeed.
    EXPECT_FALSE(warning->continueButton()->isEnabled());
    EXPECT_FALSE(warning->cancelButton()->isEnabled());
    // A second click on a disabled button acts not.
    warning->continueButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // A caller that presents its editor from the success block needs the presenter free again, so
    // success must wait until the warning is gone.
    EXPECT_EQ(successes, 0) << "only after the dismissal";
    scope.advance(1);
    EXPECT_FALSE(presenter->presentedViewController());
    EXPECT_EQ(successes, 1);
    // A single E1 although the button was tapped twice; a second run of the action could have
    // added the ID again.
    EXPECT_EQ(ignoredList(), "E1\n");

    // With nobody signed in nothing is appended.
    auth->setUserProfile(nullptr);
    VoruzaPublishProfileEnterpriseWarningViewController::addVoruzaIDToIgnoredDefaults();
    EXPECT_EQ(ignoredList(), "E1\n");
}

} // namespace

namespace {

using facade_testing::FacadeTest;

// A device of an idiom whose window and main screen take a size, put back afterwards.
class DeviceShape {
public:
    // The old bounds and frame are read in the initialiser list, before the body calls turn and
    // overwrites them.
    DeviceShape(ui::Window& window, ns::Device::Idiom idiom, ui::Size size)
        : window_(window), screenBounds_(ui::Screen::mainScreen()->bounds()), windowFrame_(window.frame())
    {
        ns::Device::setUserInterfaceIdiom(idiom);
        turn(size);
    }
    // Runs as well when an assertion leaves the loop early, so a failed row does not pass its
    // screen size on to the next test.
    ~DeviceShape()
    {
        ui::Screen::mainScreen()->setBounds(screenBounds_);
        window_.setFrame(windowFrame_);
    }
    // Changes the size but leaves the idiom and the saved values alone, so it may be called
    // repeatedly. It lays nothing out: a test calls layOut afterwards to see the effect.
    void turn(ui::Size size)
    {
        ui::Screen::mainScreen()->setBounds({0, 0, size.width, size.height});
        window_.setFrame({0, 0, size.width, size.height});
    }

private:
    // Held by reference, so the window has to outlive this object; the destructor still writes to
    // it.
    ui::Window& window_;
    ui::Rect screenBounds_;
    ui::Rect windowFrame_;
};

// The gate screen's navigation controller laid out over the window.
void layOut(ui::Window& window, ui::ViewController& presenter)
{
    auto navigation = presenter.presentedViewController();
    // A fatal assertion leaves just this function. The test that called it carries on after the
    // failure is recorded.
    ASSERT_TRUE(navigation);
    navigation->view()->setFrame(window.bounds());
    navigation->view()->layoutIfNeeded();
    if (auto* nav = dynamic_cast<ui::NavigationController*>(navigation.get()))
        nav->topViewController()->view()->layoutIfNeeded();
}

// What the warning draws, read from its picture: the icon, a dark title centred over the column, a filled
// blue CONTINUE titled in white and a clear Cancel titled in blue.
void expectWarningDrawn(const cg::Image& shown, VoruzaPublishProfileEnterpriseWarningViewController& warning)
{
    // Fixes the order of the bytes, so that the indexes 0 to 3 below are red, green, blue and
    // alpha whatever format the picture came in.
    const cg::Image picture = shown.converted(cg::PixelFormat::RGBA8Premultiplied);
    // Does no range check. An area has to pass onScreen before its pixels are read.
    const auto at = [&](int x, int y) {
        const std::uint8_t* p = picture.row(y) + 4 * x;
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    // A null target view means window coordinates, which are also those of the picture.
    const auto inWindow = [](const ui::View& view) { return view.convertRectToView(view.bounds(), nullptr); };
    const auto onScreen = [&](const ui::Rect& area) {
        return area.minX() >= 0 && area.minY() >= 0 && area.maxX() <= picture.width() &&
               area.maxY() <= picture.height();
    };
    // Fractions are cut off and the far edges are left out, so an area that passes onScreen stays
    // within the picture.
    const auto count = [&](const ui::Rect& area, const auto& accept) {
        int n = 0;
        for (int y = int(area.minY()); y < int(area.maxY()); ++y)
            for (int x = int(area.minX()); x < int(area.maxX()); ++x)
                if (accept(at(x, y)))
                    ++n;
        return n;
    };
    // Three steps either way per channel leave room for rounding in the drawing. Alpha is not
    // compared.
    const auto near = [](const std::array<int, 4>& p, int r, int g, int b) {
        return std::abs(p[0] - r) <= 3 && std::abs(p[1] - g) <= 3 && std::abs(p[2] - b) <= 3;
    };
    const auto page = [&](const std::array<int, 4>& p) { return near(p, 245, 249, 250); };
    const auto unlike = [&](const std::array<int, 4>& p) { return !page(p); };
    // Counting pixels unlike the page shows that something is drawn in the icon's place without
    // tying the test to the icon's shape.
    const ui::Rect icon = inWindow(*warning.warningImageView());
    ASSERT_TRUE(onScreen(icon));
    EXPECT_GT(count(icon, unlike), 50) << "the warning icon";

    const ui::Rect title = inWindow(*warning.titleLabel());
    ASSERT_TRUE(onScreen(title));
    // The mean x of the dark pixels gives the middle of the words as drawn. A red value under 150
    // counts as dark, well away from the page's 245.
    double sum = 0;
    int dark = 0;
    for (int y = int(title.minY()); y < int(title.maxY()); ++y)
        for (int x = int(title.minX()); x < int(title.maxX()); ++x)
            if (at(x, y)[0] < 150) {
                sum += x;
                ++dark;
            }
    // Must stop here when too little is found, since dark is the divisor in the next line. The 12
    // points of slack there allow for letters and line breaks that are not symmetric.
    ASSERT_GT(dark, 100) << "the title's words";
    EXPECT_NEAR(sum / dark, (title.minX() + title.maxX()) / 2, 12) << "centred over the column";

    // A short landscape phone scrolls the buttons below the screen's edge.
    const ui::Rect go = inWindow(*warning.continueButton());
    if (onScreen(go)) {
        // Six points in from the left edge at half height lies inside the button but clear of its
        // centred title, so the fill alone is measured. The same spot on Cancel below must show
        // the page's colour.
        EXPECT_TRUE(near(at(int(go.minX()) + 6, int((go.minY() + go.maxY()) / 2)), 32, 152, 245)) << "filled blue";
        EXPECT_GT(count(go, [](const std::array<int, 4>& p) { return p[0] > 235 && p[1] > 235 && p[2] > 235; }), 30)
            << "CONTINUE in white";
    }
    const ui::Rect cancel = inWindow(*warning.cancelButton());
    if (onScreen(cancel)) {
        EXPECT_TRUE(page(at(int(cancel.minX()) + 6, int((cancel.minY() + cancel.maxY()) / 2)))) << "a clear Cancel";
        // Strong blue with little red picks out the letters; the page is excluded by its red of
        // 245.
        EXPECT_GT(count(cancel, [](const std::array<int, 4>& p) { return p[2] > 180 && p[0] < 120; }), 20)
            << "Cancel in blue";
    }
}

// Expected positions are worked out in a chain, each from the frame above it, so the first one
// that fails points at the gap that is off.
TEST_F(FacadeTest, TheWarningPlacesItsIconAndGapsByTheScreensHeightAndItsButtonsCentred)
{
    using Warning = VoruzaPublishProfileEnterpriseWarningViewController;
    auth->setUserProfile(account("E1", true));
    const struct {
        const char* name;
        ns::Device::Idiom idiom;
        ui::Size size;
        // Distances in points: the icon from the top, the title below the icon, the description
        // below the title, and the column's margin on each side. The phones of 480 and 320 points
        // in height share the tight values and the one of 568 gets the wider ones. On the pad just
        // the icon moves, from 142 at a height of 1024 to 82 at 768.
        double iconTop, titleGap, descriptionGap, margin;
    } rows[] = {
        {"phone_short", ns::Device::Idiom::Phone, {320, 480}, 25, 20, 12, 25},
        {"phone_tall", ns::Device::Idiom::Phone, {320, 568}, 50, 31, 22, 25},
        {"pad_portrait", ns::Device::Idiom::Pad, {768, 1024}, 142, 31, 22, 40},
        {"pad_landscape", ns::Device::Idiom::Pad, {1024, 768}, 82, 31, 22, 40},
        {"phone_landscape", ns::Device::Idiom::Phone, {568, 320}, 25, 20, 12, 25},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Has to come before the warning is presented, so that the screen is built for this idiom
        // and size.
        DeviceShape shape(*window, row.idiom, row.size);
        VoruzaPublish::warnEntepriseUserBeforePublishingForActionType(VoruzaPublishActionTypeWIPPublish, presenter,
                                                                      nullptr, nullptr);
        scope.advance(1);
        auto warning = presentedGate<Warning>(*presenter);
        ASSERT_TRUE(warning);
        layOut(*window, *presenter);
        // The column's width, used for every centring below. A phone 320 points wide gives 320 -
        // 50 = 270, a pad 768 wide gives 768 - 80 = 688.
        const double W = warning->view()->bounds().width() - 2 * row.margin;
        EXPECT_EQ(warning->wrapperView()->frame(), (ui::Rect{row.margin, 0, W, warning->view()->bounds().height()}));
        const ui::Rect icon = warning->warningImageView()->frame();
        EXPECT_EQ(icon.origin.y, row.iconTop);
        EXPECT_EQ(icon.size, warning->warningImageView()->image().size()) << "its natural size";
        EXPECT_GT(icon.size.width, 0) << "the bundle's image";
        // Rounded down to whole points, as the buttons below are, so an odd remainder leaves the
        // extra point at the right.
        EXPECT_EQ(icon.origin.x, std::floor((W - icon.size.width) / 2));
        const ui::Rect title = warning->titleLabel()->frame();
        EXPECT_EQ(title.origin.y, icon.maxY() + row.titleGap);
        EXPECT_EQ(title.size.width, W);
        EXPECT_GT(title.size.height, 40) << "two lines";
        const ui::Rect description = warning->descriptionLabel()->frame();
        EXPECT_EQ(description.origin.y, title.maxY() + row.descriptionGap);
        // Every line shows: the pad's three given lines, the phone's text wrapped over at least two.
        EXPECT_GE(description.size.height,
                  warning->descriptionLabel()->font().size * (row.idiom == ns::Device::Idiom::Pad ? 3 : 2));
        const ui::Rect go = warning->continueButton()->frame();
        const ui::Rect cancel = warning->cancelButton()->frame();
        EXPECT_EQ(go.origin.y, description.maxY() + (row.idiom == ns::Device::Idiom::Pad ? 42 : 26));
        for (const auto& button : {warning->continueButton(), warning->cancelButton()})
            EXPECT_EQ(button->titleLabel()->font().size, 14) << "the kit's button face";
        for (const ui::Rect& button : {go, cancel}) {
            EXPECT_EQ(button.size, (ui::Size{280, 45}));
            // On a phone 320 points wide the column of 270 is narrower than the button, so the
            // origin is (270 - 280) / 2 = -5. The button then reaches five points past the column
            // on both sides and is still centred on the screen. On a pad 768 wide it is (688 -
            // 280) / 2 = 204.
            EXPECT_EQ(button.origin.x, std::floor((W - 280) / 2));
        }
        EXPECT_EQ(cancel.origin.y, go.maxY() + 9);
        // The bar: Close at the left, the logo with the title.
        auto titleView = warning->navigationItem()->titleView();
        ASSERT_TRUE(titleView);
        // The indexes used next need both subviews, and their order is part of the check: the logo
        // first, then the label.
        ASSERT_EQ(titleView->subviews().size(), 2u);
        auto logo = titleView->subviews()[0];
        auto label = std::dynamic_pointer_cast<ui::Label>(titleView->subviews()[1]);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), row.idiom == ns::Device::Idiom::Pad ? "Publish on Folivo" : "Publish");
        EXPECT_EQ(label->frame().origin.x, logo->frame().width() + 6);
        // The title view is exactly as wide as the logo, the gap of 6 and the label together. Any
        // spare width would push the pair off the bar's centre.
        EXPECT_EQ(titleView->frame().width(), logo->frame().width() + 6 + label->frame().width());
        EXPECT_EQ(warning->navigationItem()->leftBarButtonItem()->title().value_or(""), "Close");
        // Rendered before the pad is turned, so picture and frames belong to the same layout.
        const cg::Image picture = ui::testing::render(*window);
        ui::testing::writeTestPng(picture, std::string("gates_warning_") + row.name);
        expectWarningDrawn(picture, *warning);
        // Turns the pad while the warning is up. The icon must move to the 82 of the landscape
        // row, which a layout computed once at loading would miss.
        if (std::string(row.name) == "pad_portrait") {
            // Turned, the screen is laid out again.
            shape.turn({1024, 768});
            layOut(*window, *presenter);
            EXPECT_EQ(warning->warningImageView()->frame().origin.y, 82);
            shape.turn({768, 1024});
        }
        // Frees the presenter; otherwise presentedGate could find this warning again in the next
        // row, laid out for another device.
        presenter->dismissViewControllerAnimated(false);
        scope.advance(1);
    }
}

// First checks the layout for each device, then the timing of the two buttons, and last that
// closing is not taken for success.
TEST_F(FacadeTest, TheValidationScreenNamesTheAddressWaitsThreeSecondsAndSendsNothing)
{
    using Validation = VoruzaPublishProfileNotValidatedViewController;
    // Compared at the very end, so it covers the resend and verify taps as well as the mere
    // showing of the screen.
    const auto requestsBefore = server.requests().size();
    const struct {
        const char* name;
        ns::Device::Idiom idiom;
        ui::Size size;
        // Pads put the two buttons in one row and phones stack them, whichever way the device is
        // held.
        bool sideBySide;
    } shapes[] = {
        {"phone_portrait", ns::Device::Idiom::Phone, {320, 568}, false},
        {"phone_landscape", ns::Device::Idiom::Phone, {568, 320}, false},
        {"pad_portrait", ns::Device::Idiom::Pad, {768, 1024}, true},
        {"pad_landscape", ns::Device::Idiom::Pad, {1024, 768}, true},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        DeviceShape device(*window, shape.idiom, shape.size);
        VoruzaPublish::askUserToValidateProfileForActionType(VoruzaPublishActionTypeProjectPublish, presenter, nullptr);
        scope.advance(1);
        auto screen = presentedGate<Validation>(*presenter);
        ASSERT_TRUE(screen);
        layOut(*window, *presenter);
        EXPECT_EQ(screen->descriptionLabel()->text(), "Before publishing, please confirm your account.\nA "
                                                      "verification link has been emailed to ada@example.com.");
        // The width is read from the wrapper view here, so these checks hold whatever margin the
        // screen uses.
        const double W = screen->wrapperView()->frame().width();
        const ui::Rect first = screen->resendEmailButton()->frame();
        const ui::Rect second = screen->reverifyButton()->frame();
        EXPECT_EQ(first.size.height, 45);
        EXPECT_EQ(second.size.height, 45);
        // The two buttons share one width of at least 160 and are centred as a pair. At 160 each,
        // the pair with its gap is 160 + 9 + 160 = 329 points wide, and half of what remains of
        // the column lies to its left.
        if (shape.sideBySide) {
            EXPECT_EQ(first.origin.y, second.origin.y);
            EXPECT_EQ(first.size.width, second.size.width);
            EXPECT_GE(first.size.width, 160);
            EXPECT_GT(W, 2 * first.size.width + 9);
            EXPECT_EQ(second.origin.x, first.maxX() + 9);
            EXPECT_EQ(first.origin.x, std::floor((W - (2 * first.size.width + 9)) / 2));
        } else {
            // Stacked buttons have a fixed width of 200 and the same left edge, with the 9-point
            // gap now between them from top to bottom.
            EXPECT_EQ(first.size.width, 200);
            EXPECT_EQ(second.size.width, 200);
            EXPECT_EQ(first.origin.x, std::floor((W - 200) / 2));
            EXPECT_EQ(second.origin.x, first.origin.x);
            EXPECT_EQ(second.origin.y, first.maxY() + 9);
        }
        // Depends on the idiom alone: a pad in landscape keeps 142, unlike the enterprise warning,
        // which moves its icon up there.
        EXPECT_EQ(screen->verifyImageView()->frame().origin.y, shape.idiom == ns::Device::Idiom::Pad ? 142 : 91);
        const cg::Image picture = ui::testing::render(*window);
        ui::testing::writeTestPng(picture, std::string("gates_validation_") + shape.name);
        // OK, I VERIFIED is clear on the page: only its hairline outline draws its edge (a short landscape phone
        // scrolls it below the screen).
        const cg::Image pixels = picture.converted(cg::PixelFormat::RGBA8Premultiplied);
        const ui::Rect clear = screen->reverifyButton()->convertRectToView(screen->reverifyButton()->bounds(), nullptr);
        // Samples the top edge at the button's middle, away from the corners. The hairline may
        // fall on either of two pixel rows, so the darker one is judged, and both rows must lie in
        // the picture. Where they do not, the shape has to be the landscape phone.
        const int x = int(clear.minX() + clear.width() / 2), y = int(clear.minY());
        if (y >= 0 && y + 1 < pixels.height())
            EXPECT_LT(std::min(pixels.row(y)[4 * x], pixels.row(y + 1)[4 * x]), 200) << "the outline at the top edge";
        else
            EXPECT_STREQ(shape.name, "phone_landscape");
        presenter->dismissViewControllerAnimated(false);
        scope.advance(1);
    }

    // RESEND EMAIL waits three seconds on the clock each time; OK, I VERIFIED closes then and only then succeeds.
    int successes = 0;
    VoruzaPublish::askUserToValidateProfileForActionType(VoruzaPublishActionTypeWIPPublish, presenter,
                                                         [&] { ++successes; });
    scope.advance(1);
    auto screen = presentedGate<Validation>(*presenter);
    ASSERT_TRUE(screen);
    // The second round shows that the button works again after the wait and that the three seconds
    // are counted anew from each tap.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        screen->resendEmailButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        EXPECT_FALSE(screen->resendEmailButton()->isEnabled());
        EXPECT_TRUE(screen->activityView()->isAnimating());
        // Stopping a hundredth short and then adding it pins the wait to three seconds from both
        // sides: still disabled at 2.99, enabled at 3.
        scope.advance(2.99);
        EXPECT_FALSE(screen->resendEmailButton()->isEnabled());
        scope.advance(0.01);
        EXPECT_TRUE(screen->resendEmailButton()->isEnabled());
        EXPECT_FALSE(screen->activityView()->isAnimating());
    }
    // Success takes two steps from here: the three-second wait, then the dismissal. The checks
    // below look at the state before, between and after them.
    screen->reverifyButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_FALSE(screen->reverifyButton()->isEnabled());
    scope.advance(2.99);
    EXPECT_TRUE(presenter->presentedViewController()) << "still up before three seconds";
    EXPECT_EQ(successes, 0);
    scope.advance(0.01);
    EXPECT_EQ(successes, 0) << "only once the dismissal has finished";
    // Lets the dismissal that began at the third second run to its end, which is what sets off the
    // success block.
    scope.advance(1);
    EXPECT_FALSE(presenter->presentedViewController());
    EXPECT_EQ(successes, 1);

    // Close ends the request without a block.
    VoruzaPublish::askUserToValidateProfileForActionType(VoruzaPublishActionTypeWIPPublish, presenter,
                                                         [&] { ++successes; });
    scope.advance(1);
    screen = presentedGate<Validation>(*presenter);
    ASSERT_TRUE(screen);
    // The block passed above would raise the count to 2 if it ran. It must stay at 1, as closing
    // does not mean that the profile has been confirmed.
    screen->goClose();
    scope.advance(1);
    EXPECT_FALSE(presenter->presentedViewController());
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(server.requests().size(), requestsBefore) << "the screen asks nothing of the network";
}

} // namespace
