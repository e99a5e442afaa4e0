/*
 * Supplies an about menu to a collection view: the cells, headers, sizes and insets of five fixed
 * sections, and the links that open when a row is selected. The content comes from the settings
 * data, from localized texts and from addresses in the app configuration, and most of it is
 * fetched again at each call. The count, cell, size, header and selection methods each switch on
 * the same section and item numbers, so a row that is added or moved has to change in all of them.
 * Heights are measured from the same texts that fill the cells. The one value that flows back is
 * the usage switch, which goes to the settings delegate.
 */
#include "sharedui/menus/OGQAboutMenuCollection.h"

#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/Log.h"
#include "platform/ui/system/LinkAlert.h"
#include "sharedui/settings/OGQSettingsData.h"
#include "sharedui/settings/OGQSettingsDelegate.h"
#include "sharedui/rows/OGQSettingsMenuCopyrightInfoCell.h"
#include "sharedui/rows/OGQSettingsMenuDescriptionCell.h"
#include "sharedui/rows/OGQSettingsMenuHeader.h"
#include "sharedui/rows/OGQSettingsMenuLabelCellBase.h"
#include "sharedui/rows/OGQSettingsMenuSubmitReviewCell.h"
#include "sharedui/rows/OGQSettingsMenuSwitchCell.h"
#include "sharedui/rows/OGQSettingsMenuUsageLearnMoreCell.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQUIUtilities.h"

namespace {

// The values are the section numbers the collection view passes in, so their order is the order on
// screen.
enum AboutSection : long {
    kAppSection = 0,
    kAcknowledgementsSection = 1,
    kUsageSection = 2,
    kLegalSection = 3,
    kCopyrightSection = 4,
};

// A keyed text whose default is an address from the settings.
std::string linkFor(const char* key, const char* setting)
{
    // The name and the default are joined with "=", the form the literal texts below use. The
    // joined string is a temporary that lives until the call returns, so passing its c_str() is
    // valid.
    return OGQLocalizeZString((std::string(key) + "=" + ns::AppConfiguration::stringForKey(setting)).c_str());
}

// Keeps the dictionaries of the list in their order and leaves out entries of another kind, so the
// result can be shorter than the list. A null list gives no paragraphs. The cell and its height
// both use this, which keeps them in step.
OGQSettingsMenuDescriptionCell::ParagraphList paragraphs(const ns::ArrayPtr& list)
{
    OGQSettingsMenuDescriptionCell::ParagraphList out;
    if (list)
        for (const ns::Value& entry : *list)
            if (auto paragraph = entry.dictionary())
                out.push_back(paragraph);
    return out;
}

// An empty address ends in a warning in the log and nothing is opened. The link functions can
// therefore return an empty string without a check in each caller.
void openURL(const std::string& url)
{
    if (url.empty()) {
        ns::logWarning("settings: a link of the about menu has no address set");
        return;
    }
    // Where no browser starts, the person is offered the address to copy.
    (void)ui::openURLOrOfferToCopy(url);
}

} // namespace

// The object has to be owned by a shared_ptr, because the usage switch's action relies on
// weak_from_this(), which yields an empty pointer for an object without such an owner.
std::shared_ptr<OGQAboutMenuCollection> OGQAboutMenuCollection::init()
{
    return std::make_shared<OGQAboutMenuCollection>();
}

std::string OGQAboutMenuCollection::usageInfoHeader()
{
    return OGQLocalizeZString("$$$/OGQSettings/AboutMenuCollection/UsageInfoHeader=Usage Info");
}

// Used both to fill the switch cell and to measure it, so a change of wording changes the row's
// height with it.
std::string OGQAboutMenuCollection::sendUsageReportsText()
{
    return OGQLocalizeZString("$$$/OGQSettings/AboutMenuCollection/SendUsageReportsLabel=Send Usage Info");
}

std::string OGQAboutMenuCollection::usageLearnMoreActionText()
{
    return OGQLocalizeZString("$$$/OGQSettings/AboutMenuCollection/UsageLearnMoreActionLabel=Learn More");
}

// The address can be replaced by a localized text under this key; the configured one is only the
// default. The other links of the menu work the same way.
std::string OGQAboutMenuCollection::usageLearnMoreLink()
{
    return linkFor("$$$/OGQSettings/AboutMenuCollection/UsageLearnMoreLink",
                   ns::AppConfiguration::kSettingsUsageLearnMoreURL);
}

std::string OGQAboutMenuCollection::legalHeader()
{
    return OGQLocalizeZString("$$$/OGQSettings/AboutMenuCollection/LegalHeader=Legal");
}

std::string OGQAboutMenuCollection::termsOfUseText()
{
    return OGQLocalizeZString("$$$/OGQSettings/AboutMenuCollection/TermsOfUseLabel=Terms of Use");
}

