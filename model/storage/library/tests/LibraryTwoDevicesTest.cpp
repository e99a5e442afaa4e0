#include "ManagerTestSupport.h"

#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/VoruzaLibraryRepresentation.h"
#include "platform/graphics/ImageIO.h"

#include <algorithm>
#include <future>
#include <initializer_list>
#include <set>

using namespace librarytest;

namespace {

// Two devices of one user: this process's manager (A) and a second manager (B) on a root and a session of its
// own, both against the one scripted store. A library belongs to the process's manager, so B acts only while
// it is the process's; its monitor is stopped once it has started, so that the clock drives A's polls alone.
class LibraryTwoDevicesTest : public SyncingManagerFixture {
protected:
    LibraryTwoDevicesTest() : sessionB(sessionOnServer()) {}
    ~LibraryTwoDevicesTest() override
    {
        VoruzaLibraryManager::setSharedInstance(managerB);
        managerB->shutdown();
        VoruzaLibraryManager::setSharedInstance(manager);
        sessionB->stopOngoingConnectionTimer();
    }

    // While it lives, B is the process's manager.
    struct AsDeviceB {
        explicit AsDeviceB(LibraryTwoDevicesTest& test) : test(test)
        {
            VoruzaLibraryManager::setSharedInstance(test.managerB);
        }
        ~AsDeviceB() { VoruzaLibraryManager::setSharedInstance(test.manager); }
        LibraryTwoDevicesTest& test;
    };

