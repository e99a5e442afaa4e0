/*
 * Keeps the metadata tree: it creates, copies, finds and deletes nodes, and turns the text of a
 * path into steps that lead to a node. A caller first hands a schema URI and a path to
 * ExpandXPath, which checks the syntax and yields a list of steps; FindNode then walks that list
 * from the root of the tree, replaces an aliased start, and can create what is absent. Created
 * nodes carry a mark until FindNode confirms them, and what a failed walk created is removed
 * again. Parents own their children and qualifiers through raw pointers. The namespace table must
 * exist before paths are expanded or schema nodes created.
 */
#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPCore_Impl.h"

#include "model/xmp/xmp_sdk/xmpcore/utilities/UnicodeConversions.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

XMP_NamespaceTable* sRegisteredNamespaces = nullptr;
// Null means that there are no aliases: ExpandXPath then marks no step as an alias, and FindNode
// does not read the map.
XMP_AliasMap* sRegisteredAliasMap = nullptr;
XMP_VarString* xdefaultName = nullptr;

// ---- Nodes.

XMP_Node::~XMP_Node()
{
    // Frees the whole subtree by recursion, so stack use grows with its depth. The parent's list
    // is not touched; whoever deletes a node must take it out of that list as well.
    RemoveChildren();
    RemoveQualifiers();
}

void XMP_Node::RemoveChildren()
{
    for (XMP_Node* child : children)
        delete child;
    children.clear();
}

// Leaves options as they are, so a caller that keeps the node must also drop the bits that
// describe its qualifiers, as ClearNode does by zeroing the word.
void XMP_Node::RemoveQualifiers()
{
    for (XMP_Node* qual : qualifiers)
        delete qual;
    qualifiers.clear();
}

void XMP_Node::ClearNode()
{
    // The parent link is kept, so the emptied node holds its place in the tree and can be filled
    // again.
    options = 0;
    name.clear();
    value.clear();
    RemoveChildren();
    RemoveQualifiers();
}

// Gives the namespace of the node's own name. A schema node's name is the URI itself, and the
// result then points into the node and dies with it. Any other name is looked up by its prefix
// with the colon, "dc:" for "dc:title". A name without a colon, such as the "[]" of an array item,
// or with an unknown prefix gives an empty string.
void XMP_Node::GetLocalURI(XMP_StringPtr* uriStr, XMP_StringLen* uriSize) const
{
    *uriStr = "";
    *uriSize = 0;
    if (options & kXMP_SchemaNode) {
        *uriStr = name.c_str();
        *uriSize = static_cast<XMP_StringLen>(name.size());
        return;
    }
    const size_t colon = name.find(':');
    if (colon == XMP_VarString::npos || !sRegisteredNamespaces)
        return;
    const XMP_VarString prefix = name.substr(0, colon + 1);
    XMP_StringPtr uri = nullptr;
    XMP_StringLen len = 0;
    if (sRegisteredNamespaces->GetURI(prefix.c_str(), &uri, &len)) {
        *uriStr = uri;
        *uriSize = len;
    }
}

XMP_NodeOffspring::iterator XMP_NodePtrPos::Iter() const
{
    // A position is a list and a node rather than an iterator, so it stays usable when the list
    // grows or is reordered. The price is a linear search, which gives end() if the node has left
    // the list.
    return std::find(list->begin(), list->end(), node);
}

// ---- Tree helpers.

void DeleteSubtree(XMP_NodePtrPos rootNodePos)
{
    XMP_Node* root = rootNodePos.node;
    XMP_Node* parent = root->parent;
    auto pos = rootNodePos.Iter();
    XMP_Enforce(pos != rootNodePos.list->end());
    rootNodePos.list->erase(pos);
    // Only qualifiers have summary bits in the parent. This must come after the erase, so that the
    // empty test sees what is left, and before the delete, because root's name is still read.
    if (parent && rootNodePos.list == &parent->qualifiers) {
        if (root->name == "xml:lang")
            parent->options &= ~kXMP_PropHasLang;
        else if (root->name == "rdf:type")
            parent->options &= ~kXMP_PropHasType;
        if (parent->qualifiers.empty())
            parent->options &= ~kXMP_PropHasQualifiers;
    }
    delete root;
}

// Does nothing unless the node is a schema without properties, so it can be called after removing
// a property without a check first. The node may be gone on return, and the caller must not use
// the pointer again.
void DeleteEmptySchema(XMP_Node* schemaNode)
{
    if (!(schemaNode->options & kXMP_SchemaNode) || !schemaNode->children.empty())
        return;
    XMP_Node* tree = schemaNode->parent;
    auto pos = std::find(tree->children.begin(), tree->children.end(), schemaNode);
    if (pos != tree->children.end())
        tree->children.erase(pos);
    delete schemaNode;
}

