// The completion step: which success screen appears where, the host's did-complete, the reset of the specs, and a
// cancel that arrives after the last request deletes what the flow made.
#include "SharingTest.h"

#include "platform/ui/containers/NavigationController.h"
#include "publish/VoruzaPublishSuccessViewController.h"
#include "publish/base/content/VoruzaPublishContent.h"

using sharing_testing::SharingTest;

namespace completion_tests {

// A keyring of the test's own for the whole process, before anything talks to a bus.
class KeyringEnvironment : public ::testing::Environment {
public:
    // Only the side effect of shared() is wanted here, so its result is dropped on purpose.
    void SetUp() override { (void)sec::testing::SecretServiceSession::shared(); }
};
// This runs during static initialisation, so the environment is registered before main starts the
// tests, and googletest runs its SetUp ahead of the first one. Googletest owns the object and
// deletes it, so nothing here may. The constant exists only to give the call a place at namespace
// scope, hence maybe_unused.
[[maybe_unused]] const auto* const kKeyring = ::testing::AddGlobalTestEnvironment(new KeyringEnvironment);

// How a host answers the completion step.
enum class HostKind { None, DidCompleteNil, DidCompleteController, ShouldPresentNo, Neither };

// A scripted host for both delegate protocols. Its kind decides which optional methods it claims
// to implement and what they answer, and it records what it is told so that a test can compare
// ids, counts and errors afterwards.
class EndingHost : public VoruzaPublishProjectDelegate, public VoruzaPublishWIPDelegate {
public:
    explicit EndingHost(HostKind kind) : kind(kind) {}
    bool implementsProjectPublishDidComplete() const override { return completes(); }
    std::shared_ptr<ui::ViewController> projectPublishDidComplete(const ns::Value& projectId) override
    {
        // A project has no revision, so a null value fills the second place. The table test turns
        // that null into -1.
        completed.emplace_back(projectId, ns::Value());
        // ShouldPresentNo also returns null here. What sets it apart from DidCompleteNil is the
        // should-present pair below, not this answer.
        return kind == HostKind::DidCompleteController ? answer : nullptr;
    }
    bool implementsProjectPublishShouldPresentSuccessPopup() const override
    {
        // Just one kind claims this method, so for the others the false below must have no
        // influence on whether a screen appears.
        return kind == HostKind::ShouldPresentNo;
    }
    bool projectPublishShouldPresentSuccessPopup() override { return false; }
    bool implementsWipPublishDidComplete() const override { return completes(); }
    std::shared_ptr<ui::ViewController> wipPublishDidComplete(const ns::Value& wipId,
                                                              const ns::Value& revisionId) override
    {
        // Both ids are kept because the WIP's id and the revision's id come from different places
        // in the revision endings: the first from the specs, the second from the revision passed
        // in.
        completed.emplace_back(wipId, revisionId);
        return kind == HostKind::DidCompleteController ? answer : nullptr;
    }
    bool implementsWipPublishShouldPresentSuccessPopup() const override { return kind == HostKind::ShouldPresentNo; }
    bool wipPublishShouldPresentSuccessPopup() override { return false; }
    void projectPublishDidFail(const ns::ErrorPtr& error) override { failures.push_back(error); }
    void wipPublishDidFail(const ns::ErrorPtr& error) override { failures.push_back(error); }

