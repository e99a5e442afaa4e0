#include "model/storage/dcx/VoruzaDCXXMPMetadata.h"

#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/xmp/xmp_sdk/xmpcore/MD5.h"
#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/TXMPFiles.hpp"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"

#include <cstdio>
#include <fstream>
#include <mutex>

namespace {

constexpr XMP_OptionBits kOpenForReading =
    kXMPFiles_OpenForRead | kXMPFiles_OpenOnlyXMP | kXMPFiles_OpenLimitedScanning;
static_assert(kOpenForReading == 0x85);
// A write that fails half-way must leave the caller's file as it was: every close that writes goes through a
// temp copy that replaces the file only once complete.
constexpr XMP_OptionBits kCloseSafely = kXMPFiles_UpdateSafely;

class ToolkitIterator : public VoruzaDCXXMPIterator {
public:
    ToolkitIterator(std::shared_ptr<SXMPMeta> xmp, SXMPIterator iterator)
        : xmp_(std::move(xmp)), iterator_(std::move(iterator))
    {
    }
    bool next(std::string& schemaNS, std::string& propPath, std::string& propValue, std::uint64_t& options) override
    {
        XMP_OptionBits bits = 0;
        const bool more = iterator_.Next(&schemaNS, &propPath, &propValue, &bits);
        options = bits;
        return more;
    }
    void skip(std::uint64_t options) override { iterator_.Skip(static_cast<XMP_OptionBits>(options)); }

private:
    std::shared_ptr<SXMPMeta> xmp_;
    SXMPIterator iterator_;
};

std::string nowText()
{
    static std::once_flag once;
    static ns::DateFormatter* formatter;
    std::call_once(once, [] {
        formatter = new ns::DateFormatter();
        formatter->setLocale("en_US_POSIX");
        formatter->setDateFormat("yyyy'-'MM'-'dd'T'HH':'mm':'ss.SSSxxx");
    });
    return formatter->stringFromDate(ns::Date::now());
}

// 32 lower-case hexadecimal digits of the file's MD5; empty when it cannot be read.
std::string fileDigest(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    MD5_CTX context;
    MD5Init(&context);
    char buffer[4096];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        MD5Update(&context, reinterpret_cast<const unsigned char*>(buffer), static_cast<unsigned>(file.gcount()));
        if (file.eof())
            break;
    }
    if (file.bad())
        return {};
    unsigned char digest[16];
    MD5Final(digest, &context);
    std::string text;
    char pair[3];
    for (unsigned char byte : digest) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

void appendEvent(SXMPMeta& xmp, const char* action, const std::string& instance, const std::string& when,
                 const std::optional<std::string>& agent)
{
    xmp.AppendArrayItem(kXMP_NS_XMP_MM, "History", kXMP_PropArrayIsOrdered, static_cast<XMP_StringPtr>(nullptr),
                        kXMP_PropValueIsStruct);
    const char* last = "History[last()]";
    xmp.SetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceEvent, "action", action);
    xmp.SetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceEvent, "instanceID", instance);
    xmp.SetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceEvent, "when", when);
    if (agent && !agent->empty())
        xmp.SetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceEvent, "softwareAgent", *agent);
}

void initializeFilesOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        try {
            if (!SXMPFiles::Initialize())
                ns::logError("The metadata file framework did not initialise");
        } catch (const XMP_Error& error) {
            ns::logError(std::string("The metadata file framework did not initialise: ") + error.GetErrMsg());
        }
    });
}

void notYet(const char* what)
{
    ns::logWarning(std::string("XMP metadata cannot ") + what + " yet");
}

} // namespace

std::unique_ptr<VoruzaDCXXMPIterator> VoruzaDCXToolkitXMPMeta::iterator(const std::optional<std::string>& schemaNS,
                                                                        const std::optional<std::string>& propName,
                                                                        std::uint64_t options)
{
    if (!xmp_)
        return nullptr;
    const XMP_OptionBits bits = static_cast<XMP_OptionBits>(options);
    try {
        if (!schemaNS)
            return std::make_unique<ToolkitIterator>(xmp_, SXMPIterator(*xmp_, bits));
        return std::make_unique<ToolkitIterator>(
            xmp_, SXMPIterator(*xmp_, schemaNS->c_str(), propName ? propName->c_str() : "", bits));
    } catch (const XMP_Error& error) {
        VoruzaDCXMetadata::handleXMPError(error.GetID(), error.GetErrMsg(), nullptr);
        return nullptr;
    }
}

VoruzaDCXXMPMetadata::VoruzaDCXXMPMetadata(std::shared_ptr<SXMPMeta> xmp, Kind kind) : xmp_(std::move(xmp)), kind_(kind)
{
}

std::shared_ptr<VoruzaDCXXMPMetadata> VoruzaDCXXMPMetadata::initWithXMP(std::shared_ptr<SXMPMeta> xmp, Kind kind)
{
    return std::make_shared<VoruzaDCXXMPMetadata>(std::move(xmp), kind);
}

