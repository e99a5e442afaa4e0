/*
 * Turns pages of a folder's assets into numbered sections and maps a presented position back to a
 * stored entry. A fill resets the sections and then runs the same insert that later pages use;
 * each insert wraps the assets in entries, picks a section for each and reports how many entries
 * each section gained. Storage is only appended to: the sort state is applied on reading, when the
 * proxy methods turn presented numbers into stored ones. In the time and alphabetical classes a
 * section's number is also its place in the title lists, so sections and titles must grow
 * together.
 */
#include "ui/assets/files/VoruzaFileBrowserCollations.h"

#include "model/assets/VoruzaAsset.h"
#include "model/network/base/VoruzaKitResources.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/dates/Calendar.h"
#include "platform/foundation/dates/ClockDate.h"
#include "platform/foundation/dates/DateFormatter.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/LocaleText.h"
#include "platform/foundation/dates/TimeZone.h"

#include <algorithm>
#include <chrono>

namespace {

using Entry = VoruzaFileBrowserSortIndexCollation::Entry;

// The original index is the position within the page handed in, so it starts again at 0 with every
// insert call and is not a position in the whole folder. A null item still gets an entry, which
// keeps the entry count equal to the page's item count.
Entry entryFor(const std::shared_ptr<VoruzaAsset>& item, std::size_t index)
{
    auto entry = std::make_shared<VoruzaFileBrowserItemSectionData>();
    entry->setItem(item);
    entry->setOriginalIndex(long(index));
    if (item)
        entry->setName(item->name());
    return entry;
}

std::string assetBrowserText(const std::string& key)
{
    auto bundle = VoruzaKitResources::assetBrowserBundle();
    return bundle ? bundle->localizedString(key) : key;
}

// Calendar and formatter calls take ns::Date, so the system clock's time since 1970 is converted
// here. Counting in double seconds keeps the fraction of a second.
ns::Date platformDate(std::chrono::system_clock::time_point when)
{
    return ns::Date::dateWithTimeIntervalSince1970(std::chrono::duration<double>(when.time_since_epoch()).count());
}

} // namespace

// The plain collation.

std::shared_ptr<VoruzaFileBrowserSortIndexCollation> VoruzaFileBrowserSortIndexCollation::emptyCopy() const
{
    // makeEmpty is virtual, so the copy has the class of the object it is called on. A new
    // collation starts in sort state 0, so the state has to be carried over by hand; sections and
    // titles are left behind.
    auto made = makeEmpty();
    made->setCurrentSortState(sortState_);
    return made;
}

void VoruzaFileBrowserSortIndexCollation::resetSections()
{
    sections_ = std::vector<Section>(1);
}

std::vector<VoruzaFileBrowserSortIndexCollation::Section>& VoruzaFileBrowserSortIndexCollation::storedSections()
{
    // The first access creates the sections through the virtual resetSections, so the starting
    // shape is the one the class wants. An override of resetSections may call this method only
    // once sections_ has a value.
    if (!sections_)
        resetSections();
    return *sections_;
}

bool VoruzaFileBrowserSortIndexCollation::createSectionDataFromMaster(const Items* master)
{
    if (!master)
        return false;
    // Reset and insert are both virtual, so this one method fills every kind of collation. The
    // null check comes before the reset, which is why a missing listing leaves the old sections in
    // place. The sort state is not touched.
    resetSections();
    insertNewItemsIntoSections(*master);
    return true;
}

VoruzaFileBrowserSortIndexCollation::Counts
VoruzaFileBrowserSortIndexCollation::insertNewItemsIntoSections(const Items& items)
{
    auto& sections = storedSections();
    if (sections.empty())
        sections.emplace_back();
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto entry = entryFor(items[i], i);
        if (items[i])
            entry->setModificationDate(items[i]->modificationDate());
        sections[0].push_back(std::move(entry));
    }
    // Section 0 is reported even for an empty page, with a count of 0, whereas the time and
    // alphabetical inserts report only sections that gained entries.
    return {{0, items.size()}};
}

std::size_t VoruzaFileBrowserSortIndexCollation::numberOfSections() const
{
    return sections_ ? sections_->size() : 0;
}

std::size_t VoruzaFileBrowserSortIndexCollation::proxySection(std::size_t section) const
{
    // With three sections under state 1, presented 0, 1 and 2 map to stored 2, 1 and 0. Under any
    // other state the number passes through unchanged.
    return reversedUnder(1, section, numberOfSections());
}

