// The project upload as the loopback network receives it: the chain of requests for a new and an edited
// project, the modules' parts and their rights metadata, the details with the cover, progress, failures and
// cancelling.
#include "FacadeTest.h"

#include "model/storage/dcx/VoruzaDCXMetadata.h"
#include "model/storage/dcx/VoruzaDCXXMPMetadata.h"
#include "platform/graphics/ImageIO.h"
#include "publish/VoruzaPublishProjectTableItem.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

using facade_testing::FacadeTest;
using Answer = publish_testing::PortfolioServer::Answer;

namespace {

constexpr const char kDraftModules[] = "/v2/project/editor/1000/modules";
constexpr const char kMe[] = "/v2/users/U1@VoruzaID";

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

cg::Image page(int width, int height, int seed)
{
    auto image = cg::Image::create(width, height, cg::PixelFormat::RGB8);
    std::uint8_t* p = image.mutableData();
    for (int i = 0; i < width * height * 3; ++i)
        p[i] = std::uint8_t((i * 13 + seed * 71) % 251);
    return image;
}

class ProjectFlowTest : public FacadeTest {
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        VoruzaDCXXMPMetadataFactory::registerFactory();
        uploads = dir + "/uploads";
        std::filesystem::create_directories(uploads);
        server.setUploadFolder(uploads);
        server.script("GET", kMe,
                      Answer{200, R"({"user":{"id":9,"username":"ana","display_name":"Ana Lima",)"
                                  R"("url":"https://net.example/ana"}})"});
        // The flow's first screen is not asked for here: the upload starts at once.
        VoruzaPublishScreens::registerMaker(VoruzaPublishProjectViewControllerClass, nullptr);
    }
    void TearDown() override
    {
        VoruzaDCXMetadataFactory::registerFactory(nullptr);
        FacadeTest::TearDown();
    }
    std::shared_ptr<VoruzaDCXMutableMetadata> hostMetadata()
    {
        const std::string file = dir + "/host.jpg";
        cg::writeImageFile(page(16, 16, 1), file, cg::ImageType::JPEG);
        auto metadata = VoruzaDCXFileMetadata::getOrCreateMetadataForFile(file, nullptr);
        EXPECT_TRUE(metadata);
        return metadata;
    }
    // The shared specs as the editor leaves them at its end: `images` image modules, an embed where asked.
    std::shared_ptr<VoruzaPublishProjectSpecs> request(int images, std::optional<std::string> license,
                                                       bool metadata = true)
    {
        auto specs = VoruzaPublishProjectSpecs::create();
        VoruzaPublishProjectSpecs::Images pages;
        for (int i = 0; i < images; ++i)
            pages.push_back(page(40 + i, 30, i));
        specs->setImages(pages);
        specs->setTitle(std::string("Harbour"));
        specs->setProjectDescription(std::string("Boats at dawn"));
        specs->setCreativeFields(std::vector<std::string>{"Drawing", "Illustration"});
        specs->setTags(std::vector<std::string>{"ink", "dusk"});
        specs->setLicense(std::move(license));
        specs->setMatureContent(ns::Value(std::int64_t(1)));
        specs->setEditingOptions(1); // no screen: straight to the upload
        if (metadata)
            specs->setMetadata(hostMetadata());
        return specs;
    }
    void publish(const std::shared_ptr<VoruzaPublishProjectSpecs>& specs)
    {
        VoruzaPublish::sharedInstance().continueShowingProjectEditorWithSpecs(specs, presenter, host);
    }
    bool ended() const
    {
        return !host->calls.empty() &&
               (host->calls.back() == "projectPublishDidComplete" || host->calls.back() == "projectPublishDidFail");
    }
    // The project editor's requests, one a line, from the first.
    std::vector<std::string> chain() const
    {
        std::vector<std::string> out;
        for (const auto& r : server.requests())
            if (r.path.rfind("/v2/project", 0) == 0 || r.path.rfind("/v2/projects/", 0) == 0)
                out.push_back(r.method + " " + r.path);
        return out;
    }
    std::vector<std::string> parts(const publish_testing::PortfolioServer::Request& r) const
    {
        return lines(publish_testing::partsByPython(publish_testing::sentType(r), r.body, dir));
    }
    // The upload folder's image parts, in the order they came.
    std::vector<std::string> uploadedImages() const
    {
        std::vector<std::pair<int, std::string>> found;
        for (const auto& entry : std::filesystem::directory_iterator(uploads)) {
            const std::string name = entry.path().filename().string();
            if (name.size() > 11 && name.substr(name.size() - 11) == "-image.jpeg")
                found.emplace_back(std::stoi(name), entry.path().string());
        }
        std::sort(found.begin(), found.end());
        std::vector<std::string> paths;
        for (const auto& [n, path] : found)
            paths.push_back(path);
        return paths;
    }
    // The rights properties of a JPEG's XMP packet as python's XML parser reads them, "name value" a line.
    static std::set<std::string> rights(const std::string& jpeg)
    {
        const std::string script =
            "import sys, xml.etree.ElementTree as ET\n"
            "b = open(sys.argv[1], 'rb').read()\n"
            "if b'<x:xmpmeta' not in b: sys.exit(0)\n"
            "root = ET.fromstring(b[b.index(b'<x:xmpmeta'):b.rindex(b'</x:xmpmeta>') + 12])\n"
            "names = {'Marked', 'UsageTerms', 'rights', 'attributionURL', 'attributionName', 'subject', 'format',\n"
            "         'DocumentID'}\n"
            "for e in root.iter():\n"
            "    for k, v in e.attrib.items():\n"
            "        if k.split('}')[-1] in names: print(k.split('}')[-1], v)\n"
            "    name = e.tag.split('}')[-1]\n"
            "    if name in names:\n"
            "        items = [li for li in e.iter() if li.tag.endswith('}li')]\n"
            "        for li in items:\n"
            "            lang = [v for k, v in li.attrib.items() if k.endswith('}lang')]\n"
            "            print(name, (lang[0] + ' ' if lang else '') + (li.text or ''))\n"
            "        if not items and (e.text or '').strip(): print(name, e.text.strip())\n";
        const auto found =
            lines(ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " + jpeg));
        return {found.begin(), found.end()};
    }
    static std::optional<std::string> valueOf(const std::set<std::string>& properties, const std::string& name)
    {
        for (const std::string& p : properties)
            if (p.rfind(name + " ", 0) == 0)
                return p.substr(name.size() + 1);
        return std::nullopt;
    }

    std::string uploads;
};

} // namespace

// A new project: the draft, each module, the details with the cover, the publish, then the host hears the id.
TEST_F(ProjectFlowTest, ANewProjectIsDraftedFilledDetailedAndPublished)
{
    auto specs = request(2, std::string("by-sa"));
    specs->setCoverImage(page(800, 500, 9));
    specs->setEditingOptions(2); // the module list only, whose screen is not registered here
    publish(specs);
    // The module list's turn, as its Next leaves it: an embed between the two images.
    auto shared = VoruzaPublishProjectSpecs::sharedSpecs();
    ASSERT_TRUE(shared->projectModules());
    ASSERT_EQ(shared->projectModules()->size(), 2u) << "the pages' files";
    ASSERT_TRUE(untilOnTheClock([&] { return ended(); })) << ::testing::PrintToString(host->calls);
    EXPECT_EQ(host->calls, (std::vector<std::string>{"projectPublishDidStart", "projectPublishDidComplete"}));
    ASSERT_EQ(host->completedProjects.size(), 1u);
    EXPECT_EQ(host->completedProjects[0].integerValue(), 1000);
    EXPECT_EQ(chain(), (std::vector<std::string>{"POST /v2/project/editor", std::string("POST ") + kDraftModules,
                                                 std::string("POST ") + kDraftModules, "PUT /v2/project/editor/1000",
                                                 "PUT /v2/project/editor/1000"}));

    const auto modules = server.requestsTo(kDraftModules);
    ASSERT_EQ(modules.size(), 2u);
    for (const auto& module : modules) {
        const auto got = parts(module);
        ASSERT_EQ(got.size(), 2u) << ::testing::PrintToString(got);
        EXPECT_EQ(got[0], "type|||image");
        EXPECT_EQ(got[1].substr(0, got[1].rfind('|')), "image|image.jpeg|image/jpeg");
    }
    const auto puts = server.requestsTo("/v2/project/editor/1000");
    ASSERT_EQ(puts.size(), 2u);
    const auto details = parts(puts[0]);
    ASSERT_EQ(details.size(), 7u) << ::testing::PrintToString(details);
    EXPECT_EQ(std::set<std::string>(details.begin(), details.end() - 1),
              (std::set<std::string>{"title|||Harbour", "fields|||Drawing|Illustration", "tags|||ink|dusk",
                                     "license|||by-sa", "mature_content|||1", "description|||Boats at dawn"}));
    EXPECT_EQ(details.back().substr(0, details.back().rfind('|')), "image|image.jpeg|image/jpeg") << "the cover";
    EXPECT_EQ(publish_testing::formByPython(puts[1].body), "published=1");
    EXPECT_FALSE(host->coverProgress.empty());
    EXPECT_FALSE(VoruzaPublishProjectSpecs::sharedSpecs()->tempDirectory()) << "the road's end starts afresh";

    // Every uploaded module carries the rights record with its own document id; the cover is 404 x 316.
    const auto files = uploadedImages();
    ASSERT_EQ(files.size(), 3u) << "two modules and the cover";
    std::set<std::string> documents;
    for (std::size_t i = 0; i < 2; ++i) {
        const auto properties = rights(files[i]);
        EXPECT_EQ(valueOf(properties, "Marked"), std::optional<std::string>("True")) << files[i];
        const std::string statement = "x-default This work is licensed to the public under the Creative Commons "
                                      "Attribution-ShareAlike license http://creativecommons.org/licenses/by-sa/4.0/";
        EXPECT_EQ(valueOf(properties, "UsageTerms"), statement);
        EXPECT_EQ(valueOf(properties, "rights"), statement);
        EXPECT_EQ(valueOf(properties, "attributionURL"), std::optional<std::string>("https://net.example/ana"));
        EXPECT_EQ(valueOf(properties, "attributionName"), std::optional<std::string>("Ana Lima"));
        EXPECT_EQ(valueOf(properties, "format"), std::optional<std::string>("image/jpeg"));
        EXPECT_TRUE(properties.count("subject ink") && properties.count("subject dusk"));
        documents.insert(valueOf(properties, "DocumentID").value_or(""));
    }
    EXPECT_EQ(documents.size(), 2u) << "each file its own document id: " << ::testing::PrintToString(documents);
    const cg::Image cover = cg::decodeImageFile(files[2]);
    EXPECT_EQ(cover.width(), 404);
    EXPECT_EQ(cover.height(), 316);
}

// The licence decides the rights: "no-use" gives attribution only, none gives neither; a failed profile fetch
// gives the rights without attribution; no host record writes no XMP at all.
TEST_F(ProjectFlowTest, TheLicenceAndTheProfileDecideTheRightsOfEachModule)
{
    struct Case {
        const char* name;
        std::optional<std::string> license;
        bool profile;
        bool metadata;
        bool marked, attributed, xmp;
    };
    const Case cases[] = {
        {"no-use", std::string("no-use"), true, true, false, true, true},
        {"no licence", std::nullopt, true, true, false, false, true},
        {"by-nc, no profile", std::string("by-nc"), false, true, true, false, true},
        {"no host record", std::string("by"), true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearFacade();
        host->calls.clear();
        VoruzaPublish::sharedInstance().setOperatingProfile(nullptr);
        for (const auto& entry : std::filesystem::directory_iterator(uploads))
            std::filesystem::remove(entry.path());
        server.clearScripts();
        if (c.profile)
            server.script(
                "GET", kMe,
                Answer{200, R"({"user":{"id":9,"display_name":"Ana Lima","url":"https://net.example/ana"}})"});
        else
            server.script("GET", kMe, Answer{500, R"({"messages":[{"message":"down"}]})"});
        // The licence as the info form leaves it: none is possible there, never from the host.
        VoruzaPublishScreens::registerMaker(VoruzaPublishProjectViewControllerClass,
                                            [](const auto&) { return GXViewController::create(); });
        auto specs = request(1, c.license, c.metadata);
        specs->setEditingOptions(2);
        publish(specs);
        VoruzaPublishProjectSpecs::sharedSpecs()->setLicense(c.license);
        VoruzaPublish::sharedInstance().publishProjectWithPresentingViewController(presenter, host);
        ASSERT_TRUE(untilOnTheClock([&] { return ended(); }));
        ASSERT_EQ(host->calls.back(), "projectPublishDidComplete") << ::testing::PrintToString(host->calls);
        const auto files = uploadedImages();
        ASSERT_EQ(files.size(), 1u);
        const auto properties = rights(files[0]);
        SCOPED_TRACE(::testing::PrintToString(properties));
        EXPECT_EQ(!properties.empty(), c.xmp);
        EXPECT_EQ(valueOf(properties, "Marked").has_value(), c.marked);
        EXPECT_EQ(valueOf(properties, "UsageTerms").has_value(), c.marked);
        EXPECT_EQ(valueOf(properties, "rights").has_value(), c.marked);
        EXPECT_EQ(valueOf(properties, "attributionName").has_value(), c.attributed);
        EXPECT_EQ(valueOf(properties, "attributionURL").has_value(), c.attributed);
        if (c.marked)
            EXPECT_NE(valueOf(properties, "rights")
                          ->find("Attribution-NonCommercial license "
                                 "http://creativecommons.org/licenses/by-nc/4.0/"),
                      std::string::npos);
    }
}

// An edit loads the project, sends the new modules, then deletes the old ones and sends the details; with no
// modules the details follow the load at once. There is no publish.
TEST_F(ProjectFlowTest, AnEditSendsTheNewModulesBeforeDeletingTheOldOnes)
{
    server.script("GET", "/v2/projects/5",
                  Answer{200, R"({"project":{"id":5,"name":"Old","modules":[{"id":11,"type":"image"},)"
                              R"({"id":"12","type":"embed"}]}})"});
    auto specs = request(2, std::string("by"));
    specs->setProjectId(ns::Value(std::int64_t(5)));
    publish(specs);
    ASSERT_TRUE(untilOnTheClock([&] { return ended(); })) << ::testing::PrintToString(host->calls);
    EXPECT_EQ(host->calls.back(), "projectPublishDidComplete");
    EXPECT_EQ(chain(),
              (std::vector<std::string>{"GET /v2/projects/5", "POST /v2/project/editor/5/modules",
                                        "POST /v2/project/editor/5/modules", "DELETE /v2/project/editor/5/modules/11",
                                        "DELETE /v2/project/editor/5/modules/12", "PUT /v2/project/editor/5"}));

    // No modules: the load, then the details.
    clearFacade();
    const auto before = server.requests().size();
    auto none = request(0, std::string("by"));
    none->setProjectId(ns::Value(std::int64_t(5)));
    publish(none);
    ASSERT_TRUE(untilOnTheClock([&] { return ended(); }));
    std::vector<std::string> after;
    const auto all = server.requests();
    for (std::size_t i = before; i < all.size(); ++i)
        if (all[i].path != kMe)
            after.push_back(all[i].method + " " + all[i].path);
    EXPECT_EQ(after, (std::vector<std::string>{"GET /v2/projects/5", "PUT /v2/project/editor/5"}));

    // A new project without modules goes from the draft straight to the details.
    clearFacade();
    const auto start = server.requests().size();
    publish(request(0, std::string("by")));
    ASSERT_TRUE(untilOnTheClock([&] { return ended(); }));
    std::vector<std::string> fresh;
    const auto later = server.requests();
    for (std::size_t i = start; i < later.size(); ++i)
        if (later[i].path != kMe)
            fresh.push_back(later[i].method + " " + later[i].path);
    EXPECT_EQ(fresh, (std::vector<std::string>{"POST /v2/project/editor", "PUT /v2/project/editor/1000",
                                               "PUT /v2/project/editor/1000"}));

    // An old module whose id is neither a number nor a text: its deletion names no module and is no request;
    // the host hears the failure, and the new module stays, as it stands in for the old one.
    clearFacade();
    server.script("GET", "/v2/projects/6", Answer{200, R"({"project":{"id":6,"modules":[{"id":{"x":1}}]}})"});
    auto odd = request(1, std::string("by"));
    odd->setProjectId(ns::Value(std::int64_t(6)));
    publish(odd);
    ASSERT_TRUE(untilOnTheClock([&] { return ended(); }));
    EXPECT_EQ(host->calls.back(), "projectPublishDidFail");
    EXPECT_TRUE(VoruzaPublish::sharedInstance().deletingModuleId().isNull());
    scope.advance(0.5);
    for (const auto& r : server.requests())
        EXPECT_FALSE(r.method == "DELETE" && r.path.rfind("/v2/project/editor/6", 0) == 0) << r.path;
}

// The third of five modules refused: the first two went up, the draft is deleted and the host hears the
// server's message. An edit failing while adding deletes only the modules this run added.
TEST_F(ProjectFlowTest, AFailedModuleDeletesTheDraftOrThisRunsModules)
{
    // The latest script answers first: two modules in, then the refusal.
    server.script("POST", kDraftModules, Answer{500, R"({"messages":[{"message":"Module refused"}]})"}, 1);
    server.script("POST", kDraftModules,
                  Answer{200, R"({"module":{"id":201,"type":"image","url":"http://x.example/m.png"}})"}, 2);
    publish(request(5, std::string("by")));
    ASSERT_TRUE(untilOnTheClock([&] { return ended(); }));
    EXPECT_EQ(host->calls.back(), "projectPublishDidFail") << ::testing::PrintToString(host->calls);
    ASSERT_TRUE(host->errors.back()) << ::testing::PrintToString(chain());
    EXPECT_EQ(host->errors.back()->localizedDescription(), "Module refused");
    ASSERT_TRUE(until([&] { return !server.requestsTo("/v2/project/editor/1000").empty(); }));
    EXPECT_EQ(server.requestsTo(kDraftModules).size(), 3u);
    EXPECT_EQ(server.requestsTo("/v2/project/editor/1000")[0].method, "DELETE");

    // An edit: its first new module is in, the second refused; that one module goes, the old ones stay.
    clearFacade();
    server.script("GET", "/v2/projects/5", Answer{200, R"({"project":{"id":5,"modules":[{"id":11},{"id":12}]}})"});
    server.script("POST", "/v2/project/editor/5/modules", Answer{500, R"({"messages":[{"message":"No"}]})"}, 1);
    server.script("POST", "/v2/project/editor/5/modules",
                  Answer{200, R"({"module":{"id":301,"type":"image","url":"http://x.example/m.png"}})"}, 1);
    auto edit = request(3, std::string("by"));
    edit->setProjectId(ns::Value(std::int64_t(5)));
    publish(edit);
    ASSERT_TRUE(untilOnTheClock([&] { return ended(); }));
    EXPECT_EQ(host->calls.back(), "projectPublishDidFail");
    ASSERT_TRUE(until([&] { return !server.requestsTo("/v2/project/editor/5/modules/301").empty(); }));
    std::vector<std::string> deletions;
    for (const auto& r : server.requests())
        if (r.method == "DELETE")
            deletions.push_back(r.path);
    EXPECT_EQ(deletions, (std::vector<std::string>{"/v2/project/editor/1000", "/v2/project/editor/5/modules/301"}))
        << "the old modules and the edited project stay";
}

// A cancel while a module is held: the request is dropped, the draft deleted, and the host gets code 1.
TEST_F(ProjectFlowTest, ACancelDuringAModuleDeletesTheDraftAndReportsTheCancel)
{
    server.holdPath(kDraftModules);
    publish(request(2, std::string("by")));
    ASSERT_TRUE(until([&] { return server.waitingAt(kDraftModules) == 1; }));
    VoruzaPublish::sharedInstance().cancelCurrentProjectEditorTask();
    ASSERT_TRUE(untilOnTheClock([&] { return ended(); }));
    server.releasePath(kDraftModules);
    EXPECT_EQ(host->calls.back(), "projectPublishDidFail");
    ASSERT_TRUE(host->errors.back());
    EXPECT_EQ(host->errors.back()->domain(), "VoruzaPublishErrorDomain");
    EXPECT_EQ(host->errors.back()->code(), 1);
    EXPECT_EQ(host->errors.back()->localizedDescription(), "The project publishing task was cancelled.");
    EXPECT_FALSE(VoruzaPublish::sharedInstance().isCancellingProjectEditorTask());
    ASSERT_TRUE(until([&] { return !server.requestsTo("/v2/project/editor/1000").empty(); }));
    EXPECT_EQ(server.requestsTo("/v2/project/editor/1000")[0].method, "DELETE");
    EXPECT_EQ(server.requestsTo(kDraftModules).size(), 1u) << "nothing after the cancel";
}

// The image number is the image's place among the image modules, so it never reaches the total; an embed's
// upload reports no image progress.
TEST_F(ProjectFlowTest, ImageProgressCountsTheImageModulesOnly)
{
    // The module list stands in and leaves an embed in front of the two pages.
    VoruzaPublishScreens::registerMaker(VoruzaPublishProjectViewControllerClass,
                                        [](const VoruzaPublishScreenArguments&) { return GXViewController::create(); });
    auto specs = request(2, std::string("by"));
    specs->setEditingOptions(2);
    publish(specs);
    auto shared = VoruzaPublishProjectSpecs::sharedSpecs();
    ASSERT_TRUE(shared->projectModules());
    auto modules = *shared->projectModules();
    modules.insert(modules.begin(),
                   VoruzaPublishProjectTableItem::itemWithEmbedHtml("<iframe src=\"https://v.example/1\"></iframe>",
                                                                    std::nullopt, 1, std::string("v.example")));
    shared->setProjectModules(modules);
    VoruzaPublish::sharedInstance().publishProjectWithPresentingViewController(presenter, host);
    ASSERT_TRUE(untilOnTheClock([&] { return ended(); }));
    EXPECT_EQ(host->calls.back(), "projectPublishDidComplete");
    ASSERT_FALSE(host->imageProgress.empty());
    std::set<std::uint64_t> numbers;
    for (const auto& [number, total] : host->imageProgress) {
        EXPECT_EQ(total, 2u);
        EXPECT_LT(number, total);
        numbers.insert(number);
    }
    EXPECT_EQ(numbers, (std::set<std::uint64_t>{0, 1}));
    const auto embed = server.requestsTo(kDraftModules);
    ASSERT_EQ(embed.size(), 3u);
    EXPECT_EQ(publish_testing::formByPython(embed[0].body),
              "html=<iframe src=\"https://v.example/1\"></iframe>;type=embed");
}

// A publish retried after a failure builds its rights on a fresh copy of the host's record: the tags once.
TEST_F(ProjectFlowTest, ARetriedPublishWritesTheTagsOnce)
{
    server.script("POST", "/v2/project/editor", Answer{500, R"({"messages":[{"message":"busy"}]})"}, 1);
    publish(request(1, std::string("by")));
    ASSERT_TRUE(untilOnTheClock([&] { return ended(); }));
    ASSERT_EQ(host->calls.back(), "projectPublishDidFail");
    EXPECT_EQ(host->errors.back()->localizedDescription(), "busy");
    host->calls.clear();
    VoruzaPublish::sharedInstance().publishProjectWithPresentingViewController(presenter, host);
    ASSERT_TRUE(untilOnTheClock([&] { return ended(); }));
    ASSERT_EQ(host->calls.back(), "projectPublishDidComplete");
    const auto files = uploadedImages();
    ASSERT_EQ(files.size(), 1u);
    const auto properties = rights(files[0]);
    EXPECT_EQ(std::count_if(properties.begin(), properties.end(),
                            [](const std::string& p) { return p.rfind("subject ", 0) == 0; }),
              2);
    // The set would hide a repeat: count the items in the packet itself.
    std::ifstream in(files[0], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::size_t inks = 0;
    for (std::size_t at = bytes.find(">ink<"); at != std::string::npos; at = bytes.find(">ink<", at + 1))
        ++inks;
    EXPECT_EQ(inks, 1u);
}

// A page with transparent paper is written on white, not on the JPEG's black, and keeps its ink where it was.
TEST_F(ProjectFlowTest, TransparentPagesAreWrittenOnWhite)
{
    auto ink = cg::Image::create(40, 30, cg::PixelFormat::RGBA8Premultiplied);
    std::uint8_t* p = ink.mutableData();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            std::uint8_t* px = p + 4 * (y * 40 + x);
            const bool stroke = x < 10 && y < 10;
            px[0] = px[1] = px[2] = 0;
            px[3] = stroke ? 255 : 0;
        }
    VoruzaPublishScreens::registerMaker(VoruzaPublishProjectViewControllerClass,
                                        [](const VoruzaPublishScreenArguments&) { return GXViewController::create(); });
    auto specs = request(0, std::string("by"));
    specs->setImages(VoruzaPublishProjectSpecs::Images{ink});
    specs->setEditingOptions(2);
    publish(specs);
    const auto& paths = VoruzaPublishProjectSpecs::sharedSpecs()->projectImagePaths();
    ASSERT_TRUE(paths && paths->size() == 1);
    const std::string script = "import sys\nfrom PIL import Image\n"
                               "im = Image.open(sys.argv[1]).convert('RGB')\n"
                               "print(im.getpixel((2, 2)), im.getpixel((35, 25)))\n";
    EXPECT_EQ(
        ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " + paths->front()),
        "(0, 0, 0) (255, 255, 255)\n");
}

TEST(ProjectLicences, TheSixCreativeCommonsCodesHaveTheirDeedsAndNothingElseDoes)
{
    const std::pair<const char*, const char*> known[] = {
        {"by", "Attribution"},
        {"by-sa", "Attribution-ShareAlike"},
        {"by-nd", "Attribution-NoDerivatives"},
        {"by-nc", "Attribution-NonCommercial"},
        {"by-nc-sa", "Attribution-NonCommercial-ShareAlike"},
        {"by-nc-nd", "Attribution-NonCommercial-NoDerivatives"},
    };
    auto& kit = VoruzaPublish::sharedInstance();
    for (const auto& [code, name] : known) {
        std::string url, licence;
        ASSERT_TRUE(kit.ccLicenseInfoFor(code, &url, &licence)) << code;
        EXPECT_EQ(url, std::string("http://creativecommons.org/licenses/") + code + "/4.0/");
        EXPECT_EQ(licence, name);
    }
    for (const char* other : {"no-use", "BY", "by-", ""}) {
        std::string url = "kept", licence = "kept";
        EXPECT_FALSE(kit.ccLicenseInfoFor(other, &url, &licence)) << other;
        EXPECT_EQ(url + licence, "keptkept");
    }
}
