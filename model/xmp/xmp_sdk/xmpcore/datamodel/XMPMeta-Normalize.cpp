// After the last buffer: choose the rdf:RDF element, read it, and bring the result into the forms the
// rest of the core expects.

#include "model/xmp/xmp_sdk/xmpcore/parsing/XMLParserAdapter.h"
#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPCore_Impl.h"
#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPMeta.h"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMPUtils.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Both element names are accepted as the wrapper around rdf:RDF.
bool IsXMPMetaName(const std::string& name)
{
    return name == "x:xmpmeta" || name == "x:xapmeta";
}

// Prefers an rdf:RDF inside a wrapper element over a bare one beside it, even if the bare one
// comes first. At each level it looks for a wrapper child, then a direct rdf:RDF child, then goes
// down into the children in order.
XML_Node* PickBestRoot(const XML_Node& xmlParent, XMP_OptionBits options)
{
    for (XML_Node* child : xmlParent.children) {
        // Inside the wrapper the requirement is met, so the flag is dropped for the rest of that
        // branch. The first wrapper decides: if it holds no rdf:RDF, its siblings are not tried.
        if (child->kind == kElemNode && IsXMPMetaName(child->name))
            return PickBestRoot(*child, options & ~kXMP_RequireXMPMeta);
    }
    // While a wrapper is still required, a bare rdf:RDF at this level is passed over and the
    // search goes deeper with the flag unchanged.
    if (!(options & kXMP_RequireXMPMeta)) {
        for (XML_Node* child : xmlParent.children) {
            if (child->kind == kElemNode && child->name == "rdf:RDF")
                return child;
        }
    }
    for (const XML_Node* child : xmlParent.children) {
        if (XML_Node* found = PickBestRoot(*child, options))
            return found;
    }
    return nullptr;
}

// The qualifier goes to index 0 because the alt-text code reads the language from qualifiers[0].
// The option bits must be set along with it, since other steps test kXMP_PropHasLang and not the
// list. The node must not have a language yet.
void AddLangFirst(XMP_Node* node, const char* lang)
{
    auto* qual = new XMP_Node(node, "xml:lang", lang, kXMP_PropIsQualifier);
    node->qualifiers.insert(node->qualifiers.begin(), qual);
    node->options |= kXMP_PropHasLang | kXMP_PropHasQualifiers;
}

// Wraps simple Dublin Core properties that should be arrays. A simple dc:subject with the text sky
// becomes an unordered array dc:subject with one item sky.
void NormalizeDCArrays(XMP_Node* xmpTree)
{
    XMP_Node* dcSchema = FindSchemaNode(xmpTree, kXMP_NS_DC, false);
    if (!dcSchema)
        return;
    static const struct {
        const char* name;
        XMP_OptionBits form;
    } kForms[] = {
        {"dc:creator", kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered},
        {"dc:date", kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered},
        {"dc:description", kXMP_PropArrayFormMask},
        {"dc:rights", kXMP_PropArrayFormMask},
        {"dc:title", kXMP_PropArrayFormMask},
        {"dc:contributor", kXMP_PropValueIsArray},
        {"dc:language", kXMP_PropValueIsArray},
        {"dc:publisher", kXMP_PropValueIsArray},
        {"dc:relation", kXMP_PropValueIsArray},
        {"dc:subject", kXMP_PropValueIsArray},
        {"dc:type", kXMP_PropValueIsArray},
    };
    // currProp refers to the slot in the list, so the new array takes the old node's place and the
    // list is not resized during the loop.
    for (XMP_Node*& currProp : dcSchema->children) {
        // A property that is already composite is left alone, even if its form differs from the
        // table; RepairAltText later handles plain arrays among description, rights and title.
        if (currProp->options & kXMP_PropCompositeMask)
            continue;
        const auto* form =
            std::find_if(std::begin(kForms), std::end(kForms), [&](const auto& f) { return currProp->name == f.name; });
        if (form == std::end(kForms))
            continue;
        auto* newArray = new XMP_Node(dcSchema, currProp->name, form->form);
        XMP_Node* oldProp = currProp;
        currProp = newArray;
        // An empty value gives an array without items, not one with an empty item.
        if (oldProp->value.empty()) {
            delete oldProp;
            continue;
        }
        // The old node itself becomes the item and keeps its qualifiers. It needs its new parent
        // and the item name, and the array has taken over the property name before this.
        newArray->children.push_back(oldProp);
        oldProp->parent = newArray;
        oldProp->name = "[]";
        // Items of an alt-text array must carry a language, or ChooseLocalizedText would throw on
        // them.
        if ((form->form & kXMP_PropArrayIsAltText) && !(oldProp->options & kXMP_PropHasLang))
            AddLangFirst(oldProp, "x-default");
    }
}