std::size_t VoruzaFileBrowserSortIndexCollation::proxyIndexForSection(std::size_t section, std::size_t index) const
{
    return reversedUnder(1, index, objectAtIndex(section).size());
}

const VoruzaFileBrowserSortIndexCollation::Section&
VoruzaFileBrowserSortIndexCollation::objectAtIndex(std::size_t section) const
{
    // Before the first fill value() throws, and at() throws for a section past the end. That also
    // covers reversed numbers: for a section at or above the count the unsigned subtraction wraps
    // to a value that is still out of range.
    return sections_.value().at(proxySection(section));
}

std::shared_ptr<VoruzaAsset> VoruzaFileBrowserSortIndexCollation::itemAtSection(std::size_t section,
                                                                                std::size_t index) const
{
    // Section and index are both presented positions. objectAtIndex translates the section itself,
    // so the untranslated number is passed to both calls; translating it beforehand would reverse
    // it twice.
    return objectAtIndex(section).at(proxyIndexForSection(section, index))->item();
}

long VoruzaFileBrowserSortIndexCollation::originalIndexForSection(std::size_t section, std::size_t index) const
{
    return objectAtIndex(section).at(proxyIndexForSection(section, index))->originalIndex();
}

VoruzaFileBrowserSortIndexCollation::Items VoruzaFileBrowserSortIndexCollation::flattenedItems() const
{
    Items items;
    if (sections_)
        for (const auto& section : *sections_)
            for (const auto& entry : section)
                items.push_back(entry->item());
    return items;
}

std::shared_ptr<VoruzaAsset> VoruzaFileBrowserSortIndexCollation::flattenedItemAt(std::size_t index) const
{
    if (sections_)
        for (const auto& section : *sections_) {
            if (index < section.size())
                return section[index]->item();
            // What remains is the offset into the sections that follow. With sections of 2 and 3
            // entries, index 4 becomes 2 after the first and picks the last entry of the second.
            index -= section.size();
        }
    return nullptr;
}

std::size_t VoruzaFileBrowserSortIndexCollation::flattenedCount() const
{
    std::size_t count = 0;
    if (sections_)
        for (const auto& section : *sections_)
            count += section.size();
    return count;
}

// The time collation.

void VoruzaFileBrowserTimeIndexCollation::resetSections()
{
    // The base call must come first because it gives sections_ a value. Without one,
    // storedSections() would call this override again and never return. The single empty section
    // it makes is then cleared, so that section numbers start level with the emptied title lists.
    VoruzaFileBrowserSortIndexCollation::resetSections();
    storedSections().clear();
    titles_.clear();
    indexTitles_.clear();
}

std::optional<VoruzaFileBrowserSortIndexCollation::Section>
VoruzaFileBrowserTimeIndexCollation::sortedArrayFromArray(const Section& entries) const
{
    Section sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
        const auto& left = a->modificationDate();
        const auto& right = b->modificationDate();
        // A dated entry goes before an undated one, and two undated entries count as equal, which
        // keeps the ordering valid for the sort. Being stable, the sort leaves equal entries in
        // arrival order.
        if (!left || !right)
            return left.has_value() && !right.has_value();
        return *left > *right;
    });
    return sorted;
}

std::size_t VoruzaFileBrowserTimeIndexCollation::proxySection(std::size_t section) const
{
    // Stored order is already newest first, so here state 0 is the reversing one, the opposite of
    // the plain collation, and state 1 presents the sections as stored.
    return reversedUnder(0, section, numberOfSections());
}

std::size_t VoruzaFileBrowserTimeIndexCollation::proxyIndexForSection(std::size_t section, std::size_t index) const
{
    return reversedUnder(0, index, objectAtIndex(section).size());
}

std::size_t VoruzaFileBrowserTimeIndexCollation::sectionForBucket(const std::string& title,
                                                                  const std::string& indexTitle)
{
    // One numbering for titles and index titles: a bucket listed before keeps its own section.
    if (auto found = std::find(titles_.begin(), titles_.end(), title); found != titles_.end())
        return std::size_t(found - titles_.begin());
    // Both lists grow in the same step, so one number serves title, index title and stored
    // section. A new bucket takes the next free number, which the insert relies on when it appends
    // new sections.
    titles_.push_back(title);
    indexTitles_.push_back(indexTitle);
    return titles_.size() - 1;
}

