/*
 * Drives the profile editor through the publishing facade against a scripted server: opening and
 * closing the screen, saving, and fetching the user that a save is compared with. The edits live
 * in the shared profile specs, the last fetched user in the facade's operating profile. A save
 * uploads the avatar first, posts the form if a field differs from that profile, then fetches the
 * user again, and the answer becomes the new base for comparison. A refused upload or form ends
 * the save before that fetch. The facade and the specs are shared by all the tests here, so the
 * save tests clear the profile and reload the specs before they rely on them.
 */
#include "publish/tests/FacadeTest.h"

#include "platform/ui/containers/AlertView.h"
#include "platform/ui/containers/NavigationController.h"
#include "publish/VoruzaPublishScreens.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/kit/VoruzaPublishNavigationController.h"

#include <string>

namespace {

using facade_testing::FacadeTest;
using Answer = publish_testing::PortfolioServer::Answer;

// The registered profile editor: counts what it is made with and closes through its dismiss block.
class TestProfileEditor : public ui::ViewController, public VoruzaPublishDismissable {
public:
    // The facade hands its closing steps over here. The test calls the public member itself, as
    // the screen would when the user closes it.
    void setDismissBlock(std::function<void()> block) override { dismiss = std::move(block); }
    std::function<void()> dismiss;
    std::shared_ptr<VoruzaPublishDelegate> delegate;
};

// Registers the test editor for as long as the scope lives. The maker captures this object, so the
// scope must stay in place while the facade may open the screen.
class ProfileEditorScope {
public:
    ProfileEditorScope()
    {
        VoruzaPublishScreens::registerMaker(VoruzaPublishProfileEditControllerClass,
                                            [this](const VoruzaPublishScreenArguments& arguments) {
                                                // A new editor for each opening; the member follows
                                                // the latest one and shares its ownership with the
                                                // facade.
                                                editor = std::make_shared<TestProfileEditor>();
                                                editor->delegate = arguments.delegate;
                                                return editor;
                                            });
    }
    // An empty maker takes the place of the one that points at this object, so no later opening
    // can call into a scope that has ended.
    ~ProfileEditorScope() { VoruzaPublishScreens::registerMaker(VoruzaPublishProfileEditControllerClass, {}); }
    // Null until the facade first asks for the screen, which is how the test tells that an offline
    // opening made none.
    std::shared_ptr<TestProfileEditor> editor;
};

// The signed-in person's record as the user path answers it.
std::string userReply(const std::string& first, const std::string& city = "Paris")
{
    // The two arguments are pasted in without escaping, so they must not contain quotes or
    // backslashes. The other values have to match editorLoaded(), or a save would find changes the
    // row did not make.
    return R"({"user":{"id":7,"display_name":"Ada Lovelace","first_name":")" + first +
           R"(","last_name":"Lovelace","occupation":"Maths","company":"Engines","country":"France","state":"IDF",)"
           R"("city":")" +
           city + R"(","website":"http://ada.example"}})";
}

// The shared specs as the editor leaves them after loading that record.
void editorLoaded(const std::string& first)
{
    // Matches userReply("Ada") with its default city, so a save straight after this finds nothing
    // to send.
    auto specs = VoruzaPublishProfileSpecs::sharedSpecs();
    specs->resetSpecs();
    specs->setFirstName(first);
    specs->setLastName("Lovelace");
    specs->setOccupation("Maths");
    specs->setCompany("Engines");
    specs->setCountry("France");
    specs->setState("IDF");
    specs->setCity("Paris");
    specs->setWebsite("http://ada.example");
}

// Passes the input through a file because a multipart body can hold zero bytes, which a command
// line cannot carry. Failures come back as text as well, so they show up in the caller's
// comparison.
std::string pythonOn(const std::string& script, const std::string& input)
{
    char pattern[] = "/tmp/pelloc-profile-body-XXXXXX";
    // mkstemp writes the real name over the X's, so the array must be writable, and from here on
    // it is the path that is read and unlinked.
    const int fd = ::mkstemp(pattern);
    if (fd < 0)
        return "no temp file";
    (void)::write(fd, input.data(), input.size()); // a short write shows as a parse failure below
    ::close(fd);
    // Error output is joined to the result, so a Python traceback appears in the failed
    // expectation instead of an empty string.
    const std::string out = ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                                             ns::testing::shellQuoted(pattern) + " 2>&1");
    ::unlink(pattern);
    return out;
}