namespace {

// Qualifiers do not count: a node that has an xml:lang but neither value nor children is empty.
bool IsEmptyNode(const XMP_Node* node)
{
    return node->value.empty() && node->children.empty();
}

// Copies one list of offspring into the matching list of the clone.
void CloneList(const XMP_NodeOffspring& from, XMP_Node* cloneParent, XMP_NodeOffspring& to, bool skipEmpty)
{
    for (const XMP_Node* orig : from) {
        if (skipEmpty && IsEmptyNode(orig))
            continue;
        auto copy = std::make_unique<XMP_Node>(cloneParent, orig->name, orig->value, orig->options);
        CloneOffspring(orig, copy.get(), skipEmpty);
        // Copying can make a node empty: a struct whose only field is blank passes the first test,
        // loses that field in the recursion and is dropped here.
        if (skipEmpty && IsEmptyNode(copy.get()))
            continue;
        // Ownership is given up only after push_back has succeeded; if it throws, the copy is
        // still freed.
        to.push_back(copy.get());
        copy.release();
    }
}

} // namespace

// Adds to the lists cloneParent already has instead of replacing them. It and CloneList call each
// other down the tree, so qualifiers of qualifiers are copied too.
void CloneOffspring(const XMP_Node* origParent, XMP_Node* cloneParent, bool skipEmpty)
{
    CloneList(origParent->qualifiers, cloneParent, cloneParent->qualifiers, skipEmpty);
    CloneList(origParent->children, cloneParent, cloneParent->children, skipEmpty);
}

// Appends the copy to cloneParent, which then owns it; the returned pointer is for access only. If
// skipEmpty leaves nothing, the result is null and cloneParent is unchanged.
XMP_Node* CloneSubtree(const XMP_Node* origRoot, XMP_Node* cloneParent, bool skipEmpty)
{
    auto copy = std::make_unique<XMP_Node>(cloneParent, origRoot->name, origRoot->value, origRoot->options);
    CloneOffspring(origRoot, copy.get(), skipEmpty);
    if (skipEmpty && IsEmptyNode(copy.get()))
        return nullptr;
    cloneParent->children.push_back(copy.get());
    return copy.release();
}

// Brings a language tag to the spelling that lookups compare with: first part in lower case, a
// second part of two letters in upper case, the rest in lower case. "EN-us" becomes "en-US",
// "X-Default" becomes "x-default" and "zh-HANT-TW" becomes "zh-hant-tw". Only ASCII letters
// change, and an empty string stays empty.
void NormalizeLangValue(XMP_VarString* value)
{
    auto lower = [](char& c) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
    };
    auto upper = [](char& c) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - ('a' - 'A'));
    };
    XMP_VarString& s = *value;
    size_t i = 0;
    for (; i < s.size() && s[i] != '-'; ++i)
        lower(s[i]);
    if (i == s.size())
        return;
    const size_t second = ++i;
    size_t end = second;
    while (end < s.size() && s[end] != '-')
        ++end;
    for (size_t k = second; k < end; ++k) {
        if (end - second == 2)
            upper(s[k]);
        else
            lower(s[k]);
    }
    for (size_t k = end; k < s.size(); ++k)
        lower(s[k]);
}

void NormalizeLangArray(XMP_Node* array)
{
    XMP_NodeOffspring& items = array->children;
    for (size_t i = 0; i < items.size(); ++i) {
        XMP_Node* item = items[i];
        // Only the first qualifier is looked at, because FindQualifierNode puts xml:lang at the
        // front.
        if (item->qualifiers.empty() || item->qualifiers[0]->name != "xml:lang")
            XMP_Throw("AltText array items must have an xml:lang qualifier", kXMPErr_BadXMP);
        // The default trades places with the first item: fr, de, x-default becomes x-default, de,
        // fr. Without a default the order stays.
        if (item->qualifiers[0]->value == "x-default") {
            // Only the order changes: the other language keeps its own text.
            if (i != 0)
                std::swap(items[0], items[i]);
            return;
        }
    }
}

void DetectAltText(XMP_Node* xmpParent)
{
    if (xmpParent->children.empty())
        return;
    for (const XMP_Node* item : xmpParent->children) {
        // 0x1F40 is kXMP_PropCompositeMask | kXMP_PropHasLang, so an item must be simple and have
        // a language. One struct, or one plain item without xml:lang, leaves the array as it was.
        if ((item->options & 0x1F40) != kXMP_PropHasLang)
            return;
    }
    // Adds this bit alone; the other array bits are not filled in here as VerifySetOptions does.
    xmpParent->options |= kXMP_PropArrayIsAltText;
    NormalizeLangArray(xmpParent);
}

