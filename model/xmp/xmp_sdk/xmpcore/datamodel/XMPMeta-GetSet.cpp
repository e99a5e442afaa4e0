// Reading, setting and deleting properties, array items, struct fields, qualifiers and localized text.

#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPMeta.h"

#include "model/xmp/xmp_sdk/xmpcore/utilities/UnicodeConversions.h"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMPUtils.h"

#include <algorithm>
#include <memory>

namespace {

// Turns the schema and path text into steps and lets FindNode walk them. The const members of
// XMPMeta in this file pass create as false, which is what makes the cast in the last line
// acceptable: a lookup from a getter must not add nodes.
XMP_Node* Find(const XMP_Node& tree, XMP_StringPtr schemaNS, XMP_StringPtr propName, bool create,
               XMP_OptionBits leafOptions = 0, XMP_NodePtrPos* pos = nullptr)
{
    XMP_ExpandedXPath expPath;
    ExpandXPath(schemaNS, propName, &expPath);
    return FindNode(const_cast<XMP_Node*>(&tree), expPath, create, leafOptions, pos);
}

// Either out pointer may be null. The text is not copied: it points into the node's own string, so
// it holds until that string is changed or its node is deleted.
void GiveText(const XMP_VarString& text, XMP_StringPtr* ptr, XMP_StringLen* len)
{
    if (ptr)
        *ptr = text.c_str();
    if (len)
        *len = static_cast<XMP_StringLen>(text.size());
}

// Looks at the first qualifier alone, so it depends on xml:lang standing at index 0, as
// AppendLangItem builds its items.
bool IsXDefaultItem(const XMP_Node* item)
{
    return !item->qualifiers.empty() && item->qualifiers[0]->name == "xml:lang" &&
           item->qualifiers[0]->value == "x-default";
}

// Item indexes count from 1, and size + 1 means one new item at the end. With three items, index 4
// appends, while index 2 with kXMP_InsertAfterItem makes a new third item. The steps below first
// reduce the special positions to these plain cases.
void DoSetArrayItem(XMP_Node* arrayNode, XMP_Index itemIndex, XMP_StringPtr itemValue, XMP_OptionBits options)
{
    // The two location bits are split off here because SetNode ORs the options it gets into the
    // node, where a location would have no place.
    XMP_OptionBits itemLoc = options & (kXMP_InsertBeforeItem | kXMP_InsertAfterItem);
    const XMP_OptionBits itemOptions =
        VerifySetOptions(options & ~(kXMP_InsertBeforeItem | kXMP_InsertAfterItem), itemValue);
    const XMP_Index size = static_cast<XMP_Index>(arrayNode->children.size());

    // In an empty array the last item becomes index 0. Together with kXMP_InsertAfterItem the next
    // steps turn that into index 1, then into a plain append, so appending needs no case of its
    // own for an empty array.
    if (itemIndex == kXMP_ArrayLastItem)
        itemIndex = size;
    // After item 0 means before item 1, the front of the array.
    if (itemIndex == 0 && itemLoc == kXMP_InsertAfterItem) {
        itemIndex = 1;
        itemLoc = kXMP_InsertBeforeItem;
    }
    // After the last item is the same as a new item: with three items, after 3 becomes index 4
    // with no location.
    if (itemIndex == size && itemLoc == kXMP_InsertAfterItem) {
        itemIndex = size + 1;
        itemLoc = 0;
    }
    if (itemIndex == size + 1 && itemLoc == kXMP_InsertBeforeItem)
        itemLoc = 0;

    XMP_Node* itemNode = nullptr;
    if (itemIndex == size + 1) {
        // What still has a location here is a request to insert after size + 1, such as after item
        // 4 of three. There is no item 4 to stand next to.
        if (itemLoc != 0)
            XMP_Throw("Can't insert before or after implicit new item", kXMPErr_BadIndex);
        // The unique_ptr owns the node while push_back may throw; the array takes over once the
        // pointer is stored.
        auto item = std::make_unique<XMP_Node>(arrayNode, "[]", 0);
        arrayNode->children.push_back(item.get());
        itemNode = item.release();
    } else if (itemIndex >= 1 && itemIndex <= size) {
        // Without a location an existing item is written over in place, and its neighbours keep
        // their indexes.
        if (itemLoc == 0) {
            itemNode = arrayNode->children[static_cast<size_t>(itemIndex - 1)];
        } else {
            // The offset counts from 0: before item 2 gives 1, after item 2 gives 2.
            const XMP_Index at = itemLoc == kXMP_InsertBeforeItem ? itemIndex - 1 : itemIndex;
            auto item = std::make_unique<XMP_Node>(arrayNode, "[]", 0);
            arrayNode->children.insert(arrayNode->children.begin() + at, item.get());
            itemNode = item.release();
        }
    } else {
        // Reached for index 0 unless it came with kXMP_InsertAfterItem, for other negative
        // indexes, and for indexes above size + 1.
        XMP_Throw("Array index out of bounds", kXMPErr_BadIndex);
    }
    SetNode(itemNode, itemValue, itemOptions);
}

} // namespace

