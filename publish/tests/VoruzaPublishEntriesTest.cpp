/*
 * Calls the publish kit as a host app would and checks where each call ends: in an editor or
 * viewer, in an alert, or in a failure told to the host. Callers hand in specs records of their
 * own while the kit keeps a shared one per kind, so the tests look at both. The first test fixes
 * the rules of those records without a fixture; the rest use the fixture's presenter, recording
 * host, sign-in double and scripted server. Shared records, defaults and screen makers outlive a
 * row, which is why the code puts things back and compares counts taken before and after.
 */
#include "publish/tests/FacadeTest.h"

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/graphics/ImageIO.h"
#include "platform/foundation/objects/UUID.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "publish/VoruzaPublishReplies.h"
#include "publish/VoruzaPublishScreens.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/kit/VoruzaPublishNavigationController.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

namespace {

using facade_testing::FacadeTest;
using publish_testing::RecordingPublishDelegate;

// Just the size counts: the tests tell pictures apart by their width and do not look at the
// content.
cg::Image pixels(int width, int height)
{
    return cg::Image::create(width, height, cg::PixelFormat::RGBA8Premultiplied);
}

// Sets the image and leaves the other fields at their defaults, so a test that varies the size
// varies nothing else.
std::shared_ptr<VoruzaPublishWIPSpecs> newWip(int width, int height)
{
    auto specs = VoruzaPublishWIPSpecs::create();
    specs->setImage(pixels(width, height));
    return specs;
}

// Works on the shared profile record, the standard defaults and the temporary directory, so it
// undoes by hand what it writes there.
TEST(VoruzaPublishSpecsTest, RecordsStartAtTheirDefaultsAndTheProfileKeepsItsRules)
{
    auto project = VoruzaPublishProjectSpecs::create();
    EXPECT_EQ(project->license().value_or(""), "by-nc");
    // The default is the number 0 and not a null value, so a fresh record already holds an answer
    // here. The edit tests below set a null value to leave the field open for the network.
    EXPECT_EQ(project->matureContent(), ns::Value(std::int64_t(0)));
    EXPECT_EQ(project->resourceOptions(), 15);
    EXPECT_EQ(project->editingOptions(), 14);
    EXPECT_EQ(project->visibility().value_or(""), "public");
    EXPECT_EQ(project->coverImageChosenIndex(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(project->coverImageZoomScale(), -1.0);
    EXPECT_EQ(project->coverImageContentOffset().x, std::numeric_limits<double>::max());
    EXPECT_EQ(project->coverImageContentOffset().y, std::numeric_limits<double>::max());
    ASSERT_TRUE(project->coverImagePaths()) << "an empty list, not none";
    EXPECT_EQ(project->coverImagePaths()->count(), 0u);
    // Unset, unlike the path list above. The difference matters when a project is edited: an empty
    // image list is filled from the network, while an unset one stays unset.
    EXPECT_FALSE(project->images());
    EXPECT_FALSE(project->isSharingOnFacebook());
    EXPECT_FALSE(project->facebookAccount());
    EXPECT_FALSE(project->coverImageSpecsExist());

    // The preview step only with a photo editor linked in.
    EXPECT_EQ(VoruzaPublishWIPSpecs::create()->editingOptions(), 4);
    {
        // The braces end the fake editor before the reset further down, which expects 4 again.
        // With the editor the options are 6, which is 4 with the bit of value 2 added.
        publish_testing::FakePhotoEditorScope editor;
        EXPECT_EQ(VoruzaPublishWIPSpecs::create()->editingOptions(), 6);
    }

    // Sharing on at the last publish, but no preferred account: off after a reset.
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->setBool(true, "kVoruzaPublishFacebookSharingWasEnabledForLastPublish");
    project->resetSpecs();
    EXPECT_FALSE(project->isSharingOnFacebook());
    EXPECT_FALSE(project->facebookAccount());
    // The standard defaults are shared with the other tests of the process, so the flag must not
    // stay behind.
    defaults->removeObjectForKey("kVoruzaPublishFacebookSharingWasEnabledForLastPublish");

    const struct {
        std::optional<std::string> given, stored;
    } websites[] = {
        {"a.com", "http://a.com"},
        {"WWW.A.COM", "WWW.A.COM"},
        {"HTTPS://x", "HTTPS://x"},
        {"http://b.org", "http://b.org"},
        {"", ""},
        {std::nullopt, std::nullopt},
    };
    // One record serves all the rows, each overwriting the one before. The last row leaves the
    // website unset, which the comparison below relies on.
    auto profile = VoruzaPublishProfileSpecs::create();
    for (const auto& row : websites) {
        profile->setWebsite(row.given);
        EXPECT_EQ(profile->website(), row.stored) << row.given.value_or("(none)");
    }

    // Compared from the shared record; an unset field never matches, even against an unset one.
    auto shared = VoruzaPublishProfileSpecs::sharedSpecs();
    VoruzaPublishUser user;
    user.firstName = "Ada", user.lastName = "L", user.occupation = "o", user.company = "c";
    user.country = "GB", user.state = "s", user.website = "http://w";
    shared->setFirstName("Ada"), shared->setLastName("L"), shared->setOccupation("o"), shared->setCompany("c");
    shared->setCountry("GB"), shared->setState("s"), shared->setWebsite("http://w");
    EXPECT_FALSE(profile->isProfileEqualToProfileOfUser(user)) << "both cities unset";
    user.city = "x";
    shared->setCity("x");
    // The record asked has none of its own profile fields set at this point, so the match can come
    // from nowhere but the shared one.
    EXPECT_TRUE(profile->isProfileEqualToProfileOfUser(user)) << "the shared record answers";
    // Seven of the eight fields still agree; a single difference is enough to refuse the match.
    user.website = "http://other";
    EXPECT_FALSE(shared->isProfileEqualToProfileOfUser(user));
    // Empties the shared record again, or later tests in the process would find Ada's profile in
    // it.
    shared->resetSpecs();

    // A reset brings back every default of the other two records.
    auto wip = newWip(700, 400);
    wip->setTitle("t"), wip->setWipDescription("d"), wip->setTags(std::vector<std::string>{"x"});
    wip->setMatureContent(ns::Value(1)), wip->setOriginalWIPId(ns::Value(3)), wip->setWorkInProgressId(ns::Value(4));
    // The values set in these lines all differ from the defaults, as the reset would otherwise
    // prove nothing: the editing options go to 0 here and must come back as 4.
    wip->setRevisionId(ns::Value(5)), wip->setWipImage(pixels(2, 2)), wip->setEditingOptions(0);
    wip->resetSpecs();
    EXPECT_FALSE(wip->image() || wip->title() || wip->wipDescription() || wip->tags() || wip->wipImage());
    EXPECT_TRUE(wip->originalWIPId().isNull() && wip->workInProgressId().isNull() && wip->revisionId().isNull());
    EXPECT_EQ(wip->matureContent(), ns::Value(std::int64_t(0)));
    EXPECT_EQ(wip->editingOptions(), 4);
    EXPECT_EQ(profile->cameraCaptureSessionPreset(), "AVCaptureSessionPresetMedium");
    profile->setFirstName("a"), profile->setLastName("b"), profile->setOccupation("c"), profile->setCompany("d");
    profile->setCountry("e"), profile->setState("f"), profile->setCity("g"), profile->setWebsite("h.com");
    profile->setAvatar(pixels(2, 2)), profile->setAvatarURL(ns::URL::URLWithString("https://a.example/1.png"));
    profile->setCameraCaptureSessionPreset("high");
    profile->resetSpecs();
    EXPECT_FALSE(profile->firstName() || profile->lastName() || profile->occupation() || profile->company() ||
                 profile->country() || profile->state() || profile->city() || profile->website() || profile->avatar() ||
                 profile->avatarURL());
    EXPECT_EQ(profile->cameraCaptureSessionPreset(), "AVCaptureSessionPresetMedium");

    // Key paths are read hop by hop through dictionaries only.
    const ns::Value reply =
        ns::JSONSerialization::JSONObjectWithData(std::string_view(R"({"a":{"bb":{"c":"x","n":3},"l":["y"]},"t":"z"})"))
            .value_or(ns::Value());
    // a.bb.c goes through two dictionaries to the text x. The rows without text stop for different
    // reasons: a.bb.n ends on a number, a.l.0 would have to index a list, t.x goes on past a
    // string, a.bb ends on a dictionary, and the empty path names no key of the reply.
    const struct {
        const char* path;
        std::optional<std::string> text;
    } paths[] = {{"a.bb.c", "x"},          {"t", "z"},
                 {"a.bb.n", std::nullopt}, {"a.l.0", std::nullopt},
                 {"t.x", std::nullopt},    {"a.bb", std::nullopt},
                 {"", std::nullopt}};
    for (const auto& row : paths)
        EXPECT_EQ(VoruzaPublishStringAtKeyPath(reply, row.path), row.text) << row.path;

    // A reset takes the editor's folder with it.
    const auto folder = std::filesystem::temp_directory_path() / ("facade-" + ns::UUID().UUIDString());
    // A nested folder with a file in it shows that the removal goes all the way down; removing an
    // empty directory would not be enough.
    std::filesystem::create_directories(folder / "inner");
    std::ofstream(folder / "inner" / "page.jpg") << "x";
    project->setTempDirectory(folder.string());
    project->setProjectImagePaths(std::vector<std::string>{(folder / "inner" / "page.jpg").string()});
    project->resetSpecs();
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_FALSE(project->tempDirectory());
    EXPECT_FALSE(project->projectImagePaths());
    project->setTempDirectory(folder.string());
    project->resetSpecs();
    EXPECT_FALSE(project->tempDirectory()) << "a folder already gone is forgotten too";
}

// Runs six entries against four kinds of host, 24 rounds in all, each offline. The alert is the
// default: a host stops it solely by answering no, and then the entry must go on just as it would
// online.
TEST_F(FacadeTest, OfflineEachEntryShowsItsAlertOrGoesOnAsTheHostAnswers)
{
    publish_testing::TestViewersScope viewers;
    // The last project editor really presents a screen, so the project classes need makers. Blank
    // controllers do, since what the screens show is not looked at here.
    for (const char* name : {VoruzaPublishProjectViewControllerClass, VoruzaPublishProjectCoverViewControllerClass,
                             VoruzaPublishProjectInfoViewControllerClass})
        VoruzaPublishScreens::registerMaker(
            name, [](const VoruzaPublishScreenArguments&) { return ui::ViewController::create(); });
    const std::string project = "Cannot Upload Project", wip = "Cannot Upload Work in Progress",
                      view = "Cannot View Project";
    // open takes the delegate as an argument because the round decides which host there is. wentOn
    // reads the live state of the presenter or kit, so it means something only between open and
    // the clean-up of the same round.
    struct Entry {
        const char* name;
        std::string title;
        std::function<void(const std::shared_ptr<RecordingPublishDelegate>&)> open;
        std::function<bool()> wentOn;
    };
    auto& kit = VoruzaPublish::sharedInstance();
    // The sign of going on differs by entry: the editors hand their specs over, the last project
    // editor presents its navigation controller, and the viewers set the current action type. The
    // work in progress is 640 x 320, the smallest size accepted, so being offline is the one thing
    // that can stop it.
    const std::vector<Entry> entries = {
        {"project editor", project,
         [&](auto d) { kit.showProjectEditorWithSpecs(VoruzaPublishProjectSpecs::create(), presenter, d); },
         projectHandedOver},
        {"last project editor", project,
         [&](auto d) {
             // This entry takes no specs argument and works from the shared record, so the cropped
             // cover is put there just before it opens.
             VoruzaPublishProjectSpecs::sharedSpecs()->setCoverImageCropped(pixels(404, 316));
             kit.showLastProjectEditorWithPresentingViewController(presenter, d);
         },
         [&] {
             return std::dynamic_pointer_cast<VoruzaPublishNavigationController>(
                        presenter->presentedViewController()) != nullptr;
         }},
        {"work-in-progress editor", wip,
         [&](auto d) { kit.showWorkInProgressEditorWithSpecs(newWip(640, 320), presenter, d); }, wipHandedOver},
        {"project viewer", view, [&](auto d) { kit.showProjectWithId(ns::Value(5), presenter, d); },
         [&] { return kit.currentComponentActionType() == VoruzaPublishActionTypeProjectView; }},
        {"work-in-progress viewer", view, [&](auto d) { kit.showWorkInProgressWithId(ns::Value(7), presenter, d); },
         [&] { return kit.currentComponentActionType() == VoruzaPublishActionTypeWIPView; }},
        {"revision viewer", view,
         [&](auto d) { kit.showWorkInProgressWithId(ns::Value(7), ns::Value(71), presenter, d); },
         [&] { return kit.currentComponentActionType() == VoruzaPublishActionTypeWIPView; }},
    };
    // None passes a null delegate. DoesNotImplement passes a delegate whose offline answer is left
    // unset, which must act like having no host: the alert shows.
    enum class Host { None, AnswersNo, AnswersYes, DoesNotImplement };
    for (const Entry& entry : entries)
        for (Host kind : {Host::None, Host::AnswersNo, Host::AnswersYes, Host::DoesNotImplement}) {
            SCOPED_TRACE(std::string(entry.name) + " / host " + std::to_string(int(kind)));
            publish_testing::setOnline(false);
            std::shared_ptr<RecordingPublishDelegate> delegate;
            if (kind != Host::None)
                delegate = std::make_shared<RecordingPublishDelegate>();
            if (kind == Host::AnswersNo)
                delegate->offlineAnswer = false;
            if (kind == Host::AnswersYes)
                delegate->offlineAnswer = true;
            entry.open(delegate);
            // Screens and alerts come up on the test's own clock, so time has to be moved on
            // before they are looked for.
            scope.advance(0.5);
            const auto alerts = ui::AlertView::visibleAlerts();
            if (kind == Host::AnswersNo) {
                EXPECT_TRUE(alerts.empty());
                EXPECT_TRUE(entry.wentOn()) << "as when online";
                // The question is the one call expected; going on offline must not also report a
                // failure.
                EXPECT_EQ(delegate->calls, std::vector<std::string>{"shouldShowNetworkConnectionErrorAndCancel"});
            } else {
                // Stops the test here if the count is wrong, because the lines below read the
                // front of the list.
                ASSERT_EQ(alerts.size(), 1u);
                EXPECT_EQ(alerts.front()->title(), entry.title);
                EXPECT_EQ(alerts.front()->numberOfButtons(), 1);
                EXPECT_FALSE(entry.wentOn());
                // The question itself is recorded, so a host that says yes has one call on its
                // list, while one that does not implement the method has none.
                if (delegate)
                    EXPECT_EQ(delegate->calls.size(), kind == Host::AnswersYes ? 1u : 0u) << "told nothing else";
                // The alert looks the same for each host that gets it, so one picture per entry
                // will do. Spaces become underscores: "project viewer" is written as
                // facade_offline_project_viewer.
                if (kind == Host::None) {
                    std::string name = std::string("facade_offline_") + entry.name;
                    std::replace(name.begin(), name.end(), ' ', '_');
                    ui::testing::writeTestPng(ui::testing::render(*alerts.front()->alertWindow()), name);
                }
                // An alert left up would be counted among the visible ones of the next round.
                alerts.front()->dismissWithClickedButtonIndex(0, false);
            }
            // A navigation controller still presented would make the last project editor seem to
            // have gone on in the next round, where the host answers yes and it must not.
            if (presenter->presentedViewController())
                presenter->dismissViewControllerAnimated(false);
            scope.advance(0.5);
            clearFacade();
        }
    // The makers are registered by class name outside the fixture, so the blank ones are taken out
    // again for the tests that follow.
    for (const char* name : {VoruzaPublishProjectViewControllerClass, VoruzaPublishProjectCoverViewControllerClass,
                             VoruzaPublishProjectInfoViewControllerClass})
        VoruzaPublishScreens::registerMaker(name, nullptr);
}

// Goes through the signed-in path first, then fails the sign-in for both kinds of editor. The
// analytics event must already be there when the host's callback is seen.
TEST_F(FacadeTest, TheEditorsSignInFirstAndACancelledSignInFailsThePublishAfterItsAnalytics)
{
    auto& kit = VoruzaPublish::sharedInstance();
    // Signed in: no sign-in screen, the editor goes on, over a record reset from the last publish's.
    VoruzaPublishProjectSpecs::sharedSpecs()->setTitle("Last publish");
    kit.showProjectEditorWithSpecs(VoruzaPublishProjectSpecs::create(), presenter, host);
    EXPECT_TRUE(projectHandedOver());
    EXPECT_EQ(auth->logins(), 0);
    EXPECT_FALSE(VoruzaPublishProjectSpecs::sharedSpecs()->title());

    // Signed out: the sign-in runs over the presenter; cancelled, the host hears of the failure.
    const struct {
        // The second half of the analytics pair; the first half is the event's name.
        const char* target;
        const char* failure;
        std::function<void()> open;
    } rows[] = {
        {"Folivo-Project", "projectPublishDidFail",
         [&] { kit.showProjectEditorWithSpecs(VoruzaPublishProjectSpecs::create(), presenter, host); }},
        {"Folivo-WIP", "wipPublishDidFail",
         [&] { kit.showWorkInProgressEditorWithSpecs(newWip(800, 600), presenter, host); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.target);
        // Drops what the entry before handed over, as the last line of the loop expects that
        // neither editor has been reached.
        clearFacade();
        host->calls.clear();
        host->errors.clear();
        auth->signOut();
        // Keeps the sign-in open until the test answers it, which gives room to check that the
        // host has heard nothing yet.
        auth->setSignInAnswer(voruza::testing::VoruzaAuthDouble::SignInAnswer::WhenAnswered);
        // The double goes on counting across rows, so logins and analytics events are compared by
        // their increase and not by their totals.
        const int before = auth->logins();
        const auto analyticsBefore = sharingActions().size();
        // The 800 x 600 picture is large enough for a new work in progress, so the sign-in alone
        // decides the outcome.
        row.open();
        EXPECT_EQ(auth->logins(), before + 1) << "the sign-in shows";
        EXPECT_TRUE(host->calls.empty());
        // Fails the sign-in with code 7, a number the host must get back unchanged. A wrapped or
        // replaced error would show another code.
        auth->answer(false, 7);
        // The failure may reach the host after answer has returned, so the test waits for the call
        // before it reads the list.
        ASSERT_TRUE(until([&] { return !host->calls.empty(); }));
        EXPECT_EQ(host->calls, std::vector<std::string>{row.failure});
        ASSERT_TRUE(host->errors.front());
        EXPECT_EQ(host->errors.front()->code(), 7) << "the sign-in's own error";
        const auto actions = sharingActions();
        ASSERT_EQ(actions.size(), analyticsBefore + 1);
        EXPECT_EQ(actions.back(), (std::pair<std::string, std::string>{"Publish Failure", row.target}));
        EXPECT_FALSE(projectHandedOver() || wipHandedOver());
    }
}

// The host's record wins field by field: what it set stays, what it left open is taken from the
// reply. The filled record and the shared one are both checked.
TEST_F(FacadeTest, AnEditedProjectIsFilledFromTheNetworkWhereTheHostLeftItUnset)
{
    const std::string base = server.baseURL();
    // A picture on the disk that a reply names: never read.
    const std::string local = dir + "/local.png";
    // Seven pixels wide, a width no served picture here has. If the file were read after all, a 7
    // would turn up among the widths below.
    cg::writeImageFile(pixels(7, 7), local, cg::ImageType::PNG);
    // Of the eight modules, the first and the third give a picture. The others are an embed, an
    // image that names a local file, an image without a source, one whose source is a number, one
    // whose type is a list, and a plain string. They must be passed over without failing the whole
    // edit.
    const std::string modules =
        R"([{"type":"image","src":")" + base + R"(/covers/5_202.png","sizes":{"max_1240":")" + base +
        R"(/covers/5_808.png"}},{"type":"embed","embed":"<iframe></iframe>"},{"type":"image","src":")" + base +
        R"(/covers/6_404.png"},{"type":"image","src":"file://)" + local + R"("},{"type":"image"},)" +
        R"({"type":"image","src":42},{"type":["image"]},"module"])";
    server.script("GET", "/v2/projects/5",
                  {200, R"({"project":{"id":5,"name":"Network title","description":"From the network",)"
                        R"("fields":["Illustration"],"tags":["ink","dusk"],"mature_content":1,)"
                        R"("covers":{"404":")" +
                            base + R"(/covers/9_404.png"},"modules":)" + modules + "}}"});
    auto& kit = VoruzaPublish::sharedInstance();
    // The served pictures are an eighth as wide as the number in their name, rounded down: 202
    // gives 25, 404 gives 50 and 808 gives 101. So 25 shows that the phone took src, and 101 that
    // the pad took max_1240. The second picture offers no larger size and is 50 on both.
    const struct {
        ns::Device::Idiom idiom;
        std::vector<int> widths;
    } devices[] = {{ns::Device::Idiom::Phone, {25, 50}}, {ns::Device::Idiom::Pad, {101, 50}}};
    for (const auto& device : devices) {
        SCOPED_TRACE(int(device.idiom));
        ns::Device::setUserInterfaceIdiom(device.idiom);
        clearFacade();
        auto specs = VoruzaPublishProjectSpecs::create();
        // The project id turns the call into an edit. Of the other fields, the title is the host's
        // own, the mature content is opened with a null value, and the image list is present but
        // empty so that it gets filled.
        specs->setProjectId(ns::Value(5));
        specs->setTitle("Host title");
        specs->setMatureContent(ns::Value());
        specs->setImages(VoruzaPublishProjectSpecs::Images{});
        kit.showProjectEditorWithSpecs(specs, presenter, host);
        // settled also returns true when the entry ends in a failure, as with project 999 below.
        // The hand-over is therefore asserted by itself, with the host's calls printed to show
        // what went wrong.
        ASSERT_TRUE(settled(projectHandedOver));
        ASSERT_TRUE(projectHandedOver()) << ::testing::PrintToString(host->calls);
        EXPECT_EQ(VoruzaPublishProjectSpecs::sharedSpecs()->title().value_or(""), "Host title")
            << "the host's record goes on into the shared one";
        EXPECT_EQ(specs->title().value_or(""), "Host title") << "kept";
        EXPECT_EQ(specs->projectDescription().value_or(""), "From the network");
        EXPECT_EQ(specs->creativeFields(), std::vector<std::string>{"Illustration"});
        EXPECT_EQ(specs->tags(), (std::vector<std::string>{"ink", "dusk"}));
        EXPECT_EQ(specs->matureContent(), ns::Value(std::int64_t(1)));
        // Asserted, not expected, because the next line reads through the pointer; the same goes
        // for the images below.
        ASSERT_TRUE(specs->coverImage());
        EXPECT_EQ(specs->coverImage()->width(), 50) << "the 404-point cover";
        ASSERT_TRUE(specs->images());
        std::vector<int> widths;
        for (const cg::Image& image : *specs->images())
            widths.push_back(image.width());
        EXPECT_EQ(widths, device.widths)
            << "the image modules in order, the pad's larger size where given, no file the reply names";
        EXPECT_TRUE(VoruzaPublishProjectSpecs::sharedSpecs()->license()) << "the shared record was reset";
    }

    // Images left unset stay unset, and a host's cover is not replaced.
    clearFacade();
    auto specs = VoruzaPublishProjectSpecs::create();
    specs->setProjectId(ns::Value(5));
    specs->setCoverImage(pixels(3, 3));
    // The width of 3 shows that the host's cover stayed, and the unchanged count shows that the
    // network's was not even fetched.
    const auto covers = server.coversServed();
    kit.showProjectEditorWithSpecs(specs, presenter, host);
    ASSERT_TRUE(until(projectHandedOver));
    EXPECT_FALSE(specs->images());
    EXPECT_EQ(specs->coverImage()->width(), 3);
    EXPECT_EQ(server.coversServed(), covers);

    // A project the network does not have: the host hears it, nothing is handed over.
    clearFacade();
    specs = VoruzaPublishProjectSpecs::create();
    specs->setProjectId(ns::Value(999));
    kit.showProjectEditorWithSpecs(specs, presenter, host);
    ASSERT_TRUE(settled(projectHandedOver));
    EXPECT_EQ(host->calls, std::vector<std::string>{"projectEditDidFail"});
    EXPECT_TRUE(host->errors.front());
    EXPECT_FALSE(projectHandedOver());
}

