/*
 * Runs the share menu's copy and push entries from runAction() to the host's completion call,
 * against a scripted storage server and an image service working on the same storage. The fixture
 * plugs a recording host and a recording error presenter into the shared menu; a test scripts the
 * servers, sets host->items, starts an entry and turns the loop with settle() until host->ends
 * rises. It then compares the host's log, the presented errors and the requests the servers saw.
 * The menu, the sessions and the configuration file are shared by the process, so the fixture's
 * destructor undoes its settings and several push tests drop the notification session before they
 * start. The free-name rules are checked apart, with neither fixture nor server.
 */
#include "publish/sharemenu/VoruzaPublishShareMenuSendToCirrane.h"

#include "model/storage/VoruzaNotificationSession.h"
#include "publish/sharemenu/VoruzaPublishShareMenuP2D.h"

#include "model/assets/VoruzaAssetMimeTypes.h"
#include "model/assets/psd/files/VoruzaAssetPSDFile.h"
#include "model/assets/psd/imageservice/VoruzaImageSession.h"
#include "model/assets/psd/composites/VoruzaPSDComposite.h"
#include "model/assets/psd/composites/VoruzaPSDCompositeMutableBranch.h"
#include "model/assets/psd/composites/VoruzaPSDConstants.h"
#include "model/assets/psd/layers/VoruzaPSDMutableLayerNode.h"
#include "model/assets/psd/testing/ImageServiceTestServer.h"
#include "model/assets/testing/AssetsTestSupport.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/testing/WireRecorder.h"
#include "platform/graphics/Text.h"
#include "model/storage/base/VoruzaDCXError.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/ViewTree.h"
#include "publish/testing/PublishDoubles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace sendtocirrane {

using Commands = VoruzaPublishShareMenuSendToCommands;
using voruza::testing::ImageServiceTestServer;
using voruza::testing::ScriptedStorageServer;
using voruza::testing::StorageAnswer;

// Writes down what the copy tells its host.
class CopyHost : public VoruzaPublishShareMenuDelegate {
public:
    // The destination is ignored, so two entries running side by side are given the same items.
    std::optional<VoruzaPublishShareItems> shareItemsForDestination(const std::string&) override { return items; }
    void shareStarted(const std::string& d) override { log.push_back("started " + d); }
    std::shared_ptr<ui::ViewController> shareCompleted(bool completed, const VoruzaPublishShareItems& got,
                                                       const ns::DictionaryPtr&, const std::optional<std::string>& d,
                                                       const ns::ErrorPtr& e) override
    {
        // Reads like "completed <destination> YES 2". The number counts the items handed back, not
        // those that arrived: a copy of two items that fails on the first still logs "NO 2".
        log.push_back("completed " + d.value_or("<none>") + (completed ? " YES " : " NO ") +
                      std::to_string(got.size()));
        // Overwritten at each completion, so a success clears the error of an earlier failed run.
        error = e;
        // Raised after log and error are filled in: a wait that ends on this counter finds both
        // complete.
        ++ends;
        return nullptr;
    }
    void openAppURL(const std::optional<ns::URL>&, const std::optional<ns::URL>&) override {}
    void willPresentInView(ui::View&, ui::Rect) override {}
    void shareMenuDismissed() override {}
    std::optional<VoruzaPublishShareItems> items;
    std::vector<std::string> log;
    ns::ErrorPtr error;
    // Completions since the test last set it to 0. A test that runs several shares resets it
    // before each one, since settle() would otherwise return at once on the count of the previous
    // run.
    int ends = 0;
};

// Keeps each presented error's title and message.
class RecordingPresenter : public IVoruzaPublishShareMenuErrorPresenter {
public:
    void presentError(const ns::ErrorPtr& error) override
    {
        // Joined as "title | message", so that one string comparison covers both; an error without
        // a title gives an empty first half.
        shown.push_back(voruzapublishsharemenu::NSErrorLocalizedTitle(error).value_or("") + " | " +
                        error->localizedDescription());
    }
    std::vector<std::string> shown;
};

// The result is a shared_ptr to a const image because std::any_cast asks for the exact type:
// imageOf() accepts this form or a plain cg::Image, and an item holding a shared_ptr to a
// non-const image would count as having no picture. The tests look at the size only.
std::shared_ptr<const cg::Image> copyPicture(int width, int height)
{
    auto image = cg::Image::create(width, height, cg::PixelFormat::RGBA8Premultiplied);
    return std::make_shared<const cg::Image>(image);
}

