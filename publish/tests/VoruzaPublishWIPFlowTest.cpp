// The work-in-progress upload as the loopback network receives it: the form and the image with its XMP, the
// progress, the dispatch by the specs' identifiers, failures and cancelling.
#include "FacadeTest.h"

#include "model/storage/dcx/VoruzaDCXMetadata.h"
#include "model/storage/dcx/VoruzaDCXXMPMetadata.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/net/URLSession.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/containers/NavigationController.h"
#include "publish/VoruzaPublishScreens.h"
#include "publish/VoruzaPublishWIPPreviewController.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

using facade_testing::FacadeTest;
using Answer = publish_testing::PortfolioServer::Answer;

namespace {

// Builds an opaque page whose pixels follow from their index alone, so equal sizes give equal
// images. At width 320, pixel 321 lies in column 1 of row 1 and gets red 2247 % 251 = 239, green 1
// * 255 / 320 = 0 and blue 1.
cg::Image flowPage(int width, int height)
{
    auto image = cg::Image::create(width, height, cg::PixelFormat::RGBA8Premultiplied);
    std::uint8_t* p = image.mutableData();
    // One index runs through the whole buffer with no row stride, so the loop relies on rows
    // packed at four bytes per pixel.
    for (int i = 0; i < width * height; ++i) {
        p[4 * i] = std::uint8_t((i * 7) % 251);
        // Evaluated left to right: the column is scaled before the integer division, so at width
        // 800 the last column gives 799 * 255 / 800 = 254.
        p[4 * i + 1] = std::uint8_t(i % width * 255 / width);
        p[4 * i + 2] = std::uint8_t(i / width % 256);
        // With full alpha the premultiplied colours equal the plain ones, so the values above need
        // no scaling.
        p[4 * i + 3] = 255;
    }
    return image;
}

// Splits at newlines. A final newline adds no empty entry, an empty text gives an empty vector,
// and a blank line in the middle is kept as an empty string.
std::vector<std::string> textLines(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

// Adds to the facade fixture the metadata factory the uploads need, a way to fill the shared
// specs, and readers for what the host and the loopback server recorded.
class WIPFlowTest : public FacadeTest {
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        // Registered on the class, with no object holding the registration, so TearDown has to
        // clear it by hand.
        VoruzaDCXXMPMetadataFactory::registerFactory();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, before the base fixture goes.
        VoruzaDCXMetadataFactory::registerFactory(nullptr);
        FacadeTest::TearDown();
    }
    // What the host hands in with the page: XMP of its own, read from a JPEG it wrote.
    std::shared_ptr<VoruzaDCXMutableMetadata> hostMetadata()
    {
        const std::string file = dir + "/host.jpg";
        // The file has to exist before the next call, which reads the metadata from its path.
        cg::writeImageFile(flowPage(16, 16), file, cg::ImageType::JPEG);
        auto metadata = VoruzaDCXFileMetadata::getOrCreateMetadataForFile(file, nullptr);
        EXPECT_TRUE(metadata);
        // ASSERT macros return void and cannot be used in a function with a result, so a failed
        // read is recorded by EXPECT and this check keeps the null pointer from being
        // dereferenced; the caller then receives null.
        if (metadata)
            metadata->setPropertyWithPath(
                *VoruzaDCXMetadataPath::createFromSchema(VoruzaDCXMetadata::XMP_NS_XMP(), "CreatorTool"),
                "Pelloc host page 7");
        return metadata;
    }
    // The shared specs as the editor leaves them at Publish.
    static void stored(const std::optional<std::string>& title, std::vector<std::string> tags)
    {
        // Changes the shared instance in place and touches just the fields below. The identifiers
        // are not among them: a test sets them after this call, or clears them when an earlier
        // step may have left some.
        auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
        specs->setWipImage(flowPage(320, 240));
        specs->setTitle(title);
        specs->setTags(std::move(tags));
        specs->setWipDescription(std::string());
        specs->setMatureContent(ns::Value(false));
    }
    // Looks at the last recorded call alone, so a completion left from an earlier step would
    // satisfy it at once. Clear host->calls before waiting for the next upload.
    bool completed() const { return !host->calls.empty() && host->calls.back() == "wipPublishDidComplete"; }
    bool failed() const { return !host->calls.empty() && host->calls.back() == "wipPublishDidFail"; }
    // The upload's parts as python's email parser reads them, "name|file|type|value".
    std::vector<std::string> parts(const publish_testing::PortfolioServer::Request& request) const
    {
        // The content type goes along because it names the boundary that separates the parts; the
        // body cannot be split without it.
        return textLines(publish_testing::partsByPython(publish_testing::sentType(request), request.body, dir));
    }
    std::vector<std::string> log(std::size_t from = 0) const
    {
        std::vector<std::string> out;
        // A single snapshot serves both the bound and the reads. The start index counts the
        // unfiltered requests, as server.requests().size() does, while requests to /v2/jobs are
        // dropped from the result.
        const auto all = server.requests();
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i].path != "/v2/jobs")
                out.push_back(all[i].method + " " + all[i].path);
        return out;
    }
};