std::string OGQAboutMenuCollection::termsOfUseLink()
{
    return linkFor("$$$/OGQSettings/AboutMenuCollection/TermsOfUseLink", ns::AppConfiguration::kSettingsTermsOfUseURL);
}

std::string OGQAboutMenuCollection::privacyPolicyText()
{
    return OGQLocalizeZString("$$$/OGQSettings/AboutMenuCollection/PrivacyPolicyLabel=Privacy Policy");
}

std::string OGQAboutMenuCollection::privacyPolicyLink()
{
    return linkFor("$$$/OGQSettings/AboutMenuCollection/PrivacyPolicyLink",
                   ns::AppConfiguration::kSettingsPrivacyPolicyURL);
}

std::string OGQAboutMenuCollection::thirdPartyText()
{
    return OGQLocalizeZString("$$$/OGQSettings/AboutMenuCollection/ThirdPartyLabel=Third-Party Notices");
}

std::string OGQAboutMenuCollection::thirdPartyLink()
{
    return linkFor("$$$/OGQSettings/AboutMenuCollection/ThirdPartyLink",
                   ns::AppConfiguration::kSettingsThirdPartyNoticesURL);
}

std::string OGQAboutMenuCollection::copyrightText()
{
    return OGQLocalizeZString(
        "$$$/OGQSettings/AboutMenuCollection/CopyrightText=\u00A9 2026 Voruza. All rights reserved.\n\nVoruza, the "
        "Voruza logo and Pelloc are either registered trademarks or trademarks of Voruza in the United States and/or "
        "other countries.");
}

// Builds the address of the app's review page from the configured base. With no base the result is
// empty, which openURL() reports in the log. For the id 123 an OS before 8.0 gets the base
// followed by "/app/id123"; from 8.0 on the id goes into the query as "id=123", with the page and
// sort settings after it.
std::string OGQAboutMenuCollection::reviewLinkForStoreId(const std::string& appStoreId)
{
    const std::string base = ns::AppConfiguration::stringForKey(ns::AppConfiguration::kAppStoreReviewBaseURL);
    if (base.empty())
        return {};
    if (OGQCurrentOSVersionIs8_0OrLater())
        return base + "/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=" + appStoreId +
               "&onlyLatestVersion=true&pageNumber=0&sortOrdering=1";
    return base + "/app/id" + appStoreId;
}

// Without settings data the title is empty.
std::string OGQAboutMenuCollection::menuTitle() const
{
    auto data = settingsData();
    return data ? data->aboutMenuTitle() : std::string();
}

// Decides whether the acknowledgements section has an item, a header and a height. True also
// implies that settingsData() was not null, and the header method relies on this when it uses its
// data without a further check.
bool OGQAboutMenuCollection::hasAcknowledgements() const
{
    auto data = settingsData();
    return data && data->implementsAppAcknowledgementsHeader();
}

// Without settings data nothing happens and nothing is logged; the warning is for a missing
// address only.
void OGQAboutMenuCollection::openReviewLink()
{
    auto data = settingsData();
    if (data)
        openURL(reviewLinkForStoreId(data->appStoreId()));
}

// Row 0 is the terms, 1 the privacy policy and 2 the third-party notices. The texts arrays in the
// cell and size methods have the same order, and a change in one alone would make a row open
// another row's link. Other rows do nothing.
void OGQAboutMenuCollection::openLegalLink(long row)
{
    switch (row) {
    case 0:
        openURL(termsOfUseLink());
        break;
    case 1:
        openURL(privacyPolicyLink());
        break;
    case 2:
        openURL(thirdPartyLink());
        break;
    default:
        break;
    }
}

// The acknowledgements section stays in place with no items when there is nothing to acknowledge,
// so the sections after it keep their numbers.
long OGQAboutMenuCollection::collectionViewNumberOfItemsInSection(ui::CollectionView&, long section)
{
    switch (section) {
    case kAppSection:
    case kUsageSection:
        return 2;
    case kAcknowledgementsSection:
        return hasAcknowledgements() ? 1 : 0;
    case kLegalSection:
        return 3;
    case kCopyrightSection:
        return 1;
    default:
        return 0;
    }
}