// The form as urllib.parse reads it: "key=value" lines, sorted.
std::string parsedForm(const std::string& body)
{
    // keep_blank_values matters for a cleared field: parse_qs drops "first_name=" without it.
    // Sorting frees the expectation from the order in the body, and print adds the newline that
    // callers append to their expected text.
    return pythonOn("import sys, urllib.parse\n"
                    "q = urllib.parse.parse_qs(open(sys.argv[1]).read(), keep_blank_values=True)\n"
                    "print(';'.join(k + '=' + v[0] for k, v in sorted(q.items())))\n",
                    body);
}

TEST_F(FacadeTest, TheProfileEditorOpensSignedInOverResetSpecsAndClosesWithoutAnalytics)
{
    ProfileEditorScope editors;
    auto& kit = VoruzaPublish::sharedInstance();

    // Offline, the host letting the facade handle it: the alert, and nothing for the host.
    publish_testing::setOnline(false);
    kit.showProfileEditorWithSpecs(nullptr, presenter, host);
    scope.advance(1);
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(ui::AlertView::visibleAlerts()[0]->title(), "Cannot Edit Profile");
    // Closed without animation, so the single alert counted after the reopen can only be the
    // reopen's own.
    ui::AlertView::visibleAlerts()[0]->dismissWithClickedButtonIndex(0, false);
    kit.showLastProfileEditorWithPresentingViewController(presenter, host);
    scope.advance(1);
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u) << "the reopen checks too";
    ui::AlertView::visibleAlerts()[0]->dismissWithClickedButtonIndex(0, false);
    EXPECT_TRUE(host->calls.empty());
    EXPECT_FALSE(editors.editor);
    publish_testing::setOnline(true);

    // Reset, then copied; the website through its setter.
    auto shared = VoruzaPublishProfileSpecs::sharedSpecs();
    // The given specs leave the occupation unset, so finding none afterwards shows that the old
    // value did not survive the opening.
    shared->setOccupation("left over");
    auto given = VoruzaPublishProfileSpecs::create();
    given->setFirstName("Ada");
    given->setState("Ile-de-France");
    given->setWebsite("ada.example");
    given->setAvatarURL(ns::URL::URLWithString("https://a.example/ada.png"));
    kit.showProfileEditorWithSpecs(given, presenter, host);
    scope.advance(1);
    EXPECT_EQ(shared->firstName().value_or(""), "Ada");
    EXPECT_EQ(shared->state().value_or(""), "Ile-de-France");
    EXPECT_EQ(shared->website().value_or(""), "http://ada.example");
    ASSERT_TRUE(shared->avatarURL());
    EXPECT_EQ(shared->avatarURL()->absoluteString(), "https://a.example/ada.png");
    EXPECT_FALSE(shared->occupation()) << "reset first";
    ASSERT_TRUE(editors.editor);
    EXPECT_EQ(editors.editor->delegate, std::static_pointer_cast<VoruzaPublishDelegate>(host));
    auto navigation =
        std::dynamic_pointer_cast<VoruzaPublishNavigationController>(presenter->presentedViewController());
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->viewControllers().front(), editors.editor);
    EXPECT_EQ(navigation->title(), "Edit Profile");

    // Its dismiss block: will-close, the dismissal, did-close; the specs stay and no analytics go out.
    const auto before = sharingActions().size();
    editors.editor->dismiss();
    // Only will-close comes within the call itself. Did-close waits for the dismissal, which needs
    // the clock to move on.
    EXPECT_EQ(host->calls, std::vector<std::string>{"profileEditWillClose"});
    scope.advance(1);
    EXPECT_FALSE(presenter->presentedViewController());
    EXPECT_EQ(host->calls, (std::vector<std::string>{"profileEditWillClose", "profileEditDidClose"}));
    EXPECT_EQ(sharingActions().size(), before);
    EXPECT_EQ(shared->firstName().value_or(""), "Ada");

    // Reopening keeps the specs as they are.
    shared->setCity("Paris");
    // This call takes no specs, so the city set just above and the first name from the first
    // opening must both still be there.
    kit.showLastProfileEditorWithPresentingViewController(presenter, host);
    scope.advance(1);
    EXPECT_TRUE(presenter->presentedViewController());
    EXPECT_EQ(shared->city().value_or(""), "Paris");
    EXPECT_EQ(shared->firstName().value_or(""), "Ada");
    // Goes straight through the presenter, not the editor's dismiss block, only to clear the
    // screen for the next part.
    presenter->dismissViewControllerAnimated(false);
    scope.advance(1);

    // A failed sign-in reaches the host.
    host->calls.clear();
    auth->signOut();
    // Holds the sign-in open until answer() is called, so the test decides when it fails. The code
    // 7 given there is the one expected in the host's error.
    auth->setSignInAnswer(voruza::testing::VoruzaAuthDouble::SignInAnswer::WhenAnswered);
    kit.showProfileEditorWithSpecs(nullptr, presenter, host);
    auth->answer(false, 7);
    ASSERT_TRUE(until([&] { return !host->calls.empty(); }));
    EXPECT_EQ(host->calls, std::vector<std::string>{"profileEditDidFail"});
    EXPECT_EQ(host->errors.front()->code(), 7);
}

