/*
 * Reads, edits and stores XMP metadata trees, both as components of a composite branch and
 * embedded in ordinary files. Metadata objects hold their tree through a shared pointer, so copies
 * and derived objects start on the same tree; an edit takes its reference from _makeDirty, which
 * clones a shared tree and raises generation_. Saving into a branch writes the serialised tree to
 * a temporary file, hands that file to the branch and, on success, sets cleanGeneration_ level
 * with generation_. componentId_ holds either a real component id or a marker for the composite's
 * own metadata, and this decides where the next save goes. The factory methods at the end choose
 * the Kind for each source and use the toolkit's file handlers for embedded metadata. The toolkit
 * must be initialised before a tree is built, and the file framework before a file is opened.
 */
#include "model/storage/dcx/VoruzaDCXXMPMetadata.h"

#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/xmp/xmp_sdk/xmpcore/utilities/MD5.h"
#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/TXMPFiles.hpp"
#include "model/storage/base/VoruzaDCXError.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unistd.h>

namespace {

constexpr XMP_OptionBits kOpenForReading =
    kXMPFiles_OpenForRead | kXMPFiles_OpenOnlyXMP | kXMPFiles_OpenLimitedScanning;
// Stops the build if the three flags above ever combine to another value, so a change in the
// toolkit's headers cannot alter how files are opened without notice.
static_assert(kOpenForReading == 0x85);
// A write that fails half-way must leave the caller's file as it was: every close that writes goes through a
// temp copy that replaces the file only once complete.
constexpr XMP_OptionBits kCloseSafely = kXMPFiles_UpdateSafely;

// Joins a toolkit iterator to a share of the tree it walks. The share keeps the tree alive after
// the metadata object has gone, and it raises the use count, so a metadata object on the same tree
// clones in _makeDirty instead of changing the tree in the middle of a walk.
class ToolkitIterator : public VoruzaDCXXMPIterator {
public:
    ToolkitIterator(std::shared_ptr<SXMPMeta> xmp, SXMPIterator iterator)
        : xmp_(std::move(xmp)), iterator_(std::move(iterator))
    {
    }
    bool next(std::string& schemaNS, std::string& propPath, std::string& propValue, std::uint64_t& options) override
    {
        // The toolkit writes through a pointer to its own narrower type, so the bits land in a
        // local first and are then widened. When Next finds nothing more and leaves the local
        // alone, options becomes 0.
        XMP_OptionBits bits = 0;
        const bool more = iterator_.Next(&schemaNS, &propPath, &propValue, &bits);
        options = bits;
        return more;
    }
    // Only the bits that fit XMP_OptionBits reach the toolkit; higher ones are dropped by the
    // cast.
    void skip(std::uint64_t options) override { iterator_.Skip(static_cast<XMP_OptionBits>(options)); }

private:
    // Declared before the iterator, so it is destroyed after it and the tree outlives the walk.
    std::shared_ptr<SXMPMeta> xmp_;
    SXMPIterator iterator_;
};

// Must run before any SXMPFiles object is used. An XMP_Error is caught inside the lambda, so
// call_once counts the attempt as done: a failed start is logged once and not retried, and callers
// learn of it from their own file calls.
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

} // namespace

// Gives null when there is no tree, and also after a toolkit error that handleXMPError lets pass,
// so callers have to test the result before walking.
std::unique_ptr<VoruzaDCXXMPIterator> VoruzaDCXToolkitXMPMeta::iterator(const std::optional<std::string>& schemaNS,
                                                                        const std::optional<std::string>& propName,
                                                                        std::uint64_t options)
{
    if (!xmp_)
        return nullptr;
    const XMP_OptionBits bits = static_cast<XMP_OptionBits>(options);
    try {
        // Without a schema the walk covers the whole tree and propName is ignored, since a
        // property name means nothing without its namespace.
        if (!schemaNS)
            return std::make_unique<ToolkitIterator>(xmp_, SXMPIterator(*xmp_, bits));
        return std::make_unique<ToolkitIterator>(
            xmp_, SXMPIterator(*xmp_, schemaNS->c_str(), propName ? propName->c_str() : "", bits));
    } catch (const XMP_Error& error) {
        VoruzaDCXMetadata::handleXMPError(error.GetID(), error.GetErrMsg(), nullptr);
        return nullptr;
    }
}

// Called from each path here that may be the first to touch the toolkit; repeated calls cost only
// the once check. Nothing is caught, so an exception from the toolkit reaches the caller and
// leaves the flag unset, and the next call tries again.
void VoruzaDCXInitializeXMPToolkit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!SXMPMeta::Initialize())
            ns::logError("The XMP toolkit did not initialise");
        // Receives the prefix the toolkit settled on, which can differ from the suggested one if
        // that is already bound to another namespace. It is not used, because properties are
        // addressed by namespace URI.
        std::string registered;
        SXMPMeta::RegisterNamespace(VoruzaDCXCreativeCommonsNS, "cc", &registered);
    });
}

