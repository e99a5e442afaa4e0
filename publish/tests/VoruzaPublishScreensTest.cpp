/*
 * Exercises the publishing facade through its shared instance: opening and closing editors and
 * viewers, cancelling requests, storing the signed-in user and deriving accent colours. The tests
 * work on a fixture's presenter, host, fake server and clock: advancing the scope lets
 * presentations finish, while polling waits for replies. The facade, the shared specs, the screen
 * registry and the user defaults outlive a single call, so the order of steps matters. Many checks
 * depend on what an earlier step left there, and several steps exist to put that state back.
 */
#include "publish/tests/FacadeTest.h"

#include "platform/net/URLError.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/TouchDriver.h"
#include "platform/graphics/HSB.h"
#include "publish/VoruzaPublishAccountStore.h"
#include "publish/VoruzaPublishScreens.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/kit/VoruzaPublishNavigationController.h"

#include <map>

namespace {

using facade_testing::FacadeTest;
using publish_testing::RecordingPublishDelegate;
using publish_testing::TestComponent;

// A plain screen made under a class name, with the dismiss block its presenter gives it.
class NamedScreen : public ui::ViewController, public VoruzaPublishDismissable {
public:
    // The delegate arrives as a shared pointer but is stored weakly, so a screen doesn't keep its
    // host alive.
    static std::shared_ptr<NamedScreen> create(std::string name, std::shared_ptr<VoruzaPublishDelegate> delegate)
    {
        auto screen = make<NamedScreen>();
        screen->name = std::move(name);
        screen->delegate = delegate;
        return screen;
    }
    // Keeps the block instead of running it, so a test can later close the flow as the screen
    // itself would.
    void setDismissBlock(std::function<void()> block) override { dismiss = std::move(block); }
    std::string name;
    std::weak_ptr<VoruzaPublishDelegate> delegate;
    // Empty until a presenter sets it. Calling an empty std::function throws, hence the assertion
    // before the test runs it.
    std::function<void()> dismiss;
};

// Listed from the bottom of the navigation stack to the top. The test compares the stack with this
// array as a whole, so the order counts as much as the names.
const char* const kEditorScreens[] = {VoruzaPublishProjectViewControllerClass,
                                      VoruzaPublishProjectCoverViewControllerClass,
                                      VoruzaPublishProjectInfoViewControllerClass};

// Makes the same call twice, first signed out with no cropped cover, then signed in with one, and
// closes the resulting flow through its bottom screen. The second half opens viewers, before and
// after makers for them are registered.
TEST_F(FacadeTest, TheLastProjectEditorReopensFromItsCoverAndViewersComeFromTheRegistry)
{
    auto& kit = VoruzaPublish::sharedInstance();
    // Each maker captures its class name by value, so the screen it builds can report which
    // registry entry made it.
    for (const char* name : kEditorScreens)
        VoruzaPublishScreens::registerMaker(name, [name](const VoruzaPublishScreenArguments& arguments) {
            return NamedScreen::create(name, arguments.delegate);
        });
    // Right after launch there is no cropped cover: nothing at all, not even the sign-in.
    auth->signOut();
    // Signing out first gives the login count a meaning: had the call got as far as asking for a
    // sign-in, the count would no longer be zero.
    kit.showLastProjectEditorWithPresentingViewController(presenter, host);
    EXPECT_EQ(auth->logins(), 0);
    EXPECT_FALSE(presenter->presentedViewController());

    auth->signIn();
    VoruzaPublishProjectSpecs::sharedSpecs()->setCoverImageCropped(
        cg::Image::create(404, 316, cg::PixelFormat::RGBA8Premultiplied));
    kit.showLastProjectEditorWithPresentingViewController(presenter, host);
    scope.advance(1);
    // The cast gives null both when nothing is presented and when something else is, so one
    // assertion covers both before the stack is read.
    auto navigation =
        std::dynamic_pointer_cast<VoruzaPublishNavigationController>(presenter->presentedViewController());
    ASSERT_TRUE(navigation);
    std::vector<std::string> names;
    // The unchecked cast holds because the three makers registered above return NamedScreen.
    for (const auto& screen : navigation->viewControllers())
        names.push_back(std::static_pointer_cast<NamedScreen>(screen)->name);
    EXPECT_EQ(names, (std::vector<std::string>(std::begin(kEditorScreens), std::end(kEditorScreens))))
        << "the info screen on top";
    // The front of the stack is the bottom screen. It must hold both the host as delegate and the
    // block that closes the whole flow.
    auto list = std::static_pointer_cast<NamedScreen>(navigation->viewControllers().front());
    EXPECT_EQ(list->delegate.lock(), std::static_pointer_cast<VoruzaPublishDelegate>(host));
    ASSERT_TRUE(list->dismiss);
    list->dismiss();
    scope.advance(1);
    EXPECT_FALSE(presenter->presentedViewController());
    EXPECT_EQ(host->calls, (std::vector<std::string>{"projectPublishWillClose", "projectPublishDidClose"}));
    // The registry is static, so these makers would outlast the test. Null makers take their
    // place.
    for (const char* name : kEditorScreens)
        VoruzaPublishScreens::registerMaker(name, nullptr);

    // A viewer nobody registered presents nothing.
    kit.showProjectWithId(ns::Value(5), presenter, host);
    scope.advance(1);
    EXPECT_FALSE(presenter->presentedViewController());
    EXPECT_FALSE(kit.currentComponentController());

    // Registered, both viewer kinds come as components in the kit's container through one transition delegate.
    publish_testing::TestViewersScope viewers;
    // Null during the first row, which therefore has nothing to compare. The second and third rows
    // check that they got the same object as the row before.
    std::shared_ptr<VoruzaPublishComponentModalTransitionDelegate> transition;
    const struct {
        VoruzaPublishActionType type;
        std::function<void()> open;
        // The ids expected on the component. A call that names no revision expects 0: work in
        // progress 7 alone gives 7 and 0, with revision 71 it gives 7 and 71.
        long id, revision;
    } rows[] = {
        {VoruzaPublishActionTypeProjectView, [&] { kit.showProjectWithId(ns::Value(5), presenter, host); }, 5, 0},
        {VoruzaPublishActionTypeWIPView, [&] { kit.showWorkInProgressWithId(ns::Value(7), presenter, host); }, 7, 0},
        {VoruzaPublishActionTypeWIPView,
         [&] { kit.showWorkInProgressWithId(ns::Value(7), ns::Value(71), presenter, host); }, 7, 71},
    };
    for (const auto& row : rows) {
        row.open();
        scope.advance(1);
        auto container =
            std::dynamic_pointer_cast<VoruzaPublishComponentNavigationController>(presenter->presentedViewController());
        ASSERT_TRUE(container);
        auto component = std::dynamic_pointer_cast<TestComponent>(kit.currentComponentController());
        ASSERT_TRUE(component);
        EXPECT_EQ(container->componentViewController(), component);
        EXPECT_EQ(kit.currentComponentActionType(), row.type);
        EXPECT_EQ(component->identifier.integerValue(), row.id);
        EXPECT_EQ(component->revisionId.integerValue(), row.revision);
        EXPECT_EQ(component->delegate.lock(), std::static_pointer_cast<VoruzaPublishDelegate>(host));
        EXPECT_EQ(container->modalPresentationStyle(), ui::ModalPresentationStyle::Custom);
        EXPECT_TRUE(container->modalPresentationCapturesStatusBarAppearance());
        ASSERT_TRUE(kit.componentTransitioningDelegate());
        if (transition)
            EXPECT_EQ(kit.componentTransitioningDelegate(), transition) << "made once, kept for every component";
        transition = kit.componentTransitioningDelegate();
        EXPECT_EQ(container->transitioningDelegate(),
                  std::static_pointer_cast<ui::ViewControllerTransitioningDelegate>(transition));
        // Clears the presenter for the next row, which would otherwise still find this row's
        // container on it.
        presenter->dismissViewControllerAnimated(false);
        scope.advance(1);
    }
    // Other action types present nothing.
    auto stray = TestComponent::create({});
    // The facade still holds the last row's component after its dismissal. Without this reset the
    // final check for no current component would fail whatever the two calls below did.
    kit.setCurrentComponentController(nullptr);
    // Both calls pair a method with an action type of the other sort: a viewer component with a
    // publish type, then an editor's navigation controller with a viewer type.
    kit.presentPublishComponent(stray, presenter, VoruzaPublishActionTypeProjectPublish);
    kit.presentPublishNavigationController(VoruzaPublishNavigationController::create(), presenter,
                                           VoruzaPublishActionTypeProjectView, nullptr);
    scope.advance(1);
    EXPECT_FALSE(presenter->presentedViewController());
    EXPECT_FALSE(kit.currentComponentController());
}

// Holds requests at the server so that a cancel meets them in flight, then checks which ones end
// with the cancelled error and which still get an answer. This runs for the project editor, then
// for the work in progress editor, and ends with the flags those cancels set.
TEST_F(FacadeTest, CancellingAnEditorCancelsItsOwnRequestsOnceAndItsFlowClearsTheFlag)
{
    auto& kit = VoruzaPublish::sharedInstance();
    std::map<std::string, long> answers; // "METHOD path" -> the error code (0 for an answer)
    // The callback copies its row name but refers to the map on the test's stack, so requests must
    // be answered before the test returns. The wait for eleven answers at the end sees to that.
    auto record = [&](std::string row) {
        return [&answers, row](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            answers[row] = response->error ? response->error->code() : 0;
        };
    };
    // Requests wait at the server until released; at most six reach it at once, so the two editors go in turn.
    auto waitingCount = [&](const std::vector<std::string>& paths) {
        // Counts requests, not paths: two methods waiting on one path add two.
        int count = 0;
        for (const auto& path : paths)
            count += server.waitingAt(path);
        return count;
    };
    const std::vector<std::string> projectPaths = {"/v2/projects/5",
                                                   "/v2/projects/6",
                                                   "/v2/project/editor",
                                                   "/v2/project/editor/12/modules",
                                                   "/v2/project/editor/12/modules/77",
                                                   "/v2/project/editor/12"};
    for (const auto& path : projectPaths)
        server.holdPath(path);
    // These ids mark what belongs to the current editor: project 5, draft 12 and its module 77.
    // They have to be in place before the cancel, and the request for project 6 matches none of
    // them.
    VoruzaPublishProjectSpecs::sharedSpecs()->setProjectId(ns::Value(5));
    auto draft = std::make_shared<VoruzaPublishProject>();
    draft->projectId = ns::Value(12);
    kit.setOperatingProject(draft);
    kit.setDeletingModuleId(ns::Value(77));
    VoruzaPublishProject::projectWithId(ns::Value(5), record("GET /v2/projects/5"));
    VoruzaPublishProject::projectWithId(ns::Value(6), record("GET /v2/projects/6"));
    VoruzaPublishProject::startDraftWithCompletion(record("POST /v2/project/editor"));
    VoruzaPublishProject::addEmbedToProjectWithId(ns::Value(12), "<b></b>", record("POST modules"));
    VoruzaPublishProject::deleteModuleOfProjectWithId(ns::Value(12), ns::Value(77), record("DELETE module"));
    VoruzaPublishProject::publishProjectWithId(ns::Value(12), record("PUT /v2/project/editor/12"));
    // Cancelling earlier could hit requests that had not yet reached the server.
    ASSERT_TRUE(until([&] { return waitingCount(projectPaths) == 6; }));

    kit.cancelCurrentProjectEditorTask();
    EXPECT_TRUE(kit.isCancellingProjectEditorTask());
    // Five of the six end here. The sixth, for project 6, is still held by the server and can't
    // add an answer before its path is released.
    ASSERT_TRUE(until([&] { return answers.size() == 5; }));
    for (const char* row : {"GET /v2/projects/5", "POST /v2/project/editor", "POST modules", "DELETE module",
                            "PUT /v2/project/editor/12"})
        EXPECT_EQ(answers[row], ns::kURLErrorCancelled) << row;
    // Uses count because the subscript operator would insert the missing key, and the waits below
    // rely on the size of the map.
    EXPECT_FALSE(answers.count("GET /v2/projects/6")) << "another project's request goes on";

    // A second cancel before the flow's error handler ran does nothing: a new request of a row survives it.
    VoruzaPublishProject::projectWithId(ns::Value(5), record("GET /v2/projects/5 again"));
    // The cancelled request of that path still waits at the server until its release: the new one is the second.
    ASSERT_TRUE(until([&] { return server.waitingAt("/v2/projects/5") == 2; }));
    kit.cancelCurrentProjectEditorTask();
    for (const auto& path : projectPaths)
        server.releasePath(path);
    // Five cancelled rows plus the two survivors, project 6 and the repeated project 5, make
    // seven.
    ASSERT_TRUE(until([&] { return answers.size() == 7; }));
    EXPECT_EQ(answers["GET /v2/projects/5 again"], 0);
    EXPECT_EQ(answers["GET /v2/projects/6"], 0);

    const std::vector<std::string> wipPaths = {"/v2/wips/7", "/v2/wips/7/71", "/v2/wips/8"};
    for (const auto& path : wipPaths)
        server.holdPath(path);
    auto wipSpecs = VoruzaPublishWIPSpecs::sharedSpecs();
    wipSpecs->setOriginalWIPId(ns::Value(3));
    wipSpecs->setWorkInProgressId(ns::Value(7));
    wipSpecs->setRevisionId(ns::Value(71));
    VoruzaPublishWorkInProgress::updateWipWithId(ns::Value(7), ns::Dictionary::create({{"title", "t"}}),
                                                 record("PUT /v2/wips/7"));
    VoruzaPublishWorkInProgress::updateRevisionWithWipId(
        ns::Value(7), ns::Value(71), ns::Dictionary::create({{"description", "d"}}), record("PUT /v2/wips/7/71"));
    VoruzaPublishWorkInProgress::wipRevisionWithId(ns::Value(71), ns::Value(7), record("GET /v2/wips/7/71"));
    VoruzaPublishWorkInProgress::wipWithId(ns::Value(8), record("GET /v2/wips/8"));
    // One request waits on the path of 7, two on 7/71 (a PUT and a GET) and one on 8, which makes
    // four.
    ASSERT_TRUE(until([&] { return waitingCount(wipPaths) == 4; }));
    kit.cancelCurrentWorkInProgressEditorTask();
    // Three cancellations on top of the seven earlier answers. The GET for 8 is still held and
    // brings the total to eleven after the release.
    ASSERT_TRUE(until([&] { return answers.size() == 10; }));
    for (const char* row : {"PUT /v2/wips/7", "PUT /v2/wips/7/71", "GET /v2/wips/7/71"})
        EXPECT_EQ(answers[row], ns::kURLErrorCancelled) << row;
    EXPECT_FALSE(answers.count("GET /v2/wips/8")) << "a work in progress's own GET is no row";
    for (const auto& path : wipPaths)
        server.releasePath(path);
    ASSERT_TRUE(until([&] { return answers.size() == 11; }));
    EXPECT_EQ(answers["GET /v2/wips/8"], 0);

    // The flag a cancel left while no flow ran is cleared when the next editor's flow starts.
    EXPECT_TRUE(kit.isCancellingProjectEditorTask());
    kit.showProjectEditorWithSpecs(VoruzaPublishProjectSpecs::create(), presenter, host);
    ASSERT_TRUE(projectHandedOver());
    EXPECT_FALSE(kit.isCancellingProjectEditorTask());
    // The two editors keep separate flags: starting a project flow leaves the one set by the work
    // in progress cancel.
    EXPECT_TRUE(kit.isCancellingWIPEditorTask());
    // The project editor's screen shows over the presenter; it goes before another editor can show.
    scope.advance(0.5);
    presenter->dismissViewControllerAnimated(false);
    scope.advance(0.5);
    kit.showWorkInProgressEditorWithSpecs(VoruzaPublishWIPSpecs::create(), presenter, host);
    EXPECT_TRUE(kit.isCancellingWIPEditorTask()) << "a failed entry starts no flow";
    // The image is what sets this entry apart from the failed one above, which passed empty specs.
    auto wip = VoruzaPublishWIPSpecs::create();
    wip->setImage(cg::Image::create(640, 320, cg::PixelFormat::RGBA8Premultiplied));
    kit.showWorkInProgressEditorWithSpecs(wip, presenter, host);
    ASSERT_TRUE(wipHandedOver());
    EXPECT_FALSE(kit.isCancellingWIPEditorTask());
}

// Follows the user through the defaults, reading it back through the facade and then with an
// outside parser. The rest covers the talent-search flag, which is stored under its own key and
// filled in by a network answer.
TEST_F(FacadeTest, TheSignedInUserIsKeptInTheDefaultsWithItsTalentSearchFlag)
{
    auto user = VoruzaPublishUser::create();
    user->displayName = "Ada Lovelace";
    user->uniqueID = ns::Value(7);
    VoruzaPublish::storeCurrentUser(user);
    auto back = VoruzaPublish::currentUser();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->displayName.value_or(""), "Ada Lovelace");