TEST_F(FacadeTest, ASaveUploadsTheAvatarSendsTheChangedFieldsAndStoresTheRefreshedUser)
{
    auto& kit = VoruzaPublish::sharedInstance();
    const std::string me = "/v2/users/U1@VoruzaID";
    // Given and Refused attach the same picture; they differ only in the server's reply, a 500 for
    // Refused.
    enum class Avatar { None, Given, Refused };
    // EmptyState and Rejected both move the city to Lyon. EmptyState also empties the state, while
    // Rejected has the server turn the form down with a 422.
    enum class Change { None, EmptyState, ClearedName, Rejected };
    const struct {
        const char* name;
        Avatar avatar;
        Change change;
        // Whether the host takes the completion call. When it does not and nothing has changed,
        // the save does not even fetch the user again.
        bool answersComplete;
        std::vector<std::string> log; // method and path of every request after the first fetch
        // Once a field has changed, the form carries the unchanged ones too. An emptied state is
        // left out of it, whereas a cleared first name goes as "first_name=" with no value.
        const char* form;             // as urllib reads the POST, "" for none
        // An empty string means the host is to hear nothing at all.
        const char* outcome;
    } rows[] = {
        {"avatar",
         Avatar::Given,
         Change::None,
         true,
         {"PATCH /v2/profile/editor", "GET " + me},
         "",
         "profileEditDidComplete"},
        {"empty state",
         Avatar::None,
         Change::EmptyState,
         true,
         {"POST /v2/profile/editor", "GET " + me},
         "city=Lyon;company=Engines;country=France;first_name=Ada;last_name=Lovelace;occupation=Maths;website="
         "http://ada.example",
         "profileEditDidComplete"},
        {"cleared name",
         Avatar::None,
         Change::ClearedName,
         true,
         {"POST /v2/profile/editor", "GET " + me},
         "city=Paris;company=Engines;country=France;first_name=;last_name=Lovelace;occupation=Maths;state=IDF;"
         "website=http://ada.example",
         "profileEditDidComplete"},
        {"avatar refused",
         Avatar::Refused,
         Change::EmptyState,
         true,
         {"PATCH /v2/profile/editor"},
         "",
         "profileEditDidFail"},
        {"fields rejected",
         Avatar::None,
         Change::Rejected,
         true,
         {"POST /v2/profile/editor"},
         "city=Lyon;company=Engines;country=France;first_name=Ada;last_name=Lovelace;occupation=Maths;state=IDF;"
         "website=http://ada.example",
         "profileEditDidFail"},
        {"no change, host hears", Avatar::None, Change::None, true, {"GET " + me}, "", "profileEditDidComplete"},
        {"no change, host deaf", Avatar::None, Change::None, false, {}, "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Drops the refusals scripted by earlier rows, which would otherwise answer this one.
        server.clearScripts();
        server.script("GET", me, Answer{200, userReply("Ada")});
        // The last row may have left a profile with the city Lyon. Without it the facade has to
        // fetch again and compares with Paris.
        kit.setOperatingProfile(nullptr);
        editorLoaded("Ada");
        auto specs = VoruzaPublishProfileSpecs::sharedSpecs();
        if (row.change == Change::EmptyState || row.change == Change::Rejected)
            specs->setCity("Lyon");
        if (row.change == Change::EmptyState)
            specs->setState("");
        if (row.change == Change::ClearedName)
            specs->setFirstName(std::nullopt);
        if (row.avatar != Avatar::None)
            specs->setAvatar(cg::Image::create(64, 48, cg::PixelFormat::RGBA8Premultiplied));
        if (row.avatar == Avatar::Refused)
            server.script("PATCH", "/v2/profile/editor", Answer{500, R"({"updated":0})"});
        if (row.change == Change::Rejected)
            server.script("POST", "/v2/profile/editor",
                          Answer{422, R"({"messages":[{"message":"City is not allowed."}]})"});
        // The first fetch of the operating profile comes first and is counted apart.
        bool fetched = false;
        // Must finish before the save starts: it gives the save its base for comparison and keeps
        // this GET out of the row's log.
        kit.retrieveOperatingProfileWithCompletion([&] { fetched = true; });
        ASSERT_TRUE(until([&] { return fetched; }));
        ASSERT_TRUE(kit.operatingProfile());
        // From here the server says Lyon, even for rows that never touch the city. A stored Lyon
        // can then only come from the fetch after the save.
        server.script("GET", me, Answer{200, userReply("Ada", "Lyon")});
        const auto logBefore = server.requests().size();
        // A new host for each row, so its calls, errors and progress start empty.
        auto delegate = std::make_shared<publish_testing::RecordingPublishDelegate>();
        delegate->answersProfileEditDidComplete = row.answersComplete;
        kit.editProfileWithDelegate(delegate);
        // With no outcome there is nothing to wait for, so the clock is moved on and the checks
        // below confirm the silence.
        if (*row.outcome)
            ASSERT_TRUE(until([&] { return !delegate->calls.empty(); }));
        else
            scope.advance(1);
        const auto requests = server.requests();
        std::vector<std::string> log;
        // Storing the user also asks for its talent-search flag, at its own pace: not part of the save.
        for (std::size_t i = logBefore; i < requests.size(); ++i)
            if (requests[i].path != "/v2/jobs")
                log.push_back(requests[i].method + " " + requests[i].path);
        EXPECT_EQ(log, row.log);
        EXPECT_EQ(delegate->calls, *row.outcome ? std::vector<std::string>{row.outcome} : std::vector<std::string>{});
        for (std::size_t i = logBefore; i < requests.size(); ++i) {
            if (requests[i].method == "POST")
                EXPECT_EQ(parsedForm(requests[i].body), std::string(row.form) + "\n");
            if (requests[i].method == "PATCH") {
                // The multipart body (its type as the server kept it) as python's email parser reads it: the part, its
                // file, its type, the picture's size.
                const std::string headers =
                    "MIME-Version: 1.0\r\nContent-Type: " + requests[i].headers.at("X-Test-Original-Content-Type") +
                    "\r\n\r\n";
                // The content type goes in front of the body because it names the boundary the
                // parser splits at. The size (64, 48) is that of the image attached above, so the
                // picture went up unscaled.
                EXPECT_EQ(pythonOn("import sys, email, io\n"
                                   "from PIL import Image\n"
                                   "m = email.message_from_bytes(open(sys.argv[1], 'rb').read())\n"
                                   "p = m.get_payload()[0]\n"
                                   "i = Image.open(io.BytesIO(p.get_payload(decode=True)))\n"
                                   "print(p.get_param('name', header='content-disposition'), p.get_filename(), "
                                   "p.get_content_type(), i.format, i.size)\n",
                                   headers + requests[i].body),
                          "image image.jpeg image/jpeg JPEG (64, 48)\n");
            }
        }
        if (row.change == Change::Rejected) {
            ASSERT_EQ(delegate->errors.size(), 1u);
            // The text comes from the server's "messages" list, not from the status code.
            EXPECT_EQ(delegate->errors.front()->localizedDescription(), "City is not allowed.");
        }
        if (std::string(row.outcome) == "profileEditDidComplete") {
            auto stored = VoruzaPublish::currentUser();
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->city.value_or(""), "Lyon") << "the refreshed user is stored";
            EXPECT_EQ(kit.operatingProfile()->city.value_or(""), "Lyon") << "and kept to compare with";
        }
        if (row.avatar == Avatar::Given) {
            ASSERT_FALSE(delegate->progress.empty());
            EXPECT_EQ(delegate->progress.back()[1], delegate->progress.back()[2]) << "up to the total";
        }
        // The stored user is shared too; left in place, it could satisfy the next row's check
        // without that row storing anything.
        VoruzaPublish::removeCurrentUser();
    }
}

