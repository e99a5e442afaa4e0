/*
 * Checks how a library finds, renders, caches and drops pictures of an element at a requested
 * size. The fixture pushes one image element with three representations to a scripted server; a
 * test then asks for a size, and the library answers from its map, from a representation of that
 * size or by a request to the rendering service. Tests compare the path handed back with the map,
 * the files on disk and the list of requests the server saw. Files the library made lie in a
 * folder per element and are mapped by relative path, while files it merely refers to are mapped
 * by absolute path and must survive a cleanup. The push in the set-up has to end before a test
 * starts, since the service renders from components on the server.
 */
#include "ManagerTestSupport.h"

#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/VoruzaLibraryRepresentation.h"
#include "platform/graphics/ImageIO.h"

#include <filesystem>
#include <future>

using namespace librarytest;

namespace {

// The pixels are never filled in, because the tests look at dimensions and at whether the bytes
// decode. The result is a string because the server's answers and the test files are written from
// strings.
std::string pngOfSide(int width, int height)
{
    auto image = cg::Image::create(width, height, cg::PixelFormat::RGBA8Premultiplied);
    auto bytes = cg::encodeImage(image, cg::ImageType::PNG);
    return std::string(bytes.begin(), bytes.end());
}

// An image element pushed to the scripted store with a primary PNG and renditions of 128 and 512 pixels,
// and a colour element with no file at all; the server draws what it is asked to render.
class LibraryRenditionsTest : public SyncingManagerFixture {
protected:
    void SetUp() override
    {
        // Installed before sync starts. The kind of answer is looked up at each request, so a test
        // can switch it midway. A side of 0 asks for full size and gets 1000 by 500, the size of
        // the primary; a side of 200 gets 200 by 100.
        server.serveRenditions([this](std::uint64_t side, const std::string&) {
            const std::string picture = pngOfSide(side ? int(side) : 1000, side ? int(side) / 2 : 500);
            switch (Answer(answers.load())) {
            case Answer::Picture:
                return picture;
            case Answer::Blank:
                return std::string();
            case Answer::HTMLPage:
                return std::string("<!DOCTYPE html><html><body>Sign in to the network</body></html>");
            case Answer::CutPicture:
                // Half of the bytes still begin like a PNG but stop before its end, so a look at
                // the first bytes would not tell it from a whole picture.
                return picture.substr(0, picture.size() / 2);
            }
            // Reached only if the number matches none of the enumerators; it gives every path a
            // return value.
            return picture;
        });
        ASSERT_TRUE(startSyncing());
        delegate->onCommit = true;
        manager->registerDelegate(delegate, {});
        // The first poll's end has to be heard and cleared away. Otherwise its "finished" line
        // could be taken below for the end of the push of this library.
        ASSERT_TRUE(delegate->waitForFinished(1));
        delegate->clear();
        library = create("Pictures");
        image = library->addElement(
            VoruzaLibraryMutableElement::elementWithName("Photo", VoruzaDesignLibraryImageElementType), nullptr);
        colour = library->addElement(
            VoruzaLibraryMutableElement::elementWithName("Red", VoruzaDesignLibraryColorElementType), nullptr);
        ASSERT_TRUE(image && colour);
        // This representation has a content type and values but no file, which leaves the service
        // nothing to draw the colour from.
        ASSERT_TRUE(library->addRepresentation(VoruzaLibraryMutableRepresentation::representationWithContentType(
                                                   "application/vnd.voruza.color+json", "primary"),
                                               colour, nullptr));
        // The primary goes in first, as a library refuses any other relationship for an element's
        // first representation.
        primary = add("primary", 1000);
        small = add("rendition", 128);
        large = add("rendition", 512);
        ASSERT_TRUE(primary && small && large);
        // A "finished" line alone is not enough, since a further pass or push may follow it. The
        // library must also have nothing left to send, because a component changed here and not
        // yet uploaded is passed over as a source for rendering.
        delegate->waitUntil([&](const std::vector<std::string>& lines) {
            return !lines.empty() && lines.back() == "finished" && !manager->getSyncStatus().isSyncing() &&
                   !manager->hasActivePushes() && !library->hasUnsyncedChanges();
        });
        ASSERT_FALSE(library->hasUnsyncedChanges()) << "pushed: the components are on the server";
    }
    std::shared_ptr<VoruzaLibraryRepresentation> add(const char* relationship, int side)
    {
        // Relationship and side together keep the names apart: "primary1000.png",
        // "rendition128.png" and "rendition512.png".
        const std::string file = root / (std::string(relationship) + std::to_string(side) + ".png");
        writeFile(file, pngOfSide(side, side / 2));
        auto representation =
            VoruzaLibraryMutableRepresentation::representationWithFilePath(file, "image/png", relationship);
        representation->setWidth(ns::Value(double(side)));
        representation->setHeight(ns::Value(double(side / 2)));
        return library->addRepresentation(representation, image, nullptr);
    }
    // The path handed on, or the error code.
    std::pair<std::optional<std::string>, long> ask(const std::shared_ptr<VoruzaLibraryElement>& element,
                                                    unsigned long size, bool fullSize = false)
    {
        auto queue = serialQueue();
        // Both callbacks share the promise and keep it alive, whichever of them is called. Just
        // one call may be made in all, since setting a promise twice throws.
        auto done = std::make_shared<std::promise<std::pair<std::optional<std::string>, long>>>();
        const bool started = library->getRenditionPath(
            element->elementId(), size, fullSize, queue,
            [done](const std::string& path) {
                done->set_value({path, 0});
            },
            [done](const ns::ErrorPtr& error) {
                done->set_value({std::nullopt, code(error)});
            });
        auto outcome = done->get_future();
        EXPECT_EQ(outcome.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        auto answer = outcome.get();
        // Handed on or fetched is true; refused before any fetch is false.
        if (answer.second == 0) {
            EXPECT_TRUE(started);
        }
        return answer;
    }
    // Finds the component anew by its id in the library's current branch and asks that branch for
    // the path. It expects the component to be there with a local file, since the results are
    // dereferenced unchecked.
    std::string fileOf(const std::shared_ptr<VoruzaLibraryRepresentation>& representation)
    {
        return *library->dcxComposite()->current()->pathForComponent(
            *library->dcxComposite()->current()->getComponentWithId(*representation->component()->componentId()),
            nullptr);
    }
    // Where the library keeps a picture of its own for the image element: the renditions folder,
    // then the element's id, then the file name.
    std::string owned(const std::string& name) const
    {
        return ns::path::appendingComponent(ns::path::appendingComponent(library->renditionsPath(), image->elementId()),
                                            name);
    }

    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<VoruzaLibraryComposite> library;
    std::shared_ptr<VoruzaLibraryElement> image, colour;
    std::shared_ptr<VoruzaLibraryRepresentation> primary, small, large;
    // What the service renders: a picture, nothing, or what a portal or a cut connection gives with success.
    enum class Answer { Picture, Blank, HTMLPage, CutPicture };
    // Written by the test and read in the server's handler, hence atomic. It holds the
    // enumerator's number, which the handler turns back into an Answer.
    std::atomic<int> answers{int(Answer::Picture)};
};

TEST_F(LibraryRenditionsTest, AnExactRenditionIsUsedAndOtherSizesAreRenderedByTheService)
{
    // 128: the rendition of that size itself, cached by its absolute path; the second ask reads the map.
    auto [exact, error] = ask(image, 128);
    ASSERT_TRUE(exact) << error;
    EXPECT_EQ(*exact, fileOf(small));
    EXPECT_EQ(library->getElementRenditions(image->elementId()).at("128"), fileOf(small));
    EXPECT_EQ(ask(image, 128).first, exact);
    // Neither of the two asks for 128 went to the service: the first found the 128 pixel rendition
    // and the second the map entry.
    EXPECT_TRUE(server.renditionRequests().empty());

    // 200: the service renders the primary into 200.png of the element's folder, cached relatively.
    auto [rendered, renderError] = ask(image, 200);
    ASSERT_TRUE(rendered) << renderError;
    EXPECT_EQ(*rendered, owned("200.png"));
    ASSERT_EQ(server.renditionRequests().size(), 1u);
    EXPECT_EQ(server.renditionRequests()[0].longestSide, 200u);
    EXPECT_EQ(server.renditionRequests()[0].type, "image/png");
    // The request names the component to draw from. It is the primary, even though the 512 pixel
    // rendition would also be large enough for 200.
    EXPECT_NE(server.renditionRequests()[0].path.find(*primary->component()->componentId()), std::string::npos)
        << server.renditionRequests()[0].path;
    EXPECT_EQ(cg::decodeImageFile(*rendered).width(), 200);
    // The map holds the path relative to the renditions folder, as the library made this file; the
    // 128 entry above is absolute, as that file belongs to a component.
    EXPECT_EQ(library->getElementRenditions(image->elementId()).at("200"), image->elementId() + "/200.png");

    // Full size: asked with longest side 0, cached under "full".
    auto [full, fullError] = ask(image, 0, true);
    ASSERT_TRUE(full) << fullError;
    EXPECT_EQ(*full, owned("full.png"));
    EXPECT_EQ(server.renditionRequests().back().longestSide, 0u);

    // Nothing a colour can be drawn from.
    EXPECT_EQ(ask(colour, 128).second, VoruzaLibraryErrorNoRendition);

    // A primary changed here (not yet on the server) gives way to the largest rendition.
    auto changed = primary->component()->mutableCopy();
    const std::string file = root / "changed.png";
    writeFile(file, pngOfSide(900, 450));
    ASSERT_TRUE(library->dcxComposite()->current()->updateComponent(changed, file, true, nullptr));
    // 300 has not been asked for before, so no cached file can answer. Of the two renditions left,
    // 128 and 512, the request must name the larger.
    ASSERT_TRUE(ask(image, 300).first);
    EXPECT_NE(server.renditionRequests().back().path.find(*large->component()->componentId()), std::string::npos)
        << server.renditionRequests().back().path;
}

TEST_F(LibraryRenditionsTest, AnAnswerThatLeavesNoPictureCachesNothing)
{
    const std::pair<const char*, Answer> cases[] = {
        {"an empty body", Answer::Blank}, {"an HTML page", Answer::HTMLPage}, {"a cut PNG", Answer::CutPicture}};
    std::size_t asked = 0;
    for (const auto& [name, answer] : cases) {
        SCOPED_TRACE(name);
        answers = int(answer);
        // The error differs from the one for the colour element: there was a source and a request,
        // but the answer was of no use.
        EXPECT_EQ(ask(image, 300).second, VoruzaLibraryErrorServerRendition) << "a failed rendition, not none to make";
        EXPECT_FALSE(library->getRenditionPathFromCache(image->elementId(), 300, false, nullptr));
        EXPECT_FALSE(std::filesystem::exists(owned("300.png")));
        // The count goes up by exactly one each round: 1, 2, 3 for the bad answers and 4 for the
        // good one. So a failure is neither tried again within one ask nor remembered for the
        // next.
        EXPECT_EQ(server.renditionRequests().size(), ++asked);
    }
    answers = int(Answer::Picture);
    EXPECT_TRUE(ask(image, 300).first) << "the next request asks again";
    EXPECT_EQ(server.renditionRequests().size(), ++asked);
}

TEST_F(LibraryRenditionsTest, FilesAndImagesPutIntoTheCacheAndDroppingIt)
{
    const std::string mine = root / "mine.jpg";
    // The content is plain text on purpose: putting a file into the cache does not decode it.
    writeFile(mine, "a picture the caller keeps");
    const std::string id = image->elementId();
    // A reference maps the caller's own path, while a copy puts the bytes into the element's
    // folder under the size and the file's extension, here "96.jpg". The difference decides what
    // the removal at the end may delete.
    ASSERT_TRUE(library->setRenditionCache(id, mine, 64, false, VoruzaLibraryRenditionCopy::Reference, nullptr));
    ASSERT_TRUE(library->setRenditionCache(id, mine, 96, false, VoruzaLibraryRenditionCopy::Copy, nullptr));
    EXPECT_EQ(library->getRenditionPathFromCache(id, 64, false, nullptr), mine);
    EXPECT_EQ(library->getRenditionPathFromCache(id, 96, false, nullptr), owned("96.jpg"));
    EXPECT_EQ(readFile(owned("96.jpg")), "a picture the caller keeps");
    ns::ErrorPtr unknown;
    EXPECT_FALSE(library->getRenditionPathFromCache("no such element", 64, false, &unknown));
    EXPECT_EQ(unknown ? unknown->code() : 0, VoruzaLibraryErrorBadArgument) << "an unknown element says why";
    auto picture = cg::Image::create(300, 150, cg::PixelFormat::RGBA8Premultiplied);
    // No size is passed here. It comes from the picture's longest side, so 300 by 150 is filed
    // under 300 and written as "300.png".
    ASSERT_TRUE(library->setRenditionCache(id, &picture, false, nullptr));
    EXPECT_EQ(library->getRenditionPathFromCache(id, 300, false, nullptr), owned("300.png"));
    const auto read = cg::decodeImageFile(owned("300.png"));
    EXPECT_EQ(read.width(), 300);
    EXPECT_EQ(read.height(), 150);

    ns::ErrorPtr error;
    // Three refusals: a source file that does not exist, a size of 0 without the full size flag,
    // and an element the library does not have.
    EXPECT_FALSE(
        library->setRenditionCache(id, root / "none.png", 64, false, VoruzaLibraryRenditionCopy::Copy, &error));
    EXPECT_EQ(code(error), VoruzaLibraryErrorBadArgument);
    EXPECT_FALSE(library->setRenditionCache(id, mine, 0, false, VoruzaLibraryRenditionCopy::Copy, &error));
    EXPECT_FALSE(library->setRenditionCache("unknown", mine, 64, false, VoruzaLibraryRenditionCopy::Copy, &error));

    ASSERT_TRUE(library->removeRenditionCacheForElement(id));
    EXPECT_TRUE(std::filesystem::exists(mine)) << "the caller's file stays";
    EXPECT_FALSE(std::filesystem::exists(owned("96.jpg")));
    EXPECT_FALSE(std::filesystem::exists(owned("300.png")));
    EXPECT_TRUE(library->getElementRenditions(id).empty());
}

TEST_F(LibraryRenditionsTest, PlistPathsOutsideTheElementsFolderAreDroppedAndNeverDeleted)
{
    const std::string id = image->elementId();
    const std::string outside = root / "outside.png";
    writeFile(outside, "not the library's");
    // The first path climbs out directly. The second starts in the element's folder and then
    // climbs out, so a check of the prefix alone would let it pass. The third lies in a subfolder,
    // and the last entry has an element id that is itself a path. Only "4" is a plain file
    // directly in the element's folder.
    VoruzaLibraryComposite::RenditionMap hostile{
        {id,
         {{"1", "../../outside.png"}, {"2", id + "/../../outside.png"}, {"3", id + "/a/b.png"}, {"4", id + "/ok.png"}}},
        {"../up", {{"5", "../up/x.png"}}},
    };
    auto bytes = VoruzaLibraryComposite::archiveLibraryPlist(hostile);
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(ns::FileManager::defaultManager()->writeData(
        *bytes, ns::path::appendingComponent(library->renditionsPath(), "library.plist"), true, nullptr));
    // The plist was written behind the back of the open library, so the libraries are loaded again
    // and the same one is picked out by its id.
    auto reopened = manager->refreshLibraries();
    std::shared_ptr<VoruzaLibraryComposite> again;
    for (const auto& l : reopened)
        if (l->libraryId() == library->libraryId())
            again = l;
    ASSERT_TRUE(again);
    const auto map = again->renditions();
    ASSERT_EQ(map.size(), 1u);
    // The entry survives although no "ok.png" was ever written: the paths are judged by their
    // form, not by whether the file exists.
    EXPECT_EQ(map.at(id), (std::map<std::string, std::string>{{"4", id + "/ok.png"}}));
    // Removal works from the entries that passed the filter, so the file outside is not reached.
    ASSERT_TRUE(again->removeRenditionCacheForElement(id));
    EXPECT_TRUE(std::filesystem::exists(outside));
}

} // namespace
