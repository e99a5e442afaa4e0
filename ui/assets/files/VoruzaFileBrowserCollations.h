#pragma once

#include "ui/assets/VoruzaFileBrowserAssetSelectionState.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaAsset;

// The file browser's section collations: a folder's listing into numbered sections with header and index titles.
// The plain collation keeps one section in arrival order; the time collation buckets by modification date (today,
// this week, last week, this month, a month of this year, a year), the alphabetical one by initial, and the
// single-section one never splits. Pages are inserted without reordering what is stored; the presented order
// (proxySection, proxyIndexForSection) follows the sort state. Main thread only.
class VoruzaFileBrowserSortIndexCollation {
public:
    using Entry = std::shared_ptr<VoruzaFileBrowserItemSectionData>;
    using Section = std::vector<Entry>;
    using Items = std::vector<std::shared_ptr<VoruzaAsset>>;
    // Section number → entries this call added to it.
    using Counts = std::map<std::size_t, std::size_t>;

    virtual ~VoruzaFileBrowserSortIndexCollation() = default;
    // A new, empty collation of the same class and sort state.
    virtual std::shared_ptr<VoruzaFileBrowserSortIndexCollation> emptyCopy() const;

    // Starts afresh from the listing; false (and nothing changes) for none.
    bool createSectionDataFromMaster(const Items* master);
    bool createSectionDataFromMaster(const Items& master) { return createSectionDataFromMaster(&master); }
    // Adds a page to the stored sections.
    virtual Counts insertNewItemsIntoSections(const Items& items);

    virtual std::size_t numberOfSections() const;
    // The stored section presented at `section`.
    const Section& objectAtIndex(std::size_t section) const;
    std::shared_ptr<VoruzaAsset> itemAtSection(std::size_t section, std::size_t index) const;
    long originalIndexForSection(std::size_t section, std::size_t index) const;
    // Every stored entry's item, stored order, whatever the sort state.
    Items flattenedItems() const;
    // The entry at `index` of that order, or null past its end, and how many there are: without a copy.
    std::shared_ptr<VoruzaAsset> flattenedItemAt(std::size_t index) const;
    std::size_t flattenedCount() const;

    virtual std::optional<std::string> titleForHeaderInSection(std::size_t /*section*/) const { return std::nullopt; }
    virtual std::optional<std::vector<std::string>> sectionTitles() const { return std::nullopt; }
    virtual std::optional<std::vector<std::string>> sectionIndexTitles() const { return std::nullopt; }
    virtual std::size_t sectionForSectionIndexTitleAtIndex(std::size_t /*index*/) const { return 0; }
    virtual std::optional<Section> sortedArrayFromArray(const Section& /*entries*/) const { return std::nullopt; }

    long currentSortState() const { return sortState_; }
    void setCurrentSortState(long state) { sortState_ = state; }

    virtual std::size_t proxySection(std::size_t section) const;
    virtual std::size_t proxyIndexForSection(std::size_t section, std::size_t index) const;

    // The stored sections; none before the first createSectionDataFromMaster.
    const std::optional<std::vector<Section>>& sectionDataArray() const { return sections_; }

protected:
    // What createSectionDataFromMaster starts from: one empty section here, none for the bucketing classes.
    virtual void resetSections();
    virtual std::shared_ptr<VoruzaFileBrowserSortIndexCollation> makeEmpty() const
    {
        return std::make_shared<VoruzaFileBrowserSortIndexCollation>();
    }
    std::vector<Section>& storedSections();
    // Presented in reverse under this sort state.
    std::size_t reversedUnder(long reversingState, std::size_t value, std::size_t count) const
    {
        return sortState_ == reversingState && count > 0 ? count - 1 - value : value;
    }

private:
    std::optional<std::vector<Section>> sections_;
    long sortState_ = 0;
};

// One section, always, even when empty; presented in arrival order under sort state 0.
class VoruzaFileBrowserNoIndexCollation : public VoruzaFileBrowserSortIndexCollation {
public:
    std::size_t numberOfSections() const override { return 1; }
    std::optional<Section> sortedArrayFromArray(const Section& entries) const override { return entries; }

protected:
    std::shared_ptr<VoruzaFileBrowserSortIndexCollation> makeEmpty() const override
    {
        return std::make_shared<VoruzaFileBrowserNoIndexCollation>();
    }
};

// Sections by the date an item changed, newest first; undated items share one section after the dated ones. The
// titles come from the asset browser's bundle.
class VoruzaFileBrowserTimeIndexCollation : public VoruzaFileBrowserSortIndexCollation {
public:
    Counts insertNewItemsIntoSections(const Items& items) override;
    std::optional<std::string> titleForHeaderInSection(std::size_t section) const override;
    std::optional<std::vector<std::string>> sectionTitles() const override { return titles_; }
    // The index titles with "[]" for the folders' section.
    std::optional<std::vector<std::string>> sectionIndexTitles() const override;
    std::size_t sectionForSectionIndexTitleAtIndex(std::size_t index) const override { return proxySection(index); }
    // Newest first, undated last.
    std::optional<Section> sortedArrayFromArray(const Section& entries) const override;
    std::size_t proxySection(std::size_t section) const override;
    std::size_t proxyIndexForSection(std::size_t section, std::size_t index) const override;

    const std::vector<std::string>& sectionTitlesArray() const { return titles_; }
    const std::vector<std::string>& sectionIndexTitlesArray() const { return indexTitles_; }

protected:
    void resetSections() override;
    std::shared_ptr<VoruzaFileBrowserSortIndexCollation> makeEmpty() const override
    {
        return std::make_shared<VoruzaFileBrowserTimeIndexCollation>();
    }

private:
    // Gives each sorted entry its section, adding the titles of buckets not listed yet.
    void createSectionTitlesAndAssignSectionsToData(const Section& sorted);
    // The section of the bucket with that title, listed first when new.
    std::size_t sectionForBucket(const std::string& title, const std::string& indexTitle);

    std::vector<std::string> titles_;
    std::vector<std::string> indexTitles_;
};

// Sections by the name's first character, upper-cased without a locale, in the order initials first arrive.
class VoruzaFileBrowserAlphaIndexCollation : public VoruzaFileBrowserSortIndexCollation {
public:
    Counts insertNewItemsIntoSections(const Items& items) override;
    std::optional<std::string> titleForHeaderInSection(std::size_t section) const override;
    std::optional<std::vector<std::string>> sectionTitles() const override { return indexTitles_; }
    std::optional<std::vector<std::string>> sectionIndexTitles() const override { return indexTitles_; }
    std::size_t sectionForSectionIndexTitleAtIndex(std::size_t index) const override { return index; }
    std::size_t proxySection(std::size_t section) const override { return section; }
    std::size_t proxyIndexForSection(std::size_t, std::size_t index) const override { return index; }

    const std::vector<std::string>& indexTitles() const { return indexTitles_; }
    // The first whole character of the name, upper-cased; empty for an empty name.
    static std::string initialOf(const std::string& name);

protected:
    void resetSections() override;
    std::shared_ptr<VoruzaFileBrowserSortIndexCollation> makeEmpty() const override
    {
        return std::make_shared<VoruzaFileBrowserAlphaIndexCollation>();
    }

private:
    std::vector<std::string> indexTitles_;
};
