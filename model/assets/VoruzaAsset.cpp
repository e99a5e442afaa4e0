/*
 * Implements the base of the cloud storage records: fields, equality, archiving, description and
 * date parsing. A new record starts in the default cloud, and the storage service for its requests
 * is looked up through its cloud at the time of the call, so a changed cloud takes effect at once.
 * Dates pass through three forms, storage text, the platform's date and a system clock time point,
 * with toDate as the common gate into the last. A failed lookup or parse gives none or null, and
 * errors go to the block the caller passed.
 */
#include "model/assets/VoruzaAsset.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/dates/DateFormatter.h"

#include <functional>

namespace {

constexpr VoruzaCloudServiceType kStorageServiceType = 4;

// The unquoted Z here reads a zone offset, so 10:20:30.250+0100 becomes 09:20:30.25 GMT. In the
// pattern below the Z stands in quotes and is mere text, so the GMT zone set on the parser
// supplies its meaning.
constexpr const char kMillisecondsPattern[] = "yyyy'-'MM'-'dd'T'HH':'mm':'ss.SSSZ";
constexpr const char kSecondsPattern[] = "yyyy'-'MM'-'dd'T'HH':'mm':'ss'Z'";
// Storage refuses a character of the name.
constexpr long kRefusedNameCode = 8;

// One parser per pattern, set up once and never changed: ns::DateFormatter serialises its own parses, so two
// threads never race on a pattern switch.
const ns::DateFormatter& makeParser(const char* pattern)
{
    auto* formatter = new ns::DateFormatter;
    // A fixed locale and zone: with the user's own, the same text could be read differently from
    // one device to another.
    formatter->setLocale("en_US_POSIX");
    formatter->setTimeZone("GMT");
    formatter->setDateFormat(pattern);
    return *formatter;
}

const ns::DateFormatter& millisecondsParser()
{
    // A local static is set up once even when threads arrive together, and the formatter is not
    // deleted, so parsing still works during exit.
    static const ns::DateFormatter& parser = makeParser(kMillisecondsPattern);
    return parser;
}

const ns::DateFormatter& secondsParser()
{
    static const ns::DateFormatter& parser = makeParser(kSecondsPattern);
    return parser;
}

std::optional<VoruzaAsset::Date> toDate(const ns::Date& date)
{
    using namespace std::chrono;
    // The system clock counts nanoseconds, about 292 years either side of 1970: a date beyond has no time point
    // and reads as none, not as a wrapped one.
    const double since1970 = date.timeIntervalSince1970();
    const double limit = double(duration_cast<seconds>(VoruzaAsset::Date::duration::max()).count());
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too. The
    // limit is cut to whole seconds, 9223372036 for a nanosecond clock.
    if (!(since1970 > -limit && since1970 < limit))
        return std::nullopt;
    // Whole microseconds: as much as a double of seconds since 1970 holds exactly.
    return VoruzaAsset::Date(round<microseconds>(duration<double>(since1970)));
}

ns::Value textOrUnknown(const VoruzaAsset::OptString& text)
{
    return ns::Value(text ? *text : std::string("unknown"));
}

} // namespace

VoruzaAsset::VoruzaAsset() : cloud_(defaultCloudIfKnown()) {}

std::shared_ptr<VoruzaCloud> VoruzaAsset::defaultCloudIfKnown()
{
    // Clouds come with a signed-in user, and the cloud manager cannot start before an identity endpoint is set.
    auto auth = VoruzaUXAuthManager::sharedManager();
    if (!auth->isAuthenticated() || auth->endpoint() == 0)
        return nullptr;
    return VoruzaCloudManager::sharedManager()->defaultCloud();
}

ns::ErrorPtr VoruzaAsset::assetError(long code, const std::string& details)
{
    return VoruzaStorageErrorUtils::ErrorWithCode(code, VoruzaAssetErrorDomain, details);
}

ns::ErrorPtr VoruzaAsset::noCloudError()
{
    return assetError(9, "Voruza cloud not specified.");
}

bool VoruzaAsset::isEqual(const VoruzaAsset* other) const
{
    // Identity comes first: a record without a storage id fails isEqualToAsset even against
    // itself.
    if (other == this)
        return true;
    return other && isEqualToAsset(*other);
}

bool VoruzaAsset::isEqualToAsset(const VoruzaAsset& other) const
{
    return GUID_ && other.GUID_ && *GUID_ == *other.GUID_;
}

std::size_t VoruzaAsset::hash() const
{
    // The hash follows GUID_, so a record must not sit in a hashed container while its id is set
    // or changed: it would stay in the bucket of its old hash and no longer be found.
    return GUID_ ? std::hash<std::string>()(*GUID_) : std::hash<const void*>()(this);
}

std::shared_ptr<VoruzaAsset> VoruzaAsset::copy() const
{
    // newRecord gives the concrete class, which lets a subclass cast the result and add its
    // fields. The last built description is left behind.
    auto other = newRecord();
    other->name_ = name_;
    other->GUID_ = GUID_;
    other->href_ = href_;
    other->parentHref_ = parentHref_;
    other->type_ = type_;
    other->etag_ = etag_;
    other->creationDate_ = creationDate_;
    other->modificationDate_ = modificationDate_;
    other->cloud_ = cloud_ ? cloud_->copy() : nullptr;
    return other;
}

