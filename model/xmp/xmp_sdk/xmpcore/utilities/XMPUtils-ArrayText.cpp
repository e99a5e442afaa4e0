// Joins array items into one text and splits such a text back into items, with the separators and
// quotation marks of several scripts.

#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPMeta.h"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMPUtils.h"

#include <cstring>
#include <memory>

// Decodes the character at `offset` and sorts it into a kind that the joining and splitting code
// acts on. The offset must lie inside the text. charSize comes back as at least 1, so a loop that
// steps by it makes progress even over malformed bytes.
void ClassifyCharacter(XMP_StringPtr fullString, size_t fullLength, size_t offset, UniCharKind* charKind,
                       size_t* charSize, UniCodePoint* uniChar)
{
    // Plain char may be signed, and a byte such as 0xE3 would then be negative and fail the
    // comparison with 0x80.
    const XMP_Uns8 first = static_cast<XMP_Uns8>(fullString[offset]);
    *charSize = 1;
    *uniChar = first;
    if (first >= 0x80) {
        // The leading one bits of the first byte give the sequence length: 0xE3 is 11100011, so
        // the length is 3.
        size_t length = 0;
        for (XMP_Uns8 bits = first; bits & 0x80; bits = static_cast<XMP_Uns8>(bits << 1))
            ++length;
        // A lone continuation byte, or a start whose tail runs past the text, counts as one normal byte.
        if (length < 2 || offset + length > fullLength) {
            *charKind = UCK_normal;
            // uniChar still holds the raw byte here, and the caller moves on by one byte.
            return;
        }
        // The mask drops the length bits of the first byte. For E3 80 81 it is 0x0F, leaving 3;
        // the two tail bytes then give 0xC0 and 0x3001, the ideographic comma.
        UniCodePoint cp = first & (0x7Fu >> length);
        for (size_t i = 1; i < length; ++i)
            cp = (cp << 6) | (static_cast<XMP_Uns8>(fullString[offset + i]) & 0x3F);
        *charSize = length;
        *uniChar = cp;
    }
    // Tab and line feed fall under control characters and not under spaces, so an item holding one
    // gets quoted.
    const UniCodePoint cp = *uniChar;
    if (cp == 0x20 || (cp >= 0x2000 && cp <= 0x200B) || cp == 0x3000 || cp == 0x303F)
        *charKind = UCK_space;
    else if (cp == 0x2C || cp == 0x55D || cp == 0x60C || cp == 0x3001 || cp == 0xFE50 || cp == 0xFE51 || cp == 0xFF0C ||
             cp == 0xFF64)
        *charKind = UCK_comma;
    else if (cp == 0x3B || cp == 0x37E || cp == 0x61B || cp == 0xFE54 || cp == 0xFF1B)
        *charKind = UCK_semicolon;
    else if (cp == 0x22 || cp == 0xAB || cp == 0xBB || cp == 0x2015 || (cp >= 0x2018 && cp <= 0x201F) || cp == 0x2039 ||
             cp == 0x203A || (cp >= 0x3008 && cp <= 0x300F) || (cp >= 0x301D && cp <= 0x301F))
        *charKind = UCK_quote;
    else if (cp <= 0x1F || cp == 0x2028 || cp == 0x2029)
        *charKind = UCK_control;
    else
        *charKind = UCK_normal;
}

// Gives the partner of an opening quote, or 0 when the character has none here. The 0 cannot match
// a character classified as a quote, so CatenateArrayItems refuses a pair that opens with such a
// character.
UniCodePoint GetClosingQuote(UniCodePoint openQuote)
{
    switch (openQuote) {
    case 0x0022:
        return 0x0022;
    case 0x2015:
        return 0x2015;
    case 0x00AB:
        return 0x00BB;
    // Angle quotation marks are listed in both directions because some languages open with the
    // right-pointing one.
    case 0x00BB:
        return 0x00AB;
    case 0x2018:
        return 0x2019;
    case 0x201A:
        return 0x201B;
    case 0x201C:
        return 0x201D;
    case 0x201E:
        return 0x201F;
    case 0x2039:
        return 0x203A;
    case 0x203A:
        return 0x2039;
    case 0x3008:
        return 0x3009;
    case 0x300A:
        return 0x300B;
    case 0x300C:
        return 0x300D;
    case 0x300E:
        return 0x300F;
    // 0x301E is accepted as a second closing form for this opener, which IsClosingQuote handles.
    case 0x301D:
        return 0x301F;
    default:
        return 0;
    }
}