TEST_F(WIPFlowTest, TheUploadCarriesTheFormAndTheJPEGWithTheHostsXMPInThrottledPackets)
{
    auto& kit = VoruzaPublish::sharedInstance();
    // A separate specs object, as a host would hand in. Once the editor is open, the test changes
    // the shared specs instead.
    auto specs = VoruzaPublishWIPSpecs::create();
    specs->setImage(flowPage(800, 600));
    specs->setTitle(std::string("Harbour at dawn"));
    specs->setTags(std::vector<std::string>{"ink", "harbour"});
    specs->setMetadata(hostMetadata());
    kit.continueShowingWorkInProgressEditorWithSpecs(specs, presenter, host);
    // The editor is looked up after the manual clock has moved, since that is what lets the
    // presentation take place.
    scope.advance(1);
    auto editor = wipEditor();
    ASSERT_TRUE(editor);
    VoruzaPublishWIPSpecs::sharedSpecs()->setSharingOnTwitter(true);
    editor->goPublish();
    ASSERT_TRUE(untilOnTheClock([&] { return completed(); })) << ::testing::PrintToString(host->calls);
    // The whole list is compared, which fixes the order: the upload's start is reported between
    // the two halves of the editor's closing.
    EXPECT_EQ(host->calls, (std::vector<std::string>{"wipPublishWillClose", "wipPublishDidStart", "wipPublishDidClose",
                                                     "wipPublishDidComplete"}));
    ASSERT_EQ(host->completedWIPs.size(), 1u);
    EXPECT_EQ(host->completedWIPs[0].first.integerValue(), 900);

    const auto posts = server.requestsTo("/v2/wips");
    ASSERT_EQ(posts.size(), 1u);
    const auto got = parts(posts[0]);
    // Fatal on a mismatch, because the iterator arithmetic and back() below need the parts to be
    // there.
    ASSERT_EQ(got.size(), 4u) << ::testing::PrintToString(got);
    // The three text fields may come in whatever order, but the image has to be the last part. In
    // "tags|||ink|harbour" the file and type are empty and the value itself holds a bar between
    // the two tags.
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end() - 1),
              (std::set<std::string>{"title|||Harbour at dawn", "tags|||ink|harbour", "mature|||0"}))
        << "no description when there is none";
    // Cuts at the last bar, leaving name, file and type for the comparison and the image's value
    // out of it.
    EXPECT_EQ(got.back().substr(0, got.back().rfind('|')), "image|image.jpeg|image/jpeg");

    // The image part as python and djpeg read it.
    const std::string jpeg = dir + "/sent.jpg";
    // The arguments are the content type, the body file and the output file. The header is put
    // back in front of the body so that the parser knows the boundary, and the first part with a
    // file name is written out decoded.
    const std::string script = "import sys, email, email.policy\n"
                               "raw = open(sys.argv[2], 'rb').read()\n"
                               "m = email.message_from_bytes(b'Content-Type: ' + sys.argv[1].encode() + "
                               "b'\\r\\n\\r\\n' + raw, policy=email.policy.HTTP)\n"
                               "p = [p for p in m.iter_parts() if p.get_filename()][0]\n"
                               "open(sys.argv[3], 'wb').write(p.get_payload(decode=True))\n";
    {
        // The inner scope closes the stream, which flushes the body to disk before python opens
        // it; binary mode keeps its bytes unchanged.
        std::ofstream body(dir + "/body.bin", std::ios::binary);
        body << posts[0].body;
    }
    (void)ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                           ns::testing::shellQuoted(publish_testing::sentType(posts[0])) + " " + dir + "/body.bin " +
                           jpeg); // the file's absence fails below
    // The XMP packet of the image's APP1 segments as python's XML parser reads it: ExifTool reads no packet whose
    // segment is not signed with the XMP namespace it knows, and ours carry the toolkit's own.
    const std::string xmp =
        "import sys, xml.etree.ElementTree as ET\n"
        "b = open(sys.argv[1], 'rb').read()\n"
        "p = 2\n"
        "while b[p] == 0xFF and b[p + 1] != 0xDA:\n"
        "    n = int.from_bytes(b[p + 2:p + 4], 'big')\n"
        "    seg = b[p + 4:p + 2 + n]\n"
        "    if b[p + 1] == 0xE1 and b'<?xpacket' in seg:\n"
        "        root = ET.fromstring(seg[seg.index(b'<x:xmpmeta'):seg.rindex(b'</x:xmpmeta>') + 12])\n"
        "        for e in root.iter():\n"
        "            for k, v in e.attrib.items():\n"
        "                if k.endswith('}format') or k.endswith('}CreatorTool'):\n"
        "                    print(k.split('}')[1], v)\n"
        "    p += 2 + n\n";
    // The script starts after the two-byte start marker and steps from segment to segment until
    // the scan data. The length n counts its own two bytes: with p = 2 and n = 16 the payload is
    // bytes 6 to 19 and the next marker stands at 20. The 12 is the length of the closing xmpmeta
    // tag. Properties are found as attributes, not as child elements.
    const auto found =
        textLines(ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(xmp) + " " + jpeg));
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()),
              (std::set<std::string>{"format image/jpeg", "CreatorTool Pelloc host page 7"}));
    // The expected header is 3 + 8 + 4 = 15 bytes, hence head -c 15. P6 stands for a colour image,
    // and 800 by 600 shows that the page was sent at its full size.
    EXPECT_EQ(
        ns::testing::run("djpeg -pnm -outfile " + dir + "/sent.pnm " + jpeg + " && head -c 15 " + dir + "/sent.pnm"),
        "P6\n800 600\n255\n");

    // Progress on the manual clock, in packets of at most 16384 bytes, up to the total.
    ASSERT_GT(host->progress.size(), 2u);
    for (const auto& report : host->progress)
        EXPECT_LE(report[0], 16384);
    // The last report has to reach its own total: the second number is what has been sent so far,
    // the third what is expected.
    EXPECT_EQ(host->progress.back()[1], host->progress.back()[2]);
    // The total may fall short of the received body by up to 1024 bytes; this line sets no upper
    // bound.
    EXPECT_GE(host->progress.back()[2], std::int64_t(posts[0].body.size()) - 1024);

    // The sharing switches of this upload preselect the next one's.
    const std::string plist = ns::UserDefaults::standardUserDefaults()->path();
    // The plist is read from disk by another program, which shows that the choice was written out.
    // Twitter was switched on above and Facebook left alone, hence True and False.
    EXPECT_EQ(
        ns::testing::run(ns::testing::python3() + " -c " +
                         ns::testing::shellQuoted("import plistlib, sys\n"
                                                  "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
                                                  "print(d['kVoruzaPublishWIPTwitterSharingWasEnabledForLastPublish'], "
                                                  "d['kVoruzaPublishWIPFacebookSharingWasEnabledForLastPublish'])\n") +
                         " " + ns::testing::shellQuoted(plist)),
        "True False\n");
    EXPECT_FALSE(VoruzaPublishWIPSpecs::sharedSpecs()->title()) << "the road's end starts the specs afresh";
}

