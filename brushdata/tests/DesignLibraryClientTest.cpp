/*
 * Drives the design library client through the manager and checks what a pass leaves in the cache,
 * on disk and in the delegate's events. Most tests use a library double that holds file requests
 * until the test releases them, so each test decides when and in what order answers arrive. An
 * answer takes effect only once pump() has run after its release. The fixture's signed-in user,
 * default library, user defaults and brush folder are the state a pass starts from, so they are
 * set up before the manager is made or started. The last test replaces the double with a real
 * library on disk.
 */
#include "brushdata/DesignLibraryClient.h"

#include "brushdata/BrushesManager.h"
#include "brushdata/LocalClient.h"

#include "ManagerTestSupport.h"

#include "engine/brushengine/Parameters.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/ui/kernel/Application.h"

#include <chrono>
#include <set>

namespace {

using namespace managertest;
using voruza::testing::FileAnswer;
using voruza::testing::LibraryDouble;

const std::string kR = "10000000-0000-0000-0000-000000000001";  // ribbon
const std::string kS = "20000000-0000-0000-0000-000000000002";  // sampled
const std::string kV = "30000000-0000-0000-0000-000000000003";  // vector
const std::string kR2 = "40000000-0000-0000-0000-000000000004"; // ribbon with two representations
const std::string kOnlyVector = "50000000-0000-0000-0000-000000000005";
const std::string kA1 = "61000000-0000-0000-0000-000000000061";
const std::string kA2 = "62000000-0000-0000-0000-000000000062";
const std::string kB1 = "71000000-0000-0000-0000-000000000071";

BrushSpec spec(const std::string& guid, const std::string& cls = "ribbonBrush")
{
    BrushSpec s;
    s.guid = guid;
    s.cls = cls;
    return s;
}

// Reads brush, name, value from the folder's brush.json, so a test sees the name that was written
// and not one held in memory. The folder must hold a valid preset, since the result of the parse
// is dereferenced at once.
std::string nameOnDisk(const fs::path& folder)
{
    auto preset = ns::JSONSerialization::JSONObjectWithData(readFile(folder / "brush.json"));
    return preset->dictionary()
        ->objectForKey("brush")
        .dictionary()
        ->objectForKey("name")
        .dictionary()
        ->objectForKey("value")
        .stringOr();
}

// One entry per requested file, in request order, as the element id, a space and the content type.
// An element with two representations appears twice.
std::vector<std::string> requestedElements(LibraryDouble& library)
{
    std::vector<std::string> ids;
    for (const auto& [element, representation] : library.requests())
        ids.push_back(element->elementId() + " " + representation->contentType);
    return ids;
}

// Turns fractional seconds into whole nanoseconds: 0.5 becomes 500000000. The cast is explicit
// because chrono does not convert a floating count to an integer one by itself.
std::chrono::nanoseconds seconds(double s)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(s));
}

class DesignLibraryClientTest : public ManagerFixture {
protected:
    // The base set-up comes first, then the sign-in: without a user the client does not start, as
    // NobodySignedInStartsNothing shows.
    void SetUp() override
    {
        ManagerFixture::SetUp();
        auth.signIn("user-1");
    }
};