// ---- Node values.

void SetNodeValue(XMP_Node* node, XMP_StringPtr value)
{
    // The checks and changes work on a copy, so a throw below leaves the node with its old value.
    // A null value counts as empty text.
    XMP_VarString text = value ? value : "";
    // XML 1.0 has no place for control characters other than tab, line feed and carriage return,
    // so they become spaces, as does 0x7F. Bytes of multi-byte UTF-8 characters are 0x80 or higher
    // and are not touched by this loop.
    for (char& c : text) {
        const unsigned char b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != 0x09 && b != 0x0A && b != 0x0D) || b == 0x7F)
            c = ' ';
    }

    const auto* bytes = reinterpret_cast<const UTF8Unit*>(text.data());
    const size_t size = text.size();
    // Steps through whole characters. ASCII moves on by one byte; for the rest the decoder gets
    // the number of bytes left and reports how many it used.
    for (size_t i = 0; i < size;) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        UTF32Unit cp = 0;
        size_t used = 0;
        CodePoint_from_UTF8(bytes + i, size - i, &cp, &used);
        // A character cut off by the end of the value would make the written packet unreadable.
        if (used == 0)
            XMP_Throw("Invalid UTF-8 data byte", kXMPErr_BadParam);
        if (cp == 0xFFFE || cp == 0xFFFF)
            XMP_Throw("U+FFFE and U+FFFF are not allowed in XML", kXMPErr_BadXML);
        i += used;
    }

    // The name and kXMP_PropIsQualifier must be on the node before its value is set, or the
    // language would be stored as given. The language searches compare text exactly and rely on
    // this normal form.
    if ((node->options & kXMP_PropIsQualifier) && node->name == "xml:lang")
        NormalizeLangValue(&text);
    node->value.swap(text);
}

// A non-null value sets text. A null value asks for a composite node, or for an empty simple one.
// New options are added to those the node has, unless kXMP_DeleteExisting clears the node first.
void SetNode(XMP_Node* node, XMP_StringPtr value, XMP_OptionBits options)
{
    if (options & kXMP_DeleteExisting) {
        // The flag is a request to this function and not a property of the node, so it is removed
        // before the options are stored.
        options &= ~kXMP_DeleteExisting;
        node->options = options;
        node->value.clear();
        node->RemoveChildren();
        node->RemoveQualifiers();
    }
    // Merging comes before the tests below, so they see the node's old form as well as the
    // requested one. Text for a node that is already an array therefore throws, even if options
    // says nothing of arrays.
    node->options |= options;

    if (value) {
        if (node->options & kXMP_PropCompositeMask)
            XMP_Throw("Composite nodes can't have values", kXMPErr_BadXPath);
        SetNodeValue(node, value);
    } else {
        // A node that holds text can't be turned into a struct or array unless kXMP_DeleteExisting
        // has emptied it above.
        if (!node->value.empty())
            XMP_Throw("Composite nodes can't have values", kXMPErr_BadXPath);
        // After the merge the node holds at least the requested form bits, so a difference means
        // it had others before. An ordered array asked for with kXMP_PropValueIsArray alone ends
        // here.
        if ((node->options & kXMP_PropCompositeMask) != (options & kXMP_PropCompositeMask))
            XMP_Throw("Requested and existing composite form mismatch", kXMPErr_BadXPath);
        // Setting an existing array or struct again with a null value empties it; its qualifiers
        // stay.
        node->RemoveChildren();
    }
}