XMP_OptionBits VerifySetOptions(XMP_OptionBits options, XMP_StringPtr propValue)
{
    constexpr XMP_OptionBits allowed = kXMP_PropValueIsURI | kXMP_PropValueIsStruct | kXMP_PropValueIsArray |
                                       kXMP_PropArrayIsOrdered | kXMP_PropArrayIsAlternate | kXMP_PropArrayIsAltText |
                                       kXMP_DeleteExisting;
    if (options & ~allowed)
        XMP_Throw("Unrecognized option flags", kXMPErr_BadOptions);
    // The struct and URI bits are tested as given, but the array bits after completion, so a
    // struct combined with only kXMP_PropArrayIsOrdered is caught too.
    const XMP_OptionBits given = options;
    // The order matters, since each test relies on the bit added just before: 0x1000 grows to
    // 0x1800, then 0x1C00, then 0x1E00.
    if (options & kXMP_PropArrayIsAltText)
        options |= kXMP_PropArrayIsAlternate;
    if (options & kXMP_PropArrayIsAlternate)
        options |= kXMP_PropArrayIsOrdered;
    if (options & kXMP_PropArrayIsOrdered)
        options |= kXMP_PropValueIsArray;
    if ((given & kXMP_PropValueIsStruct) && (options & kXMP_PropValueIsArray))
        XMP_Throw("IsStruct and IsArray options are mutually exclusive", kXMPErr_BadOptions);
    if ((given & kXMP_PropValueIsURI) && (options & kXMP_PropCompositeMask))
        XMP_Throw("Structs and arrays can't have \"value\" options", kXMPErr_BadOptions);
    // An empty string counts as a value here; for a struct or an array the caller must pass null.
    if (propValue && (options & kXMP_PropCompositeMask))
        XMP_Throw("Structs and arrays can't have string values", kXMPErr_BadOptions);
    return options;
}

// ---- Names.

namespace {

// The start characters of an XML 1.0 name except the colon, at which the callers split names. The
// gaps at 0xD7 and 0xF7 leave out the multiplication and division signs.
bool IsNameStartChar(UTF32Unit cp)
{
    return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || cp == '_' || (cp >= 0xC0 && cp <= 0xD6) ||
           (cp >= 0xD8 && cp <= 0xF6) || (cp >= 0xF8 && cp <= 0x2FF) || (cp >= 0x370 && cp <= 0x37D) ||
           (cp >= 0x37F && cp <= 0x1FFF) || (cp >= 0x200C && cp <= 0x200D) || (cp >= 0x2070 && cp <= 0x218F) ||
           (cp >= 0x2C00 && cp <= 0x2FEF) || (cp >= 0x3001 && cp <= 0xD7FF) || (cp >= 0xF900 && cp <= 0xFDCF) ||
           (cp >= 0xFDF0 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0xEFFFF);
}

// Adds what may follow but not begin a name: "a-1" passes, "-a" and "1a" do not.
bool IsNameChar(UTF32Unit cp)
{
    return IsNameStartChar(cp) || (cp >= '0' && cp <= '9') || cp == '-' || cp == '.' || cp == 0xB7 ||
           (cp >= 0x300 && cp <= 0x36F) || (cp >= 0x203F && cp <= 0x2040);
}

} // namespace

void VerifySimpleXMLName(XMP_StringPtr name, XMP_StringPtr nameEnd)
{
    if (name >= nameEnd)
        XMP_Throw("Empty XML name", kXMPErr_BadXPath);
    const auto* at = reinterpret_cast<const UTF8Unit*>(name);
    const auto* end = reinterpret_cast<const UTF8Unit*>(nameEnd);
    bool first = true;
    while (at < end) {
        UTF32Unit cp = 0;
        size_t used = 0;
        try {
            CodePoint_from_UTF8(at, static_cast<size_t>(end - at), &cp, &used);
        } catch (const XMP_Error&) {
            used = 0; // bytes that are not UTF-8 are no name either
        }
        // Refusing a length of 0 also keeps the loop from standing still on bytes that yield no
        // character.
        if (used == 0 || !(first ? IsNameStartChar(cp) : IsNameChar(cp)))
            XMP_Throw("Bad XML name", kXMPErr_BadXPath);
        at += used;
        first = false;
    }
}

// Needs a prefix and a local name. The text is split at its first colon, and VerifySimpleXMLName
// refuses any further one, so "a:b:c" fails.
void VerifyQualName(XMP_StringPtr qualName, XMP_StringPtr nameEnd)
{
    if (qualName >= nameEnd)
        XMP_Throw("Empty qualified name", kXMPErr_BadXPath);
    XMP_StringPtr colon =
        static_cast<XMP_StringPtr>(std::memchr(qualName, ':', static_cast<size_t>(nameEnd - qualName)));
    if (!colon || colon == qualName)
        XMP_Throw("Ill-formed qualified name", kXMPErr_BadXPath);
    VerifySimpleXMLName(qualName, colon);
    VerifySimpleXMLName(colon + 1, nameEnd);
    // Copied because the lookup takes a terminated string, and with the colon because prefixes are
    // registered that way. Only whether the prefix is known matters, so no URI is asked for.
    const XMP_VarString prefix(qualName, static_cast<size_t>(colon + 1 - qualName));
    if (!sRegisteredNamespaces->GetURI(prefix.c_str(), nullptr, nullptr))
        XMP_Throw("Unknown namespace prefix for qualified name", kXMPErr_BadXPath);
}

// ---- Path expansion.