// Replaces the content of utf8Str with the encoded character, the reverse of the decoding in
// ClassifyCharacter. The six low bits go to the last byte: 0xAB becomes C2 AB, and 0x3001 becomes
// E3 80 81.
void CodePointToUTF8(UniCodePoint uniChar, XMP_VarString* utf8Str)
{
    utf8Str->clear();
    if (uniChar < 0x80) {
        utf8Str->push_back(static_cast<char>(uniChar));
    } else if (uniChar < 0x800) {
        utf8Str->push_back(static_cast<char>(0xC0 | (uniChar >> 6)));
        utf8Str->push_back(static_cast<char>(0x80 | (uniChar & 0x3F)));
    } else if (uniChar < 0x10000) {
        utf8Str->push_back(static_cast<char>(0xE0 | (uniChar >> 12)));
        utf8Str->push_back(static_cast<char>(0x80 | ((uniChar >> 6) & 0x3F)));
        utf8Str->push_back(static_cast<char>(0x80 | (uniChar & 0x3F)));
    } else {
        utf8Str->push_back(static_cast<char>(0xF0 | ((uniChar >> 18) & 0x07)));
        utf8Str->push_back(static_cast<char>(0x80 | ((uniChar >> 12) & 0x3F)));
        utf8Str->push_back(static_cast<char>(0x80 | ((uniChar >> 6) & 0x3F)));
        utf8Str->push_back(static_cast<char>(0x80 | (uniChar & 0x3F)));
    }
}

namespace {

bool IsClosingQuote(UniCodePoint uniChar, UniCodePoint openQuote, UniCodePoint closeQuote)
{
    return uniChar == closeQuote || (openQuote == 0x301D && (uniChar == 0x301E || uniChar == 0x301F));
}

bool IsSurroundingQuote(UniCodePoint uniChar, UniCodePoint openQuote, UniCodePoint closeQuote)
{
    return uniChar == openQuote || IsClosingQuote(uniChar, openQuote, closeQuote);
}

} // namespace

// Puts the item in quotes when the splitter would otherwise cut or misread it, and leaves it alone
// if not. With plain double quotes, a; "b" becomes "a; ""b""", which ReadQuotedItem turns back
// into the first form.
void ApplyQuotes(XMP_VarString* item, UniCodePoint openQuote, UniCodePoint closeQuote, bool allowCommas)
{
    // Points into the item's own buffer, so the item must stay unchanged until the swap at the
    // end.
    const XMP_StringPtr text = item->c_str();
    const size_t length = item->size();
    if (length == 0)
        return;
    UniCharKind kind;
    size_t size;
    UniCodePoint cp;
    ClassifyCharacter(text, length, 0, &kind, &size, &cp);

    bool prevSpace = false;
    // A leading quote would make the splitter read a quoted item. A quote further in does no harm
    // by itself, so 5" disk stays unquoted.
    bool needsQuotes = kind == UCK_quote;
    for (size_t at = 0; !needsQuotes && at < length; at += size) {
        ClassifyCharacter(text, length, at, &kind, &size, &cp);
        if (kind == UCK_space) {
            // ReadUnquotedItem ends an item at a space that is followed by another space, so a
            // double space needs quoting.
            if (prevSpace)
                needsQuotes = true;
            prevSpace = true;
            continue;
        }
        prevSpace = false;
        // These characters end an unquoted item. A comma does so unless commas are allowed, so
        // both directions must be given the same comma option.
        if (kind == UCK_semicolon || kind == UCK_control || (kind == UCK_comma && !allowCommas))
            needsQuotes = true;
    }
    if (!needsQuotes)
        return;

    XMP_VarString openText, closeText;
    CodePointToUTF8(openQuote, &openText);
    CodePointToUTF8(closeQuote, &closeText);
    XMP_VarString quoted = openText;
    for (size_t at = 0; at < length; at += size) {
        ClassifyCharacter(text, length, at, &kind, &size, &cp);
        quoted.append(text + at, size);
        // The quotes that could end the item, and the opening one, are doubled. Quotes of another
        // style pass through once.
        if (kind == UCK_quote && IsSurroundingQuote(cp, openQuote, closeQuote))
            quoted.append(text + at, size);
    }
    quoted += closeText;
    item->swap(quoted);
}

