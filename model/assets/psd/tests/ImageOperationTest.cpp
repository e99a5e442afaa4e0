/*
 * Exercises both directions of the image service exchange. Going out, an operation filled with
 * inputs, options and output dispositions becomes a request whose body is plain JSON, or a
 * multipart file once an input is a local file. Coming back, a test writes an answer to disk,
 * pairs it with a response that supplies status and headers, and parses both against a request
 * whose dispositions say where images go. The helpers at the top build the pieces for both
 * directions, and the files live in temporary folders.
 */
#include "model/assets/psd/imageservice/VoruzaImageOperation.h"
#include "model/assets/psd/imageservice/VoruzaImageRenderOperation.h"
#include "model/assets/psd/imageservice/VoruzaImageServiceBodyStreamFactory.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/files/Stream.h"

#include "PSDTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace psdtest;

namespace {

// An input with a path and no href is an upload: its bytes become a part of the multipart body and
// the JSON points to that part with a cid href.
std::shared_ptr<VoruzaStorageResourceItem> localFile(const std::string& path, const std::string& type)
{
    auto item = VoruzaStorageResourceItem::create();
    item->setPath(path);
    item->setType(type);
    return item;
}

std::shared_ptr<VoruzaStorageResourceItem> stored(const std::string& href)
{
    return VoruzaStorageResourceItem::resourceFromHref(href);
}

// Reads up to 4096 bytes at a time until read returns zero or less. A read error therefore ends
// the loop just as the end of the stream does, and comparing the returned bytes is what shows a
// short read.
std::string readStream(ns::InputStream& stream)
{
    stream.open();
    std::string out;
    std::uint8_t buffer[4096];
    for (long n; (n = stream.read(buffer, sizeof buffer)) > 0;)
        out.append(reinterpret_cast<char*>(buffer), std::size_t(n));
    stream.close();
    return out;
}

std::shared_ptr<VoruzaNetworkHTTPResponse> answerWithType(const std::string& contentType)
{
    auto response = VoruzaNetworkHTTPResponse::create();
    response->setStatusCode(200);
    response->setHeaders(ns::Dictionary::create({{"content-type", contentType}}));
    return response;
}

// A multipart answer: the document, then (content id, type, body) parts; `headers` replaces a part's header text.
struct Part {
    // Header text without its closing CRLF; multipart adds the blank line before the body. As free
    // text it lets a case repeat a header or leave one out.
    std::string headers;
    std::string body;
};
std::string multipart(const std::string& boundary, const std::string& document, const std::vector<Part>& parts)
{
    std::string text =
        "preamble\r\n--" + boundary + "\r\nContent-ID: <doc>\r\nContent-Type: application/json\r\n\r\n" + document;
    // The CRLF in front of a delimiter belongs to the delimiter, so a part's body has to come back
    // without those two bytes.
    for (const Part& part : parts)
        text += "\r\n--" + boundary + "\r\n" + part.headers + "\r\n\r\n" + part.body;
    return text + "\r\n--" + boundary + "--\r\n";
}

// The id stands in angle brackets here, while the document names the same part without them:
// imagePart("one") answers an href of cid:one.
std::string imagePart(const std::string& cid, const std::string& type = "image/png")
{
    return "Content-ID: <" + cid + ">\r\nContent-Type: " + type;
}

} // namespace

