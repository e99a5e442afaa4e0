// XMP for JPEG files: one standard packet of at most 65000 bytes, and the properties that do not fit
// moved into an extended packet named by its MD5 digest.

#include "model/xmp/xmp_sdk/xmpcore/utilities/MD5.h"
#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPMeta.h"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMPUtils.h"

#include <algorithm>

namespace {

constexpr size_t kStdXMPLimit = 65000;
constexpr size_t kTrailerLen = 19; // <?xpacket end="w"?>
constexpr size_t kMaxPadding = 2047;
constexpr XMP_OptionBits kStdOptions = kXMP_UseCompactFormat | kXMP_OmitAllFormatting;
constexpr XMP_OptionBits kExtOptions = kStdOptions | kXMP_OmitPacketWrapper;
// Its 32 characters match the length of 16 digest bytes written in hex, so a size measured with
// the placeholder still holds once the real digest replaces it.
const char kDigestPlaceholder[] = "123456789-123456789-123456789-12";

// The size checks and the final packet share this one call, so what is measured is the form that
// is emitted.
void SerializeStd(XMPMeta& meta, XMP_VarString* out)
{
    meta.SerializeToBuffer(out, kStdOptions, 1, "", "", 0);
}

// Relinks a top-level property's node instead of copying it, so ownership passes from the stdXMP
// tree to the extXMP tree. Returns false, with nothing moved, when the schema or the property is
// absent.
bool MoveOneProperty(XMPMeta& stdXMP, XMPMeta& extXMP, XMP_StringPtr schemaURI, XMP_StringPtr propName)
{
    XMP_NodePtrPos schemaPos;
    XMP_Node* stdSchema = FindSchemaNode(&stdXMP.tree, schemaURI, false, &schemaPos);
    if (!stdSchema)
        return false;
    XMP_NodePtrPos propPos;
    XMP_Node* propNode = FindChildNode(stdSchema, propName, false, &propPos);
    if (!propNode)
        return false;

    XMP_Node* extSchema = FindSchemaNode(&extXMP.tree, schemaURI, true);
    extSchema->options &= ~kXMP_NewImplicitNode;
    extSchema->children.push_back(propNode);
    // Erasing drops the pointer from the list without freeing the node, which extSchema now holds.
    stdSchema->children.erase(propPos.Iter());
    propNode->parent = extSchema;
    // A schema left empty is deleted here, so a pointer to it must not be kept across a call.
    if (stdSchema->children.empty())
        DeleteSubtree(schemaPos);
    return true;
}

// Holds copies of the names, not node pointers, because moving properties can delete the schema
// node they came from.
struct SizedProperty {
    size_t size;
    XMP_VarString schemaURI;
    XMP_VarString propName;
};

} // namespace

// Approximates the serialised length of a subtree by recursion; it serves to rank properties and
// to guess savings, while the real limit is checked on serialised text. A simple property with a
// 9-character name and a 10-character value counts 9 + 3 + 10 = 22, the 3 being the equals sign
// and two quotes.
size_t EstimateSizeForJPEG(const XMP_Node* xmpNode)
{
    const bool parentIsArray = xmpNode->parent && (xmpNode->parent->options & kXMP_PropValueIsArray);
    const size_t nameSize = xmpNode->name.size();
    size_t estimate = 0;
    if (!(xmpNode->options & kXMP_PropCompositeMask)) {
        estimate = xmpNode->value.size();
        if (!parentIsArray)
            estimate += nameSize + 3;
    } else if (xmpNode->options & kXMP_PropValueIsArray) {
        estimate = 2 * nameSize + (parentIsArray ? 19 : 24);
        // The 17 is the length of the rdf:li start and end tags. A 10-character array name with
        // items "cat" and "horse" gives 20 + 24 + 17 + 3 + 17 + 5 = 86.
        for (const XMP_Node* item : xmpNode->children)
            estimate += 17 + EstimateSizeForJPEG(item);
    } else {
        estimate = 2 * nameSize + (parentIsArray ? 25 : 30);
        for (const XMP_Node* field : xmpNode->children)
            estimate += EstimateSizeForJPEG(field);
    }
    return estimate;
}