// The third number given to addBrush orders the requests, highest first: 400, 300, 200, 100. The
// element with only a vector representation (500) and the colour (600) are never requested.
// E-vector is, because it is offered under the generic type; its class shows only in the archive,
// and the brush is dropped then.
TEST_F(DesignLibraryClientTest, APassImportsSupportedBrushesNewestFirstAndDropsTheRest)
{
    auto library = libraries().addLibrary("LIB");
    libraries().setDefaultLibrary(library);
    addBrush(*library, "E-ribbon", "Ribbon from library", 100, spec(kR));
    addBrush(*library, "E-sampled", "Sampled", 300, spec(kS, "sampledBrush"));
    addBrush(*library, "E-vector", "Vector", 200, spec(kV, "vectorBrush"));
    addBrush(*library, "E-two", "Two", 400, spec(kR2), {kGeneric, kRibbonType});
    addBrush(*library, "E-only-vector", "Only vector", 500, spec(kOnlyVector, "vectorBrush"), {kVectorType});
    library->addElement("E-colour", "Colour", 600, "application/vnd.voruza.element.color+dcx");
    // The vector brush was stored before, and a document used it: it goes all the same.
    writeBrushFolder(brushes(), [] {
        BrushSpec s = spec(kV, "vectorBrush");
        s.memberOf = brushdata::kDocumentGroup;
        return s;
    }());

    makeManager();
    // Shows that the vector brush was loaded from the folder, so that its absence after the pass
    // is a removal.
    ASSERT_TRUE(brush(kV));
    manager->startMonitor();
    EXPECT_EQ(requestedElements(*library),
              (std::vector<std::string>{"E-two " + kGeneric, "E-two " + kRibbonType, "E-sampled " + kGeneric,
                                        "E-vector " + kGeneric, "E-ribbon " + kGeneric}));

    // The second answer for the same brush finds it stored and does not unpack it again.
    ASSERT_TRUE(library->releaseNext());
    pump();
    ASSERT_TRUE(brush(kR2));
    const fs::path textureOfR2 = brushes() / kR2 / (assetGUID(kR2, 'A') + ".png");
    // Takes a file out of the unpacked brush as a marker: unpacking the second representation
    // would put it back.
    ASSERT_TRUE(fs::remove(textureOfR2));
    library->releaseAll();
    // Releasing only queues the answers; no event is sent until pump() runs.
    EXPECT_TRUE(delegate->events().empty());
    pump();
    EXPECT_FALSE(fs::exists(textureOfR2));

    for (const auto& [guid, element, name] :
         {std::tuple{kR, "E-ribbon", "Ribbon from library"}, std::tuple{kS, "E-sampled", "Sampled"},
          std::tuple{kR2, "E-two", "Two"}}) {
        SCOPED_TRACE(guid);
        EXPECT_EQ(groupsOf(guid), kLibraryGroups);
        EXPECT_EQ(nameOnDisk(brushes() / guid), name);
        auto info = manager->getBrushInfo(guid);
        EXPECT_EQ(info->objectForKey("elementId").stringOr(), element);
        EXPECT_EQ(info->objectForKey("libraryId").stringOr(), "LIB");
        EXPECT_EQ(info->objectForKey("title").stringOr(), name);
    }
    EXPECT_FALSE(brush(kV));
    EXPECT_FALSE(fs::exists(brushes() / kV));
    EXPECT_FALSE(brush(kOnlyVector));
    // Five answers lead to one update and one finish, not to an event for each brush.
    EXPECT_EQ(delegate->events(), (std::vector<std::string>{"updated", "finished"}));
    EXPECT_EQ(manager->getBrushList(false)->count(), 3u);
}

// With no element to request there is no answer to wait for, so the whole pass ends inside
// startMonitor and the checks need no pump().
TEST_F(DesignLibraryClientTest, EmptyLibraryReconcilesAtOnceKeepingDocumentBrushes)
{
    auto library = libraries().addLibrary("EMPTY");
    libraries().setDefaultLibrary(library);
    BrushSpec used = spec(kA1);
    used.memberOf = std::string(brushdata::kLocalStoreGroup) + " " + brushdata::kDesignLibraryGroup + " " +
                    brushdata::kDocumentGroup;
    BrushSpec unused = spec(kA2);
    unused.memberOf = std::string(brushdata::kLocalStoreGroup) + " " + brushdata::kDesignLibraryGroup;
    writeBrushFolder(brushes(), used);
    writeBrushFolder(brushes(), unused);
    makeManager();

    manager->startMonitor();
    // The pass takes away the local store and library groups. The first brush still has its
    // document group and stays; the second has no group left, so it goes from the cache and from
    // disk.
    EXPECT_EQ(groupsOf(kA1), std::set<std::string>{brushdata::kDocumentGroup});
    EXPECT_FALSE(brush(kA2));
    EXPECT_FALSE(fs::exists(brushes() / kA2));
    EXPECT_EQ(delegate->events(), (std::vector<std::string>{"updated", "finished"}));
}

