/*
 * Fills a photo record from the service's JSON and carries it through copying, comparison,
 * description and archiving. Answer bytes enter at updateFromData(), which parses them and hands a
 * dictionary to updateFromDictionary(); that one reads the plain fields, then the import source,
 * then the links, and rebuilds the rendition table through addRenditionLink(). Both update methods
 * return true for failure, not for success. A field added to the record needs its place in copy(),
 * descriptionDictionary(), encodeWithCoder() and initWithCoder(), since each lists its fields by
 * hand.
 */
#include "model/assets/photo/VoruzaPhotoAsset.h"

#include "model/assets/photo/VoruzaPhotoCatalog.h"
#include "model/assets/photo/VoruzaPhotoErrorUtils.h"
#include "model/assets/photo/VoruzaPhotoSession.h"
#include "model/assets/photo/VoruzaPhotoUtils.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "platform/foundation/runloop/Dispatch.h"

#include <charconv>

namespace {

std::optional<std::string> textValue(const ns::Value& value)
{
    if (const std::string* text = value.string())
        return *text;
    return std::nullopt;
}

std::optional<std::string> textEntry(const ns::DictionaryPtr& dictionary, const char* key)
{
    return dictionary ? textValue(dictionary->objectForKey(key)) : std::nullopt;
}

// The service may send the size as a number or as its digits.
std::int64_t int64Of(const ns::Value& value)
{
    // Text is read up to its first non-digit: " +42 KB" gives 42, and "abc" or a number too large
    // for 64 bits gives 0, because from_chars leaves parsed untouched on failure. The plus sign is
    // skipped by hand since from_chars does not accept one.
    if (const std::string* text = value.string()) {
        std::size_t start = text->find_first_not_of(" \t\n");
        std::int64_t parsed = 0;
        if (start != std::string::npos && (*text)[start] == '+')
            ++start;
        if (start != std::string::npos)
            (void)std::from_chars(text->data() + start, text->data() + text->size(), parsed); // 0 unless digits
        return parsed;
    }
    return value.integerValue();
}

// The links that name renditions, in the order they are read.
struct RenditionLink {
    const char* relation;
    VoruzaPhotoAssetRenditionType type;
};
// A type's string becomes the rendition's name in the table, and the order here becomes the order
// of the table.
constexpr RenditionLink kRenditionLinks[] = {
    {"/rels/rendition_type/144h", VoruzaPhotoAssetRenditionType::ImageThumbnail},
    {"/rels/rendition_type/thumbnail2x", VoruzaPhotoAssetRenditionType::ImageThumbnail2x},
    {"/rels/rendition_type/2048", VoruzaPhotoAssetRenditionType::Image2048},
    {"/rels/rendition_type/1024", VoruzaPhotoAssetRenditionType::Image1024},
    {"/rels/rendition_type/fullsize", VoruzaPhotoAssetRenditionType::ImageFullSize},
    {"/rels/rendition_type/favorite", VoruzaPhotoAssetRenditionType::ImageFavorite},
    {"/rels/rendition_type/preview", VoruzaPhotoAssetRenditionType::ImagePreview},
};

ns::Value orText(const std::optional<std::string>& text, const char* otherwise)
{
    return ns::Value(text ? *text : std::string(otherwise));
}

ns::Value urlOr(const std::optional<ns::URL>& url)
{
    return ns::Value(url ? url->absoluteString() : std::string("<none>"));
}

void encodeText(ns::KeyedArchiver& coder, const std::optional<std::string>& text, const char* key)
{
    // Unlike the base record's texts, an unset one is still passed to the coder, as an empty
    // Archivable under its key.
    coder.encodeObject(text ? ns::Archivable(ns::Value(*text)) : ns::Archivable(), key);
}

void encodeURL(ns::KeyedArchiver& coder, const std::optional<ns::URL>& url, const char* key)
{
    // A URL is kept as its text, as the other records keep theirs.
    encodeText(coder, url ? std::optional<std::string>(url->absoluteString()) : std::nullopt, key);
}

std::optional<ns::URL> decodeURL(ns::KeyedUnarchiver& coder, const char* key)
{
    std::optional<std::string> text = coder.decodeString(key);
    // Text that URLWithString() cannot turn into a URL ends as no URL, just like a missing key.
    return text ? ns::URL::URLWithString(*text) : std::nullopt;
}

} // namespace