    // python's plistlib reads the defaults file and the keyed archive inside it.
    const std::string script = "import sys, plistlib\n"
                               "defaults = plistlib.load(open(sys.argv[1], 'rb'))\n"
                               "archive = plistlib.loads(defaults['VoruzaPublishLoggedInUserKey'])\n"
                               "def find(node):\n"
                               "    if isinstance(node, dict):\n"
                               "        for k, v in node.items():\n"
                               "            if k == 'displayName' and isinstance(v, str): return v\n"
                               "            found = find(v)\n"
                               "            if found: return found\n"
                               "    if isinstance(node, list):\n"
                               "        for v in node:\n"
                               "            found = find(v)\n"
                               "            if found: return found\n"
                               "print(find(archive))\n";
    const std::string path = ns::UserDefaults::standardUserDefaults()->path();
    // The script opens the outer property list, parses the archive stored in it as a second one,
    // and searches that depth first for the name. Error output is merged in, so a Python failure
    // shows up in the comparison.
    EXPECT_EQ(ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                               ns::testing::shellQuoted(path) + " 2>&1"),
              "Ada Lovelace\n");

    // The talent-search flag: the stored request's answer. The job route holds searches for the signed-in person.
    ASSERT_TRUE(until([] {
        // A null object means no answer has been stored yet. The getter can't show this, since it
        // returns false both then and for a stored NO.
        return !ns::UserDefaults::standardUserDefaults()->objectForKey(VoruzaPublishLoggedInUserTSEnabledKey).isNull();
    }));
    EXPECT_TRUE(VoruzaPublish::isCurrentUserTalentSearchEnabled());
    VoruzaPublish::removeCurrentUser();
    EXPECT_FALSE(VoruzaPublish::currentUser());
    EXPECT_TRUE(VoruzaPublish::isCurrentUserTalentSearchEnabled()) << "the flag stays";

    // Nothing stored: NO at once, then the network's answer.
    ns::UserDefaults::standardUserDefaults()->removeObjectForKey(VoruzaPublishLoggedInUserTSEnabledKey);
    // Storing the user has already caused a request, so the check below compares with this count
    // rather than with zero.
    const auto asked = server.requestsTo("/v2/jobs").size();
    EXPECT_FALSE(VoruzaPublish::isCurrentUserTalentSearchEnabled());
    // Polls the defaults directly: the getter asks the network when nothing is stored, so polling
    // through it could add requests to the count.
    ASSERT_TRUE(until([] {
        return !ns::UserDefaults::standardUserDefaults()->objectForKey(VoruzaPublishLoggedInUserTSEnabledKey).isNull();
    }));
    EXPECT_TRUE(VoruzaPublish::isCurrentUserTalentSearchEnabled());
    EXPECT_EQ(server.requestsTo("/v2/jobs").size(), asked + 1);
    // An answer without job data must store NO. The getter is false before and after, and the wait
    // between the two calls shows that the second reads a stored value.
    server.script("GET", "/v2/jobs", {200, "{}"});
    ns::UserDefaults::standardUserDefaults()->removeObjectForKey(VoruzaPublishLoggedInUserTSEnabledKey);
    EXPECT_FALSE(VoruzaPublish::isCurrentUserTalentSearchEnabled());
    ASSERT_TRUE(until([] {
        return !ns::UserDefaults::standardUserDefaults()->objectForKey(VoruzaPublishLoggedInUserTSEnabledKey).isNull();
    }));
    EXPECT_FALSE(VoruzaPublish::isCurrentUserTalentSearchEnabled());
}