    // B syncs, pushing each commit; its monitor stops after the first poll. Called while B is the process's.
    void startDeviceB()
    {
        managerB->setSyncEnabled(true);
        ASSERT_TRUE(managerB->startWithFolderAndStorageSession(rootB.path(), sessionB, nullptr));
        delegateB->onCommit = true;
        managerB->registerDelegate(delegateB, {});
        ASSERT_TRUE(delegateB->waitForFinished(1));
        managerB->stopMonitor();
        delegateB->clear();
    }
    // The server renders pictures of any side; A syncs, downloads every file and keeps pictures of `side`.
    void startDeviceADownloadingEverything(int side)
    {
        server.serveRenditions([side](std::uint64_t asked, const std::string&) {
            const int length = asked ? int(asked) : side;
            auto bytes = cg::encodeImage(cg::Image::create(length, length, cg::PixelFormat::RGBA8Premultiplied),
                                         cg::ImageType::PNG);
            return std::string(bytes.begin(), bytes.end());
        });
        ASSERT_TRUE(startSyncing());
        VoruzaLibraryDelegateStartupOptions everything;
        everything.setAutoDownloadPolicy(2);
        everything.setRenditionSizes(VoruzaLibraryRenditionSizes{{"*", {side}}});
        manager->registerDelegate(delegateA, everything);
        ASSERT_TRUE(delegateA->waitForFinished(1));
    }
    // Waits until a chain of passes has ended with nothing running; the caller clears the lines before it
    // starts the work.
    // A commit asks for its push on the manager's queue, so a pass chained before it may end first and leave the
    // manager idle: `committed` names the libraries whose push the wait is for.
    static bool settled(RecordingDelegate& delegate, VoruzaLibraryManager& owner,
                        std::initializer_list<std::shared_ptr<VoruzaLibraryComposite>> committed = {})
    {
        // What the wait's last look saw: true when it ended on the condition, false at its bound. Judged again
        // afterwards it could be false already, a retry's pass begun just after the one it waited for ended.
        bool met = false;
        (void)delegate.waitUntil([&](const std::vector<std::string>& heard) {
            return met = !heard.empty() && heard.back() == "finished" && !owner.getSyncStatus().isSyncing() &&
                         !owner.hasActivePushes() && !owner.hasActivePulls() &&
                         std::none_of(committed.begin(), committed.end(),
                                      [](const auto& library) { return library->hasUnsyncedChanges(); });
        }); // the lines are not needed: `met` says how the wait ended
        return met;
    }
    // A's next poll and the passes it starts; what A heard, without the passes' ends.
    std::vector<std::string> pollAtA()
    {
        delegateA->clear();
        clock.advance(std::chrono::seconds(60));
        EXPECT_TRUE(settled(*delegateA, *manager));
        auto heard = delegateA->drained();
        heard.erase(std::remove(heard.begin(), heard.end(), "finished"), heard.end());
        return heard;
    }
    std::shared_ptr<VoruzaLibraryComposite> withColour(VoruzaLibraryManager& owner, const std::string& name,
                                                       const std::string& colour)
    {
        auto library = owner.newLibraryWithName(name, nullptr);
        EXPECT_TRUE(library);
        EXPECT_TRUE(library->addElement(
            VoruzaLibraryMutableElement::elementWithName(colour, VoruzaDesignLibraryColorElementType), nullptr));
        return library;
    }
    static std::string withColourIn(const std::shared_ptr<VoruzaLibraryComposite>& library, const std::string& name)
    {
        auto element = library->addElement(
            VoruzaLibraryMutableElement::elementWithName(name, VoruzaDesignLibraryColorElementType), nullptr);
        EXPECT_TRUE(element &&
                    library->addRepresentation(VoruzaLibraryMutableRepresentation::representationWithContentType(
                                                   "application/vnd.voruza.color+json", "primary"),
                                               element, nullptr));
        return element ? element->elementId() : std::string();
    }
    std::size_t gets(const std::string& path, ns::Clock::TimePoint since) const
    {
        const auto all = server.requestsTo(path);
        return std::count_if(all.begin(), all.end(),
                             [&](const auto& r) { return r.method == "GET" && r.time >= since; });
    }
    // B removes a library from the server, as its own deletion would.
    void deleteOnServerFromB(const std::string& id)
    {
        auto composite =
            VoruzaDCXComposite::compositeFromHref(std::string("assets/voruza-libraries/") + id, id, std::nullopt, 0L);
        auto done = std::make_shared<std::promise<ns::ErrorPtr>>();
        auto request = sessionB->deleteComposite(
            composite, 0, nullptr, [done](const auto&, const ns::ErrorPtr& error) { done->set_value(error); });
        auto outcome = done->get_future();
        ASSERT_EQ(outcome.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        ASSERT_FALSE(outcome.get());
        ASSERT_FALSE(server.storedDirectory("/assets/voruza-libraries/" + id));
    }
    // A pushes a library of one colour, pushing each commit, and B pulls it: both hold it. A's library.
    void startWithALibraryBothHold(std::shared_ptr<VoruzaLibraryComposite>& mine)
    {
        ASSERT_TRUE(startSyncing());
        delegateA->onCommit = true;
        manager->registerDelegate(delegateA, {});
        ASSERT_TRUE(delegateA->waitForFinished(1));
        delegateA->clear();
        mine = withColour(*manager, "Going", "Red");
        ASSERT_TRUE(settled(*delegateA, *manager, {mine}));
        AsDeviceB b(*this);
        ASSERT_NO_FATAL_FAILURE(startDeviceB());
        managerB->queueLibraryForPull(mine->libraryId());
        managerB->doPushAndPull(true, false);
        ASSERT_TRUE(settled(*delegateB, *managerB));
        ASSERT_TRUE(managerB->libraryWithId(mine->libraryId()));
    }
    // After two of A's polls (a question put to the delegates ends on their queues, and the next poll takes up
    // what it queued), a library deleted here is gone from A and from the server, and A told of it once.
    void expectGoneFromAAndTheServerAfterTwoPolls(const std::string& id)
    {
        std::vector<std::string> heard;
        for (int poll = 0; poll < 2; ++poll)
            for (const auto& line : pollAtA())
                heard.push_back(line);
        EXPECT_FALSE(server.storedDirectory("/assets/voruza-libraries/" + id)) << "not brought back to the server";
        EXPECT_FALSE(manager->libraryWithId(id));
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "deleted " + id), 1) << ::testing::PrintToString(heard);
    }
    void deregisterBothDelegates()
    {
        manager->deregisterDelegate(delegateA.get());
        AsDeviceB b(*this);
        managerB->deregisterDelegate(delegateB.get());
    }
    std::string elementNames(const std::string& id)
    {
        auto manifest = server.storedFile("/assets/voruza-libraries/" + id + "/manifest");
        if (!manifest)
            return "(none)";
        writeFile(root / "manifest.json", *manifest);
        return python(root, R"(import json, sys
m = json.load(open(sys.argv[1]))
print(sorted(e["name"] for e in m["children"][0]["children"]))
)",
                      root / "manifest.json");
    }

    TempDir rootB;
    std::shared_ptr<VoruzaStorageSession> sessionB;
    std::shared_ptr<VoruzaLibraryManager> managerB = std::make_shared<VoruzaLibraryManager>();
    std::shared_ptr<RecordingDelegate> delegateA = std::make_shared<RecordingDelegate>();
    std::shared_ptr<RecordingDelegate> delegateB = std::make_shared<RecordingDelegate>();
};