// A document with two files goes out as three parts that python's email parser reads back: the JSON at content
// id 0, the files at 2 and 3, byte for byte, with a length that is the body file's size.
TEST(PSDImageOperation, AMultipartRequestReadsBackInPython)
{
    TempDir dir;
    std::string first = dir.write("a.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(70000, 'a'));
    // Five NUL bytes and a line that starts like a delimiter: a writer that stopped at NUL or a
    // reader that split on that line would change what python gets back.
    std::string second = dir.write("b.bin", std::string(5, '\0') + "\r\n--tricky\r\n");
    VoruzaImageOperation operation;
    operation.inputs["image"] = localFile(first, "image/png");
    // One list mixes three kinds of item. The local file becomes a part, the stored one stays an
    // href and the blank one is left out, which is why the script counts 2 entries for mask.
    operation.inputs["mask"] = VoruzaImageOperation::Resources{
        localFile(second, "application/octet-stream"), stored("/files/kept.psd"), VoruzaStorageResourceItem::create()};
    operation.options = ns::Dictionary::create({{"scale", 2}});
    auto output = VoruzaImageOutputParameters::create();
    output->disposition = 1;
    output->mediaRange = "image/png";
    operation.outputDispositions["image"] = output;
    std::shared_ptr<VoruzaImageServiceBodyStreamFactory> factory;
    ns::ErrorPtr error;
    // Writes the multipart body to the given file and hands back, through the pointer, the factory
    // that opens streams over it.
    auto request = operation.createImageServiceRequestWithURLString(
        "render", *ns::URL::URLWithString("http://127.0.0.1:9/api/"), &factory, dir / "body", 300, &error);
    ASSERT_TRUE(request) << error->description();
    ASSERT_TRUE(factory);
    EXPECT_EQ(request->url().absoluteString(), "http://127.0.0.1:9/api/render");
    EXPECT_EQ(request->HTTPMethod(), "POST");
    EXPECT_EQ(request->timeoutInterval(), 300);
    std::string type = request->valueForHTTPHeaderField("content-type").value_or("");
    // rfind from position 0 matches at the very start or not at all, so this is a prefix test.
    ASSERT_EQ(type.rfind("multipart/related; boundary=Boundary_", 0), 0u) << type;
    EXPECT_EQ(request->valueForHTTPHeaderField("content-length"), std::to_string(factory->getContentLength()));
    EXPECT_EQ(std::int64_t(std::filesystem::file_size(dir / "body")), factory->getContentLength());
    // Every stream reads the whole body from its first byte.
    std::string once = readStream(*factory->createNewBodyStream());
    EXPECT_EQ(readStream(*factory->createNewBodyStream()), once);
    EXPECT_EQ(once, readFile(dir / "body"));

    // The body file has no top-level header, so the script puts the request's content type in
    // front of it to give the email parser the boundary. The arguments are the body file, that
    // content type and the two uploaded files, in this order.
    std::string out = python(dir, R"PY(
import email, email.policy, json, sys
body = open(sys.argv[1], 'rb').read()
msg = email.message_from_bytes(b'Content-Type: ' + sys.argv[2].encode() + b'\r\n\r\n' + body, policy=email.policy.HTTP)
parts = list(msg.iter_parts())
print(len(parts))
ids = [p['Content-ID'].strip('<>') for p in parts]
print([i.split('@')[0].rsplit('-', 1)[-1][-1] for i in ids], len(set(i.split('@')[1] for i in ids)))
doc = json.loads(parts[0].get_payload(decode=True))
print(sorted(doc), doc['options'], doc['outputs'])
print(doc['inputs']['image']['href'] == 'cid:' + ids[1], doc['inputs']['mask'][0]['href'] == 'cid:' + ids[2],
      doc['inputs']['mask'][1], len(doc['inputs']['mask']))
print(parts[1].get_payload(decode=True) == open(sys.argv[3], 'rb').read(),
      parts[2].get_payload(decode=True) == open(sys.argv[4], 'rb').read(), parts[2]['Content-Type'])
)PY",
                             "'" + dir / "body" + "' '" + type + "' '" + first + "' '" + second + "'");
    // The script keeps the last character before the at sign of each id. The 1 after the list says
    // that all three ids share one right-hand side.
    EXPECT_EQ(out,
              "3\n['0', '2', '3'] 1\n['inputs', 'options', 'outputs'] {'scale': 2} {'image': {'accept': 'image/png'}}\n"
              "True True {'href': '/files/kept.psd'} 2\nTrue True application/octet-stream\n");
}

