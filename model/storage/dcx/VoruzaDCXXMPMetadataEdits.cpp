// Editing of XMP-backed metadata: generic property edits and the operations with a fixed meaning (identity,
// tags, origin, licence, thumbnails, minimal metadata of a plain file). Every edit makes the tree private
// first, so it counts as one even when the toolkit then refuses it.

#include "model/storage/dcx/VoruzaDCXXMPMetadata.h"

#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/xmp/xmp_sdk/xmpcore/utilities/MD5.h"
#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"

#include <array>
#include <cstdio>
#include <fstream>

namespace {

// 32 lower-case hexadecimal digits of the file's MD5; empty when it cannot be read.
std::string fileDigest(const std::string& path)
{
    // Binary mode keeps the bytes as they are on disk, with no newline translation, so the digest
    // does not depend on the platform.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    MD5_CTX context;
    MD5Init(&context);
    char buffer[4096];
    // A short last read sets the fail state yet still delivers bytes, hence the second test on the
    // count. A file of 10000 bytes goes through as 4096, 4096 and 1808; one of 8192 ends on a
    // third read that delivers nothing. An empty file skips the loop and still gets a digest, so
    // an empty result means failure only.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        MD5Update(&context, reinterpret_cast<const unsigned char*>(buffer), static_cast<unsigned>(file.gcount()));
        if (file.eof())
            break;
    }
    // End of file sets the eof and fail states but not bad, so only a real read error discards the
    // digest here.
    if (file.bad())
        return {};
    unsigned char digest[16];
    MD5Final(digest, &context);
    std::string text;
    // Two digits and the terminating zero. The "%02x" below keeps leading zeros (10 becomes "0a"),
    // which holds the text at exactly 32 characters.
    char pair[3];
    for (unsigned char byte : digest) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

// Appends an empty struct to History, which the toolkit creates as an ordered array when it is
// absent, and then fills it. The append must come first, because "History[last()]" names whichever
// item is last when each field is set. Toolkit errors are not caught here.
void appendEvent(SXMPMeta& xmp, const char* action, const std::string& instance, const std::string& when,
                 const std::optional<std::string>& agent)
{
    xmp.AppendArrayItem(kXMP_NS_XMP_MM, "History", kXMP_PropArrayIsOrdered, static_cast<XMP_StringPtr>(nullptr),
                        kXMP_PropValueIsStruct);
    const char* last = "History[last()]";
    xmp.SetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceEvent, "action", action);
    xmp.SetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceEvent, "instanceID", instance);
    xmp.SetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceEvent, "when", when);
    // An absent or empty agent leaves the field out of the event instead of writing an empty one.
    if (agent && !agent->empty())
        xmp.SetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceEvent, "softwareAgent", *agent);
}

struct Licence {
    const char* code;
    const char* name;
};

// Codes are compared as whole strings, so "by" does not match "by-sa" and the order of the rows is
// free. Both columns end up in the licence text: the name in the wording, the code in the address.
constexpr std::array<Licence, 6> kLicences{{
    {"by", "Attribution"},
    {"by-sa", "Attribution-ShareAlike"},
    {"by-nd", "Attribution-NoDerivatives"},
    {"by-nc", "Attribution-NonCommercial"},
    {"by-nc-sa", "Attribution-NonCommercial-ShareAlike"},
    {"by-nc-nd", "Attribution-NonCommercial-NoDerivatives"},
}};

// A value for the toolkit: none for a struct or an array, which are made empty.
XMP_StringPtr valueFor(const std::string& value, XMP_OptionBits options)
{
    // The returned pointer belongs to the string passed in, so it may be used only while that
    // string lives. Any single bit of the mask is enough: an array flag alone already gives null.
    return (options & kXMP_PropCompositeMask) ? nullptr : value.c_str();
}

} // namespace

void VoruzaDCXXMPMetadata::setPropertyWithSchema(const std::string& schema, const std::string& andName,
                                                 const std::string& andValue)
{
    setPropertyWithPath(VoruzaDCXMetadataPath(schema, andName), andValue);
}

// Replaces whatever the property held, including a former struct or array with its children,
// because the existing node is deleted first. A refusal by the toolkit is reported and does not
// reach the caller.
void VoruzaDCXXMPMetadata::setPropertyWithPath(const VoruzaDCXMetadataPath& path, const std::string& andValue)
{
    SXMPMeta& xmp = _makeDirty();
    try {
        xmp.SetProperty(path.schema().c_str(), path.name().c_str(), andValue, kXMP_DeleteExisting);
    } catch (const XMP_Error& error) {
        handleXMPError(error.GetID(), error.GetErrMsg(), nullptr);
    }
}