TEST_F(LibraryTwoDevicesTest, PushesAndDeletionsOfOneDeviceReachTheOtherThroughItsMonitor)
{
    ASSERT_TRUE(startSyncing());
    delegateA->onCommit = true;
    manager->registerDelegate(delegateA, {});
    ASSERT_TRUE(delegateA->waitForFinished(1));
    delegateA->clear();
    auto mine = withColour(*manager, "Mine", "Red");
    auto plain = withColour(*manager, "Plain", "Grey");
    ASSERT_TRUE(settled(*delegateA, *manager, {mine, plain}));
    ASSERT_EQ(elementNames(mine->libraryId()), "['Red']\n");
    ASSERT_EQ(elementNames(plain->libraryId()), "['Grey']\n");

    std::string theirs;
    {
        AsDeviceB b(*this);
        ASSERT_NO_FATAL_FAILURE(startDeviceB());
        auto library = withColour(*managerB, "Theirs", "Blue");
        theirs = library->libraryId();
        ASSERT_TRUE(settled(*delegateB, *managerB, {library}));
        ASSERT_EQ(elementNames(theirs), "['Blue']\n");
    }

    // A's next poll finds B's library and pulls its manifest.
    const auto poll = ns::Clock::currentNow() + std::chrono::seconds(60);
    delegateA->clear();
    clock.advance(std::chrono::seconds(60));
    ASSERT_TRUE(settled(*delegateA, *manager));
    EXPECT_GE(gets("/assets/voruza-libraries/" + theirs + "/manifest", poll), 1u);
    EXPECT_EQ(gets("/assets/voruza-libraries/" + mine->libraryId() + "/manifest", poll), 0u)
        << "A's own pushes are known to its monitor";

    // A edits one of its libraries without pushing; B deletes both from the server.
    delegateA->onCommit = false;
    ASSERT_TRUE(mine->addElement(
        VoruzaLibraryMutableElement::elementWithName("Green", VoruzaDesignLibraryColorElementType), nullptr));
    deleteOnServerFromB(mine->libraryId());
    deleteOnServerFromB(plain->libraryId());

    delegateA->clear();
    clock.advance(std::chrono::seconds(60));
    ASSERT_TRUE(settled(*delegateA, *manager));
    // The question round the delegates ends on their queues; the next pass takes up what it queued.
    auto heard = delegateA->drained();
    delegateA->clear();
    manager->doPushAndPull(true, false);
    ASSERT_TRUE(settled(*delegateA, *manager));
    for (const auto& line : delegateA->lines())
        heard.push_back(line);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "deleted " + plain->libraryId()), 1);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "deleted " + mine->libraryId()), 0);

    EXPECT_FALSE(manager->libraryWithId(plain->libraryId())) << "unchanged here: the server's deletion stands";
    ASSERT_TRUE(manager->libraryWithId(mine->libraryId())) << "kept with its unpushed edit";
    EXPECT_EQ(elementNames(mine->libraryId()), "['Green', 'Red']\n") << "and pushed again as a new server copy";
    EXPECT_FALSE(mine->hasUnsyncedChanges());
    manager->deregisterDelegate(delegateA.get());
    {
        AsDeviceB b(*this);
        managerB->deregisterDelegate(delegateB.get());
    }
}

TEST_F(LibraryTwoDevicesTest, ElementsAddedAndChangedOnOneDeviceArriveOnTheOtherAndEditsOfBothAreKept)
{
    ASSERT_TRUE(startSyncing());
    manager->registerDelegate(delegateA, {});
    ASSERT_TRUE(delegateA->waitForFinished(1));
    std::shared_ptr<VoruzaLibraryComposite> atB;
    std::string blue;
    {
        AsDeviceB b(*this);
        ASSERT_NO_FATAL_FAILURE(startDeviceB());
        atB = withColour(*managerB, "Theirs", "Blue");
        blue = atB->allElements().front()->elementId();
        ASSERT_TRUE(settled(*delegateB, *managerB, {atB}));
    }
    const std::string id = atB->libraryId();

    // A's next poll takes the new library in: the library first, then its element, once.
    delegateA->clear();
    clock.advance(std::chrono::seconds(60));
    ASSERT_TRUE(settled(*delegateA, *manager));
    auto heard = delegateA->drained();
    EXPECT_EQ(std::vector<std::string>(heard.begin(), heard.end() - 1),
              (std::vector<std::string>{"new library " + id, "added " + blue}));
    auto atA = manager->libraryWithId(id);
    ASSERT_TRUE(atA);
    ASSERT_EQ(atA->allElements().size(), 1u);

    // B adds an element: A hears of the library, then of the element, once.
    std::string navy;
    {
        AsDeviceB b(*this);
        delegateB->clear();
        navy =
            atB->addElement(VoruzaLibraryMutableElement::elementWithName("Navy", VoruzaDesignLibraryColorElementType),
                            nullptr)
                ->elementId();
        ASSERT_TRUE(settled(*delegateB, *managerB, {atB}));
    }
    delegateA->clear();
    clock.advance(std::chrono::seconds(60));
    ASSERT_TRUE(settled(*delegateA, *manager));
    heard = delegateA->drained();
    EXPECT_EQ(std::vector<std::string>(heard.begin(), heard.end() - 1),
              (std::vector<std::string>{"updated " + id, "added " + navy}));
    EXPECT_FALSE(atA->hasUnsyncedChanges());

    // Offline edits of different elements on both devices: A renames Blue, B renames Navy and pushes first.
    auto renamed = [](const std::shared_ptr<VoruzaLibraryComposite>& library, const std::string& element,
                      const std::string& name) {
        auto changed = library->elementWithId(element)->mutableCopy();
        changed->setName(name);
        return library->updateElement(changed, nullptr) != nullptr;
    };
    clock.advance(std::chrono::seconds(1)); // new stamps
    ASSERT_TRUE(renamed(atA, blue, "Blue here"));
    {
        AsDeviceB b(*this);
        delegateB->clear();
        ASSERT_TRUE(renamed(atB, navy, "Navy there"));
        ASSERT_TRUE(settled(*delegateB, *managerB, {atB}));
    }
    delegateA->clear();
    clock.advance(std::chrono::seconds(60));
    ASSERT_TRUE(settled(*delegateA, *manager));
    EXPECT_EQ(elementNames(id), "['Blue here', 'Navy there']\n") << "A merged B's edit and pushed both";
    EXPECT_FALSE(atA->hasUnsyncedChanges());
    std::vector<std::string> names;
    for (const auto& element : atA->allElements())
        names.push_back(element->name());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Blue here", "Navy there"}));

    // Both change one element, B first: the server's version keeps the id, A's comes back as a new element,
    // on both devices.
    {
        AsDeviceB b(*this);
        delegateB->clear();
        managerB->queueLibraryForPull(id);
        managerB->doPushAndPull(true, false);
        ASSERT_TRUE(settled(*delegateB, *managerB)) << "B takes in A's merge first";
        clock.advance(std::chrono::seconds(1));
        delegateB->clear();
        ASSERT_TRUE(renamed(atB, blue, "Blue B"));
        ASSERT_TRUE(settled(*delegateB, *managerB, {atB}));
    }
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(renamed(atA, blue, "Blue A"));
    delegateA->clear();
    clock.advance(std::chrono::seconds(60));
    ASSERT_TRUE(settled(*delegateA, *manager));
    EXPECT_EQ(elementNames(id), "['Blue A', 'Blue B', 'Navy there']\n");
    {
        AsDeviceB b(*this);
        delegateB->clear();
        managerB->queueLibraryForPull(id);
        managerB->doPushAndPull(true, false);
        ASSERT_TRUE(settled(*delegateB, *managerB));
    }
    for (const auto& library : {atA, atB}) {
        EXPECT_EQ(library->elementWithId(blue)->name(), "Blue B") << "the server's version under its id";
        std::vector<std::string> all;
        for (const auto& element : library->allElements())
            all.push_back(element->name());
        std::sort(all.begin(), all.end());
        EXPECT_EQ(all, (std::vector<std::string>{"Blue A", "Blue B", "Navy there"}));
    }
    manager->deregisterDelegate(delegateA.get());
    {
        AsDeviceB b(*this);
        managerB->deregisterDelegate(delegateB.get());
    }
}