namespace {

// The root step's qualified name: the schema's registered prefix, which a prefix in the path must match.
XMP_VarString ExpandedRootStep(XMP_StringPtr schemaNS, const XMP_VarString& rootProp)
{
    XMP_StringPtr prefix = nullptr;
    XMP_StringLen prefixLen = 0;
    if (!sRegisteredNamespaces->GetPrefix(schemaNS, &prefix, &prefixLen))
        XMP_Throw("Unregistered schema namespace URI", kXMPErr_BadSchema);

    const size_t colon = rootProp.find(':');
    if (colon != XMP_VarString::npos) {
        VerifySimpleXMLName(rootProp.data(), rootProp.data() + colon);
        VerifySimpleXMLName(rootProp.data() + colon + 1, rootProp.data() + rootProp.size());
        // Both sides include the colon, so the whole prefix must agree: with "dc:" registered,
        // "dc:title" passes and "dcx:title" does not. A bare "title" takes the other way below and
        // becomes "dc:title".
        if (rootProp.compare(0, colon + 1, prefix, prefixLen) != 0)
            XMP_Throw("Schema namespace URI and prefix mismatch", kXMPErr_BadSchema);
        return rootProp;
    }
    VerifySimpleXMLName(rootProp.data(), rootProp.data() + rootProp.size());
    return XMP_VarString(prefix, prefixLen) + rootProp;
}

// A selector, its name from pos to its '=' at mark: [name="value"] or [?qual="value"], quotes doubled inside the value.
// Returns the position past its ']'.
size_t ExpandSelectorStep(const XMP_VarString& path, size_t pos, size_t mark, XMP_ExpandedXPath* expandedXPath)
{
    const size_t size = path.size();
    XMP_VarString name = path.substr(pos, mark - pos);
    size_t q = mark + 1;
    if (q == size || (path[q] != '"' && path[q] != '\''))
        XMP_Throw("Invalid quote in array selector", kXMPErr_BadXPath);
    const char quote = path[q];
    for (++q; q < size; ++q) {
        if (path[q] != quote)
            continue;
        // A doubled quote belongs to the value, so the search steps over both and goes on to the
        // closing one. A quote of the other kind needs no doubling.
        if (q + 1 < size && path[q + 1] == quote) {
            ++q;
            continue;
        }
        break;
    }
    if (q >= size)
        XMP_Throw("No terminating quote for array selector", kXMPErr_BadXPath);
    ++q;
    if (q == size || path[q] != ']')
        XMP_Throw("Missing ']' for array index", kXMPErr_BadXPath);
    const size_t after = q + 1;
    XMP_OptionBits kind = kXMP_FieldSelectorStep;
    if (!name.empty() && name[0] == '@') {
        // Both spellings are stored with '?', so that the lookup knows one form: [@xml:lang="fr"]
        // becomes [?xml:lang="fr"].
        name[0] = '?';
        if (name != "?xml:lang")
            XMP_Throw("Only xml:lang allowed with '@'", kXMPErr_BadXPath);
    }
    size_t nameStart = 0;
    if (!name.empty() && name[0] == '?') {
        kind = kXMP_QualSelectorStep;
        nameStart = 1;
    }
    VerifyQualName(name.data() + nameStart, name.data() + name.size());
    // The value keeps its quotes and doublings in the step; SplitNameAndValue undoes them at
    // lookup.
    expandedXPath->emplace_back("[" + name + path.substr(mark, after - mark), kind);
    return after;
}

// An array step at its '[': an index, last() or a selector. Returns the position past its ']'.
size_t ExpandArrayStep(const XMP_VarString& path, size_t begin, XMP_ExpandedXPath* expandedXPath)
{
    const size_t size = path.size();
    size_t pos = begin + 1;
    if (pos < size && path[pos] >= '0' && path[pos] <= '9') {
        while (pos < size && path[pos] >= '0' && path[pos] <= '9')
            ++pos;
        if (pos == size || path[pos] != ']')
            XMP_Throw("Missing ']' for integer array index", kXMPErr_BadXPath);
        ++pos;
        // The digits are kept as text: "[0]" passes here and is refused by ReadIndexStep when the
        // path is followed.
        expandedXPath->emplace_back(path.substr(begin, pos - begin), kXMP_ArrayIndexStep);
        return pos;
    }
    // An '=' that comes before any ']' makes the step a selector. Its end is then found by the
    // quotes, so a ']' inside the value does not close it.
    const size_t mark = path.find_first_of("=]", pos);
    if (mark == XMP_VarString::npos)
        XMP_Throw("Missing ']' or '=' for array index", kXMPErr_BadXPath);
    if (path[mark] == ']') {
        static const XMP_VarString lastForm = "[last()";
        const size_t len = mark - begin;
        if (len > lastForm.size() || path.compare(begin, len, lastForm, 0, len) != 0)
            XMP_Throw("Invalid non-numeric array index", kXMPErr_BadXPath);
        pos = mark + 1;
        expandedXPath->emplace_back(path.substr(begin, pos - begin), kXMP_ArrayLastStep);
        return pos;
    }
    return ExpandSelectorStep(path, pos, mark, expandedXPath);
}

// A struct field or, after '?' or '@', a qualifier. Returns the position where the next step begins.
size_t ExpandNameStep(const XMP_VarString& path, size_t begin, XMP_ExpandedXPath* expandedXPath)
{
    // Stops in front of the separator without consuming it; ExpandXPath reads that character to
    // choose the next step.
    size_t end = path.find_first_of("/[*", begin);
    if (end == XMP_VarString::npos)
        end = path.size();
    if (end == begin)
        XMP_Throw("Empty XPath step", kXMPErr_BadXPath);
    XMP_VarString name = path.substr(begin, end - begin);
    XMP_OptionBits kind = kXMP_StructFieldStep;
    if (name[0] == '@') {
        if (name != "@xml:lang")
            XMP_Throw("Only xml:lang allowed with '@'", kXMPErr_BadXPath);
        name[0] = '?';
    }
    size_t nameStart = 0;
    if (name[0] == '?') {
        kind = kXMP_QualifierStep;
        nameStart = 1;
    }
    VerifyQualName(name.data() + nameStart, name.data() + name.size());
    // A qualifier keeps its '?' in the step, and FollowXPathStep skips that first character when
    // it looks the name up.
    expandedXPath->emplace_back(name, kind);
    return end;
}

} // namespace

