#include "model/storage/VoruzaStorageResourceCollection.h"

#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/urls/URL.h"

#include <cstdint>

namespace {

std::optional<std::string> stringMember(const ns::Dictionary& dictionary, const char* key)
{
    if (const std::string* text = dictionary.objectForKey(key).string()) {
        return *text;
    }
    return std::nullopt;
}

ns::ErrorPtr unexpected(const char* details)
{
    return VoruzaStorageErrorUtils::ErrorWithCode(VoruzaAssetErrorUnexpectedResponse, VoruzaAssetErrorDomain,
                                                  std::string(details));
}

std::string lowerASCII(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    return text;
}

} // namespace

VoruzaStorageResourceCollection::VoruzaStorageResourceCollection()
{
    setType(std::string(VoruzaStorageDirectoryContentType));
}

std::shared_ptr<VoruzaStorageResourceCollection>
VoruzaStorageResourceCollection::collectionFromHref(const std::string& href)
{
    auto collection = create();
    collection->setHref(href);
    return collection;
}

VoruzaStorageResourceCollection::ChildrenPtr VoruzaStorageResourceCollection::children() const
{
    std::lock_guard lock(childrenMutex_);
    return children_;
}

void VoruzaStorageResourceCollection::setChildren(ChildrenPtr children)
{
    std::lock_guard lock(childrenMutex_);
    children_ = std::move(children);
}

void VoruzaStorageResourceCollection::setLimit(std::uint64_t limit)
{
    if (limit != limit_) {
        limit_ = limit;
        query_.reset();
    }
}

void VoruzaStorageResourceCollection::setOrder(std::int64_t order)
{
    if (order != order_) {
        order_ = order;
        resetPageIndex();
    }
}

void VoruzaStorageResourceCollection::setOrderBy(std::int64_t orderBy)
{
    if (orderBy != orderBy_) {
        orderBy_ = orderBy;
        resetPageIndex();
    }
}

void VoruzaStorageResourceCollection::setFilterByType(const OptString& type)
{
    if (type && filterByType_ && *type == *filterByType_) {
        return;
    }
    filterByType_ = type;
    resetPageIndex();
}

void VoruzaStorageResourceCollection::setStartIndex(const OptString& start)
{
    if (start != startIndex_) {
        startIndex_ = start;
        query_.reset();
    }
}

void VoruzaStorageResourceCollection::resetPageIndex()
{
    startIndex_.reset();
    nextStartIndex_.reset();
    query_.reset();
}