TEST_F(LibraryTwoDevicesTest, AFirstPullUnderPolicyTwoTellsOfEachElementOnceItsFilesAndPicturesAreHere)
{
    ASSERT_NO_FATAL_FAILURE(startDeviceADownloadingEverything(64));
    std::shared_ptr<VoruzaLibraryComposite> atB;
    std::string photo, red;
    {
        AsDeviceB b(*this);
        ASSERT_NO_FATAL_FAILURE(startDeviceB());
        atB = managerB->newLibraryWithName("Shared with A", nullptr);
        auto image = atB->addElement(
            VoruzaLibraryMutableElement::elementWithName("Photo", VoruzaDesignLibraryImageElementType), nullptr);
        writeFile(rootB / "photo.png", "png bytes");
        ASSERT_TRUE(atB->addRepresentation(
            VoruzaLibraryMutableRepresentation::representationWithFilePath(rootB / "photo.png", "image/png", "primary"),
            image, nullptr));
        photo = image->elementId();
        red = withColourIn(atB, "Red");
        ASSERT_TRUE(settled(*delegateB, *managerB, {atB}));
    }
    const std::string id = atB->libraryId();
    server.setCollaboration("/assets/voruza-libraries/" + id, 2);

    auto heard = pollAtA();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), "new library " + id) << ::testing::PrintToString(heard);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "added " + photo), 1) << ::testing::PrintToString(heard);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "added " + red), 1) << ::testing::PrintToString(heard);
    auto atA = manager->libraryWithId(id);
    ASSERT_TRUE(atA);
    EXPECT_EQ(atA->collaboration(), 2) << "the sharing the monitor saw";
    auto element = atA->elementWithId(photo);
    ASSERT_TRUE(element);
    EXPECT_TRUE(atA->haveLocalFileForRepresentation(atA->primaryRepresentationForElement(element)))
        << "its file came down before its message";
    EXPECT_TRUE(atA->getRenditionPathFromCache(photo, 64, false, nullptr)) << "and its picture";

    // B renames one element, removes another and adds a third: A hears of the library first, the removal
    // before the addition.
    std::string blue;
    {
        AsDeviceB b(*this);
        delegateB->clear();
        clock.advance(std::chrono::seconds(1));
        auto renamed = atB->elementWithId(photo)->mutableCopy();
        renamed->setName("Photo 2");
        ASSERT_TRUE(atB->updateElement(renamed, nullptr));
        ASSERT_TRUE(atB->removeElement(atB->elementWithId(red), nullptr));
        blue = withColourIn(atB, "Blue");
        ASSERT_TRUE(settled(*delegateB, *managerB, {atB}));
    }
    // The photo's change is told once its new picture is here; what waits for nothing goes out at once. The
    // picture is held at the server meanwhile: its answer could otherwise come before the pass tells the rest.
    delegateA->clear();
    server.holdRenditions();
    clock.advance(std::chrono::seconds(60));
    ASSERT_TRUE(server.waitForHeld(1, std::chrono::seconds(90))) << "the photo's new picture is asked for";
    heard = delegateA->waitUntil([&](const std::vector<std::string>& lines) {
        return std::count(lines.begin(), lines.end(), "removed " + red) &&
               std::count(lines.begin(), lines.end(), "added " + blue);
    });
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "changed " + photo), 0)
        << "told before its picture came: " << ::testing::PrintToString(heard);
    server.releaseHeld();
    ASSERT_TRUE(settled(*delegateA, *manager));
    heard = delegateA->drained();
    heard.erase(std::remove(heard.begin(), heard.end(), "finished"), heard.end());
    const auto at = [&](const std::string& line) {
        return std::find(heard.begin(), heard.end(), line) - heard.begin();
    };
    ASSERT_EQ(heard.size(), 4u) << ::testing::PrintToString(heard);
    EXPECT_EQ(heard.front(), "updated " + id);
    EXPECT_LT(at("removed " + red), at("added " + blue));
    EXPECT_LT(at("added " + blue), at("changed " + photo)) << ::testing::PrintToString(heard);
    manager->deregisterDelegate(delegateA.get());
    {
        AsDeviceB b(*this);
        managerB->deregisterDelegate(delegateB.get());
    }
}