// The list starts with the schema URI and the qualified root name, followed by one entry for each
// further step. With the Dublin Core schema under the prefix "dc:", "title[1]/?xml:lang" gives the
// URI, "dc:title", "[1]" and "?xml:lang". The list is cleared first and filled as the text is
// read, so it is complete only after a normal return.
void ExpandXPath(XMP_StringPtr schemaNS, XMP_StringPtr propPath, XMP_ExpandedXPath* expandedXPath)
{
    expandedXPath->clear();
    const XMP_VarString path = propPath ? propPath : "";
    const size_t size = path.size();

    size_t stepEnd = path.find_first_of("/[*");
    if (stepEnd == XMP_VarString::npos)
        stepEnd = size;
    // Catches null and empty paths as well, so path[0] can be read below.
    if (stepEnd == 0)
        XMP_Throw("Empty initial XPath step", kXMPErr_BadXPath);
    if (!schemaNS || *schemaNS == 0)
        XMP_Throw("Schema namespace URI is required", kXMPErr_BadSchema);
    if (path[0] == '@' || path[0] == '?')
        XMP_Throw("Top level name must not be a qualifier", kXMPErr_BadXPath);

    const XMP_VarString rootStep = ExpandedRootStep(schemaNS, path.substr(0, stepEnd));
    // Only a capacity hint to spare regrowth; a '/' inside a quoted value makes it larger, not
    // wrong.
    expandedXPath->reserve(
        2 + static_cast<size_t>(std::count_if(path.begin(), path.end(), [](char c) { return c == '/' || c == '['; })));
    expandedXPath->emplace_back(schemaNS, kXMP_SchemaNode);
    XMP_OptionBits rootOptions = kXMP_StructFieldStep;
    // The step is only marked here and keeps the caller's name. FindNode puts the actual path in
    // its place during the walk.
    if (sRegisteredAliasMap && sRegisteredAliasMap->count(rootStep) != 0)
        rootOptions |= kXMP_StepIsAlias;
    expandedXPath->emplace_back(rootStep, rootOptions);

    size_t pos = stepEnd;
    while (pos < size) {
        if (path[pos] == '/') {
            ++pos;
            if (pos == size || path[pos] == '/')
                XMP_Throw("Empty XPath step", kXMPErr_BadXPath);
        }
        if (path[pos] == '*') {
            ++pos;
            if (pos == size || path[pos] != '[')
                XMP_Throw("Missing '[' after '*'", kXMPErr_BadXPath);
        }
        // Each helper returns a position past the text it read or throws, so the loop moves
        // forward on every pass.
        pos = path[pos] == '[' ? ExpandArrayStep(path, pos, expandedXPath) : ExpandNameStep(path, pos, expandedXPath);
    }
}

// Expects a step as ExpandSelectorStep stores it and does not check its form again.
void SplitNameAndValue(const XMP_VarString& selStep, XMP_VarString* nameStr, XMP_VarString* valueStr)
{
    size_t nameStart = 1;
    if (selStep.size() > 1 && selStep[1] == '?')
        nameStart = 2;
    const size_t eq = selStep.find('=', nameStart);
    *nameStr = selStep.substr(nameStart, eq - nameStart);
    const char quote = selStep[selStep.size() - 2];
    valueStr->clear();
    // Starting at eq + 2 skips the '=' and the opening quote, and the limit leaves out the closing
    // quote and the ']'. Of a doubled quote the first is kept and the second skipped, so the text
    // a""b gives a"b.
    for (size_t i = eq + 2; i + 2 < selStep.size(); ++i) {
        valueStr->push_back(selStep[i]);
        if (selStep[i] == quote && selStep[i + 1] == quote)
            ++i;
    }
}

// ---- Node lookup.