// Differs from the overload without options in that nothing is added to the caller's flags: an
// existing node is deleted first only when the caller passes kXMP_DeleteExisting itself.
void VoruzaDCXXMPMetadata::setPropertyWithPath(const VoruzaDCXMetadataPath& path, const std::string& andValue,
                                               std::uint64_t andOptions)
{
    SXMPMeta& xmp = _makeDirty();
    const auto options = static_cast<XMP_OptionBits>(andOptions);
    try {
        xmp.SetProperty(path.schema().c_str(), path.name().c_str(), valueFor(andValue, options), options);
    } catch (const XMP_Error& error) {
        handleXMPError(error.GetID(), error.GetErrMsg(), nullptr);
    }
}

void VoruzaDCXXMPMetadata::setLocalizedPropertyWithSchema(const std::string& schema, const std::string& andName,
                                                          const std::string& andValue)
{
    setLocalizedPropertyWithPath(VoruzaDCXMetadataPath(schema, andName), andValue, 0);
}

void VoruzaDCXXMPMetadata::setLocalizedPropertyWithPath(const VoruzaDCXMetadataPath& path, const std::string& andValue,
                                                        std::uint64_t andOptions)
{
    SXMPMeta& xmp = _makeDirty();
    const auto options = static_cast<XMP_OptionBits>(andOptions);
    try {
        // Other languages go: the value replaces the whole alternative.
        xmp.DeleteProperty(path.schema().c_str(), path.name().c_str());
        xmp.SetLocalizedText(path.schema().c_str(), path.name().c_str(), "x-default", "x-default",
                             valueFor(andValue, options), options);
    } catch (const XMP_Error& error) {
        handleXMPError(error.GetID(), error.GetErrMsg(), nullptr);
    }
}

// Shared by the four append methods, which differ only in the array form and in whether the item
// is a simple value or an empty struct. The array form matters when the array does not exist yet,
// since the toolkit then creates it in that form. Callers pass the tree from _makeDirty(), so the
// edit is counted before the toolkit can refuse it.
static void appendItem(SXMPMeta& xmp, const VoruzaDCXMetadataPath& path, XMP_OptionBits arrayOptions,
                       XMP_StringPtr value, XMP_OptionBits itemOptions)
{
    try {
        xmp.AppendArrayItem(path.schema().c_str(), path.name().c_str(), arrayOptions, value, itemOptions);
    } catch (const XMP_Error& error) {
        VoruzaDCXMetadata::handleXMPError(error.GetID(), error.GetErrMsg(), nullptr);
    }
}

void VoruzaDCXXMPMetadata::appendToOrderedArrayWithPath(const VoruzaDCXMetadataPath& path, const std::string& andValue)
{
    appendItem(_makeDirty(), path, kXMP_PropArrayIsOrdered, andValue.c_str(), 0);
}

void VoruzaDCXXMPMetadata::appendToUnorderedArrayWithPath(const VoruzaDCXMetadataPath& path,
                                                          const std::string& andValue)
{
    appendItem(_makeDirty(), path, kXMP_PropValueIsArray, andValue.c_str(), 0);
}

void VoruzaDCXXMPMetadata::appendStructItemToOrderedArrayWithPath(const VoruzaDCXMetadataPath& path)
{
    // The new item is empty; its fields are set afterwards through a path to the last item, as
    // appendEvent does for History.
    appendItem(_makeDirty(), path, kXMP_PropArrayIsOrdered, nullptr, kXMP_PropValueIsStruct);
}

void VoruzaDCXXMPMetadata::appendStructItemToUnorderedArrayWithPath(const VoruzaDCXMetadataPath& path)
{
    appendItem(_makeDirty(), path, kXMP_PropValueIsArray, nullptr, kXMP_PropValueIsStruct);
}

void VoruzaDCXXMPMetadata::deletePropertyWithPath(const VoruzaDCXMetadataPath& path)
{
    SXMPMeta& xmp = _makeDirty();
    try {
        xmp.DeleteProperty(path.schema().c_str(), path.name().c_str());
    } catch (const XMP_Error& error) {
        handleXMPError(error.GetID(), error.GetErrMsg(), nullptr);
    }
}