// Expects entries newest first, since an entry that opens no bucket joins the section of the one
// before it. With today 20 May 2024 and equal times of day, 20 May gives TD, 16 May TW (4 whole
// days, d = 5), 10 May LW (d = 11), 2 May TM (d = 19), 9 April a month section indexed 04/24, and
// 3 November 2023 a year section indexed '23.
void VoruzaFileBrowserTimeIndexCollation::createSectionTitlesAndAssignSectionsToData(const Section& sorted)
{
    // Read once per call, so all entries of a page are judged against the same moment even if
    // midnight passes during the loop.
    const ns::Date now = ns::clockDate();
    const auto today = ns::Calendar::gregorianYearMonthDay(now);
    const std::string locale = ns::Locale::currentLocaleIdentifier();
    const std::string zone = ns::TimeZone::systemTimeZoneName();
    auto formatter = [&](const std::string& pattern) {
        auto made = std::make_unique<ns::DateFormatter>();
        made->setLocale(locale);
        made->setTimeZone(zone);
        made->setDateFormat(pattern);
        return made;
    };
    // "yy" is the calendar year; "YY" would be the week-based one, which reads "'15" on 29 December 2014.
    auto monthTitle = formatter(ns::dateFormatFromTemplate("MMMMy", locale));
    auto monthIndex = formatter("MM/yy");
    auto yearTitle = formatter(ns::dateFormatFromTemplate("y", locale));
    auto yearIndex = formatter("yy");
    const std::string updatedFormat = assetBrowserText("IDS_CAPTION_COLLATION_UPDATED_DATE");

    // This state lasts for one call only. The first entry of a later page therefore builds its
    // bucket title again, and sectionForBucket finds the section that already carries it.
    std::optional<ns::Calendar::YearMonthDay> previous;
    std::size_t previousSection = 0;
    bool thisWeekSeen = false, lastWeekSeen = false, thisMonthSeen = false;
    for (const auto& entry : sorted) {
        if (!entry->modificationDate()) {
            entry->setSectionNumber(
                long(sectionForBucket(assetBrowserText("IDS_CAPTION_COLLATION_UNKNOWN_DATE"), "U")));
            continue;
        }
        const ns::Date date = platformDate(*entry->modificationDate());
        const auto day = ns::Calendar::gregorianYearMonthDay(date);
        // An entry from the same day as the one before shares its section, which skips the day
        // count and the title formatting.
        if (previous && *previous == day) {
            entry->setSectionNumber(long(previousSection));
            continue;
        }
        // Compared as an unsigned number: two or more whole days ahead passes neither week rule.
        const unsigned long d = static_cast<unsigned long>(ns::Calendar::wholeDaysBetween(date, now) + 1);
        std::optional<std::pair<std::string, std::string>> bucket;
        if (day == today) {
            bucket = {{assetBrowserText("IDS_CAPTION_COLLATION_UPDATED_TODAY"), "TD"}};
        } else if (d <= 6) {
            if (!thisWeekSeen)
                bucket = {{assetBrowserText("IDS_CAPTION_COLLATION_UPDATED_THIS_WEEK"), "TW"}};
            thisWeekSeen = true;
        } else if (d <= 13) {
            if (!lastWeekSeen)
                bucket = {{assetBrowserText("IDS_CAPTION_COLLATION_UPDATED_LAST_WEEK"), "LW"}};
            lastWeekSeen = true;
        } else if (day.year == today.year && day.month == today.month) {
            if (!thisMonthSeen)
                bucket = {{assetBrowserText("IDS_CAPTION_COLLATION_UPDATED_THIS_MONTH"), "TM"}};
            thisMonthSeen = true;
        } else if (day.year == today.year && (!previous || previous->month != day.month)) {
            const std::string when = ns::uppercaseStringWithLocale(monthTitle->stringFromDate(date), locale);
            bucket = {{ns::formatLocalized(updatedFormat, "%@", {when}), monthIndex->stringFromDate(date)}};
        } else if (!previous || previous->year != day.year) {
            bucket = {{ns::formatLocalized(updatedFormat, "%@", {yearTitle->stringFromDate(date)}),
                       "'" + yearIndex->stringFromDate(date)}};
        }
        if (bucket)
            previousSection = sectionForBucket(bucket->first, bucket->second);
        entry->setSectionNumber(long(previousSection));
        previous = day;
    }
}