// Takes a reusable cell by its class's identifier and fills it from the current data. Without
// settings data, or for a path outside the menu, the result is null.
std::shared_ptr<ui::CollectionViewCell>
OGQAboutMenuCollection::collectionViewCellForItemAtIndexPath(ui::CollectionView& view, const ns::IndexPath& path)
{
    auto data = settingsData();
    if (!data)
        return nullptr;
    // Captures the view and the path by reference, which is enough because it is used only within
    // this call.
    auto dequeue = [&view, &path](const std::string& identifier) {
        return view.dequeueReusableCellWithReuseIdentifier(identifier, path);
    };
    const double textInset = OGQSettingsConstants::aboutTextLeftInset();
    switch (path.section) {
    case kAppSection:
        if (path.item == 0) {
            // The identifier comes from the same class as the cast, so the two have to be changed
            // together.
            auto cell = std::dynamic_pointer_cast<OGQSettingsMenuDescriptionCell>(
                dequeue(OGQSettingsMenuDescriptionCell::identifier()));
            cell->setTitle(data->appDescriptionTitle(), paragraphs(data->appDescription()));
            cell->setLeftInset(OGQSettingsConstants::appDescriptionLeftInset());
            return cell;
        }
        if (path.item == 1) {
            auto cell = std::dynamic_pointer_cast<OGQSettingsMenuSubmitReviewCell>(
                dequeue(OGQSettingsMenuSubmitReviewCell::identifier()));
            // The submit review row takes its accent colour and app name from the data at each
            // call, so a reused cell does not keep older ones.
            cell->setAccentColor(data->accentColor());
            cell->setAppName(data->appName());
            cell->setLeftInset(OGQSettingsConstants::appDescriptionLeftInset());
            return cell;
        }
        break;
    case kAcknowledgementsSection:
        if (path.item == 0 && hasAcknowledgements()) {
            auto cell = std::dynamic_pointer_cast<OGQSettingsMenuDescriptionCell>(
                dequeue(OGQSettingsMenuDescriptionCell::identifier()));
            cell->setTitle(data->appAcknowledgementsTitle(), paragraphs(data->appAcknowledgementsDescription()));
            return cell;
        }
        break;
    case kUsageSection:
        if (path.item == 0) {
            auto cell =
                std::dynamic_pointer_cast<OGQSettingsMenuSwitchCell>(dequeue(OGQSettingsMenuSwitchCell::identifier()));
            cell->setAccentColor(data->accentColor());
            cell->setText(sendUsageReportsText());
            // The switch starts from the data's value, while a change goes to the delegate. The
            // cell itself is not the record of the choice.
            cell->setOn(data->analyticsOptIn());
            // The cell holds its action, so a strong pointer there would keep this collection
            // alive as long as the cell. With the weak one a switch used after the collection is
            // gone does nothing. The delegate is looked up at the moment of the change, so one
            // that is set after the cell was made is still reached.
            std::weak_ptr<OGQAboutMenuCollection> weak = weak_from_this();
            cell->setAction([weak](bool on) {
                auto self = weak.lock();
                if (auto delegate = self ? self->settingsDelegate() : nullptr)
                    delegate->setAnalyticsOptIn(on);
            });
            cell->setLeftInset(textInset);
            return cell;
        }
        if (path.item == 1) {
            auto cell = std::dynamic_pointer_cast<OGQSettingsMenuUsageLearnMoreCell>(
                dequeue(OGQSettingsMenuUsageLearnMoreCell::identifier()));
            cell->setAccentColor(data->accentColor());
            cell->setText(data->appUsageLearnMoreText(), usageLearnMoreActionText());
            cell->setLeftInset(textInset);
            return cell;
        }
        break;
    case kLegalSection:
        // The range is checked here because item is used as an index into the three texts.
        if (path.item >= 0 && path.item < 3) {
            auto cell = std::dynamic_pointer_cast<OGQSettingsMenuLabelCellBase>(
                dequeue(OGQSettingsMenuLabelCellBase::identifier()));
            cell->setTextColor(data->accentColor());
            const std::string texts[] = {termsOfUseText(), privacyPolicyText(), thirdPartyText()};
            cell->setText(texts[path.item]);
            return cell;
        }
        break;
    case kCopyrightSection:
        if (path.item == 0) {
            auto cell = std::dynamic_pointer_cast<OGQSettingsMenuCopyrightInfoCell>(
                dequeue(OGQSettingsMenuCopyrightInfoCell::identifier()));
            cell->setText(copyrightText());
            return cell;
        }
        break;
    default:
        break;
    }
    return nullptr;
}

// Only section headers are supplied; another kind gets null.
std::shared_ptr<ui::CollectionReusableView> OGQAboutMenuCollection::collectionViewViewForSupplementaryElementOfKind(
    ui::CollectionView& view, const std::string& kind, const ns::IndexPath& path)
{
    if (kind != ui::CollectionElementKindSectionHeader)
        return nullptr;
    auto header = std::dynamic_pointer_cast<OGQSettingsMenuHeader>(
        view.dequeueReusableSupplementaryViewOfKind(kind, OGQSettingsMenuHeader::identifier(), path));
    auto data = settingsData();
    header->setHidden(false);
    header->setTopDividerHidden(false);
    switch (path.section) {
    case kAppSection:
        header->setTitle(data ? data->appDescriptionHeader() : std::string());
        header->setTopDividerHidden(true);
        break;
    case kAcknowledgementsSection:
        // The divider above is hidden here and in the app section, while the usage and legal
        // headers keep theirs.
        if (hasAcknowledgements()) {
            header->setTitle(data->appAcknowledgementsHeader());
            header->setTopDividerHidden(true);
        } else {
            header->setHidden(true);
        }
        break;
    case kUsageSection:
        header->setTitle(usageInfoHeader());
        break;
    case kLegalSection:
        header->setTitle(legalHeader());
        break;
    default:
        header->setHidden(true);
        break;
    }
    return header;
}

