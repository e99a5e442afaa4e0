/*
 * Ties the rendition types to their names, and builds, copies, describes and archives the records
 * for a photo's revisions and renditions. A record made from a service link takes its GUID from
 * the href. A quick scanner reads plain links first and answers Found, None or Ask, and Ask hands
 * the same href to a regular expression. The two paths must agree, so a change to an expression
 * needs the same change in its scanner. A missing GUID or path is left out of an archive and shown
 * as "unknown" in a description.
 */
#include "model/assets/photo/VoruzaPhotoAssetRendition.h"

#include "model/assets/photo/VoruzaPhotoUtils.h"
#include "platform/foundation/text/RegularExpression.h"
#include "platform/foundation/objects/Value.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace {

struct TypeRow {
    VoruzaPhotoAssetRenditionType type;
    const char* name;
    const char* typeString;
};

// One row for each enum value, found by value and not by position, so the order of the rows
// carries no meaning. A new type needs a row here and a larger array size; without a row its
// string, name and link relation all come back as none.
constexpr std::array<TypeRow, 7> kTypes{{
    {VoruzaPhotoAssetRenditionType::ImageFullSize, "ImageFullSize", VoruzaPhotoAssetRenditionImageFullSize},
    {VoruzaPhotoAssetRenditionType::ImageFavorite, "ImageFavorite", VoruzaPhotoAssetRenditionImageFavorite},
    {VoruzaPhotoAssetRenditionType::ImagePreview, "ImagePreview", VoruzaPhotoAssetRenditionImagePreview},
    {VoruzaPhotoAssetRenditionType::Image2048, "Image2048", VoruzaPhotoAssetRenditionImage2048},
    {VoruzaPhotoAssetRenditionType::Image1024, "Image1024", VoruzaPhotoAssetRenditionImage1024},
    {VoruzaPhotoAssetRenditionType::ImageThumbnail2x, "ImageThumbnail2x", VoruzaPhotoAssetRenditionImageThumbnail2x},
    {VoruzaPhotoAssetRenditionType::ImageThumbnail, "ImageThumbnail", VoruzaPhotoAssetRenditionImageThumbnail},
}};

const TypeRow* rowOf(VoruzaPhotoAssetRenditionType type)
{
    // Returns a pointer into the static table, so it stays valid for the whole run. Null means a
    // number outside the enum, which an archive can bring in.
    for (const TypeRow& row : kTypes)
        if (row.type == type)
            return &row;
    return nullptr;
}

// Fixed expressions, compiled once; ICU's are safe to share between threads.
const ns::RegularExpression& revisionExpression()
{
    // The static pointer owns the expression, which is why a plain reference can be handed out.
    static const std::shared_ptr<ns::RegularExpression> expression =
        ns::RegularExpression::create(R"(/revisions/(.\w+))", ns::RegularExpression::CaseInsensitive);
    return *expression;
}

const ns::RegularExpression& renditionExpression()
{
    // The closing "$" ties the match to the end of the href: ".../renditions/cd34" gives "cd34",
    // while ".../renditions/cd34?x=1" gives nothing. Group 1 is the revision id, group 2 the
    // rendition id.
    static const std::shared_ptr<ns::RegularExpression> expression = ns::RegularExpression::create(
        R"(/revisions/(.\w+)/renditions/(.\w+)$)", ns::RegularExpression::CaseInsensitive);
    return *expression;
}

// The text of a capture group of the first match, or none.
std::optional<std::string> captured(const ns::RegularExpression& expression, std::string_view text, std::size_t group)
{
    std::optional<ns::TextCheckingResult> match = expression.firstMatchInString(text);
    // No match and a group without a range both end as none, so callers need not tell them apart.
    std::optional<ns::TextRange> range = match ? match->rangeAtIndex(group) : std::nullopt;
    if (!range)
        return std::nullopt;
    // The range is used as byte offsets into the same text that was searched, and the result is a
    // copy that outlives the view.
    return std::string(text.substr(range->location, range->length));
}

// The expressions' common case without the expression engine: ASCII ids between the fixed words. Anything
// else (a non-ASCII byte, an id of one character, a slash where an id starts) goes to the expression, so both
// give the same answer; listings read thousands of these.
bool asciiWord(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Only the text is lowered, so the word must be passed in lower case.
bool endsWithWordCaseless(std::string_view text, std::string_view word)
{
    if (text.size() < word.size())
        return false;
    text = text.substr(text.size() - word.size());
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i])
            return false;
    return true;
}

// Found means the id has been written. None means the expression could not match either, so it is
// not run. Ask means the scanner cannot tell and the expression must decide.
enum class Quick { Found, None, Ask };

// Bytes the expression reads otherwise: letters that fold to ASCII ones, and line ends, which "." refuses.
bool plainASCII(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte < 0x7f;
    });
}

bool allWord(std::string_view text)
{
    // True for empty text, which is why callers check the length first.
    return std::all_of(text.begin(), text.end(), asciiWord);
}