// Adds an item with xml:lang as its first qualifier. An x-default item goes to the front, others
// go to the end.
void AppendLangItem(XMP_Node* arrayNode, const XMP_VarString& itemLang, const XMP_VarString& itemValue)
{
    // Both nodes stay in unique_ptr while SetNodeValue can still throw on bad text, so a failure
    // leaves the array as it was.
    auto item = std::make_unique<XMP_Node>(arrayNode, "[]", kXMP_PropHasQualifiers | kXMP_PropHasLang);
    auto lang = std::make_unique<XMP_Node>(item.get(), "xml:lang", kXMP_PropIsQualifier);
    SetNodeValue(item.get(), itemValue.c_str());
    SetNodeValue(lang.get(), itemLang.c_str());
    item->qualifiers.push_back(lang.release());
    // Tests the stored language and not itemLang, because SetNodeValue has put it into normal form
    // by now.
    if (item->qualifiers[0]->value == "x-default" && !arrayNode->children.empty())
        arrayNode->children.insert(arrayNode->children.begin(), item.get());
    else
        arrayNode->children.push_back(item.get());
    // The array owns the item from here on; releasing it before the insertion would leak it if the
    // vector failed to grow.
    item.release();
}

// Tries an exact match, then the generic language, then x-default, then the first item, and
// returns which rule hit. Both languages must come in normal form. With x-default, en-US and
// en-GB, asking for generic en and specific en-AU gives en-US and kXMP_CLT_MultipleGeneric.
XMP_Int32 ChooseLocalizedText(const XMP_Node* arrayNode, const XMP_VarString& genericLang,
                              const XMP_VarString& specificLang, const XMP_Node** itemNode)
{
    const XMP_OptionBits arrayOptions = arrayNode->options;
    *itemNode = nullptr;
    // An array without the alt-text bit passes just when it is an alternate array with no items
    // yet, which SetLocalizedText can still turn into alt-text. It then counts as having no
    // values.
    if (!(arrayOptions & kXMP_PropArrayIsAltText)) {
        if (!arrayNode->children.empty() || !(arrayOptions & kXMP_PropArrayIsAlternate))
            XMP_Throw("Localized text array is not alt-text", kXMPErr_BadXPath);
    }
    if (arrayNode->children.empty())
        return kXMP_CLT_NoValues;

    // The whole array is checked before the search starts, so the passes below can read
    // qualifiers[0] without testing for it, and one malformed item throws even if a good match
    // stands before it.
    for (const XMP_Node* item : arrayNode->children) {
        if (item->options & kXMP_PropCompositeMask)
            XMP_Throw("Alt-text array item is not simple", kXMPErr_BadXPath);
        if (item->qualifiers.empty() || item->qualifiers[0]->name != "xml:lang")
            XMP_Throw("Alt-text array item has no language qualifier", kXMPErr_BadXPath);
    }

    for (const XMP_Node* item : arrayNode->children) {
        if (item->qualifiers[0]->value == specificLang) {
            *itemNode = item;
            return kXMP_CLT_SpecificMatch;
        }
    }

    if (!genericLang.empty()) {
        auto matchesGeneric = [&](const XMP_Node* item) {
            const XMP_VarString& lang = item->qualifiers[0]->value;
            // The prefix must end where the language ends or at a hyphen: en matches en and en-US
            // but not eng. A language shorter than the prefix already fails the compare, so the
            // index stays within the text.
            return lang.compare(0, genericLang.size(), genericLang) == 0 &&
                   (lang.size() == genericLang.size() || lang[genericLang.size()] == '-');
        };
        auto first = std::find_if(arrayNode->children.begin(), arrayNode->children.end(), matchesGeneric);
        if (first != arrayNode->children.end()) {
            *itemNode = *first;
            // The second search tells one match from several. SetLocalizedText needs this: it
            // overwrites a single generic match but adds a new item when there are more.
            const bool more =
                std::find_if(first + 1, arrayNode->children.end(), matchesGeneric) != arrayNode->children.end();
            return more ? kXMP_CLT_MultipleGeneric : kXMP_CLT_SingleGeneric;
        }
    }

    for (const XMP_Node* item : arrayNode->children) {
        if (item->qualifiers[0]->value == "x-default") {
            *itemNode = item;
            return kXMP_CLT_XDefault;
        }
    }
    *itemNode = arrayNode->children[0];
    return kXMP_CLT_FirstItem;
}

// ---- Getters.