std::shared_ptr<VoruzaDCXXMPMetadata> VoruzaDCXXMPMetadata::create(Kind kind)
{
    return initWithXMP(std::make_shared<SXMPMeta>(), kind);
}

std::shared_ptr<VoruzaDCXMutableMetadata> VoruzaDCXXMPMetadata::mutableCopy() const
{
    return initWithXMP(xmp_, Kind::Mutable);
}

std::shared_ptr<VoruzaDCXXMPMeta> VoruzaDCXXMPMetadata::_getXMPMeta() const
{
    return std::make_shared<VoruzaDCXToolkitXMPMeta>(xmp_);
}

SXMPMeta& VoruzaDCXXMPMetadata::makeDirty()
{
    if (!xmp_)
        xmp_ = std::make_shared<SXMPMeta>();
    else if (xmp_.use_count() > 1)
        xmp_ = std::make_shared<SXMPMeta>(xmp_->Clone(0));
    ++generation_;
    return *xmp_;
}

bool VoruzaDCXXMPMetadata::ensureMinimalXMPForFile(const std::string& path, const std::optional<std::string>& andType,
                                                   const std::optional<std::string>& andAgent)
{
    SXMPMeta& xmp = makeDirty();
    const std::string now = nowText();
    const std::string instance = VoruzaStorageUtils::generateUuid();
    std::string documentId;
    if (!xmp.GetProperty(kXMP_NS_XMP_MM, "DocumentID", &documentId, nullptr) || documentId.empty()) {
        const std::string digest = fileDigest(path);
        if (digest.empty())
            return false;
        xmp.SetProperty(kXMP_NS_XMP_MM, "DocumentID", digest, kXMP_DeleteExisting);
        appendEvent(xmp, "copied", digest, now, andAgent);
    }
    xmp.SetProperty(kXMP_NS_XMP_MM, "InstanceID", instance, kXMP_DeleteExisting);
    xmp.SetProperty(kXMP_NS_XMP, "MetadataDate", now, kXMP_DeleteExisting);
    if (andType && !andType->empty())
        xmp.SetProperty(kXMP_NS_DC, "format", *andType, kXMP_DeleteExisting);
    appendEvent(xmp, "saved", instance, now, andAgent);
    return true;
}

void VoruzaDCXXMPMetadata::setPropertyWithPath(const VoruzaDCXMetadataPath& path, const std::string& andValue)
{
    SXMPMeta& xmp = makeDirty();
    try {
        xmp.SetProperty(path.schema().c_str(), path.name().c_str(), andValue, kXMP_DeleteExisting);
    } catch (const XMP_Error& error) {
        handleXMPError(error.GetID(), error.GetErrMsg(), nullptr);
    }
}

bool VoruzaDCXXMPMetadata::saveInCompositeBranch(VoruzaDCXCompositeMutableBranch&, ns::ErrorPtr*)
{
    notYet("be saved in a branch");
    return false;
}

std::shared_ptr<VoruzaDCXComponent>
VoruzaDCXXMPMetadata::saveAsComponentOf(const std::shared_ptr<VoruzaDCXManifestNode>&, VoruzaDCXCompositeMutableBranch&,
                                        const std::string&, ns::ErrorPtr*)
{
    notYet("be saved as a component");
    return nullptr;
}

std::shared_ptr<VoruzaDCXComponent> VoruzaDCXXMPMetadata::updateComponent(const std::shared_ptr<VoruzaDCXComponent>&,
                                                                          VoruzaDCXCompositeMutableBranch&,
                                                                          ns::ErrorPtr*)
{
    notYet("update a component");
    return nullptr;
}

void VoruzaDCXXMPMetadata::_appendSavedEvent()
{
    notYet("record a saved event");
}

void VoruzaDCXXMPMetadata::_markAsCompositeMetadata()
{
    notYet("be marked as a composite's");
}

void VoruzaDCXXMPMetadata::fixDerivedCompositeWithDocId(const std::string&)
{
    notYet("record a derivation");
}

bool VoruzaDCXXMPMetadata::mergeMetadataFrom(const std::shared_ptr<VoruzaDCXMetadata>&,
                                             const std::shared_ptr<VoruzaDCXMetadata>&)
{
    notYet("merge");
    return false;
}

bool VoruzaDCXXMPMetadata::addIngredient(const std::shared_ptr<VoruzaDCXMetadata>&, const std::optional<std::string>&,
                                         const std::optional<std::string>&, const std::optional<std::string>&,
                                         const std::optional<std::string>&)
{
    notYet("add ingredients");
    return false;
}

void VoruzaDCXXMPMetadataFactory::registerFactory()
{
    VoruzaDCXMetadataFactory::registerFactory(std::make_shared<VoruzaDCXXMPMetadataFactory>());
}

std::shared_ptr<VoruzaDCXMetadata>
VoruzaDCXXMPMetadataFactory::metadataWithCompositeBranch(const std::shared_ptr<VoruzaDCXCompositeBranch>&,
                                                         const std::shared_ptr<VoruzaDCXComponent>&)
{
    notYet("be read from a branch");
    return nullptr;
}

