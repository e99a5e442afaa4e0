/*
 * Builds works in progress and their revisions from reply records, picks the picture that suits a
 * wanted size, and archives, copies and shares the result. The work's parser hands each entry of
 * "revisions" to the revision parser and then orders the revisions by date. The revision parser
 * splits the pictures into two sorted lists, and the size lookups depend on that order. The tags
 * of a work are not stored but gathered from its revisions at each call. Both classes must be
 * registered before an archived work can be read back, because its revisions are archived inside
 * it.
 */
#include "publish/base/content/VoruzaPublishContent.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "publish/base/content/VoruzaPublishCalls.h"
#include "platform/ui/kernel/Screen.h"
#include "publish/kit/base/GXKitConstants.h"

#include <algorithm>
#include <set>

using namespace voruza_publish_calls;

namespace {

// Cuts ASCII blanks from both ends and keeps those inside: " black white\n" becomes "black white".
// A text of blanks alone becomes empty.
std::string trimmed(const std::string& text)
{
    const char* blanks = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(blanks);
    // Without this exit substr would be called with npos as its start and would throw.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The lambda is true only for strictly ascending pairs, as std::stable_sort requires; pictures
// that compare equal keep the order in which they were added.
void sortAscending(std::vector<VoruzaPublishImageRefPtr>& refs)
{
    std::stable_sort(refs.begin(), refs.end(),
                     [](const auto& a, const auto& b) { return a->compare(*b) == VoruzaPublishOrdering::Ascending; });
}

} // namespace

// Takes a plain number rather than the enumeration, so a value outside the known sources still
// gets an answer, "UNKNOWN".
std::string stringForWIPSourceType(long sourceType)
{
    switch (sourceType) {
    case long(VoruzaPublishWIPSourceType::Camera):
        return "CAMERA";
    case long(VoruzaPublishWIPSourceType::PhotoAlbum):
        return "PHOTO-ALBUM";
    case long(VoruzaPublishWIPSourceType::External):
        return "EXTERNAL";
    default:
        return "UNKNOWN";
    }
}

// Always gives a revision; what the record lacks stays unset, and a missing id becomes a null
// value.
std::shared_ptr<VoruzaPublishWIPRevision> VoruzaPublishWIPRevision::objectFromJson(const ns::Value& json)
{
    auto revision = std::make_shared<VoruzaPublishWIPRevision>();
    revision->revisionId = VoruzaPublishNumberKeyPathNilIfNull(json, "id").value_or(ns::Value());
    revision->revisionDescription = VoruzaPublishStringKeyPathNilIfNull(json, "description");
    if (auto images = VoruzaPublishDictKeyPathNilIfNull(json, "images")) {
        // The entry's key becomes the picture's name and also chooses its list: "thumb_200" starts
        // with "thumb" and goes to the thumbnails, while "max_1200" or "my_thumb" goes to the
        // images.
        for (const auto& [name, entry] : *images) {
            auto ref = std::make_shared<VoruzaPublishImageRef>();
            ref->name = name;
            // A picture without a usable address is still kept with its size, so a lookup can
            // return a picture whose path is unset.
            if (auto address = VoruzaPublishURLKeyPathNilIfNull(entry, "url"))
                ref->path = address->absoluteString();
            // A missing width or height counts as 0, so such a picture meets a request only where
            // that side of the request is 0 or less.
            ref->size = {float(VoruzaPublishNumberKeyPathZeroIfNull(entry, "width").doubleValue()),
                         float(VoruzaPublishNumberKeyPathZeroIfNull(entry, "height").doubleValue())};
            (name.rfind("thumb", 0) == 0 ? revision->thumbnails : revision->images).push_back(ref);
        }
        // imageConstrainedToSize returns the first picture that is large enough, so both lists
        // must be in ascending order before anyone asks for a size.
        sortAscending(revision->thumbnails);
        sortAscending(revision->images);
    }
    revision->createdOn = VoruzaPublishDateKeyPathNilIfNull(json, "created_on");
    // Elements that are not text are passed over; the others are trimmed and keep their order.
    if (auto tags = VoruzaPublishArrayKeyPathNilIfNull(json, "tags"))
        for (const auto& tag : *tags)
            if (const std::string* text = tag.string())
                revision->tags.push_back(trimmed(*text));
    revision->url = VoruzaPublishURLKeyPathNilIfNull(json, "url");
    revision->shortUrl = VoruzaPublishURLKeyPathNilIfNull(json, "short_url");
    return revision;
}

// Returns the first picture that covers the wanted size on both sides, which is the smallest fit
// when the list is ascending. At scale 2 a request for 300x200 becomes 600x400, so from 404x316,
// 600x450 and 1200x900 it picks 600x450. If none is large enough the last one is returned, and an
// empty list gives null.
VoruzaPublishImageRefPtr
VoruzaPublishWIPRevision::imageConstrainedToSize(cg::Size size, const std::vector<VoruzaPublishImageRefPtr>& ascending)
{
    // The wanted size is multiplied by the screen's scale before it is compared with the pictures'
    // sizes; a scale of 1 or less leaves it unchanged.
    const double scale = ui::Screen::mainScreen()->scale();
    if (scale > 1)
        size = {size.width * scale, size.height * scale};
    // Both sides must fit: for 600x400, a picture of 800x300 is passed over although it is wide
    // enough.
    for (const auto& ref : ascending)
        if (ref->size.width >= size.width && ref->size.height >= size.height)
            return ref;
    return ascending.empty() ? nullptr : ascending.back();
}

VoruzaPublishImageRefPtr VoruzaPublishWIPRevision::imageConstrainedToSize(cg::Size size) const
{
    return imageConstrainedToSize(size, images);
}

// Falls back to the images only when there are no thumbnails at all. A list with entries always
// yields one, so a thumbnail smaller than the request still wins over a larger image.
VoruzaPublishImageRefPtr VoruzaPublishWIPRevision::thumbnailConstrainedToSize(cg::Size size) const
{
    if (auto ref = imageConstrainedToSize(size, thumbnails))
        return ref;
    return imageConstrainedToSize(size, images);
}

// Unset in two cases: there is no picture, or the chosen picture has no path.
std::optional<std::string> VoruzaPublishWIPRevision::imagePathConstrainedToSize(cg::Size size) const
{
    auto ref = imageConstrainedToSize(size);
    return ref ? ref->path : std::nullopt;
}

std::optional<std::string> VoruzaPublishWIPRevision::thumbnailPathConstrainedToSize(cg::Size size) const
{
    auto ref = thumbnailConstrainedToSize(size);
    return ref ? ref->path : std::nullopt;
}

// Both bounds are exclusive, so a picture exactly as high as either constant is refused, and so is
// a revision without a picture.
bool GXWIPRevisionCanBeAirplayed(const VoruzaPublishWIPRevision& revision)
{
    const auto image = revision.image();
    return image && image->size.height > kGXMinHeightForAirplay && image->size.height < kGXMaxHeightForAirplay;
}

std::string VoruzaPublishWIPRevision::description() const
{
    return "<VoruzaPublishWIPRevision revisionId:'" + std::to_string(VoruzaPublishIntegerValue(revisionId)) +
           "', description:'" + revisionDescription.value_or("(null)") + "'>";
}

void VoruzaPublishWIPRevision::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    coder.encodeObject(revisionId, "revisionId");
    coder.encodeObject(revisionDescription ? ns::Value(*revisionDescription) : ns::Value(), "revisionDescription");
    // The range constructor turns each pointer into the archiver's base type; the pictures
    // themselves are not copied.
    coder.encodeObjects(std::vector<ns::CodingPtr>(images.begin(), images.end()), "images");
    coder.encodeObjects(std::vector<ns::CodingPtr>(thumbnails.begin(), thumbnails.end()), "thumbnails");
    auto tagList = ns::Array::create();
    for (const auto& tag : tags)
        tagList->addObject(ns::Value(tag));
    coder.encodeObject(ns::Value(tagList), "tags");
    coder.encodeObject(createdOn ? ns::Value(*createdOn) : ns::Value(), "createdOn");
    coder.encodeObjects(std::vector<ns::CodingPtr>(comments.begin(), comments.end()), "comments");
    coder.encodeObject(urlValue(url), "url");
    coder.encodeObject(urlValue(shortUrl), "shortUrl");
}

