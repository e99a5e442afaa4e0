// Three-way merge of XMP-backed metadata, and ingredients with their pantry.

#include "model/storage/dcx/VoruzaDCXXMPMetadata.h"

#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <set>

namespace {

void logRefusal(const XMP_Error& error)
{
    ns::logWarning("Unexpected XMP error" + std::to_string(error.GetID()) + ", " + error.GetErrMsg());
}

struct NodeState {
    bool found = false;
    std::string value;
    XMP_OptionBits options = 0;
};

NodeState lookUp(const SXMPMeta* xmp, const std::string& schema, const std::string& path)
{
    NodeState state;
    if (!xmp)
        return state;
    try {
        state.found = xmp->GetProperty(schema.c_str(), path.c_str(), &state.value, &state.options);
    } catch (const XMP_Error&) {
        // A path the toolkit refuses names no property of this packet.
        state.found = false;
    }
    return state;
}

bool same(const NodeState& left, const NodeState& right)
{
    return left.found && right.found && left.value == right.value && left.options == right.options;
}

bool isHistory(const std::string& schema, const std::string& path)
{
    return schema == kXMP_NS_XMP_MM && path == "xmpMM:History";
}

// Bits a setter takes; the rest (qualifier flags and the like) describe a node but cannot be set.
XMP_OptionBits settable(XMP_OptionBits options)
{
    return options & (kXMP_PropValueIsURI | kXMP_PropCompositeMask);
}

bool setNode(SXMPMeta& mine, const std::string& schema, const std::string& path, const NodeState& theirs)
{
    try {
        const XMP_OptionBits options = settable(theirs.options);
        mine.SetProperty(schema.c_str(), path.c_str(),
                         (options & kXMP_PropCompositeMask) ? nullptr : theirs.value.c_str(), options);
        return true;
    } catch (const XMP_Error& error) {
        logRefusal(error);
        return false;
    }
}

bool isBag(XMP_OptionBits options)
{
    return (options & kXMP_PropValueIsArray) && !(options & (kXMP_PropArrayIsOrdered | kXMP_PropArrayIsAlternate));
}

// The values of a bag whose items are all simple; nothing when it is not such a bag.
std::optional<std::vector<std::string>> bagValues(const SXMPMeta* xmp, const std::string& schema,
                                                  const std::string& path)
{
    const NodeState node = lookUp(xmp, schema, path);
    if (!node.found || !isBag(node.options))
        return std::nullopt;
    std::vector<std::string> values;
    SXMPIterator items(*xmp, schema.c_str(), path.c_str(), kXMP_IterJustChildren);
    std::string itemSchema, itemPath, value;
    XMP_OptionBits options = 0;
    while (items.Next(&itemSchema, &itemPath, &value, &options)) {
        if (options & kXMP_PropCompositeMask)
            return std::nullopt;
        values.push_back(value);
    }
    return values;
}

bool contains(const std::vector<std::string>& values, const std::string& value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Tags and other bags of simple values merge as sets: mine's items, plus theirs' new ones, less those theirs
// removed and mine kept. Matching items by index would drop one side's additions. Nothing when the three
// sides are not all such bags (a missing base counts as empty); then the node-by-node rule applies.
std::optional<bool> mergeBag(SXMPMeta& mine, const SXMPMeta& theirs, const SXMPMeta* base, const std::string& schema,
                             const std::string& path)
{
    auto mineItems = bagValues(&mine, schema, path);
    auto theirItems = bagValues(&theirs, schema, path);
    if (!mineItems || !theirItems)
        return std::nullopt;
    std::vector<std::string> baseItems;
    if (base && lookUp(base, schema, path).found) {
        auto read = bagValues(base, schema, path);
        if (!read)
            return std::nullopt;
        baseItems = std::move(*read);
    }
    bool changed = false;
    const XMP_OptionBits arrayOptions = settable(lookUp(&mine, schema, path).options);
    for (size_t index = mineItems->size(); index > 0; --index) {
        const std::string& value = (*mineItems)[index - 1];
        if (contains(baseItems, value) && !contains(*theirItems, value)) {
            try {
                mine.DeleteProperty(schema.c_str(), (path + "[" + std::to_string(index) + "]").c_str());
                changed = true;
            } catch (const XMP_Error& error) {
                logRefusal(error);
            }
        }
    }
    std::vector<std::string> added;
    for (const std::string& value : *theirItems) {
        if (contains(baseItems, value) || contains(*mineItems, value) || contains(added, value))
            continue;
        try {
            mine.AppendArrayItem(schema.c_str(), path.c_str(), arrayOptions, value);
            added.push_back(value);
            changed = true;
        } catch (const XMP_Error& error) {
            logRefusal(error);
        }
    }
    return changed;
}

// Every property node of the tree but the schemas and the History subtree; the visit answers whether to skip
// the node's subtree.
template <class Visit> void forEachNode(const SXMPMeta& tree, Visit visit)
{
    SXMPIterator walk(tree, 0);
    std::string schema, path, value;
    XMP_OptionBits options = 0;
    while (walk.Next(&schema, &path, &value, &options)) {
        if (path.empty())
            continue;
        if (isHistory(schema, path) || visit(schema, path, NodeState{true, value, options}))
            walk.Skip(kXMP_IterSkipSubtree);
    }
}

std::string historyItemPath(XMP_Index index)
{
    std::string path;
    SXMPUtils::ComposeArrayItemPath(kXMP_NS_XMP_MM, "History", index, &path);
    return path;
}

// Advances to the next History item and reads its date; the index becomes 0 at the end, at an item without
// "when" or at one whose date does not convert.
void getNextHistoryDate(const SXMPMeta& xmp, XMP_Index& index, XMP_DateTime& date)
{
    ++index;
    try {
        std::string when;
        if (!xmp.GetStructField(kXMP_NS_XMP_MM, historyItemPath(index).c_str(), kXMP_NS_XMP_ResourceEvent, "when",
                                &when, nullptr)) {
            index = 0;
            return;
        }
        SXMPUtils::ConvertToDate(when, &date);
    } catch (const XMP_Error& error) {
        logRefusal(error);
        index = 0;
    }
}

// Copies one History item of the source into the destination, before the item at the index or, for -1, at
// the end (making the History when the destination has none).
void insertHistoryItem(SXMPMeta& destination, XMP_Index destinationIndex, const SXMPMeta& source, XMP_Index sourceIndex)
{
    const std::string sourcePath = historyItemPath(sourceIndex);
    const std::string destinationPath = historyItemPath(destinationIndex);
    SXMPIterator walk(source, kXMP_NS_XMP_MM, sourcePath.c_str(), 0);
    std::string schema, path, value;
    bool first = true;
    while (walk.Next(&schema, &path, &value, nullptr)) {
        if (first) {
            first = false;
            if (destinationIndex == kXMP_ArrayLastItem)
                destination.AppendArrayItem(kXMP_NS_XMP_MM, "History", kXMP_PropArrayIsOrdered,
                                            static_cast<XMP_StringPtr>(nullptr), kXMP_PropValueIsStruct);
            else
                destination.SetArrayItem(kXMP_NS_XMP_MM, "History", destinationIndex, nullptr,
                                         kXMP_InsertBeforeItem | kXMP_PropValueIsStruct);
            continue;
        }
        const std::string field = path.substr(path.rfind(':') + 1);
        destination.SetStructField(kXMP_NS_XMP_MM, destinationPath.c_str(), kXMP_NS_XMP_ResourceEvent, field.c_str(),
                                   value, 0);
    }
}

} // namespace

// Dates without a date part are neither earlier nor later than anything; the rest compare field by field as
// written, zones not applied.
bool operator<(const XMP_DateTime& left, const XMP_DateTime& right)
{
    if (!left.hasDate || !right.hasDate)
        return false;
    const XMP_Int32 leftFields[] = {left.year,   left.month,  left.day,       left.hour,
                                    left.minute, left.second, left.nanosecond};
    const XMP_Int32 rightFields[] = {right.year,   right.month,  right.day,       right.hour,
                                     right.minute, right.second, right.nanosecond};
    for (size_t field = 0; field < std::size(leftFields); ++field) {
        if (leftFields[field] != rightFields[field])
            return leftFields[field] < rightFields[field];
    }
    return false;
}

namespace {

// Each of mine's nodes against theirs and the base: bags merged as sets, theirs taken where mine is the base's, mine
// deleted where theirs deleted the base's; whether mine changed.
bool mergeIntoMineNodes(SXMPMeta& mine, const SXMPMeta& theirs, const SXMPMeta* base, bool hasBase)
{
    bool changed = false;
    const SXMPMeta snapshot = mine.Clone(0);
    forEachNode(snapshot, [&](const std::string& schema, const std::string& path, const NodeState& ours) {
        const NodeState other = lookUp(&theirs, schema, path);
        if (other.found && isBag(ours.options) && isBag(other.options)) {
            if (auto bagChanged = mergeBag(mine, theirs, base, schema, path)) {
                changed = *bagChanged || changed;
                return true;
            }
        }
        if (same(ours, other))
            return false;
        const NodeState inBase = lookUp(base, schema, path);
        if (other.found) {
            if (!hasBase || same(ours, inBase))
                changed = setNode(mine, schema, path, other) || changed;
            return false;
        }
        if (!hasBase || !same(ours, inBase))
            return false;
        try {
            mine.DeleteProperty(schema.c_str(), path.c_str());
            changed = true;
        } catch (const XMP_Error& error) {
            logRefusal(error);
        }
        return true;
    });
    return changed;
}

// Theirs' nodes that neither mine nor the base holds are added; whether mine changed.
bool addTheirAdditions(SXMPMeta& mine, const SXMPMeta& theirs, const SXMPMeta* base)
{
    bool changed = false;
    forEachNode(theirs, [&](const std::string& schema, const std::string& path, const NodeState& other) {
        const NodeState ours = lookUp(&mine, schema, path);
        // A bag on both sides was merged as a set already; its items' indexes mean nothing here.
        if (ours.found && isBag(ours.options) && isBag(other.options) && bagValues(&mine, schema, path) &&
            bagValues(&theirs, schema, path))
            return true;
        if (!ours.found && !lookUp(base, schema, path).found)
            changed = setNode(mine, schema, path, other) || changed;
        return false;
    });
    return changed;
}

// Their history events go into mine in date order, one seen on both sides kept once; whether mine changed.
bool interleaveHistories(SXMPMeta& mine, const SXMPMeta& theirs)
{
    bool changed = false;
    XMP_Index i = 0, j = 0;
    XMP_DateTime mineDate, theirDate;
    getNextHistoryDate(mine, i, mineDate);
    getNextHistoryDate(theirs, j, theirDate);
    while (i > 0 && j > 0) {
        if (theirDate < mineDate) {
            try {
                insertHistoryItem(mine, i, theirs, j);
                changed = true;
            } catch (const XMP_Error& error) {
                logRefusal(error);
            }
            ++i;
            getNextHistoryDate(theirs, j, theirDate);
        } else {
            // Equal (or not comparable): the same event on both sides, kept once.
            if (!(mineDate < theirDate))
                getNextHistoryDate(theirs, j, theirDate);
            getNextHistoryDate(mine, i, mineDate);
        }
    }
    if (j > 0) {
        const XMP_Index count =
            theirs.DoesPropertyExist(kXMP_NS_XMP_MM, "History") ? theirs.CountArrayItems(kXMP_NS_XMP_MM, "History") : 0;
        for (; j <= count; ++j) {
            try {
                insertHistoryItem(mine, kXMP_ArrayLastItem, theirs, j);
            } catch (const XMP_Error& error) {
                logRefusal(error);
            }
        }
        changed = true;
    }
    return changed;
}

} // namespace

bool VoruzaDCXXMPMetadata::mergeMetadataFrom(const std::shared_ptr<VoruzaDCXMetadata>& source,
                                             const std::shared_ptr<VoruzaDCXMetadata>& withBase)
{
    if (!source)
        ns::raise(ns::kInvalidArgumentException, "Argument 'from' must not be nil.");
    const auto* theirsMetadata = dynamic_cast<const VoruzaDCXXMPMetadata*>(source.get());
    const auto* baseMetadata = dynamic_cast<const VoruzaDCXXMPMetadata*>(withBase.get());
    if (!theirsMetadata) {
        ns::logWarning("Metadata without an XMP tree cannot be merged");
        return false;
    }
    // Shared references first: mine may share its tree with either, and the edit below copies it.
    const std::shared_ptr<SXMPMeta> theirsTree =
        theirsMetadata->xmpTree() ? theirsMetadata->xmpTree() : std::make_shared<SXMPMeta>();
    const std::shared_ptr<SXMPMeta> baseTree = baseMetadata ? baseMetadata->xmpTree() : nullptr;
    const SXMPMeta& theirs = *theirsTree;
    const SXMPMeta* base = withBase ? (baseTree ? baseTree.get() : nullptr) : nullptr;
    const bool hasBase = withBase != nullptr;
    static const SXMPMeta emptyBase;
    if (hasBase && !base)
        base = &emptyBase;
    SXMPMeta& mine = _makeDirty();
    bool changed = false;

    // Mine's nodes, walked over a snapshot so edits cannot disturb the walk.
    changed = mergeIntoMineNodes(mine, theirs, base, hasBase) || changed;

    // Theirs' additions, only against a base: without one an absent node may as well be mine's deletion.
    if (hasBase)
        changed = addTheirAdditions(mine, theirs, base) || changed;

    // The histories, interleaved by date.
    changed = interleaveHistories(mine, theirs) || changed;
    if (changed)
        _appendHistoryEvent("merged", currentDate());
    return changed;
}

// Ingredients and pantry.

namespace {

std::string readField(const SXMPMeta& xmp, const char* schema, const std::string& structPath, const char* fieldNS,
                      const char* field)
{
    std::string value;
    return xmp.GetStructField(schema, structPath.c_str(), fieldNS, field, &value, nullptr) ? value : std::string();
}

std::string readProperty(const SXMPMeta& xmp, const char* schema, const char* name)
{
    std::string value;
    return xmp.GetProperty(schema, name, &value, nullptr) ? value : std::string();
}

// The direct item paths of an array, in order; none when it is missing.
std::vector<std::string> itemPaths(const SXMPMeta& xmp, const char* schema, const std::string& arrayPath)
{
    std::vector<std::string> paths;
    if (!xmp.DoesPropertyExist(schema, arrayPath.c_str()))
        return paths;
    SXMPIterator items(xmp, schema, arrayPath.c_str(), kXMP_IterJustChildren);
    std::string itemSchema, path;
    while (items.Next(&itemSchema, &path, nullptr, nullptr))
        paths.push_back(path);
    return paths;
}

// Copies into this tree's pantry the pantry items, deepest first, behind the ingredients of the copy that
// this document has not seen yet.
void insertIngredientPantryItems(SXMPMeta& xmp, SXMPMeta& copy, const std::string& ingredientsPath, XMP_Index& count,
                                 std::set<std::string>& known)
{
    std::set<std::string> fresh;
    for (const std::string& item : itemPaths(copy, kXMP_NS_XMP_MM, ingredientsPath)) {
        const std::string id = readField(copy, kXMP_NS_XMP_MM, item, kXMP_NS_XMP_ResourceRef, "instanceID");
        if (!id.empty() && known.insert(id).second)
            fresh.insert(id);
    }
    if (fresh.empty())
        return;
    for (const std::string& item : itemPaths(copy, kXMP_NS_XMP_MM, "Pantry")) {
        const std::string id = readField(copy, kXMP_NS_XMP_MM, item, kXMP_NS_XMP_MM, "InstanceID");
        if (id.empty() || !fresh.count(id))
            continue;
        std::string nested;
        SXMPUtils::ComposeStructFieldPath(kXMP_NS_XMP_MM, item.c_str(), kXMP_NS_XMP_MM, "Ingredients", &nested);
        insertIngredientPantryItems(xmp, copy, nested, count, known);
        std::string pantryField;
        SXMPUtils::ComposeStructFieldPath(kXMP_NS_XMP_MM, item.c_str(), kXMP_NS_XMP_MM, "Pantry", &pantryField);
        copy.DeleteProperty(kXMP_NS_XMP_MM, pantryField.c_str());
        ++count;
        std::string destination;
        SXMPUtils::ComposeArrayItemPath(kXMP_NS_XMP_MM, "Pantry", count, &destination);
        SXMPUtils::DuplicateSubtree(copy, &xmp, kXMP_NS_XMP_MM, item.c_str(), kXMP_NS_XMP_MM, destination.c_str(), 0);
    }
}

void setPart(SXMPMeta& xmp, const char* last, const char* field, const std::optional<std::string>& part,
             const std::optional<std::string>& description)
{
    if (!part || part->empty())
        return;
    xmp.SetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceRef, field, *part);
    if (!description || description->empty())
        return;
    std::string fieldPath;
    SXMPUtils::ComposeStructFieldPath(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceRef, field, &fieldPath);
    xmp.SetQualifier(kXMP_NS_XMP_MM, fieldPath.c_str(), kXMP_NS_XMP_ResourceRef, "partDescription",
                     description->c_str());
}

} // namespace

