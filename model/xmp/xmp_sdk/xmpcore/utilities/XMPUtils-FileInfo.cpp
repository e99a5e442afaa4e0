// Whole-tree operations: applying a template, removing properties and duplicating subtrees.

#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPMeta.h"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMPUtils.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_map>

namespace {

// The external properties of the dynamic-media schema, in byte order for the binary search.
const char* const kExternalDMProps[] = {
    "xmpDM:album",
    "xmpDM:altTapeName",
    "xmpDM:altTimecode",
    "xmpDM:artist",
    "xmpDM:cameraAngle",
    "xmpDM:cameraLabel",
    "xmpDM:cameraModel",
    "xmpDM:cameraMove",
    "xmpDM:client",
    "xmpDM:comment",
    "xmpDM:composer",
    "xmpDM:director",
    "xmpDM:directorPhotography",
    "xmpDM:engineer",
    "xmpDM:genre",
    "xmpDM:good",
    "xmpDM:instrument",
    "xmpDM:logComment",
    "xmpDM:projectName",
    "xmpDM:releaseDate",
    "xmpDM:scene",
    "xmpDM:shotDate",
    "xmpDM:shotDay",
    "xmpDM:shotLocation",
    "xmpDM:shotName",
    "xmpDM:shotNumber",
    "xmpDM:shotSize",
    "xmpDM:speakerPlacement",
    "xmpDM:takeNumber",
    "xmpDM:tapeName",
    "xmpDM:trackNumber",
    "xmpDM:videoAlphaMode",
    "xmpDM:videoAlphaPremultipleColor",
};

// An exact, case-sensitive match against the full name, prefix included.
bool IsOneOf(const XMP_VarString& prop, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (prop == name)
            return true;
    }
    return false;
}

// The lookup functions take a non-const node. Callers pass the result on for lookups that create
// nothing, and must not change a const object's tree through it.
XMP_Node* Tree(const XMPMeta& meta)
{
    return const_cast<XMP_Node*>(&meta.tree);
}

// Deletes the node at index `index` of its parent's children.
void DeleteChild(XMP_Node* parent, size_t index)
{
    // The children list holds plain pointers, so erasing an entry does not free the node. The
    // pointer is saved first, since the erase moves the later entries down by one.
    XMP_Node* node = parent->children[index];
    parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(index));
    delete node;
}

void DeleteSchemaAt(XMP_Node* tree, size_t index)
{
    DeleteChild(tree, index);
}

