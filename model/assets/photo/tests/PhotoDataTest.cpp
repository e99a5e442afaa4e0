/*
 * Moves picture data both ways between the client and the test server: masters and renditions go
 * up from files, downloads land in memory or in a file, and one request has the server generate
 * renditions. Each test starts from a photo the server knows, whose links decide the addresses
 * used, and then compares the request's path and headers, the bytes and the files left on disk.
 * Canned answers and transfer limits stay in force until they are reset, so the steps within a
 * test depend on their order.
 */
#include "PhotoTransfersSupport.h"

#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "platform/net/URLError.h"
#include "platform/net/URLSession.h"

#include <fstream>
#include <random>

using namespace phototest;
using Asset = VoruzaPhotoAsset;
using Session = VoruzaPhotoSession;
using Generation = VoruzaPhotoRenditionGeneration;
using voruza::testing::PhotoAnswer;

using PhotoData = PhotoTransferTest;

namespace {

// A figure of this process from /proc/self/status, in kB.
long statusKB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    // A line looks like "VmRSS:    1234 kB". The match includes the colon so that a longer field
    // name cannot pass for a shorter one, and substr skips name and colon, 6 characters for VmRSS.
    // stol then passes over the blanks and stops before "kB".
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    // Reached when no line carries the field or when the file could not be opened.
    return -1;
}

// Hashes in a separate Python process, so reading the file whole there does not add to this
// process's memory. With 2>&1 a Python error comes back as text in place of the digest and shows
// up in the failed comparison.
std::string sha256Of(const std::string& path)
{
    return ns::testing::run(ns::testing::python3() + " -c " +
                            ns::testing::shellQuoted("import hashlib,sys; print(hashlib.sha256(open(sys.argv[1],'rb')."
                                                     "read()).hexdigest())") +
                            " " + ns::testing::shellQuoted(path) + " 2>&1");
}

} // namespace

// A 64 MB master goes up as a stream: the server's copy matches and the process never holds the file.
TEST_F(PhotoData, AMasterUploadStreamsFromTheFile)
{
    auto asset = serverPhoto("p1");
    const std::string file = dir + "/big.jpg";
    constexpr std::size_t kSize = 64u << 20;
    {
        // The inner scope closes the file and frees the 1 MB chunk before memory is measured.
        std::ofstream out(file, std::ios::binary);
        // The fixed seed produces the same bytes on every run.
        std::mt19937 random(7);
        std::vector<char> chunk(1u << 20);
        // 64 rounds of 1 MB, so the test itself does not hold the whole file either.
        for (std::size_t written = 0; written < kSize; written += chunk.size()) {
            for (char& c : chunk)
                c = char(random());
            out.write(chunk.data(), std::streamsize(chunk.size()));
        }
    }
    // The peak starts again from here.
    std::ofstream("/proc/self/clear_refs") << "5";
    // VmRSS is the resident size at this moment, VmHWM the highest it has reached since the reset
    // just above. Their difference is the growth during the upload.
    const long before = statusKB("VmRSS");
    ns::ErrorPtr error;
    auto uploaded = blockingOffMain(
        [&] { return session()->uploadMasterDataForAsset(asset, file, Generation::Automatic, 0, &error); });
    // Read right after the upload, so that the hashing and the checks below cannot raise the
    // figure.
    const long peak = statusKB("VmHWM");
    ASSERT_FALSE(error) << error->description();
    EXPECT_EQ(uploaded, asset);
    auto put = server.lastRequest(revisionPath("p1") + "/master");
    ASSERT_TRUE(put);
    EXPECT_EQ(put->method, "PUT");
    EXPECT_EQ(sha256Of(put->storedBody), sha256Of(file));
    // 64 MB are 65536 kB, so growth must stay under 32768 kB. An upload that loaded the file whole
    // would go well past that.
    EXPECT_LT(peak - before, long(kSize / 1024 / 2)) << "peak " << peak << " kB from " << before << " kB";
    EXPECT_EQ(put->header("x-generate-renditions"), "all") << "an image";
    EXPECT_EQ(put->header("x-read-meta"), "xmp,caption,location");
    EXPECT_EQ(put->header("content-type"), "image/jpeg");
    // The server's copy is another 64 MB on disk, removed once the hashes have been compared.
    std::filesystem::remove(put->storedBody);
}

