/*
 * Turns feed activities into row titles and lists of people. The factories only store the
 * activity, under its base class; the getters cast it back to the class they expect and read it
 * anew on each call, so a changed activity shows in the next title. Where a title needs a name and
 * there is none, or the format does not fit, the result is no title rather than a half-filled one.
 * The people lists built here are empty, not none, when nobody is found.
 */
#include "publish/kit/items/GXActivityTableItems.h"

#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/graphics/Text.h"
#include "publish/base/parts/VoruzaPublishComment.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/parts/VoruzaPublishCuratedGallery.h"
#include "publish/base/content/VoruzaPublishProfile.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/kit/base/GXLocalization.h"

namespace {

std::string kitText(const char* key, const char* english)
{
    return GXLocalizedStringFromBundle(key, english, GXKitBundle::bundle());
}

// The table's format filled with the arguments; a table text that does not fit them gives none.
std::optional<std::string> filled(const std::string& format, std::initializer_list<ns::FormatArg> args)
{
    return ns::formatChecked(format, args);
}

using Profiles = std::vector<std::shared_ptr<VoruzaPublishProfile>>;

// The one person of an entry, none left out.
std::optional<Profiles> onePerson(std::shared_ptr<VoruzaPublishProfile> person)
{
    // A null person gives an empty list, which callers can tell from the none of the base class.
    Profiles people;
    if (person)
        people.push_back(std::move(person));
    return people;
}

// Returns a reference into the profile, so the caller must keep the profile alive while using it.
// The none is static because a local one would be gone on return.
const std::optional<std::string>& displayNameOf(const std::shared_ptr<VoruzaPublishProfile>& person)
{
    static const std::optional<std::string> none;
    return person ? person->displayName : none;
}

// "Name" and the table's words, as "%@ %@"; none without a name.
std::optional<std::string> nameAndWords(const std::shared_ptr<VoruzaPublishProfile>& person, const char* key,
                                        const char* english)
{
    const auto& name = displayNameOf(person);
    if (!name)
        return std::nullopt;
    // The table's words go in as an argument, not as the format, so a percent sign in them is
    // plain text. A person named Ana gives "Ana created a new project" with the English words.
    return filled("%@ %@", {*name, kitText(key, english)});
}

// Each newline of the platform's set (LF, VT, FF, CR, NEL, the line and paragraph separators) as one blank.
std::string oneLine(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Plain char may be signed, and then the comparisons with 0xC2 and 0xE2 below would never
        // match.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Each character is replaced by itself, so CR LF leaves two blanks: "a\r\nb" becomes "a",
        // two blanks, "b".
        if (c >= 0x0A && c <= 0x0D) {
            out += ' ';
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
            // NEL is the two bytes C2 85 in UTF-8. The length test comes first, so a lone C2 at
            // the end is copied instead of reading past the text.
            out += ' ';
            ++i;
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            out += ' ';
            // The line and paragraph separators are E2 80 A8 and E2 80 A9; skipping two here and
            // one in the loop header passes all three bytes.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

// Calls the virtual actionTitle, so a row that overrides only that one gets its attributed form
// here. The comment row overrides this method instead, and its actionTitle stays none.
std::optional<cg::AttributedString> GXActivityTableItem::attributedActionTitle() const
{
    return cg::AttributedString(actionTitle().value_or(std::string()));
}

std::shared_ptr<GXActivityNewProjectCommentItem>
GXActivityNewProjectCommentItem::itemWithActivity(std::shared_ptr<VoruzaPublishActivityNewProjectComment> activity)
{
    auto item = std::make_shared<GXActivityNewProjectCommentItem>();
    // Stored as the base class, which is why the getters need actionAs; activityId is left for the
    // caller to set.
    item->activity = std::move(activity);
    return item;
}

std::optional<cg::AttributedString> GXActivityNewProjectCommentItem::attributedActionTitle() const
{
    auto action = actionAs<VoruzaPublishActivityNewProjectComment>();
    // The temporary pointer passed here ends with the statement, but action still holds the
    // commenter, so the reference to the name stays valid.
    const auto& name = displayNameOf(action ? action->commenter : nullptr);
    // Also covers a null action, which has no name; the lines below may therefore use action
    // unchecked.
    if (!name)
        return std::nullopt;
    // A missing comment or body is quoted as an empty text, so the title still appears.
    const std::string body = action->comment && action->comment->body ? oneLine(*action->comment->body) : "";
    const auto text =
        filled(kitText("IDS_FOLIVOSDK_ACTIVITY_NEW_PROJECT_COMMENT_BODY", "%@: \u201c%@\u201d"), {*name, body});
    if (!text)
        return std::nullopt;
    cg::MutableAttributedString title(*text);
    // The name is searched for in the finished text, because a translated format may place it
    // elsewhere than at the start.
    const std::size_t at = text->find(*name);
    // An empty name would be found at 0 and give an empty range.
    if (at != std::string::npos && !name->empty()) {
        // Attribute ranges count UTF-16 units while find counts bytes: "José" at the start spans 5
        // bytes but 4 units, so its range is {0, 4}. If either offset cannot be had, the title
        // stays without bold.
        const auto start = ns::utf16OffsetFromUTF8(*text, at);
        const auto end = ns::utf16OffsetFromUTF8(*text, at + name->size());
        if (start && end) {
            cg::TextAttributes bold;
            bold.font = cg::Font::boldSystemFont(13);
            title.addAttributes(bold, {*start, *end - *start});
        }
    }
    return cg::AttributedString(title);
}

std::optional<Profiles> GXActivityNewProjectCommentItem::actionUsers() const
{
    auto action = actionAs<VoruzaPublishActivityNewProjectComment>();
    return onePerson(action ? action->commenter : nullptr);
}

std::shared_ptr<GXActivitySavedToCollectionItem>
GXActivitySavedToCollectionItem::itemWithActivity(std::shared_ptr<VoruzaPublishActivitySavedToCollection> activity)
{
    auto item = std::make_shared<GXActivitySavedToCollectionItem>();
    item->activity = std::move(activity);
    return item;
}

std::optional<std::string> GXActivitySavedToCollectionItem::actionTitle() const
{
    auto action = actionAs<VoruzaPublishActivitySavedToCollection>();
    const auto& name = displayNameOf(action ? action->collectionOwner : nullptr);
    if (!name)
        return std::nullopt;
    // Held as unsigned long to match the %lu of the format. Three projects saved by Ana give "Ana
    // added 3 projects to a collection"; the singular format has no number and so takes the name
    // alone.
    const unsigned long count = action->projectsSaved.size();
    if (count >= 2)
        return filled(kitText("IDS_FOLIVOSDK_ACTIVITY_ADDED_TO_COLLECTION_MULTIPLE_TITLE",
                              "%@ added %lu projects to a collection"),
                      {*name, count});
    return filled(
        kitText("IDS_FOLIVOSDK_ACTIVITY_ADDED_TO_COLLECTION_SINGLE_TITLE", "%@ added 1 project to a collection"),
        {*name});
}

std::optional<Profiles> GXActivitySavedToCollectionItem::actionUsers() const
{
    auto action = actionAs<VoruzaPublishActivitySavedToCollection>();
    return onePerson(action ? action->collectionOwner : nullptr);
}

std::shared_ptr<GXActivityNewWIPItem>
GXActivityNewWIPItem::itemWithActivity(std::shared_ptr<VoruzaPublishActivityNewWIP> activity)
{
    auto item = std::make_shared<GXActivityNewWIPItem>();
    item->activity = std::move(activity);
    return item;
}

// The owner named in the title is the same field that actionUsers lists, so text and people agree.
std::optional<std::string> GXActivityNewWIPItem::actionTitle() const
{
    auto action = actionAs<VoruzaPublishActivityNewWIP>();
    return nameAndWords(action ? action->owner : nullptr, "IDS_FOLIVOSDK_ACTIVITY_NEW_WIP_TITLE",
                        "created a new work in progress");
}

std::optional<Profiles> GXActivityNewWIPItem::actionUsers() const
{
    auto action = actionAs<VoruzaPublishActivityNewWIP>();
    return onePerson(action ? action->owner : nullptr);
}

std::shared_ptr<GXActivityNewProjectItem>
GXActivityNewProjectItem::itemWithActivity(std::shared_ptr<VoruzaPublishActivityNewProject> activity)
{
    auto item = std::make_shared<GXActivityNewProjectItem>();
    item->activity = std::move(activity);
    return item;
}

std::optional<std::string> GXActivityNewProjectItem::actionTitle() const
{
    auto action = actionAs<VoruzaPublishActivityNewProject>();
    return nameAndWords(action ? action->projectOwnerProfile : nullptr, "IDS_FOLIVOSDK_ACTIVITY_NEW_PROJECT_TITLE",
                        "created a new project");
}

std::optional<Profiles> GXActivityNewProjectItem::actionUsers() const
{
    auto action = actionAs<VoruzaPublishActivityNewProject>();
    return onePerson(action ? action->projectOwnerProfile : nullptr);
}

std::shared_ptr<GXActivityProjectFeatureItem>
GXActivityProjectFeatureItem::itemWithActivity(std::shared_ptr<VoruzaPublishActivityProjectFeature> activity)
{
    auto item = std::make_shared<GXActivityProjectFeatureItem>();
    item->activity = std::move(activity);
    return item;
}

std::optional<std::string> GXActivityProjectFeatureItem::actionTitle() const
{
    auto action = actionAs<VoruzaPublishActivityProjectFeature>();
    // The title needs only the gallery's name, so a feature without owners still has one.
    if (!action || !action->gallery || !action->gallery->title)
        return std::nullopt;
    return filled(kitText("IDS_FOLIVOSDK_ACTIVITY_FEATURED_TITLE", "Featured on %@"), {*action->gallery->title});
}

std::optional<Profiles> GXActivityProjectFeatureItem::actionUsers() const
{
    auto action = actionAs<VoruzaPublishActivityProjectFeature>();
    // Unlike the single-person rows this one lists every owner in the project's order, passing
    // over null entries; an activity of another class gives an empty list.
    Profiles owners;
    if (action && action->contentObject)
        for (const auto& owner : action->contentObject->owners)
            if (owner)
                owners.push_back(owner);
    return owners;
}

std::shared_ptr<GXActivityAppreciatedItem>
GXActivityAppreciatedItem::itemWithActivity(std::shared_ptr<VoruzaPublishActivityAppreciation> activity)
{
    auto item = std::make_shared<GXActivityAppreciatedItem>();
    item->activity = std::move(activity);
    return item;
}

// Does not read the activity, so the title is there even when that is null. The people are not
// overridden and stay none.
std::optional<std::string> GXActivityAppreciatedItem::actionTitle() const
{
    return kitText("IDS_FOLIVOSDK_ACTIVITY_APPRECIATED_BY_TITLE", "Appreciated by");
}