// "/revisions/(.\w+)/renditions/(.\w+)$": the last segment, after "/renditions/", after a revision segment,
// after "/revisions/". The ids must be two word characters or more, so the expression's "." takes a word
// character and every boundary stands where the slashes are.
Quick quickRenditionID(std::string_view href, std::string* id)
{
    // This test comes first because the None below rests on it: in plain ASCII, a text without a
    // slash cannot match a pattern that needs one.
    if (!plainASCII(href))
        return Quick::Ask;
    const std::size_t slash = href.rfind('/');
    if (slash == std::string_view::npos)
        return Quick::None;
    // Traced for "/photos/revisions/ab12/renditions/cd34": the last segment is "cd34" and what
    // stands before it is "/photos/revisions/ab12/renditions/". Cutting "/renditions/" leaves
    // "/photos/revisions/ab12", whose last segment "ab12" follows "/revisions/", so the id is
    // "cd34".
    const std::string_view last = href.substr(slash + 1);
    std::string_view before = href.substr(0, slash + 1);
    if (last.size() < 2 || !allWord(last) || !endsWithWordCaseless(before, "/renditions/"))
        return Quick::Ask;
    // The slash before "renditions" goes too, so the next rfind finds the one in front of the
    // revision id.
    before.remove_suffix(std::string_view("/renditions/").size());
    const std::size_t revisionSlash = before.rfind('/');
    if (revisionSlash == std::string_view::npos)
        return Quick::Ask;
    const std::string_view revision = before.substr(revisionSlash + 1);
    if (revision.size() < 2 || !allWord(revision) ||
        !endsWithWordCaseless(before.substr(0, revisionSlash + 1), "/revisions/"))
        return Quick::Ask;
    *id = std::string(last);
    return Quick::Found;
}

// "/revisions/(.\w+)", the first match: the word characters after the first "/revisions/".
Quick quickRevisionID(std::string_view href, std::string* id)
{
    if (!plainASCII(href))
        return Quick::Ask;
    constexpr std::string_view kWord = "/revisions/";
    std::size_t at = std::string_view::npos;
    // Walks forward so that the first "/revisions/" wins, as it does for the expression. In
    // "/photos/revisions/ab12/x" it is found at 7, the id starts at 18 and ends before 22, giving
    // "ab12".
    for (std::size_t i = 0; i + kWord.size() <= href.size(); ++i)
        if (endsWithWordCaseless(href.substr(0, i + kWord.size()), kWord)) {
            at = i + kWord.size();
            break;
        }
    if (at == std::string_view::npos)
        return Quick::None;
    // One character, then a word character at least; otherwise a later "/revisions/" may match.
    if (at + 1 >= href.size() || !asciiWord(href[at]) || !asciiWord(href[at + 1]))
        return Quick::Ask;
    // The two characters at the start are already known to be word characters, so the scan goes on
    // from the second and the id has at least two.
    std::size_t end = at + 1;
    while (end < href.size() && asciiWord(href[end]))
        ++end;
    *id = std::string(href.substr(at, end - at));
    return Quick::Found;
}

ns::Value shownOrUnknown(const std::optional<std::string>& text)
{
    return ns::Value(text ? *text : std::string("unknown"));
}

} // namespace

std::optional<std::string> VoruzaPhotoAssetRenditionTypeString(VoruzaPhotoAssetRenditionType type)
{
    const TypeRow* row = rowOf(type);
    return row ? std::optional<std::string>(row->typeString) : std::nullopt;
}

std::optional<std::string> VoruzaPhotoAssetRenditionTypeName(VoruzaPhotoAssetRenditionType type)
{
    const TypeRow* row = rowOf(type);
    return row ? std::optional<std::string>(row->name) : std::nullopt;
}

std::optional<std::string> VoruzaPhotoAssetRenditionLinkRelation(VoruzaPhotoAssetRenditionType type)
{
    const TypeRow* row = rowOf(type);
    // The relation ends in the type string, not the name: ImageThumbnail gives
    // "/rels/rendition_type/144h".
    return row ? std::optional<std::string>(std::string("/rels/rendition_type/") + row->typeString) : std::nullopt;
}

VoruzaPhotoAssetRevision::Ptr VoruzaPhotoAssetRevision::create()
{
    return initWithGUID(VoruzaPhotoUtils::generateGUID());
}

VoruzaPhotoAssetRevision::Ptr VoruzaPhotoAssetRevision::initWithGUID(OptString GUID)
{
    auto revision = std::make_shared<VoruzaPhotoAssetRevision>();
    revision->GUID_ = std::move(GUID);
    return revision;
}

VoruzaPhotoAssetRevision::Ptr VoruzaPhotoAssetRevision::initWithHref(const OptString& href)
{
    // A missing href still yields a revision, one without a GUID, and not a null pointer.
    if (!href)
        return initWithGUID(std::nullopt);
    std::string id;
    switch (quickRevisionID(*href, &id)) {
    case Quick::Found:
        return initWithGUID(std::move(id));
    case Quick::None:
        return initWithGUID(std::nullopt);
    case Quick::Ask:
        break;
    }
    // Reached only for Ask. Group 1 is the id, and no match leaves the GUID unset.
    return initWithGUID(captured(revisionExpression(), *href, 1));
}

