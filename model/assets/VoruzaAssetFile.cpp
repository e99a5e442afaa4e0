#include "model/assets/VoruzaAssetFile.h"

#include "model/network/VoruzaCloud.h"
#include "platform/foundation/KeyedArchive.h"

namespace {

// Dates are archived as the platform's dates, in seconds since 1970.
ns::Value dateValue(const VoruzaAssetFile::Date& date)
{
    using namespace std::chrono;
    return ns::Value(ns::Date::dateWithTimeIntervalSince1970(
        double(duration_cast<microseconds>(date.time_since_epoch()).count()) / 1e6));
}

std::optional<VoruzaAssetFile::Date> dateFrom(const ns::Value& value)
{
    using namespace std::chrono;
    if (!value.date())
        return std::nullopt;
    // Whole microseconds: as much as a double of seconds since 1970 holds exactly.
    return VoruzaAssetFile::Date(round<microseconds>(duration<double>(value.date()->timeIntervalSince1970())));
}

} // namespace

void VoruzaAssetFile::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    const auto put = [&](const char* key, const OptString& v) {
        if (v)
            coder.encodeObject(ns::Value(*v), key);
    };
    coder.encodeObject(ns::Value(name()), "name");
    put("href", href_);
    put("etag", etag_);
    put("md5Hash", md5Hash_);
    put("type", type_);
    if (modificationDate_)
        coder.encodeObject(dateValue(*modificationDate_), "modificationDate");
    if (creationDate_)
        coder.encodeObject(dateValue(*creationDate_), "creationDate");
    if (cloud_)
        coder.encodeObject(ns::Archivable(cloud_), "cloud");
}

void VoruzaAssetFile::initWithCoder(ns::KeyedUnarchiver& coder)
{
    name_ = coder.decodeString("name").value_or(std::string());
    href_ = coder.decodeString("href");
    etag_ = coder.decodeString("etag");
    md5Hash_ = coder.decodeString("md5Hash");
    // A subclass's own type wins over the archive's.
    if (!type_)
        type_ = coder.decodeString("type");
    modificationDate_ = dateFrom(coder.decodeValue("modificationDate"));
    creationDate_ = dateFrom(coder.decodeValue("creationDate"));
    // The archive holds a copy; the decoded cloud is a fresh object, not the cloud manager's.
    if (auto cloud = std::dynamic_pointer_cast<const VoruzaCloud>(coder.decodeCodingObject("cloud")))
        cloud_ = std::const_pointer_cast<VoruzaCloud>(cloud);
}