void VoruzaPublishWIPRevision::registerArchiveClass()
{
    ns::KeyedUnarchiver::registerClass("VoruzaPublishWIPRevision", [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr {
        auto r = std::make_shared<VoruzaPublishWIPRevision>();
        r->revisionId = coder.decodeValue("revisionId");
        r->revisionDescription = textOf(coder.decodeValue("revisionDescription"));
        // Archived objects arrive as pointers to const base objects. The cast drops those of
        // another class, and a new picture is made because the list holds modifiable ones. The
        // stored order is kept, so the ascending order survives without sorting again.
        for (const auto& ref : coder.decodeObjects("images"))
            if (auto image = std::dynamic_pointer_cast<const VoruzaPublishImageRef>(ref))
                r->images.push_back(std::make_shared<VoruzaPublishImageRef>(*image));
        for (const auto& ref : coder.decodeObjects("thumbnails"))
            if (auto image = std::dynamic_pointer_cast<const VoruzaPublishImageRef>(ref))
                r->thumbnails.push_back(std::make_shared<VoruzaPublishImageRef>(*image));
        // The tags were trimmed when the reply was parsed, so they are taken as stored.
        if (auto tagList = coder.decodeValue("tags").array())
            for (const auto& tag : *tagList)
                if (const std::string* text = tag.string())
                    r->tags.push_back(*text);
        r->createdOn = dateOf(coder.decodeValue("createdOn"));
        // The addresses are archived as values of their own and go through VoruzaPublishWebURL
        // again on the way back.
        r->url = VoruzaPublishWebURL(textOf(coder.decodeValue("url")));
        r->shortUrl = VoruzaPublishWebURL(textOf(coder.decodeValue("shortUrl")));
        return r;
    });
}

std::shared_ptr<const ns::Coding> VoruzaPublishWIPRevision::copyObject() const
{
    auto other = std::make_shared<VoruzaPublishWIPRevision>();
    other->revisionId = revisionId;
    return other;
}

// Always gives a work; missing values leave their fields unset or at a fallback.
std::shared_ptr<VoruzaPublishWorkInProgress> VoruzaPublishWorkInProgress::objectFromJson(const ns::Value& json)
{
    auto wip = std::make_shared<VoruzaPublishWorkInProgress>();
    wip->workInProgressId = VoruzaPublishNumberKeyPathNilIfNull(json, "id").value_or(ns::Value());
    wip->title = VoruzaPublishStringKeyPathNilIfNull(json, "title");
    wip->privacyLevel = VoruzaPublishPrivacyLevelFromString(VoruzaPublishStringKeyPathNilIfNull(json, "privacy"));
    wip->url = VoruzaPublishURLKeyPathNilIfNull(json, "url");
    // The revisions come as a dictionary whose keys are ignored; their order is made from their
    // dates alone.
    if (auto revisions = VoruzaPublishDictKeyPathNilIfNull(json, "revisions")) {
        for (const auto& [key, revision] : *revisions)
            wip->revisions.push_back(VoruzaPublishWIPRevision::objectFromJson(revision));
        // Newest first; a revision without a date goes last.
        std::stable_sort(wip->revisions.begin(), wip->revisions.end(), [](const auto& a, const auto& b) {
            // A dated revision precedes an undated one, and two undated ones compare as equal in
            // both directions. That keeps the comparison strict, as the sort requires, and leaves
            // undated revisions in the order in which they were read.
            if (!a->createdOn || !b->createdOn)
                return a->createdOn.has_value() && !b->createdOn.has_value();
            return *a->createdOn > *b->createdOn;
        });
    }
    wip->createdDate = VoruzaPublishDateKeyPathNilIfNull(json, "created_on");
    // The owner may be a list of people or a single record, and both end as a list. An empty list,
    // an empty record or any other value leaves the owners as the new object had them.
    const ns::Value owner = VoruzaPublishValueForKeyPath(json, "owner");
    if (auto list = owner.array()) {
        if (!list->empty()) {
            wip->owners.clear();
            for (const auto& person : *list)
                wip->owners.push_back(VoruzaPublishUser::objectFromJson(person));
        }
    } else if (auto one = owner.dictionary(); one && !one->empty()) {
        wip->owners = {VoruzaPublishUser::objectFromJson(owner)};
    }
    wip->stats = VoruzaPublishDictKeyPathNilIfNull(json, "stats");
    // The dotted path steps into "stats". These counts are kept as the values found there, with no
    // check here that they are numbers.
    wip->views = VoruzaPublishValueForKeyPath(json, "stats.views");
    wip->comments = VoruzaPublishValueForKeyPath(json, "stats.comments");
    wip->revisionCount = VoruzaPublishValueForKeyPath(json, "stats.revisions");
    const auto mature = VoruzaPublishNumberKeyPathNilIfNull(json, "mature_content");
    // Without the flag the work counts as not mature; a missing access text likewise gives 0
    // without consulting the text mapping.
    wip->matureContent = mature && VoruzaPublishBoolValue(*mature);
    const auto access = VoruzaPublishStringKeyPathNilIfNull(json, "mature_access");
    wip->matureAccess = access ? VoruzaPublishMatureAccessFromString(*access) : 0;
    return wip;
}

// Joins the tags of all revisions without repeats, in order of first appearance. Revisions tagged
// "ink", "wip" and "wip", "blue" give "ink", "wip", "blue". The comparison is exact, so "Ink" and
// "ink" both stay.
std::vector<std::string> VoruzaPublishWorkInProgress::tags() const
{
    std::vector<std::string> all;
    // The set only remembers what was seen; returning its contents instead would give alphabetical
    // order.
    std::set<std::string> seen;
    for (const auto& revision : revisions)
        for (const auto& tag : revision->tags)
            if (seen.insert(tag).second)
                all.push_back(tag);
    return all;
}

std::uint64_t VoruzaPublishWorkInProgress::hash() const
{
    return hashOf(workInProgressId);
}

bool VoruzaPublishWorkInProgress::isEqual(const VoruzaPublishBaseModel* other) const
{
    return sameIdentity(*this, other);
}

// Prints the number that hash() gives, read as signed.
std::string VoruzaPublishWorkInProgress::description() const
{
    return "<VoruzaPublishWorkInProgress workInProgressId:'" + std::to_string(std::int64_t(hash())) + "', title:'" +
           title.value_or("(null)") + "'>";
}

void VoruzaPublishWorkInProgress::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    // The base class writes the shared content fields, which decodeContentKeys reads back; only
    // the fields added by this class are written below.
    VoruzaPublishContentObject::encodeWithCoder(coder);
    coder.encodeObject(workInProgressId, "workInProgressId");
    coder.encodeObject(revisionCount, "revisionCount");
    coder.encodeObjects(std::vector<ns::CodingPtr>(revisions.begin(), revisions.end()), "revisions");
    coder.encodeObject(stats ? ns::Value(stats) : ns::Value(), "stats");
}