// Stands in componentId_ where a component id would otherwise be. It tells saveInCompositeBranch
// to find the composite's metadata by its path, and to create it if needed, instead of looking up
// an id.
const std::string& VoruzaDCXXMPMetadata::compositeMarker()
{
    static const std::string marker = "*composite*metadata*";
    return marker;
}

// Initialises here as well as in create, so that an object wrapped around a tree made elsewhere
// can also rely on the toolkit being ready.
VoruzaDCXXMPMetadata::VoruzaDCXXMPMetadata(std::shared_ptr<SXMPMeta> xmp, Kind kind) : xmp_(std::move(xmp)), kind_(kind)
{
    VoruzaDCXInitializeXMPToolkit();
}

VoruzaDCXXMPMetadata::Ptr VoruzaDCXXMPMetadata::initWithXMP(std::shared_ptr<SXMPMeta> xmp, Kind kind)
{
    return std::make_shared<VoruzaDCXXMPMetadata>(std::move(xmp), kind);
}

VoruzaDCXXMPMetadata::Ptr VoruzaDCXXMPMetadata::create(Kind kind)
{
    // The constructor's own initialisation would come too late: the empty tree is built as an
    // argument, before the constructor runs.
    VoruzaDCXInitializeXMPToolkit();
    return initWithXMP(std::make_shared<SXMPMeta>(), kind);
}

VoruzaDCXXMPMetadata::Ptr VoruzaDCXXMPMetadata::initFromManifest(const VoruzaDCXManifest& manifest, Kind kind)
{
    auto metadata = create(kind);
    // The tree from create has a single holder, so nothing is cloned; the call serves to raise
    // generation_. The reference stays good for the whole method because xmp_ is not replaced
    // again.
    SXMPMeta& xmp = metadata->_makeDirty();
    auto dateOf = [&](const char* key) -> OptString {
        ns::Value value = manifest.valueForKey(key);
        const std::string* text = value.string();
        return text ? OptString(*text) : std::nullopt;
    };
    // Each date falls back to the current time on its own, so a manifest with a valid "created"
    // and an unreadable "modified" keeps the first and gets the present moment for the second.
    const std::string created = convertToTZLocalDateOrNowIfNull(dateOf("created"));
    const std::string modified = convertToTZLocalDateOrNowIfNull(dateOf("modified"));
    const std::string id = manifest.compositeId();
    const std::string type = manifest.type().value_or(std::string());
    const std::string tool = creatorTool();

    xmp.SetProperty(kXMP_NS_XMP, "CreatorTool", tool);
    xmp.SetProperty(kXMP_NS_XMP, "CreateDate", created);
    xmp.SetProperty(kXMP_NS_XMP, "ModifyDate", modified);
    xmp.SetProperty(kXMP_NS_XMP, "MetadataDate", modified);
    // A manifest without a type leaves the format property out altogether instead of storing an
    // empty one.
    if (!type.empty())
        xmp.SetProperty(kXMP_NS_DC, "format", type);
    // All three ids start out equal because this is the first state of the document. Later history
    // events replace InstanceID, and deriving a document replaces DocumentID.
    xmp.SetProperty(kXMP_NS_XMP_MM, "DocumentID", id);
    xmp.SetProperty(kXMP_NS_XMP_MM, "OriginalDocumentID", id);
    xmp.SetProperty(kXMP_NS_XMP_MM, "InstanceID", id);
    // The "created" event carries the modify date: the manifest's last change is when this state began.
    xmp.AppendArrayItem(kXMP_NS_XMP_MM, "History", kXMP_PropArrayIsOrdered, static_cast<XMP_StringPtr>(nullptr),
                        kXMP_PropValueIsStruct);
    // The pointer refers to a function-local static string, so it stays valid for all the calls
    // below.
    const char* last = historyLastPath().c_str();
    xmp.SetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceEvent, "action", "created");
    xmp.SetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceEvent, "instanceID", id);
    xmp.SetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceEvent, "when", modified);
    xmp.SetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceEvent, "softwareAgent", tool);
    // Directs the first saveInCompositeBranch to the composite's own metadata path; no component
    // exists yet whose id could be stored.
    metadata->componentId_ = compositeMarker();
    return metadata;
}

// Builds fresh metadata for a node or component. The path check comes first, so an element without
// a path raises before anything is made; a missing id is tolerated and stored as empty text.
VoruzaDCXXMPMetadata::Ptr VoruzaDCXXMPMetadata::initFromElement(const OptString& elementId, bool hasPath, Kind kind)
{
    if (!hasPath)
        ns::raise(ns::kInternalInconsistencyException, "elementNode must have a path property");
    auto metadata = create(kind);
    SXMPMeta& xmp = metadata->_makeDirty();
    // The clock is read once, so the three dates and the event's "when" are exactly equal;
    // separate readings could differ by milliseconds.
    const std::string now = nowText();
    const std::string id = elementId.value_or(std::string());
    for (const char* date : {"CreateDate", "ModifyDate", "MetadataDate"})
        xmp.SetProperty(kXMP_NS_XMP, date, now);
    for (const char* identity : {"DocumentID", "OriginalDocumentID", "InstanceID"})
        xmp.SetProperty(kXMP_NS_XMP_MM, identity, id);
    xmp.AppendArrayItem(kXMP_NS_XMP_MM, "History", kXMP_PropArrayIsOrdered, static_cast<XMP_StringPtr>(nullptr),
                        kXMP_PropValueIsStruct);
    const char* last = historyLastPath().c_str();
    xmp.SetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceEvent, "action", "created");
    xmp.SetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceEvent, "instanceID", id);
    xmp.SetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceEvent, "when", now);
    xmp.SetProperty(kXMP_NS_XMP, "CreatorTool", creatorTool(), kXMP_DeleteExisting);
    metadata->componentId_ = compositeMarker();
    return metadata;
}