bool XMPMeta::GetProperty(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_StringPtr* propValue,
                          XMP_StringLen* valueSize, XMP_OptionBits* options) const
{
    // A missing property gives false and leaves the out values untouched. The text returned points
    // into the tree and does not outlive a change to that node.
    const XMP_Node* node = Find(tree, schemaNS, propName, false);
    if (!node)
        return false;
    GiveText(node->value, propValue, valueSize);
    if (options)
        *options = node->options;
    return true;
}

bool XMPMeta::GetArrayItem(XMP_StringPtr schemaNS, XMP_StringPtr arrayName, XMP_Index itemIndex,
                           XMP_StringPtr* itemValue, XMP_StringLen* valueSize, XMP_OptionBits* options) const
{
    // Indexes count from 1, with kXMP_ArrayLastItem as the one value below that allowed.
    if (itemIndex <= 0 && itemIndex != kXMP_ArrayLastItem)
        XMP_Throw("Array index must be larger than zero", kXMPErr_BadXPath);
    XMP_VarString itemPath;
    XMPUtils::ComposeArrayItemPath(schemaNS, arrayName, itemIndex, &itemPath);
    return GetProperty(schemaNS, itemPath.c_str(), itemValue, valueSize, options);
}

bool XMPMeta::GetStructField(XMP_StringPtr schemaNS, XMP_StringPtr structName, XMP_StringPtr fieldNS,
                             XMP_StringPtr fieldName, XMP_StringPtr* fieldValue, XMP_StringLen* valueSize,
                             XMP_OptionBits* options) const
{
    // Items, fields and qualifiers are reached by composing a longer path and reading that, so
    // GetProperty's rules for missing nodes and null out pointers hold for them too.
    XMP_VarString fieldPath;
    XMPUtils::ComposeStructFieldPath(schemaNS, structName, fieldNS, fieldName, &fieldPath);
    return GetProperty(schemaNS, fieldPath.c_str(), fieldValue, valueSize, options);
}

bool XMPMeta::GetQualifier(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_StringPtr qualNS, XMP_StringPtr qualName,
                           XMP_StringPtr* qualValue, XMP_StringLen* valueSize, XMP_OptionBits* options) const
{
    XMP_VarString qualPath;
    XMPUtils::ComposeQualifierPath(schemaNS, propName, qualNS, qualName, &qualPath);
    return GetProperty(schemaNS, qualPath.c_str(), qualValue, valueSize, options);
}

// ---- Setters.

void XMPMeta::SetProperty(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_StringPtr propValue,
                          XMP_OptionBits options)
{
    // Options are checked before the lookup, which may create nodes. The checked set serves twice:
    // as leaf options for a new node and as the options SetNode merges.
    options = VerifySetOptions(options, propValue);
    XMP_Node* node = Find(tree, schemaNS, propName, true, options);
    if (!node)
        XMP_Throw("Specified property does not exist", kXMPErr_BadXPath);
    SetNode(node, propValue, options);
}

void XMPMeta::SetArrayItem(XMP_StringPtr schemaNS, XMP_StringPtr arrayName, XMP_Index itemIndex,
                           XMP_StringPtr itemValue, XMP_OptionBits options)
{
    // The array must exist already; just AppendArrayItem can create one, as it is told which form
    // to use.
    XMP_Node* arrayNode = Find(tree, schemaNS, arrayName, false);
    if (!arrayNode)
        XMP_Throw("Specified array does not exist", kXMPErr_BadXPath);
    DoSetArrayItem(arrayNode, itemIndex, itemValue, options);
}

void XMPMeta::AppendArrayItem(XMP_StringPtr schemaNS, XMP_StringPtr arrayName, XMP_OptionBits arrayOptions,
                              XMP_StringPtr itemValue, XMP_OptionBits options)
{
    // Checked with a null value, since an array has no text of its own.
    arrayOptions = VerifySetOptions(arrayOptions, nullptr);
    if (arrayOptions & ~kXMP_PropArrayFormMask)
        XMP_Throw("Only array form flags allowed for arrayOptions", kXMPErr_BadOptions);

    XMP_ExpandedXPath arrayPath;
    ExpandXPath(schemaNS, arrayName, &arrayPath);
    // The first lookup does not create, so a missing array with arrayOptions of 0 is reported
    // before the tree is changed. The expanded path is kept for the second, creating lookup.
    XMP_Node* arrayNode = FindNode(&tree, arrayPath, false);
    if (!arrayNode) {
        if (arrayOptions == 0)
            XMP_Throw("Explicit arrayOptions required to create new array", kXMPErr_BadOptions);
        arrayNode = FindNode(&tree, arrayPath, true, arrayOptions);
        if (!arrayNode)
            XMP_Throw("Failure creating array node", kXMPErr_BadXPath);
    } else if (!(arrayNode->options & kXMP_PropValueIsArray)) {
        // For an existing array this is the one test of its form; arrayOptions is not compared
        // with the form it has.
        XMP_Throw("The named property is not an array", kXMPErr_BadXPath);
    }
    DoSetArrayItem(arrayNode, kXMP_ArrayLastItem, itemValue, options | kXMP_InsertAfterItem);
}

