#include "publish/tests/FacadeTest.h"

#include "model/auth/base/VoruzaAuthUserProfile.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "publish/VoruzaPublishGateScreens.h"
#include "publish/kit/lists/GXButton.h"

#include <chrono>

namespace {

using facade_testing::FacadeTest;

std::shared_ptr<VoruzaAuthUserProfile> account(const std::string& id, bool enterprise)
{
    auto profile = VoruzaAuthUserProfile::initWithVoruzaID(id, "Ada", "Ada", "Lovelace", "ada@example.com", "true");
    profile->isEnterpriseUser = enterprise;
    return profile;
}

// The ignored-warnings list as python's plistlib reads it from the defaults file ("-" when the key is absent).
std::string ignoredList()
{
    const std::string script = "import sys, plistlib, os\n"
                               "p = sys.argv[1]\n"
                               "d = plistlib.load(open(p, 'rb')) if os.path.exists(p) else {}\n"
                               "v = d.get('VoruzaPublishEnterpriseWarningIgnored')\n"
                               "print('-' if v is None else ','.join(v))\n";
    return ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                            ns::testing::shellQuoted(ns::UserDefaults::standardUserDefaults()->path()) + " 2>&1");
}

template <class Screen> std::shared_ptr<Screen> presentedGate(ui::ViewController& presenter)
{
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(presenter.presentedViewController());
    if (!navigation || navigation->viewControllers().empty())
        return nullptr;
    return std::dynamic_pointer_cast<Screen>(navigation->viewControllers().front());
}

TEST_F(FacadeTest, AnEnterpriseAccountIsWarnedOnceBeforeItsFirstPublicationAndNoOtherIs)
{
    using Warning = VoruzaPublishProfileEnterpriseWarningViewController;
    enum class Answer { None, Continue, Cancel };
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
        if (row.before.empty()) {
            defaults->removeObjectForKey(VoruzaPublishEnterpriseWarningIgnored);
        } else {
            auto list = ns::Array::create();
            for (const auto& id : row.before)
                list->addObject(ns::Value(id));
            defaults->setObject(ns::Value(list), VoruzaPublishEnterpriseWarningIgnored);
        }
        ASSERT_TRUE(defaults->synchronize());
        auth->setUserProfile(account(row.who, row.enterprise));
        int successes = 0;
        std::vector<ns::ErrorPtr> errors;
        VoruzaPublish::loginIfNecessaryForActionType(
            row.type, presenter, [&](const std::shared_ptr<VoruzaAuthUserProfile>&) { ++successes; },
            [&](const ns::ErrorPtr& error) { errors.push_back(error); });
        scope.advance(1);
        auto warning = presentedGate<Warning>(*presenter);
        EXPECT_EQ(static_cast<bool>(warning), row.warned);
        EXPECT_FALSE(presentedGate<VoruzaPublishProfileNotValidatedViewController>(*presenter))
            << "every profile counts as verified";
        if (warning) {
            EXPECT_EQ(successes, 0) << "the caller waits while the warning is up";
            if (row.answer == Answer::Continue)
                warning->continueButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
            else
                warning->cancelButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
            scope.advance(1);
            EXPECT_FALSE(presenter->presentedViewController());
        }
        EXPECT_EQ(successes, row.answer == Answer::Cancel ? 0 : 1);
        ASSERT_EQ(errors.size(), row.answer == Answer::Cancel ? 1u : 0u);
        if (!errors.empty()) {
            EXPECT_EQ(errors.front()->domain(), "VoruzaPublishErrorDomain");
            EXPECT_EQ(errors.front()->code(), 1);
        }
        EXPECT_EQ(ignoredList(), std::string(row.after) + "\n");
        EXPECT_EQ(VoruzaPublish::isPublishAdvisedForProfile(*account(row.who, row.enterprise)),
                  !row.enterprise || std::string(row.after).find(row.who) != std::string::npos);
    }
}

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
        VoruzaPublishProjectSpecs::sharedSpecs()->setTitle("draft");
        VoruzaPublishWIPSpecs::sharedSpecs()->setTitle("draft");
        const auto before = sharingActions().size();
        if (row.closeFromBar)
            warning->navigationItem()->leftBarButtonItem()->action()();
        else
            warning->cancelButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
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
        const bool project = std::string(row.target) == "Folivo-Project";
        EXPECT_EQ(!VoruzaPublishProjectSpecs::sharedSpecs()->title(), project);
        EXPECT_EQ(!VoruzaPublishWIPSpecs::sharedSpecs()->title(), !project);
    }
}

TEST_F(FacadeTest, ContinueActsOnceAndSucceedsOnlyOnceTheWarningIsGone)
{
    auth->setUserProfile(account("E1", true));
    int successes = 0;
    VoruzaPublish::warnEntepriseUserBeforePublishingForActionType(
        VoruzaPublishActionTypeWIPPublish, presenter, [&] { ++successes; }, nullptr);
    scope.advance(1);
    auto warning = presentedGate<VoruzaPublishProfileEnterpriseWarningViewController>(*presenter);
    ASSERT_TRUE(warning);
    warning->continueButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_FALSE(warning->continueButton()->isEnabled());
    EXPECT_FALSE(warning->cancelButton()->isEnabled());
    // A second click on a disabled button acts not.
    warning->continueButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(successes, 0) << "only after the dismissal";
    scope.advance(1);
    EXPECT_FALSE(presenter->presentedViewController());
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(ignoredList(), "E1\n");

    // With nobody signed in nothing is appended.
    auth->setUserProfile(nullptr);
    VoruzaPublishProfileEnterpriseWarningViewController::addVoruzaIDToIgnoredDefaults();
    EXPECT_EQ(ignoredList(), "E1\n");
}

} // namespace