VoruzaDCXXMPMetadata::Ptr VoruzaDCXXMPMetadata::initFromData(const std::string& bytes, Kind kind)
{
    auto metadata = create(kind);
    try {
        // Parses straight into the tree without _makeDirty: the tree is new and unshared, and
        // loading must not count as a change in generation_. The final 0 tells the toolkit that
        // the buffer holds the complete packet.
        metadata->xmp_->ParseFromBuffer(bytes.data(), static_cast<XMP_StringLen>(bytes.size()), 0);
    } catch (const XMP_Error& error) {
        ns::logWarning(std::string("An XMP packet did not parse: ") + error.GetErrMsg());
        return nullptr;
    }
    // A trailing "saved" event of this same tool may be overwritten by the next save instead of repeated.
    const SXMPMeta& xmp = *metadata->xmp_;
    const char* last = historyLastPath().c_str();
    std::string action, agent, instance;
    try {
        // The checks run from left to right, and updatableHistoryId_ is set only if all of them
        // hold. An empty History, another action, another tool or an event without an instance id
        // leaves it unset, and the next saved event is then appended.
        if (xmp.GetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceEvent, "action", &action, nullptr) &&
            action == "saved" &&
            xmp.GetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceEvent, "softwareAgent", &agent, nullptr) &&
            agent == creatorTool() &&
            xmp.GetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceEvent, "instanceID", &instance, nullptr))
            metadata->updatableHistoryId_ = instance;
    } catch (const XMP_Error&) {
        // A History that is no array of events has no event to overwrite.
    }
    return metadata;
}

// Gives null both for a file that cannot be opened and for one whose content does not parse; only
// the second case leaves a warning in the log.
VoruzaDCXXMPMetadata::Ptr VoruzaDCXXMPMetadata::initFromFile(const std::string& path, Kind kind)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return nullptr;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return nullptr;
    return initFromData(bytes, kind);
}

VoruzaDCXXMPMetadata::Ptr VoruzaDCXXMPMetadata::initWithCompositeBranch(const VoruzaDCXCompositeBranch& branch,
                                                                        const VoruzaDCXComponent& component, Kind kind)
{
    auto file = branch.pathForComponent(component, nullptr);
    if (!file)
        return nullptr;
    auto metadata = initFromFile(*file, kind);
    if (!metadata)
        return nullptr;
    // The composite's own metadata is remembered by the marker and not by its id. A later save
    // then finds it by path or creates it again, whereas an id that has gone from the branch makes
    // saveInCompositeBranch fail.
    if (component.absolutePath() == getMetadataComponentAbsolutePath())
        metadata->componentId_ = compositeMarker();
    else
        metadata->componentId_ = component.componentId();
    return metadata;
}

VoruzaDCXXMPMetadata::Ptr VoruzaDCXXMPMetadata::initDerivedFrom(const VoruzaDCXXMPMetadata& source,
                                                                const std::string& action, const OptString& docId,
                                                                Kind kind)
{
    // The source's own next save then appends rather than overwriting an event this copy descends from.
    source._clearUpdatableHistory();
    // Both objects share one tree only for a moment: _makeDerivedWithAction begins with
    // _makeDirty, which sees the second holder and clones, so the source's tree stays as it was.
    // The source's componentId_ is not carried over, so the derived document is not tied to the
    // source's component.
    auto metadata = initWithXMP(source.xmp_ ? source.xmp_ : std::make_shared<SXMPMeta>(), kind);
    metadata->_makeDerivedWithAction(action, docId);
    return metadata;
}

ns::DateFormatter& VoruzaDCXXMPMetadata::dateFormatter()
{
    // Allocated once and never destroyed, so it can still be used by code that runs while other
    // statics are being torn down.
    static ns::DateFormatter* formatter = [] {
        auto* made = new ns::DateFormatter();
        made->setLocale("en_US_POSIX");
        // Gives three digits of fraction and a numeric offset with a colon, such as +01:00; UTC
        // comes out as +00:00 and not as Z. The fixed locale keeps user settings from changing
        // digits or the hour cycle.
        made->setDateFormat("yyyy'-'MM'-'dd'T'HH':'mm':'ss.SSSxxx");
        return made;
    }();
    return *formatter;
}

namespace {

// Guards gDateSource, which may be replaced on one thread while another asks for the date.
std::mutex gDateSourceMutex;
std::function<ns::Date()> gDateSource;

} // namespace