TEST_F(FacadeTest, AFieldChangedBackIsSentAndAnotherAccountIsFetchedAnew)
{
    auto& kit = VoruzaPublish::sharedInstance();
    const std::string me = "/v2/users/U1@VoruzaID";
    kit.setOperatingProfile(nullptr);
    // The latest script wins: Paris once (the first fetch), Lyon after every save.
    server.script("GET", me, Answer{200, userReply("Ada", "Lyon")});
    server.script("GET", me, Answer{200, userReply("Ada", "Paris")}, 1);
    // Paris to Lyon, then back to Paris: the second save compares with the refreshed Lyon and sends Paris.
    for (const char* city : {"Lyon", "Paris"}) {
        SCOPED_TRACE(city);
        editorLoaded("Ada");
        // Had the base stayed at the Paris of the first fetch, the second pass would look
        // unchanged and post nothing.
        VoruzaPublishProfileSpecs::sharedSpecs()->setCity(city);
        const auto before = server.requestsTo("/v2/profile/editor").size();
        kit.editProfileWithDelegate(host);
        // Drops the outcome of the pass before. This comes after the save has started, so the wait
        // below relies on the new outcome arriving later than this line.
        host->calls.clear();
        ASSERT_TRUE(until([&] { return !host->calls.empty(); }));
        const auto posts = server.requestsTo("/v2/profile/editor");
        // Exactly one more request: the save posts its form once and uploads no avatar.
        ASSERT_EQ(posts.size(), before + 1);
        EXPECT_NE(posts.back().body.find(std::string("city=") + city), std::string::npos) << posts.back().body;
    }

    // Another account signs in: its own user is fetched before the next save compares.
    auth->setVoruzaID("U2@VoruzaID");
    server.script("GET", "/v2/users/U2@VoruzaID", Answer{200, userReply("Grace", "Paris")});
    const auto before = server.requestsTo("/v2/users/U2@VoruzaID").size();
    bool fetched = false;
    // The profile of the first account is still held and is not cleared by hand. One more request
    // to the second account's path therefore shows that a profile kept for someone else is not
    // reused.
    kit.retrieveOperatingProfileWithCompletion([&] { fetched = true; });
    ASSERT_TRUE(until([&] { return fetched; }));
    EXPECT_EQ(server.requestsTo("/v2/users/U2@VoruzaID").size(), before + 1);
    ASSERT_TRUE(kit.operatingProfile());
    // Only the second account's reply contains this name, so the kept profile was replaced as well
    // as requested.
    EXPECT_EQ(kit.operatingProfile()->firstName.value_or(""), "Grace");
}

} // namespace
