#pragma once

#include "sharedui/base/OGQSettingsConstants.h"

#include <memory>
#include <string>

// The about menu (type 2): the application's description and review row, the host's acknowledgements when it
// has them, the usage switch with its learn-more row, three legal links and the copyright notice. Every row is
// made afresh from the host's data; the menu keeps no state.
class OGQAboutMenuCollection : public OGQSettingsMenuCollectionBase,
                               public std::enable_shared_from_this<OGQAboutMenuCollection> {
public:
    static std::shared_ptr<OGQAboutMenuCollection> init();

    static std::string usageInfoHeader();
    static std::string sendUsageReportsText();
    static std::string usageLearnMoreActionText();
    static std::string usageLearnMoreLink();
    static std::string legalHeader();
    static std::string termsOfUseText();
    static std::string termsOfUseLink();
    static std::string privacyPolicyText();
    static std::string privacyPolicyLink();
    static std::string thirdPartyText();
    static std::string thirdPartyLink();
    static std::string copyrightText();
    // The store's review page of the application: the newest version's reviews from system 8 on, the
    // application's page before. Empty while the store's address is not set.
    static std::string reviewLinkForStoreId(const std::string& appStoreId);

    long menuType() const override { return 2; }
    std::string menuTitle() const override;

    void openReviewLink();
    // 0 terms of use, 1 privacy policy, 2 third-party notices; other rows open nothing.
    void openLegalLink(long row);

    long numberOfSectionsInCollectionView(ui::CollectionView&) override { return 5; }
    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                 const ns::IndexPath& path) override;
    std::shared_ptr<ui::CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKind(ui::CollectionView& view, const std::string& kind,
                                                    const ns::IndexPath& path) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view, const ns::IndexPath& path) override;
    std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& view,
                                                                       ui::CollectionViewLayout&,
                                                                       const ns::IndexPath& path) override;
    std::optional<ui::EdgeInsets>
    collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewLayout&, long section) override;
    std::optional<ui::Size> collectionViewLayoutReferenceSizeForHeaderInSection(ui::CollectionView& view,
                                                                                ui::CollectionViewLayout&,
                                                                                long section) override;

    OGQAboutMenuCollection() = default;

private:
    bool hasAcknowledgements() const;
};