// Moves an aliased property into an array as its first item. The node is relinked and not copied,
// so the caller's index oldNum then refers to the property that followed it.
void TransplantArrayItemAlias(XMP_Node* oldParent, size_t oldNum, XMP_Node* newParent,
                              GenericErrorCallback* errorCallback)
{
    XMP_Node* childNode = oldParent->children[oldNum];
    if (newParent->options & kXMP_PropArrayIsAltText) {
        if (childNode->options & kXMP_PropHasLang) {
            XMP_Error error(kXMPErr_BadXMP, "Alias to x-default already has a language qualifier");
            errorCallback->NotifyClient(kXMPErrSev_OperationFatal, error);
        }
        AddLangFirst(childNode, "x-default");
    }
    oldParent->children.erase(oldParent->children.begin() + static_cast<std::ptrdiff_t>(oldNum));
    childNode->name = "[]";
    childNode->parent = newParent;
    newParent->children.insert(newParent->children.begin(), childNode);
}

// The two top nodes differ by nature, as one is an alias and the other a property or array item,
// so names, options and qualifier counts are compared just below that level. A base item with an
// extra xml:lang still matches an alias without one.
void CompareAliasedSubtrees(const XMP_Node* aliasNode, const XMP_Node* baseNode, GenericErrorCallback* errorCallback,
                            bool outerCall)
{
    bool same = aliasNode->value == baseNode->value && aliasNode->children.size() == baseNode->children.size();
    if (same && !outerCall) {
        same = aliasNode->name == baseNode->name && aliasNode->options == baseNode->options &&
               aliasNode->qualifiers.size() == baseNode->qualifiers.size();
    }
    // An outer alias with more qualifiers than its base has nothing to be compared with: a mismatch.
    if (same && aliasNode->qualifiers.size() > baseNode->qualifiers.size())
        same = false;
    if (!same) {
        XMP_Error error(kXMPErr_BadXMP, "Mismatch between alias and base nodes");
        errorCallback->NotifyClient(kXMPErrSev_OperationFatal, error);
        // The counts may differ after a mismatch, so this subtree is not followed further if
        // NotifyClient returns.
        return;
    }
    for (size_t i = 0; i < aliasNode->children.size(); ++i)
        CompareAliasedSubtrees(aliasNode->children[i], baseNode->children[i], errorCallback, false);
    for (size_t i = 0; i < aliasNode->qualifiers.size(); ++i)
        CompareAliasedSubtrees(aliasNode->qualifiers[i], baseNode->qualifiers[i], errorCallback, false);
}

