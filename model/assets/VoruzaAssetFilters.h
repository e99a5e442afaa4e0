#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Filter types: 1 offers only what is listed, 2 refuses what is listed.
enum VoruzaAssetFilterType : long {
    VoruzaAssetFilterTypeInclusive = 1,
    VoruzaAssetFilterTypeExclusive = 2,
};

// A list of what a browser offers or refuses. The filter keeps the list object it was given (a caller may go on
// changing it); a copy keeps a list of its own.
template <class Self> class VoruzaAssetListFilter {
public:
    using List = std::vector<std::string>;
    using ListPtr = std::shared_ptr<List>;

    VoruzaAssetListFilter(ListPtr list, long filterType)
        : list_(list ? std::move(list) : std::make_shared<List>()), filterType_(filterType)
    {
    }
    VoruzaAssetListFilter(List list, long filterType)
        : VoruzaAssetListFilter(std::make_shared<List>(std::move(list)), filterType)
    {
    }
    long filterType() const { return filterType_; }
    // Only type 1 is inclusive.
    bool isInclusive() const { return filterType_ == VoruzaAssetFilterTypeInclusive; }
    std::shared_ptr<Self> copy() const { return std::make_shared<Self>(std::make_shared<List>(*list_), filterType_); }

protected:
    const List& list() const { return *list_; }

private:
    ListPtr list_;
    long filterType_;
};

// The MIME types a browser offers (inclusive: an empty list restricts nothing) or refuses (exclusive).
class VoruzaAssetMIMETypeFilter : public VoruzaAssetListFilter<VoruzaAssetMIMETypeFilter> {
public:
    using VoruzaAssetListFilter::VoruzaAssetListFilter;
    const List& MIMETypes() const { return list(); }
};

// The kinds of design-library element a browser offers or refuses.
inline constexpr const char VoruzaAssetDesignLibraryItemBrushes[] = "kVoruzaAssetDesignLibraryItemBrushes";
inline constexpr const char VoruzaAssetDesignLibraryItemCharacterStyles[] =
    "kVoruzaAssetDesignLibraryItemCharacterStyles";
inline constexpr const char VoruzaAssetDesignLibraryItemColors[] = "kVoruzaAssetDesignLibraryItemColors";
inline constexpr const char VoruzaAssetDesignLibraryItemColorThemes[] = "kVoruzaAssetDesignLibraryItemColorThemes";
inline constexpr const char VoruzaAssetDesignLibraryItemLayoutStyles[] = "kVoruzaAssetDesignLibraryItemLayoutStyles";
inline constexpr const char VoruzaAssetDesignLibraryItemImages[] = "kVoruzaAssetDesignLibraryItemImages";

class VoruzaAssetDesignLibraryItemFilter : public VoruzaAssetListFilter<VoruzaAssetDesignLibraryItemFilter> {
public:
    using VoruzaAssetListFilter::VoruzaAssetListFilter;
    const List& designLibraryItems() const { return list(); }
};