void XMPMeta::SetStructField(XMP_StringPtr schemaNS, XMP_StringPtr structName, XMP_StringPtr fieldNS,
                             XMP_StringPtr fieldName, XMP_StringPtr fieldValue, XMP_OptionBits options)
{
    XMP_VarString fieldPath;
    XMPUtils::ComposeStructFieldPath(schemaNS, structName, fieldNS, fieldName, &fieldPath);
    SetProperty(schemaNS, fieldPath.c_str(), fieldValue, options);
}

void XMPMeta::SetQualifier(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_StringPtr qualNS, XMP_StringPtr qualName,
                           XMP_StringPtr qualValue, XMP_OptionBits options)
{
    XMP_VarString qualPath;
    XMPUtils::ComposeQualifierPath(schemaNS, propName, qualNS, qualName, &qualPath);
    // SetProperty looks up with create on. Without this test a missing property would be left to
    // that lookup to make, instead of being reported.
    if (!Find(tree, schemaNS, propName, false))
        XMP_Throw("Specified property does not exist", kXMPErr_BadXPath);
    SetProperty(schemaNS, qualPath.c_str(), qualValue, options);
}

// ---- Deletion and existence.

void XMPMeta::DeleteProperty(XMP_StringPtr schemaNS, XMP_StringPtr propName)
{
    XMP_NodePtrPos pos;
    XMP_Node* node = Find(tree, schemaNS, propName, false, 0, &pos);
    if (!node)
        return;
    // The parent and the kind of list must be read now, since the node is gone after
    // DeleteSubtree. pos.list points to the list that held the node, either the parent's children
    // or its qualifiers.
    XMP_Node* parent = node->parent;
    const bool isQualifier = pos.list == &parent->qualifiers;
    DeleteSubtree(pos);
    // Removing a qualifier takes nothing out of the parent's children, so no schema can have
    // become empty by it.
    if (!isQualifier)
        DeleteEmptySchema(parent);
}

bool XMPMeta::DoesPropertyExist(XMP_StringPtr schemaNS, XMP_StringPtr propName) const
{
    // A property with an empty value exists too; what counts is the node, not its text.
    return Find(tree, schemaNS, propName, false) != nullptr;
}

bool XMPMeta::DoesArrayItemExist(XMP_StringPtr schemaNS, XMP_StringPtr arrayName, XMP_Index itemIndex) const
{
    XMP_VarString itemPath;
    XMPUtils::ComposeArrayItemPath(schemaNS, arrayName, itemIndex, &itemPath);
    return DoesPropertyExist(schemaNS, itemPath.c_str());
}

bool XMPMeta::DoesStructFieldExist(XMP_StringPtr schemaNS, XMP_StringPtr structName, XMP_StringPtr fieldNS,
                                   XMP_StringPtr fieldName) const
{
    XMP_VarString fieldPath;
    XMPUtils::ComposeStructFieldPath(schemaNS, structName, fieldNS, fieldName, &fieldPath);
    return DoesPropertyExist(schemaNS, fieldPath.c_str());
}

// ---- Localized text.