// The steps share one kit, server and specs object, so their order matters: later ones build on
// the state a completed upload leaves behind.
TEST_F(WIPFlowTest, TheSpecsIdentifiersPickTheUploadAndTheHostsOptionsAreIgnored)
{
    auto& kit = VoruzaPublish::sharedInstance();
    // An original work in progress: a revision of it, titled "rev" by the client, not by the form.
    stored(std::string("Typed title"), {"a", "b"});
    VoruzaPublishWIPSpecs::sharedSpecs()->setOriginalWIPId(ns::Value(std::int64_t(5)));
    kit.publishWIPWithPresentingViewController(presenter, host, nullptr);
    ASSERT_TRUE(untilOnTheClock([&] { return completed(); }));
    ASSERT_EQ(server.requestsTo("/v2/wips/5").size(), 1u);
    const auto revision = parts(server.requestsTo("/v2/wips/5")[0]);
    EXPECT_NE(std::find(revision.begin(), revision.end(), "title|||rev"), revision.end());
    // Together with the check above, this shows that "Typed title" is not sent beside "rev".
    // Searching backwards from position 0 can match at the start alone, so it works as a prefix
    // test.
    EXPECT_EQ(
        std::count_if(revision.begin(), revision.end(), [](const std::string& p) { return p.rfind("title", 0) == 0; }),
        1);
    // The pair holds the work in progress first and its revision second.
    EXPECT_EQ(host->completedWIPs.back().first.integerValue(), 5);
    EXPECT_EQ(host->completedWIPs.back().second.integerValue(), 901);

    // Both identifiers: the two details changes and the reload, one after another.
    host->calls.clear();
    // The optional tail lets one scripted answer serve both PUT requests of this step.
    server.script("PUT", "/v2/wips/7(/3)?", Answer{200, R"({"valid":1})"});
    // Marks where this step's requests begin, so that log() leaves out the revision upload above.
    const auto before = server.requests().size();
    stored(std::string("Renamed"), {"a"});
    VoruzaPublishWIPSpecs::sharedSpecs()->setWorkInProgressId(ns::Value(std::int64_t(7)));
    VoruzaPublishWIPSpecs::sharedSpecs()->setRevisionId(ns::Value(std::int64_t(3)));
    kit.publishWIPWithPresentingViewController(presenter, host, nullptr);
    ASSERT_TRUE(untilOnTheClock([&] { return completed(); }));
    EXPECT_EQ(log(before), (std::vector<std::string>{"PUT /v2/wips/7", "PUT /v2/wips/7/3", "GET /v2/wips/7/3"}));
    EXPECT_EQ(host->calls, std::vector<std::string>{"wipPublishDidComplete"}) << "a details change starts nothing";
    EXPECT_EQ(host->completedWIPs.back().first.integerValue(), 7);
    EXPECT_EQ(host->completedWIPs.back().second.integerValue(), 3);
    const auto puts = server.requestsTo("/v2/wips/7");
    // The PUT to /v2/wips/7/3 is not counted here, so the single hit is the change of the work in
    // progress itself.
    ASSERT_EQ(puts.size(), 1u);
    // The tag and the empty description put in by stored() do not appear in this form.
    EXPECT_EQ(publish_testing::formByPython(puts[0].body), "mature=0;title=Renamed");

    // A work-in-progress id alone: a new work in progress.
    host->calls.clear();
    // Counted beforehand, so the check below measures the difference and does not depend on
    // earlier posts.
    const auto posts = server.requestsTo("/v2/wips").size();
    stored(std::string("Fresh"), {"a"});
    // No revision identifier is set, which is what separates this case from the one above; it
    // relies on the completed flow having reset the shared specs.
    VoruzaPublishWIPSpecs::sharedSpecs()->setWorkInProgressId(ns::Value(std::int64_t(7)));
    kit.publishWIPWithPresentingViewController(presenter, host, nullptr);
    ASSERT_TRUE(untilOnTheClock([&] { return completed(); }));
    EXPECT_EQ(server.requestsTo("/v2/wips").size(), posts + 1);

    // The host's editing options are not the flow's: 0 still shows the editor.
    clearFacade();
    auto request = VoruzaPublishWIPSpecs::create();
    request->setImage(flowPage(800, 600));
    request->setTitle(std::string("Trip"));
    request->setEditingOptions(0);
    kit.continueShowingWorkInProgressEditorWithSpecs(request, presenter, host);
    scope.advance(1);
    EXPECT_TRUE(wipEditor());

    // With a photo editor the preview comes first, unless the specs edit a work in progress.
    publish_testing::FakePhotoEditorScope photoEditor;
    for (bool editsWip : {true, false}) {
        SCOPED_TRACE(editsWip);
        clearFacade();
        if (editsWip)
            request->setWorkInProgressId(ns::Value(std::int64_t(7)));
        else
            request->setWorkInProgressId(ns::Value());
        kit.continueShowingWorkInProgressEditorWithSpecs(request, presenter, host);
        scope.advance(1);
        // The request still says 0, yet the shared specs hold 6 in both passes.
        EXPECT_EQ(VoruzaPublishWIPSpecs::sharedSpecs()->editingOptions(), 6);
        EXPECT_EQ(bool(wipEditor()), editsWip);
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(presenter->presentedViewController());
        ASSERT_TRUE(navigation);
        // Exactly one of the two screens may show: the editor when a work in progress is edited,
        // the preview otherwise.
        EXPECT_EQ(bool(std::dynamic_pointer_cast<VoruzaPublishWIPPreviewController>(navigation->topViewController())),
                  !editsWip);
    }

    // A background session: the start, and nothing after from this flow.
    clearFacade();
    host->calls.clear();
    host->progress.clear();
    auto configuration = ns::URLSessionConfiguration::backgroundSessionConfigurationWithIdentifier("wips");
    configuration.setSharedContainerIdentifier("group.pelloc.wips");
    auto session = ns::URLSession::sessionWithConfiguration(configuration, std::weak_ptr<ns::URLSessionDelegate>());
    const auto sent = server.requestsTo("/v2/wips").size();
    stored(std::string("Background"), {"a"});
    kit.publishWIPWithPresentingViewController(presenter, host, session);
    // Checked without moving the clock, so the start has to be reported before the publish call
    // returns.
    EXPECT_EQ(host->calls, std::vector<std::string>{"wipPublishDidStart"});
    ASSERT_TRUE(untilOnTheClock([&] { return server.requestsTo("/v2/wips").size() == sent + 1; }));
    // Gives a late report the time to arrive before the list is compared again.
    scope.advance(1);
    EXPECT_EQ(host->calls, std::vector<std::string>{"wipPublishDidStart"});
    EXPECT_TRUE(host->progress.empty());
}