// Tells whether a left item already has an equal on the right, for merging arrays without
// duplicates. The test is one-sided for arrays: [a] matches [a, b], but [a, b] does not match [a].
bool ItemValuesMatch(const XMP_Node* leftNode, const XMP_Node* rightNode)
{
    const XMP_OptionBits leftForm = leftNode->options & kXMP_PropCompositeMask;
    const XMP_OptionBits rightForm = rightNode->options & kXMP_PropCompositeMask;
    if (leftForm != rightForm)
        return false;

    if (leftForm == 0) {
        if (leftNode->value != rightNode->value)
            return false;
        const bool leftLang = (leftNode->options & kXMP_PropHasLang) != 0;
        const bool rightLang = (rightNode->options & kXMP_PropHasLang) != 0;
        if (leftLang != rightLang)
            return false;
        // Where the language flag is set, the language is read from the first qualifier. The
        // emptiness test guards the index.
        if (leftLang && !(leftNode->qualifiers.empty() || rightNode->qualifiers.empty()) &&
            leftNode->qualifiers[0]->value != rightNode->qualifiers[0]->value)
            return false;
        return true;
    }

    if (leftForm & kXMP_PropValueIsStruct) {
        // Equal counts matter because the loop looks up left fields only; an extra field on the
        // right would go unnoticed.
        if (leftNode->children.size() != rightNode->children.size())
            return false;
        for (const XMP_Node* leftField : leftNode->children) {
            const XMP_Node* rightField =
                FindChildNode(const_cast<XMP_Node*>(rightNode), leftField->name.c_str(), false);
            if (!rightField || !ItemValuesMatch(leftField, rightField))
                return false;
        }
        return true;
    }

    // Order plays no part: [a, b] matches [b, c, a]. An empty left array matches an array of the
    // same form.
    for (const XMP_Node* leftItem : leftNode->children) {
        bool found = false;
        for (const XMP_Node* rightItem : rightNode->children) {
            if (ItemValuesMatch(leftItem, rightItem)) {
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

// Declared early because the two overloads call each other: this one finds the destination by
// name, the other merges and comes back here for struct fields.
void AppendSubtree(const XMP_Node* sourceNode, XMP_Node* destParent, bool mergeCompound, bool replaceOld,
                   bool deleteEmpty);

// `destNode` is the parent's child of the source's name, or null when it has none.
void AppendSubtree(const XMP_Node* sourceNode, XMP_Node* destParent, XMP_Node* destNode, bool mergeCompound,
                   bool replaceOld, bool deleteEmpty)
{
    // Records the list and the node together for DeleteSubtree. With a null destNode it is not
    // used, as the code returns before the later deletions.
    const XMP_NodePtrPos destPos{&destParent->children, destNode};

    // Empty means no children for a struct or array, and an empty string for a simple value.
    const bool valueIsEmpty =
        (sourceNode->options & kXMP_PropCompositeMask) ? sourceNode->children.empty() : sourceNode->value.empty();
    if (valueIsEmpty) {
        // An empty source value asks for removal under deleteEmpty; without it, the existing node
        // stays as it is.
        if (deleteEmpty && destNode)
            DeleteSubtree(destPos);
        return;
    }
    if (!destNode) {
        // What the destination lacks is cloned whatever mergeCompound and replaceOld say.
        CloneSubtree(sourceNode, destParent, true);
        return;
    }

    const bool sourceIsComposite = (sourceNode->options & kXMP_PropCompositeMask) != 0;
    // Simple values are replaced outright. Structs and arrays are replaced only when merging is
    // off: source [a] over [b] gives [a], while merging gives [b, a].
    if (replaceOld && !(sourceIsComposite && mergeCompound)) {
        destNode->value = sourceNode->value;
        destNode->options = sourceNode->options;
        // The old children and qualifiers must go first, as CloneOffspring then fills the node
        // from the source.
        destNode->RemoveChildren();
        destNode->RemoveQualifiers();
        CloneOffspring(sourceNode, destNode, true);
        // A struct or array that received no children from the cloning is removed and not kept
        // empty.
        if ((destNode->options & kXMP_PropCompositeMask) && destNode->children.empty())
            DeleteSubtree(destPos);
        return;
    }

    const XMP_OptionBits sourceForm = sourceNode->options & kXMP_PropCompositeMask;
    const XMP_OptionBits destForm = destNode->options & kXMP_PropCompositeMask;
    // An existing simple value survives when replacing is off, and so does a node of a different
    // form than the source.
    if (sourceForm == 0 || sourceForm != destForm)
        return;

    if (sourceForm & kXMP_PropValueIsStruct) {
        // Fields are merged one by one under the same flags, so nested structs are handled to
        // their full depth.
        for (const XMP_Node* sourceField : sourceNode->children)
            AppendSubtree(sourceField, destNode, mergeCompound, replaceOld, deleteEmpty);
        if (deleteEmpty && destNode->children.empty())
            DeleteSubtree(destPos);
    } else if (sourceForm & kXMP_PropArrayIsAltText) {
        // Limits the removal below to an array emptied by this merge; one that was already empty
        // stays.
        bool deletedItems = false;
        for (const XMP_Node* sourceItem : sourceNode->children) {
            // Items are paired by language, so a source item whose first qualifier is not xml:lang
            // cannot be placed and is passed over.
            if (sourceItem->qualifiers.empty() || sourceItem->qualifiers[0]->name != "xml:lang")
                continue;
            const XMP_VarString& lang = sourceItem->qualifiers[0]->value;
            const XMP_Index destIndex = LookupLangItem(destNode, lang);
            if (sourceItem->value.empty()) {
                if (deleteEmpty && destIndex != -1) {
                    DeleteChild(destNode, static_cast<size_t>(destIndex));
                    deletedItems = true;
                }
            } else if (destIndex == -1) {
                // The default language belongs at the front of an alt-text array. This is decided
                // before cloning, because in an empty array the new item is first anyway.
                const bool toFront = lang == "x-default" && !destNode->children.empty();
                // The clone lands at the end, and the rotation brings it forward while the others
                // keep their order: fr, de, x-default becomes x-default, fr, de.
                if (CloneSubtree(sourceItem, destNode, true) && toFront)
                    std::rotate(destNode->children.begin(), destNode->children.end() - 1, destNode->children.end());
            } else if (replaceOld) {
                // Just the text changes; the existing item keeps its language and its other
                // qualifiers.
                destNode->children[static_cast<size_t>(destIndex)]->value = sourceItem->value;
            }
        }
        if (deletedItems && destNode->children.empty())
            DeleteSubtree(destPos);
    } else {
        for (const XMP_Node* sourceItem : sourceNode->children) {
            // The search runs over the array as it grows, so a value that occurs twice in the
            // source is added once: [a, a] merged into [b] gives [b, a].
            const bool matched =
                std::any_of(destNode->children.begin(), destNode->children.end(),
                            [&](const XMP_Node* destItem) { return ItemValuesMatch(sourceItem, destItem); });
            if (!matched)
                CloneSubtree(sourceItem, destNode, true);
        }
    }
}

void AppendSubtree(const XMP_Node* sourceNode, XMP_Node* destParent, bool mergeCompound, bool replaceOld,
                   bool deleteEmpty)
{
    XMP_Node* destNode = FindChildNode(destParent, sourceNode->name.c_str(), false);
    AppendSubtree(sourceNode, destParent, destNode, mergeCompound, replaceOld, deleteEmpty);
}

// The children of a schema by name. Each template property is merged once and touches only the
// working property of its own name, so the table stays right for the names still to come.
std::unordered_map<std::string_view, XMP_Node*> ChildrenByName(const XMP_Node* parent)
{
    // The keys are views of the nodes' own names and dangle once a node is deleted, so an entry
    // must not be used after that. Of two children with one name, the first is kept.
    std::unordered_map<std::string_view, XMP_Node*> byName;
    byName.reserve(parent->children.size());
    for (XMP_Node* child : parent->children)
        byName.emplace(child->name, child);
    return byName;
}

// Deletes the schema's properties, sparing internal ones unless asked; true when the schema went too.
bool RemoveSchemaChildren(XMP_NodePtrPos schemaPos, bool doAll)
{
    XMP_Node* schemaNode = schemaPos.node;
    // Walking down from the end keeps the remaining indexes right after a deletion. The test comes
    // before the decrement, so index 0 is still visited and an empty list is not entered.
    for (size_t i = schemaNode->children.size(); i-- > 0;) {
        if (doAll || !IsInternalProperty(schemaNode->name, schemaNode->children[i]->name))
            DeleteChild(schemaNode, i);
    }
    if (!schemaNode->children.empty())
        return false;
    // This frees the schema node, so a caller must not use it when true comes back.
    DeleteSubtree(schemaPos);
    return true;
}

// Deletes a found node, and its schema when that is left empty.
void DeleteFound(XMP_NodePtrPos pos)
{
    // The parent has to be read before the node is deleted.
    XMP_Node* parent = pos.node->parent;
    DeleteSubtree(pos);
    if (parent)
        DeleteEmptySchema(parent);
}

// Climbs the parent links until it meets `root` or runs out. A node counts as being within itself.
bool IsWithin(const XMP_Node* node, const XMP_Node* root)
{
    for (; node; node = node->parent) {
        if (node == root)
            return true;
    }
    return false;
}

} // namespace

// Separates properties tied to the file or its software from those a user would edit; the bulk
// operations leave internal ones alone unless asked. Some schemas list their internal names, some
// list the exceptions, and some are internal throughout. So dc:format is internal and dc:title is
// not, tiff:Make is internal and tiff:Artist is not. A property of a schema not mentioned here
// counts as external.
bool IsInternalProperty(const XMP_VarString& schema, const XMP_VarString& prop)
{
    if (schema == kXMP_NS_DC)
        return IsOneOf(prop, {"dc:format", "dc:language"});
    if (schema == kXMP_NS_XMP)
        return IsOneOf(
            prop, {"xmp:BaseURL", "xmp:CreatorTool", "xmp:Format", "xmp:Locale", "xmp:MetadataDate", "xmp:ModifyDate"});
    if (schema == kXMP_NS_PDF)
        return IsOneOf(prop, {"pdf:BaseURL", "pdf:Creator", "pdf:ModDate", "pdf:PDFVersion", "pdf:Producer"});
    if (schema == kXMP_NS_Tamsor)
        return IsOneOf(prop, {"tamsor:ICCProfile", "tamsor:TextLayers"});
    if (schema == kXMP_NS_TIFF)
        return !IsOneOf(prop, {"tiff:ImageDescription", "tiff:Artist", "tiff:Copyright"});
    if (schema == kXMP_NS_EXIF)
        return prop != "exif:UserComment";
    if (schema == kXMP_NS_EXIF_Aux || schema == kXMP_NS_CameraRaw)
        return true;
    if (schema == kXMP_NS_DM) {
        // The binary search needs the table sorted as strcmp sorts. A name put in the wrong place
        // could be missed, and its property would then count as internal.
        return !std::binary_search(std::begin(kExternalDMProps), std::end(kExternalDMProps), prop.c_str(),
                                   [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    }
    if (schema == kXMP_NS_Script)
        return !IsOneOf(prop, {"xmpScript:action", "xmpScript:character", "xmpScript:dialog", "xmpScript:sceneSetting",
                               "xmpScript:sceneTimeOfDay"});
    if (schema == kXMP_NS_BWF)
        return prop == "bext:version";
    return schema == kXMP_NS_BMSP || schema == kXMP_NS_XMP_MM || schema == kXMP_NS_XMP_PagedFile ||
           schema == kXMP_NS_XMP_Text || schema == kXMP_NS_XMP_Graphics || schema == kXMP_NS_XMP_Image ||
           schema == kXMP_NS_XMP_Font;
}

// Clears first and merges afterwards, so properties the template brings in cannot be caught by the
// clearing. Internal properties take part in neither step without the option for them, and the
// template itself is only read.
void XMPUtils::ApplyTemplate(XMPMeta* workingXMP, const XMPMeta& templateXMP, XMP_OptionBits actions)
{
    XMP_Node& workingTree = workingXMP->tree;
    XMP_Node* templateTree = Tree(templateXMP);
    const bool doClear = (actions & kXMPTemplate_ClearUnnamedProperties) != 0;
    const bool doAdd = (actions & kXMPTemplate_AddNewProperties) != 0;
    // Replacing with deletion of empties implies replacing, so either bit turns it on.
    const bool doReplace =
        (actions & (kXMPTemplate_ReplaceExistingProperties | kXMPTemplate_ReplaceWithDeleteEmpty)) != 0;
    // With clearing on, an empty template property means "keep this one": it saves the working
    // property from the clearing and must not delete it afterwards. Without clearing, an empty
    // dc:title in the template can remove the working title.
    const bool deleteEmpty = (actions & kXMPTemplate_ReplaceWithDeleteEmpty) && !doClear;
    const bool doAll = (actions & kXMPTemplate_IncludeInternalProperties) != 0;

    if (doClear) {
        // Runs backwards because a schema left empty is deleted inside the loop.
        for (size_t s = workingTree.children.size(); s-- > 0;) {
            XMP_Node* workingSchema = workingTree.children[s];
            // When the template lacks the schema, the table of names stays empty and the working
            // properties of that schema go, apart from protected internal ones.
            const XMP_Node* templateSchema = FindSchemaNode(templateTree, workingSchema->name.c_str(), false);
            const auto templateProps =
                templateSchema ? ChildrenByName(templateSchema) : std::unordered_map<std::string_view, XMP_Node*>();
            for (size_t p = workingSchema->children.size(); p-- > 0;) {
                const XMP_Node* prop = workingSchema->children[p];
                if (!doAll && IsInternalProperty(workingSchema->name, prop->name))
                    continue;
                // The name alone decides here; the template's value may be empty.
                if (templateProps.count(prop->name) != 0)
                    continue;
                DeleteChild(workingSchema, p);
            }
            if (workingSchema->children.empty())
                DeleteSchemaAt(&workingTree, s);
        }
    }

    if (doAdd || doReplace) {
        for (const XMP_Node* templateSchema : templateTree->children) {
            XMP_Node* workingSchema = FindSchemaNode(&workingTree, templateSchema->name.c_str(), false);
            if (!workingSchema) {
                // Made ahead of need, since the merge requires a parent to clone into. If the
                // template's properties turn out empty or internal, the check after the loop takes
                // the schema away again.
                workingSchema =
                    new XMP_Node(&workingTree, templateSchema->name, templateSchema->value, kXMP_SchemaNode);
                workingTree.children.push_back(workingSchema);
            }
            auto workingProps = ChildrenByName(workingSchema);
            for (const XMP_Node* templateProp : templateSchema->children) {
                if (!doAll && IsInternalProperty(templateSchema->name, templateProp->name))
                    continue;
                XMP_Node* destNode = nullptr;
                // Taken out first: the merge may delete the node whose name the key points at.
                if (auto found = workingProps.find(templateProp->name); found != workingProps.end()) {
                    destNode = found->second;
                    workingProps.erase(found);
                }
                AppendSubtree(templateProp, workingSchema, destNode, doAdd, doReplace, deleteEmpty);
            }
            if (workingSchema->children.empty())
                DeleteEmptySchema(workingSchema);
        }
    }
}

// Works at three scopes by what is given: one property, one schema, or the whole tree. Null and
// empty strings count as not given.
void XMPUtils::RemoveProperties(XMPMeta* xmpObj, XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_OptionBits options)
{
    const bool doAll = (options & kXMPUtil_DoAllProperties) != 0;
    XMP_Node* tree = &xmpObj->tree;

    if (propName && *propName) {
        // A name without its namespace is ambiguous and is refused, not searched for in every
        // schema.
        if (!schemaNS || !*schemaNS)
            XMP_Throw("Property name requires schema namespace", kXMPErr_BadParam);
        XMP_ExpandedXPath expPath;
        ExpandXPath(schemaNS, propName, &expPath);
        XMP_NodePtrPos pos;
        // Removing a property that does not exist is no error.
        if (!FindNode(tree, expPath, false, 0, &pos))
            return;
        // Judged by the expanded path, so for a nested path such as a struct field it is the root
        // property that decides.
        if (doAll || !IsInternalProperty(expPath[kSchemaStep].step, expPath[kRootPropStep].step))
            DeleteFound(pos);
        return;
    }

    if (schemaNS && *schemaNS) {
        XMP_NodePtrPos schemaPos;
        if (FindSchemaNode(tree, schemaNS, false, &schemaPos))
            RemoveSchemaChildren(schemaPos, doAll);
        // An alias in this namespace may stand for a property stored under another schema, which
        // the removal above does not reach. The aliases are therefore picked by prefix, and their
        // actual paths are looked up in the whole tree.
        if (options & kXMPUtil_IncludeAliases) {
            XMP_StringPtr prefix = nullptr;
            XMP_StringLen prefixLen = 0;
            if (sRegisteredNamespaces->GetPrefix(schemaNS, &prefix, &prefixLen)) {
                for (const auto& [aliasName, actualPath] : *sRegisteredAliasMap) {
                    if (aliasName.compare(0, prefixLen, prefix, prefixLen) != 0)
                        continue;
                    XMP_NodePtrPos actualPos;
                    if (!FindNode(tree, actualPath, false, 0, &actualPos))
                        continue;
                    // Protection follows the schema and name where the data is stored, not those
                    // of the alias.
                    if (doAll || !IsInternalProperty(actualPath[kSchemaStep].step, actualPath[kRootPropStep].step))
                        DeleteFound(actualPos);
                }
            }
        }
        return;
    }

    // Backwards again, because RemoveSchemaChildren may delete the schema at this index.
    for (size_t s = tree->children.size(); s-- > 0;)
        RemoveSchemaChildren(XMP_NodePtrPos{&tree->children, tree->children[s]}, doAll);
}

// Copies in one of three ways. A source namespace of "*" gathers the properties of a whole tree as
// fields of one struct, a destination of "*" spreads a struct's fields over the schemas of a tree,
// and otherwise one subtree is copied to a new place.
void XMPUtils::DuplicateSubtree(const XMPMeta& source, XMPMeta* dest, XMP_StringPtr sourceNS, XMP_StringPtr sourceRoot,
                                XMP_StringPtr destNS, XMP_StringPtr destRoot, XMP_OptionBits options)
{
    const XMP_VarString srcNS = sourceNS ? sourceNS : "";
    const XMP_VarString srcRoot = sourceRoot ? sourceRoot : "";
    // A destination part left out is taken from the source, so copying a property to the same path
    // in another object needs just the source arguments.
    const XMP_VarString dstNS = (destNS && *destNS) ? destNS : srcNS;
    const XMP_VarString dstRoot = (destRoot && *destRoot) ? destRoot : srcRoot;
    const bool fullSourceTree = srcNS == "*";
    const bool fullDestTree = dstNS == "*";
    const bool sameObject = &source == dest;
    XMP_Node* sourceTree = Tree(source);
    XMP_Node* destTree = &dest->tree;

    // With one object on both sides, a full tree would be read while it is being written or
    // cleared.
    if (sameObject && (fullSourceTree || fullDestTree))
        XMP_Throw("Can't duplicate tree onto itself", kXMPErr_BadParam);
    if (fullSourceTree && fullDestTree)
        XMP_Throw("Use Clone for full tree to full tree", kXMPErr_BadParam);

    if (fullSourceTree) {
        XMP_ExpandedXPath destPath;
        ExpandXPath(dstNS.c_str(), dstRoot.c_str(), &destPath);
        XMP_Node* destNode = FindNode(destTree, destPath, false);
        if (!destNode || !(destNode->options & kXMP_PropValueIsStruct))
            XMP_Throw("Destination must be an existing struct", kXMPErr_BadXPath);
        if (!destNode->children.empty()) {
            if (!(options & kXMP_DeleteExisting))
                XMP_Throw("Destination must be an empty struct", kXMPErr_BadXPath);
            // Happens after the checks have passed, so a refused call leaves the struct's old
            // fields in place.
            destNode->RemoveChildren();
        }
        // The schema level is dropped: dc:title and xmp:Rating become sibling fields, told apart
        // by their prefixes.
        for (const XMP_Node* schema : sourceTree->children) {
            for (const XMP_Node* prop : schema->children)
                CloneSubtree(prop, destNode, false);
        }
        return;
    }

    if (fullDestTree) {
        XMP_ExpandedXPath sourcePath;
        ExpandXPath(srcNS.c_str(), srcRoot.c_str(), &sourcePath);
        const XMP_Node* sourceNode = FindNode(sourceTree, sourcePath, false);
        if (!sourceNode || !(sourceNode->options & kXMP_PropValueIsStruct))
            XMP_Throw("Source must be an existing struct", kXMPErr_BadXPath);
        if (!destTree->children.empty() && !(options & kXMP_DeleteExisting))
            XMP_Throw("Destination tree must be empty", kXMPErr_BadXPath);
        // Every field's namespace is found before the destination is cleared, so a refusal changes nothing.
        std::vector<XMP_VarString> fieldURIs;
        for (const XMP_Node* field : sourceNode->children) {
            // The lookup wants the prefix with its colon: for dc:title the colon is at 2, and the
            // first three characters give "dc:".
            const size_t colon = field->name.find(':');
            XMP_StringPtr uri = nullptr;
            XMP_StringLen uriLen = 0;
            if (colon == XMP_VarString::npos ||
                !sRegisteredNamespaces->GetURI(field->name.substr(0, colon + 1).c_str(), &uri, &uriLen))
                XMP_Throw("Source field namespace is not global", kXMPErr_BadSchema);
            fieldURIs.emplace_back(uri, uriLen);
        }
        destTree->RemoveChildren();
        for (size_t i = 0; i < sourceNode->children.size(); ++i) {
            // Fields of one namespace share a schema node, which the first of them creates.
            XMP_Node* destSchema = FindSchemaNode(destTree, fieldURIs[i].c_str(), true);
            if (!destSchema)
                XMP_Throw("Failed to find destination schema", kXMPErr_BadSchema);
            // The schema is about to receive a property, so the mark for a newly made implicit
            // node comes off.
            destSchema->options &= ~kXMP_NewImplicitNode;
            CloneSubtree(sourceNode->children[i], destSchema, false);
        }
        return;
    }

    XMP_ExpandedXPath sourcePath, destPath;
    ExpandXPath(srcNS.c_str(), srcRoot.c_str(), &sourcePath);
    ExpandXPath(dstNS.c_str(), dstRoot.c_str(), &destPath);
    const XMP_Node* sourceNode = FindNode(sourceTree, sourcePath, false);
    if (!sourceNode)
        XMP_Throw("Can't find source subtree", kXMPErr_BadXPath);
    // An existing destination is refused and not overwritten, whatever the options say.
    if (FindNode(destTree, destPath, false))
        XMP_Throw("Destination subtree must not exist", kXMPErr_BadXPath);
    if (sameObject) {
        // The deepest existing node on the destination's path tells where it would be made.
        for (size_t steps = destPath.size() - 1; steps > kRootPropStep; --steps) {
            // The first part of the path, one step shorter on each round. The shortest one tried
            // ends at the root property.
            const XMP_ExpandedXPath head(destPath.begin(), destPath.begin() + static_cast<std::ptrdiff_t>(steps));
            const XMP_Node* existing = FindNode(destTree, head, false);
            if (!existing)
                continue;
            // Copying a node into its own subtree would have the cloning read from the part it is
            // adding to.
            if (IsWithin(existing, sourceNode))
                XMP_Throw("Destination subtree is within the source subtree", kXMPErr_BadXPath);
            // If this node lies outside the source, so do its ancestors, and shorter paths need no
            // test.
            break;
        }
    }
    // New nodes may join the same tree here, but lists hold pointers to nodes, so sourceNode stays
    // valid.
    XMP_Node* destNode = FindNode(destTree, destPath, true);
    if (!destNode)
        XMP_Throw("Can't create destination root node", kXMPErr_BadXPath);
    // The node exists already under its new name, so value and options are copied by hand and
    // CloneOffspring adds what hangs below.
    destNode->value = sourceNode->value;
    destNode->options = sourceNode->options;
    CloneOffspring(sourceNode, destNode, false);
}