// The base class supplies the storage server, the signed-in account double, the working folders
// and settle(). This fixture adds the image service, a window to present in, and the menu with its
// two recorders.
class SendToCirraneTest : public assetstest::CloudAssetsTest {
protected:
    // The image service starts before the configuration is written because its base URL goes into
    // that file, and the file is written before it is put to use.
    SendToCirraneTest()
    {
        publish_testing::setOnline(true);
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        // Layered documents keep their composite here, one folder per composite id; the tests
        // below watch for PUTs under this path.
        storage.storeDirectory("/assets/psd");
        VoruzaImageSession::registerSessionClass();
        service.start();
        // Just the production entries lead to the test servers. The others name hosts under
        // .invalid, a domain reserved so that it does not resolve, so a request for the wrong
        // environment fails instead of reaching a real host. The notification host is the storage
        // server itself, which is why notices turn up in storage.requests() beside the uploads.
        auto config =
            ns::Dictionary::create({{"FallbackImageServiceProductionURL", ns::Value(service.baseURL())},
                                    {"FallbackImageServiceStagingURL", ns::Value("https://stage.invalid/")},
                                    {"FallbackImageServiceExperimentalURL", ns::Value("https://labs.invalid")},
                                    {"NotificationServiceProductionHost", ns::Value(storage.baseURL())},
                                    {"NotificationServiceStagingHost", ns::Value("https://stage.invalid")}});
        EXPECT_TRUE(ns::PropertyListSerialization::writePropertyList(ns::Value(config), roots / "Configuration.plist",
                                                                     ns::PropertyListFormat::XML));
        ns::testing::ConfigurationFile::use(roots / "Configuration.plist");
        window->setRootViewController(presenter);
        window->makeKeyAndVisible();
        menu = VoruzaPublishShareMenu::sharedInstance();
        menu->setDelegate(host);
        // The menu presents its alerts on the controller it was last shown over.
        menu->showIn(presenter, {774, 14, 44, 44}, ui::PopoverArrowDirectionUp);
        // The popover is closed again at once and the menu told so: the tests start the actions
        // directly and need only the controller the menu remembers.
        menu->popover()->dismissPopoverAnimated(false);
        menu->dismissedPopover();
        // From here on a failed share's error goes to the recorder instead of an alert. The
        // offline and still-running alerts do not pass through it; they come up on the presenter,
        // where the tests look for them.
        VoruzaPublishShareMenuErrorPresenter::setInstance(presented);
    }
    // Undoes what the constructor set in objects that outlive the fixture. The delegate and the
    // error presenter are cleared first, so that neither recorder is told of anything that happens
    // while time is advanced below.
    ~SendToCirraneTest() override
    {
        if (presenter->presentedViewController())
            presenter->dismissViewControllerAnimated(false);
        menu->setDelegate({});
        VoruzaPublishShareMenuErrorPresenter::setInstance(nullptr);
        app.advance(1);
        // The image session goes before its server stops and before the configuration path is
        // cleared; the next test then makes a session against its own server, whose address
        // differs from this one's configuration file.
        ns::testing::SharedInstance<VoruzaImageSession>::drop();
        service.stop();
        ns::testing::ConfigurationFile::use("");
    }
    // Runs the entry and waits until the copy has told the host its end.
    void copy(bool psd = false)
    {
        // Set on each run, as the same action object serves a whole test and would otherwise keep
        // the choice of the run before.
        action->setUseSaveToPSD(psd);
        action->runAction();
        // Needs host->ends to be 0 on entry. On a timeout the message carries the host's log and
        // the requests so far, which show the step the copy stopped at. A failed ASSERT leaves
        // this helper only, not the test that called it.
        ASSERT_TRUE(settle([&] { return host->ends > 0; })) << ::testing::PrintToString(host->log) << seen();
    }
    std::string seen() const
    {
        std::string out;
        // One line per request with its method, path, query and answer status; the "?" is printed
        // even when the query is empty.
        for (const auto& r : storage.requests())
            out += "\n" + r.method + " " + r.path + "?" + r.query + " " + std::to_string(r.status);
        return out;
    }
    // What the copy left in the temporary folder: its files and folders begin with the item's name.
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> names;
        for (const auto& entry :
             std::filesystem::directory_iterator(ns::FileManager::defaultManager()->temporaryDirectory())) {
            const std::string name = entry.path().filename().string();
            // A prefix test: rfind with position 0 can match at the start only. A temporary file
            // such as "Poster4711.png" is counted, a folder such as "Layered-document" is not, so
            // the layered push looks for that one by its full path.
            if (name.rfind("P", 0) == 0)
                names.push_back(name);
        }
        return names;
    }
    // python3 running the script on a file holding `input`; its output.
    std::string python(const std::string& script, const std::string& input) const
    {
        // Both files have fixed names and are written anew by each call, so a test can call this
        // several times but must not keep the paths.
        const std::string inputPath = dir / "input", scriptPath = dir / "script.py";
        // The streams are temporaries, closed at the end of their statements, so both files are
        // complete on disk before Python starts. Binary mode keeps the bytes of a PSD as they are.
        std::ofstream(inputPath, std::ios::binary) << input;
        std::ofstream(scriptPath) << script;
        return ns::testing::run(ns::testing::python3() + " " + ns::testing::shellQuoted(scriptPath) + " " +
                                ns::testing::shellQuoted(inputPath));
    }
    // The screen as it shows, its alert come in, into $PELLOC_TEST_PNG_DIR.
    void savePicture(const std::string& name)
    {
        app.advance(0.5);
        ui::testing::writeTestPng(ui::testing::screenPicture(), name);
    }
    // A layered document of one pixel layer, in its own folder of the temporary folder, as the host hands one over.
    std::shared_ptr<VoruzaPSDComposite> layeredDocument(const std::string& name)
    {
        auto files = ns::FileManager::defaultManager();
        // The layered push test rebuilds this path from the document's name to see that the folder
        // is gone after the push; keep the "-document" ending the same in both places.
        const std::string folder = files->temporaryDirectory() + "/" + name + "-document";
        const std::string png = files->temporaryDirectory() + "/" + name + "-pixels.png";
        const auto bytes = cg::encodeImage(*copyPicture(8, 6), cg::ImageType::PNG);
        EXPECT_TRUE(files->writeData(ns::Data(bytes.data(), bytes.size()), png, true));
        auto composite = VoruzaPSDComposite::compositeWithName(name, folder, cg::Rect(0, 0, 8, 6));
        auto branch = composite->current();
        auto added =
            branch->addLayer(*VoruzaPSDMutableLayerNode::layerNodeWithName(std::string("Background"), 2), nullptr);
        ns::ErrorPtr error;
        // added is tested first, so a layer that could not be added is not dereferenced. The
        // pixels are handed over as a copy, which leaves the PNG to this helper; it is removed
        // below.
        EXPECT_TRUE(added && branch->updatePixelsOf(*added, cg::Point{0, 0}, png, VoruzaPSDFileHandoff::Copy, &error))
            << assetstest::detailsOf(error);
        files->removeItemOrLog(png);
        return composite;
    }
    // Counts listing pages, not searches: a search of a root with 250 entries in pages of 100 adds
    // three, one of a small root adds one. The count runs from the last clearRequests().
    std::size_t pageRequests() const
    {
        std::size_t count = 0;
        for (const auto& r : storage.requestsTo("/files/"))
            count += r.method == "GET";
        return count;
    }

    // Declared first among these members, so the application exists before the window and the
    // controllers are made and outlives them.
    ui::testing::ApplicationScope app;
    // Built on the base class's storage, so a document the service assembles can be read back with
    // storage.storedFile().
    ImageServiceTestServer service{storage};
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 1024, 768});
    std::shared_ptr<ui::ViewController> presenter = ui::ViewController::create();
    std::shared_ptr<VoruzaPublishShareMenu> menu;
    std::shared_ptr<CopyHost> host = std::make_shared<CopyHost>();
    std::shared_ptr<RecordingPresenter> presented = std::make_shared<RecordingPresenter>();
    // Must be owned by a shared_ptr: the sending action derives from enable_shared_from_this, and
    // shared_from_this() throws on an object that no shared_ptr owns.
    std::shared_ptr<VoruzaPublishShareMenuSendToCirraneAction> action =
        std::make_shared<VoruzaPublishShareMenuSendToCirraneAction>();
};

// Runs the two halves of the search as the copy does, numberedConflicts() on the listing and then
// resolveConflicts() on its numbers, without a server.
TEST(SendToCirraneNames, TheFreeNameSkipsEveryTakenNumberAndReadsTheDotLiterally)
{
    struct Case {
        std::vector<std::string> listing;
        std::string name, extension, expected;
    };
    // In the first row the numbers 0, 1 and 3 are taken, since "poster_3.psd" counts whatever its
    // case; the smallest free one is 2, hence "Poster_2.psd". In the third only 1 is taken, so 0
    // is free and the plain name is used. "Poster (1)_2.psd" is number 2 of the name "Poster (1)",
    // which leaves 1 as the gap to fill.
    const std::vector<Case> cases = {
        {{"Poster.psd", "Poster_1.psd", "poster_3.psd"}, "Poster", "psd", "Poster_2.psd"},
        {{"Poster.psd", "POSTER.psd", "Poster_1.psd"}, "Poster", "psd", "Poster_2.psd"},
        {{"Poster_1.psd"}, "Poster", "psd", "Poster.psd"},
        {{}, "Poster", "psd", "Poster.psd"},
        {{"Poster (1).psd", "Poster (1)_2.psd", "Poster 1.psd"}, "Poster (1)", "psd", "Poster (1)_1.psd"},
        {{"Poster 1.psd"}, "Poster (1)", "psd", "Poster (1).psd"},
        // The dot is a dot, and the name's own pattern characters are plain text.
        {{"Poster_1xpsd", "Posterxpsd"}, "Poster", "psd", "Poster.psd"},
        {{"a.b.png", "aXb.png"}, "a.b", "png", "a.b_1.png"},
        {{"P.psd", "P_.psd", "P_x.psd", "P_1.psd.bak", "xP.psd"}, "P", "psd", "P_1.psd"},
        // Numbers past the 32-bit range take nothing; a leading zero is the number.
        {{"P.psd", "P_99999999999999999999.psd", "P_01.psd"}, "P", "psd", "P_2.psd"},
        // Each line of a name is matched on its own.
        {{"junk\nP.psd"}, "P", "psd", "P_1.psd"},
    };
    for (const Case& c : cases) {
        // The listing may give the same number twice: "Poster.psd" and "POSTER.psd" both yield 0,
        // and with 1 taken as well the answer is still 2.
        const auto numbers = Commands::numberedConflicts(c.listing, c.name, c.extension);
        EXPECT_EQ(Commands::resolveConflicts(numbers, c.name, c.extension), c.expected)
            << ::testing::PrintToString(c.listing);
    }
    // A name never brings a folder into the path.
    const VoruzaPublishShareItem item{{kVoruzaPublishShareMenuItemKeyName, std::string("../a/b")}};
    // Only the slashes change. The dots may stay, because without a slash ".." is no longer a path
    // part of its own but the beginning of one file name.
    EXPECT_EQ(Commands::itemName(item), ".._a_b");
    // The name contains a random number, so the test can look for the slash but cannot compare the
    // whole string.
    EXPECT_EQ(Commands::tempImageFilename("../x", "png").find('/'), std::string::npos);
    EXPECT_EQ(Commands::itemName({}), "Untitled");
    // A name across lines would never match itself, and the search would miss the file it is already stored as.
    EXPECT_EQ(Commands::itemName({{kVoruzaPublishShareMenuItemKeyName, std::string("a\nb\rc")}}), "a_b_c");
}