TEST_F(LibraryTwoDevicesTest, AFirstPullOfManyFilesSettlesOnceEveryDownloadHasEnded)
{
    // Each element's file and picture is a download of its own, started from the pull's completion; one that
    // ends before it is recorded must not stay recorded and hold the next passes open.
    ASSERT_NO_FATAL_FAILURE(startDeviceADownloadingEverything(16));
    constexpr int kPhotos = 24;
    std::shared_ptr<VoruzaLibraryComposite> atB;
    std::vector<std::string> photos;
    {
        AsDeviceB b(*this);
        ASSERT_NO_FATAL_FAILURE(startDeviceB());
        atB = managerB->newLibraryWithName("Many", nullptr);
        ASSERT_TRUE(atB);
        atB->beginChanges();
        for (int i = 0; i < kPhotos; ++i) {
            auto image = atB->addElement(VoruzaLibraryMutableElement::elementWithName(
                                             "Photo " + std::to_string(i), VoruzaDesignLibraryImageElementType),
                                         nullptr);
            ASSERT_TRUE(image);
            const auto file = rootB / ("photo" + std::to_string(i) + ".png");
            writeFile(file, "png bytes " + std::to_string(i));
            ASSERT_TRUE(atB->addRepresentation(
                VoruzaLibraryMutableRepresentation::representationWithFilePath(file, "image/png", "primary"), image,
                nullptr));
            photos.push_back(image->elementId());
        }
        ASSERT_TRUE(atB->endChangesWithError(nullptr));
        ASSERT_TRUE(settled(*delegateB, *managerB, {atB}));
    }

    auto heard = pollAtA();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), "new library " + atB->libraryId());
    for (const auto& photo : photos)
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "added " + photo), 1) << ::testing::PrintToString(heard);
    EXPECT_FALSE(manager->hasActivePulls()) << "every download ended and went";
    auto atA = manager->libraryWithId(atB->libraryId());
    ASSERT_TRUE(atA);
    for (const auto& photo : photos)
        EXPECT_TRUE(atA->getRenditionPathFromCache(photo, 16, false, nullptr));
    // Nothing changed: the next poll runs a pass of its own and ends.
    EXPECT_TRUE(pollAtA().empty());
    manager->deregisterDelegate(delegateA.get());
    {
        AsDeviceB b(*this);
        managerB->deregisterDelegate(delegateB.get());
    }
}