ns::DictionaryPtr VoruzaAsset::descriptionDictionary() const
{
    const auto date = [](const std::optional<Date>& d) {
        return d ? archivedDate(*d) : ns::Value(std::string("unknown"));
    };
    return ns::Dictionary::create({
        {"guid", textOrUnknown(GUID_)},
        {"parent-href", textOrUnknown(parentHref_)},
        {"href", textOrUnknown(href_)},
        {"etag", textOrUnknown(etag_)},
        {"name", textOrUnknown(name().empty() ? OptString() : OptString(name()))},
        {"type", textOrUnknown(type_)},
        {"created", date(creationDate_)},
        {"modified", date(modificationDate_)},
        {"cloud", cloud_ && cloud_->GUID() ? ns::Value(*cloud_->GUID()) : ns::Value(std::string("unknown"))},
    });
}

std::string VoruzaAsset::description()
{
    objectDescription_ = descriptionDictionary();
    return ns::Value(objectDescription_).description();
}

void VoruzaAsset::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    // An unset field leaves no key. The name goes through name() below, so a subclass that
    // overrides it archives the name it reports.
    const auto put = [&](const OptString& v, const char* key) {
        if (v)
            coder.encodeObject(ns::Value(*v), key);
    };
    put(GUID_, VoruzaAssetCoderKeyGUID);
    put(href_, VoruzaAssetCoderKeyHref);
    put(parentHref_, VoruzaAssetCoderKeyParentHref);
    put(etag_, VoruzaAssetCoderKeyETag);
    if (!name().empty())
        coder.encodeObject(ns::Value(name()), VoruzaAssetCoderKeyName);
    put(type_, "type");
    if (creationDate_)
        coder.encodeObject(archivedDate(*creationDate_), VoruzaAssetCoderKeyCreationDate);
    if (modificationDate_)
        coder.encodeObject(archivedDate(*modificationDate_), VoruzaAssetCoderKeyModificationDate);
    if (cloud_)
        coder.encodeObject(ns::Archivable(cloud_), VoruzaAssetCoderKeyCloud);
}

void VoruzaAsset::decodeBaseKeys(ns::KeyedUnarchiver& coder)
{
    GUID_ = coder.decodeString(VoruzaAssetCoderKeyGUID);
    href_ = coder.decodeString(VoruzaAssetCoderKeyHref);
    parentHref_ = coder.decodeString(VoruzaAssetCoderKeyParentHref);
    etag_ = coder.decodeString(VoruzaAssetCoderKeyETag);
    name_ = coder.decodeString(VoruzaAssetCoderKeyName).value_or(std::string());
    creationDate_ = dateFromArchive(coder.decodeValue(VoruzaAssetCoderKeyCreationDate));
    modificationDate_ = dateFromArchive(coder.decodeValue(VoruzaAssetCoderKeyModificationDate));
    // The archive holds a copy of the cloud; a record decoded without one keeps the default cloud.
    if (auto cloud = std::dynamic_pointer_cast<const VoruzaCloud>(coder.decodeCodingObject(VoruzaAssetCoderKeyCloud)))
        cloud_ = std::const_pointer_cast<VoruzaCloud>(cloud);
}

std::shared_ptr<VoruzaStorageSession> VoruzaAsset::session() const
{
    // The cast gives null when the cloud's service is of another kind, which callers treat like a
    // missing one.
    return cloud_ ? std::dynamic_pointer_cast<VoruzaStorageSession>(cloud_->sessionForService(kStorageServiceType))
                  : nullptr;
}

std::shared_ptr<VoruzaStorageSession> VoruzaAsset::signedInSession(const ErrorBlock& onError,
                                                                   const std::string& operationText) const
{
    // The sign-in check tells onError by itself, so this returns at once and the block does not
    // hear a second error.
    if (VoruzaUXAuthManager::sharedManager()->checkAndCallErrorIfNotAuthenticated(onError, operationText))
        return nullptr;
    auto storage = session();
    if (!storage && onError)
        onError(noCloudError());
    return storage;
}

std::optional<VoruzaAsset::Date> VoruzaAsset::convertStringToDate(const ns::Value& value)
{
    const std::string* text = value.string();
    return text ? convertStringToDate(OptString(*text)) : std::nullopt;
}

std::optional<VoruzaAsset::Date> VoruzaAsset::convertStringToDate(const OptString& text)
{
    if (!text)
        return std::nullopt;
    // The first pattern that matches decides: a date it reads but toDate refuses ends as none,
    // without a try of the second.
    if (auto date = millisecondsParser().dateFromString(*text))
        return toDate(*date);
    if (auto date = secondsParser().dateFromString(*text))
        return toDate(*date);
    return std::nullopt;
}

VoruzaAsset::OptString VoruzaAsset::validateAssetName(const std::string& name, const ErrorBlock& onError)
{
    if (VoruzaStorageResourceItem::validAssetName(name))
        return VoruzaStorageResourceItem::escapeAssetName(name);
    if (onError)
        onError(VoruzaStorageErrorUtils::ErrorWithCode(kRefusedNameCode, VoruzaAssetErrorDomain,
                                                       std::string("Illegal characters in name")));
    return std::nullopt;
}

ns::Value VoruzaAsset::archivedDate(const Date& date)
{
    using namespace std::chrono;
    // Counted in microseconds, the step toDate rounds to, so a parsed date survives the round
    // trip: 1500000 microseconds become 1.5 and are read back as 1500000.
    return ns::Value(ns::Date::dateWithTimeIntervalSince1970(
        double(duration_cast<microseconds>(date.time_since_epoch()).count()) / 1e6));
}

std::optional<VoruzaAsset::Date> VoruzaAsset::dateFromArchive(const ns::Value& value)
{
    return value.date() ? std::optional<Date>(toDate(*value.date())) : std::nullopt;
}