// The root holds 250 entries, read in pages of 100, among them the item's name and its first number.
TEST_F(SendToCirraneTest, ItemsAreStoredInTurnUnderFreeNamesInTheirOwnFormat)
{
    // The 248 other files and the two posters make 250 entries, so the taken names are known for
    // certain only after the third page.
    storage.setListingPageSize(100);
    for (int i = 0; i < 248; ++i)
        storage.storeFile("/files/other" + std::to_string(i) + ".txt", "x", "e" + std::to_string(i));
    storage.storeFile("/files/Poster.png", "mine", "p0");
    // Differs from the wanted name in case, and still takes number 1. With "Poster.png" as 0, the
    // first free name is "Poster_2.png".
    storage.storeFile("/files/poster_1.PNG", "mine", "p1");
    const std::string bytes = "%PDF-1.4 not a picture";
    // Both items have the same name but end up with different extensions, and each search looks at
    // its own extension only: the PNG has to move on to number 2, while "Poster.pdf" is free as it
    // stands.
    host->items = VoruzaPublishShareItems{{{kVoruzaPublishShareMenuItemKeyImage, copyPicture(64, 48)},
                                           {kVoruzaPublishShareMenuItemKeyName, std::string("Poster")}},
                                          // Data beside an image goes in its own type and extension.
                                          {{kVoruzaPublishShareMenuItemKeyImage, copyPicture(8, 8)},
                                           {kVoruzaPublishShareMenuItemKeyData, ns::Data::fromString(bytes)},
                                           {kVoruzaPublishShareMenuItemKeyDataType, std::string("application/pdf")},
                                           {kVoruzaPublishShareMenuItemKeyDataExtension, std::string("pdf")},
                                           {kVoruzaPublishShareMenuItemKeyName, std::string("Poster")}}};
    copy();
    EXPECT_EQ(host->log, (std::vector<std::string>{
                             "started " + std::string(kVoruzaPublishShareMenuDestinationCopyQJ),
                             "completed " + std::string(kVoruzaPublishShareMenuDestinationCopyQJ) + " YES 2"}));
    EXPECT_FALSE(host->error) << assetstest::detailsOf(host->error);
    EXPECT_TRUE(presented->shown.empty());
    // The flag has to fall at the end of a share; while it is set, choosing the entry again brings
    // the still-running alert instead of a new copy.
    EXPECT_FALSE(action->isUploading());
    // Two searches of three pages each.
    EXPECT_EQ(pageRequests(), 6u);
    auto png = storage.storedFile("/files/Poster_2.png");
    ASSERT_TRUE(png);
    // The PNG is encoded by the copy, so the test decodes it and compares the size instead of
    // expecting particular bytes.
    const auto image = cg::decodeImage(std::vector<std::uint8_t>(png->begin(), png->end()));
    EXPECT_EQ(image.width(), 64);
    EXPECT_EQ(image.height(), 48);
    // The data goes out byte for byte, even though an image lies beside it in the item. The push
    // chooses the other way round and prefers the image.
    EXPECT_TRUE(storage.storedFile("/files/Poster.pdf") == std::optional<std::string>(bytes));
    EXPECT_TRUE(storage.storedFile("/files/Poster.png") == std::optional<std::string>("mine"));
    for (const auto& r : storage.requestsTo("/files/Poster.pdf"))
        if (r.method == "PUT")
            EXPECT_EQ(r.header("content-type"), "application/pdf");
    EXPECT_TRUE(leftovers().empty()) << ::testing::PrintToString(leftovers());
}