void OGQAboutMenuCollection::collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view, const ns::IndexPath& path)
{
    // Deselected before a link opens, so the row is not left selected while the browser is in
    // front. Item 0 of the usage section has no branch below, since its switch reports through its
    // own action.
    view.deselectItemAtIndexPath(path, false);
    if (path.section == kAppSection && path.item == 1)
        openReviewLink();
    else if (path.section == kUsageSection && path.item == 1)
        openURL(usageLearnMoreLink());
    else if (path.section == kLegalSection)
        openLegalLink(path.item);
}

std::optional<ui::Size> OGQAboutMenuCollection::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& view,
                                                                                           ui::CollectionViewLayout&,
                                                                                           const ns::IndexPath& path)
{
    auto data = settingsData();
    const double full = view.frame().width();
    const double w = full - OGQSettingsConstants::aboutTextLeftInset();
    // Without data the rows keep a width but have no height, in line with the cell method, which
    // then has no cell to give.
    if (!data)
        return ui::Size{w, 0};
    switch (path.section) {
    case kAppSection:
        if (path.item == 0)
            return ui::Size{w, OGQSettingsMenuDescriptionCell::heightForTitle(data->appDescriptionTitle(),
                                                                              paragraphs(data->appDescription()), w)};
        if (path.item == 1)
            return ui::Size{w, OGQSettingsMenuSubmitReviewCell::heightForActionTextWithAppName(data->appName(), w)};
        break;
    case kAcknowledgementsSection:
        if (path.item == 0 && hasAcknowledgements())
            return ui::Size{
                w, OGQSettingsMenuDescriptionCell::heightForTitle(
                       data->appAcknowledgementsTitle(), paragraphs(data->appAcknowledgementsDescription()), w)};
        break;
    case kUsageSection:
        // The usage rows span the full width, but their text is measured at w because the cells
        // indent it themselves by the same inset.
        if (path.item == 0)
            return ui::Size{full, OGQSettingsMenuSwitchCell::heightForText(sendUsageReportsText(), w)};
        if (path.item == 1)
            return ui::Size{full, OGQSettingsMenuUsageLearnMoreCell::heightForText(data->appUsageLearnMoreText(),
                                                                                   usageLearnMoreActionText(), w)};
        return ui::Size{full, 0};
    case kLegalSection: {
        // Must list the texts in the order the cell method uses, or a row would get the height of
        // another row's text.
        const std::string texts[] = {termsOfUseText(), privacyPolicyText(), thirdPartyText()};
        if (path.item >= 0 && path.item < 3)
            return ui::Size{w, OGQSettingsMenuLabelCellBase::heightForText(texts[path.item], w)};
        break;
    }
    case kCopyrightSection:
        if (path.item == 0)
            return ui::Size{w, OGQSettingsMenuCopyrightInfoCell::heightForText(copyrightText(), w)};
        break;
    default:
        break;
    }
    // Reached for items that do not exist, such as item 0 of the acknowledgements section when
    // there is nothing to acknowledge.
    return ui::Size{w, 0};
}

std::optional<ui::EdgeInsets>
OGQAboutMenuCollection::collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                   long section)
{
    // These sections are indented as a whole. The app and usage sections get no inset here because
    // their cells set a left inset of their own, and both together would indent the text twice.
    if (section == kAcknowledgementsSection || section == kLegalSection || section == kCopyrightSection)
        return ui::EdgeInsets{0, OGQSettingsConstants::aboutTextLeftInset(), 0, 0};
    return ui::EdgeInsets{};
}

std::optional<ui::Size>
OGQAboutMenuCollection::collectionViewLayoutReferenceSizeForHeaderInSection(ui::CollectionView& view,
                                                                            ui::CollectionViewLayout&, long section)
{
    // Has to name the same sections for which the header method leaves its header visible. A
    // section that is not named gets a zero size, so no empty band is left above it.
    const bool shown = section == kAppSection || section == kUsageSection || section == kLegalSection ||
                       (section == kAcknowledgementsSection && hasAcknowledgements());
    return shown ? ui::Size{view.frame().width(), OGQSettingsConstants::headerHeight()} : ui::Size{};
}