void XMPUtils::PackageForJPEG(const XMPMeta& origXMP, XMP_VarString* stdStr, XMP_VarString* extStr,
                              XMP_VarString* digestStr)
{
    stdStr->clear();
    extStr->clear();
    digestStr->clear();

    // The source is only read: the serialiser may reorder alt-text items, so it writes a copy.
    XMPMeta stdXMP, extXMP;
    origXMP.Clone(&stdXMP, 0);
    XMP_VarString tempStr;
    SerializeStd(stdXMP, &tempStr);

    if (tempStr.size() > kStdXMPLimit && stdXMP.DoesPropertyExist(kXMP_NS_XMP, "Thumbnails")) {
        stdXMP.DeleteProperty(kXMP_NS_XMP, "Thumbnails");
        SerializeStd(stdXMP, &tempStr);
    }

    if (tempStr.size() > kStdXMPLimit) {
        // Set before anything is moved, so later serialisations already include the room the
        // digest needs.
        stdXMP.SetProperty(kXMP_NS_XMP_Note, "HasExtendedXMP", kDigestPlaceholder, 0);
        XMP_NodePtrPos crsPos;
        if (XMP_Node* crsSchema = FindSchemaNode(&stdXMP.tree, kXMP_NS_CameraRaw, false, &crsPos)) {
            stdXMP.tree.children.erase(crsPos.Iter());
            crsSchema->parent = &extXMP.tree;
            extXMP.tree.children.push_back(crsSchema);
            SerializeStd(stdXMP, &tempStr);
        }
    }

    if (tempStr.size() > kStdXMPLimit && MoveOneProperty(stdXMP, extXMP, kXMP_NS_Tamsor, "tamsor:History"))
        SerializeStd(stdXMP, &tempStr);

    if (tempStr.size() > kStdXMPLimit) {
        std::vector<SizedProperty> props;
        for (const XMP_Node* schema : stdXMP.tree.children) {
            for (const XMP_Node* prop : schema->children) {
                // The digest property has to stay in the standard packet, since it names the
                // extended one.
                if (schema->name == kXMP_NS_XMP_Note && prop->name == "xmpNote:HasExtendedXMP")
                    continue;
                props.push_back({EstimateSizeForJPEG(prop), schema->name, prop->name});
            }
        }
        // Largest first; among equals the one that comes first in the tree.
        std::stable_sort(props.begin(), props.end(),
                         [](const SizedProperty& a, const SizedProperty& b) { return a.size > b.size; });
        size_t next = 0;
        while (tempStr.size() > kStdXMPLimit && next < props.size()) {
            size_t running = tempStr.size();
            // Moves properties on estimates alone to save serialising after each move; the outer
            // loop then measures the true size and resumes if it is still too big. From 70000
            // bytes, estimates of 4000 and 3000 give 66000, then 63000, and the inner loop stops.
            while (running > kStdXMPLimit && next < props.size()) {
                const SizedProperty& prop = props[next++];
                MoveOneProperty(stdXMP, extXMP, prop.schemaURI.c_str(), prop.propName.c_str());
                // The min keeps the unsigned subtraction from wrapping when an estimate exceeds
                // what is left.
                running -= std::min(running, prop.size);
            }
            SerializeStd(stdXMP, &tempStr);
        }
    }

    if (tempStr.size() > kStdXMPLimit)
        XMP_Throw("Can't reduce XMP enough for JPEG file", kXMPErr_TooLargeForJPEG);

    XMP_VarString extPacket, digest;
    if (!extXMP.tree.children.empty()) {
        extXMP.SerializeToBuffer(&extPacket, kExtOptions, 0, "", "", 0);
        MD5_CTX context;
        MD5Init(&context);
        // The digest covers exactly the bytes returned in extStr, so it must be taken after the
        // last change to extXMP.
        MD5Update(&context, reinterpret_cast<const unsigned char*>(extPacket.data()),
                  static_cast<unsigned int>(extPacket.size()));
        unsigned char md5[16];
        MD5Final(md5, &context);
        static const char kHex[] = "0123456789ABCDEF";
        for (unsigned char byte : md5) {
            digest.push_back(kHex[byte >> 4]);
            digest.push_back(kHex[byte & 0x0F]);
        }
        stdXMP.SetProperty(kXMP_NS_XMP_Note, "HasExtendedXMP", digest.c_str(), 0);
        SerializeStd(stdXMP, &tempStr);
    }

    // A 64000-byte packet gets 1000 spaces, and a 10000-byte one gets the full 2047. The spaces go
    // in front of the trailer, so the packet still ends with it.
    const size_t padding = std::min(kMaxPadding, kStdXMPLimit - std::min(kStdXMPLimit, tempStr.size()));
    XMP_VarString packet;
    packet.reserve(tempStr.size() + padding);
    packet.append(tempStr, 0, tempStr.size() - std::min(kTrailerLen, tempStr.size()));
    packet.append(padding, ' ');
    packet.append(tempStr, tempStr.size() - std::min(kTrailerLen, tempStr.size()), XMP_VarString::npos);

    stdStr->swap(packet);
    extStr->swap(extPacket);
    digestStr->swap(digest);
}

void XMPUtils::MergeFromJPEG(XMPMeta* fullXMP, const XMPMeta& extendedXMP)
{
    ApplyTemplate(fullXMP, extendedXMP,
                  kXMPTemplate_IncludeInternalProperties | kXMPTemplate_ReplaceExistingProperties);
    // Removed after the merge, as the combined metadata no longer refers to a separate packet.
    fullXMP->DeleteProperty(kXMP_NS_XMP_Note, "HasExtendedXMP");
}