// An alias ends up renamed to its base, moved into the base array, or deleted because the base has
// a value already. Both loops advance their index just when the entry stays, since a removal
// brings the next one to the same index.
void MoveExplicitAliases(XMP_Node* tree, XMP_OptionBits parseOptions, GenericErrorCallback* errorCallback)
{
    tree->options &= ~kXMP_PropHasAliases;
    const bool strictAliasing = (parseOptions & kXMP_StrictAliasing) != 0;

    for (size_t schemaNum = 0; schemaNum < tree->children.size();) {
        XMP_Node* currSchema = tree->children[schemaNum];
        for (size_t propNum = 0; propNum < currSchema->children.size();) {
            XMP_Node* currProp = currSchema->children[propNum];
            if (!(currProp->options & kXMP_PropIsAlias)) {
                ++propNum;
                continue;
            }
            // Cleared before the move. The property may land at the end of this schema or in one
            // visited later, and with the flag still set it would be handled as an alias again.
            currProp->options &= ~kXMP_PropIsAlias;

            const auto aliasPos = sRegisteredAliasMap->find(currProp->name);
            XMP_Enforce(aliasPos != sRegisteredAliasMap->end());
            const XMP_ExpandedXPath& basePath = aliasPos->second;
            // A base path of two steps, schema and property, names a plain property. A longer one
            // names an item of an array, and the property step holds the form that array must
            // have.
            const XMP_OptionBits arrayForm = basePath[kRootPropStep].options & kXMP_PropArrayFormMask;

            // This may add a schema to the tree, which is why the outer loop reads the size afresh
            // on each turn. currSchema points to the node itself and not into the list.
            XMP_Node* baseSchema = FindSchemaNode(tree, basePath[kSchemaStep].step.c_str(), true);
            baseSchema->options &= ~kXMP_NewImplicitNode;
            XMP_Node* baseNode = FindChildNode(baseSchema, basePath[kRootPropStep].step.c_str(), false);

            if (!baseNode) {
                if (basePath.size() == 2) {
                    currSchema->children.erase(currSchema->children.begin() + static_cast<std::ptrdiff_t>(propNum));
                    currProp->name = basePath[kRootPropStep].step;
                    currProp->parent = baseSchema;
                    baseSchema->children.push_back(currProp);
                } else {
                    auto* newArray = new XMP_Node(baseSchema, basePath[kRootPropStep].step, arrayForm);
                    baseSchema->children.push_back(newArray);
                    TransplantArrayItemAlias(currSchema, propNum, newArray, errorCallback);
                }
            } else if (basePath.size() == 2) {
                // The base value wins. The alias is compared with it when strict aliasing is asked
                // for, and is deleted either way.
                if (strictAliasing)
                    CompareAliasedSubtrees(currProp, baseNode, errorCallback, true);
                currSchema->children.erase(currSchema->children.begin() + static_cast<std::ptrdiff_t>(propNum));
                delete currProp;
            } else {
                XMP_Node* itemNode = nullptr;
                // In an alt-text array the alias stands for the x-default item, otherwise for the
                // first item. If that item is missing, the alias takes its place at the front; if
                // present, the alias is dropped.
                if (arrayForm & kXMP_PropArrayIsAltText) {
                    const XMP_Index xdIndex = LookupLangItem(baseNode, *xdefaultName);
                    if (xdIndex != -1)
                        itemNode = baseNode->children[static_cast<size_t>(xdIndex)];
                } else if (!baseNode->children.empty()) {
                    itemNode = baseNode->children[0];
                }
                if (!itemNode) {
                    TransplantArrayItemAlias(currSchema, propNum, baseNode, errorCallback);
                } else {
                    if (strictAliasing)
                        CompareAliasedSubtrees(currProp, itemNode, errorCallback, true);
                    currSchema->children.erase(currSchema->children.begin() + static_cast<std::ptrdiff_t>(propNum));
                    delete currProp;
                }
            }
        }

        // A schema whose properties have all moved elsewhere is removed here.
        if (currSchema->children.empty()) {
            tree->children.erase(tree->children.begin() + static_cast<std::ptrdiff_t>(schemaNum));
            delete currSchema;
        } else {
            ++schemaNum;
        }
    }
}

// Gives a GPS stamp that holds just a time the date on which the picture was taken. Hours, minutes
// and the rest of the stamp stay as read.
void FixGPSTimeStamp(XMP_Node* exifSchema, XMP_Node* gpsDateTime)
{
    XMP_DateTime binGPSStamp;
    try {
        XMPUtils::ConvertToDate(gpsDateTime->value.c_str(), &binGPSStamp);
    } catch (...) {
        // Normalising is a touch-up: a time stamp that is no date is left as it stands.
        return;
    }
    // One date part that is not zero is enough for the stamp to count as dated.
    if (binGPSStamp.year != 0 || binGPSStamp.month != 0 || binGPSStamp.day != 0)
        return;

    XMP_Node* otherDate = FindChildNode(exifSchema, "exif:DateTimeOriginal", false);
    // The digitized date is used just when there is no original one. An original date that can't
    // be read ends the attempt; it does not lead to the digitized one.
    if (!otherDate)
        otherDate = FindChildNode(exifSchema, "exif:DateTimeDigitized", false);
    if (!otherDate)
        return;

    XMP_DateTime binOtherDate;
    try {
        XMPUtils::ConvertToDate(otherDate->value.c_str(), &binOtherDate);
    } catch (...) {
        // Normalising is a touch-up: with no readable date to borrow, the time stamp is left as it stands.
        return;
    }
    binGPSStamp.year = binOtherDate.year;
    binGPSStamp.month = binOtherDate.month;
    binGPSStamp.day = binOtherDate.day;
    // The parsed stamp had no date, so the flag must be set along with the three numbers for the
    // writer to take them into account.
    binGPSStamp.hasDate = true;
    try {
        XMPUtils::ConvertFromDate(binGPSStamp, &gpsDateTime->value);
    } catch (...) {
        // Normalising is a touch-up: a time stamp that cannot be written back keeps its old text.
    }
}