VoruzaPhotoAsset::Ptr VoruzaPhotoAsset::initWithName(const OptString& name, const OptString& GUID,
                                                     const std::shared_ptr<VoruzaPhotoCatalog>& catalog)
{
    auto asset = std::make_shared<VoruzaPhotoAsset>();
    // The GUID has to be set before the href, which reads it back from the record. With plain
    // GUIDs "c1" and "p1" that need no escaping, the href is "v1.0/catalogs/c1/assets/p1". A
    // missing GUID, or one that pathSegment() gives nothing for, leaves its segment empty.
    asset->setGUID(GUID ? *GUID : VoruzaPhotoUtils::generateGUID());
    const auto segment = [](const OptString& guid) {
        return guid ? VoruzaPhotoUtils::pathSegment(*guid).value_or("") : std::string();
    };
    asset->setHref("v1.0/catalogs/" + segment(catalog ? catalog->GUID() : std::nullopt) + "/assets/" +
                   segment(asset->GUID()));
    asset->catalog_ = catalog;
    asset->setCloud(catalog ? catalog->cloud() : nullptr);
    asset->name_ = name;
    return asset;
}

VoruzaPhotoAsset::RenditionPtr VoruzaPhotoAsset::renditionNamed(const std::string& name) const
{
    // Goes through the virtual renditions(), so a subclass that overrides it also decides what is
    // found here. That list is a temporary copy; the returned shared pointer keeps the rendition
    // alive after it is gone.
    for (const auto& [key, rendition] : renditions())
        if (key == name)
            return rendition;
    return nullptr;
}