TEST_F(LibraryTwoDevicesTest, AnElementTypeFilterPullsOnlyTheManifestAndAnUpdateTellsChangesThenRemovalsThenAdditions)
{
    ASSERT_TRUE(startSyncing());
    VoruzaLibraryDelegateStartupOptions coloursOnly;
    coloursOnly.setAutoDownloadPolicy(2);
    coloursOnly.setElementTypesFilter(std::vector<std::string>{VoruzaDesignLibraryColorElementType});
    manager->registerDelegate(delegateA, coloursOnly);
    ASSERT_TRUE(delegateA->waitForFinished(1));
    std::shared_ptr<VoruzaLibraryComposite> atB;
    std::string photo, red, grey, photoFile;
    {
        AsDeviceB b(*this);
        ASSERT_NO_FATAL_FAILURE(startDeviceB());
        atB = managerB->newLibraryWithName("Mixed", nullptr);
        auto image = atB->addElement(
            VoruzaLibraryMutableElement::elementWithName("Photo", VoruzaDesignLibraryImageElementType), nullptr);
        writeFile(rootB / "photo.png", "png bytes");
        auto file = atB->addRepresentation(
            VoruzaLibraryMutableRepresentation::representationWithFilePath(rootB / "photo.png", "image/png", "primary"),
            image, nullptr);
        ASSERT_TRUE(file);
        photo = image->elementId();
        photoFile = *file->component()->componentId();
        red = withColourIn(atB, "Red");
        grey = withColourIn(atB, "Grey");
        ASSERT_TRUE(settled(*delegateB, *managerB, {atB}));
    }
    const std::string id = atB->libraryId();

    const auto poll = ns::Clock::currentNow() + std::chrono::seconds(60);
    auto heard = pollAtA();
    ASSERT_EQ(heard.size(), 3u) << ::testing::PrintToString(heard);
    EXPECT_EQ(heard[0], "new library " + id);
    EXPECT_EQ(std::set<std::string>(heard.begin() + 1, heard.end()),
              (std::set<std::string>{"added " + red, "added " + grey}))
        << "the photo is filtered out";
    EXPECT_GE(gets("/assets/voruza-libraries/" + id + "/manifest", poll), 1u);
    for (const auto& request : server.requests())
        EXPECT_FALSE(request.time >= poll && request.path.find(photoFile) != std::string::npos)
            << "a full pull would fetch the photo's file: " << request.method << " " << request.path;
    auto atA = manager->libraryWithId(id);
    ASSERT_TRUE(atA);
    auto branch = atA->dcxComposite()->current();
    auto component = branch->getComponentWithId(photoFile);
    ASSERT_TRUE(component) << "the manifest lists the photo";
    EXPECT_FALSE(branch->pathForComponent(*component, nullptr)) << "and nothing brought its file";

    // One update of B's: a change, a removal and an addition, told in that order after the library.
    std::string blue;
    {
        AsDeviceB b(*this);
        delegateB->clear();
        clock.advance(std::chrono::seconds(1));
        auto renamed = atB->elementWithId(red)->mutableCopy();
        renamed->setName("Red 2");
        {
            StBeginEndLibraryOperation group(*atB, nullptr);
            ASSERT_TRUE(atB->updateElement(renamed, nullptr));
            ASSERT_TRUE(atB->removeElement(atB->elementWithId(grey), nullptr));
            blue = withColourIn(atB, "Blue");
        }
        ASSERT_TRUE(settled(*delegateB, *managerB, {atB}));
    }
    heard = pollAtA();
    EXPECT_EQ(heard, (std::vector<std::string>{"updated " + id, "changed " + red, "removed " + grey, "added " + blue}));
    manager->deregisterDelegate(delegateA.get());
    {
        AsDeviceB b(*this);
        managerB->deregisterDelegate(delegateB.get());
    }
}

// A deletion the server refuses three times (500) goes up again until the server has let the library go; no
// device keeps it after that, the second one from its next pull on.
TEST_F(LibraryTwoDevicesTest, ADeletionRefusedThreeTimesIsRetriedAndReachesEveryDevice)
{
    std::shared_ptr<VoruzaLibraryComposite> mine;
    ASSERT_NO_FATAL_FAILURE(startWithALibraryBothHold(mine));
    const std::string id = mine->libraryId();
    const std::string stored = "/assets/voruza-libraries/" + id;

    for (int i = 0; i < 3; ++i)
        server.failOnce("DELETE", stored + "/", voruza::testing::StorageAnswer{500, {}, R"({"reason":"busy"})"});
    delegateA->clear();
    ASSERT_TRUE(manager->deleteLibraryWithId(id, nullptr));
    EXPECT_TRUE(std::none_of(manager->libraries().begin(), manager->libraries().end(), [&](const auto& library) {
        return library->libraryId() == id;
    })) << "gone from the list at once";
    ASSERT_TRUE(settled(*delegateA, *manager));
    auto heard = delegateA->drained();
    for (int poll = 0; poll < 8 && server.storedDirectory(stored); ++poll)
        for (const auto& line : pollAtA())
            heard.push_back(line);
    EXPECT_FALSE(server.storedDirectory(stored)) << "the deletion reached the server";
    auto deletes = server.requestsTo(stored + "/");
    deletes.erase(std::remove_if(deletes.begin(), deletes.end(), [](const auto& r) { return r.method != "DELETE"; }),
                  deletes.end());
    ASSERT_EQ(deletes.size(), 4u);
    EXPECT_EQ(deletes.back().status, 200);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "deleted " + id), 1) << ::testing::PrintToString(heard);
    EXPECT_FALSE(manager->libraryWithId(id));
    EXPECT_TRUE(manager->workQueues().deletedLibraries.empty());

    {
        AsDeviceB b(*this);
        delegateB->clear();
        managerB->queueLibraryForPull(id);
        managerB->doPushAndPull(true, false);
        // The pull finds the library gone and queues its local deletion; the pass chained after it deletes it.
        auto lines = delegateB->waitUntil([&](const std::vector<std::string>& heard) {
            return std::find(heard.begin(), heard.end(), "deleted " + id) != heard.end();
        });
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "deleted " + id), 1) << ::testing::PrintToString(lines);
        EXPECT_FALSE(managerB->libraryWithId(id)) << "the second device lets it go after its next pull";
        ASSERT_TRUE(settled(*delegateB, *managerB));
        managerB->deregisterDelegate(delegateB.get());
    }
    manager->deregisterDelegate(delegateA.get());
}