TEST(PSDImageOperation, BodiesWithoutFilesAndStorageOnlyInputs)
{
    TempDir dir;
    ns::ErrorPtr error;
    auto factory = VoruzaImageServiceBodyStreamFactory::bodyStreamFactoryWithJSONData("{\"a\":1}", "X0@d", {}, "B",
                                                                                      dir / "body", &error);
    ASSERT_TRUE(factory);
    EXPECT_EQ(readFile(dir / "body"), "--B\r\nContent-ID: <X0@d>\r\nContent-Type: application/vnd.voruza.image-"
                                      "operation+json\r\n\r\n{\"a\":1}\r\n--B--\r\n");
    EXPECT_EQ(factory->getContentLength(), std::int64_t(readFile(dir / "body").size()));

    VoruzaImageOperation operation;
    operation.inputs["image"] = std::string("/files/a.psd");
    operation.inputs["other"] = stored("/files/b.psd");
    auto kept = VoruzaImageOutputParameters::create();
    kept->disposition = 1;
    kept->overwrite = true;
    operation.outputDispositions["kept"] = kept;
    // Disposition 1 with nothing else set leaves nothing to tell the service, so this output does
    // not appear in the JSON below, whereas overwrite turns kept into an If-Match entry.
    auto dropped = VoruzaImageOutputParameters::create();
    dropped->disposition = 1;
    operation.outputDispositions["dropped"] = dropped;
    auto location = VoruzaImageOutputParameters::create();
    location->location = "/files/out.png";
    operation.outputDispositions["stored"] = location;
    // Stays null when no input is a local file: the JSON travels as the request's own body and the
    // body path is not used.
    std::shared_ptr<VoruzaImageServiceBodyStreamFactory> none;
    auto request = operation.createImageServiceRequestWithURLString(
        "introspect", *ns::URL::URLWithString("https://images.example/"), &none, dir / "unused", 300, &error);
    ASSERT_TRUE(request);
    EXPECT_FALSE(none);
    EXPECT_FALSE(std::filesystem::exists(dir / "unused"));
    EXPECT_EQ(request->valueForHTTPHeaderField("content-type"), "application/vnd.voruza.image-operation+json");
    EXPECT_EQ(
        request->HTTPBody()->toString(),
        R"({"inputs":{"image":{"href":"/files/a.psd"},"other":{"href":"/files/b.psd"}},)"
        R"("outputs":{"kept":{"If-Match":"!"},"stored":{"disposition":"location","location":"/files/out.png"}}})");

    // An upload file that cannot be read fails the request before anything is written.
    VoruzaImageOperation missing;
    missing.inputs["image"] = localFile(dir / "gone.png", "image/png");
    // Cleared so that the error asserted below can come from this call alone.
    error = nullptr;
    EXPECT_FALSE(missing.createImageServiceRequestWithURLString("x", *ns::URL::URLWithString("https://images.example/"),
                                                                &none, dir / "body2", 300, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ENOENT);
    EXPECT_FALSE(std::filesystem::exists(dir / "body2"));
}

// Answers and what they leave behind.
TEST(PSDImageOperation, AnswersAndTheFilesTheyWrite)
{
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";
    const std::string doc = R"({"outputs": {"image": [{"href": "cid:one"}, {"href": "cid:two"}]}})";
    struct Case {
        const char* name;
        std::string contentType;
        std::string body;
        bool folder; // the output path is a folder
        // Empty when the answer must be accepted; otherwise text to be found in the error's
        // details.
        std::string failure;
        // The complete list expected on disk, in sorted order. Refused answers list nothing, since
        // they may leave no file behind.
        std::vector<std::pair<std::string, std::string>> files; // relative to the test folder
    };
    const std::string B = "Boundary_x";
    const std::string type = "multipart/related; boundary=" + B;
    // In a folder the file name is the content id plus an extension that follows the part's type,
    // so id two sent as image/jpeg lands in out/two.jpg. With a plain path the later part replaces
    // the earlier. An id the document did not announce is skipped, and an announced image that
    // does not arrive is no error. Ids that climb out of the folder, start at the root or hold a
    // NUL are refused even though the document announces them; the JSON escape and the three byte
    // string spell the same id.
    const Case cases[] = {
        {"only the document", type, multipart(B, R"({"outputs": {}})", {}), true, "", {}},
        {"unexpected id skipped",
         type,
         multipart(B, doc, {{imagePart("zzz"), "skip"}, {imagePart("one"), png}}),
         true,
         "",
         {{"out/one.png", png}}},
        {"a folder path",
         type,
         multipart(B, doc, {{imagePart("one"), png}, {imagePart("two", "image/jpeg"), "jpg"}}),
         true,
         "",
         {{"out/one.png", png}, {"out/two.jpg", "jpg"}}},
        {"a plain file: the last wins",
         type,
         multipart(B, doc, {{imagePart("one"), png}, {imagePart("two"), "last"}}),
         false,
         "",
         {{"out", "last"}}},
        {"Content-ID twice",
         type,
         multipart(B, doc, {{"Content-ID: <one>\r\nContent-ID: <two>\r\nContent-Type: image/png", png}}),
         true,
         "Cannot find content id header",
         {}},
        {"no content type in a part",
         type,
         multipart(B, doc, {{"Content-ID: <one>", png}}),
         true,
         "Cannot find content type header",
         {}},
        {"a quoted boundary",
         "multipart/related; boundary=\"" + B + "\"; type=\"application/json\"",
         multipart(B, doc, {{imagePart("one"), png}}),
         true,
         "",
         {{"out/one.png", png}}},
        {"an unsupported type into a folder",
         type,
         multipart(B, doc, {{imagePart("one", "text/html"), "x"}}),
         true,
         "Unsupported content type header",
         {}},
        {"../x",
         type,
         multipart(B, R"({"outputs": {"image": [{"href": "cid:../x"}]}})", {{imagePart("../x"), png}}),
         true,
         "Multipart parsing error",
         {}},
        {"/x",
         type,
         multipart(B, R"({"outputs": {"image": [{"href": "cid:/x"}]}})", {{imagePart("/x"), png}}),
         true,
         "Multipart parsing error",
         {}},
        {"NUL",
         type,
         multipart(B, R"({"outputs": {"image": [{"href": "cid:a\u0000b"}]}})",
                   {{imagePart(std::string("a\0b", 3)), png}}),
         true,
         "Multipart parsing error",
         {}},
        {"70 KiB of headers",
         type,
         multipart(B, doc, {{imagePart("one") + "\r\nX-Pad: " + std::string(70 * 1024, 'p'), png}}),
         true,
         "Multipart parsing error",
         {}},
        {"no content type", "", multipart(B, doc, {}), true, "Content type header not specified", {}},
        {"two boundaries", type + "; boundary=other", multipart(B, doc, {}), true, "Invalid content type string", {}},
        {"no opening delimiter", type, "nothing here", true, "Multipart parsing error", {}},
        {"a part never ends", type, "--" + B + "\r\nContent-ID: <doc>\r\n\r\n{}", true, "Multipart parsing error", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test folder sits inside another, so that a file written one level too high lands
        // where the last check of the loop looks, beyond the reach of the directory walk.
        TempDir parent;
        TempDir dir(parent.path());
        // Whether out exists as a folder decides how the output path is used. Left uncreated, it
        // becomes the name of a single file.
        if (c.folder)
            std::filesystem::create_directory(dir / "out");
        std::string answer = dir.write("answer", c.body);
        VoruzaImageOperation request;
        auto output = VoruzaImageOutputParameters::create();
        output->disposition = 1;
        output->path = dir / "out";
        request.outputDispositions["image"] = output;
        auto response = answerWithType(c.contentType);
        // Swaps in an empty dictionary so that the header is absent rather than present with an
        // empty value.
        if (c.contentType.empty())
            response->setHeaders(ns::Dictionary::create());
        ns::ErrorPtr error;
        // The answer names images by id alone, so the original request is needed too: the path
        // comes from its disposition under the same key, image.
        auto result = VoruzaImageOperation::imageOperationWithImageServiceResponseFile(answer, request, "render",
                                                                                       response, &error);
        if (c.failure.empty()) {
            ASSERT_TRUE(result) << error->description();
        } else {
            ASSERT_FALSE(result);
            ASSERT_TRUE(error);
            // The refusals share one domain and code, so the details text is what tells one row
            // from another.
            EXPECT_EQ(error->domain(), VoruzaAssetErrorDomain);
            EXPECT_EQ(error->code(), 2);
            EXPECT_NE(detailsOf(error).find(c.failure), std::string::npos) << detailsOf(error);
        }
        std::vector<std::pair<std::string, std::string>> written;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
            std::string name = entry.path().string().substr(dir.path().size() + 1);
            if (entry.is_regular_file() && name != "answer")
                written.emplace_back(name, readFile(entry.path().string()));
        }
        // Directory iteration has no fixed order, so the names are sorted before the comparison
        // with the expected list.
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, c.files);
        EXPECT_FALSE(std::filesystem::exists(parent / "x"));
    }
}