// Replaces the clock behind history events and fallback dates. Passing an empty function brings
// back the system clock.
void VoruzaDCXXMPMetadata::setDateSource(std::function<ns::Date()> source)
{
    std::lock_guard lock(gDateSourceMutex);
    gDateSource = std::move(source);
}

ns::Date VoruzaDCXXMPMetadata::currentDate()
{
    // The lock is held while the source runs, so a source must not call currentDate or
    // setDateSource itself: the mutex is not recursive.
    std::lock_guard lock(gDateSourceMutex);
    return gDateSource ? gDateSource() : ns::Date::now();
}

std::string VoruzaDCXXMPMetadata::nowText()
{
    return dateFormatter().stringFromDate(currentDate());
}

// Rewrites a manifest date in the metadata's own format. A missing date and one that does not
// parse both give nullopt, so the caller cannot tell them apart.
VoruzaDCXXMPMetadata::OptString VoruzaDCXXMPMetadata::convertToTZLocalDate(const OptString& manifestDate)
{
    if (!manifestDate)
        return std::nullopt;
    auto date = VoruzaDCXManifest::parseDate(*manifestDate);
    if (!date)
        return std::nullopt;
    return dateFormatter().stringFromDate(*date);
}

std::string VoruzaDCXXMPMetadata::convertToTZLocalDateOrNowIfNull(const OptString& manifestDate)
{
    if (auto local = convertToTZLocalDate(manifestDate))
        return *local;
    return nowText();
}

// The prefix is only a suggestion; the one the toolkit really registered is not reported back, so
// callers should go on addressing properties by URI.
void VoruzaDCXXMPMetadata::registerNamespace(const std::string& uri, const std::string& as)
{
    VoruzaDCXInitializeXMPToolkit();
    std::string registered;
    SXMPMeta::RegisterNamespace(uri.c_str(), as.c_str(), &registered);
}

// Cheap, as the tree is shared and not cloned until one side edits it. componentId_ goes along, so
// the copy saves to the same place, but updatableHistoryId_ and the generation counts do not: the
// copy takes over neither the right to overwrite the last event nor the saved state.
std::shared_ptr<VoruzaDCXMetadata> VoruzaDCXXMPMetadata::copy() const
{
    auto made = initWithXMP(xmp_, Kind::Immutable);
    made->componentId_ = componentId_;
    return made;
}

std::shared_ptr<VoruzaDCXMutableMetadata> VoruzaDCXXMPMetadata::mutableCopy() const
{
    auto made = initWithXMP(xmp_, Kind::Mutable);
    made->componentId_ = componentId_;
    return made;
}

// Wraps the live tree, not a snapshot of it. The tree may be null, so users of the wrapper have to
// check for that, as updateMetadataInFile does.
std::shared_ptr<VoruzaDCXXMPMeta> VoruzaDCXXMPMetadata::_getXMPMeta() const
{
    return std::make_shared<VoruzaDCXToolkitXMPMeta>(xmp_);
}

// The gate for edits, with three cases: no tree gives a new one, a shared tree is cloned, a sole
// one is edited in place. For example, after mutableCopy the use count is 2; the copy's first edit
// clones, each object then holds its own tree with a count of 1, and further edits clone nothing.
// A reference taken before the call may point to the old shared tree, so callers must use the
// returned one.
SXMPMeta& VoruzaDCXXMPMetadata::_makeDirty()
{
    if (!xmp_)
        xmp_ = std::make_shared<SXMPMeta>();
    else if (xmp_.use_count() > 1)
        xmp_ = std::make_shared<SXMPMeta>(xmp_->Clone(0));
    // Counts calls, not changed values: it rises before the caller has edited anything, so one
    // logical change may raise it more than once.
    ++generation_;
    return *xmp_;
}

// Reading.

VoruzaDCXXMPMetadata::OptString VoruzaDCXXMPMetadata::getPropertyWithSchema(const std::string& schema,
                                                                            const std::string& andName) const
{
    return getPropertyWithPath(VoruzaDCXMetadataPath(schema, andName));
}

VoruzaDCXXMPMetadata::OptString VoruzaDCXXMPMetadata::getLocalizedPropertyWithSchema(const std::string& schema,
                                                                                     const std::string& andName) const
{
    return getLocalizedPropertyWithPath(VoruzaDCXMetadataPath(schema, andName));
}

namespace {

// One toolkit read: the value when found, with its option bits when asked for. Toolkit errors go to
// handleXMPError without an error pointer (malformed data passes silently, the rest raises).
template <class Read>
VoruzaDCXXMPMetadata::OptString readValue(const std::shared_ptr<SXMPMeta>& xmp, std::uint64_t* returningOptions,
                                          Read read)
{
    // An object without a tree reads as one with no properties.
    if (!xmp)
        return std::nullopt;
    try {
        std::string value;
        XMP_OptionBits options = 0;
        if (!read(*xmp, value, options))
            return std::nullopt;
        // Written only when a value was found, so a caller's variable keeps its earlier content
        // otherwise.
        if (returningOptions)
            *returningOptions = options;
        return value;
    } catch (const XMP_Error& error) {
        VoruzaDCXMetadata::handleXMPError(error.GetID(), error.GetErrMsg(), nullptr);
        return std::nullopt;
    }
}

} // namespace