// What a master upload and a rendition upload say of themselves.
TEST_F(PhotoData, UploadHeaders)
{
    auto image = serverPhoto("p1");
    // It has the same GUID and link as the image, so both upload to the same address and the
    // headers differ by the asset's name and the generation asked.
    auto other = Asset::initWithName(std::string("notes.txt"), std::string("p1"), catalog);
    other->setHref(image->href());
    const std::string file = dir + "/small.jpg";
    std::ofstream(file, std::ios::binary) << "twelve bytes";
    struct Case {
        Asset::Ptr asset;
        Generation generation;
        std::optional<std::string> generate, readMeta, contentType;
    };
    // None drops both x- headers even for an image. Automatic on a name that is no image still
    // asks for the metadata to be read, but not for renditions. Both cases send small.jpg, so the
    // missing type in the second follows the asset's name and not the file's.
    for (const Case& c :
         {Case{image, Generation::None, std::nullopt, std::nullopt, std::string("image/jpeg")},
          Case{other, Generation::Automatic, std::nullopt, std::string("xmp,caption,location"), std::nullopt}}) {
        ns::ErrorPtr error;
        EXPECT_TRUE(blockingOffMain(
            [&] { return session()->uploadMasterDataForAsset(c.asset, file, c.generation, 0, &error); }));
        const auto put = lastRequestOf(server);
        // The expected values are optionals: an empty one demands that the header be absent, not
        // merely blank.
        EXPECT_EQ(put.header("x-generate-renditions"), c.generate);
        EXPECT_EQ(put.header("x-read-meta"), c.readMeta);
        EXPECT_EQ(put.header("content-type"), c.contentType);
    }
    for (int status : {200, 202}) {
        // Both are HTTP successes, yet a master upload takes neither.
        server.setAnswer(revisionPath("p1") + "/master", PhotoAnswer::of(status));
        ns::ErrorPtr error;
        EXPECT_FALSE(blockingOffMain(
            [&] { return session()->uploadMasterDataForAsset(image, file, Generation::None, 0, &error); }));
        EXPECT_TRUE(error) << status;
    }
    server.clearAnswers();

    // Renditions: "144h" for the thumbnail, no type header for a type outside the table.
    for (auto [type, header] :
         {std::pair{6L, std::optional<std::string>("144h")}, std::pair{7L, std::optional<std::string>()}}) {
        auto rendition = VoruzaPhotoAssetRendition::initWithPath(ns::URL::fileURLWithPath(file),
                                                                 VoruzaPhotoAssetRenditionType(type));
        ns::ErrorPtr error;
        EXPECT_TRUE(blockingOffMain([&] { return session()->uploadRendition(rendition, image, 0, &error); }));
        ASSERT_FALSE(error) << error->description();
        const auto put = lastRequestOf(server);
        // The rendition was made from a file path and a type alone, so the GUID in the address is
        // one it supplied itself.
        EXPECT_EQ(put.path, revisionPath("p1") + "/renditions/" + *rendition->GUID());
        EXPECT_EQ(put.header("x-rendition-type"), header);
        EXPECT_EQ(put.header("content-type"), "image/jpeg");
        // "twelve bytes" is 12 characters long: 6, a space and 5.
        EXPECT_EQ(put.header("content-length"), "12");
        const auto stored = ns::Data::dataWithContentsOfFile(put.storedBody);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->toString(), "twelve bytes");
    }
}