// Runs three kinds of publishing screen, with and without the upload reached and with and without
// a delegate, twelve cases in all. It then checks that a viewer closes only through the dismissal
// of its own kind.
TEST_F(FacadeTest, PublishingScreensCloseThroughTheFacadeWithTheCallbacksOfTheirKind)
{
    auto& kit = VoruzaPublish::sharedInstance();
    enum class Host { None, Recording };
    const struct {
        VoruzaPublishActionType type;
        const char *will, *did;
        // Null for profile editing, which resets no specs and records no cancel action.
        const char* target;
    } kinds[] = {
        {VoruzaPublishActionTypeProjectPublish, "projectPublishWillClose", "projectPublishDidClose", "Folivo-Project"},
        {VoruzaPublishActionTypeWIPPublish, "wipPublishWillClose", "wipPublishDidClose", "Folivo-WIP"},
        {VoruzaPublishActionTypeProfileEdit, "profileEditWillClose", "profileEditDidClose", nullptr},
    };
    for (const auto& kind : kinds)
        for (bool reachedUpload : {false, true})
            for (Host who : {Host::None, Host::Recording}) {
                SCOPED_TRACE(std::to_string(kind.type) + (reachedUpload ? " uploading" : " early") +
                             (who == Host::None ? " no host" : " host"));
                auto delegate = who == Host::Recording ? std::make_shared<RecordingPublishDelegate>() : nullptr;
                // Both titles are set again in each case, because an earlier one may have cleared
                // them, and so that the specs of the other kind can be seen to survive.
                VoruzaPublishProjectSpecs::sharedSpecs()->setTitle("draft");
                VoruzaPublishWIPSpecs::sharedSpecs()->setTitle("draft");
                auto root = ui::ViewController::create();
                auto navigation = VoruzaPublishNavigationController::createWithRootViewController(root);
                // Set to true beforehand so that the presentation has something to clear.
                kit.setPublishDidReachUploadBeforeDismissal(true);
                kit.presentPublishNavigationController(navigation, presenter, kind.type, delegate);
                EXPECT_FALSE(kit.publishDidReachUploadBeforeDismissal()) << "each presentation clears it";
                scope.advance(1);
                ASSERT_EQ(presenter->presentedViewController(), navigation);
                // Has to follow the presentation, which would have cleared the value.
                kit.setPublishDidReachUploadBeforeDismissal(reachedUpload);
                // The recorded actions pile up over the cases, so each case looks at the growth
                // and not at the total.
                const auto before = sharingActions().size();
                kit.dismissPublishNavigationController(navigation, kind.type, delegate);
                // No time has passed since the dismiss call, so the first callback must come from
                // within it; the second waits for the dismissal to finish.
                if (delegate)
                    EXPECT_EQ(delegate->calls, std::vector<std::string>{kind.will}) << "before the dismissal";
                scope.advance(1);
                EXPECT_FALSE(presenter->presentedViewController());
                if (delegate)
                    EXPECT_EQ(delegate->calls, (std::vector<std::string>{kind.will, kind.did}));
                // Leaving before the upload throws the draft away. An early project close clears
                // the project title and records one action; the same close after the upload, or
                // any profile edit, does neither.
                const bool resets = !reachedUpload && kind.target;
                EXPECT_EQ(!VoruzaPublishProjectSpecs::sharedSpecs()->title(),
                          resets && kind.type == VoruzaPublishActionTypeProjectPublish);
                EXPECT_EQ(!VoruzaPublishWIPSpecs::sharedSpecs()->title(),
                          resets && kind.type == VoruzaPublishActionTypeWIPPublish);
                const auto actions = sharingActions();
                // A fatal check, so that the last element is never read from an empty list.
                ASSERT_EQ(actions.size(), before + (resets ? 1 : 0));
                if (resets)
                    EXPECT_EQ(actions.back(), (std::pair<std::string, std::string>{"Publish UX Cancel", kind.target}));
            }

    // A viewer dismissal of the other kind does nothing and never calls its completion.
    publish_testing::TestViewersScope viewers;
    kit.showWorkInProgressWithId(ns::Value(7), presenter, host);
    scope.advance(1);
    // Shared by both dismissals: it must stay false after the project one and turn true after the
    // one that fits the viewer shown.
    bool completed = false;
    kit.dismissProjectViewerAnimated(true, [&] { completed = true; });
    scope.advance(1);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(presenter->presentedViewController());
    kit.dismissWorkInProgressViewerAnimated(true, [&] { completed = true; });
    scope.advance(1);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(presenter->presentedViewController());
    EXPECT_TRUE(host->calls.empty()) << "the host's own dismissal tells no delegate";
    EXPECT_TRUE(kit.currentComponentController()) << "kept until the next presentation";
}

} // namespace