TEST(PSDImageOperation, DocumentsAndFixups)
{
    TempDir dir;
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "px";
    std::string answer = dir.write("answer", multipart("B", R"({"options": {"o": 1}, "response": {"r": true},
            "inputs": {"image": {"href": "/files/in.psd"}},
            "outputs": {"image": {"href": "cid:one"}, "kept": {"href": "/files/stays.png"}, "at": {"location": "/files/l.png"}}})",
                                                       {{imagePart("one"), png}}));
    VoruzaImageOperation request;
    auto output = VoruzaImageOutputParameters::create();
    output->path = dir / "one.png";
    request.outputDispositions["image"] = output;
    ns::ErrorPtr error;
    auto result = VoruzaImageOperation::imageOperationWithImageServiceResponseFile(
        answer, request, "op", answerWithType("multipart/related; boundary=B"), &error);
    ASSERT_TRUE(result) << error->description();
    EXPECT_EQ(result->options->objectForKey("o"), ns::Value(1));
    EXPECT_EQ(result->results->objectForKey("r"), ns::Value(true));
    // The cid href has given way to the local path and to the type from the part's header. An
    // output written as one object, not an array, is held as a single resource, which is why
    // std::get on that alternative does not throw.
    auto image = std::get<VoruzaImageOperation::ResourcePtr>(result->outputs.at("image"));
    EXPECT_EQ(image->path(), dir / "one.png");
    EXPECT_EQ(image->type(), "image/png");
    EXPECT_EQ(std::get<VoruzaImageOperation::ResourcePtr>(result->outputs.at("kept"))->href(), "/files/stays.png");
    // A location in the answer is read back as the resource's href.
    EXPECT_EQ(std::get<VoruzaImageOperation::ResourcePtr>(result->outputs.at("at"))->href(), "/files/l.png");
    EXPECT_EQ(std::get<VoruzaImageOperation::ResourcePtr>(result->inputs.at("image"))->href(), "/files/in.psd");

    // A JSON answer reads whole; a cid output without a path is the URL-domain error.
    std::string json = dir.write("json", R"({"outputs": {"image": {"href": "/files/x.png"}}})");
    EXPECT_TRUE(VoruzaImageOperation::imageOperationWithImageServiceResponseFile(
        json, request, "op", answerWithType("Application/Vnd.Voruza.Image-Operation+JSON"), &error));
    // Request and answer are otherwise those that succeeded above, so the removed path alone
    // accounts for the error.
    request.outputDispositions["image"]->path.reset();
    EXPECT_FALSE(VoruzaImageOperation::imageOperationWithImageServiceResponseFile(
        answer, request, "op", answerWithType("multipart/related; boundary=B"), &error));
    EXPECT_EQ(error->domain(), "NSURLErrorDomain");
    EXPECT_EQ(error->code(), 0);
    EXPECT_EQ(error->localizedDescription(), "No local file path provided to output result images to");
}