// Covers the three ways in: a revision to load, a revision whose image the host already has, and a
// new work in progress, where the image size is checked.
TEST_F(FacadeTest, AWorkInProgressEntryLoadsTheRevisionOrChecksTheImageSize)
{
    auto& kit = VoruzaPublish::sharedInstance();
    // The revision edited: the last one of that id, its image fetched, its texts where the host gave none.
    auto specs = VoruzaPublishWIPSpecs::create();
    specs->setWorkInProgressId(ns::Value(7));
    // Given as a floating-point number on purpose: the id must match the reply's revision 71 by
    // value, whatever number type holds it.
    specs->setRevisionId(ns::Value(71.0));
    // Would mark the record as a further revision of work 3. The edit has to clear it, which is
    // checked at the end of this part.
    specs->setOriginalWIPId(ns::Value(3));
    specs->setTags(std::vector<std::string>{"mine"});
    specs->setMatureContent(ns::Value());
    kit.showWorkInProgressEditorWithSpecs(specs, presenter, host);
    ASSERT_TRUE(settled(wipHandedOver));
    ASSERT_TRUE(wipHandedOver()) << ::testing::PrintToString(host->calls);
    ASSERT_TRUE(specs->image());
    EXPECT_EQ(specs->image()->width(), 101) << "the revision's largest image";
    EXPECT_EQ(specs->wipDescription().value_or(""), "Step 2");
    EXPECT_EQ(specs->tags(), std::vector<std::string>{"mine"});
    EXPECT_FALSE(specs->title().value_or("").empty());
    // Taken from the network in place of the null value set above; a record left alone would hold
    // the number 0.
    EXPECT_EQ(specs->matureContent(), ns::Value(false));
    EXPECT_TRUE(specs->originalWIPId().isNull()) << "an edit adds no revision";

    // No such revision: the host hears it without an error.
    clearFacade();
    specs = VoruzaPublishWIPSpecs::create();
    specs->setWorkInProgressId(ns::Value(7));
    specs->setRevisionId(ns::Value(99));
    kit.showWorkInProgressEditorWithSpecs(specs, presenter, host);
    ASSERT_TRUE(settled(wipHandedOver));
    EXPECT_EQ(host->calls, std::vector<std::string>{"wipEditDidFail"});
    // The work itself was found and just lacks the revision, so there is no error to pass on. A
    // host must therefore be ready for a null error in this callback.
    EXPECT_FALSE(host->errors.front());

    // An image already given: no fetch and no size check.
    clearFacade();
    host->calls.clear();
    // Far below 640 x 320, yet it must pass, since the minimum applies to new works and this one
    // has an id and a revision.
    specs = newWip(10, 10);
    specs->setWorkInProgressId(ns::Value(7));
    specs->setRevisionId(ns::Value(71));
    const auto asked = server.requestsTo("/v2/wips/7").size();
    kit.showWorkInProgressEditorWithSpecs(specs, presenter, host);
    // Checked without waiting: with nothing to fetch, the hand-over happens within the call
    // itself.
    EXPECT_TRUE(wipHandedOver());
    EXPECT_EQ(server.requestsTo("/v2/wips/7").size(), asked);

    // A new work in progress: at least 640 x 320.
    const struct {
        // Each side is tried one pixel short while the other is ample, so 639 x 2000 and 2000 x
        // 319 both fail, and exactly 640 x 320 passes. A record with no image is refused in the
        // same way as one that is too small.
        std::optional<std::pair<int, int>> size;
        bool passes;
    } sizes[] = {{std::pair{639, 2000}, false},
                 {std::pair{2000, 319}, false},
                 {std::pair{640, 320}, true},
                 {std::nullopt, false}};
    for (const auto& row : sizes) {
        SCOPED_TRACE(row.size ? std::to_string(row.size->first) + "x" + std::to_string(row.size->second) : "none");
        clearFacade();
        host->calls.clear();
        host->errors.clear();
        const auto before = sharingActions().size();
        auto wip = row.size ? newWip(row.size->first, row.size->second) : VoruzaPublishWIPSpecs::create();
        kit.showWorkInProgressEditorWithSpecs(wip, presenter, host);
        EXPECT_EQ(wipHandedOver(), row.passes);
        if (row.passes) {
            EXPECT_TRUE(host->calls.empty());
            continue;
        }
        // A new work reports a publish failure, where the revision above reported an edit failure.
        // The assertion also guards the read of the first error.
        ASSERT_EQ(host->calls, std::vector<std::string>{"wipPublishDidFail"});
        const ns::ErrorPtr& error = host->errors.front();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), "VoruzaPublishErrorDomain");
        EXPECT_EQ(error->code(), 3);
        // The title and message for an alert travel in the error's user info, because showing it
        // is left to the host. The title is the same one the offline alert uses.
        EXPECT_EQ(error->userInfo()->objectForKey("localizedErrorTitle").stringOr(), "Cannot Upload Work in Progress");
        EXPECT_EQ(error->userInfo()->objectForKey("localizedErrorMessage").stringOr(),
                  "Image must be at least 640 x 320");
        EXPECT_EQ(error->localizedDescription(), "Image must be at least 640 x 320");
        const auto actions = sharingActions();
        ASSERT_EQ(actions.size(), before + 1);
        EXPECT_EQ(actions.back(), (std::pair<std::string, std::string>{"Publish Failure", "Folivo-WIP"}));
        EXPECT_TRUE(ui::AlertView::visibleAlerts().empty()) << "the facade shows no alert";
    }
}

} // namespace