// Checks the separator and the quotes before touching the output, then joins the item values in
// array order. A missing array yields an empty text. If the node is not a suitable array or an
// item is not simple, it throws and catedStr is left empty.
void XMPUtils::CatenateArrayItems(const XMPMeta& xmpObj, XMP_StringPtr schemaNS, XMP_StringPtr arrayName,
                                  XMP_StringPtr separator, XMP_StringPtr quotes, XMP_OptionBits options,
                                  XMP_VarString* catedStr)
{
    const bool allowCommas = (options & kXMP_SeparateAllowCommas) != 0;
    UniCharKind kind;
    size_t size;
    UniCodePoint cp;

    // The separator needs exactly one semicolon, of whichever script, with spaces around it as
    // wished. The semicolon is what the splitter later cuts at.
    const size_t sepLength = std::strlen(separator);
    bool haveSemicolon = false;
    for (size_t at = 0; at < sepLength; at += size) {
        ClassifyCharacter(separator, sepLength, at, &kind, &size, &cp);
        if (kind == UCK_semicolon) {
            if (haveSemicolon)
                XMP_Throw("Separator can have only one semicolon", kXMPErr_BadParam);
            haveSemicolon = true;
        } else if (kind != UCK_space) {
            XMP_Throw("Separator can have only spaces and one semicolon", kXMPErr_BadParam);
        }
    }
    if (!haveSemicolon)
        XMP_Throw("Separator must have one semicolon", kXMPErr_BadParam);

    const size_t quoteLength = std::strlen(quotes);
    if (quoteLength == 0)
        XMP_Throw("Invalid quoting character", kXMPErr_BadParam);
    ClassifyCharacter(quotes, quoteLength, 0, &kind, &size, &cp);
    if (kind != UCK_quote)
        XMP_Throw("Invalid quoting character", kXMPErr_BadParam);
    const UniCodePoint openQuote = cp;
    // One quote character may serve for both ends. This works for 0x22, which closes itself, but
    // 0x201C given alone is refused below because its partner is 0x201D.
    UniCodePoint closeQuote = openQuote;
    if (size < quoteLength) {
        // The byte length of the first quote is where the second starts; the next call overwrites
        // `size`.
        const size_t second = size;
        ClassifyCharacter(quotes, quoteLength, second, &kind, &size, &cp);
        if (kind != UCK_quote)
            XMP_Throw("Invalid quoting character", kXMPErr_BadParam);
        if (second + size != quoteLength)
            XMP_Throw("Quoting string too long", kXMPErr_BadParam);
        closeQuote = cp;
    }
    if (!IsClosingQuote(closeQuote, openQuote, GetClosingQuote(openQuote)))
        XMP_Throw("Mismatched quote pair", kXMPErr_BadParam);

    catedStr->clear();
    XMP_ExpandedXPath arrayPath;
    ExpandXPath(schemaNS, arrayName, &arrayPath);
    const XMP_Node* arrayNode = FindNode(const_cast<XMP_Node*>(&xmpObj.tree), arrayPath, false);
    if (!arrayNode)
        return;
    // Comparing both bits at once demands that the array bit is set and the alternate bit is not.
    if ((arrayNode->options & (kXMP_PropValueIsArray | kXMP_PropArrayIsAlternate)) != kXMP_PropValueIsArray)
        XMP_Throw("Named property must be non-alternate array", kXMPErr_BadParam);

    XMP_VarString result;
    XMP_VarString item;
    for (size_t i = 0; i < arrayNode->children.size(); ++i) {
        const XMP_Node* itemNode = arrayNode->children[i];
        if (itemNode->options & kXMP_PropCompositeMask)
            XMP_Throw("Array items must be simple", kXMPErr_BadParam);
        item = itemNode->value;
        ApplyQuotes(&item, openQuote, closeQuote, allowCommas);
        if (i > 0)
            result += separator;
        result += item;
    }
    // The text is built aside and handed over at the end, so an item that throws midway leaves no
    // partial result.
    catedStr->swap(result);
}