// Answers come in the order A, B, C. In the second pass A arrives after one second, which is too
// early to reconcile. B arrives at two seconds, and the brushes still without an answer are then
// removed, here only C. C's own answer comes later and brings it back.
TEST_F(DesignLibraryClientTest, AChangingDeliveryTwoSecondsIntoAPassReconcilesWhatIsStillPending)
{
    auto library = libraries().addLibrary("LIB");
    libraries().setDefaultLibrary(library);
    auto a = addBrush(*library, "E-a", "A", 300, spec(kA1));
    auto b = addBrush(*library, "E-b", "B", 200, spec(kA2));
    addBrush(*library, "E-c", "C", 100, spec(kB1));
    makeManager();
    manager->startMonitor();
    library->releaseAll();
    pump();
    ASSERT_TRUE(brush(kA1) && brush(kA2) && brush(kB1));

    // A second pass over the same library; every brush loses its link until its answer comes.
    a->setName("A renamed");
    b->setName("B renamed");
    manager->updateFromLibrary("LIB");
    // Forgets the first pass, so that the event lists below hold the second pass alone.
    delegate->clear();
    app.clock().advance(seconds(1));
    ASSERT_TRUE(library->releaseNext());
    pump();
    EXPECT_TRUE(brush(kA2) && brush(kB1)) << "no reconciliation before two seconds";
    EXPECT_TRUE(delegate->events().empty());

    app.clock().advance(seconds(1));
    ASSERT_TRUE(library->releaseNext());
    pump();
    EXPECT_EQ(delegate->events(), std::vector<std::string>{"updated"});
    EXPECT_TRUE(brush(kA1) && brush(kA2));
    EXPECT_FALSE(brush(kB1));
    EXPECT_FALSE(fs::exists(brushes() / kB1));

    library->releaseAll();
    pump();
    EXPECT_EQ(groupsOf(kB1), kLibraryGroups);
    EXPECT_EQ(nameOnDisk(brushes() / kA2), "B renamed");
    // The first update belongs to the reconciliation at two seconds, the other two events to the
    // end of the pass.
    EXPECT_EQ(delegate->events(), (std::vector<std::string>{"updated", "updated", "finished"}));
}

// The first pass has two requests, one refused and one failing. Both must count as answered, or
// the pass would never finish, though neither stores a brush.
TEST_F(DesignLibraryClientTest, RefusalsAndErrorsCountButAnswersForALibraryLeftBehindDoNot)
{
    auto first = libraries().addLibrary("FIRST");
    libraries().setDefaultLibrary(first);
    addBrush(*first, "E-refused", "Refused", 200, spec(kA1), {kGeneric}, FileAnswer::Refuse);
    addBrush(*first, "E-failed", "Failed", 100, spec(kA2), {kGeneric}, FileAnswer::Fail);
    auto second = libraries().addLibrary("SECOND");
    addBrush(*second, "E-late", "Late", 100, spec(kB1));
    auto third = libraries().addLibrary("THIRD");
    addBrush(*third, "E-third", "Third", 100, spec(kR));
    makeManager();

    manager->startMonitor();
    pump();
    EXPECT_EQ(delegate->count("finished"), 0) << "the refusal alone does not end the pass";
    first->releaseAll();
    pump();
    EXPECT_EQ(delegate->count("finished"), 1);
    EXPECT_FALSE(brush(kA1) || brush(kA2));

    manager->updateFromLibrary("SECOND");
    // Leaves SECOND while its only request is still open. If that late answer counted for THIRD,
    // which also waits for one, the pass would finish before THIRD's brush had arrived.
    manager->updateFromLibrary("THIRD");
    second->releaseAll();
    pump();
    EXPECT_FALSE(brush(kB1));
    EXPECT_EQ(delegate->count("finished"), 1) << "the late answer is not counted for the third library";
    third->releaseAll();
    pump();
    EXPECT_TRUE(brush(kR));
    EXPECT_EQ(delegate->count("finished"), 2);
}