TEST_F(LibraryTwoDevicesTest, ADeletionAgreedAfterThePassEndedStillTakesTheLibraryAway)
{
    std::shared_ptr<VoruzaLibraryComposite> mine;
    ASSERT_NO_FATAL_FAILURE(startWithALibraryBothHold(mine));
    const std::string id = mine->libraryId();
    ASSERT_TRUE(manager->deleteLibraryWithId(id, nullptr));
    ASSERT_TRUE(settled(*delegateA, *manager));
    const std::string stored = "/assets/voruza-libraries/" + id;
    for (int poll = 0; poll < 8 && server.storedDirectory(stored); ++poll)
        (void)pollAtA(); // what it heard is not this test's
    ASSERT_FALSE(server.storedDirectory(stored));

    AsDeviceB b(*this);
    // A delegate whose queue is busy answers the question only after the pass that found the deletion ended.
    auto slowQueue = std::make_shared<ns::OperationQueue>();
    slowQueue->setMaxConcurrentOperationCount(1);
    slowQueue->setSuspended(true);
    auto slow = std::make_shared<RecordingDelegate>(slowQueue);
    slow->preDeleteAnswer = true;
    delegateB->clear();
    managerB->registerDelegate(slow, {});
    ASSERT_TRUE(settled(*delegateB, *managerB));
    delegateB->clear();
    managerB->queueLibraryForPull(id);
    managerB->doPushAndPull(true, false);
    ASSERT_TRUE(settled(*delegateB, *managerB));
    EXPECT_TRUE(managerB->libraryWithId(id)) << "still asking";
    delegateB->clear();
    slowQueue->setSuspended(false);
    const auto lines = delegateB->waitUntil([&](const std::vector<std::string>& heard) {
        return std::find(heard.begin(), heard.end(), "deleted " + id) != heard.end();
    });
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "deleted " + id), 1) << ::testing::PrintToString(lines);
    EXPECT_FALSE(managerB->libraryWithId(id));
    ASSERT_TRUE(settled(*delegateB, *managerB));
    // Its queue also holds the passes' ends, in whichever order they reached it.
    const auto asked = slow->drained();
    EXPECT_NE(std::find(asked.begin(), asked.end(), "asked " + id), asked.end()) << ::testing::PrintToString(asked);
    managerB->deregisterDelegate(slow.get());
    managerB->deregisterDelegate(delegateB.get());
    manager->deregisterDelegate(delegateA.get());
}

// A deletes a library whose deletion has not gone up yet when its poll finds the server without it (B deleted it
// too, or A's own deletion reached the server before its push had finished): the deletion both asked for stands.
TEST_F(LibraryTwoDevicesTest, ALibraryDeletedHereThatTheServerLostIsNotPushedAgain)
{
    std::shared_ptr<VoruzaLibraryComposite> mine;
    ASSERT_NO_FATAL_FAILURE(startWithALibraryBothHold(mine));
    const std::string id = mine->libraryId();
    const std::string stored = "/assets/voruza-libraries/" + id;
    delegateA->onCommit = false;
    ASSERT_TRUE(manager->deleteLibraryWithId(id, nullptr));
    ASSERT_TRUE(mine->isPendingDelete());
    ASSERT_NO_FATAL_FAILURE(deleteOnServerFromB(id));
    const auto manifestRequests = server.requestsTo(stored + "/manifest").size();

    expectGoneFromAAndTheServerAfterTwoPolls(id);
    EXPECT_TRUE(manager->workQueues().deletedLibraries.empty());
    const auto since = server.requestsTo(stored + "/manifest");
    EXPECT_TRUE(std::none_of(since.begin() + std::ptrdiff_t(manifestRequests), since.end(), [](const auto& r) {
        return r.method == "PUT";
    })) << "nothing of it went up again";
    deregisterBothDelegates();
}