std::shared_ptr<VoruzaDCXMetadata> VoruzaDCXXMPMetadataFactory::metadataFromFile(const std::string&)
{
    notYet("be read from a packet file");
    return nullptr;
}

std::shared_ptr<VoruzaDCXMetadata> VoruzaDCXXMPMetadataFactory::metadataFromManifest(const VoruzaDCXManifest&)
{
    notYet("be made from a manifest");
    return nullptr;
}

std::shared_ptr<VoruzaDCXMetadata> VoruzaDCXXMPMetadataFactory::metadataFromNode(const VoruzaDCXManifestNode&)
{
    notYet("be made from a node");
    return nullptr;
}

std::shared_ptr<VoruzaDCXMetadata> VoruzaDCXXMPMetadataFactory::metadataFromComponent(const VoruzaDCXComponent&)
{
    notYet("be made from a component");
    return nullptr;
}

std::shared_ptr<VoruzaDCXMetadata> VoruzaDCXXMPMetadataFactory::metadataDerivedFrom(const VoruzaDCXMetadata&,
                                                                                    const std::string&,
                                                                                    const std::optional<std::string>&)
{
    notYet("be derived");
    return nullptr;
}

std::shared_ptr<VoruzaDCXMetadata> VoruzaDCXXMPMetadataFactory::metadataForFile(const std::string& path,
                                                                                ns::ErrorPtr* error)
{
    initializeFilesOnce();
    try {
        SXMPFiles file;
        if (!file.OpenFile(path, kXMP_UnknownFile, kOpenForReading))
            return nullptr;
        SXMPMeta xmp;
        const bool hasXMP = file.GetXMP(&xmp, nullptr, nullptr);
        file.CloseFile(0);
        if (!hasXMP)
            return nullptr;
        return VoruzaDCXXMPMetadata::initWithXMP(std::make_shared<SXMPMeta>(xmp.Clone(0)),
                                                 VoruzaDCXXMPMetadata::Kind::Immutable);
    } catch (const XMP_Error& xmpError) {
        VoruzaDCXMetadata::handleXMPError(xmpError.GetID(), xmpError.GetErrMsg(), error);
        return nullptr;
    }
}

std::shared_ptr<VoruzaDCXMetadata> VoruzaDCXXMPMetadataFactory::metadataForFileOrNew(const std::string& path,
                                                                                     ns::ErrorPtr* error)
{
    std::shared_ptr<VoruzaDCXMutableMetadata> metadata;
    if (auto read = metadataForFile(path, error))
        metadata = read->mutableCopy();
    else
        metadata = VoruzaDCXXMPMetadata::create(VoruzaDCXXMPMetadata::Kind::Mutable);
    if (!metadata->ensureMinimalXMPForFile(path, std::nullopt, VoruzaDCXMetadata::creatorTool()))
        return nullptr;
    return metadata;
}

bool VoruzaDCXXMPMetadataFactory::isMetadataUpdatableForFile(const std::string& path)
{
    initializeFilesOnce();
    try {
        SXMPFiles file;
        XMP_OptionBits handlerFlags = 0;
        if (!file.OpenFile(path, kXMP_UnknownFile, kOpenForReading) ||
            !file.GetFileInfo(nullptr, nullptr, nullptr, &handlerFlags))
            return false;
        const XMP_OptionBits needed = kXMPFiles_CanInjectXMP | kXMPFiles_CanExpand;
        return (handlerFlags & needed) == needed;
    } catch (const XMP_Error& xmpError) {
        ns::logInfo("Metadata of " + path + " is not updatable: " + xmpError.GetErrMsg());
        return false;
    }
}

bool VoruzaDCXXMPMetadataFactory::updateMetadataInFile(const VoruzaDCXMetadata& metadata, const std::string& path,
                                                       ns::ErrorPtr* error)
{
    auto toolkit = std::dynamic_pointer_cast<VoruzaDCXToolkitXMPMeta>(metadata._getXMPMeta());
    if (!toolkit || !toolkit->xmp()) {
        ns::logWarning("Metadata without an XMP tree cannot be embedded into " + path);
        return false;
    }
    initializeFilesOnce();
    try {
        SXMPFiles file;
        try {
            if (!file.OpenFile(path, kXMP_UnknownFile, kXMPFiles_OpenForUpdate))
                return false;
            file.PutXMP(*toolkit->xmp());
            file.CloseFile(kCloseSafely);
            return true;
        } catch (const XMP_Error& xmpError) {
            // The failed close already left the object closed; this only makes sure of it.
            try {
                file.CloseFile(0);
            } catch (const XMP_Error& closeError) {
                ns::logWarning(std::string("Closing after a failed metadata write: ") + closeError.GetErrMsg());
            }
            return VoruzaDCXMetadata::handleXMPError(xmpError.GetID(), xmpError.GetErrMsg(), error);
        }
    } catch (const XMP_Error& xmpError) {
        return VoruzaDCXMetadata::handleXMPError(xmpError.GetID(), xmpError.GetErrMsg(), error);
    }
}