TEST_F(DesignLibraryClientTest, SwitchingLibrariesIsRememberedAndKeepsOnlyDocumentUses)
{
    auto a = libraries().addLibrary("LIB-A");
    libraries().setDefaultLibrary(a);
    addBrush(*a, "E-a1", "a1", 200, spec(kA1));
    addBrush(*a, "E-a2", "a2", 100, spec(kA2));
    auto b = libraries().addLibrary("LIB-B");
    addBrush(*b, "E-b1", "b1", 100, spec(kB1));
    makeManager();
    manager->startMonitor();
    a->releaseAll();
    pump();
    BrushEngine::Parameters params;
    // Using the brush marks it as a document's, which is what keeps it through the switch below;
    // the other brush of LIB-A is never used.
    manager->setParams(params, kA1);

    manager->updateFromLibrary("LIB-B");
    EXPECT_EQ(manager->getDesignLibraryClient()->CurrentLibraryGUID(), "LIB-B");
    b->releaseAll();
    pump();
    EXPECT_EQ(groupsOf(kA1), std::set<std::string>{brushdata::kDocumentGroup});
    EXPECT_TRUE(fs::exists(brushes() / kA1));
    EXPECT_FALSE(brush(kA2));
    EXPECT_FALSE(fs::exists(brushes() / kA2));
    EXPECT_EQ(groupsOf(kB1), kLibraryGroups);
    // Only the brush of LIB-B is listed. The document's brush is still stored, but the document
    // group alone does not put it in this list.
    EXPECT_EQ(manager->getBrushList(false)->count(), 1u);

    const std::string defaultsFile = ns::UserDefaults::standardUserDefaults()->path();
    int status = -1;
    // Reads the property list with Python's plistlib, so the check covers the file itself and not
    // the defaults object in this process. The newline in the expected text comes from print.
    EXPECT_EQ(run("python3 -c \"import plistlib, sys\n"
                  "print(plistlib.load(open(sys.argv[1], 'rb'))['selectedDesignLibrary'])\" '" +
                      defaultsFile + "'",
                  &status),
              "LIB-B\n");
    EXPECT_EQ(status, 0);

    // A new manager over the same folder and defaults starts with the library switched to.
    BrushesManager::setInstance(nullptr);
    // Destroying the manager shuts the library manager down, which the count shows. It must be
    // marked started again before the next manager, since no startup library is found while it is
    // stopped.
    manager.reset();
    EXPECT_EQ(libraries().shutdownCount(), 1);
    libraries().setStarted(true);
    ns::UserDefaults::resetStandardUserDefaults();
    makeManager();
    manager->startMonitor();
    // LIB-A is still the default library, so this id can only come from the remembered choice.
    EXPECT_EQ(manager->getDesignLibraryClient()->CurrentLibraryGUID(), "LIB-B");
    // requests() keeps answered requests too: one from the switch to LIB-B and one from the new
    // manager's start. Reading the library again below makes it three.
    EXPECT_EQ(b->requests().size(), 2u);

    // The same id again re-reads the library rather than switching, which would skip one pending
    // deletion.
    b->setPendingDelete(true);
    manager->updateFromLibrary("LIB-B");
    EXPECT_EQ(b->requests().size(), 3u);
    manager->updateFromLibrary("LIB-A");
    EXPECT_EQ(manager->getDesignLibraryClient()->CurrentLibraryGUID(), "LIB-A");
    // An unknown id changes nothing; LIB-A stays current.
    manager->updateFromLibrary("NO-SUCH-LIBRARY");
    EXPECT_EQ(manager->getDesignLibraryClient()->CurrentLibraryGUID(), "LIB-A");

    manager->stopMonitor();
    EXPECT_FALSE(manager->getDesignLibraryClient()->Started());
    // The first shutdown came from destroying the earlier manager, the second from stopMonitor.
    EXPECT_EQ(libraries().shutdownCount(), 2);
}