VoruzaDCXXMPMetadata::OptString VoruzaDCXXMPMetadata::getPropertyWithPath(const VoruzaDCXMetadataPath& path,
                                                                          std::uint64_t* returningOptions) const
{
    return readValue(xmp_, returningOptions, [&](const SXMPMeta& xmp, std::string& value, XMP_OptionBits& options) {
        return xmp.GetProperty(path.schema().c_str(), path.name().c_str(), &value, &options);
    });
}

VoruzaDCXXMPMetadata::OptString VoruzaDCXXMPMetadata::getPropertyWithPath(const VoruzaDCXMetadataPath& path,
                                                                          const std::string& qualifierSchema,
                                                                          const std::string& qualifierName,
                                                                          std::uint64_t* returningOptions) const
{
    return readValue(xmp_, returningOptions, [&](const SXMPMeta& xmp, std::string& value, XMP_OptionBits& options) {
        return xmp.GetQualifier(path.schema().c_str(), path.name().c_str(), qualifierSchema.c_str(),
                                qualifierName.c_str(), &value, &options);
    });
}

VoruzaDCXXMPMetadata::OptString
VoruzaDCXXMPMetadata::getLocalizedPropertyWithPath(const VoruzaDCXMetadataPath& path,
                                                   std::uint64_t* returningOptions) const
{
    return readValue(xmp_, returningOptions, [&](const SXMPMeta& xmp, std::string& value, XMP_OptionBits& options) {
        // Takes the language of the text actually chosen, which need not be x-default if the
        // toolkit falls back to another item. It is not passed on to the caller.
        std::string language;
        return xmp.GetLocalizedText(path.schema().c_str(), path.name().c_str(), "x-default", "x-default", &language,
                                    &value, &options);
    });
}

// Compares whole values byte for byte, so case matters, and stops at the first match. A missing
// subject array simply yields no items and gives false.
bool VoruzaDCXXMPMetadata::hasTag(const std::string& tag) const
{
    if (!xmp_)
        return false;
    try {
        const auto& subject = *VoruzaDCXMetadataPath::subject();
        // Restricts the walk to the array's direct items, so that qualifiers hanging below an item
        // are not mistaken for tags.
        SXMPIterator items(*xmp_, subject.schema().c_str(), subject.name().c_str(), kXMP_IterJustChildren);
        std::string schema, path, value;
        while (items.Next(&schema, &path, &value, nullptr)) {
            if (value == tag)
                return true;
        }
    } catch (const XMP_Error& error) {
        handleXMPError(error.GetID(), error.GetErrMsg(), nullptr);
    }
    return false;
}

// History.

const std::string& VoruzaDCXXMPMetadata::historyLastPath()
{
    // Composed once and kept for the life of the process, which is what lets callers hold its
    // c_str(). It names the last item by position and not by number, so it follows the array as it
    // grows; the toolkit is started first as this may be its first use.
    static const std::string path = [] {
        VoruzaDCXInitializeXMPToolkit();
        std::string composed;
        SXMPUtils::ComposeArrayItemPath(kXMP_NS_XMP_MM, "History", kXMP_ArrayLastItem, &composed);
        return composed;
    }();
    return path;
}

// Gives the document a new instance id and records why. With updateLast the final event is
// rewritten in place, which requires that one exists; only the four fields set below change, and
// any others it carries stay.
void VoruzaDCXXMPMetadata::_appendHistoryEvent(const std::string& action, ns::Date when, bool updateLast)
{
    SXMPMeta& xmp = _makeDirty();
    const std::string instance = VoruzaStorageUtils::generateUuid();
    const std::string tool = creatorTool();
    const std::string whenText = dateFormatter().stringFromDate(when);
    // Deleting first clears whatever a parsed packet had there, such as a value with qualifiers or
    // of another form, which a plain set could keep or refuse.
    xmp.SetProperty(kXMP_NS_XMP_MM, "InstanceID", instance, kXMP_DeleteExisting);
    xmp.SetProperty(kXMP_NS_XMP, "ModifyDate", whenText, kXMP_DeleteExisting);
    xmp.SetProperty(kXMP_NS_XMP, "MetadataDate", whenText, kXMP_DeleteExisting);
    if (!updateLast)
        xmp.AppendArrayItem(kXMP_NS_XMP_MM, "History", kXMP_PropArrayIsOrdered, static_cast<XMP_StringPtr>(nullptr),
                            kXMP_PropValueIsStruct);
    // The path means the last item at the time of each call, so the append has to come before it.
    // In the other order the fields would overwrite the previous event.
    const char* last = historyLastPath().c_str();
    xmp.SetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceEvent, "action", action);
    xmp.SetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceEvent, "instanceID", instance);
    xmp.SetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceEvent, "when", whenText);
    xmp.SetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceEvent, "softwareAgent", tool);
}