bool VoruzaPhotoAsset::updateFromDictionary(const ns::DictionaryPtr& dictionary,
                                            const std::shared_ptr<VoruzaPhotoCatalog>& catalog, ns::ErrorPtr* error)
{
    if (error)
        *error = nullptr;
    // False means no error, so a null dictionary counts as success and changes nothing in the
    // record.
    if (!dictionary)
        return false;
    // A key's presence decides whether its field is touched: without "_id" the old GUID stays,
    // while an "_id" that is not text clears it.
    if (dictionary->containsKey("id"))
        setInternalID(textEntry(dictionary, "id"));
    if (dictionary->containsKey("_id"))
        setGUID(textEntry(dictionary, "_id"));
    if (dictionary->containsKey("created"))
        setCreationDate(dictionary->objectForKey("created"));
    if (dictionary->containsKey("updated"))
        setModificationDate(dictionary->objectForKey("updated"));
    // Runs after both times were read, so a photo sent with "created" alone gets that time as its
    // modification time too. On a later read an earlier modification time is kept instead.
    if (modificationDate().isNull() && !creationDate().isNull())
        setModificationDate(creationDate());
    catalog_ = catalog;
    setCloud(catalog ? catalog->cloud() : nullptr);
    // Any other subtype leaves type_ alone, so a record once read as an image remains one.
    if (textEntry(dictionary, "subtype") == std::optional<std::string>("jpeg"))
        type_ = VoruzaPhotoAssetTypeImage;
    if (dictionary->containsKey("order"))
        order_ = textEntry(dictionary, "order");

    ns::DictionaryPtr payload = dictionary->objectForKey("payload").dictionary();
    // Replaced on each read, unlike the fields above: an object without a payload empties the
    // metadata.
    metadata_ = payload ? payload : ns::Dictionary::create();
    if (payload && payload->containsKey("importSource")) {
        ns::DictionaryPtr source = payload->objectForKey("importSource").dictionary();
        // The three fields are overwritten together once "importSource" is present; if it is not a
        // dictionary, the name and content type are cleared and the size becomes 0.
        name_ = textEntry(source, "fileName");
        size_ = source ? int64Of(source->objectForKey("fileSize")) : 0;
        contentType_ = textEntry(source, "contentType");
    }

    ns::DictionaryPtr links = dictionary->objectForKey("links").dictionary();
    if (links) {
        if (ns::DictionaryPtr self = links->objectForKey("self").dictionary())
            setHref(textEntry(self, "href"));
        // A link that is present but has no href still replaces the revision, with one made from
        // an unset href.
        if (links->containsKey("/rels/latest_revision")) {
            latestRevisionHref_ = textEntry(links->objectForKey("/rels/latest_revision").dictionary(), "href");
            revision_ = VoruzaPhotoAssetRevision::initWithHref(latestRevisionHref_);
        }
        if (ns::DictionaryPtr master = links->objectForKey("/rels/master").dictionary()) {
            const OptString href = textEntry(master, "href");
            master_ = href ? ns::URL::URLWithString(*href) : std::nullopt;
            // The flag follows the parsed URL, so a master link without a usable href marks the
            // data as missing. With no master link at all, both the URL and the flag keep their
            // earlier values.
            masterDataExists_ = master_.has_value();
            // Only a fallback: the import source was read above, and its content type wins unless
            // it is missing or empty.
            if (!contentType_ || contentType_->empty())
                contentType_ = textEntry(master, "content_type");
        }
        // Any "links" object replaces the whole table, so a rendition it no longer names
        // disappears.
        updateRenditionLinksFromDictionary(links);
        if (ns::DictionaryPtr proxy = links->objectForKey("/rels/proxy_type/2560").dictionary()) {
            const OptString href = textEntry(proxy, "href");
            proxy_ = href ? ns::URL::URLWithString(*href) : std::nullopt;
            proxyDataExists_ = proxy_.has_value();
        }
    } else {
        // Without "links" only the href is dropped; master, proxy, revision and renditions stay
        // from the last read.
        setHref(std::nullopt);
    }
    if (ns::DictionaryPtr templates = dictionary->objectForKey("link_templates").dictionary())
        if (ns::DictionaryPtr child = templates->objectForKey("/rels/child_revision").dictionary())
            childRevisionTemplateHref_ = textEntry(child, "href");
    return false;
}

bool VoruzaPhotoAsset::updateFromData(const std::optional<ns::Data>& data,
                                      const std::shared_ptr<VoruzaPhotoCatalog>& catalog, ns::ErrorPtr* error)
{
    ns::ErrorPtr failure;
    std::optional<ns::Value> value = VoruzaPhotoUtils::JSONObjectWithData(data, &failure);
    // From here the outcome is that of updateFromDictionary(), which also resets the caller's
    // error. On the failing path below, the record has not been touched.
    if (value && value->dictionary())
        return updateFromDictionary(value->dictionary(), catalog, error);
    // The reader's own error is preferred. Valid JSON of another kind, such as "[1, 2]", leaves
    // none behind, so one is made here.
    if (!failure)
        failure = VoruzaPhotoErrorUtils::ErrorWithCode(VoruzaPhotoErrorUnexpectedResponse, VoruzaPhotoErrorDomain,
                                                       std::string("Parsed asset data is not of type dictionary."));
    if (error)
        *error = failure;
    return true;
}

void VoruzaPhotoAsset::updateRenditionLinksFromDictionary(const ns::DictionaryPtr& links)
{
    // The table is built aside and moved in at the end; null links therefore leave it empty, and
    // relations the service did not send are skipped by addRenditionLink().
    Renditions renditions;
    if (links)
        for (const RenditionLink& link : kRenditionLinks)
            addRenditionLink(links->objectForKey(link.relation).dictionary(), link.type, renditions,
                             VoruzaPhotoAssetRenditionTypeString(link.type).value_or(""));
    renditions_ = std::move(renditions);
}