const std::string& VoruzaStorageResourceCollection::percentEncodedQuery()
{
    if (query_) {
        return *query_;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    if (startIndex_) {
        pairs.emplace_back("start", *startIndex_);
    }
    if (limit_ != 0) {
        pairs.emplace_back("limit", std::to_string(limit_));
    }
    if (order_ == 0) {
        pairs.emplace_back("order", "asc");
    } else if (order_ == 1) {
        pairs.emplace_back("order", "desc");
    }
    if (orderBy_ == 0) {
        pairs.emplace_back("orderby", "name");
    } else if (orderBy_ == 1) {
        pairs.emplace_back("orderby", "modified");
    }
    if (filterByType_) {
        pairs.emplace_back("type", *filterByType_);
    }
    std::string query;
    for (const auto& [key, value] : pairs) {
        if (!query.empty()) {
            query += '&';
        }
        query += ns::percentEncode(key, ns::URLAllowed::Query) + "=" + ns::percentEncode(value, ns::URLAllowed::Query);
    }
    query_ = std::move(query);
    return *query_;
}

bool VoruzaStorageResourceCollection::updateFromData(const std::optional<ns::Data>& data, bool appendToChildren,
                                                     ns::ErrorPtr* withError)
{
    ns::ErrorPtr error;
    // A page keeps the children its limit asked for; the rest are read past, never built.
    auto parsed = VoruzaStorageUtils::JSONObjectWithDataReadingRecords(
        data, {{"children"}, limit_ == 0 ? SIZE_MAX : std::size_t(limit_), nullptr}, &error);
    if (parsed) {
        if (auto dictionary = parsed->dictionary()) {
            return updateFromDictionary(dictionary, appendToChildren, withError);
        }
        error = unexpected("Parsed collection data is not of type dictionary.");
    }
    if (withError) {
        *withError = error;
    }
    return false;
}

bool VoruzaStorageResourceCollection::updateFromDictionary(const ns::DictionaryPtr& dictionary, bool appendToChildren,
                                                           ns::ErrorPtr* withError)
{
    const ns::Dictionary empty;
    const ns::Dictionary& d = dictionary ? *dictionary : empty;
    setInternalID(stringMember(d, "id"));
    setName(stringMember(d, "name"));
    setEtag(stringMember(d, "etag"));
    setModified(stringMember(d, "modified"));

    ns::ErrorPtr error;
    if (!name()) {
        error = unexpected("Collection doesn't have a name.");
    } else if (!etag()) {
        error = unexpected("Collection doesn't have an etag.");
    } else if (!modified()) {
        error = unexpected("Collection doesn't have a modified time.");
    }

    const ns::Value& collaboration = d.objectForKey("collaboration");
    if (const std::string* text = collaboration.string()) {
        const std::string lowered = lowerASCII(*text);
        if (lowered == "outgoing") {
            setCollaboration(1);
        } else if (lowered == "incoming") {
            setCollaboration(2);
        }
    } else {
        setCollaboration(0);
    }

    auto entries = d.objectForKey("children").array();
    if (error || !entries) {
        setChildren(nullptr);
    } else {
        auto list = std::make_shared<Children>();
        const std::string parentHref = href().value_or(std::string());
        for (const ns::Value& entry : *entries) {
            auto e = entry.dictionary();
            const bool isDirectory = e && stringMember(*e, "type") == std::string(VoruzaStorageDirectoryContentType);
            const auto entryName = e ? stringMember(*e, "name") : std::nullopt;
            // An empty name is no path segment: its href would be the directory's own.
            if (!entryName || entryName->empty()) {
                error = unexpected(isDirectory ? "Collection doesn't have a name." : "Item doesn't have a name.");
                break;
            }
            const std::string escaped = *VoruzaStorageResourceItem::escapeAssetName(entryName);
            const std::string childHref =
                parentHref.empty() ? escaped : ns::path::appendingComponent(parentHref, escaped);
            ns::ErrorPtr childError;
            if (isDirectory) {
                auto child = collectionFromHref(childHref + "/");
                child->setCloud(cloudIfSet());
                if (!child->updateFromDictionary(e, false, &childError)) {
                    error = childError;
                    break;
                }
                list->push_back(child);
            } else {
                auto child = VoruzaStorageResourceItem::resourceFromHref(childHref);
                child->setCloud(cloudIfSet());
                if (!child->updateFromCollectionDictionary(e, &childError)) {
                    error = childError;
                    break;
                }
                list->push_back(child);
            }
        }
        auto old = children();
        if (appendToChildren && old) {
            auto joined = std::make_shared<Children>(*old);
            joined->insert(joined->end(), list->begin(), list->end());
            setChildren(joined);
        } else {
            setChildren(list);
        }
    }
    if (error && withError) {
        *withError = error;
    }
    return error == nullptr;
}

bool VoruzaStorageResourceCollection::isKindOfReceiverClass(const VoruzaStorageResource& other) const
{
    return dynamic_cast<const VoruzaStorageResourceCollection*>(&other) != nullptr;
}

std::shared_ptr<VoruzaStorageResource> VoruzaStorageResourceCollection::copy() const
{
    auto other = create();
    copyBaseInto(*other);
    if (auto list = children()) {
        auto copies = std::make_shared<Children>();
        copies->reserve(list->size());
        for (const auto& child : *list) {
            copies->push_back(child ? child->copy() : nullptr);
        }
        other->children_ = copies;
    }
    other->startIndex_ = startIndex_;
    other->limit_ = limit_;
    other->order_ = order_;
    other->orderBy_ = orderBy_;
    other->query_ = query_;
    other->nextStartIndex_ = nextStartIndex_;
    return other;
}