TEST_F(DesignLibraryClientTest, NobodySignedInStartsNothing)
{
    // Undoes the sign-in from SetUp. Starting, updating and choosing a library must then all leave
    // the client stopped and request no file.
    auth.signOut();
    auto a = libraries().addLibrary("LIB-A");
    libraries().setDefaultLibrary(a);
    addBrush(*a, "E-a1", "a1", 100, spec(kA1));
    makeManager();
    manager->startMonitor();
    manager->update();
    manager->updateFromLibrary("LIB-A");
    a->releaseAll();
    pump();
    EXPECT_FALSE(manager->getDesignLibraryClient()->Started());
    EXPECT_TRUE(a->requests().empty());
    EXPECT_FALSE(brush(kA1));
}

// A background task is taken when the application leaves the foreground with requests open. Each
// case then ends it another way: by the last answer, by the return to the foreground or by the
// time running out.
TEST_F(DesignLibraryClientTest, BackgroundTimeIsHeldOnlyWhileRequestsArePending)
{
    auto library = libraries().addLibrary("LIB");
    libraries().setDefaultLibrary(library);
    addBrush(*library, "E-a", "A", 100, spec(kA1));
    makeManager();
    auto application = ui::Application::sharedApplication();
    ui::testing::send(ui::testing::LifecycleEvent::Launch);
    ui::testing::send(ui::testing::LifecycleEvent::BecomeActive);

    struct Case {
        const char* name;
        std::function<void()> release;
    } cases[] = {
        {"the pass ends",
         [&] {
             library->releaseAll();
             pump();
         }},
        {"the application returns", [] { ui::testing::send(ui::testing::LifecycleEvent::EnterForeground); }},
        {"the time runs out", [&] { application->expireBackgroundTasks(); }},
    };
    manager->startMonitor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opens a new request for every case, so that something is pending when the application
        // goes to the background.
        manager->updateFromLibrary("LIB");
        ui::testing::send(ui::testing::LifecycleEvent::EnterBackground);
        EXPECT_EQ(application->runningBackgroundTaskCount(), 1u);
        c.release();
        EXPECT_EQ(application->runningBackgroundTaskCount(), 0u);
        ui::testing::send(ui::testing::LifecycleEvent::EnterForeground);
    }
    // The last two cases end the background task without answering their requests, so these are
    // still open here and must be cleared before the check with nothing pending.
    library->releaseAll();
    pump();
    EXPECT_EQ(application->runningBackgroundTaskCount(), 0u);

    // Nothing pending: no background time is asked for.
    ui::testing::send(ui::testing::LifecycleEvent::EnterBackground);
    EXPECT_EQ(application->runningBackgroundTaskCount(), 0u);
}