void VoruzaPhotoAsset::addRenditionLink(const ns::DictionaryPtr& link, VoruzaPhotoAssetRenditionType type,
                                        Renditions& into, const std::string& key)
{
    if (!link)
        return;
    auto rendition = VoruzaPhotoAssetRendition::initWithHref(textEntry(link, "href").value_or(""), type);
    // Names stay unique: a second link under the same name replaces the first rendition and keeps
    // its position.
    for (auto& [name, existing] : into)
        if (name == key) {
            existing = rendition;
            return;
        }
    into.emplace_back(key, rendition);
}

bool VoruzaPhotoAsset::isEqualToAsset(const VoruzaPhotoAsset& other) const
{
    // Both photos need a catalog, so a photo without one is not equal even to itself here, whereas
    // isEqual() accepts it by identity.
    return isEqualToPhoto(other) && catalog_ && other.catalog_ && catalog_->isEqualToCatalog(*other.catalog_);
}

VoruzaPhoto::Ptr VoruzaPhotoAsset::copy() const
{
    // The cast holds because the base copy is made by newRecord(), which this class overrides; a
    // subclass overriding it again must still return a VoruzaPhotoAsset. The transfer slots are
    // not copied, so running transfers stay with the original.
    auto other = std::static_pointer_cast<VoruzaPhotoAsset>(VoruzaPhoto::copy());
    other->name_ = name_;
    other->catalog_ = catalog_ ? std::static_pointer_cast<VoruzaPhotoCatalog>(catalog_->copy()) : nullptr;
    other->contentType_ = contentType_;
    // Deep, so that changing the copy's metadata cannot reach the original's; the copy's is not
    // null even if this one is.
    other->metadata_ = metadata_ ? ns::Value(metadata_).deepCopy().dictionary() : ns::Dictionary::create();
    other->revision_ = revision_ ? revision_->copy() : nullptr;
    other->childRevisionTemplateHref_ = childRevisionTemplateHref_;
    for (const auto& [name, rendition] : renditions_)
        other->renditions_.emplace_back(name, rendition ? rendition->copy() : nullptr);
    other->proxy_ = proxy_;
    other->master_ = master_;
    other->order_ = order_;
    other->type_ = type_;
    other->size_ = size_;
    other->masterDataExists_ = masterDataExists_;
    other->proxyDataExists_ = proxyDataExists_;
    return other;
}

ns::DictionaryPtr VoruzaPhotoAsset::descriptionDictionary() const
{
    auto dictionary = VoruzaPhoto::descriptionDictionary();
    dictionary->setObject(orText(name_, "unknown"), "name");
    // Only the catalog's name and, below, the revision's GUID are shown, not their whole
    // descriptions.
    dictionary->setObject(orText(catalog_ ? catalog_->name() : std::nullopt, "unknown"), "catalog");
    dictionary->setObject(orText(contentType_, "unknown"), "content-type");
    dictionary->setObject(metadata_ ? ns::Value(metadata_) : ns::Value(std::string("unknown")), "metadata");
    dictionary->setObject(orText(revision_ ? revision_->GUID() : std::nullopt, "unknown"), "revision");
    dictionary->setObject(orText(childRevisionTemplateHref_, "<none>"), "child-revision-template-href");
    auto renditions = ns::Dictionary::create();
    for (const auto& [name, rendition] : renditions_)
        renditions->setObject(ns::Value(rendition ? rendition->description() : std::string("unknown")), name);
    dictionary->setObject(ns::Value(renditions), "renditions");
    dictionary->setObject(urlOr(master_), "master");
    dictionary->setObject(urlOr(proxy_), "proxy");
    dictionary->setObject(orText(order_, "<none>"), "order");
    dictionary->setObject(ns::Value(size_), "size");
    dictionary->setObject(ns::Value(std::string(type_ == VoruzaPhotoAssetTypeImage ? "image" : "unknown")), "type");
    return dictionary;
}

