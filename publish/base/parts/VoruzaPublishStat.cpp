/*
 * Reads a person's counters from JSON and moves them in and out of a keyed archive, with one table
 * driving all three loops.
 */
#include "publish/base/parts/VoruzaPublishStat.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"

namespace {
// JSON key, then archive key, in the archive's order.
struct Counter {
    // A pointer to member, which lets the loops reach the matching counter in whichever object
    // they handle.
    ns::Value VoruzaPublishStat::*field;
    const char* json;
    const char* coding;
};
// A new counter needs a field in the class and a row here; the loops then pick it up. Changing an
// archive key makes values stored under the old key unreadable.
constexpr Counter kCounters[] = {
    {&VoruzaPublishStat::appreciations, "project_appreciations", "appreciations"},
    {&VoruzaPublishStat::comments, "project_comments", "comments"},
    {&VoruzaPublishStat::profileViews, "profile_views", "profileViews"},
    {&VoruzaPublishStat::projectViews, "project_views", "projectViews"},
    {&VoruzaPublishStat::following, "following", "following"},
    {&VoruzaPublishStat::followers, "followers", "followers"},
};
} // namespace

std::shared_ptr<VoruzaPublishStat> VoruzaPublishStat::objectFromJson(const ns::Value& json)
{
    auto stat = std::make_shared<VoruzaPublishStat>();
    // A null counter reads as zero.
    for (const auto& counter : kCounters)
        (*stat).*counter.field = VoruzaPublishNumberKeyPathZeroIfNull(json, counter.json);
    return stat;
}

void VoruzaPublishStat::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    for (const auto& counter : kCounters)
        coder.encodeObject(this->*counter.field, counter.coding);
}

void VoruzaPublishStat::registerArchiveClass()
{
    ns::KeyedUnarchiver::registerClass("VoruzaPublishStat", [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr {
        auto stat = std::make_shared<VoruzaPublishStat>();
        // A counter whose key is not in the archive keeps its initial 0.
        for (const auto& counter : kCounters)
            if (coder.containsValueForKey(counter.coding))
                (*stat).*counter.field = coder.decodeValue(counter.coding);
        return stat;
    });
}

std::shared_ptr<const ns::Coding> VoruzaPublishStat::copyObject() const
{
    return std::make_shared<VoruzaPublishStat>(*this);
}