// Each case puts its item first and a sendable image second. The share has to stop at the first,
// report once and be ready for the next case.
TEST_F(SendToCirraneTest, FailuresEndTheCopyWithTheCopyFailedAlert)
{
    const std::string failed = "Upload Failed | The drawing could not be copied to Cirrane.";
    // The script sets up the servers just before the run. The field error tells whether the host
    // receives an error object: an item with nothing to send ends the copy without one, yet the
    // alert is shown all the same.
    struct Case {
        const char* what;
        std::function<void(ScriptedStorageServer&)> script;
        VoruzaPublishShareItem item;
        std::string shown;
        bool error;
        bool psd = false;
    };
    const VoruzaPublishShareItem image{{kVoruzaPublishShareMenuItemKeyImage, copyPicture(4, 4)},
                                       {kVoruzaPublishShareMenuItemKeyName, std::string("P")}};
    const std::vector<Case> cases = {
        {"listing fails", [](ScriptedStorageServer& s) { s.failOnce("GET", "/files/", StorageAnswer{500}); }, image,
         failed, true},
        {"storage full",
         [](ScriptedStorageServer& s) {
             // The function sees each request before the ordinary answers; returning nullopt lets
             // the request through, so the listing still works and only the upload is told that
             // the storage is full.
             s.answerFirst([](const voruza::testing::RecordedRequest& r) -> std::optional<StorageAnswer> {
                 if (r.method == "PUT" && r.path.rfind("/files/P", 0) == 0)
                     return StorageAnswer{507};
                 return std::nullopt;
             });
         },
         image, "Upload Failed | Your Cirrane storage is full. Make room in it and try again.", true},
        {"nothing to send", [](ScriptedStorageServer&) {},
         VoruzaPublishShareItem{{kVoruzaPublishShareMenuItemKeyName, std::string("P")}}, failed, false},
        {"nothing to save as a PSD", [](ScriptedStorageServer&) {},
         VoruzaPublishShareItem{{kVoruzaPublishShareMenuItemKeyName, std::string("P")}}, failed, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.script(storage);
        // In the first two cases both items are the same image, so it is the scripted answer and
        // not the item that fails.
        host->items = VoruzaPublishShareItems{c.item, image};
        // Everything the previous case recorded is cleared here; host->ends matters most, as
        // copy() waits for it to rise above 0.
        host->ends = 0;
        host->log.clear();
        presented->shown.clear();
        copy(c.psd);
        // The count is 2 because the host gets all its items back, although the second was not
        // tried.
        EXPECT_EQ(host->log.back(), "completed " + std::string(kVoruzaPublishShareMenuDestinationCopyQJ) + " NO 2");
        EXPECT_EQ(bool(host->error), c.error) << assetstest::detailsOf(host->error);
        EXPECT_EQ(presented->shown, std::vector<std::string>{c.shown});
        // Were the flag left set by a failure, the next case would get the still-running alert and
        // its wait would time out.
        EXPECT_FALSE(action->isUploading());
        EXPECT_TRUE(leftovers().empty()) << ::testing::PrintToString(leftovers());
        // Takes the 507 answer away again, which would otherwise meet the uploads of later cases.
        // The listing failure needs no such step, as failOnce() is used up by one request.
        storage.answerFirst(nullptr);
    }
    // The later item was never sent.
    EXPECT_FALSE(storage.storedFile("/files/P.png"));
}

// The upload is held at the server, which keeps the first copy running for as long as the test
// needs to choose the entry a second time.
TEST_F(SendToCirraneTest, TheEntryAgainWhileCopyingShowsTheRunningCopyAlertAndSendsNothingTwice)
{
    host->items = VoruzaPublishShareItems{{{kVoruzaPublishShareMenuItemKeyImage, copyPicture(4, 4)},
                                           {kVoruzaPublishShareMenuItemKeyName, std::string("P")}}};
    storage.holdPuts("/files/*");
    action->runAction();
    // Polled with no waiting time of its own, so settle() keeps turning the main loop while the
    // name search leads up to the upload.
    ASSERT_TRUE(settle([&] { return storage.waitForHeld(1, std::chrono::milliseconds(0)); }));
    // It has to be the same action object, since the uploading flag belongs to the entry; another
    // entry would start a share of its own.
    action->runAction();
    ns::RunLoop::main().runUntilIdle();
    // This alert comes from the menu through the presenter and not through the recorder, so it is
    // read from the screen.
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(presenter->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "This drawing is still being copied. Try again when it has arrived.");
    savePicture("share_copy_running_alert");
    storage.releaseHeld();
    ASSERT_TRUE(settle([&] { return host->ends > 0; }));
    // One completion for two choices: the one that was turned away reports nothing to the host.
    EXPECT_EQ(host->ends, 1);
    std::size_t puts = 0;
    for (const auto& r : storage.requests())
        puts += r.method == "PUT" && r.path == "/files/P.png";
    // Counted by the exact path, so a second upload under the same name would make it 2.
    EXPECT_EQ(puts, 1u);
}

// An image becomes a layered document of one pixel layer named "Background", the image's size, under the free name.
TEST_F(SendToCirraneTest, APSDCopyIsOneBackgroundLayerOfTheImagesSize)
{
    // Takes number 0 for the name and extension, which sends the copy to "Poster_1.psd". Its
    // content is compared afterwards to show that it was left alone.
    storage.storeFile("/files/Poster.psd", "theirs", "t1");
    host->items = VoruzaPublishShareItems{{{kVoruzaPublishShareMenuItemKeyImage, copyPicture(30, 20)},
                                           {kVoruzaPublishShareMenuItemKeyName, std::string("Poster")}}};
    copy(true);
    EXPECT_FALSE(host->error) << assetstest::detailsOf(host->error) << seen();
    EXPECT_EQ(host->log.back(), "completed " + std::string(kVoruzaPublishShareMenuDestinationCopyQJ) + " YES 1");
    EXPECT_TRUE(storage.storedFile("/files/Poster.psd") == std::optional<std::string>("theirs"));
    EXPECT_TRUE(storage.storedFile("/files/Poster_1.psd"));
    // The layered document is not uploaded as a finished PSD: the copy stores its parts and asks
    // the image service once, with a manifest, to build the file.
    auto manifests = service.requestsTo("manifest");
    ASSERT_EQ(manifests.size(), 1u);
    EXPECT_NE(manifests[0].target.find("/files/Poster_1.psd/manifest"), std::string::npos) << manifests[0].target;
    // Layers may lie at any depth, so the script walks "children" recursively and counts every
    // node of the type "layer". The bounds are edges, so width and height are differences: right
    // minus left is 30, bottom minus top is 20. With no layer found, found[0] raises an error,
    // nothing is printed to standard output and the comparison below fails.
    const std::string layers = python(R"(import json, sys
doc = json.load(open(sys.argv[1]))
def walk(node):
    for child in node.get("children", []):
        if child.get("psd#type") == "layer":
            yield child
        yield from walk(child)
found = list(walk(doc))
b = found[0]["psd#pixelLayer"]["psd#bounds"]
print(len(found), found[0]["name"], int(b["right"] - b["left"]), int(b["bottom"] - b["top"]))
)",
                                      manifests[0].body);
    // The expected text ends in a newline because python() returns the output with the one that
    // print adds.
    EXPECT_EQ(layers, "1 Background 30 20\n") << manifests[0].body.substr(0, 2000);
    // The document the service built from it, as psd-tools reads it.
    const auto psd = storage.storedFile("/files/Poster_1.psd");
    ASSERT_TRUE(psd);
    // Reads the finished file with a reader independent of the code under test; the psd-tools
    // package has to be installed for the python3 that the tests use. Its size is a pair of width
    // and height.
    EXPECT_EQ(python(R"(import sys
from psd_tools import PSDImage
psd = PSDImage.open(sys.argv[1])
print(psd.size, [layer.name for layer in psd])
)",
                     *psd),
              "(30, 20) ['Background']\n");
    EXPECT_TRUE(leftovers().empty()) << ::testing::PrintToString(leftovers());
}