void VoruzaDCXXMPMetadata::_appendSavedEvent()
{
    std::string lastInstance;
    // Overwriting is allowed only while the last event is still the one seen at loading. If that
    // was "A" and the last is still "A", it is rewritten; if a derivation or another event has
    // since added "B", a new event is appended. A rewritten event gets a fresh id that no longer
    // matches "A", so a further save on the same object appends.
    const bool overwrite = xmp_ && !updatableHistoryId_.empty() &&
                           xmp_->GetStructField(kXMP_NS_XMP_MM, historyLastPath().c_str(), kXMP_NS_XMP_ResourceEvent,
                                                "instanceID", &lastInstance, nullptr) &&
                           lastInstance == updatableHistoryId_;
    _appendHistoryEvent("saved", currentDate(), overwrite);
}

// Turns the current tree into a new document that points back to its source. The source's ids and
// date must be read first, because DocumentID is replaced below and the closing history event
// replaces InstanceID and ModifyDate.
void VoruzaDCXXMPMetadata::_makeDerivedWithAction(const std::string& action, const OptString& docId)
{
    SXMPMeta& xmp = _makeDirty();
    const std::string newId = docId ? *docId : VoruzaStorageUtils::generateUuid();
    // A missing property reads as empty text, so the matching DerivedFrom field is still written,
    // only empty.
    auto read = [&](const char* ns, const char* name) {
        std::string value;
        return xmp.GetProperty(ns, name, &value, nullptr) ? value : std::string();
    };
    const std::string documentId = read(kXMP_NS_XMP_MM, "DocumentID");
    std::string originalId = read(kXMP_NS_XMP_MM, "OriginalDocumentID");
    // A source without an original id is taken as the original itself: with DocumentID "D1" and no
    // OriginalDocumentID, both reference fields become "D1".
    if (originalId.empty())
        originalId = documentId;
    const std::string instanceId = read(kXMP_NS_XMP_MM, "InstanceID");
    const std::string modifyDate = read(kXMP_NS_XMP, "ModifyDate");
    xmp.SetStructField(kXMP_NS_XMP_MM, "DerivedFrom", kXMP_NS_XMP_ResourceRef, "documentID", documentId);
    xmp.SetStructField(kXMP_NS_XMP_MM, "DerivedFrom", kXMP_NS_XMP_ResourceRef, "originalDocumentID", originalId);
    xmp.SetStructField(kXMP_NS_XMP_MM, "DerivedFrom", kXMP_NS_XMP_ResourceRef, "instanceID", instanceId);
    xmp.SetStructField(kXMP_NS_XMP_MM, "DerivedFrom", kXMP_NS_XMP_ResourceRef, "lastModifyDate", modifyDate);
    xmp.SetProperty(kXMP_NS_XMP_MM, "DocumentID", newId, kXMP_DeleteExisting);
    xmp.SetProperty(kXMP_NS_XMP, "CreatorTool", creatorTool(), kXMP_DeleteExisting);
    _appendHistoryEvent(action, currentDate());
}

// Serialisation.

std::string VoruzaDCXXMPMetadata::serializeAsString() const
{
    // Without a tree the packet of an empty one is produced, so the result is still well-formed
    // XML that initFromData can parse. Toolkit exceptions are not caught here and reach the
    // caller.
    std::string packet;
    if (xmp_)
        xmp_->SerializeToBuffer(&packet, kXMP_OmitPacketWrapper | kXMP_UseCompactFormat, 0);
    else
        SXMPMeta().SerializeToBuffer(&packet, kXMP_OmitPacketWrapper | kXMP_UseCompactFormat, 0);
    return packet;
}

ns::Data VoruzaDCXXMPMetadata::serializeAsUTF8Data() const
{
    // The serialising options name no encoding, and the toolkit then writes UTF-8, so the bytes
    // can be taken over as they are.
    const std::string packet = serializeAsString();
    return ns::Data(reinterpret_cast<const std::uint8_t*>(packet.data()), packet.size());
}

// The toolkit calls this repeatedly with pieces of the dump. The length must be used, as a piece
// need not end in a null character, and returning 0 asks for the next one.
static XMP_Status appendDumpText(void* refCon, XMP_StringPtr buffer, XMP_StringLen length)
{
    static_cast<std::string*>(refCon)->append(buffer, length);
    return 0;
}

std::string VoruzaDCXXMPMetadata::description() const
{
    std::string text;
    if (xmp_)
        xmp_->DumpObject(appendDumpText, &text);
    return text;
}

// Storage.

VoruzaDCXXMPMetadata::OptString VoruzaDCXXMPMetadata::serializeToTempFile(ns::ErrorPtr* withError) const
{
    // Serialising comes before the file is created, so an exception from the toolkit leaves
    // nothing behind on disk. On success the file belongs to the caller.
    const std::string packet = serializeAsString();
    const std::string path =
        ns::FileManager::defaultManager()->temporaryDirectory() + "/" + VoruzaStorageUtils::generateUuid();
    // Takes the code as an argument because close and unlink may overwrite errno before the error
    // is built.
    auto fail = [&](int code) -> OptString {
        if (withError)
            *withError = ns::Error::create(
                ns::kPOSIXErrorDomain, code,
                ns::Dictionary::create({{ns::kLocalizedDescriptionKey, ns::Value(std::string(std::strerror(code)))}}));
        return std::nullopt;
    };
    // O_EXCL makes the call fail if the name already exists instead of writing into someone else's
    // file, and mode 0600 keeps the metadata readable by its owner only.
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(errno);
    const char* at = packet.data();
    size_t left = packet.size();
    // A write may accept only part of the data: of 10 bytes it might take 6, after which at moves
    // on by 6 and left is 4 for the next round.
    while (left > 0) {
        const ssize_t put = ::write(fd, at, left);
        // Interrupted by a signal before anything was written, so the same bytes are offered
        // again.
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            // A write that returns 0 sets no errno, so EIO is reported in its place.
            const int code = put < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(path.c_str());
            return fail(code);
        }
        at += put;
        left -= size_t(put);
    }
    // Some file systems report a failed write only at close, so a failure here also means the
    // content cannot be relied on. The descriptor is not closed a second time.
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(path.c_str());
        return fail(code);
    }
    return path;
}