bool XMPMeta::GetLocalizedText(XMP_StringPtr schemaNS, XMP_StringPtr altTextName, XMP_StringPtr genericLang,
                               XMP_StringPtr specificLang, XMP_StringPtr* actualLang, XMP_StringLen* langSize,
                               XMP_StringPtr* itemValue, XMP_StringLen* valueSize, XMP_OptionBits* options) const
{
    // Null languages become empty text, and an empty generic language skips the generic step. Both
    // are normalised because ChooseLocalizedText compares them exactly with the stored ones.
    XMP_VarString generic = genericLang ? genericLang : "";
    XMP_VarString specific = specificLang ? specificLang : "";
    NormalizeLangValue(&generic);
    NormalizeLangValue(&specific);

    const XMP_Node* arrayNode = Find(tree, schemaNS, altTextName, false);
    if (!arrayNode)
        return false;
    const XMP_Node* itemNode = nullptr;
    if (ChooseLocalizedText(arrayNode, generic, specific, &itemNode) == kXMP_CLT_NoValues)
        return false;
    // The language found may not be the one asked for. Asking for fr in an array that holds just
    // x-default returns that text, with x-default as actualLang.
    GiveText(itemNode->qualifiers[0]->value, actualLang, langSize);
    GiveText(itemNode->value, itemValue, valueSize);
    if (options)
        *options = itemNode->options;
    return true;
}

void XMPMeta::SetLocalizedText(XMP_StringPtr schemaNS, XMP_StringPtr altTextName, XMP_StringPtr genericLang,
                               XMP_StringPtr specificLang, XMP_StringPtr itemValue, XMP_OptionBits)
{
    XMP_VarString generic = genericLang ? genericLang : "";
    XMP_VarString specific = specificLang ? specificLang : "";
    NormalizeLangValue(&generic);
    NormalizeLangValue(&specific);
    const XMP_VarString value = itemValue ? itemValue : "";

    // The array is created as a plain alternate one; the step below adds the alt-text bit while it
    // is still empty. An array that has items but lacks the bit is refused, as its items may carry
    // no language.
    XMP_Node* arrayNode = Find(tree, schemaNS, altTextName, true,
                               kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered | kXMP_PropArrayIsAlternate);
    if (!arrayNode)
        XMP_Throw("Failed to find or create array node", kXMPErr_BadXPath);
    if (!(arrayNode->options & kXMP_PropArrayIsAltText)) {
        if (arrayNode->children.empty() && (arrayNode->options & kXMP_PropArrayIsAlternate))
            arrayNode->options |= kXMP_PropArrayIsAltText;
        else
            XMP_Throw("Localized text array is not alt-text", kXMPErr_BadXPath);
    }

    // A reference to the live list, so the size tests further down see items appended in between.
    XMP_NodeOffspring& items = arrayNode->children;
    XMP_Node* xdItem = nullptr;
    for (size_t i = 0; i < items.size(); ++i) {
        XMP_Node* item = items[i];
        if (item->qualifiers.empty() || item->qualifiers[0]->name != "xml:lang")
            XMP_Throw("Language qualifier must be first", kXMPErr_BadXPath);
        if (item->qualifiers[0]->value == "x-default") {
            xdItem = item;
            // The x-default item belongs in front. The swap exchanges pointers, so xdItem stays
            // valid, and the former first item takes the freed place: en, fr, x-default becomes
            // x-default, fr, en.
            if (i != 0)
                std::swap(items[0], items[i]);
            break;
        }
    }
    // Records the state before the switch; an x-default added there does not change it.
    const bool haveXDefault = xdItem != nullptr;

    const XMP_Node* chosen = nullptr;
    const XMP_Int32 match = ChooseLocalizedText(arrayNode, generic, specific, &chosen);
    XMP_Node* itemNode = const_cast<XMP_Node*>(chosen);
    const bool specificIsXDefault = specific == "x-default";

    switch (match) {
    case kXMP_CLT_NoValues:
        // The first text of an array is stored under x-default and again under the specific
        // language. The two start out equal, which later calls take as the sign that they are to
        // change together.
        AppendLangItem(arrayNode, "x-default", value);
        if (!specificIsXDefault)
            AppendLangItem(arrayNode, specific, value);
        return;
    case kXMP_CLT_SpecificMatch:
        if (specificIsXDefault) {
            // Items whose text equals the old default count as copies of it and follow the change.
            // With x-default A, en A and fr B, setting x-default to C gives C, C and B.
            const XMP_VarString oldValue = itemNode->value;
            for (XMP_Node* item : items) {
                if (item != itemNode && item->value == oldValue)
                    SetNodeValue(item, value.c_str());
            }
            SetNodeValue(itemNode, value.c_str());
            break;
        }
        [[fallthrough]];
    case kXMP_CLT_SingleGeneric:
        // The default follows when it had the same text as this item, so the comparison must come
        // before the item is overwritten. If x-default and en-US both say Hi, a new en-US text
        // changes both; a different default keeps its text.
        if (haveXDefault && xdItem != itemNode && xdItem->value == itemNode->value)
            SetNodeValue(xdItem, value.c_str());
        // A single generic match keeps its own language: setting en-GB with generic en, where
        // en-US is the one match, rewrites en-US and adds no en-GB item.
        SetNodeValue(itemNode, value.c_str());
        break;
    case kXMP_CLT_MultipleGeneric:
    case kXMP_CLT_FirstItem:
        // With several generic matches, or none of the languages present, no item can be taken as
        // the one meant, so a new one is added and the others keep their text.
        AppendLangItem(arrayNode, specific, value);
        if (specificIsXDefault)
            return;
        break;
    case kXMP_CLT_XDefault:
        // A default standing alone takes the new text along with the new item. Once other items
        // exist it is left as it is. The size must be tested before the append, which makes it
        // two.
        if (items.size() == 1)
            SetNodeValue(xdItem, value.c_str());
        AppendLangItem(arrayNode, specific, value);
        break;
    default:
        XMP_Throw("Unexpected result from ChooseLocalizedText", kXMPErr_InternalFailure);
    }

    // Applies when the one item of an array without a default has just been rewritten: a lone
    // en-US item gets an x-default copy in front of it.
    if (!haveXDefault && items.size() == 1)
        AppendLangItem(arrayNode, "x-default", value);
}

