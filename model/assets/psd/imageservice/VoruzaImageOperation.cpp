/*
 * Builds image-service requests and reads the answers. For a request, the operation is serialized
 * to JSON while local files are gathered in a content table; an empty table means a plain JSON
 * body, otherwise a multipart stream is built. For an answer, the content type selects plain JSON
 * or multipart. In a multipart answer the first part must be the JSON document, because its
 * outputs decide which content ids go to which files. The image parts are then written as they are
 * met, and at the end the "cid:" references in outputs are replaced by the written files.
 */
#include "model/assets/psd/imageservice/VoruzaImageOperation.h"

#include "model/network/VoruzaSearchInptStreamUtil.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/text/RegularExpression.h"
#include "platform/foundation/files/Stream.h"
#include "platform/foundation/urls/URLResolution.h"
#include "platform/foundation/objects/UUID.h"
#include "platform/net/URLError.h"

#include <algorithm>
#include <cctype>
#include <span>

namespace {

// Sent as the content type of a plain request and compared with a lowercased answer header, so it
// has to stay in lower case.
constexpr const char kOperationType[] = "application/vnd.voruza.image-operation+json";
constexpr std::size_t kSearchBuffer = 32768;

std::string lowercase(std::string text)
{
    // The unsigned char parameter matters: tolower has undefined behaviour for negative values,
    // which a plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Strips white space at both ends; text made of nothing but white space becomes empty.
std::string trimmed(std::string_view text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace((unsigned char)text[begin]))
        ++begin;
    while (end > begin && std::isspace((unsigned char)text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

bool startsWith(const std::optional<std::string>& text, std::string_view prefix)
{
    // A missing text never matches. Text shorter than the prefix compares as unequal, so "ci" is
    // not taken for "cid:" and needs no length check.
    return text && text->compare(0, prefix.size(), prefix) == 0;
}

// The span only points into the string. A temporary may be passed, as the callers do, because it
// lives until the end of the full expression that holds the call.
std::span<const std::uint8_t> bytes(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Memory that refuses to grow past its cap, so a part's headers cannot take the memory of the process.
class CappedMemoryStream : public ns::OutputStream {
public:
    explicit CappedMemoryStream(std::size_t cap) : cap_(cap) {}
    void open() override { setStatus(ns::StreamStatus::Open); }
    void close() override { setStatus(ns::StreamStatus::Closed); }
    // Takes a block whole or refuses it whole. With a cap of 65536 and 65000 bytes held, 536 more
    // fit, while 537 are refused, nothing is appended and the overflow is remembered.
    long write(const std::uint8_t* buffer, std::size_t length) override
    {
        if (bytes_.size() + length > cap_) {
            overflowed_ = true;
            return -1;
        }
        bytes_.append(reinterpret_cast<const char*>(buffer), length);
        return long(length);
    }
    const std::string& text() const { return bytes_; }
    // Lets the reader tell a refused write from input that ended, since the copy returns false for
    // both.
    bool overflowed() const { return overflowed_; }

private:
    std::size_t cap_;
    std::string bytes_;
    bool overflowed_ = false;
};

// The answer names where each part goes; a content id that is not one plain file name could leave that folder.
bool isPlainName(const std::string& contentId)
{
    // Both kinds of slash are refused, as are a zero byte, at which a C path would end, and ".."
    // anywhere. An id such as "7" passes; "../7", "a..b" and the empty id do not.
    return !contentId.empty() && contentId.find('/') == std::string::npos &&
           contentId.find('\\') == std::string::npos && contentId.find('\0') == std::string::npos &&
           contentId.find("..") == std::string::npos;
}

// Turns one JSON record into a resource. "href" wins over "location", and a record with neither,
// or none at all, gives an empty resource, so callers need no null check for a missing key.
VoruzaImageOperation::ResourcePtr resourceFromRecord(const ns::DictionaryPtr& record)
{
    if (record) {
        if (const std::string* href = record->objectForKey("href").string())
            return VoruzaStorageResourceItem::resourceFromHref(*href);
        if (const std::string* location = record->objectForKey("location").string())
            return VoruzaStorageResourceItem::resourceFromHref(*location);
    }
    return VoruzaStorageResourceItem::create();
}

} // namespace

const std::string& VoruzaImageOperation::contentIDDomain()
{
    // A function-local static, so the returned reference stays valid for the callers.
    static const std::string domain = "image-client.pelloc.local";
    return domain;
}

std::string VoruzaImageOperation::genRandString()
{
    // A new UUID for each call; it serves as the content id prefix and as part of the multipart
    // boundary.
    return ns::UUID::create().UUIDString();
}

// Fixes the error code and domain for faults in an answer, so that the readers supply just the
// details.
ns::ErrorPtr VoruzaImageOperation::answerError(const ResponsePtr& response, const std::string& opName,
                                               const std::string& details)
{
    return VoruzaStorageErrorUtils::ErrorFromResponse(response, opName, VoruzaAssetErrorUnexpectedResponse,
                                                      VoruzaAssetErrorDomain, details);
}

// --- The request ---

std::string VoruzaImageOperation::serializeToJSON(VoruzaImageContentTable* contentTable,
                                                  const std::string& withCIDPrefix) const
{
    // Filled in any case and handed over at the end if the caller asked for it.
    VoruzaImageContentTable table;
    int number = 2; // 0 is the document itself; 1 is never used
    // An href wins over a local path. With the prefix "P", the first local file becomes "cid:P2@"
    // and the domain, and its table entry holds the same id without "cid:". That pairing is what
    // ties the document to the uploaded parts, so both must come from one string. An item with
    // neither href nor path gives nothing.
    auto record = [&](const ResourcePtr& item) -> std::optional<ns::DictionaryPtr> {
        if (item && item->href())
            return ns::Dictionary::create({{"href", *item->href()}});
        if (item && item->path()) {
            std::string cid = withCIDPrefix + std::to_string(number++) + "@" + contentIDDomain();
            table.emplace_back(cid, item);
            return ns::Dictionary::create({{"href", "cid:" + cid}});
        }
        return std::nullopt;
    };
    // Items that give no record are left out, so the array can be shorter than the list.
    auto list = [&](const Resources& items) {
        auto array = ns::Array::create();
        for (const auto& item : items)
            if (auto r = record(item))
                array->addObject(*r);
        return array;
    };
    auto document = ns::Dictionary::create();
    if (options)
        document->setObject(options, "options");
    if (results)
        document->setObject(results, "response");
    // Components come before inputs, so they take the lower content id numbers. Inputs then follow
    // in the sorted order of their names.
    if (components)
        document->setObject(list(*components), "components");
    if (!inputs.empty()) {
        auto in = ns::Dictionary::create();
        for (const auto& [name, input] : inputs) {
            // Unlike in a list, a single input that gives no record still keeps its name, with an
            // empty object as its value.
            if (auto* item = std::get_if<ResourcePtr>(&input))
                in->setObject(record(*item).value_or(ns::Dictionary::create()), name);
            else if (auto* items = std::get_if<Resources>(&input))
                in->setObject(list(*items), name);
            else
                in->setObject(ns::Dictionary::create({{"href", std::get<std::string>(input)}}), name);
        }
        document->setObject(in, "inputs");
    }
    // An entry holds just the settings that were made. One left empty is dropped, and "outputs" is
    // absent when no entry remains, so an output with disposition 1 and nothing else set doesn't
    // appear in the document.
    auto out = ns::Dictionary::create();
    for (const auto& [name, parameters] : outputDispositions) {
        if (!parameters)
            continue;
        auto entry = ns::Dictionary::create();
        if (parameters->disposition == 0 || parameters->disposition == 2)
            entry->setObject("location", "disposition");
        if (parameters->location)
            entry->setObject(*parameters->location, "location");
        if (parameters->overwrite)
            entry->setObject("!", "If-Match");
        if (parameters->mediaRange)
            entry->setObject(*parameters->mediaRange, "accept");
        if (!entry->empty())
            out->setObject(entry, name);
    }
    if (!out->empty())
        document->setObject(out, "outputs");
    // Moved out last, after the sections that can add files have been written.
    if (contentTable)
        *contentTable = std::move(table);
    // A document that cannot be serialized becomes an empty JSON object.
    return ns::JSONSerialization::dataWithJSONObject(ns::Value(document)).value_or("{}");
}

std::optional<ns::URLRequest> VoruzaImageOperation::createImageServiceRequestWithURLString(
    const std::string& urlString, const ns::URL& relativeToURL,
    std::shared_ptr<VoruzaImageServiceBodyStreamFactory>* withBodyStreamFactory, const std::string& withBodyStreamFile,
    double withTimeoutInterval, ns::ErrorPtr* withError)
{
    // The URL is settled first, so a bad one fails before a body file is written.
    auto url = ns::URLWithStringRelativeToURL(urlString, relativeToURL);
    if (!url) {
        if (withError)
            *withError = VoruzaStorageErrorUtils::ErrorWithCode(VoruzaAssetErrorInvalidLocation, VoruzaAssetErrorDomain,
                                                                "Invalid operation URL " + urlString);
        return std::nullopt;
    }
    ns::URLRequest request(*url);
    request.setHTTPMethod("POST");
    request.setTimeoutInterval(withTimeoutInterval);
    // One prefix serves the whole request. The document takes number 0 and files start at 2, so
    // the ids differ within a request, and the random part keeps them apart between requests.
    std::string prefix = genRandString();
    std::string documentCID = prefix + "0@" + contentIDDomain();
    VoruzaImageContentTable table;
    std::string json = serializeToJSON(&table, prefix);
    // No local file was met, so the JSON alone is the body. The caller's factory pointer is left
    // as it was, which is how it can tell the two cases apart.
    if (table.empty()) {
        request.setValue(kOperationType, "content-type");
        request.setHTTPBody(ns::Data::fromString(json));
        return request;
    }
    // A second UUID, so that the boundary is most unlikely to occur inside an uploaded file.
    std::string boundary = "Boundary_" + genRandString();
    auto factory = VoruzaImageServiceBodyStreamFactory::bodyStreamFactoryWithJSONData(
        json, documentCID, table, boundary, withBodyStreamFile, withError);
    if (!factory)
        return std::nullopt;
    request.setValue("multipart/related; boundary=" + boundary, "content-type");
    // The body goes out as a stream, so its length is stated from the factory.
    request.setValue(std::to_string(factory->getContentLength()), "content-length");
    request.setHTTPBodyStream(factory->createNewBodyStream());
    // The caller may pass null when it doesn't need the factory.
    if (withBodyStreamFactory)
        *withBodyStreamFactory = factory;
    return request;
}

// --- The answer ---

std::optional<std::string> VoruzaImageOperation::boundaryOfContentType(const std::string& contentType)
{
    std::optional<std::string> found;
    int count = 0;
    std::size_t at = contentType.find(';');
    while (at != std::string::npos) {
        std::size_t start = at + 1;
        while (start < contentType.size() && std::isspace((unsigned char)contentType[start]))
            ++start;
        std::size_t equals = contentType.find('=', start);
        if (equals == std::string::npos)
            break;
        // Parameter names are compared in lower case, so "Boundary=" counts too. The value keeps
        // its case, because it must match the body byte for byte.
        std::string name = lowercase(trimmed(std::string_view(contentType).substr(start, equals - start)));
        std::size_t valueStart = equals + 1;
        std::string value;
        std::size_t next;
        // A quoted value may hold a ";", so the next separator is sought only after the closing
        // quote. For boundary="a;b"; x=1 the value is a;b and the scan goes on at x. A quote that
        // is never closed makes the whole header invalid.
        if (valueStart < contentType.size() && contentType[valueStart] == '"') {
            std::size_t close = contentType.find('"', valueStart + 1);
            if (close == std::string::npos)
                return std::nullopt;
            value = contentType.substr(valueStart + 1, close - valueStart - 1);
            next = contentType.find(';', close);
        } else {
            std::size_t end = valueStart;
            // An unquoted value stops at white space as well, and whatever follows is skipped up
            // to the next ";". So boundary=ab cd; x=1 gives ab.
            while (end < contentType.size() && contentType[end] != ';' &&
                   !std::isspace((unsigned char)contentType[end]))
                ++end;
            value = contentType.substr(valueStart, end - valueStart);
            next = contentType.find(';', end);
        }
        if (name == "boundary") {
            ++count;
            found = value;
        }
        at = next;
    }
    // Two boundaries are refused even when they are equal, and so is an empty one, which would
    // leave a bare "--" as the mark to search for.
    if (count != 1 || !found || found->empty())
        return std::nullopt;
    return found;
}

std::optional<std::string> VoruzaImageOperation::getOutputFileFullPathForContentID(
    const std::string& contentId, const std::map<std::string, std::string>& table, const std::string& contentType,
    const std::string& opName, const ResponsePtr& response, ns::ErrorPtr* withError)
{
    // An id missing from the table returns none without setting an error; the answer reader checks
    // for the id before it calls.
    auto it = table.find(contentId);
    if (it == table.end())
        return std::nullopt;
    bool isDirectory = false;
    // A path that doesn't exist yet counts as a file, so a folder target has to be created
    // beforehand. The content type matters just for folders.
    if (!ns::FileManager::defaultManager()->fileExistsAtPath(it->second, &isDirectory) || !isDirectory)
        return it->second;
    std::string type = lowercase(contentType);
    const char* extension = nullptr;
    if (type == "image/jpg" || type == "image/jpeg")
        extension = "jpg";
    else if (type == "image/png")
        extension = "png";
    else if (type == "image/gif")
        extension = "gif";
    else if (type == "image/tiff")
        extension = "tiff";
    else if (type == "application/vnd.voruza.nnf")
        extension = "nnf";
    if (!extension) {
        if (withError)
            *withError = answerError(response, opName, "Unsupported content type header");
        return std::nullopt;
    }
    // Content id 7 of type image/jpeg in the folder /out becomes /out/7.jpg. The id goes into the
    // path unchanged, so it must have passed isPlainName.
    return it->second + "/" + contentId + "." + extension;
}

VoruzaImageOperation::Ptr VoruzaImageOperation::imageOperationWithImageServiceResponseFile(
    const std::string& path, const VoruzaImageOperation& request, const std::string& withPath,
    const ResponsePtr& withResponse, ns::ErrorPtr* withError)
{
    return readAnswerFile<VoruzaImageOperation>(path, request, withPath, withResponse, withError);
}

bool VoruzaImageOperation::initWithJSONResponseData(std::string_view json, ns::ErrorPtr* withError)
{
    auto value = ns::JSONSerialization::JSONObjectWithData(json, withError);
    if (!value)
        return false;
    ns::DictionaryPtr document = value->dictionary();
    // When the JSON is valid but its top value is not an object, each member reads as an empty
    // value, and the operation ends up empty but successful.
    auto member = [&](const char* key) { return document ? document->objectForKey(key) : ns::Value(); };
    // A deep copy, so later changes to the operation do not reach the parsed document. A missing
    // section becomes an empty dictionary, not null.
    auto copy = [](const ns::Value& v) {
        return v.dictionary() ? v.dictionary()->deepCopy() : ns::Dictionary::create();
    };
    options = copy(member("options"));
    results = copy(member("response"));
    // An array becomes a list and an object becomes one resource. Any other value gives nothing
    // and its name is dropped, as are elements of an array that are not objects.
    auto read = [](const ns::Value& entry) -> std::optional<Output> {
        if (auto array = entry.array()) {
            Resources items;
            for (const ns::Value& element : *array)
                if (auto record = element.dictionary())
                    items.push_back(resourceFromRecord(record));
            return items;
        }
        if (auto record = entry.dictionary())
            return resourceFromRecord(record);
        return std::nullopt;
    };
    // Cleared first, so reading a second document does not mix with the entries of an earlier one.
    inputs.clear();
    if (auto in = member("inputs").dictionary())
        for (const auto& [name, entry] : *in)
            if (auto v = read(entry))
                std::visit([&, name = name](auto&& x) { inputs[name] = x; }, *v);
    outputs.clear();
    if (auto out = member("outputs").dictionary())
        for (const auto& [name, entry] : *out)
            if (auto v = read(entry))
                outputs[name] = *v;
    return true;
}

bool VoruzaImageOperation::extractDictionaryFromHeaderData(const std::string&, const ResponsePtr&, const std::string&,
                                                           ns::ErrorPtr*)
{
    return true;
}

// Builds a map from content id to target path. It needs outputs, so the JSON must have been read
// before. An empty map is a success with nothing to write; none means failure.
std::optional<std::map<std::string, std::string>>
VoruzaImageOperation::assignALocalFilePathToEachContentID(const VoruzaImageOperation& request, ns::ErrorPtr* withError)
{
    std::map<std::string, std::string> table;
    for (const auto& [name, output] : outputs) {
        auto parameters = request.outputDispositions.find(name);
        // An output that the request did not ask for gets no path, and the reader later skips its
        // parts.
        if (parameters == request.outputDispositions.end() || !parameters->second)
            continue;
        // A single resource is treated as a list of one, so the loop below serves both forms.
        Resources items;
        if (auto* one = std::get_if<ResourcePtr>(&output))
            items.push_back(*one);
        else
            items = std::get<Resources>(output);
        for (const auto& item : items) {
            // Just "cid:" outputs come back as parts of this answer. Other hrefs need no local
            // file.
            if (!item || !startsWith(item->href(), "cid:"))
                continue;
            if (!parameters->second->path) {
                if (withError)
                    *withError = ns::Error::create(
                        ns::kURLErrorDomain, 0,
                        ns::Dictionary::create({{ns::kLocalizedDescriptionKey,
                                                 "No local file path provided to output result images to"}}));
                return std::nullopt;
            }
            // Cuts off the four characters of "cid:", so "cid:7" is stored under "7", the form in
            // which the part headers give it. The items of one output share its path, and a folder
            // there keeps them apart by name.
            table[item->href()->substr(4)] = *parameters->second->path;
        }
    }
    return table;
}

// Runs after the parts have been written and closed, since it loads the files. An output without a
// matching file keeps its "cid:" href, and the result is still true.
bool VoruzaImageOperation::fixupOutputResourceItems(const std::map<std::string, OutputFileInfo>& files, ns::ErrorPtr*)
{
    auto replacement = [&](const ResourcePtr& item) -> ResourcePtr {
        if (!item || !startsWith(item->href(), "cid:"))
            return item;
        auto file = files.find(item->href()->substr(4));
        if (file == files.end())
            return nullptr;
        return VoruzaStorageResourceItem::resourceWithContentsOfFile(file->second.path, file->second.type, nullptr);
    };
    for (auto& [name, output] : outputs) {
        if (auto* one = std::get_if<ResourcePtr>(&output)) {
            if (!startsWith((*one)->href(), "cid:"))
                continue;
            if (auto read = replacement(*one))
                *one = read;
            else
                break; // a file that does not read back ends the fix-up
        } else {
            // Here a miss leaves just the loop over this list; the items already replaced stay
            // replaced, and the next output is still visited.
            for (auto& item : std::get<Resources>(output)) {
                if (!item || !startsWith(item->href(), "cid:"))
                    continue;
                auto read = replacement(item);
                if (!read)
                    break;
                item = read;
            }
        }
    }
    return true;
}

// Tells a plain JSON answer from a multipart one by its content type. In the multipart case, each
// turn of the loop reads one part's headers up to the blank line and then its body up to the next
// delimiter, so each branch that goes on must have consumed that delimiter.
bool VoruzaImageOperation::readImageServiceResponseFile(const std::string& path, const VoruzaImageOperation& request,
                                                        const std::string& opName, const ResponsePtr& response,
                                                        ns::ErrorPtr* withError)
{
    auto fail = [&](const char* details) {
        if (withError)
            *withError = answerError(response, opName, details);
        return false;
    };
    std::optional<std::string> contentType;
    if (response && response->headers())
        for (const auto& [key, value] : *response->headers())
            if (lowercase(key) == "content-type" && value.string())
                contentType = *value.string();
    if (!contentType)
        return fail("Content type header not specified");
    if (lowercase(trimmed(*contentType)) == kOperationType) {
        auto data = ns::Data::dataWithContentsOfFile(path, withError);
        return data && initWithJSONResponseData(data->view(), withError);
    }
    std::optional<std::string> boundary = boundaryOfContentType(*contentType);
    if (!boundary)
        return fail("Invalid content type string");

    auto search = VoruzaSearchInptStreamUtil::createWithInputStream(ns::InputStream::inputStreamWithFileAtPath(path),
                                                                    kSearchBuffer);
    // The first boundary is sought without a line break before it, because it may be the very
    // first thing in the file. What precedes it is discarded.
    if (!search || !search->copyInputIntoStream(nullptr, bytes("--" + *boundary)))
        return fail("Multipart parsing error");
    // The line break belongs to the delimiter, so it isn't written at the end of an image.
    const std::string delimiter = "\r\n--" + *boundary;
    const std::string terminator = "\r\n\r\n";
    // Compiled once and shared by later calls.
    static const auto contentIdPattern =
        ns::RegularExpression::create("Content-ID\\:.*\\<(.*)\\>", ns::RegularExpression::CaseInsensitive);
    static const auto contentTypePattern =
        ns::RegularExpression::create("Content-Type\\:(.*)", ns::RegularExpression::CaseInsensitive);
    std::map<std::string, std::string> localPaths;
    std::map<std::string, OutputFileInfo> files;
    bool first = true;
    bool unreadableImage = false;
    for (;;) {
        // A new stream for each part, so one part's headers are never matched together with those
        // of another.
        CappedMemoryStream headers(kMaxPartHeaderBytes);
        headers.open();
        // No blank line can mean the normal end, as after the closing boundary, or a broken part.
        // It is broken when the headers exceeded the cap, or when a delimiter lies in the gathered
        // text or in the rest of the input, as then another part begins where headers should have
        // ended.
        if (!search->copyInputIntoStream(&headers, bytes(terminator))) {
            if (headers.overflowed() || headers.text().find(delimiter) != std::string::npos)
                return fail("Multipart parsing error");
            if (search->copyInputIntoStream(nullptr, bytes(delimiter)))
                return fail("Multipart parsing error");
            break; // the input ended: every part has been read
        }
        // The first part is taken as the document whatever its headers say, and it is held in
        // memory, while image parts go to files.
        if (first) {
            first = false;
            auto body = ns::OutputStream::outputStreamToMemory();
            body->open();
            if (!search->copyInputIntoStream(body.get(), bytes(delimiter)))
                return fail("Multipart parsing error");
            std::string document = body->dataWrittenToMemory().value_or(ns::Data()).toString();
            // The order counts: the hook sees the raw text first and can refuse it, then the JSON
            // fills outputs, and only then can paths be assigned to them.
            if (!extractDictionaryFromHeaderData(document, response, opName, withError) ||
                !initWithJSONResponseData(document, withError))
                return false;
            auto table = assignALocalFilePathToEachContentID(request, withError);
            if (!table)
                return false;
            localPaths = std::move(*table);
            continue;
        }
        const std::string& text = headers.text();
        auto ids = contentIdPattern->matchesInString(text);
        // Exactly one match is required; with two content ids it would be unclear which file the
        // part belongs to.
        if (ids.size() != 1 || !ids[0].rangeAtIndex(1))
            return fail("Cannot find content id header");
        auto types = contentTypePattern->matchesInString(text);
        if (types.size() != 1 || !types[0].rangeAtIndex(1))
            return fail("Cannot find content type header");
        auto idRange = *ids[0].rangeAtIndex(1);
        auto typeRange = *types[0].rangeAtIndex(1);
        std::string contentId = text.substr(idRange.location, idRange.length);
        // The capture begins right after the colon, so it is trimmed: "Content-Type: image/png"
        // gives image/png.
        std::string type = trimmed(std::string_view(text).substr(typeRange.location, typeRange.length));
        // Checked before the id is looked up or put into a path, so even a part that would be
        // skipped makes the answer fail.
        if (!isPlainName(contentId))
            return fail("Multipart parsing error");
        // The body of a part without a target is read to its delimiter and dropped, which leaves
        // the search at the headers of the next part.
        if (!localPaths.count(contentId)) {
            if (!search->copyInputIntoStream(nullptr, bytes(delimiter)))
                return fail("Multipart parsing error");
            continue;
        }
        auto file = getOutputFileFullPathForContentID(contentId, localPaths, type, opName, response, withError);
        if (!file)
            return false;
        auto out = ns::OutputStream::outputStreamToFileAtPath(*file, false);
        out->open();
        bool written = search->copyInputIntoStream(out.get(), bytes(delimiter));
        // Closed before the result is tested, so a failed copy doesn't leave the file open, and
        // before the check below reads the file back.
        out->close();
        if (!written)
            return fail("Multipart parsing error");
        // An image that can't be loaded is noted and the loop goes on, so the remaining parts are
        // still written and a later parsing error is the one reported.
        if (!VoruzaStorageResourceItem::resourceWithContentsOfFile(*file, type, nullptr))
            unreadableImage = true;
        // Keyed by content id, so a repeated id leaves the entry of the last part.
        files[contentId] = OutputFileInfo{*file, type};
    }
    if (unreadableImage)
        return fail("Could not create image output file");
    // Comes last, when files holds an entry for each part that was written.
    return fixupOutputResourceItems(files, withError);
}