void VoruzaPhotoAsset::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    VoruzaPhoto::encodeWithCoder(coder);
    if (name_)
        coder.encodeObject(ns::Value(*name_), "name");
    coder.encodeObject(catalog_ ? ns::Archivable(catalog_) : ns::Archivable(), "catalog");
    encodeText(coder, contentType_, "content-type");
    coder.encodeObject(metadata_ ? ns::Archivable(ns::Value(metadata_)) : ns::Archivable(), "metadata");
    coder.encodeObject(revision_ ? ns::Archivable(revision_) : ns::Archivable(), "revision");
    // The table is kept as its renditions: each one's type string is its name again when read back.
    std::vector<ns::CodingPtr> renditions;
    for (const auto& [name, rendition] : renditions_)
        if (rendition)
            renditions.push_back(rendition);
    coder.encodeObjects(renditions, "renditions");
    encodeText(coder, childRevisionTemplateHref_, "child-revision-template-href");
    encodeText(coder, order_, "order");
    encodeURL(coder, proxy_, "proxy");
    encodeURL(coder, master_, "master");
    coder.encodeInteger(size_, "size");
    coder.encodeInteger(type_, "type");
    coder.encodeBool(masterDataExists_, "master-data-exists");
    coder.encodeBool(proxyDataExists_, "proxy-data-exists");
}

VoruzaPhotoAsset::Ptr VoruzaPhotoAsset::initWithCoder(ns::KeyedUnarchiver& coder)
{
    auto asset = std::make_shared<VoruzaPhotoAsset>();
    asset->decodeBaseKeys(coder);
    asset->name_ = coder.decodeString("name");
    if (auto catalog = std::dynamic_pointer_cast<const VoruzaPhotoCatalog>(coder.decodeCodingObject("catalog")))
        asset->catalog_ = std::const_pointer_cast<VoruzaPhotoCatalog>(catalog);
    asset->contentType_ = coder.decodeString("content-type");
    // Anything but a dictionary leaves the empty one the constructor made, so metadata_ is not
    // null after decoding.
    if (ns::DictionaryPtr metadata = coder.decodeValue("metadata").dictionary())
        asset->metadata_ = metadata;
    if (auto revision = std::dynamic_pointer_cast<const VoruzaPhotoAssetRevision>(coder.decodeCodingObject("revision")))
        asset->revision_ = std::const_pointer_cast<VoruzaPhotoAssetRevision>(revision);
    for (const ns::CodingPtr& object : coder.decodeObjects("renditions")) {
        auto rendition = std::dynamic_pointer_cast<const VoruzaPhotoAssetRendition>(object);
        // The name is derived from the type, since the archive holds no names. An object of
        // another class fails the cast above and gets no name, so it is skipped.
        std::optional<std::string> name =
            rendition ? VoruzaPhotoAssetRenditionTypeString(rendition->type()) : std::nullopt;
        // Only a rendition of a known type was ever put under a name.
        if (name)
            asset->renditions_.emplace_back(*name, std::const_pointer_cast<VoruzaPhotoAssetRendition>(rendition));
    }
    asset->childRevisionTemplateHref_ = coder.decodeString("child-revision-template-href");
    asset->order_ = coder.decodeString("order");
    asset->proxy_ = decodeURL(coder, "proxy");
    asset->master_ = decodeURL(coder, "master");
    asset->size_ = coder.decodeInteger("size");
    asset->type_ = static_cast<long>(coder.decodeInteger("type"));
    // The flags are read on their own because the URLs cannot stand in for them:
    // setMasterDataExists() can change one without a master link.
    asset->masterDataExists_ = coder.decodeBool("master-data-exists");
    asset->proxyDataExists_ = coder.decodeBool("proxy-data-exists");
    return asset;
}

void VoruzaPhotoAsset::registerArchiveClass()
{
    // A photo's archive nests its catalog, revision and renditions, so their classes are
    // registered with it; otherwise initWithCoder() could not get them back.
    VoruzaPhotoCatalog::registerArchiveClass();
    VoruzaPhotoAssetRevision::registerArchiveClass();
    VoruzaPhotoAssetRendition::registerArchiveClass();
    ns::KeyedUnarchiver::registerClass(
        kArchiveClassName, [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr { return initWithCoder(coder); });
}