// A file that takes the free name between the search and the push is never replaced: one pushed as a composite (its
// composite and manifest in storage) sends the copy to the next free name after a new search; over a plain one the
// image service refuses the manifest and the copy ends with the copy-failed alert.
TEST_F(SendToCirraneTest, AFileThatTakesTheFreeNameMeanwhileIsNeverReplaced)
{
    // The field searches is compared with the number of listing pages: with so few files in the
    // root, one search is one request.
    struct Case {
        const char* name;
        bool withComposite;
        const char* completed;
        std::size_t searches;
        bool storedUnderTheNextName;
    };
    storage.storeDirectory("/assets/psd");
    // For "Poster" the first search finds 0 taken and picks "Poster_1.psd". That name is then
    // taken, the push meets a conflict, and a second search finds 0 and 1 taken and picks
    // "Poster_2.psd". For "Sketch" the refusal comes from the image service and is no reason for
    // another search, so the copy ends after one.
    for (const Case& c : {Case{"Poster", true, " YES 1", 2, true}, Case{"Sketch", false, " NO 1", 1, false}}) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        const std::string taken = "/files/" + name + "_1.psd";
        // The composite's id is derived from the document's path, so the test can work out
        // beforehand the folder the copy is going to use.
        const std::string folder = "/assets/psd/" + VoruzaPSDComposite::compositeIdForPSDHref(taken);
        storage.storeFile("/files/" + name + ".psd", "theirs", "t1");
        // Makes pageRequests() count this case's searches only.
        storage.clearRequests();
        // Shared, because the function object is copied into the server while the test reads the
        // flag afterwards. It also limits the event to one: the copy's second attempt must find
        // the next name free.
        auto appeared = std::make_shared<bool>(false);
        storage.answerFirst([this, appeared, taken, folder,
                             c](const voruza::testing::RecordedRequest& r) -> std::optional<StorageAnswer> {
            // The copy's first write: the other file arrives just before it.
            if (r.method == "PUT" && r.path.rfind("/assets/psd/", 0) == 0 && !*appeared) {
                *appeared = true;
                // Runs inside the server's handling of the PUT, after the search has read its
                // listing, so the copy cannot have seen this file.
                storage.storeFile(taken, "made meanwhile", "m1");
                // The manifest in the composite's folder is what makes the other file look pushed
                // as a composite; the copy's own composite then collides with it before the image
                // service is asked.
                if (c.withComposite) {
                    storage.storeDirectory(folder);
                    storage.storeFile(folder + "/manifest", "{}", "mm");
                }
            }
            return std::nullopt;
        });
        host->items = VoruzaPublishShareItems{
            {{kVoruzaPublishShareMenuItemKeyImage, copyPicture(30, 20)}, {kVoruzaPublishShareMenuItemKeyName, name}}};
        host->ends = 0;
        host->log.clear();
        presented->shown.clear();
        copy(true);
        storage.answerFirst(nullptr);
        // Shows that the other file really came in between; without it the case would prove
        // nothing about the conflict.
        EXPECT_TRUE(*appeared);
        EXPECT_EQ(host->log.back(), "completed " + std::string(kVoruzaPublishShareMenuDestinationCopyQJ) + c.completed)
            << assetstest::detailsOf(host->error) << seen();
        // The content is compared, not just the presence, since a replaced file would still be
        // there under this name.
        EXPECT_EQ(storage.storedFile(taken), std::optional<std::string>("made meanwhile"));
        EXPECT_EQ(pageRequests(), c.searches) << seen();
        EXPECT_EQ(bool(storage.storedFile("/files/" + name + "_2.psd")), c.storedUnderTheNextName) << seen();
        if (c.storedUnderTheNextName)
            EXPECT_TRUE(presented->shown.empty()) << ::testing::PrintToString(presented->shown);
        else
            EXPECT_EQ(presented->shown,
                      std::vector<std::string>{"Upload Failed | The drawing could not be copied to Cirrane."});
        EXPECT_TRUE(leftovers().empty()) << ::testing::PrintToString(leftovers());
    }
    // An overwriting push carries an if-match header, as the layered push's retry does further
    // down with "*". A copy must not send one, because the name it picked may belong to somebody
    // else by now.
    for (const auto& r : service.requestsTo("manifest"))
        EXPECT_FALSE(r.headers.count("if-match")) << "never an overwrite";
}

// The push: each item goes to "temp/<uuid>", then one notice names it; the next upload waits for that answer.
TEST_F(SendToCirraneTest, APushUploadsEachItemThenAnnouncesItBeforeTheNext)
{
    // The session is shared by the process; dropping it makes the next one start under this test's
    // configuration.
    ns::testing::SharedInstance<VoruzaNotificationSession>::drop();
    storage.storeDirectory("/temp");
    // Any status from 200 to 299 would count as delivered.
    storage.on("POST", "/vqn/v1/notifications", StorageAnswer{201});
    const std::string pdf = "%PDF-1.4 bytes";
    // The three items cover an image with data beside it, data alone and an image alone, which is
    // what the expected file names below rest on.
    host->items = VoruzaPublishShareItems{// An image goes as PNG even with data beside it.
                                          {{kVoruzaPublishShareMenuItemKeyImage, copyPicture(16, 12)},
                                           {kVoruzaPublishShareMenuItemKeyData, ns::Data::fromString(pdf)},
                                           {kVoruzaPublishShareMenuItemKeyDataType, std::string("application/pdf")},
                                           {kVoruzaPublishShareMenuItemKeyDataExtension, std::string("pdf")},
                                           {kVoruzaPublishShareMenuItemKeyName, std::string("One")}},
                                          {{kVoruzaPublishShareMenuItemKeyData, ns::Data::fromString(pdf)},
                                           {kVoruzaPublishShareMenuItemKeyDataType, std::string("application/pdf")},
                                           {kVoruzaPublishShareMenuItemKeyDataExtension, std::string("pdf")},
                                           {kVoruzaPublishShareMenuItemKeyName, std::string("Two")}},
                                          {{kVoruzaPublishShareMenuItemKeyImage, copyPicture(4, 4)},
                                           {kVoruzaPublishShareMenuItemKeyName, std::string("Three")}}};
    auto push = std::make_shared<VoruzaPublishShareMenuP2DAction>(kVoruzaPublishShareMenuDestinationPushToLinovar);
    push->runAction();
    ASSERT_TRUE(settle([&] { return host->ends > 0; })) << seen();
    const std::string destination = kVoruzaPublishShareMenuDestinationPushToLinovar;
    EXPECT_EQ(host->log, (std::vector<std::string>{"started " + destination, "completed " + destination + " YES 3"}));
    EXPECT_TRUE(presented->shown.empty()) << ::testing::PrintToString(presented->shown);
    // Listings and other requests are left out, so that only uploads and notices remain, in the
    // order the server received them.
    std::vector<voruza::testing::RecordedRequest> sent;
    for (const auto& r : storage.requests())
        if (r.method == "POST" || (r.method == "PUT" && r.path.rfind("/temp/", 0) == 0))
            sent.push_back(r);
    // Three items with one upload and one notice each.
    ASSERT_EQ(sent.size(), 6u) << seen();
    const std::vector<std::string> names = {"One.png", "Two.pdf", "Three.png"};
    std::set<std::string> ids;
    // The upload of item i is at 2i and its notice at 2i + 1: the second item has the entries 2
    // and 3. This strict alternation is what shows that an upload waits for the notice before it;
    // had two uploads gone out together, a PUT would stand at an odd place.
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& upload = sent[2 * i];
        const auto& notice = sent[2 * i + 1];
        ASSERT_EQ(upload.method, "PUT");
        ASSERT_EQ(notice.method, "POST");
        EXPECT_EQ(notice.header("authorization"), "Bearer token-1");
        EXPECT_EQ(notice.header("accept"), "application/json");
        EXPECT_EQ(notice.header("content-type"), "application/json");
        EXPECT_EQ(notice.header("content-length"), std::to_string(notice.body.size()));
        // The payload is a JSON text inside the JSON body, so it has to be parsed a second time. A
        // UUID in text form has 36 characters, which is all the script asks of the identifiers,
        // apart from the notice's own having to differ from the one in the uri. That identifier is
        // printed on a line of its own, so the fixed part can be compared without it.
        const std::string read = python(R"(import json, sys
note = json.load(open(sys.argv[1]))["notifications"]["notification"]
assert len(note) == 1
note = note[0]
p = json.loads(note["payload"])
t = p["targets"][0]
print(note["user-id"], note["type"], note["sub-type"], note["state"], p["asset"]["cloudId"], p["asset"]["uri"],
      p["asset"]["name"], p["asset"]["type"], t["type"], t["target"]["identifier"], t["target"]["context"]["args"],
      len(p["id"]) == 36 and p["id"] not in p["asset"]["uri"], len(p["source"]["id"]) == 36)
print(p["id"])
)",
                                        notice.body);
        // The notice names the asset relative to the temporary folder: an upload to "/temp/<uuid>"
        // is announced as "/<uuid>", with the slash kept.
        const std::string uri = upload.path.substr(std::string("/temp").size());
        // The output ends in "...True True", a newline, the identifier and a last newline.
        // Searching backwards from size() - 2 steps over that last newline and finds the one
        // before the identifier.
        const std::size_t idLine = read.rfind('\n', read.size() - 2);
        ASSERT_NE(idLine, std::string::npos) << read;
        // Just the second item goes out as a PDF. The first has PDF data too, but its image is
        // preferred.
        EXPECT_EQ(read.substr(0, idLine + 1),
                  "user@VoruzaID com.voruza.push.desktop.v1 asset.desktop.push NEW cloud-1 " + uri + " " + names[i] +
                      (i == 1 ? " application/pdf" : " image/png") + " appLaunch LNVR ['[ASSET_PATH]'] True True\n");
        // The identifier is kept together with its newline, which is why the nil identifier looked
        // for below has one as well.
        ids.insert(read.substr(idLine + 1));
    }
    // Each notice is a fresh one.
    EXPECT_EQ(ids.size(), 3u) << ::testing::PrintToString(ids);
    EXPECT_FALSE(ids.count("00000000-0000-0000-0000-000000000000\n")) << "the nil identifier";
    EXPECT_EQ(sent[2].body, pdf);
    // A width of 16 shows that the first upload holds the item's picture and not the data that lay
    // beside it.
    const auto first = cg::decodeImage(std::vector<std::uint8_t>(sent[0].body.begin(), sent[0].body.end()));
    EXPECT_EQ(first.width(), 16);
}