// Walks down the order of choice: the remembered library if it exists, then the default, then a
// new one if the first argument allows it, and otherwise null.
TEST_F(DesignLibraryClientTest, StartupLibraryPrefersTheRememberedOneThenTheDefault)
{
    using brushdata::GetStartupDesignLibrary;
    auto a = libraries().addLibrary("LIB-A");
    auto b = libraries().addLibrary("LIB-B");
    auto defaults = ns::UserDefaults::standardUserDefaults();

    EXPECT_FALSE(GetStartupDesignLibrary(false, "My Library"));
    libraries().setDefaultLibrary(a);
    EXPECT_EQ(GetStartupDesignLibrary(false, "My Library"), a);
    defaults->setObject("LIB-B", "selectedDesignLibrary");
    EXPECT_EQ(GetStartupDesignLibrary(false, "My Library"), b);
    // A remembered id that no longer names a library is passed over and the default is used.
    defaults->setObject("GONE", "selectedDesignLibrary");
    EXPECT_EQ(GetStartupDesignLibrary(false, "My Library"), a);

    libraries().setDefaultLibrary(nullptr);
    EXPECT_FALSE(GetStartupDesignLibrary(false, "My Library"));
    // The remembered id is still GONE and the default is cleared, so only creating a library is
    // left. The name passed in becomes its name.
    auto made = GetStartupDesignLibrary(true, "My Library");
    ASSERT_TRUE(made);
    EXPECT_EQ(libraries().createdNames(), std::vector<std::string>{"My Library"});

    // Permission to create does not help when the library manager is stopped or, below, when there
    // is none.
    libraries().setStarted(false);
    EXPECT_FALSE(GetStartupDesignLibrary(true, "My Library"));
    voruza::testing::LibraryManagerScope none;
    VoruzaLibraryManager::setSharedInstance(nullptr);
    EXPECT_FALSE(GetStartupDesignLibrary(true, "My Library"));
}

} // namespace

// This test stands outside the unnamed namespace but can still use its fixture and helpers, as
// they belong to the same translation unit.
TEST_F(DesignLibraryClientTest, ImportsFromARealLibraryOnDiskThroughTheRealManager)
{
    // The process's manager itself, started on a temporary root with sync off, in place of the double.
    struct RealManager {
        // Members are initialised in the order they are declared, before the constructor's body
        // runs, so this holds the old instance and not the one put in its place.
        std::shared_ptr<VoruzaLibraryManager> previous = VoruzaLibraryManager::sharedInstance();
        std::shared_ptr<VoruzaLibraryManager> manager = std::make_shared<VoruzaLibraryManager>();
        RealManager() { VoruzaLibraryManager::setSharedInstance(manager); }
        // Runs on a failed ASSERT too, which returns from the test early, so later tests get the
        // earlier instance back.
        ~RealManager()
        {
            manager->shutdown();
            VoruzaLibraryManager::setSharedInstance(previous);
        }
    } real;
    ns::ErrorPtr error;
    ASSERT_TRUE(real.manager->startWithFolder((root / "design-libraries").string(), nullptr, &error))
        << error->description();
    auto library = real.manager->newLibraryWithName("Brushes", &error);
    ASSERT_TRUE(library) << error->description();
    auto element = library->addElement(
        VoruzaLibraryMutableElement::elementWithName("Ribbon on disk", VoruzaDesignLibraryBrushElementType), &error);
    ASSERT_TRUE(element);
    const fs::path archive = makeArchive(root, spec(kR));
    auto component = VoruzaDCXMutableComponent::createWithId(std::nullopt, std::string("ribbon.brush"), std::nullopt,
                                                             kGeneric, nullptr, std::string("modified"));
    component->setRelationship(std::string("primary"));
    ASSERT_TRUE(
        library->dcxComposite()->current()->addComponent(component, element->node(), archive.string(), true, nullptr));
    // The element and its file are committed before the manager is made, so the pass finds them in
    // the library.
    ASSERT_TRUE(library->commitWithError(&error));
    // No default was set here, unlike with the double: the only library is the default, and the
    // pass will start with it.
    ASSERT_EQ(real.manager->getDefaultLibrary(), library);

    makeManager();
    manager->startMonitor();
    // Nothing has to be released, since the files are already on disk; pump() alone brings the
    // import through.
    pump();
    ASSERT_TRUE(brush(kR));
    auto info = manager->getBrushInfo(kR);
    // The real manager makes up these ids, so they are compared with the objects and not with
    // fixed texts.
    EXPECT_EQ(info->objectForKey("elementId").stringOr(), element->elementId());
    EXPECT_EQ(info->objectForKey("libraryId").stringOr(), library->libraryId());
    EXPECT_EQ(info->objectForKey("title").stringOr(), "Ribbon on disk");
}