// Downloads ask only a link's path; a download into a file leaves nothing at the path when it fails.
TEST_F(PhotoData, DownloadsAskTheLinksPathAndFailuresLeaveNoFile)
{
    auto asset = serverPhoto("p1", {12, 8, 1, 2, 3});
    // The master link becomes a full URL with a query, so that the target checked below can show
    // which parts of it are dropped.
    ASSERT_FALSE(asset->updateFromDictionary(
        ns::Dictionary::create(
            {{"links", ns::Value(ns::Dictionary::create(
                           {{"/rels/master",
                             ns::Value(ns::Dictionary::create(
                                 {{"href", ns::Value(server.url(revisionPath("p1") + "/master?sig=abc"))}}))}}))}}),
        catalog, nullptr));
    ns::ErrorPtr error;
    auto data = blockingOffMain([&] { return session()->downloadMasterDataForAsset(asset, 0, &error); });
    ASSERT_FALSE(error) << error->description();
    EXPECT_EQ(data->toString(), server.picturePNG(kTransferCatalog, "p1"));
    EXPECT_EQ(lastRequestOf(server).target(), revisionPath("p1") + "/master") << "the path only";

    // A folder of its own lets filesIn show everything a download leaves behind, including any
    // temporary file next to the target.
    const std::string folder = dir + "/downloads";
    std::filesystem::create_directory(folder);
    Outcome<Asset::Ptr> saved;
    EXPECT_TRUE(session()->downloadMasterDataForAsset(asset, folder + "/p1.png", 0, nullptr, saved.handler()));
    ASSERT_TRUE(saved.settle());
    EXPECT_EQ(saved.result, asset) << "the photo, not the path";
    EXPECT_EQ(ns::Data::dataWithContentsOfFile(folder + "/p1.png"), data);
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"p1.png"});

    // A refusal and a connection that drops half way: the path and the error, and no file at all.
    PhotoAnswer dropped = PhotoAnswer::of(200);
    // The status stays 200, so this failure comes while the body is arriving and not from the
    // status check. It is the case in which part of the data may already have been written.
    dropped.dropped = true;
    for (const PhotoAnswer& answer : {PhotoAnswer::of(404), dropped}) {
        server.setAnswer(revisionPath("p1") + "/master", answer);
        Outcome<Session::Text> failed;
        EXPECT_TRUE(session()->downloadSourceDataForAsset(asset, VoruzaPhotoAssetSourceType::Master,
                                                          folder + "/failed.png", 0, nullptr, failed.handler()));
        ASSERT_TRUE(failed.settle());
        EXPECT_TRUE(failed.error);
        // The path is handed back along with the error, so a result from this form is no sign that
        // the file exists.
        EXPECT_EQ(failed.result, folder + "/failed.png");
        // The earlier p1.png has to survive as well: a failed download touches nothing but its own
        // target.
        EXPECT_EQ(filesIn(folder), std::vector<std::string>{"p1.png"}) << "nothing at the path, nothing beside it";
    }
    server.clearAnswers();

    // A source type outside the two answers at once, so the blocking form returns.
    const std::size_t sent = server.requests().size();
    error = nullptr;
    EXPECT_FALSE(blockingOffMain(
        [&] { return session()->downloadSourceDataForAsset(asset, VoruzaPhotoAssetSourceType(3), 0, &error); }));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 0);
    EXPECT_EQ(detailsOf(error), "Unsupported source type.");
    EXPECT_EQ(server.requests().size(), sent);
}