namespace {

// Sets one accent and reads three colours from it, then clears it, and finally checks that the app
// id given to the facade arrives in the separate account store.
TEST_F(FacadeTest, TheHostsAccentGivesALighterAndADarkerOneAndItsSocialIdReachesTheAccountStore)
{
    auto& kit = VoruzaPublish::sharedInstance();
    // Half-saturated blue at 0.8 brightness, given at alpha 0.3: the alpha is dropped.
    kit.setAccentColor(cg::colorFromHSB({0.6, 0.5, 0.8, 0.3}));
    const struct {
        const char* name;
        std::optional<ui::Color> color;
        // The lighter colour keeps three quarters of the saturation, 0.5 × 0.75 = 0.375, and the
        // darker one three quarters of the brightness, 0.8 × 0.75 = 0.6. The hue stays the same.
        cg::HSB expected;
    } rows[] = {{"accent", kit.accentColor(), {0.6, 0.5, 0.8, 1}},
                {"light", kit.lightAccentColor(), {0.6, 0.375, 0.8, 1}},
                {"dark", kit.darkAccentColor(), {0.6, 0.5, 0.6, 1}}};
    for (const auto& row : rows) {
        ASSERT_TRUE(row.color) << row.name;
        const cg::HSB hsb = cg::hsbFromColor(*row.color);
        // Compared with a tolerance because the values have been converted from HSB to a colour
        // and back. Alpha takes no part in that and must be exactly 1.
        EXPECT_NEAR(hsb.hue, row.expected.hue, 1e-9) << row.name;
        EXPECT_NEAR(hsb.saturation, row.expected.saturation, 1e-9) << row.name;
        EXPECT_NEAR(hsb.brightness, row.expected.brightness, 1e-9) << row.name;
        EXPECT_EQ(row.color->alpha, 1) << row.name;
    }
    kit.clearAccentColor();
    EXPECT_FALSE(kit.accentColor()) << "the viewers' own colours again";
    EXPECT_FALSE(kit.lightAccentColor());
    EXPECT_FALSE(kit.darkAccentColor());
    kit.setFacebookAppId("424242");
    EXPECT_EQ(VoruzaPublishAccountStore::sharedAccountStore().facebookAppId(), "424242");
}

// Presents and dismisses the screen with animation requested, and expects both to complete almost
// at once.
TEST_F(FacadeTest, TheCustomModalScreenCrossFadesOverItsPresenterAtOnce)
{
    auto modal = VoruzaPublishCustomModalViewController::create();
    EXPECT_EQ(modal->modalPresentationStyle(), ui::ModalPresentationStyle::Custom);
    // The screen acts as its own transitioning delegate, so its custom style is carried out by the
    // same object that is presented.
    modal->setTransitioningDelegate(std::dynamic_pointer_cast<ui::ViewControllerTransitioningDelegate>(modal));
    bool shown = false;
    presenter->presentViewController(modal, true, [&] { shown = true; });
    // A step this short would leave a transition of ordinary length unfinished, so the completion
    // having run shows that there is no real duration.
    scope.advance(0.01);
    EXPECT_TRUE(shown) << "no duration";
    EXPECT_EQ(modal->view()->alpha(), 1);
    EXPECT_EQ(modal->view()->frame(), presenter->view()->frame());
    EXPECT_EQ(modal->view()->backgroundColor(), (ui::Color{0, 0, 0, 0}));
    EXPECT_TRUE(modal->view()->isExclusiveTouch());
    EXPECT_TRUE(presenter->view()->window()) << "the presenter stays under it";
    bool gone = false;
    modal->dismissViewControllerAnimated(true, [&] { gone = true; });
    scope.advance(0.01);
    EXPECT_TRUE(gone);
    // The test still owns the screen after its dismissal, so the end value of the fade can be read
    // from its view.
    EXPECT_EQ(modal->view()->alpha(), 0);
    EXPECT_FALSE(presenter->presentedViewController());
}

} // namespace