XMP_Node* FindSchemaNode(XMP_Node* xmpTree, XMP_StringPtr nsURI, bool createNodes, XMP_NodePtrPos* ptrPos)
{
    const std::string_view wanted(nsURI);
    for (XMP_Node* schema : xmpTree->children) {
        if (schema->name == wanted) {
            if (ptrPos)
                *ptrPos = {&xmpTree->children, schema};
            return schema;
        }
    }
    if (!createNodes)
        return nullptr;
    XMP_StringPtr prefix = nullptr;
    XMP_StringLen prefixLen = 0;
    if (!sRegisteredNamespaces->GetPrefix(nsURI, &prefix, &prefixLen))
        XMP_Throw("Unregistered schema namespace URI", kXMPErr_BadSchema);
    // A schema node has the URI as its name and the prefix as its value. The mark tells FindNode
    // that this lookup made the node.
    auto schema = std::make_unique<XMP_Node>(xmpTree, nsURI, prefix, kXMP_SchemaNode | kXMP_NewImplicitNode);
    xmpTree->children.push_back(schema.get());
    if (ptrPos)
        *ptrPos = {&xmpTree->children, schema.get()};
    return schema.release();
}

XMP_Node* FindChildNode(XMP_Node* parent, XMP_StringPtr childName, bool createNodes, XMP_NodePtrPos* ptrPos)
{
    // A node still marked as new has no form yet, so its first named child makes it a struct. A
    // settled node that is neither schema nor struct is refused, even when nothing is to be
    // created.
    if (!(parent->options & (kXMP_SchemaNode | kXMP_PropValueIsStruct))) {
        if (!(parent->options & kXMP_NewImplicitNode))
            XMP_Throw("Named children only allowed for schemas and structs", kXMPErr_BadXPath);
        if (parent->options & kXMP_PropValueIsArray)
            XMP_Throw("Named children not allowed for arrays", kXMPErr_BadXPath);
        if (!createNodes)
            XMP_Throw("Parent is new implicit node, but createNodes is false", kXMPErr_InternalFailure);
        parent->options |= kXMP_PropValueIsStruct;
    }
    // Measured once, so that each child's name is told apart by its length first.
    const std::string_view wanted(childName);
    for (XMP_Node* child : parent->children) {
        if (child->name == wanted) {
            if (ptrPos)
                *ptrPos = {&parent->children, child};
            return child;
        }
    }
    if (!createNodes)
        return nullptr;
    auto child = std::make_unique<XMP_Node>(parent, childName, "", kXMP_NewImplicitNode);
    parent->children.push_back(child.get());
    if (ptrPos)
        *ptrPos = {&parent->children, child.get()};
    return child.release();
}

XMP_Node* FindQualifierNode(XMP_Node* parent, XMP_StringPtr qualName, bool createNodes, XMP_NodePtrPos* ptrPos)
{
    for (XMP_Node* qual : parent->qualifiers) {
        if (qual->name == qualName) {
            if (ptrPos)
                *ptrPos = {&parent->qualifiers, qual};
            return qual;
        }
    }
    if (!createNodes)
        return nullptr;
    auto qual = std::make_unique<XMP_Node>(parent, qualName, "", kXMP_NewImplicitNode | kXMP_PropIsQualifier);
    parent->options |= kXMP_PropHasQualifiers;
    XMP_NodeOffspring& quals = parent->qualifiers;
    const bool isLang = qual->name == "xml:lang";
    const bool isType = qual->name == "rdf:type";
    if (isLang)
        parent->options |= kXMP_PropHasLang;
    else if (isType)
        parent->options |= kXMP_PropHasType;
    // Keeps xml:lang first and rdf:type right behind it, while others go to the end.
    // NormalizeLangArray and LookupLangItem read only qualifiers[0] and rely on this. A new
    // rdf:type takes place 1 if the node has a language and place 0 if not.
    if (quals.empty() || !(isLang || isType))
        quals.push_back(qual.get());
    else if (isLang || !(parent->options & kXMP_PropHasLang))
        quals.insert(quals.begin(), qual.get());
    else
        quals.insert(quals.begin() + 1, qual.get());
    if (ptrPos)
        *ptrPos = {&quals, qual.get()};
    return qual.release();
}

// Gives the zero-based index of the first struct that has a field with this name and value, or -1.
// An item that is not a struct throws if it is reached before a match.
XMP_Index LookupFieldSelector(const XMP_Node* arrayNode, XMP_StringPtr fieldName, XMP_StringPtr fieldValue)
{
    const XMP_Index count = static_cast<XMP_Index>(arrayNode->children.size());
    for (XMP_Index index = 0; index < count; ++index) {
        const XMP_Node* item = arrayNode->children[static_cast<size_t>(index)];
        if (!(item->options & kXMP_PropValueIsStruct))
            XMP_Throw("Field selector must be used on array of struct", kXMPErr_BadXPath);
        for (const XMP_Node* field : item->children) {
            if (field->name == fieldName && field->value == fieldValue)
                return index;
        }
    }
    return -1;
}