void XMPMeta::DeleteLocalizedText(XMP_StringPtr schemaNS, XMP_StringPtr altTextName, XMP_StringPtr genericLang,
                                  XMP_StringPtr specificLang)
{
    XMP_VarString generic = genericLang ? genericLang : "";
    XMP_VarString specific = specificLang ? specificLang : "";
    NormalizeLangValue(&generic);
    NormalizeLangValue(&specific);

    XMP_Node* arrayNode = Find(tree, schemaNS, altTextName, false);
    if (!arrayNode)
        return;
    const XMP_Node* chosen = nullptr;
    // Just an exact match is deleted. A generic match or a fall-back to x-default would remove a
    // text the caller did not name.
    if (ChooseLocalizedText(arrayNode, generic, specific, &chosen) != kXMP_CLT_SpecificMatch)
        return;

    XMP_NodeOffspring& items = arrayNode->children;
    auto found = std::find(items.begin(), items.end(), chosen);
    XMP_Enforce(found != items.end());
    size_t itemIndex = static_cast<size_t>(found - items.begin());
    XMP_Node* itemNode = *found;
    XMP_Node* assocNode = nullptr;

    if (IsXDefaultItem(itemNode)) {
        // Moving the default to the front lets the search below start at index 1 and leave out the
        // item itself.
        if (itemIndex != 0) {
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(itemIndex));
            items.insert(items.begin(), itemNode);
            itemIndex = 0;
        }
        for (size_t i = 1; i < items.size(); ++i) {
            // Deleting the default takes along the first other item with the same text; further
            // copies stay.
            if (items[i]->value == itemNode->value) {
                assocNode = items[i];
                break;
            }
        }
    } else if (itemIndex > 0 && IsXDefaultItem(items[0]) && items[0]->value == itemNode->value) {
        // Deleting a language also removes a default that repeats its text. With x-default Hi, en
        // Hi and fr Salut, deleting en leaves fr alone, while deleting fr leaves the other two.
        assocNode = items[0];
    }

    for (XMP_Node* doomed : {itemNode, assocNode}) {
        if (!doomed)
            continue;
        // The second item is searched for afresh because the first erase shifts positions. The
        // erase drops just the pointer, so the node has to be deleted as well. The array stays,
        // even when empty.
        items.erase(std::find(items.begin(), items.end(), doomed));
        delete doomed;
    }
}

// ---- Typed values.

namespace {

// Null means the property is missing, which the typed getters return as false. A struct or array
// throws instead, since it has no text to convert.
const XMP_Node* SimpleNode(const XMP_Node& tree, XMP_StringPtr schemaNS, XMP_StringPtr propName)
{
    const XMP_Node* node = Find(tree, schemaNS, propName, false);
    if (node && (node->options & kXMP_PropCompositeMask))
        XMP_Throw("Property must be simple", kXMPErr_BadXPath);
    return node;
}

} // namespace