void VoruzaDCXXMPMetadata::deletePropertyWithSchema(const std::string& schema, const std::string& andName)
{
    deletePropertyWithPath(VoruzaDCXMetadataPath(schema, andName));
}

void VoruzaDCXXMPMetadata::copySubTree(const VoruzaDCXXMPMetadata& source, const VoruzaDCXMetadataPath& fromPath,
                                       const VoruzaDCXMetadataPath& toPath)
{
    // Held before the edit, so a source sharing this tree keeps the old one.
    std::shared_ptr<SXMPMeta> from = source.xmpTree();
    // Runs before the null test, so a source without a tree still counts as an edit although
    // nothing is copied.
    SXMPMeta& xmp = _makeDirty();
    if (!from)
        return;
    try {
        SXMPUtils::DuplicateSubtree(*from, &xmp, fromPath.schema().c_str(), fromPath.name().c_str(),
                                    toPath.schema().c_str(), toPath.name().c_str(), 0);
    } catch (const XMP_Error& error) {
        handleXMPError(error.GetID(), error.GetErrMsg(), nullptr);
    }
}

void VoruzaDCXXMPMetadata::appendHistoryEvent(const std::string& action, const OptString&)
{
    _appendHistoryEvent(action, currentDate());
}

// Gives the document and its current instance one new UUID, then carries it into the last history
// event if that event described the instance being replaced. With InstanceID A and a last event
// naming A, all of them become the new id B; a last event naming C is left alone.
void VoruzaDCXXMPMetadata::assignNewDocumentId()
{
    SXMPMeta& xmp = _makeDirty();
    std::string old;
    // Read before the properties are overwritten below, as the comparison with the last event
    // needs the former value. It stays empty when there is no InstanceID.
    xmp.GetProperty(kXMP_NS_XMP_MM, "InstanceID", &old, nullptr);
    const std::string id = VoruzaStorageUtils::generateUuid();
    xmp.SetProperty(kXMP_NS_XMP_MM, "DocumentID", id, kXMP_DeleteExisting);
    xmp.SetProperty(kXMP_NS_XMP_MM, "InstanceID", id, kXMP_DeleteExisting);
    // The last event made the old instance: it keeps naming the current one.
    const char* last = historyLastPath().c_str();
    if (!xmp.DoesPropertyExist(kXMP_NS_XMP_MM, last))
        return;
    std::string lastInstance;
    xmp.GetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceEvent, "instanceID", &lastInstance, nullptr);
    if (lastInstance != old)
        return;
    xmp.SetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceEvent, "instanceID", id);
    xmp.SetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceEvent, "documentID", id);
}

void VoruzaDCXXMPMetadata::fixDerivedCompositeWithDocId(const std::string& docId)
{
    // An absent document id compares unequal to any string, so such metadata is derived too. When
    // the id already matches, nothing is edited and the object stays as clean as it was.
    if (getPropertyWithPath(*VoruzaDCXMetadataPath::documentId()) != docId)
        _makeDerivedWithAction("copied", docId);
}

void VoruzaDCXXMPMetadata::addTag(const std::string& tag)
{
    SXMPMeta& xmp = _makeDirty();
    // The lookup sees the tree just made private, including tags added a moment ago, so addTags
    // with "a" twice stores it once. The match is exact: "Cat" and "cat" are two tags. A tag
    // already present still counts as an edit.
    if (!hasTag(tag))
        xmp.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, tag);
}

void VoruzaDCXXMPMetadata::addTags(const std::vector<std::string>* tags)
{
    if (!tags)
        return;
    for (const std::string& tag : *tags)
        addTag(tag);
}

// An absent argument leaves its property as it was; it does not delete it. An empty string is a
// value and is written.
void VoruzaDCXXMPMetadata::addOriginUrl(const OptString& manageTo, const OptString& withManageUI)
{
    SXMPMeta& xmp = _makeDirty();
    if (manageTo)
        xmp.SetProperty(kXMP_NS_XMP_MM, "ManageTo", *manageTo, kXMP_DeleteExisting);
    if (withManageUI)
        xmp.SetProperty(kXMP_NS_XMP_MM, "ManageUI", *withManageUI, kXMP_DeleteExisting);
}