// On the wire the notice's own headers keep their order and Content-Length comes once.
TEST_F(SendToCirraneTest, TheNoticesHeadersGoOutInTheirOrderWithOneContentLength)
{
    // A server of its own that keeps the header lines as they arrived, with their spelling and
    // order. It stands in for the notification host only; the upload still goes to the storage
    // server.
    WireRecorder notices;
    auto config = ns::Dictionary::create({{"NotificationServiceProductionHost", ns::Value(notices.url())}});
    ASSERT_TRUE(ns::PropertyListSerialization::writePropertyList(ns::Value(config), roots / "Notices.plist",
                                                                 ns::PropertyListFormat::XML));
    ns::testing::ConfigurationFile::use(roots / "Notices.plist");
    // Has to come after the change of configuration, so that the session made next takes the new
    // host.
    ns::testing::SharedInstance<VoruzaNotificationSession>::drop();
    storage.storeDirectory("/temp");
    host->items = VoruzaPublishShareItems{{{kVoruzaPublishShareMenuItemKeyImage, copyPicture(4, 4)},
                                           {kVoruzaPublishShareMenuItemKeyName, std::string("P")}}};
    auto push = std::make_shared<VoruzaPublishShareMenuP2DAction>(kVoruzaPublishShareMenuDestinationPushToTamsor);
    push->runAction();
    ASSERT_TRUE(settle([&] { return host->ends > 0; })) << seen();
    EXPECT_EQ(host->log.back(), "completed " + std::string(kVoruzaPublishShareMenuDestinationPushToTamsor) + " YES 1");
    const auto sent = notices.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].requestLine, "POST /vqn/v1/notifications HTTP/1.1");
    // Spelled as they are expected on the wire; std::find compares exactly, so a change of case in
    // the request would drop the name and fail the comparison.
    const std::vector<std::string> own = {"Authorization", "x-api-key", "Accept", "Content-length", "Content-type"};
    std::vector<std::string> names;
    // Headers that are not in the list, such as those an HTTP client adds by itself, are passed
    // over: the test fixes the order of these five among each other, not their places in the whole
    // request.
    for (const auto& name : sent[0].names())
        if (std::find(own.begin(), own.end(), name) != own.end())
            names.push_back(name);
    EXPECT_EQ(names, own) << ::testing::PrintToString(sent[0].names());
    // Counted without regard to case: "Content-Length" has to find the "Content-length" above
    // exactly once, and a second one added by the HTTP layer would make it 2.
    for (const char* name : {"Content-Length", "Accept", "Content-Type", "Authorization"})
        EXPECT_EQ(sent[0].count(name), 1u) << name << ::testing::PrintToString(sent[0].names());
    for (const auto& [name, value] : sent[0].headers)
        if (name == "Content-length")
            EXPECT_EQ(value, std::to_string(sent[0].body.size()));
}