XMP_Index LookupLangItem(const XMP_Node* arrayNode, const XMP_VarString& lang)
{
    if (!(arrayNode->options & kXMP_PropValueIsArray))
        XMP_Throw("Language item must be used on array", kXMPErr_BadXPath);
    const XMP_Index count = static_cast<XMP_Index>(arrayNode->children.size());
    for (XMP_Index index = 0; index < count; ++index) {
        const XMP_Node* item = arrayNode->children[static_cast<size_t>(index)];
        // The comparison is exact, so lang must already have the form NormalizeLangValue gives, as
        // FollowXPathStep sees to: "EN-us" would miss an item in "en-US".
        if (!item->qualifiers.empty() && item->qualifiers[0]->name == "xml:lang" && item->qualifiers[0]->value == lang)
            return index;
    }
    return -1;
}

namespace {

XMP_Index ReadIndexStep(const XMP_VarString& step)
{
    // The text is "[digits]"; parsed here, at lookup, so an index too large fails only when used.
    long long value = 0;
    for (size_t i = 1; i + 1 < step.size(); ++i) {
        // The limit is tested after each digit, so value is at most 0x7FFFFFFF before it is
        // multiplied and cannot overflow 64 bits, however many digits follow. "[2147483648]"
        // throws.
        value = value * 10 + (step[i] - '0');
        if (value > 0x7FFFFFFF)
            XMP_Throw("Array index overflow", kXMPErr_BadXPath);
    }
    if (value < 1)
        XMP_Throw("Array index must be larger than zero", kXMPErr_BadXPath);
    return static_cast<XMP_Index>(value);
}

} // namespace

// Takes one step down from parentNode. Null means that nothing matched, and ptrPos is then left
// alone. With createNodes it can add an absent field or qualifier, one array item just past the
// end, or the default-language item of an alias; last(), field selectors and other qualifier
// selectors create nothing.
XMP_Node* FollowXPathStep(XMP_Node* parentNode, const XMP_ExpandedXPath& fullPath, size_t stepNum, bool createNodes,
                          XMP_NodePtrPos* ptrPos, bool aliasedArrayItem)
{
    const XPathStepInfo& nextStep = fullPath[stepNum];
    const XMP_OptionBits stepKind = GetStepKind(nextStep.options);
    XMP_Node* nextNode = nullptr;
    XMP_NodePtrPos where;

    if (stepKind == kXMP_StructFieldStep) {
        nextNode = FindChildNode(parentNode, nextStep.step.c_str(), createNodes, &where);
    } else if (stepKind == kXMP_QualifierStep) {
        nextNode = FindQualifierNode(parentNode, nextStep.step.c_str() + 1, createNodes, &where);
    } else {
        if (!(parentNode->options & kXMP_PropValueIsArray))
            XMP_Throw("Indexing applied to non-array", kXMPErr_BadXPath);
        XMP_NodeOffspring& items = parentNode->children;
        XMP_Index index = -1;
        if (stepKind == kXMP_ArrayIndexStep) {
            index = ReadIndexStep(nextStep.step) - 1;
            // Only the next free place can be created: with three items, "[4]" appends one and
            // "[5]" finds nothing.
            if (index == static_cast<XMP_Index>(items.size()) && createNodes) {
                items.push_back(new XMP_Node(parentNode, "[]", kXMP_NewImplicitNode));
            }
            if (index >= static_cast<XMP_Index>(items.size()))
                index = -1;
        } else if (stepKind == kXMP_ArrayLastStep) {
            // An empty array gives -1, so last() finds nothing there even with createNodes.
            index = static_cast<XMP_Index>(items.size()) - 1;
        } else if (stepKind == kXMP_QualSelectorStep) {
            XMP_VarString qualName, qualValue;
            SplitNameAndValue(nextStep.step, &qualName, &qualValue);
            if (qualName == "xml:lang") {
                NormalizeLangValue(&qualValue);
                index = LookupLangItem(parentNode, qualValue);
            } else {
                for (size_t i = 0; i < items.size() && index < 0; ++i) {
                    for (const XMP_Node* qual : items[i]->qualifiers) {
                        if (qual->name == qualName && qual->value == qualValue) {
                            index = static_cast<XMP_Index>(i);
                            break;
                        }
                    }
                }
            }
            if (index < 0 && createNodes && aliasedArrayItem) {
                // The qualifier goes straight into the list without FindQualifierNode, so the item
                // must be given the matching option bits here. It is inserted in front because the
                // default language leads an alt-text array.
                auto item = std::make_unique<XMP_Node>(
                    parentNode, "[]", kXMP_NewImplicitNode | kXMP_PropHasQualifiers | kXMP_PropHasLang);
                auto lang = std::make_unique<XMP_Node>(item.get(), "xml:lang", "x-default", kXMP_PropIsQualifier);
                item->qualifiers.push_back(lang.release());
                items.insert(items.begin(), item.release());
                index = 0;
            }
        } else if (stepKind == kXMP_FieldSelectorStep) {
            XMP_VarString fieldName, fieldValue;
            SplitNameAndValue(nextStep.step, &fieldName, &fieldValue);
            index = LookupFieldSelector(parentNode, fieldName.c_str(), fieldValue.c_str());
        } else {
            XMP_Throw("Unknown array indexing step in FollowXPathStep", kXMPErr_InternalFailure);
        }
        if (index >= 0) {
            nextNode = items[static_cast<size_t>(index)];
            where = {&items, nextNode};
        }
    }

    if (nextNode) {
        // A new node takes its array form from the step. An alias's root step carries one, so the
        // array is typed before the alias's item step indexes it; without this the next call would
        // refuse it as a non-array.
        if (nextNode->options & kXMP_NewImplicitNode)
            nextNode->options |= (nextStep.options & kXMP_PropArrayFormMask);
        if (ptrPos)
            *ptrPos = where;
    }
    return nextNode;
}