// The licence and the attribution are independent. An absent or unknown code, or one in other
// letter case such as "BY", leaves the marked flag, usage terms and rights untouched, while the
// attribution fields are still written when given.
void VoruzaDCXXMPMetadata::addLicenseInfo(const OptString& code, const OptString& attributionURL,
                                          const OptString& attributionName)
{
    SXMPMeta& xmp = _makeDirty();
    for (const Licence& licence : kLicences) {
        if (!code || *code != licence.code)
            continue;
        const auto& marked = *VoruzaDCXMetadataPath::rightsMarked();
        xmp.SetProperty(marked.schema().c_str(), marked.name().c_str(), "True", kXMP_DeleteExisting);
        const std::string text = std::string("This work is licensed to the public under the Creative Commons ") +
                                 licence.name + " license https://creativecommons.org/licenses/" + licence.code +
                                 "/4.0/";
        // Both texts are deleted before they are set, so no translation of an earlier licence
        // survives beside the new default text.
        for (const auto* path : {VoruzaDCXMetadataPath::usageTerms().get(), VoruzaDCXMetadataPath::rights().get()}) {
            xmp.DeleteProperty(path->schema().c_str(), path->name().c_str());
            xmp.SetLocalizedText(path->schema().c_str(), path->name().c_str(), "x-default", "x-default", text);
        }
        break;
    }
    if (attributionURL)
        xmp.SetProperty(VoruzaDCXCreativeCommonsNS, "attributionURL", *attributionURL, kXMP_DeleteExisting);
    if (attributionName)
        xmp.SetProperty(VoruzaDCXCreativeCommonsNS, "attributionName", *attributionName, kXMP_DeleteExisting);
}

void VoruzaDCXXMPMetadata::deleteThumbnails()
{
    _makeDirty().DeleteProperty(kXMP_NS_XMP, "Thumbnails");
}

// Adds one more alternative and keeps those present; a caller that wants a single thumbnail calls
// deleteThumbnails first. Width and height are recorded as given, not read from the image.
void VoruzaDCXXMPMetadata::addJPEGThumbnail(const ns::Data& jpeg, std::int64_t width, std::int64_t height)
{
    SXMPMeta& xmp = _makeDirty();
    xmp.AppendArrayItem(kXMP_NS_XMP, "Thumbnails", kXMP_PropArrayIsAlternate, static_cast<XMP_StringPtr>(nullptr),
                        kXMP_PropValueIsStruct);
    std::string widthText, heightText;
    // The empty format string selects the toolkit's default decimal form, so 256 is stored as
    // "256".
    SXMPUtils::ConvertFromInt64(width, "", &widthText);
    SXMPUtils::ConvertFromInt64(height, "", &heightText);
    const char* last = "Thumbnails[last()]";
    xmp.SetStructField(kXMP_NS_XMP, last, kXMP_NS_XMP_Image, "format", "JPEG");
    xmp.SetStructField(kXMP_NS_XMP, last, kXMP_NS_XMP_Image, "width", widthText);
    xmp.SetStructField(kXMP_NS_XMP, last, kXMP_NS_XMP_Image, "height", heightText);
    xmp.SetStructField(kXMP_NS_XMP, last, kXMP_NS_XMP_Image, "image", jpeg.base64EncodedString());
}

// A file without a document id takes the digest of its bytes as one, so equal contents get equal
// ids. It ends with two events, "copied" naming the digest and "saved" naming the fresh instance
// id, which is also the InstanceID. With an id present, the file is not opened and only "saved" is
// added.
bool VoruzaDCXXMPMetadata::ensureMinimalXMPForFile(const std::string& path, const OptString& andType,
                                                   const OptString& andAgent)
{
    SXMPMeta& xmp = _makeDirty();
    // Taken once, so the metadata date and the events of this call carry the same time.
    const std::string now = nowText();
    const std::string instance = VoruzaStorageUtils::generateUuid();
    std::string documentId;
    if (!xmp.GetProperty(kXMP_NS_XMP_MM, "DocumentID", &documentId, nullptr) || documentId.empty()) {
        const std::string digest = fileDigest(path);
        // An unreadable file stops here before any property is set, though the object already
        // counts as edited.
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

bool VoruzaDCXXMPMetadata::updateFile(const std::string& path, ns::ErrorPtr* withError)
{
    // The writing itself is left to the registered factory. Without one the result is false and
    // withError is not touched.
    auto factory = VoruzaDCXMetadataFactory::registeredFactory();
    return factory && factory->updateMetadataInFile(*this, path, withError);
}