    HostKind kind;
    // Handed back by did-complete for DidCompleteController alone. The test must set it first, or
    // that kind answers null just like DidCompleteNil.
    std::shared_ptr<ui::ViewController> answer;
    std::vector<std::pair<ns::Value, ns::Value>> completed;
    std::vector<ns::ErrorPtr> failures;

private:
    // ShouldPresentNo counts as completing, so such a host can refuse the screen and still be
    // told. None stands for no delegate at all, while Neither is a delegate that claims none of
    // the optional methods.
    bool completes() const { return kind != HostKind::None && kind != HostKind::Neither; }
};

// Revision and DetailsChange share one entry point and differ only in the specs that end()
// prepares for them.
enum class Ending { Project, NewWIP, Revision, DetailsChange };
enum class Where { Nowhere, OnPresenter, OnHostsController };

std::shared_ptr<VoruzaPublishProject> project42()
{
    auto project = std::make_shared<VoruzaPublishProject>();
    project->projectId = ns::Value(42);
    project->url = ns::URL::URLWithString("https://folivo.pelloc.invalid/gallery/42/Harbour");
    return project;
}

std::shared_ptr<VoruzaPublishWIPRevision> revision9()
{
    // It carries no id of the WIP it belongs to, which is why the revision endings must put that
    // id in the specs.
    auto revision = std::make_shared<VoruzaPublishWIPRevision>();
    revision->revisionId = ns::Value(9);
    revision->url = ns::URL::URLWithString("https://folivo.pelloc.invalid/wip/5/9");
    revision->shortUrl = ns::URL::URLWithString("https://fol.invalid/r9");
    revision->revisionDescription = std::string("Second pass");
    return revision;
}

std::shared_ptr<VoruzaPublishWorkInProgress> wip5()
{
    auto wip = std::make_shared<VoruzaPublishWorkInProgress>();
    wip->workInProgressId = ns::Value(5);
    wip->title = std::string("Harbour at dawn");
    wip->url = ns::URL::URLWithString("https://folivo.pelloc.invalid/wip/5");
    // The success screen of a new WIP is expected to show revision 9, and this list is the only
    // way that ending receives it.
    wip->revisions.push_back(revision9());
    return wip;
}

// The success screen at the root of what the controller presents.
std::shared_ptr<VoruzaPublishSuccessViewController> successOn(const ui::ViewController& controller)
{
    // The cast yields null both when nothing is presented and when something other than a
    // navigation controller is, so callers can use this function to check that no success screen
    // is there.
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(controller.presentedViewController());
    // The emptiness check has to come before front(), which is undefined on an empty vector.
    if (!navigation || navigation->viewControllers().empty())
        return nullptr;
    return std::dynamic_pointer_cast<VoruzaPublishSuccessViewController>(navigation->viewControllers().front());
}

class CompletionTest : public SharingTest {
protected:
    // The ending as its flow calls it, with the specs it leaves.
    void end(Ending ending, const std::shared_ptr<EndingHost>& delegate)
    {
        // The specs are filled before the ending is called, because the ending reads ids from them
        // and may reset them. Both kinds get a title whatever the ending, which gives specsReset
        // something to look for.
        auto wipSpecs = VoruzaPublishWIPSpecs::sharedSpecs();
        auto projectSpecs = VoruzaPublishProjectSpecs::sharedSpecs();
        wipSpecs->setTitle(std::string("left by the editor"));
        projectSpecs->setTitle(std::string("left by the editor"));
        // The revision ending takes its WIP from here: 7 from the specs and 9 from revision9()
        // give the pair (7, 9) that the host is expected to hear.
        if (ending == Ending::Revision)
            wipSpecs->setOriginalWIPId(ns::Value(7));
        // With a WIP id and a revision id already in the specs, the same call counts as a change
        // of details. The host then hears (8, 9), and a cancel deletes nothing.
        if (ending == Ending::DetailsChange) {
            wipSpecs->setWorkInProgressId(ns::Value(8));
            wipSpecs->setRevisionId(ns::Value(9));
        }
        switch (ending) {
        case Ending::Project:
            VoruzaPublish::shareProjectIfNecessary(project42(), presenter, delegate);
            break;
        case Ending::NewWIP:
            VoruzaPublish::shareWIP(wip5(), presenter, delegate);
            break;
        case Ending::Revision:
        case Ending::DetailsChange:
            VoruzaPublish::shareWIPRevision(revision9(), presenter, delegate);
            break;
        }
    }
    static bool specsReset(Ending ending)
    {
        // end() has always set this title, so a missing one proves a reset. Only the specs of the
        // ending's own kind are looked at.
        return ending == Ending::Project ? !VoruzaPublishProjectSpecs::sharedSpecs()->title().has_value()
                                         : !VoruzaPublishWIPSpecs::sharedSpecs()->title().has_value();
    }
};

TEST_F(CompletionTest, EachEndingShowsItsScreenWhereTheHostSaysTellsItAndResetsTheSpecs)
{
    using Ids = std::vector<std::pair<long, long>>; // (id, revision or -1)
    // One combination of ending and host, with the place of the screen, whether the specs are
    // reset, and the exact did-complete calls expected.
    struct Row {
        Ending ending;
        HostKind kind;
        Where where;
        bool reset;
        Ids completed;
    };
    // A new WIP differs from the other endings. It never shows a screen on the presenter, its
    // specs stay when there is no host or the host claims nothing, and a host that refuses the
    // popup is not told of the completion although the specs are reset. A project or revision
    // ending with that same host does report its ids.
    const std::vector<Row> rows = {
        {Ending::Project, HostKind::None, Where::OnPresenter, true, {}},
        {Ending::Project, HostKind::DidCompleteNil, Where::OnPresenter, true, {{42, -1}}},
        {Ending::Project, HostKind::DidCompleteController, Where::OnHostsController, true, {{42, -1}}},
        {Ending::Project, HostKind::ShouldPresentNo, Where::Nowhere, true, {{42, -1}}},
        {Ending::Project, HostKind::Neither, Where::OnPresenter, true, {}},
        {Ending::NewWIP, HostKind::None, Where::Nowhere, false, {}},
        {Ending::NewWIP, HostKind::DidCompleteNil, Where::Nowhere, true, {{5, -1}}},
        {Ending::NewWIP, HostKind::DidCompleteController, Where::OnHostsController, true, {{5, -1}}},
        {Ending::NewWIP, HostKind::ShouldPresentNo, Where::Nowhere, true, {}},
        {Ending::NewWIP, HostKind::Neither, Where::Nowhere, false, {}},
        {Ending::Revision, HostKind::None, Where::OnPresenter, true, {}},
        {Ending::Revision, HostKind::DidCompleteNil, Where::OnPresenter, true, {{7, 9}}},
        {Ending::Revision, HostKind::DidCompleteController, Where::OnHostsController, true, {{7, 9}}},
        {Ending::Revision, HostKind::ShouldPresentNo, Where::Nowhere, true, {{7, 9}}},
        {Ending::Revision, HostKind::Neither, Where::OnPresenter, true, {}},
        {Ending::DetailsChange, HostKind::DidCompleteController, Where::OnHostsController, true, {{8, 9}}},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE("row " + std::to_string(i));
        auto delegate = row.kind == HostKind::None ? nullptr : std::make_shared<EndingHost>(row.kind);
        // Made for every row, even where no host returns it, so that the checks below can look at
        // it without a condition.
        auto hosts = ui::ViewController::create();
        // The host's controller is put on screen first, so the success screen can be presented
        // from it. The presenter then presents this plain controller, and successOn(*presenter)
        // stays null for these rows.
        if (delegate && row.kind == HostKind::DidCompleteController) {
            presenter->presentViewController(hosts, false);
            delegate->answer = hosts;
        }
        end(row.ending, delegate);
        scope.advance(1);

        auto onPresenter = row.where == Where::OnPresenter ? successOn(*presenter) : nullptr;
        auto onHosts = successOn(*hosts);
        // For Nowhere this picks onHosts, so the next line expects null there, and the check after
        // it covers the presenter separately.
        const auto shown = row.where == Where::OnPresenter ? onPresenter : onHosts;
        EXPECT_EQ(shown != nullptr, row.where != Where::Nowhere);
        if (row.where != Where::OnPresenter)
            EXPECT_FALSE(successOn(*presenter));
        if (row.where != Where::OnHostsController)
            EXPECT_FALSE(onHosts);
        if (shown && row.ending == Ending::Project) {
            EXPECT_EQ(shown->contentType(), VoruzaPublishSuccessContentType::Project);
            EXPECT_EQ(shown->project()->projectId.integerValue(), 42);
        } else if (shown) {
            EXPECT_EQ(shown->contentType(), VoruzaPublishSuccessContentType::WorkInProgress);
            // Each id has its own source: 5 is the WIP passed in, 7 the original WIP id in the
            // specs and 8 the WIP id in the specs. A screen that took the wrong source would show
            // a different number.
            EXPECT_EQ(shown->wipID().integerValue(), row.ending == Ending::NewWIP     ? 5
                                                     : row.ending == Ending::Revision ? 7
                                                                                      : 8);
            // An ASSERT rather than an EXPECT, because the next line dereferences the revision.
            ASSERT_TRUE(shown->revision());
            EXPECT_EQ(shown->revision()->revisionId.integerValue(), 9);
        }
        EXPECT_EQ(specsReset(row.ending), row.reset);
        Ids completed;
        if (delegate)
            for (const auto& [id, revision] : delegate->completed)
                completed.emplace_back(id.integerValue(), revision.isNull() ? -1 : revision.integerValue());
        // Comparing whole lists also checks the number of calls, so a host told twice fails just
        // as one told the wrong id does.
        EXPECT_EQ(completed, row.completed);
        clearFacade();
    }
    // Every ending reported its success once, by its target.
    const auto actions = sharingActions();
    // The reported actions add up over all rows. Five rows end a project; the other eleven are
    // five new WIPs, five revisions and one change of details. Rows that show no screen count too,
    // so a new row in the table must raise one of these totals.
    EXPECT_EQ(std::count(actions.begin(), actions.end(),
                         std::pair<std::string, std::string>("Publish Success", "Folivo-Project")),
              5);
    EXPECT_EQ(std::count(actions.begin(), actions.end(),
                         std::pair<std::string, std::string>("Publish Success", "Folivo-WIP")),
              11);
}

TEST_F(CompletionTest, ACancelAfterTheLastRequestDeletesWhatTheFlowMadeAndReportsTheCancel)
{
    struct Row {
        Ending ending;
        bool editedProject;
        std::string deleted; // "" nothing
        const char* target;
    };
    // What the flow created is deleted: the whole WIP 5, only revision 9 of WIP 7, or project 42.
    // A change of details and an edited project concern something that existed before, so nothing
    // may be deleted for them.
    const std::vector<Row> rows = {
        {Ending::NewWIP, false, "DELETE /v2/wips/5", "Folivo-WIP"},
        {Ending::Revision, false, "DELETE /v2/wips/7/9", "Folivo-WIP"},
        {Ending::DetailsChange, false, "", "Folivo-WIP"},
        {Ending::Project, false, "DELETE /v2/project/editor/42", "Folivo-Project"},
        {Ending::Project, true, "", "Folivo-Project"},
    };
    auto& kit = VoruzaPublish::sharedInstance();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target + std::string(" ") + row.deleted);
        // Requests and actions pile up over the rows, so each row remembers the counts and later
        // looks only at what came after them.
        const std::size_t before = server.requests().size();
        const std::size_t actionsBefore = sharingActions().size();
        // This host does claim did-complete, so an empty completed list below means that the call
        // was held back, not that it was never on offer.
        auto delegate = std::make_shared<EndingHost>(HostKind::DidCompleteController);
        delegate->answer = ui::ViewController::create();
        if (row.ending == Ending::Project) {
            // The flag goes up before the ending is called, which reproduces a cancel made while
            // the last request was still running.
            kit.setIsCancellingProjectEditorTask(true);
            // A project id in the specs marks the project as one being edited. end() only changes
            // the title of these specs, so the id is still there when the ending reads it.
            if (row.editedProject)
                VoruzaPublishProjectSpecs::sharedSpecs()->setProjectId(ns::Value(42));
        } else {
            kit.setIsCancellingWIPEditorTask(true);
        }
        end(row.ending, delegate);
        // The host hears the cancel at once; a marker request then shows what went before it.
        ASSERT_EQ(delegate->failures.size(), 1u);
        ASSERT_TRUE(delegate->failures[0]);
        EXPECT_EQ(delegate->failures[0]->domain(), "VoruzaPublishErrorDomain");
        EXPECT_EQ(delegate->failures[0]->code(), 1);
        EXPECT_TRUE(delegate->completed.empty());
        // The ending must lower the flag it acted on; left up, it would mark the next flow as
        // cancelled too.
        EXPECT_FALSE(kit.isCancellingProjectEditorTask() || kit.isCancellingWIPEditorTask());
        bool marked = false;
        // The marker asks for WIP 60, an id that no ending uses, so it can't be mistaken for the
        // flow's own traffic.
        VoruzaPublishWorkInProgress::wipWithId(
            ns::Value(60), [&](const std::shared_ptr<VoruzaPublishNetworkResponse>&) { marked = true; });
        // An expected delete needs two new requests, itself and the marker: with 3 before, the
        // server must have seen 5. Where no delete is expected, the marker's answer alone ends the
        // wait.
        ASSERT_TRUE(until([&] { return marked && (row.deleted.empty() || server.requests().size() >= before + 2); }));
        std::vector<std::string> deletes;
        const auto all = server.requests();
        // The marker is in this range as well, so only the DELETE requests are collected.
        for (std::size_t i = before; i < all.size(); ++i)
            if (all[i].method == "DELETE")
                deletes.push_back(all[i].method + " " + all[i].path);
        EXPECT_EQ(deletes, row.deleted.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.deleted});
        EXPECT_FALSE(successOn(*presenter));
        // No success is reported: the cancel ends as a failure, once.
        const auto actions = sharingActions();
        // Only the actions added by this row are compared, and the whole tail must match, so an
        // extra success or a second failure would show.
        EXPECT_EQ(std::vector(actions.begin() + long(actionsBefore), actions.end()),
                  (std::vector<std::pair<std::string, std::string>>{{"Publish Failure", row.target}}));
        clearFacade();
    }
}

} // namespace completion_tests