void TouchUpDataModel(XMPMeta* xmp)
{
    XMP_Node* tree = &xmp->tree;

    if (XMP_Node* exifSchema = FindSchemaNode(tree, kXMP_NS_EXIF, false)) {
        if (XMP_Node* gpsDateTime = FindChildNode(exifSchema, "exif:GPSTimeStamp", false))
            FixGPSTimeStamp(exifSchema, gpsDateTime);
        // The position found with the node allows the array to take its slot, so the order of the
        // exif properties stays the same.
        XMP_NodePtrPos commentPos;
        XMP_Node* userComment = FindChildNode(exifSchema, "exif:UserComment", false, &commentPos);
        if (userComment && !(userComment->options & kXMP_PropCompositeMask)) {
            auto* newArray = new XMP_Node(exifSchema, userComment->name, kXMP_PropArrayFormMask);
            *commentPos.Iter() = newArray;
            newArray->children.push_back(userComment);
            userComment->parent = newArray;
            userComment->name = "[]";
            if (!(userComment->options & kXMP_PropHasLang))
                AddLangFirst(userComment, "x-default");
        }
    }

    if (XMP_Node* dmSchema = FindSchemaNode(tree, kXMP_NS_DM, false)) {
        XMP_NodePtrPos copyrightPos;
        if (XMP_Node* dmCopyright = FindChildNode(dmSchema, "xmpDM:copyright", false, &copyrightPos)) {
            try {
                XMP_Node* dcSchema = FindSchemaNode(tree, kXMP_NS_DC, true);
                const XMP_VarString& dmValue = dmCopyright->value;
                XMP_Node* dcRightsArray = FindChildNode(dcSchema, "dc:rights", false);
                if (!dcRightsArray || dcRightsArray->children.empty()) {
                    const XMP_VarString text = "\n\n" + dmValue;
                    xmp->SetLocalizedText(kXMP_NS_DC, "dc:rights", "", "x-default", text.c_str(), 0);
                } else {
                    XMP_Index xdIndex = LookupLangItem(dcRightsArray, *xdefaultName);
                    if (xdIndex < 0) {
                        // Without a default one is made from the first item. SetLocalizedText puts
                        // it in front, so the index has to be looked up again.
                        const XMP_VarString firstValue = dcRightsArray->children[0]->value;
                        xmp->SetLocalizedText(kXMP_NS_DC, "dc:rights", "", "x-default", firstValue.c_str(), 0);
                        xdIndex = LookupLangItem(dcRightsArray, *xdefaultName);
                    }
                    XMP_Node* defaultNode = dcRightsArray->children[static_cast<size_t>(xdIndex)];
                    XMP_VarString& defaultValue = defaultNode->value;
                    const size_t lfPos = defaultValue.find("\n\n");
                    if (lfPos == std::string::npos) {
                        if (dmValue != defaultValue)
                            defaultValue += "\n\n" + dmValue;
                    } else if (defaultValue.compare(lfPos + 2, std::string::npos, dmValue) != 0) {
                        defaultValue.replace(lfPos + 2, std::string::npos, dmValue);
                    }
                }
                // The lookups above may have moved things; find it afresh.
                XMP_NodePtrPos pos;
                if (FindChildNode(dmSchema, "xmpDM:copyright", false, &pos))
                    DeleteSubtree(pos);
                DeleteEmptySchema(dmSchema);
            } catch (...) {
                // Normalising is a touch-up: a copyright that cannot be moved stays where it was.
            }
        }
    }

    if (XMP_Node* dcSchema = FindSchemaNode(tree, kXMP_NS_DC, false)) {
        // Takes away the ordered and alternate forms, which leaves dc:subject an unordered array.
        if (XMP_Node* subject = FindChildNode(dcSchema, "dc:subject", false))
            subject->options &= ~(kXMP_PropArrayIsOrdered | kXMP_PropArrayIsAlternate | kXMP_PropArrayIsAltText);
    }
}