VoruzaFileBrowserSortIndexCollation::Counts
VoruzaFileBrowserTimeIndexCollation::insertNewItemsIntoSections(const Items& items)
{
    Section entries;
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto entry = entryFor(items[i], i);
        // The creation date stands in when there is no modification date, so only an item with
        // neither ends up among the undated. The plain collation has no such fallback.
        if (items[i])
            entry->setModificationDate(items[i]->modificationDate() ? items[i]->modificationDate()
                                                                    : items[i]->creationDate());
        entries.push_back(std::move(entry));
    }
    const Section sorted = *sortedArrayFromArray(entries);
    createSectionTitlesAndAssignSectionsToData(sorted);

    // Sized after the titles are assigned, so that every section number given out, new ones
    // included, has a slot.
    std::vector<Section> bySection(titles_.size());
    Counts counts;
    for (const auto& entry : sorted) {
        bySection.at(std::size_t(entry->sectionNumber())).push_back(entry);
        ++counts[std::size_t(entry->sectionNumber())];
    }
    auto& stored = storedSections();
    for (std::size_t number = 0; number < bySection.size(); ++number) {
        auto& list = bySection[number];
        if (list.empty())
            continue;
        // Known sections are extended and new ones appended. Each new title came with at least one
        // entry of this page, so no new number is skipped as empty and an appended section lands
        // at its own number.
        if (number < stored.size())
            stored[number].insert(stored[number].end(), list.begin(), list.end());
        else
            stored.push_back(std::move(list));
    }
    return counts;
}

std::optional<std::string> VoruzaFileBrowserTimeIndexCollation::titleForHeaderInSection(std::size_t section) const
{
    if (numberOfSections() == 0 || section >= numberOfSections() || objectAtIndex(section).empty())
        return std::nullopt;
    const std::size_t stored = proxySection(section);
    // Titles cover only the dated and undated buckets. A stored section directly after them is
    // headed as the folders' section, matching the extra "[]" index title, and anything further
    // has no header.
    if (stored == titles_.size())
        return assetBrowserText("IDS_CAPTION_COLLATION_FOLDERS_HEADER");
    if (stored > titles_.size())
        return std::nullopt;
    return titles_[stored];
}

std::optional<std::vector<std::string>> VoruzaFileBrowserTimeIndexCollation::sectionIndexTitles() const
{
    auto titles = indexTitles_;
    titles.push_back("[]");
    return titles;
}

// The alphabetical collation.

void VoruzaFileBrowserAlphaIndexCollation::resetSections()
{
    VoruzaFileBrowserSortIndexCollation::resetSections();
    storedSections().clear();
    indexTitles_.clear();
}

std::string VoruzaFileBrowserAlphaIndexCollation::initialOf(const std::string& name)
{
    if (name.empty())
        return {};
    // The whole first character of the UTF-8 name, so a name beyond the basic plane opens one valid section.
    const auto lead = static_cast<unsigned char>(name[0]);
    // The lead byte gives the length of the UTF-8 character: 0xC3, which begins "é", shifts to 0x6
    // and means 2 bytes. A byte that cannot lead a character counts as 1, and the min below keeps
    // a cut-off name from claiming bytes it lacks.
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 1;
    length = std::min(length, name.size());
    return ns::uppercaseStringWithLocale(name.substr(0, length), "");
}

VoruzaFileBrowserSortIndexCollation::Counts
VoruzaFileBrowserAlphaIndexCollation::insertNewItemsIntoSections(const Items& items)
{
    // Sections here follow first arrival and are not sorted: "apple", "Bob", "avocado" open A as 0
    // and B as 1, and the counts are 2 and 1. An entry without a name is filed under the empty
    // initial.
    auto& stored = storedSections();
    Counts counts;
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto entry = entryFor(items[i], i);
        const std::string initial = initialOf(entry->name().value_or(std::string()));
        std::size_t number;
        if (auto found = std::find(indexTitles_.begin(), indexTitles_.end(), initial); found != indexTitles_.end()) {
            number = std::size_t(found - indexTitles_.begin());
            entry->setSectionNumber(long(number));
            stored.at(number).push_back(std::move(entry));
        } else {
            // The size before the push is the new section's index. The number is set before the
            // entry is moved away, and the initial is added in the same branch so that titles and
            // sections stay in step.
            number = stored.size();
            entry->setSectionNumber(long(number));
            stored.push_back({std::move(entry)});
            indexTitles_.push_back(initial);
        }
        ++counts[number];
    }
    return counts;
}

std::optional<std::string> VoruzaFileBrowserAlphaIndexCollation::titleForHeaderInSection(std::size_t section) const
{
    // No proxy lookup is needed, because this collation presents its sections as stored under
    // every sort state.
    if (section < indexTitles_.size())
        return indexTitles_[section];
    return std::nullopt;
}
