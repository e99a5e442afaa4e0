/*
 * Turns tag replies into objects and sends the two tag list requests. Each request carries a path,
 * the key "tags" and a mapping for its class, and goes to the client along with the caller's
 * completion. A single table of category words serves both directions, so the category read from a
 * reply and the one sent with a search share one spelling.
 */
#include "publish/base/content/VoruzaPublishTag.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"

#include <array>

namespace {
// The position is the enum's number: "skills" at index 3 is Skills. A word inserted in the middle,
// or an enum value added without its word, would shift or lose categories both when reading and
// when sending.
constexpr std::array<const char*, 8> kCategoryValues = {"tools",   "clients",   "agencies", "skills",
                                                        "schools", "languages", "awards",   "award_organizations"};
}

std::shared_ptr<VoruzaPublishSearchTag> VoruzaPublishSearchTag::objectFromJson(const ns::Value& json)
{
    auto tag = std::make_shared<VoruzaPublishSearchTag>();
    tag->tagId = VoruzaPublishNumberKeyPathNilIfNull(json, "id").value_or(ns::Value());
    tag->name = VoruzaPublishStringKeyPathNilIfNull(json, "name");
    const long long count = VoruzaPublishIntegerValue(VoruzaPublishNumberKeyPathZeroIfNull(json, "count"));
    // A negative count would wrap to a huge unsigned number, so -4 is stored as 0.
    tag->count = count > 0 ? std::uint64_t(count) : 0;
    return tag;
}

void VoruzaPublishSearchTag::tagsWithCompletion(VoruzaPublishCompletion completion)
{
    VoruzaPublishRequest call;
    call.path = VoruzaPublishPrivateAPITagsWIP;
    call.shape = VoruzaPublishReplyShape::Array;
    call.keyPath = "tags";
    call.mapping = VoruzaPublishMappingOf<VoruzaPublishSearchTag>();
    VoruzaPublishAPIClient::request(std::move(call), std::move(completion));
}

std::shared_ptr<VoruzaPublishTag> VoruzaPublishTag::objectFromJson(const ns::Value& json)
{
    auto tag = std::make_shared<VoruzaPublishTag>();
    tag->tagId = VoruzaPublishNumberKeyPathNilIfNull(json, "id").value_or(ns::Value());
    tag->title = VoruzaPublishStringKeyPathNilIfNull(json, "title");
    // Without a category text the field keeps its default, Tools, the same result as for an
    // unknown word.
    if (auto category = VoruzaPublishStringKeyPathNilIfNull(json, "category"))
        tag->category = categoryFromValue(*category);
    tag->categoryId = VoruzaPublishNumberKeyPathNilIfNull(json, "category_id").value_or(ns::Value());
    return tag;
}

std::optional<std::string> VoruzaPublishTag::paramValueForCategory(VoruzaPublishTagCategory category)
{
    const long index = long(category);
    // A cast can put any long into the enum, so the index is checked at both ends: -1 and 8 give
    // none, 7 gives "award_organizations".
    if (index < 0 || index >= long(kCategoryValues.size()))
        return std::nullopt;
    return kCategoryValues[std::size_t(index)];
}

VoruzaPublishTagCategory VoruzaPublishTag::categoryFromValue(const std::string& value)
{
    for (std::size_t i = 0; i < kCategoryValues.size(); ++i)
        if (value == kCategoryValues[i])
            return VoruzaPublishTagCategory(long(i));
    return VoruzaPublishTagCategory::Tools;
}

bool VoruzaPublishTag::isEqual(const VoruzaPublishTag& other) const
{
    // A tag without a usable id equals nothing, not even itself.
    if (!tagId.isNumber() && !tagId.isString())
        return false;
    if (!other.tagId.isNumber() && !other.tagId.isString())
        return false;
    // Equal as numbers: a text identifier by its numeric value.
    auto number = [](const ns::Value& v) { return v.string() ? ns::Value(VoruzaPublishIntegerValue(v)) : v; };
    const ns::Value a = number(tagId), b = number(other.tagId);
    // Text "42" and the number 42 both arrive here as integers and match. Whole numbers are
    // compared as integers because doubles would merge neighbours above 2^53.
    return a.isInteger() && b.isInteger() ? a.integerValue() == b.integerValue() : a.doubleValue() == b.doubleValue();
}

void VoruzaPublishTag::tagsWithCategory(VoruzaPublishTagCategory category, const std::optional<std::string>& query,
                                        VoruzaPublishCompletion completion)
{
    auto params = ns::Dictionary::create();
    if (auto value = paramValueForCategory(category))
        params->setObject(ns::Value(*value), "category");
    // A present but empty query is still sent as "q".
    if (query)
        params->setObject(ns::Value(*query), "q");
    VoruzaPublishRequest call;
    call.path = VoruzaPublishPrivateAPITags;
    call.parameters = params;
    call.shape = VoruzaPublishReplyShape::Array;
    call.keyPath = "tags";
    call.mapping = VoruzaPublishMappingOf<VoruzaPublishTag>();
    VoruzaPublishAPIClient::request(std::move(call), std::move(completion));
}