bool VoruzaDCXXMPMetadata::saveInCompositeBranch(VoruzaDCXCompositeMutableBranch& branch, ns::ErrorPtr* withError)
{
    // The first save by marker also changes the state: savedAs puts the written component's real
    // id in place of the marker, so later saves of this object take the id route below.
    if (componentId_ == compositeMarker()) {
        if (!updateOrCreateAsComponentOf(nullptr, branch, "META-INF/metadata.xml", withError))
            return false;
        cleanGeneration_ = generation_;
        return true;
    }
    if (componentId_) {
        if (auto component = branch.getComponentWithId(*componentId_))
            return updateComponent(component->mutableCopy(), branch, withError) != nullptr;
    }
    // Reached when no id was ever set and also when the branch no longer has a component with that
    // id; both give the same error.
    if (withError)
        *withError =
            VoruzaStorageErrorUtils::ErrorWithCode(VoruzaDCXErrorMissingMetadataComponent, VoruzaDCXErrorDomain,
                                                   std::string("Unknown or missing component ID"));
    return false;
}

std::shared_ptr<VoruzaDCXComponent>
VoruzaDCXXMPMetadata::updateOrCreateAsComponentOf(const std::shared_ptr<VoruzaDCXManifestNode>& node,
                                                  VoruzaDCXCompositeMutableBranch& inBranch,
                                                  const std::string& withPath, ns::ErrorPtr* withError)
{
    // An existing component at the path is updated instead of a second one being added beside it.
    // A component that has no path never matches.
    for (const auto& component : inBranch.getComponentsOf(node)) {
        if (component->path() == withPath)
            return updateComponent(component, inBranch, withError);
    }
    return saveAsComponentOf(node, inBranch, withPath, withError);
}

// Common end of both ways of saving. On failure neither the generation nor componentId_ is
// touched, so the object still counts as unsaved and the save can be tried again.
std::shared_ptr<VoruzaDCXComponent> VoruzaDCXXMPMetadata::savedAs(const std::shared_ptr<VoruzaDCXComponent>& written,
                                                                  const std::string& temporary)
{
    if (!written) {
        // ENOENT is accepted because the branch may have moved the file away before it failed;
        // other errors only leave a stray file, so they are logged and not reported.
        if (::unlink(temporary.c_str()) != 0 && errno != ENOENT)
            ns::logWarning("The metadata's temporary file " + temporary + " could not be removed");
        return nullptr;
    }
    cleanGeneration_ = generation_;
    // From now on saveInCompositeBranch updates this very component, even if it was just added
    // under another path.
    componentId_ = written->componentId();
    return written;
}

std::shared_ptr<VoruzaDCXComponent>
VoruzaDCXXMPMetadata::updateComponent(const std::shared_ptr<VoruzaDCXComponent>& component,
                                      VoruzaDCXCompositeMutableBranch& inBranch, ns::ErrorPtr* withError)
{
    // If the temporary file cannot be written, the branch has not been touched yet and withError
    // already holds the cause.
    auto temporary = serializeToTempFile(withError);
    if (!temporary)
        return nullptr;
    return savedAs(inBranch.updateComponent(component, *temporary, false, withError), *temporary);
}

std::shared_ptr<VoruzaDCXComponent>
VoruzaDCXXMPMetadata::saveAsComponentOf(const std::shared_ptr<VoruzaDCXManifestNode>& parent,
                                        VoruzaDCXCompositeMutableBranch& inBranch, const std::string& withPath,
                                        ns::ErrorPtr* withError)
{
    auto temporary = serializeToTempFile(withError);
    if (!temporary)
        return nullptr;
    return savedAs(inBranch.addComponent(std::string("xmp-metadata"), std::nullopt, std::string("application/rdf+xml"),
                                         std::string("metadata"), withPath, parent, *temporary, false, std::nullopt,
                                         withError),
                   *temporary);
}

void VoruzaDCXXMPMetadataFactory::registerFactory()
{
    VoruzaDCXMetadataFactory::registerFactory(std::make_shared<VoruzaDCXXMPMetadataFactory>());
}