// Turns an array that lacks the alt-text form into one, and brings its items into the shape the
// localized text functions demand. An array already marked alt-text is not looked at, and a simple
// property stays simple.
void RepairAltText(XMP_Node& tree, XMP_StringPtr schemaNS, XMP_StringPtr arrayName)
{
    XMP_Node* schemaNode = FindSchemaNode(&tree, schemaNS, false);
    if (!schemaNode)
        return;
    XMP_Node* arrayNode = FindChildNode(schemaNode, arrayName, false);
    if (!arrayNode || (arrayNode->options & kXMP_PropArrayIsAltText))
        return;
    if (!(arrayNode->options & kXMP_PropValueIsArray))
        return;
    arrayNode->options |= kXMP_PropArrayIsOrdered | kXMP_PropArrayIsAlternate | kXMP_PropArrayIsAltText;

    // Runs backwards so that an erase shifts just the items already visited.
    for (size_t i = arrayNode->children.size(); i-- > 0;) {
        XMP_Node* currChild = arrayNode->children[i];
        // Composite items can't be alt-text, and empty ones without a language say nothing, so
        // both go. Other items without a language get x-repair: an array of Sunset and an empty
        // item ends as Sunset with x-repair.
        if (currChild->options & kXMP_PropCompositeMask) {
            delete currChild;
            arrayNode->children.erase(arrayNode->children.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (!(currChild->options & kXMP_PropHasLang)) {
            if (currChild->value.empty()) {
                delete currChild;
                arrayNode->children.erase(arrayNode->children.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                AddLangFirst(currChild, "x-repair");
            }
        }
    }
}

// Accepts the uuid: prefix with whatever follows, or 36 characters in groups of 8, 4, 4, 4 and 12
// divided by hyphens, which puts the hyphens at indexes 8, 13, 18 and 23.
bool IsUUIDShaped(const std::string& name)
{
    if (name.compare(0, 5, "uuid:") == 0)
        return true;
    if (name.size() != 36)
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return false;
        } else if (!(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'z'))) {
            return false;
        }
    }
    return true;
}

} // namespace

void XMPMeta::ProcessXMLTree(XMP_OptionBits options)
{
    XML_Node* rdfNode = xmlParser->rdfRoot;
    // The search is needed just when there are several candidates; with one, the root the parser
    // noted is used.
    if (xmlParser->rdfRootCount >= 2)
        rdfNode = PickBestRoot(xmlParser->documentRoot, options);
    if (!rdfNode)
        return;
    // The wrapper must be the direct parent of the chosen element. This also covers a single root,
    // which did not go through PickBestRoot.
    if (options & kXMP_RequireXMPMeta) {
        const XML_Node* parent = rdfNode->parent;
        if (!parent || parent->kind != kElemNode || !IsXMPMetaName(parent->name)) {
            // What was read as the tree came in is not to be kept.
            tree.ClearNode();
            return;
        }
    }

    // If the tree can't be finished from what was built during parsing, the RDF element is read as
    // a whole here.
    if (!FinishRDFAsBuilt())
        ProcessRDF(*rdfNode, options);
    // The order matters: Dublin Core values become arrays before aliases are moved into them, and
    // the touch-up looks for properties under their base names, so it runs after the aliases are
    // gone.
    NormalizeDCArrays(&tree);
    if (tree.options & kXMP_PropHasAliases)
        MoveExplicitAliases(&tree, options, &errorCallback);
    TouchUpDataModel(this);

    RepairAltText(tree, kXMP_NS_DC, "dc:description");
    RepairAltText(tree, kXMP_NS_DC, "dc:rights");
    RepairAltText(tree, kXMP_NS_DC, "dc:title");
    RepairAltText(tree, kXMP_NS_XMP_Rights, "xmpRights:UsageTerms");
    RepairAltText(tree, kXMP_NS_EXIF, "exif:UserComment");

    // A name of the whole tree that looks like a UUID is kept as xmpMM:InstanceID. It replaces the
    // value, children and qualifiers found there, and the tree's own name is then cleared.
    if (IsUUIDShaped(tree.name)) {
        XMP_Node* mmSchema = FindSchemaNode(&tree, kXMP_NS_XMP_MM, true);
        XMP_Node* idNode = mmSchema ? FindChildNode(mmSchema, "xmpMM:InstanceID", true) : nullptr;
        if (!idNode)
            XMP_Throw("Failure creating xmpMM:InstanceID", kXMPErr_InternalFailure);
        mmSchema->options &= ~kXMP_NewImplicitNode;
        idNode->options = 0;
        idNode->value = tree.name;
        idNode->RemoveChildren();
        idNode->RemoveQualifiers();
        tree.name.clear();
    }

    // Removes schemas that hold nothing, including ones the steps above created without filling.
    // It goes backwards so that an erase does not move schemas still to be visited.
    for (size_t i = tree.children.size(); i-- > 0;) {
        XMP_Node* schema = tree.children[i];
        if (schema->children.empty()) {
            delete schema;
            tree.children.erase(tree.children.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}