// Data kept in memory is held to the bound of its kind: a rendition to a picture's, the master to any answer's.
TEST_F(PhotoData, ADownloadIntoMemoryIsHeldToTheBoundOfItsKind)
{
    auto asset = serverPhoto("p1", {64, 48, 1, 2, 3});
    auto thumbnail = asset->renditionNamed(VoruzaPhotoAssetRenditionImageThumbnail2x);
    ASSERT_TRUE(thumbnail);
    const auto bytes = std::int64_t(server.picturePNG(kTransferCatalog, "p1").size());
    auto service = session()->service();
    // The limits belong to the service and not to a single call, so the old ones are kept here and
    // put back at the end.
    const ns::URLSessionTransferLimits before = service->transferLimits();
    ns::URLSessionTransferLimits limits = before;
    // The two bounds sit on either side of the picture's size. For a picture of 1000 bytes, a
    // rendition may have 999 and is refused, while the master may have 1000 and just fits, so the
    // bound itself is still allowed.
    limits.maximumPictureLength = bytes - 1;
    limits.maximumInMemoryLength = bytes;
    service->setTransferLimits(limits);
    ns::ErrorPtr error;
    auto rendition = blockingOffMain([&] { return session()->downloadRendition(thumbnail, asset, 0, &error); });
    EXPECT_FALSE(rendition) << "one byte over a picture's bound";
    ASSERT_TRUE(error);
    // The size failure is wrapped: the outer error is the service's own, and the transfer's code
    // is found one level below.
    ASSERT_TRUE(error->underlyingError());
    EXPECT_EQ(error->underlyingError()->code(), ns::kURLErrorDataLengthExceedsMaximum);
    error = nullptr;
    auto master = blockingOffMain([&] { return session()->downloadMasterDataForAsset(asset, 0, &error); });
    EXPECT_FALSE(error) << error->description();
    ASSERT_TRUE(master) << "the master is held to any answer's bound";
    EXPECT_EQ(std::int64_t(master->length()), bytes);
    service->setTransferLimits(before);
}

// Generation asks for the types it names and reads the links of the answer.
TEST_F(PhotoData, GenerationReadsTheNewLinks)
{
    auto asset = serverPhoto("p1");
    ns::ErrorPtr error;
    EXPECT_EQ(
        blockingOffMain([&] {
            return session()->generateRenditionForAsset(asset, std::vector<std::string>{"2048", "1024"}, 0, &error);
        }),
        asset);
    ASSERT_FALSE(error) << error->description();
    const auto post = lastRequestOf(server);
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.path, revisionPath("p1") + "/renditions");
    // The names are joined with a comma and no space, in the order given.
    EXPECT_EQ(post.header("x-generate-renditions"), "2048,1024");
    EXPECT_FALSE(post.header("content-type"));
    std::vector<std::string> names;
    for (const auto& [name, rendition] : asset->renditions())
        names.push_back(name);
    // The order counts too: sorted by name, "1024" would come first.
    EXPECT_EQ(names, (std::vector<std::string>{"2048", "1024"}));

    // No links: nothing changes, no error. Not JSON: the reader's error and no photo.
    server.setAnswer(revisionPath("p1") + "/renditions", PhotoAnswer::of(202, PhotoAnswer::Body::Text, "{}"));
    EXPECT_EQ(blockingOffMain([&] { return session()->generateRenditionForAsset(asset, std::nullopt, 0, &error); }),
              asset);
    EXPECT_FALSE(error);
    // Without a list of types the header is left out altogether, and the request is still sent.
    EXPECT_FALSE(lastRequestOf(server).header("x-generate-renditions"));
    // These are the two renditions from the first generation; an answer without links does not
    // empty the list.
    EXPECT_EQ(asset->renditions().size(), 2u);
    server.setAnswer(revisionPath("p1") + "/renditions", PhotoAnswer::of(202, PhotoAnswer::Body::NonJSON));
    EXPECT_FALSE(blockingOffMain([&] { return session()->generateRenditionForAsset(asset, std::nullopt, 0, &error); }));
    ASSERT_TRUE(error);
    // An answer that cannot be read leaves the earlier renditions in place as well.
    EXPECT_EQ(asset->renditions().size(), 2u);

    // Made locally and never filled from an answer, this photo has no revision link, so there is
    // no address to post to.
    auto fresh = Asset::initWithName(std::nullopt, std::nullopt, catalog);
    EXPECT_FALSE(blockingOffMain([&] { return session()->generateRenditionForAsset(fresh, std::nullopt, 0, &error); }));
    EXPECT_EQ(detailsOf(error), "The latest revision href is not set.");
}