std::shared_ptr<VoruzaDCXMetadata>
VoruzaDCXXMPMetadataFactory::metadataWithCompositeBranch(const std::shared_ptr<VoruzaDCXCompositeBranch>& branch,
                                                         const std::shared_ptr<VoruzaDCXComponent>& metadataComponent)
{
    // Both pointers are dereferenced unchecked, so neither may be null. Metadata read from storage
    // is handed out as Immutable; metadata built from a manifest, node or component is Mutable.
    return VoruzaDCXXMPMetadata::initWithCompositeBranch(*branch, *metadataComponent,
                                                         VoruzaDCXXMPMetadata::Kind::Immutable);
}

std::shared_ptr<VoruzaDCXMetadata> VoruzaDCXXMPMetadataFactory::metadataFromFile(const std::string& path)
{
    return VoruzaDCXXMPMetadata::initFromFile(path, VoruzaDCXXMPMetadata::Kind::Immutable);
}

std::shared_ptr<VoruzaDCXMetadata> VoruzaDCXXMPMetadataFactory::metadataFromManifest(const VoruzaDCXManifest& manifest)
{
    return VoruzaDCXXMPMetadata::initFromManifest(manifest, VoruzaDCXXMPMetadata::Kind::Mutable);
}

// Raises for a node without a path, by way of the check in initFromElement.
std::shared_ptr<VoruzaDCXMetadata> VoruzaDCXXMPMetadataFactory::metadataFromNode(const VoruzaDCXManifestNode& node)
{
    return VoruzaDCXXMPMetadata::initFromElement(node.nodeId(), node.path().has_value(),
                                                 VoruzaDCXXMPMetadata::Kind::Mutable);
}

std::shared_ptr<VoruzaDCXMetadata>
VoruzaDCXXMPMetadataFactory::metadataFromComponent(const VoruzaDCXComponent& component)
{
    return VoruzaDCXXMPMetadata::initFromElement(component.componentId(), component.path().has_value(),
                                                 VoruzaDCXXMPMetadata::Kind::Mutable);
}

std::shared_ptr<VoruzaDCXMetadata>
VoruzaDCXXMPMetadataFactory::metadataDerivedFrom(const VoruzaDCXMetadata& metadata, const std::string& action,
                                                 const std::optional<std::string>& docId)
{
    // Only metadata over a toolkit tree has a tree to derive from.
    const auto* source = dynamic_cast<const VoruzaDCXXMPMetadata*>(&metadata);
    if (!source) {
        ns::logWarning("Metadata without an XMP tree cannot be derived");
        return nullptr;
    }
    return VoruzaDCXXMPMetadata::initDerivedFrom(*source, action, docId, VoruzaDCXXMPMetadata::Kind::Mutable);
}

// Null has more than one meaning: the file could not be opened, it holds no XMP, or the toolkit
// failed. Only the last goes through handleXMPError, so in the first two cases error is left as it
// was.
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
        // Closed before the result is judged, so the file is released whether or not it holds
        // metadata. Option 0 suits a file opened only for reading.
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
    // Any null from metadataForFile leads to a fresh tree, whatever the reason. Metadata that was
    // read is Immutable, so a mutable copy is taken for the step below; the original goes out of
    // scope with the if, leaving the copy as the tree's holder.
    if (auto read = metadataForFile(path, error))
        metadata = read->mutableCopy();
    else
        metadata = VoruzaDCXXMPMetadata::create(VoruzaDCXXMPMetadata::Kind::Mutable);
    if (!metadata->ensureMinimalXMPForFile(path, std::nullopt, VoruzaDCXMetadata::creatorTool()))
        return nullptr;
    return metadata;
}

// Opens the file for reading only, so asking does not alter it. Toolkit errors count as "no" and
// are merely logged, since there is no error pointer to fill.
bool VoruzaDCXXMPMetadataFactory::isMetadataUpdatableForFile(const std::string& path)
{
    initializeFilesOnce();
    try {
        SXMPFiles file;
        XMP_OptionBits handlerFlags = 0;
        if (!file.OpenFile(path, kXMP_UnknownFile, kOpenForReading) ||
            !file.GetFileInfo(nullptr, nullptr, nullptr, &handlerFlags))
            return false;
        // Both abilities are required: a handler that can inject a packet but not expand one
        // leaves a single bit after the mask, which differs from needed and gives false.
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
    // Only a toolkit tree can be embedded, so other metadata is turned away before the file is
    // opened.
    auto toolkit = std::dynamic_pointer_cast<VoruzaDCXToolkitXMPMeta>(metadata._getXMPMeta());
    if (!toolkit || !toolkit->xmp()) {
        ns::logWarning("Metadata without an XMP tree cannot be embedded into " + path);
        return false;
    }
    initializeFilesOnce();
    try {
        SXMPFiles file;
        // The inner block keeps file in scope for its handler, which could not close it otherwise.
        try {
            if (!file.OpenFile(path, kXMP_UnknownFile, kXMPFiles_OpenForUpdate))
                return false;
            // Only hands the new packet to the handler; the file is written during CloseFile, so
            // most write failures appear there.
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
        // Covers the construction of the file object, which lies outside the inner block.
        return VoruzaDCXMetadata::handleXMPError(xmpError.GetID(), xmpError.GetErrMsg(), error);
    }
}