namespace {

// The array the items go into: an existing one must be an unordered or ordered array of the form asked for, a
// missing one is made.
XMP_Node* ArrayToSeparateInto(XMPMeta* xmpObj, const XMP_ExpandedXPath& arrayPath, XMP_OptionBits options)
{
    XMP_Node* arrayNode = FindNode(&xmpObj->tree, arrayPath, false);
    if (arrayNode) {
        // A node that is not an array has no form bits and is refused along with alternate arrays.
        const XMP_OptionBits arrayForm = arrayNode->options & kXMP_PropArrayFormMask;
        if (arrayForm == 0 || (arrayForm & kXMP_PropArrayIsAlternate))
            XMP_Throw("Named property must be non-alternate array", kXMPErr_BadXPath);
        // Options of 0 mean the caller accepts whatever form the existing array has.
        if (options != 0 && options != arrayForm)
            XMP_Throw("Mismatch of specified and existing array form", kXMPErr_BadXPath);
        return arrayNode;
    }
    arrayNode = FindNode(&xmpObj->tree, arrayPath, true, options | kXMP_PropValueIsArray);
    if (!arrayNode)
        XMP_Throw("Failed to create named array", kXMPErr_BadXPath);
    return arrayNode;
}

// A quoted item from just past its opening quote: a doubled quote stands for one, the closing quote ends it.
// Returns the offset past the item.
size_t ReadQuotedItem(XMP_StringPtr catedStr, size_t length, size_t at, UniCodePoint openQuote, XMP_VarString* item)
{
    // The closing quote follows from the opening one found in the text, so one text may mix items
    // quoted in different styles.
    const UniCodePoint closeQuote = GetClosingQuote(openQuote);
    UniCharKind kind = UCK_normal;
    size_t size = 0;
    UniCodePoint cp = 0;
    while (at < length) {
        ClassifyCharacter(catedStr, length, at, &kind, &size, &cp);
        if (kind != UCK_quote || !IsSurroundingQuote(cp, openQuote, closeQuote)) {
            item->append(catedStr + at, size);
            at += size;
            continue;
        }
        // The end of the text is treated like a separator, so a quote in last place has no twin
        // and closes the item.
        UniCharKind nextKind = UCK_semicolon;
        size_t nextSize = 0;
        UniCodePoint nextChar = ';';
        if (at + size < length)
            ClassifyCharacter(catedStr, length, at + size, &nextKind, &nextSize, &nextChar);
        // Two equal quotes add one to the item and both are stepped over. In "a; ""b""" the last
        // three quotes read as one doubled quote and then the closing one.
        if (cp == nextChar) {
            item->append(catedStr + at, size);
            at += size + nextSize;
        } else if (IsClosingQuote(cp, openQuote, closeQuote)) {
            at += size;
            break;
        } else {
            // A single opening quote that differs from the closing one is ordinary text inside the
            // item.
            item->append(catedStr + at, size);
            at += size;
        }
    }
    return at;
}

// An unquoted item: it runs to a separator, a space inside it only where the item goes on after it. Returns the
// offset past the item.
size_t ReadUnquotedItem(XMP_StringPtr catedStr, size_t length, size_t at, bool allowCommas, XMP_VarString* item)
{
    UniCharKind kind = UCK_normal;
    size_t size = 0;
    UniCodePoint cp = 0;
    const size_t start = at;
    for (; at < length; at += size) {
        ClassifyCharacter(catedStr, length, at, &kind, &size, &cp);
        if (kind == UCK_normal || kind == UCK_quote || (kind == UCK_comma && allowCommas))
            continue;
        // A space at the very end of the text is left out of the item.
        if (kind != UCK_space || at + size >= length)
            break;
        UniCharKind nextKind;
        size_t nextSize;
        UniCodePoint nextChar;
        ClassifyCharacter(catedStr, length, at + size, &nextKind, &nextSize, &nextChar);
        // A space is kept when text follows it, so "red wine ; white" gives "red wine": the space
        // before the semicolon ends the item. The caller's skipping loop then passes the rest of
        // the separator.
        if (!(nextKind == UCK_normal || nextKind == UCK_quote || (nextKind == UCK_comma && allowCommas)))
            break;
    }
    item->assign(catedStr + start, at - start);
    return at;
}

// The item joins the array: an old item of the same value is taken back, else a new one is made.
void AppendSeparatedItem(XMP_Node* arrayNode, XMP_NodeOffspring& oldItems, const XMP_VarString& item)
{
    XMP_Node* itemNode = nullptr;
    for (auto old = oldItems.begin(); old != oldItems.end(); ++old) {
        if ((*old)->value == item) {
            itemNode = *old;
            // Taking the node off the old list keeps it from being deleted later and from being
            // used twice. With one old item "a", the text "a; a" reuses it once and makes one new
            // node. The reused node keeps its qualifiers.
            oldItems.erase(old);
            break;
        }
    }
    std::unique_ptr<XMP_Node> fresh;
    if (!itemNode) {
        fresh = std::make_unique<XMP_Node>(arrayNode, "[]", item, 0);
        itemNode = fresh.get();
    }
    try {
        arrayNode->children.push_back(itemNode);
    } catch (...) {
        // A reused node has no owner at this point, so it goes back to the old list for deletion.
        // A new one is still held by `fresh`.
        if (!fresh)
            oldItems.push_back(itemNode);
        throw;
    }
    // The array owns the node now. For a reused item `fresh` is empty and this does nothing.
    fresh.release();
}

} // namespace

