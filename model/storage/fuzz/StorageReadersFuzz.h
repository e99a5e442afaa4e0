/*
 * Runs one byte string through the storage answer readers and checks what they promise, not what
 * they make of the content. Malformed input is expected: a reader may refuse it, but its result
 * and its error must then agree. The sections build their own objects and share the input bytes,
 * so one section's outcome does not feed the next. The first broken promise ends the run with its
 * description, and later sections are then not reached.
 */
#pragma once

#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/VoruzaStorageResourceCollection.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/VoruzaStorageSession.h"
#include "platform/foundation/archives/JSON.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace voruzastorage::fuzz {

// Feeds the bytes to every reader of the storage service's answers: a directory listing (replacing, then
// appending), a file entry, the final HTTP message of a job, the answers of uploads, copies and moves, a
// file's metadata and the quota. Returns a description of the first broken
// promise, or the empty string.
inline std::string readStorageAnswers(const std::uint8_t* bytes, std::size_t size)
{
    const ns::Data data(bytes, size);
    auto directory = VoruzaStorageResourceCollection::collectionFromHref("assets/g/");
    // The same directory object takes the bytes twice, so the appending pass starts from whatever
    // the replacing pass left in it.
    for (bool append : {false, true}) {
        ns::ErrorPtr error;
        const bool read = directory->updateFromData(data, append, &error);
        // Equality here means a broken promise: either success came with an error set, or failure
        // came without one.
        if (read == (error != nullptr))
            return "a listing's result and error disagree";
        if (auto children = directory->children()) {
            for (const auto& child : *children) {
                // rfind with start position 0 is a prefix test, so the href has to begin with the
                // directory's own path.
                if (!child || !child->href() || child->href()->rfind("assets/g/", 0) != 0)
                    return "a child left its directory";
                // The prefix "assets/g/" is 9 characters long, so the search starts at the child's
                // own name. "assets/g/a/b" is reported for a file, while a collection may hold a
                // slash, as in "assets/g/sub/".
                if (child->href()->find('/', 9) != std::string::npos && !child->isCollection())
                    return "a file's escaped name holds a slash";
            }
        }
        auto copy = directory->copy();
        if (!copy->isEqual(*directory))
            return "a copy differs from its directory";
    }
    (void)directory->percentEncodedQuery();

    // Bytes that do not parse as JSON skip this section, since the entry reader takes an already
    // parsed dictionary.
    if (auto parsed = ns::JSONSerialization::JSONObjectWithData(data)) {
        auto item = VoruzaStorageResourceItem::resourceFromHref("files/x");
        ns::ErrorPtr error;
        if (item->updateFromCollectionDictionary(parsed->dictionary(), &error) == (error != nullptr))
            return "a file entry's result and error disagree";
        // Checked whether or not the update succeeded: "pages" must be present even after a
        // refused entry.
        if (!item->optionalMetadata() || !item->optionalMetadata()->containsKey("pages"))
            return "a file entry lost its page count";
    }

    auto poll = VoruzaNetworkHTTPResponse::create();
    poll->setStatusCode(200);
    poll->setData(data);
    ns::ErrorPtr error;
    auto rebuilt = VoruzaStorageSession::parseAsyncResponse(poll, ns::URLRequest(), &error);
    // Exactly one of the two must be set, since a caller tells success from failure by either of
    // them.
    if ((rebuilt == nullptr) == (error == nullptr))
        return "a job's final message gave both or neither of a response and an error";

    auto uploaded = VoruzaStorageResourceItem::resourceFromHref("files/x");
    VoruzaStorageSession::applyUploadAnswer(*uploaded, data);
    // Metadata may be absent altogether, but once it exists all three keys must hold numbers.
    if (auto metadata = uploaded->optionalMetadata()) {
        for (const char* key : {"pages", "width", "height"})
            if (!metadata->objectForKey(key).isNumber())
                return "an upload answer left a page count or size that is no number";
    }
    // Unlike the page count and sizes above, the length may stay null.
    if (!uploaded->length().isNull() && !uploaded->length().isNumber())
        return "an upload answer left a length that is no number";

    // The same body is tried under both content types, with a fresh answer and error for each, so
    // a leftover error cannot hide a missing one.
    for (const char* type : {"application/vnd.voruza.file+json", "text/plain"}) {
        auto answer = VoruzaNetworkHTTPResponse::create();
        answer->setStatusCode(201);
        auto headers = ns::Dictionary::create();
        headers->setObject(std::string(type), "content-type");
        answer->setHeaders(headers);
        answer->setData(data);
        ns::ErrorPtr transferError;
        auto created = VoruzaStorageSession::fileFromTransferAnswer(answer, "files/dest", &transferError);
        if ((created == nullptr) == (transferError == nullptr))
            return "a transfer answer gave both or neither of a file and an error";
        // The href must stay the destination the caller asked for, whatever the body says.
        if (created && created->href() != std::string("files/dest"))
            return "a transferred file left its destination";
    }

    auto refreshed = VoruzaStorageResourceItem::resourceFromHref("files/x");
    VoruzaStorageSession::applyMetadataAnswer(*refreshed, data);
    if (refreshed->href() != std::string("files/x"))
        return "a metadata answer moved the file";

    ns::Value used, available, quota;
    ns::ErrorPtr quotaError;
    const bool read = VoruzaStorageSession::readQuotaAnswer(data, &used, &available, &quota, &quotaError);
    if (read == (quotaError != nullptr))
        return "a quota answer's result and error disagree";
    // Null is allowed for a value the answer did not supply, and this holds after a failed read as
    // well.
    for (const ns::Value* v : {&used, &available, &quota})
        if (!v->isNull() && !v->isNumber())
            return "a quota value is no number";

    // The raw bytes serve as the name here, including zero bytes and invalid UTF-8, because the
    // length is passed explicitly.
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    const std::string escaped = *VoruzaStorageResourceItem::escapeAssetName(text);
    if (escaped.find('/') != std::string::npos)
        return "an escaped asset name holds a slash";
    (void)VoruzaStorageResourceItem::validAssetName(text);
    // An empty string tells the caller that no promise was broken.
    return {};
}

} // namespace voruzastorage::fuzz
