/*
 * Fetches the creative fields and turns the reply into two lists, one sorted and one in reply
 * order. The request's completion builds the result from the whole reply and only then passes the
 * response to the caller. The same parser can be used on its own with any JSON value of that form.
 */
#include "publish/base/parts/VoruzaPublishSearchFields.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"

#include <algorithm>
#include <cctype>

namespace {

// caseInsensitiveCompare on the "n" entries; an entry without a text "n" compares as equal.
int compareNames(const ns::Value& a, const ns::Value& b)
{
    auto na = a.dictionary() ? a.dictionary()->objectForKey("n").string() : nullptr;
    auto nb = b.dictionary() ? b.dictionary()->objectForKey("n").string() : nullptr;
    if (!na || !nb)
        return 0;
    const std::string& x = *na;
    const std::string& y = *nb;
    // Compares byte by byte, folding case with the C library. When one name is the start of the
    // other, the shorter comes first: "Art" sorts before "art direction".
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
        const int cx = std::tolower(static_cast<unsigned char>(x[i]));
        const int cy = std::tolower(static_cast<unsigned char>(y[i]));
        if (cx != cy)
            return cx < cy ? -1 : 1;
    }
    return x.size() == y.size() ? 0 : x.size() < y.size() ? -1 : 1;
}

// Keeps the order and yields one field for each element, even for an element without an id or a
// name.
std::vector<VoruzaPublishSearchFieldPtr> mapped(const std::vector<ns::Value>& elements)
{
    std::vector<VoruzaPublishSearchFieldPtr> out;
    for (const auto& element : elements)
        out.push_back(VoruzaPublishSearchField::objectFromJson(element));
    return out;
}

} // namespace

std::shared_ptr<VoruzaPublishSearchField> VoruzaPublishSearchField::objectFromJson(const ns::Value& json)
{
    auto field = std::make_shared<VoruzaPublishSearchField>();
    // A missing id becomes a default-constructed value, whereas a missing name leaves the title
    // unset.
    field->fieldId = VoruzaPublishNumberKeyPathNilIfNull(json, "id").value_or(ns::Value());
    field->title = VoruzaPublishStringKeyPathNilIfNull(json, "name");
    return field;
}

std::shared_ptr<const ns::Coding> VoruzaPublishSearchField::copyObject() const
{
    return std::make_shared<VoruzaPublishSearchField>(*this);
}

std::shared_ptr<VoruzaPublishSearchFields> VoruzaPublishSearchFields::objectFromJson(const ns::Value& json)
{
    auto lists = std::make_shared<VoruzaPublishSearchFields>();
    if (auto fields = VoruzaPublishArrayKeyPathNilIfNull(json, "fields"); fields && !fields->empty()) {
        // Sorts a copy of the raw entries before mapping them, because the sort key "n" is not
        // kept in the mapped field objects.
        std::vector<ns::Value> sorted = fields->values();
        // A missing "n" compares as equal, which is no strict weak order: a stable insertion keeps such
        // entries where they came.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const ns::Value& a, const ns::Value& b) { return compareNames(a, b) < 0; });
        lists->allFields = mapped(sorted);
    }
    if (auto popular = VoruzaPublishArrayKeyPathNilIfNull(json, "popular"); popular && !popular->empty())
        lists->popularFields = mapped(popular->values());
    return lists;
}

// Copies the two lists but not their elements: they hold shared pointers, so a change to a field
// object shows in both the original and the copy.
std::shared_ptr<const ns::Coding> VoruzaPublishSearchFields::copyObject() const
{
    return std::make_shared<VoruzaPublishSearchFields>(*this);
}

std::string VoruzaPublishSearchFields::description() const
{
    return "<VoruzaPublishSearchFields fields:'" + std::to_string(allFields.size()) + " objects', popular:'" +
           std::to_string(popularFields.size()) + " objects'>";
}

// The completion is captured by value, so it outlives this call until the reply arrives.
void VoruzaPublishSearchFields::creativeFieldsWithCompletion(VoruzaPublishCompletion completion)
{
    VoruzaPublishRequest call;
    call.path = VoruzaPublishAPICreativeFields;
    call.shape = VoruzaPublishReplyShape::Object;
    // Names the entry the reply must hold. The mapping ignores the value it is given and returns
    // an empty result, since "popular" is needed as well as "fields"; the completion below fills
    // in the real one.
    call.keyPath = "fields";
    // Mapped from the whole reply once "fields" is there.
    call.mapping = [](const ns::Value&) { return VoruzaPublishResult(); };
    VoruzaPublishAPIClient::sharedClient()->send(
        std::move(call), [completion](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            // Without a completion nobody would receive the lists, so parsing is skipped.
            if (!completion)
                return;
            // The result is replaced before the caller sees the response. An unsuccessful response
            // is handed on unchanged.
            if (response->successful)
                response->result = VoruzaPublishResult(objectFromJson(response->responseObject));
            completion(response);
        });
}