// Replaces the content of an array with the items found in the text. Without the comma option "a;
// b, c" gives three items; with it the items are "a" and "b, c". Errors in the options, the path
// or the array form are thrown before the old items are moved. A text without items leaves an
// empty array.
void XMPUtils::SeparateArrayItems(XMPMeta* xmpObj, XMP_StringPtr schemaNS, XMP_StringPtr arrayName,
                                  XMP_OptionBits options, XMP_StringPtr catedStr)
{
    const bool allowCommas = (options & kXMP_SeparateAllowCommas) != 0;
    // The comma bit is not an array form, so it is stripped before the check below, which would
    // refuse it.
    options = VerifySetOptions(options & ~kXMP_SeparateAllowCommas, nullptr);
    if (options & ~kXMP_PropArrayFormMask)
        XMP_Throw("Options can only provide array form", kXMPErr_BadOptions);

    XMP_ExpandedXPath arrayPath;
    ExpandXPath(schemaNS, arrayName, &arrayPath);
    XMP_Node* arrayNode = ArrayToSeparateInto(xmpObj, arrayPath, options);

    XMP_NodeOffspring oldItems;
    oldItems.swap(arrayNode->children);
    // Whatever happens below, the items not taken back go with this holder.
    struct OldItems {
        // A reference and not a copy, so the destructor sees the list as it stands after items
        // have been taken back.
        XMP_NodeOffspring& items;
        ~OldItems()
        {
            for (XMP_Node* node : items)
                delete node;
        }
    } holder{oldItems};

    const size_t length = std::strlen(catedStr);
    UniCharKind kind = UCK_normal;
    size_t size = 0;
    UniCodePoint cp = 0;
    XMP_VarString item;
    size_t at = 0;
    while (at < length) {
        // Skips spaces, separators and control characters in front of an item. A comma here is
        // skipped even when commas are allowed, since they count as text only inside an item.
        for (; at < length; at += size) {
            ClassifyCharacter(catedStr, length, at, &kind, &size, &cp);
            if (kind == UCK_normal || kind == UCK_quote)
                break;
        }
        if (at >= length)
            break;

        // ReadQuotedItem appends, so the previous item must be gone first.
        item.clear();
        if (kind == UCK_quote)
            at = ReadQuotedItem(catedStr, length, at + size, cp, &item);
        else
            at = ReadUnquotedItem(catedStr, length, at, allowCommas, &item);
        AppendSeparatedItem(arrayNode, oldItems, item);
    }
}