TEST_F(SendToCirraneTest, APushEndsAtItsFirstFailureWithThePushFailedAlert)
{
    // The expected alert is built from the push's own error, so the test holds the kind of failure
    // fixed and not its wording.
    const auto pushFailed = VoruzaPublishShareMenuP2DCommand::pushNotificationError();
    const std::string failedAlert =
        *voruzapublishsharemenu::NSErrorLocalizedTitle(pushFailed) + " | " + pushFailed->localizedDescription();
    // The numbers are the requests that should have gone out up to the failure: with the second
    // upload refused, two uploads and the one notice of the first item.
    struct Case {
        const char* what;
        std::function<void()> script;
        std::size_t uploads, notices;
    };
    // The route below reads this variable through its reference at each request, so a case changes
    // the answer by assigning to it and the route need not be set again.
    int noticeStatus = 201;
    storage.route("POST", "/vqn/v1/notifications",
                  [&noticeStatus](const voruza::testing::RecordedRequest&) { return StorageAnswer{noticeStatus}; });
    const std::vector<Case> cases = {
        // Mended: an answer outside 200-299 is no delivered notice.
        {"notice answered 500", [&] { noticeStatus = 500; }, 1, 1},
        {"notice answered 401", [&] { noticeStatus = 401; }, 1, 1},
        {"second upload 500",
         [this] {
             // The count is raised in the last part of the condition, so only uploads to "/temp/"
             // are counted; the first goes through and the second is answered 500. It is shared
             // because the function object may be copied.
             auto puts = std::make_shared<int>(0);
             storage.answerFirst([puts](const voruza::testing::RecordedRequest& r) -> std::optional<StorageAnswer> {
                 if (r.method == "PUT" && r.path.rfind("/temp/", 0) == 0 && ++*puts == 2)
                     return StorageAnswer{500};
                 return std::nullopt;
             });
         },
         2, 1},
        // Environments without a notification host: the upload goes, its notice fails.
        {"endpoint 4", [this] { auth.auth().setEndpoint(4); }, 1, 0},
        {"endpoint 0", [this] { auth.auth().setEndpoint(0); }, 1, 0},
    };
    storage.storeDirectory("/temp");
    const VoruzaPublishShareItem item{{kVoruzaPublishShareMenuItemKeyImage, copyPicture(4, 4)},
                                      {kVoruzaPublishShareMenuItemKeyName, std::string("P")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ns::testing::SharedInstance<VoruzaNotificationSession>::drop();
        // Endpoint 1 is an environment with a notification host here. It and the status 201 are
        // put back before the case's script runs, so that the script changes one thing and nothing
        // is carried over from the case before.
        auth.auth().setEndpoint(1);
        noticeStatus = 201;
        c.script();
        // The requests are not cleared between the cases; this marks where the present one begins,
        // and the counting loop starts there.
        const std::size_t before = storage.count();
        // Three items, so that after a failure at the first or the second there is still one left
        // that must not be sent.
        host->items = VoruzaPublishShareItems{item, item, item};
        host->ends = 0;
        host->log.clear();
        presented->shown.clear();
        auto push = std::make_shared<VoruzaPublishShareMenuP2DAction>(kVoruzaPublishShareMenuDestinationPushToTamsor);
        push->runAction();
        ASSERT_TRUE(settle([&] { return host->ends > 0; })) << seen();
        EXPECT_EQ(host->log.back(),
                  "completed " + std::string(kVoruzaPublishShareMenuDestinationPushToTamsor) + " NO 3");
        EXPECT_TRUE(host->error);
        // Whether the upload, the notice or the missing host was at fault, the person sees the
        // same alert, and sees it once.
        EXPECT_EQ(presented->shown, std::vector<std::string>{failedAlert});
        std::size_t uploads = 0, notices = 0;
        const auto all = storage.requests();
        for (std::size_t i = before; i < all.size(); ++i) {
            uploads += all[i].method == "PUT" && all[i].path.rfind("/temp/", 0) == 0;
            notices += all[i].method == "POST";
        }
        EXPECT_EQ(uploads, c.uploads);
        EXPECT_EQ(notices, c.notices);
        storage.answerFirst(nullptr);
    }
}

// A layered push that finds its document already in storage (an earlier push of it: the composite's folder answers
// 409, its manifest and the document are there) is sent again once, overwriting, and goes on to its notice; when
// that retry is refused with a 409 too (the image service's, over the document), the push ends with the push-failed
// alert, no third try and no notice.
TEST_F(SendToCirraneTest, ALayeredPushThatConflictsIsSentOnceMoreOverwriting)
{
    storage.storeDirectory("/temp");
    storage.on("POST", "/vqn/v1/notifications", StorageAnswer{201});
    // Both cases begin with the same conflict and differ in how the retry ends.
    struct Case {
        const char* what;
        bool retryRefused;
        const char* completed;
        std::size_t notices;
    };
    for (const Case& c : {Case{"one conflict", false, " YES 1", 1}, Case{"the retry refused", true, " NO 1", 0}}) {
        SCOPED_TRACE(c.what);
        ns::testing::SharedInstance<VoruzaNotificationSession>::drop();
        storage.clearRequests();
        auto appeared = std::make_shared<bool>(false);
        // Answers 409 to the first PUT of the composite's folder and leaves behind what an earlier
        // push would have stored there. The flag lets the retry's PUT pass to the ordinary
        // storage, which then judges its precondition.
        storage.answerFirst(
            [this, appeared](const voruza::testing::RecordedRequest& r) -> std::optional<StorageAnswer> {
                // The composite's own folder, under the push's "temp/<uuid>" name: another push of it got there first.
                if (r.method == "PUT" && r.path.rfind("/assets/psd/", 0) == 0 && r.path.back() == '/' && !*appeared) {
                    *appeared = true;
                    storage.storeDirectory(r.path);
                    storage.storeFile(r.path + "manifest", "{}", "mm");
                    return StorageAnswer{409};
                }
                return std::nullopt;
            });
        // Arranged before the push starts and spent on the first manifest request. The first
        // attempt stops at the folder and sends no manifest, so the refusal meets the retry.
        if (c.retryRefused)
            service.failNext("manifest", voruza::testing::ImageServiceFault{.status = 409});
        // A new document for each case, as a push gives the composite its storage path and takes
        // away its local folder at the end.
        auto document = layeredDocument("Layered");
        // The item's data is the composite itself and not bytes.
        host->items =
            VoruzaPublishShareItems{{{kVoruzaPublishShareMenuItemKeyData, document},
                                     {kVoruzaPublishShareMenuItemKeyDataType, std::string(kVoruzaMimeTypeTamsor)},
                                     {kVoruzaPublishShareMenuItemKeyDataExtension, std::string("psd")},
                                     {kVoruzaPublishShareMenuItemKeyName, std::string("Layered")}}};
        host->ends = 0;
        host->log.clear();
        presented->shown.clear();
        // Taken before the push, so that only this case's manifests are counted below.
        const std::size_t manifestsBefore = service.requestsTo("manifest").size();
        auto push = std::make_shared<VoruzaPublishShareMenuP2DAction>(kVoruzaPublishShareMenuDestinationPushToTamsor);
        push->runAction();
        // The push named its document "/temp/<uuid>" before its first request; the earlier one is there.
        const auto href = document->psdHref();
        ASSERT_TRUE(href && href->rfind("/temp/", 0) == 0) << href.value_or("none");
        storage.storeFile(*href, "an earlier push", "t1");
        ASSERT_TRUE(settle([&] { return host->ends > 0; })) << seen();
        storage.answerFirst(nullptr);
        EXPECT_EQ(host->log.back(),
                  "completed " + std::string(kVoruzaPublishShareMenuDestinationPushToTamsor) + c.completed)
            << assetstest::detailsOf(host->error) << seen();
        // One entry per attempt: the if-match value of the folder's PUT, or "none" when the header
        // is absent. The value "*" matches whatever is stored, which is what makes the retry an
        // overwrite.
        std::vector<std::string> folderPuts;
        std::size_t notices = 0;
        for (const auto& r : storage.requests()) {
            if (r.method == "PUT" && r.path.rfind("/assets/psd/", 0) == 0 && r.path.back() == '/')
                folderPuts.push_back(r.header("if-match").value_or("none"));
            notices += r.method == "POST";
        }
        // The first without a precondition, the one retry overwriting; never a third.
        EXPECT_EQ(folderPuts, (std::vector<std::string>{"none", "*"})) << seen();
        // One in both cases, since the first attempt is stopped at the folder and only the retry
        // gets as far as the image service.
        EXPECT_EQ(service.requestsTo("manifest").size() - manifestsBefore, 1u);
        EXPECT_EQ(notices, c.notices);
        EXPECT_EQ(presented->shown.size(), c.retryRefused ? 1u : 0u) << ::testing::PrintToString(presented->shown);
        EXPECT_EQ(bool(host->error), c.retryRefused);
        EXPECT_TRUE(leftovers().empty()) << ::testing::PrintToString(leftovers());
        // The host's document leaves no folder behind in the temporary folder.
        EXPECT_FALSE(
            std::filesystem::exists(ns::FileManager::defaultManager()->temporaryDirectory() + "/Layered-document"));
    }
}

// What stops a push before it starts, and what a second choice of an entry does while it uploads.
TEST_F(SendToCirraneTest, APushEntryChecksTheNetworkTheSignInAndItsOwnRunningPush)
{
    storage.storeDirectory("/temp");
    storage.on("POST", "/vqn/v1/notifications", StorageAnswer{201});
    const VoruzaPublishShareItem item{{kVoruzaPublishShareMenuItemKeyImage, copyPicture(4, 4)},
                                      {kVoruzaPublishShareMenuItemKeyName, std::string("P")}};
    host->items = VoruzaPublishShareItems{item};
    const std::string tamsor = kVoruzaPublishShareMenuDestinationPushToTamsor;
    const std::string linovar = kVoruzaPublishShareMenuDestinationPushToLinovar;
    // Two entries with a running-share flag each, so one may start while the other is still
    // uploading.
    auto raster = std::make_shared<VoruzaPublishShareMenuP2DAction>(tamsor);
    auto vector = std::make_shared<VoruzaPublishShareMenuP2DAction>(linovar);
    // Gives the same "title | message" form as the recorder, or "none" when no alert is up.
    auto shownAlert = [this] {
        auto alert = std::dynamic_pointer_cast<ui::AlertController>(presenter->presentedViewController());
        return alert ? alert->title() + " | " + alert->message() : std::string("none");
    };
    auto dismissAlert = [this] {
        presenter->dismissViewControllerAnimated(false);
        app.advance(1);
    };
    // Counts over the whole test, as the requests are not cleared in between: 0 after the failed
    // sign-in, 1 after the first push, 3 at the end.
    auto uploads = [this] {
        std::size_t count = 0;
        for (const auto& r : storage.requests())
            count += r.method == "PUT" && r.path.rfind("/temp/", 0) == 0;
        return count;
    };
    // The window the sign-in is shown in: another key window at the normal level over the whole screen.
    auto signInWindow = [this]() -> std::shared_ptr<ui::Window> {
        for (const auto& w : ui::Application::sharedApplication()->windows())
            if (w != window && w->isKeyWindow() && !w->isHidden())
                return w;
        return nullptr;
    };

    // Offline: only the alert; nothing is asked of the host or sent.
    publish_testing::setOnline(false);
    raster->runAction();
    ns::RunLoop::main().runUntilIdle();
    // This alert has its text in the title and an empty message, so nothing follows the bar.
    EXPECT_EQ(shownAlert(), "Sending to the desktop needs a network connection. | ");
    savePicture("share_push_offline_alert");
    dismissAlert();
    publish_testing::setOnline(true);
    EXPECT_TRUE(host->log.empty());
    EXPECT_EQ(storage.count(), 0u);

    // Signed out: the window and the sign-in over its root; a failed sign-in takes the window and says nothing.
    auth.auth().setSignedIn(false);
    // The sign-in stays open until the test calls answer(), which gives it time to look at the
    // window.
    auth.auth().setSignInAnswer(voruza::testing::VoruzaAuthDouble::SignInAnswer::WhenAnswered);
    raster->runAction();
    ns::RunLoop::main().runUntilIdle();
    auto shown = signInWindow();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->windowLevel(), ui::WindowLevelNormal);
    EXPECT_EQ(shown->frame(), ui::Screen::mainScreen()->bounds());
    ASSERT_TRUE(shown->rootViewController());
    EXPECT_EQ(auth.auth().logins(), 1);
    auth.auth().answer(false);
    // The window may go in a later turn of the loop, so the test waits for it.
    ASSERT_TRUE(settle([&] { return !signInWindow(); }));
    // The test's own pointer keeps the window alive, so it can still be asked after the entry has
    // let go of it.
    EXPECT_TRUE(shown->isHidden());
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(host->log.empty());
    EXPECT_TRUE(presented->shown.empty()) << ::testing::PrintToString(presented->shown);
    EXPECT_EQ(shownAlert(), "none");
    EXPECT_EQ(uploads(), 0u);
    // A sign-in that succeeds goes on to the push.
    raster->runAction();
    ns::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(signInWindow());
    // Set before the answer, so that what runs on from the sign-in finds the account signed in.
    auth.auth().setSignedIn(true);
    auth.auth().answer(true);
    ASSERT_TRUE(settle([&] { return host->ends > 0; })) << seen();
    EXPECT_FALSE(signInWindow());
    // One "started" for three choices: the offline one and the one whose sign-in failed ended
    // before the host was told of a share.
    EXPECT_EQ(host->log, (std::vector<std::string>{"started " + tamsor, "completed " + tamsor + " YES 1"}));
    EXPECT_EQ(uploads(), 1u);

    // The same entry while it uploads: the multiple-push alert, the running push goes on; the other entry starts at
    // once beside it.
    host->log.clear();
    host->ends = 0;
    storage.holdPuts("/temp/*");
    raster->runAction();
    // The upload leaves from the HTTP layer's own threads: the main loop need not turn for it.
    ASSERT_TRUE(storage.waitForHeld(1)) << seen();
    raster->runAction();
    ns::RunLoop::main().runUntilIdle();
    // Here it is the title that is empty and the message that carries the text.
    EXPECT_EQ(shownAlert(), " | This drawing is still being sent. Try again when it has arrived.");
    savePicture("share_push_running_alert");
    dismissAlert();
    vector->runAction();
    // Two uploads held at once show that the second entry did not wait for the first.
    ASSERT_TRUE(storage.waitForHeld(2)) << seen();
    storage.releaseHeld();
    ASSERT_TRUE(settle([&] { return host->ends == 2; })) << seen();
    // The two pushes may finish in either order once released, so the log is sorted before it is
    // compared.
    std::vector<std::string> ends(host->log.begin(), host->log.end());
    std::sort(ends.begin(), ends.end());
    EXPECT_EQ(ends, (std::vector<std::string>{"completed " + linovar + " YES 1", "completed " + tamsor + " YES 1",
                                              "started " + linovar, "started " + tamsor}));
    EXPECT_EQ(uploads(), 3u);
    EXPECT_TRUE(presented->shown.empty()) << ::testing::PrintToString(presented->shown);
}