// Render answers pair the n-th "cid:" with the n-th layerID.
TEST(PSDImageOperation, RenderPairsImagesWithLayers)
{
    const std::string png7 = std::string("\x89PNG\r\n\x1a\n", 8) + "seven";
    const std::string png9 = std::string("\x89PNG\r\n\x1a\n", 8) + "nine";
    // Both images go out in the order a, b while the caller varies the document. Output files are
    // keyed by the layer id as text, so an image paired with layer 7 goes to p7.
    auto run = [&](const TempDir& dir, const std::string& document, ns::ErrorPtr* error) {
        std::string answer =
            dir.write("answer", multipart("B", document, {{imagePart("a"), png7}, {imagePart("b"), png9}}));
        VoruzaImageOperation request;
        auto output = VoruzaImageOutputParameters::create();
        output->disposition = 1;
        output->paths = ns::Dictionary::create({{"7", dir / "p7"}, {"9", dir / "p9"}});
        request.outputDispositions["image"] = output;
        return VoruzaImageRenderOperation::imageOperationWithImageServiceResponseFile(
            answer, request, "render", answerWithType("multipart/related; boundary=B"), error);
    };
    TempDir dir;
    ns::ErrorPtr error;
    // The first cid, a, meets the first layerID, 7, and b meets 9, so png7 has to land in p7 and
    // png9 in p9.
    auto result = run(dir,
                      R"({"outputs":{"image":[{"href":"cid:a"},{"href":"cid:b"}]},)"
                      R"("response":{"layers":[{"layerID":7,"x":1},{"layerID":9,"x":2}]}})",
                      &error);
    ASSERT_TRUE(result) << error->description();
    EXPECT_EQ(result->layerDict, (std::map<std::string, std::string>{{"a", "7"}, {"b", "9"}}));
    EXPECT_EQ(readFile(dir / "p7"), png7);
    EXPECT_EQ(readFile(dir / "p9"), png9);

    struct Case {
        const char* name;
        const char* document;
        const char* failure;
    };
    // The first row differs from the accepted document by a space after each layerID colon, and
    // its error names the images and the layers left unpaired. The second gives no layer id at
    // all, and the third sets two cids against one layerID.
    const Case refused[] = {
        {"a spaced document",
         R"({"outputs":{"image":[{"href":"cid:a"},{"href":"cid:b"}]},)"
         R"("response":{"layers":[{"layerID": 7,"x":1},{"layerID": 9,"x":2}]}})",
         "no layer for the returned images a, b; no image for the layers 7, 9"},
        {"no layer ids", R"({"outputs":{"image":[{"href":"cid:a"},{"href":"cid:b"}]}})",
         "no layer for the returned images a, b"},
        {"counts differ", R"({"outputs":{"image":[{"href":"cid:a"},{"href":"cid:b"}]},"response":{"layerID":7,"x":1}})",
         "layer id count does not match cid count in header"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        TempDir other;
        ns::ErrorPtr failure;
        EXPECT_FALSE(run(other, c.document, &failure));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->code(), 2);
        EXPECT_NE(detailsOf(failure).find(c.failure), std::string::npos) << detailsOf(failure);
        // A refused answer must not leave even the first layer's file behind.
        EXPECT_FALSE(std::filesystem::exists(other / "p7"));
    }
}
