#pragma once

#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/VoruzaStorageResourceCollection.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/VoruzaStorageSession.h"
#include "platform/foundation/JSON.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace voruzastorage::fuzz {

// Feeds the bytes to every reader of the storage service's answers: a directory listing (replacing, then
// appending), a file entry, and the final HTTP message of a job. Returns a description of the first broken
// promise, or the empty string.
inline std::string readStorageAnswers(const std::uint8_t* bytes, std::size_t size)
{
    const ns::Data data(bytes, size);
    auto directory = VoruzaStorageResourceCollection::collectionFromHref("assets/g/");
    for (bool append : {false, true}) {
        ns::ErrorPtr error;
        const bool failed = directory->updateFromData(data, append, &error);
        if (failed != (error != nullptr))
            return "a listing's result and error disagree";
        if (auto children = directory->children()) {
            for (const auto& child : *children) {
                if (!child || !child->href() || child->href()->rfind("assets/g/", 0) != 0)
                    return "a child left its directory";
                if (child->href()->find('/', 9) != std::string::npos && !child->isCollection())
                    return "a file's escaped name holds a slash";
            }
        }
        auto copy = directory->copy();
        if (!copy->isEqual(*directory))
            return "a copy differs from its directory";
    }
    (void)directory->percentEncodedQuery();

    if (auto parsed = ns::JSONSerialization::JSONObjectWithData(data)) {
        auto item = VoruzaStorageResourceItem::resourceFromHref("files/x");
        ns::ErrorPtr error;
        if (item->updateFromCollectionDictionary(parsed->dictionary(), &error) != (error != nullptr))
            return "a file entry's result and error disagree";
        if (!item->optionalMetadata() || !item->optionalMetadata()->containsKey("pages"))
            return "a file entry lost its page count";
    }

    auto poll = VoruzaNetworkHTTPResponse::create();
    poll->setStatusCode(200);
    poll->setData(data);
    ns::ErrorPtr error;
    auto rebuilt = VoruzaStorageSession::parseAsyncResponse(poll, ns::URLRequest(), &error);
    if ((rebuilt == nullptr) == (error == nullptr))
        return "a job's final message gave both or neither of a response and an error";

    const std::string text(reinterpret_cast<const char*>(bytes), size);
    const std::string escaped = *VoruzaStorageResourceItem::escapeAssetName(text);
    if (escaped.find('/') != std::string::npos)
        return "an escaped asset name holds a slash";
    (void)VoruzaStorageResourceItem::validAssetName(text);
    return {};
}

} // namespace voruzastorage::fuzz