// The alerts a person sees: the push's and the copy's failures, with their titles and messages.
TEST_F(SendToCirraneTest, TheFailureAlertsShowTheirTitlesAndMessages)
{
    // Puts the real presenter in place of the fixture's recorder, so failures come up as alerts on
    // the screen. The fixture's destructor clears it again.
    VoruzaPublishShareMenuErrorPresenter::setInstance(VoruzaPublishShareMenuErrorPresenter::alertPresenter());
    storage.storeDirectory("/temp");
    storage.on("POST", "/vqn/v1/notifications", StorageAnswer{500});
    // Waits for the copy, the second case; the push does not search the root for a free name and
    // leaves this failure unused.
    storage.failOnce("GET", "/files/", StorageAnswer{500});
    host->items = VoruzaPublishShareItems{{{kVoruzaPublishShareMenuItemKeyImage, copyPicture(4, 4)},
                                           {kVoruzaPublishShareMenuItemKeyName, std::string("P")}}};
    // The field shown is the error whose title and message the alert must carry; it is built here
    // and not taken from the share.
    struct Case {
        const char* picture;
        std::shared_ptr<VoruzaPublishShareMenuSendingAction> action;
        ns::ErrorPtr shown;
    };
    const std::vector<Case> cases = {
        {"share_push_failed",
         std::make_shared<VoruzaPublishShareMenuP2DAction>(kVoruzaPublishShareMenuDestinationPushToTamsor),
         VoruzaPublishShareMenuP2DCommand::pushNotificationError()},
        {"share_copy_failed", action,
         voruzapublishsharemenu::NSCommandFailed("IDS_SHARE_MENU_ERROR_MESSAGE_COPY_TO_CIRRANE_FAILED", "",
                                                 "IDS_SHARE_MENU_ERROR_TITLE_COPY_TO_CIRRANE_FAILED", "", nullptr)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        host->ends = 0;
        c.action->runAction();
        // Waits for both, since the host's completion and the alert need not come in the same turn
        // of the loop.
        ASSERT_TRUE(settle([&] { return host->ends > 0 && presenter->presentedViewController(); })) << seen();
        auto alert = std::dynamic_pointer_cast<ui::AlertController>(presenter->presentedViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), voruzapublishsharemenu::NSErrorLocalizedTitle(c.shown).value_or(""));
        EXPECT_EQ(alert->message(), c.shown->localizedDescription());
        savePicture(std::string(c.picture) + "_alert");
        // The alert has to be gone before the next case, which would otherwise find this one still
        // presented and compare the wrong texts.
        presenter->dismissViewControllerAnimated(false);
        app.advance(1);
    }
}

} // namespace sendtocirrane