bool VoruzaDCXXMPMetadata::addIngredient(const std::shared_ptr<VoruzaDCXMetadata>& ingredient,
                                         const OptString& fromPart, const OptString& fromDescription,
                                         const OptString& toPart, const OptString& toDescription)
{
    return addIngredientWorker(ingredient, fromPart, fromDescription, toPart, toDescription, false);
}

bool VoruzaDCXXMPMetadata::addIngredientAndPantry(const std::shared_ptr<VoruzaDCXMetadata>& ingredient,
                                                  const OptString& fromPart, const OptString& fromDescription,
                                                  const OptString& toPart, const OptString& toDescription)
{
    return addIngredientWorker(ingredient, fromPart, fromDescription, toPart, toDescription, true);
}

bool VoruzaDCXXMPMetadata::addIngredientWorker(const std::shared_ptr<VoruzaDCXMetadata>& ingredient,
                                               const OptString& fromPart, const OptString& fromDescription,
                                               const OptString& toPart, const OptString& toDescription, bool withPantry)
{
    const auto* sourceMetadata = dynamic_cast<const VoruzaDCXXMPMetadata*>(ingredient.get());
    // Held before the edit, so a source sharing this tree keeps the old one.
    const std::shared_ptr<SXMPMeta> sourceTree = sourceMetadata ? sourceMetadata->xmpTree() : nullptr;
    SXMPMeta& xmp = _makeDirty();
    if (!sourceTree) {
        ns::logWarning("An ingredient without an XMP tree cannot be recorded");
        return false;
    }
    const SXMPMeta& source = *sourceTree;
    try {
        const std::string instanceId = readProperty(source, kXMP_NS_XMP_MM, "InstanceID");
        const std::string documentId = readProperty(source, kXMP_NS_XMP_MM, "DocumentID");
        std::set<std::string> known;
        XMP_Index count = 0;
        bool inPantry = false;
        if (withPantry) {
            for (const std::string& item : itemPaths(xmp, kXMP_NS_XMP_MM, "Pantry")) {
                const std::string id = readField(xmp, kXMP_NS_XMP_MM, item, kXMP_NS_XMP_MM, "InstanceID");
                if (id == instanceId) {
                    inPantry = true;
                    break;
                }
                known.insert(id);
                ++count;
            }
        }
        const std::string manageTo = readProperty(source, kXMP_NS_XMP_MM, "ManageTo");
        const std::string manageUI = readProperty(source, kXMP_NS_XMP_MM, "ManageUI");

        xmp.AppendArrayItem(kXMP_NS_XMP_MM, "Ingredients", kXMP_PropValueIsArray, static_cast<XMP_StringPtr>(nullptr),
                            kXMP_PropValueIsStruct);
        const char* last = "Ingredients[last()]";
        xmp.SetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceRef, "instanceID", instanceId);
        xmp.SetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceRef, "documentID", documentId);
        setPart(xmp, last, "fromPart", fromPart, fromDescription);
        setPart(xmp, last, "toPart", toPart, toDescription);
        if (!manageTo.empty())
            xmp.SetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceRef, "manageTo", manageTo);
        if (!manageUI.empty())
            xmp.SetStructField(kXMP_NS_XMP_MM, last, kXMP_NS_XMP_ResourceRef, "manageUI", manageUI);

        if (withPantry && !inPantry) {
            if (known.empty())
                xmp.SetProperty(kXMP_NS_XMP_MM, "Pantry", static_cast<XMP_StringPtr>(nullptr),
                                kXMP_DeleteExisting | kXMP_PropValueIsArray);
            SXMPMeta copy = source.Clone(0);
            insertIngredientPantryItems(xmp, copy, "Ingredients", count, known);
            copy.DeleteProperty(kXMP_NS_XMP_MM, "Pantry");
            std::string item;
            SXMPUtils::ComposeArrayItemPath(kXMP_NS_XMP_MM, "Pantry", count + 1, &item);
            xmp.SetProperty(kXMP_NS_XMP_MM, item.c_str(), static_cast<XMP_StringPtr>(nullptr),
                            kXMP_DeleteExisting | kXMP_PropValueIsStruct);
            SXMPUtils::DuplicateSubtree(copy, &xmp, "*", "*", kXMP_NS_XMP_MM, item.c_str(), 0);
        }
    } catch (const XMP_Error& error) {
        ns::ErrorPtr local;
        handleXMPError(error.GetID(), error.GetErrMsg(), &local);
        return false;
    }
    return true;
}