TEST_F(WIPFlowTest, FailuresStopTheChainAndACancelEndsTheFlowOnceAsCancelled)
{
    auto& kit = VoruzaPublish::sharedInstance();
    // A refused first details change: the message is the description, the later requests are never made.
    server.script("PUT", "/v2/wips/7", Answer{500, R"({"messages":[{"message":"The title is taken."}]})"});
    stored(std::string("Renamed"), {"a"});
    VoruzaPublishWIPSpecs::sharedSpecs()->setWorkInProgressId(ns::Value(std::int64_t(7)));
    VoruzaPublishWIPSpecs::sharedSpecs()->setRevisionId(ns::Value(std::int64_t(3)));
    const auto before = server.requests().size();
    kit.publishWIPWithPresentingViewController(presenter, host, nullptr);
    ASSERT_TRUE(untilOnTheClock([&] { return failed(); }));
    // The same identifiers gave three requests in the successful case; here the chain ends after
    // the first.
    EXPECT_EQ(log(before), std::vector<std::string>{"PUT /v2/wips/7"});
    ASSERT_TRUE(host->errors.back());
    EXPECT_EQ(host->errors.back()->localizedDescription(), "The title is taken.");
    const auto actions = sharingActions();
    EXPECT_NE(
        std::find(actions.begin(), actions.end(), std::pair<std::string, std::string>("Publish Failure", "Folivo-WIP")),
        actions.end());
    EXPECT_TRUE(VoruzaPublishWIPSpecs::sharedSpecs()->title()) << "a failure leaves the specs for a retry";

    // A cancel before the post: no request, the cancellation, the flag clear after.
    host->calls.clear();
    host->errors.clear();
    stored(std::string("Trip"), {"a"});
    VoruzaPublishWIPSpecs::sharedSpecs()->setWorkInProgressId(ns::Value());
    VoruzaPublishWIPSpecs::sharedSpecs()->setRevisionId(ns::Value());
    kit.cancelCurrentWorkInProgressEditorTask();
    const auto posts = server.requestsTo("/v2/wips").size();
    kit.publishWIPWithPresentingViewController(presenter, host, nullptr);
    // Again compared before the clock moves: the failure comes from within the publish call, and
    // no start is reported ahead of it.
    EXPECT_EQ(host->calls, std::vector<std::string>{"wipPublishDidFail"});
    ASSERT_TRUE(host->errors.back());
    EXPECT_EQ(host->errors.back()->domain(), "VoruzaPublishErrorDomain");
    EXPECT_EQ(host->errors.back()->code(), 1);
    EXPECT_EQ(host->errors.back()->localizedDescription(), "The work in progress publishing task was cancelled.");
    EXPECT_FALSE(kit.isCancellingWIPEditorTask());
    scope.advance(1);
    EXPECT_EQ(server.requestsTo("/v2/wips").size(), posts);

    // A cancel while the upload is held at the network: the request is dropped and the host hears one cancel.
    host->calls.clear();
    // Set before publishing, so that the request cannot be answered before the cancel. The specs
    // are not stored again; those of the cancelled attempt are used once more.
    server.holdPath("/v2/wips");
    kit.publishWIPWithPresentingViewController(presenter, host, nullptr);
    // Without this wait the cancel could come before the request is on its way and repeat the
    // previous case.
    ASSERT_TRUE(untilOnTheClock([&] { return server.waitingAt("/v2/wips") == 1; }));
    kit.cancelCurrentWorkInProgressEditorTask();
    ASSERT_TRUE(untilOnTheClock([&] { return failed(); }));
    EXPECT_EQ(host->errors.back()->code(), 1);
    EXPECT_FALSE(kit.isCancellingWIPEditorTask());
    // Released after the failure was seen; the clock then moves so that a late answer could still
    // reach the host, and the full list shows that none did.
    server.releasePath("/v2/wips");
    scope.advance(1);
    EXPECT_EQ(host->calls, (std::vector<std::string>{"wipPublishDidStart", "wipPublishDidFail"}));

    // A cancel while nothing runs, then a new flow: its publish goes through.
    host->calls.clear();
    // Unlike the earlier cancel, which stopped a direct publish, this one is followed by opening
    // the editor anew, and the publish from there must not inherit it.
    kit.cancelCurrentWorkInProgressEditorTask();
    auto request = VoruzaPublishWIPSpecs::create();
    request->setImage(flowPage(400, 300));
    request->setTitle(std::string("After"));
    request->setTags(std::vector<std::string>{"ink"});
    kit.continueShowingWorkInProgressEditorWithSpecs(request, presenter, host);
    scope.advance(1);
    auto editor = wipEditor();
    ASSERT_TRUE(editor);
    editor->goPublish();
    ASSERT_TRUE(untilOnTheClock([&] { return completed(); })) << ::testing::PrintToString(host->calls);
}

} // namespace