bool XMPMeta::GetProperty_Bool(XMP_StringPtr schemaNS, XMP_StringPtr propName, bool* propValue,
                               XMP_OptionBits* options) const
{
    const XMP_Node* node = SimpleNode(tree, schemaNS, propName);
    if (!node)
        return false;
    // The conversion goes to a local first, so a throw leaves both out values untouched. It runs
    // even when propValue is null. The other typed getters follow the same order.
    const bool value = XMPUtils::ConvertToBool(node->value.c_str());
    if (propValue)
        *propValue = value;
    if (options)
        *options = node->options;
    return true;
}

bool XMPMeta::GetProperty_Int64(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_Int64* propValue,
                                XMP_OptionBits* options) const
{
    const XMP_Node* node = SimpleNode(tree, schemaNS, propName);
    if (!node)
        return false;
    // Trim works on its argument, so it gets a copy and the stored text keeps its spaces.
    XMP_VarString text = node->value;
    XMPUtils::Trim(text);
    const XMP_Int64 value = XMPUtils::ConvertToInt64(text.c_str());
    if (propValue)
        *propValue = value;
    if (options)
        *options = node->options;
    return true;
}

bool XMPMeta::GetProperty_Int(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_Int32* propValue,
                              XMP_OptionBits* options) const
{
    XMP_Int64 value = 0;
    if (!GetProperty_Int64(schemaNS, propName, &value, options))
        return false;
    // The value is read with 64 bits so that one out of range is reported and not cut: 2147483647
    // passes, 2147483648 throws. By then options has been filled in, but propValue has not.
    if (value < INT32_MIN || value > INT32_MAX)
        XMP_Throw("Overflow condition", kXMPErr_BadValue);
    if (propValue)
        *propValue = static_cast<XMP_Int32>(value);
    return true;
}

bool XMPMeta::GetProperty_Float(XMP_StringPtr schemaNS, XMP_StringPtr propName, double* propValue,
                                XMP_OptionBits* options) const
{
    const XMP_Node* node = SimpleNode(tree, schemaNS, propName);
    if (!node)
        return false;
    XMP_VarString text = node->value;
    XMPUtils::Trim(text);
    const double value = XMPUtils::ConvertToFloat(text.c_str());
    if (propValue)
        *propValue = value;
    if (options)
        *options = node->options;
    return true;
}

bool XMPMeta::GetProperty_Date(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_DateTime* propValue,
                               XMP_OptionBits* options) const
{
    const XMP_Node* node = SimpleNode(tree, schemaNS, propName);
    if (!node)
        return false;
    XMP_DateTime value;
    XMPUtils::ConvertToDate(node->value.c_str(), &value);
    if (propValue)
        *propValue = value;
    if (options)
        *options = node->options;
    return true;
}

void XMPMeta::SetProperty_Bool(XMP_StringPtr schemaNS, XMP_StringPtr propName, bool propValue, XMP_OptionBits options)
{
    // Typed values are kept as text. The typed setters convert first and then go through
    // SetProperty, so its option checks and its creation of missing nodes apply to them too.
    XMP_VarString text;
    XMPUtils::ConvertFromBool(propValue, &text);
    SetProperty(schemaNS, propName, text.c_str(), options);
}

void XMPMeta::SetProperty_Int(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_Int32 propValue,
                              XMP_OptionBits options)
{
    XMP_VarString text;
    XMPUtils::ConvertFromInt(propValue, "", &text);
    SetProperty(schemaNS, propName, text.c_str(), options);
}

void XMPMeta::SetProperty_Int64(XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_Int64 propValue,
                                XMP_OptionBits options)
{
    XMP_VarString text;
    XMPUtils::ConvertFromInt64(propValue, "", &text);
    SetProperty(schemaNS, propName, text.c_str(), options);
}

void XMPMeta::SetProperty_Float(XMP_StringPtr schemaNS, XMP_StringPtr propName, double propValue,
                                XMP_OptionBits options)
{
    XMP_VarString text;
    XMPUtils::ConvertFromFloat(propValue, "", &text);
    SetProperty(schemaNS, propName, text.c_str(), options);
}

void XMPMeta::SetProperty_Date(XMP_StringPtr schemaNS, XMP_StringPtr propName, const XMP_DateTime& propValue,
                               XMP_OptionBits options)
{
    // The text is made before SetProperty is called, so a date that fails to convert leaves the
    // tree unchanged.
    XMP_VarString text;
    XMPUtils::ConvertFromDate(propValue, &text);
    SetProperty(schemaNS, propName, text.c_str(), options);
}