void VoruzaPublishWorkInProgress::registerArchiveClass()
{
    ns::KeyedUnarchiver::registerClass("VoruzaPublishWorkInProgress", [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr {
        auto w = std::make_shared<VoruzaPublishWorkInProgress>();
        w->decodeContentKeys(coder);
        w->workInProgressId = coder.decodeValue("workInProgressId");
        w->revisionCount = coder.decodeValue("revisionCount");
        // Emptied first, so that the list holds the archived revisions and nothing else.
        w->revisions.clear();
        for (const auto& r : coder.decodeObjects("revisions"))
            if (auto rev = std::dynamic_pointer_cast<const VoruzaPublishWIPRevision>(r))
                w->revisions.push_back(std::make_shared<VoruzaPublishWIPRevision>(*rev));
        w->stats = coder.decodeValue("stats").dictionary();
        return w;
    });
}

// The revisions and the statistics are copied as pointers: the new work has its own list, but a
// change made inside a revision is seen through both works.
std::shared_ptr<const ns::Coding> VoruzaPublishWorkInProgress::copyObject() const
{
    auto other = std::make_shared<VoruzaPublishWorkInProgress>();
    copyContentInto(*other);
    other->workInProgressId = workInProgressId;
    other->revisionCount = revisionCount;
    other->revisions = revisions;
    other->stats = stats;
    return other;
}

// The result always holds an ns::URL, an empty one when the work has none, so the type inside
// std::any does not vary.
std::any VoruzaPublishWorkInProgress::activityViewControllerPlaceholderItem(ui::ActivityViewController*) const
{
    return url.value_or(ns::URL());
}

std::any VoruzaPublishWorkInProgress::activityViewControllerItemForActivityType(ui::ActivityViewController*,
                                                                                const std::string& activityType) const
{
    return VoruzaPublishActivityItem(activityType, "IDS_FOLIVOSDK_WIP_SHARE_IMAGE_EMAIL_BODY", title,
                                     "IDS_FOLIVOSDK_WIP_SHARE_IMAGE_TWITTER_BODY", title, url);
}

// The subject is the same for every activity type, and empty for a work without a title.
std::string VoruzaPublishWorkInProgress::activityViewControllerSubjectForActivityType(ui::ActivityViewController*,
                                                                                      const std::string&) const
{
    return title.value_or(std::string());
}