// Returns the node at the end of the path, or null if a step finds nothing. ptrPos is written only
// on success. After a null result or an exception, nodes made on the way are gone again.
XMP_Node* FindNode(XMP_Node* xmpTree, const XMP_ExpandedXPath& expandedXPath, bool createNodes,
                   XMP_OptionBits leafOptions, XMP_NodePtrPos* ptrPos)
{
    if (expandedXPath.empty())
        XMP_Throw("Empty XPath", kXMPErr_BadXPath);

    XMP_Node* currNode = nullptr;
    XMP_NodePtrPos currPos;
    XMP_NodePtrPos newSubPos; // the root of what this lookup created
    const size_t stepLim = expandedXPath.size();

    // Confirms a node made by the step just taken; `next` is the step that will follow it, if any.
    auto confirm = [&](const XPathStepInfo* next) {
        if (!(currNode->options & kXMP_NewImplicitNode))
            return;
        currNode->options &= ~kXMP_NewImplicitNode;
        // Clearing the mark takes away what lets FindChildNode accept named children, so the
        // struct bit must be set here if a field follows. No array is assumed: indexing a plain
        // node just created throws, and the catch below removes it.
        if (next && GetStepKind(next->options) == kXMP_StructFieldStep &&
            !(currNode->options & (kXMP_PropCompositeMask | kXMP_SchemaNode)))
            currNode->options |= kXMP_PropValueIsStruct;
        // Only the first new node is remembered. Later ones hang below it, so deleting it removes
        // them all.
        if (!newSubPos.IsSet())
            newSubPos = currPos;
    };
    auto callerStep = [&](size_t index) -> const XPathStepInfo* {
        return index < stepLim ? &expandedXPath[index] : nullptr;
    };

    bool reachedEnd = false;
    try {
        size_t stepNum = kRootPropStep;
        if (stepLim > kRootPropStep && (expandedXPath[kRootPropStep].options & kXMP_StepIsAlias)) {
            auto alias = sRegisteredAliasMap->find(expandedXPath[kRootPropStep].step);
            XMP_Enforce(alias != sRegisteredAliasMap->end());
            const XMP_ExpandedXPath& actual = alias->second;
            // An array form on the alias's root step means that the alias stands for one item of
            // that array, and its path then has an item step as well.
            const bool toItem = (actual[kRootPropStep].options & kXMP_PropArrayFormMask) != 0;

            currNode = FindSchemaNode(xmpTree, actual[kSchemaStep].step.c_str(), createNodes, &currPos);
            if (!currNode)
                goto walked;
            confirm(&actual[kRootPropStep]);
            currNode = FollowXPathStep(currNode, actual, kRootPropStep, createNodes, &currPos);
            if (!currNode)
                goto walked;
            // The step that follows comes from the alias while it still has an item step, and from
            // the caller's path after that.
            confirm(toItem ? &actual[kAliasIndexStep] : callerStep(kAliasIndexStep));
            if (toItem) {
                currNode = FollowXPathStep(currNode, actual, kAliasIndexStep, createNodes, &currPos, true);
                if (!currNode)
                    goto walked;
                confirm(callerStep(kAliasIndexStep));
            }
            // The alias has taken the place of the caller's schema and root steps, so the walk
            // goes on with the caller's step after the root.
            stepNum = kAliasIndexStep;
        } else {
            currNode = FindSchemaNode(xmpTree, expandedXPath[kSchemaStep].step.c_str(), createNodes, &currPos);
            if (!currNode)
                goto walked;
            confirm(callerStep(kRootPropStep));
        }

        // Does not run for a path that is only a schema; the schema node is then the result.
        for (; stepNum < stepLim; ++stepNum) {
            currNode = FollowXPathStep(currNode, expandedXPath, stepNum, createNodes, &currPos);
            if (!currNode)
                goto walked;
            confirm(callerStep(stepNum + 1));
        }
        reachedEnd = true;
    walked:;
    } catch (...) {
        // Errors from any step pass through here, so a path refused halfway leaves no half-built
        // branch behind.
        if (newSubPos.IsSet())
            DeleteSubtree(newSubPos);
        throw;
    }

    if (!reachedEnd) {
        if (newSubPos.IsSet())
            DeleteSubtree(newSubPos);
        return nullptr;
    }
    // A node created on the way means that the leaf below it was created too, so leafOptions does
    // not alter a leaf that existed before.
    if (newSubPos.IsSet())
        currNode->options |= leafOptions;
    if (ptrPos)
        *ptrPos = currPos;
    return currNode;
}