// The user deletes the library on A while A's delegates are still being asked about the server's deletion of it.
TEST_F(LibraryTwoDevicesTest, ALibraryDeletedHereWhileTheDelegatesAreAskedIsNotPushedAgain)
{
    std::shared_ptr<VoruzaLibraryComposite> mine;
    ASSERT_NO_FATAL_FAILURE(startWithALibraryBothHold(mine));
    const std::string id = mine->libraryId();
    delegateA->onCommit = false;
    // A delegate whose queue is busy: it takes no part in the question, but its turn waits for the queue.
    auto busyQueue = std::make_shared<ns::OperationQueue>();
    busyQueue->setMaxConcurrentOperationCount(1);
    busyQueue->setSuspended(true);
    auto busy = std::make_shared<RecordingDelegate>(busyQueue);
    manager->registerDelegate(busy, {});
    ASSERT_NO_FATAL_FAILURE(deleteOnServerFromB(id));

    (void)pollAtA(); // what it heard is not this test's
    ASSERT_TRUE(manager->libraryWithId(id)) << "still asking";
    ASSERT_TRUE(manager->deleteLibraryWithId(id, nullptr));
    busyQueue->setSuspended(false);
    busyQueue->waitUntilAllOperationsAreFinished();
    expectGoneFromAAndTheServerAfterTwoPolls(id);
    manager->deregisterDelegate(busy.get());
    deregisterBothDelegates();
}

// A's deletion of a library is still going up when A's monitor finds the server without it: the library goes here
// (a pull's end lets a pass take it before the push has its answer), and the push's end brings nothing back.
TEST_F(LibraryTwoDevicesTest, ADeletionTheServerTookBeforeItsPushEndedTakesTheLibraryAwayHere)
{
    std::shared_ptr<VoruzaLibraryComposite> mine;
    ASSERT_NO_FATAL_FAILURE(startWithALibraryBothHold(mine));
    const std::string id = mine->libraryId();
    const std::string stored = "/assets/voruza-libraries/" + id;
    std::string other;
    {
        AsDeviceB b(*this);
        auto theirs = withColour(*managerB, "Other", "Blue");
        other = theirs->libraryId();
        ASSERT_TRUE(settled(*delegateB, *managerB, {theirs}));
    }
    // The push's DELETE and the pull of B's new library each wait for the test to let them go.
    const std::string pulled = "/assets/voruza-libraries/" + other + "/manifest";
    server.holdRequests("DELETE", stored + "/");
    server.holdRequests("GET", pulled);
    delegateA->onCommit = false;
    ASSERT_TRUE(manager->deleteLibraryWithId(id, nullptr));
    // One pass of A's poll pushes the deletion and pulls B's library.
    clock.advance(std::chrono::seconds(60));
    ASSERT_TRUE(server.waitForHeld(2));
    server.removeStoredDirectory(stored); // the server let it go; its answer is still on the way
    manager->monitor()->waitForUpdate();
    manager->monitorQueue()->waitUntilAllOperationsAreFinished();
    delegateA->clear();
    server.releaseHeld("GET", pulled);
    auto heard = delegateA->waitUntil([&](const std::vector<std::string>& lines) {
        return std::find(lines.begin(), lines.end(), "deleted " + id) != lines.end();
    });
    ASSERT_FALSE(manager->libraryWithId(id));
    server.releaseHeld("DELETE", stored + "/");
    ASSERT_TRUE(settled(*delegateA, *manager));
    heard = delegateA->drained();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "deleted " + id), 1) << ::testing::PrintToString(heard);
    EXPECT_FALSE(server.storedDirectory(stored));
    EXPECT_TRUE(manager->libraryWithId(other));
    deregisterBothDelegates();
}

TEST_F(LibraryTwoDevicesTest, APullOfALibraryWhoseDeletionIsPendingIsNeitherComparedNorTakenIn)
{
    std::shared_ptr<VoruzaLibraryComposite> mine;
    ASSERT_NO_FATAL_FAILURE(startWithALibraryBothHold(mine));
    const std::string id = mine->libraryId();

    std::string navy;
    {
        AsDeviceB b(*this);
        auto atB = managerB->libraryWithId(id);
        delegateB->clear();
        navy = withColourIn(atB, "Navy");
        ASSERT_TRUE(settled(*delegateB, *managerB, {atB}));
    }

    // A deletes the library; before that deletion goes up, A's poll finds B's newer version.
    delegateA->onCommit = false;
    ASSERT_TRUE(manager->deleteLibraryWithId(id, nullptr));
    ASSERT_TRUE(mine->isPendingDelete());
    auto heard = pollAtA();
    EXPECT_EQ(heard, std::vector<std::string>{"updated " + id}) << "told of the library, of none of its elements";
    EXPECT_FALSE(manager->isNewElementAdded(navy, id)) << "nothing was compared";
    EXPECT_TRUE(mine->dcxComposite()->pulled()) << "the pulled branch stays where it is";
    EXPECT_FALSE(mine->dcxComposite()->current()->getChildWithId(navy)) << "and is not taken in";
    EXPECT_EQ(mine->dcxComposite()->current()->compositeState(),
              std::optional<std::string>(VoruzaDCXAssetStatePendingDelete));
    manager->deregisterDelegate(delegateA.get());
    {
        AsDeviceB b(*this);
        managerB->deregisterDelegate(delegateB.get());
    }
}

} // namespace