VoruzaPhotoAssetRevision::Ptr VoruzaPhotoAssetRevision::copy() const
{
    return initWithGUID(GUID_);
}

std::string VoruzaPhotoAssetRevision::description() const
{
    return ns::Value(ns::Dictionary::create({{"guid", shownOrUnknown(GUID_)}})).description();
}

void VoruzaPhotoAssetRevision::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    // Without a GUID the key is left out, so no empty string is stored in its place.
    if (GUID_)
        coder.encodeObject(ns::Value(*GUID_), "guid");
}

VoruzaPhotoAssetRevision::Ptr VoruzaPhotoAssetRevision::initWithCoder(ns::KeyedUnarchiver& coder)
{
    return initWithGUID(coder.decodeString("guid"));
}

void VoruzaPhotoAssetRevision::registerArchiveClass()
{
    // Registers under the same name that archiveClassName() returns, so the two must stay equal
    // for a stored revision to be read back.
    ns::KeyedUnarchiver::registerClass(
        kArchiveClassName, [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr { return initWithCoder(coder); });
}

VoruzaPhotoAssetRendition::Ptr VoruzaPhotoAssetRendition::initWithPath(const ns::URL& path,
                                                                       VoruzaPhotoAssetRenditionType type)
{
    auto rendition = std::make_shared<VoruzaPhotoAssetRendition>();
    rendition->dataPath_ = path;
    rendition->type_ = type;
    rendition->GUID_ = VoruzaPhotoUtils::generateGUID();
    return rendition;
}

VoruzaPhotoAssetRendition::Ptr
VoruzaPhotoAssetRendition::initWithGUID(OptString GUID, const std::shared_ptr<VoruzaPhotoAssetRevision>& revision,
                                        VoruzaPhotoAssetRenditionType type)
{
    (void)revision; // named by the callers' signature only: a rendition is addressed by its own GUID
    auto rendition = std::make_shared<VoruzaPhotoAssetRendition>();
    rendition->GUID_ = std::move(GUID);
    rendition->type_ = type;
    return rendition;
}

VoruzaPhotoAssetRendition::Ptr VoruzaPhotoAssetRendition::initWithHref(const std::string& href,
                                                                       VoruzaPhotoAssetRenditionType type)
{
    auto rendition = std::make_shared<VoruzaPhotoAssetRendition>();
    // The link is kept whether or not an id is found in it, and the type is the caller's word, not
    // read from the href.
    rendition->dataPath_ = ns::URL::URLWithString(href);
    rendition->type_ = type;
    std::string id;
    switch (quickRenditionID(href, &id)) {
    case Quick::Found:
        rendition->GUID_ = std::move(id);
        break;
    case Quick::None:
        break;
    case Quick::Ask:
        rendition->GUID_ = captured(renditionExpression(), href, 2);
        break;
    }
    return rendition;
}

VoruzaPhotoAssetRendition::Ptr VoruzaPhotoAssetRendition::copy() const
{
    // newRecord() is virtual so that a subclass can supply its own kind of object. Just the three
    // fields below are carried over; a subclass with more has to copy those itself.
    Ptr other = newRecord();
    other->dataPath_ = dataPath_;
    other->GUID_ = GUID_;
    other->type_ = type_;
    return other;
}

std::string VoruzaPhotoAssetRendition::description() const
{
    return ns::Value(
               ns::Dictionary::create({
                   {"guid", shownOrUnknown(GUID_)},
                   {"type", shownOrUnknown(VoruzaPhotoAssetRenditionTypeName(type_))},
                   {"path", shownOrUnknown(dataPath_ ? std::optional<std::string>(dataPath_->path()) : std::nullopt)},
               }))
        .description();
}

void VoruzaPhotoAssetRendition::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    if (GUID_)
        coder.encodeObject(ns::Value(*GUID_), "guid");
    // A URL is kept as its text, as the other records keep theirs.
    if (dataPath_)
        coder.encodeObject(ns::Value(dataPath_->absoluteString()), "path");
    // The type goes in as its number, so renumbering the enum would change the meaning of stored
    // archives.
    coder.encodeInteger(static_cast<std::int64_t>(type_), "type");
}

VoruzaPhotoAssetRendition::Ptr VoruzaPhotoAssetRendition::initWithCoder(ns::KeyedUnarchiver& coder)
{
    auto rendition = std::make_shared<VoruzaPhotoAssetRendition>();
    rendition->GUID_ = coder.decodeString("guid");
    if (std::optional<std::string> path = coder.decodeString("path"))
        rendition->dataPath_ = ns::URL::URLWithString(*path);
    // The number is not checked against the table. A value such as 9 survives a round trip, and
    // its name is then shown as "unknown".
    rendition->type_ = static_cast<VoruzaPhotoAssetRenditionType>(coder.decodeInteger("type"));
    return rendition;
}

void VoruzaPhotoAssetRendition::registerArchiveClass()
{
    ns::KeyedUnarchiver::registerClass(
        kArchiveClassName, [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr { return initWithCoder(coder); });
}
