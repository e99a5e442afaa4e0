/*
 * Carries metadata between a clip's XML file, the XMP and the sidecar. On reading, ReadClipXML
 * parses the file and compares its digest with the one stored in the XMP; the resulting mode tells
 * whether to import and whether to replace what the XMP has. GetLegacyMetadata does the import,
 * and GetMediaProLegacyMetadata can take a title from the card's catalogue. KeepForUpdate then
 * drops a tree that must not be written back. On update, UpdateClipFiles edits the kept tree from
 * the XMP, stores the new digest and replaces the files as one batch.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/cameracards/XDCAM_Support.hpp"

#include "model/xmp/xmp_sdk/source/Host_IO.hpp"
#include "model/xmp/xmp_sdk/source/XMPFiles_IO.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/MD5.h"
#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/cameracards/CameraCard_Support.hpp"

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace XDCAM_Support {

namespace {

constexpr size_t kDescriptionLimit = 2047;

// Remembers that the parser met a fault; the parse goes on so the tree keeps what came before it.
class FaultRecorder : public GenericErrorCallback {
public:
    bool CanNotify() const override { return true; }
    bool ClientCallbackWrapper(XMP_StringPtr, XMP_ErrorSeverity, XMP_Int32, XMP_StringPtr) const override
    {
        faulted = true;
        return true;
    }
    // Mutable because the callback that sets it is const.
    mutable bool faulted = false;
};

bool Exists(const SXMPMeta* xmp, XMP_StringPtr ns, XMP_StringPtr name)
{
    return xmp->DoesPropertyExist(ns, name);
}

XMP_StringPtr Attr(const XML_Node* node, XMP_StringPtr name)
{
    // A null node gives a null value, so the result of a failed lookup can be passed in unchecked.
    return node ? node->GetAttrValue(name) : nullptr;
}

// The longest prefix of at most limit bytes that does not end inside a UTF-8 sequence.
std::string CutAtCharacter(const std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    // The text is longer than limit here, so text[end] is in range. With a limit of 2047 and a
    // two-byte character at bytes 2046 and 2047, byte 2047 is a continuation, end steps back to
    // 2046, and the whole character is left out.
    size_t end = limit;
    // Step back over continuation bytes to the lead byte of the sequence the cut falls in.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// The scale of a frame-rate text, empty when the text names none.
std::string ScaleOf(const std::string& frameRate)
{
    // The scale is the length of one frame in seconds. Interlaced rates count fields, two to a
    // frame, so "50i" has the scale of "25p" and "59.94i" that of "29.97p".
    static const struct {
        const char* text;
        const char* scale;
    } kScales[] = {{"25p", "1/25"},          {"50i", "1/25"},          {"50p", "1/50"},
                   {"23.98p", "1001/24000"}, {"29.97p", "1001/30000"}, {"59.94i", "1001/30000"},
                   {"59.94p", "1001/60000"}};
    for (const auto& row : kScales) {
        // Only the start has to match, so a rate followed by further text still finds its row. No
        // row's text begins another's, so the order of the rows doesn't matter.
        if (frameRate.compare(0, std::strlen(row.text), row.text) == 0)
            return row.scale;
    }
    return {};
}

void SetLangAlt(SXMPMeta* xmp, XMP_StringPtr ns, XMP_StringPtr name, XMP_StringPtr value)
{
    xmp->SetLocalizedText(ns, name, "", "x-default", value, kXMP_DeleteExisting);
}

// expat hands one run of text over in pieces (at line ends, entities, buffer ends); joined, a multi-line
// description is one leaf, and the digest reads whole texts.
void JoinTextRuns(XML_Node* node)
{
    // Pieces "a", "\n" and "b" become one node "a\nb". A merged piece is deleted at once, while
    // the old list still points to it; nothing reads that list again before the swap.
    XML_NodeVector joined;
    for (XML_Node* child : node->children) {
        if (child->kind == kCDataNode && !joined.empty() && joined.back()->kind == kCDataNode) {
            joined.back()->value += child->value;
            delete child;
            continue;
        }
        if (child->kind == kElemNode)
            JoinTextRuns(child);
        joined.push_back(child);
    }
    node->children.swap(joined);
}

} // namespace

// Answers an existing child untouched, whatever the placement. A new one comes with two
// white-space nodes, so the parent grows by three children; SetLegacyMetadata compares the child
// count to learn that something was added. The parent owns the new nodes.
XML_Node* CreateChildElement(XML_Node* parent, XMP_StringPtr localName, XMP_StringPtr legacyNS, int indent,
                             ChildPlacement placement)
{
    if (XML_Node* existing = parent->GetNamedElement(legacyNS, localName))
        return existing;
    auto before = std::make_unique<XML_Node>(parent, "", kCDataNode);
    before->value = "  ";
    auto element = std::make_unique<XML_Node>(parent, "", kElemNode);
    element->namespaceURI = parent->namespaceURI;
    element->prefixLength = parent->prefixLength;
    // The prefix length includes the colon, so under a parent "x:Root" the name "Title" becomes
    // "x:Title". Parent and child share the namespace, which lets the next lookup find the child
    // again.
    element->name = parent->name.substr(0, parent->prefixLength) + localName;
    auto after = std::make_unique<XML_Node>(parent, "", kCDataNode);
    after->value = "\n";
    // An indent of 3 gives a line end and four spaces. At the end of the parent, this restores the
    // indentation before the closing tag, and the two spaces put in front of the element deepen
    // the indentation already there.
    for (int level = 1; level < indent; ++level)
        after->value += "  ";
    XML_Node* created = element.get();
    // At the front the line end goes first, then the two spaces and the element, so the white
    // space that opened the parent now follows the new element.
    if (placement == ChildPlacement::AtFront) {
        parent->children.insert(parent->children.begin(), {after.get(), before.get(), element.get()});
    } else {
        // Space is reserved while the unique pointers still own the nodes; they let go only after
        // the parent holds all three, so a failed allocation leaks nothing.
        parent->children.reserve(parent->children.size() + 3);
        parent->children.insert(parent->children.end(), {before.get(), element.get(), after.get()});
    }
    (void)before.release();
    (void)element.release();
    (void)after.release();
    return created;
}

namespace {

// An import from the clip file into the XMP: a property is taken where the XMP lacks it or the file changed since
// the XMP was written (its digest not found).
struct LegacyImport {
    SXMPMeta* xmpObj;
    XMP_StringPtr legacyNS;
    bool digestFound;
    bool changed = false;

    // With digestFound true the file's value replaces the XMP's; with it false only a missing
    // property is filled.
    bool Wanted(XMP_StringPtr ns, XMP_StringPtr name) const { return digestFound || !Exists(xmpObj, ns, name); }
    XML_Node* EmptyLeaf(XML_Node* parent, XMP_StringPtr name) const
    {
        XML_Node* node = parent ? parent->GetNamedElement(legacyNS, name) : nullptr;
        // For elements that carry their data in attributes; one that has content is treated as
        // absent.
        return node && node->IsEmptyLeafNode() ? node : nullptr;
    }
    void SetSimple(XMP_StringPtr ns, XMP_StringPtr name, XMP_StringPtr value)
    {
        xmpObj->SetProperty(ns, name, value, kXMP_DeleteExisting);
        changed = true;
    }
};

// The clip's identifier, title, dates and description.
void ImportClipDescription(LegacyImport& in, XML_Node* legacyContext, std::string& umid)
{
    if (in.Wanted(kXMP_NS_DC, "identifier")) {
        if (XMP_StringPtr value = Attr(in.EmptyLeaf(legacyContext, "TargetMaterial"), "umidRef")) {
            // Written only when the identifier is imported; otherwise the caller's text stays as
            // it was.
            umid = value;
            in.SetSimple(kXMP_NS_DC, "identifier", value);
        }
    }
    if (in.Wanted(kXMP_NS_DC, "title")) {
        if (XMP_StringPtr value = Attr(legacyContext->GetNamedElement(in.legacyNS, "Title"), "usAscii")) {
            SetLangAlt(in.xmpObj, kXMP_NS_DC, "title", value);
            in.changed = true;
        }
    }
    const struct {
        const char* element;
        const char* property;
    } kDates[] = {{"CreationDate", "CreateDate"}, {"LastUpdate", "ModifyDate"}, {"lastUpdate", "MetadataDate"}};
    for (const auto& date : kDates) {
        if (!in.Wanted(kXMP_NS_XMP, date.property))
            continue;
        // A date the file lacks leaves the XMP's own date standing, even when values are being
        // replaced.
        if (XMP_StringPtr value = Attr(in.EmptyLeaf(legacyContext, date.element), "value"))
            in.SetSimple(kXMP_NS_XMP, date.property, value);
    }
    if (in.Wanted(kXMP_NS_DC, "description")) {
        XML_Node* description = legacyContext->GetNamedElement(in.legacyNS, "Description");
        if (description && description->IsLeafContentNode()) {
            SetLangAlt(in.xmpObj, kXMP_NS_DC, "description", description->GetLeafContentValue());
            in.changed = true;
        }
    }
}

// The video format: frame size, pixel aspect ratio, frame rate and compressor. Answers the frame rate where the
// file gives one, which the duration needs.
std::optional<std::string> ImportVideoFormat(LegacyImport& in, XML_Node* legacyContext)
{
    std::optional<std::string> frameRate;
    XML_Node* videoFormat = legacyContext->GetNamedElement(in.legacyNS, "VideoFormat");
    if (!videoFormat)
        return frameRate;
    XML_Node* layout = in.EmptyLeaf(videoFormat, "VideoLayout");
    XML_Node* frame = in.EmptyLeaf(videoFormat, "VideoFrame");
    if (in.Wanted(kXMP_NS_DM, "videoFrameSize")) {
        XMP_StringPtr width = Attr(layout, "pixel");
        XMP_StringPtr height = Attr(layout, "numOfVerticalLine");
        if (width && height) {
            // The old structure goes first, so none of its fields outlives the new ones. Width and
            // height are needed together, as one new side with one old would describe no real
            // frame.
            in.xmpObj->DeleteProperty(kXMP_NS_DM, "videoFrameSize");
            in.xmpObj->SetStructField(kXMP_NS_DM, "videoFrameSize", kXMP_NS_XMP_Dimensions, "w", width, 0);
            in.xmpObj->SetStructField(kXMP_NS_DM, "videoFrameSize", kXMP_NS_XMP_Dimensions, "h", height, 0);
            in.xmpObj->SetStructField(kXMP_NS_DM, "videoFrameSize", kXMP_NS_XMP_Dimensions, "unit", "pixels", 0);
            in.changed = true;
        }
    }
    if (in.Wanted(kXMP_NS_DM, "videoPixelAspectRatio")) {
        if (XMP_StringPtr value = Attr(layout, "aspectRatio"))
            in.SetSimple(kXMP_NS_DM, "videoPixelAspectRatio", value);
    }
    if (XMP_StringPtr fps = Attr(frame, "formatFps")) {
        // Noted even when the XMP keeps its own frame rate, because the duration counts frames of
        // the file's rate.
        frameRate = fps;
        if (in.Wanted(kXMP_NS_DM, "videoFrameRate"))
            in.SetSimple(kXMP_NS_DM, "videoFrameRate", fps);
    }
    if (in.Wanted(kXMP_NS_DM, "videoCompressor")) {
        if (XMP_StringPtr value = Attr(frame, "videoCodec"))
            in.SetSimple(kXMP_NS_DM, "videoCompressor", value);
    }
    return frameRate;
}

// The audio compressor, and the duration in frames at the video's frame rate.
void ImportAudioAndDuration(LegacyImport& in, XML_Node* legacyContext, const std::optional<std::string>& frameRate)
{
    if (in.Wanted(kXMP_NS_DM, "audioCompressor")) {
        XML_Node* audioFormat = legacyContext->GetNamedElement(in.legacyNS, "AudioFormat");
        if (XMP_StringPtr value = Attr(in.EmptyLeaf(audioFormat, "AudioRecPort"), "audioCodec"))
            in.SetSimple(kXMP_NS_DM, "audioCompressor", value);
    }
    if (in.Wanted(kXMP_NS_DM, "duration") && frameRate) {
        XMP_StringPtr frames = Attr(legacyContext->GetNamedElement(in.legacyNS, "Duration"), "value");
        const std::string scale = ScaleOf(*frameRate);
        // Without a frame count or a known scale the XMP's duration stays. A count of 1500 at
        // "25p" is stored as value 1500 and scale 1/25, which is 60 seconds.
        if (frames && *frames && !scale.empty()) {
            in.xmpObj->DeleteProperty(kXMP_NS_DM, "duration");
            in.xmpObj->SetStructField(kXMP_NS_DM, "duration", kXMP_NS_DM, "value", frames, 0);
            in.xmpObj->SetStructField(kXMP_NS_DM, "duration", kXMP_NS_DM, "scale", scale.c_str(), 0);
            in.changed = true;
        }
    }
}

// The camera: its model as one text, and its make, model and serial number.
void ImportDevice(LegacyImport& in, XML_Node* device)
{
    SXMPMeta* xmpObj = in.xmpObj;
    XMP_StringPtr manufacturer = device->GetAttrValue("manufacturer");
    XMP_StringPtr model = device->GetAttrValue("modelName");
    if (in.Wanted(kXMP_NS_DM, "cameraModel")) {
        std::string camera = manufacturer ? manufacturer : "";
        // The space goes in only between two texts, so a model without a manufacturer has none in
        // front.
        if (model) {
            if (!camera.empty())
                camera += ' ';
            camera += model;
        }
        if (!camera.empty())
            in.SetSimple(kXMP_NS_DM, "cameraModel", camera.c_str());
    }
    // The camera's make, model and serial number don't count as a change of the clip's own metadata.
    if (model && in.Wanted(kXMP_NS_TIFF, "Model"))
        xmpObj->SetProperty(kXMP_NS_TIFF, "Model", model, kXMP_DeleteExisting);
    if (manufacturer && in.Wanted(kXMP_NS_TIFF, "Make"))
        xmpObj->SetProperty(kXMP_NS_TIFF, "Make", manufacturer, kXMP_DeleteExisting);
    if (XMP_StringPtr serial = device->GetAttrValue("serialNo"); serial && in.Wanted(kXMP_NS_EXIF_Aux, "SerialNumber"))
        xmpObj->SetProperty(kXMP_NS_EXIF_Aux, "SerialNumber", serial, kXMP_DeleteExisting);
}

} // namespace

bool GetLegacyMetadata(SXMPMeta* xmpObj, XML_Node* legacyContext, XMP_StringPtr legacyNS, bool digestFound,
                       std::string& umid)
{
    LegacyImport in{xmpObj, legacyNS, digestFound};
    ImportClipDescription(in, legacyContext, umid);
    // The video format has to be read before the duration, whose scale comes from the frame rate
    // found here.
    const std::optional<std::string> frameRate = ImportVideoFormat(in, legacyContext);
    ImportAudioAndDuration(in, legacyContext, frameRate);
    if (XML_Node* device = legacyContext->GetNamedElement(legacyNS, "Device"))
        ImportDevice(in, device);
    // True when a property other than the camera's make, model or serial number was set, even if
    // it got the value it had before.
    return in.changed;
}

// Carries the first title, creator and description of the XMP into the tree, and answers whether
// the clip XML has to be written again. A property the XMP lacks leaves its element as it is, and
// equal values count as no change.
bool SetLegacyMetadata(XML_Node* legacyContext, SXMPMeta* xmpObj, XMP_StringPtr legacyNS)
{
    bool changed = false;
    // A child with inner elements is left alone: setting its "text" would overwrite one of them.
    auto setLeaf = [&](XMP_StringPtr name, const std::string& text) {
        const size_t before = legacyContext->children.size();
        XML_Node* element = CreateChildElement(legacyContext, name, legacyNS, 3);
        if (legacyContext->children.size() != before)
            changed = true;
        if (element->IsLeafContentNode() && text != element->GetLeafContentValue()) {
            element->SetLeafContentValue(text.c_str());
            changed = true;
        }
    };

    std::string value;
    // XMP arrays count from 1, so this is the first item.
    if (xmpObj->GetArrayItem(kXMP_NS_DC, "title", 1, &value, nullptr))
        setLeaf("Title", value);
    if (xmpObj->GetArrayItem(kXMP_NS_DC, "creator", 1, &value, nullptr)) {
        const size_t before = legacyContext->children.size();
        XML_Node* creator = CreateChildElement(legacyContext, "Creator", legacyNS, 3);
        if (legacyContext->children.size() != before)
            changed = true;
        XMP_StringPtr old = creator->GetAttrValue("name");
        if (!old || value != old) {
            if (old) {
                creator->SetAttrValue("name", value.c_str());
            } else {
                // An element without the attribute gets a new node, which belongs to the element
                // once it is in its attribute list.
                auto* attr = new XML_Node(creator, "name", kAttrNode);
                attr->value = value;
                creator->attributes.push_back(attr);
            }
            changed = true;
        }
    }
    // The limit counts bytes, not characters. The shortened text is what gets compared, so a long
    // description that was already written in its cut form doesn't cause another write.
    if (xmpObj->GetArrayItem(kXMP_NS_DC, "description", 1, &value, nullptr))
        setLeaf("Description", value.size() > kDescriptionLimit ? CutAtCharacter(value, kDescriptionLimit) : value);
    return changed;
}

// Answers without an adapter when the path is not a file or can't be opened, and throws when the
// adapter can't be made or reading fails. A fault in the XML itself doesn't throw: it clears
// wellFormed and leaves the partial tree.
LegacyXML ReadXMLFile(const std::string& path, XMP_StringPtr noAdapterMessage)
{
    LegacyXML xml;
    if (Host_IO::GetFileMode(path.c_str()) != Host_IO::kFMode_IsFile)
        return xml;
    std::unique_ptr<XMPFiles_IO> file = XMPFiles_IO::New_XMPFiles_IO(path.c_str(), true);
    if (!file)
        return xml;
    xml.adapter.reset(XMP_NewExpatAdapter(false));
    if (!xml.adapter)
        XMP_Throw(noAdapterMessage, kXMPErr_NoMemory);
    FaultRecorder faults;
    xml.adapter->SetErrorCallback(&faults);
    std::vector<char> buffer(65536);
    std::string tail;
    try {
        for (;;) {
            const XMP_Uns32 count = file->Read(buffer.data(), static_cast<XMP_Uns32>(buffer.size()));
            if (count == 0)
                break;
            xml.adapter->ParseBuffer(buffer.data(), count, false);
            // Keep the white space after the last '>' seen, which after the last block is what follows the root.
            const std::string_view block(buffer.data(), count);
            // A block without '>' extends the tail of the one before: "</Root>" at the end of one
            // block and a line end in the next leave just the line end.
            const size_t close = block.rfind('>');
            if (close == std::string_view::npos)
                tail.append(block);
            else
                tail.assign(block.substr(close + 1));
        }
        xml.adapter->ParseBuffer(nullptr, 0, true);
    } catch (...) {
        // The recorder is a local and is destroyed before the adapter, so the adapter must forget
        // it on this way out as well as on the normal one.
        xml.adapter->SetErrorCallback(nullptr);
        throw;
    }
    xml.adapter->SetErrorCallback(nullptr);
    file->Close();
    xml.wellFormed = !faults.faulted;
    // Has to come before texts are read, since an element whose text is still in pieces is not a
    // leaf.
    JoinTextRuns(&xml.adapter->documentRoot);
    for (XML_Node* node : xml.adapter->documentRoot.children) {
        if (node->kind == kElemNode)
            xml.root = node;
    }
    // Kept so that SerializeLegacyXML can put back the white space after the root; a tail with
    // anything else in it is dropped.
    if (tail.find_first_not_of(" \t\r\n") == std::string::npos)
        xml.trailingText = tail;
    return xml;
}

std::string LocalName(const XML_Node& node)
{
    // The start is capped at the name's length because substr throws when it lies beyond the end.
    return node.name.substr(std::min(node.prefixLength, node.name.size()));
}

// Only three texts under "Access" count, in this order. Without a root or "Access" the result is
// the empty text; with an "Access" that has none of the three it is the MD5 of no bytes, still 32
// digits.
std::string MakeLegacyDigest(XML_Node* root, const std::string& legacyNS)
{
    if (!root)
        return {};
    XML_Node* access = root->GetNamedElement(legacyNS.c_str(), "Access");
    if (!access)
        return {};
    MD5_CTX context;
    MD5Init(&context);
    for (const char* name : {"Creator", "CreationDate", "LastUpdateDate"}) {
        XML_Node* child = access->GetNamedElement(legacyNS.c_str(), name);
        if (!child || !child->IsLeafContentNode())
            continue;
        if (const std::string* text = child->GetLeafContentPtr())
            MD5Update(&context, reinterpret_cast<const unsigned char*>(text->data()),
                      static_cast<unsigned>(text->size()));
    }
    unsigned char digest[16];
    MD5Final(digest, &context);
    return CameraCard_Support::UpperHex(digest, sizeof digest);
}

std::string SerializeLegacyXML(const LegacyXML& xml)
{
    std::string text;
    // Needs an adapter, so a value left empty by ReadXMLFile or KeepForUpdate must not come here.
    xml.adapter->documentRoot.Serialize(&text);
    text += xml.trailingText;
    return text;
}

bool GetMediaProLegacyMetadata(SXMPMeta* xmpObj, const std::string& clipUMID, const std::string& mediaproPath,
                               bool digestFound)
{
    LegacyXML catalogue;
    try {
        catalogue = ReadXMLFile(mediaproPath, "XDCAM_Support: Can't create Expat adapter");
    } catch (const XMP_Error&) {
        // The catalogue only adds a title; a catalogue that can't be read adds none.
        return false;
    }
    XML_Node* root = catalogue.root;
    // A missing catalogue ends here too, as it comes back without a root.
    if (!root || LocalName(*root) != "MediaProfile")
        return false;
    const char* ns = root->namespaceURI.c_str();
    XML_Node* contents = root->GetNamedElement(ns, "Contents");
    if (!contents)
        return false;
    const size_t count = contents->CountNamedElements(ns, "Material");
    // The first material with the clip's UMID decides: if it has no title, or the XMP's title is
    // to be kept, later ones are not tried.
    for (size_t i = 0; i < count; ++i) {
        XML_Node* material = contents->GetNamedElement(ns, "Material", i);
        XMP_StringPtr umid = material->GetAttrValue("umid");
        if (!umid || clipUMID != umid)
            continue;
        XMP_StringPtr title = material->GetAttrValue("title");
        if (!title)
            return false;
        if (!digestFound && xmpObj->DoesPropertyExist(kXMP_NS_DC, "title"))
            return false;
        SetLangAlt(xmpObj, kXMP_NS_DC, "title", title);
        return true;
    }
    return false;
}

// No stored digest means that the XMP has not recorded this file yet, so only gaps are filled. An
// equal digest means that the texts it covers are unchanged, so nothing is imported; a different
// one lets the file's values replace the XMP's.
ImportMode ReadClipXML(const std::string& path, XMP_StringPtr noAdapterMessage, SXMPMeta& xmp,
                       XMP_StringPtr digestField, LegacyXML& clipXML)
{
    clipXML = ReadXMLFile(path, noAdapterMessage);
    if (!clipXML.root || LocalName(*clipXML.root) != "NonRealTimeMeta") {
        // Clearing the root marks the file as unusable for later steps: KeepForUpdate then drops
        // the whole tree.
        clipXML.root = nullptr;
        return ImportMode::Skip;
    }
    std::string stored;
    if (!xmp.GetStructField(kXMP_NS_XMP, "NativeDigests", kXMP_NS_XMP, digestField, &stored, nullptr))
        return ImportMode::Filling;
    return stored == MakeLegacyDigest(clipXML.root, clipXML.root->namespaceURI) ? ImportMode::Skip
                                                                                : ImportMode::Replacing;
}

void KeepForUpdate(LegacyXML& clipXML, bool openForUpdate)
{
    // Resetting the value frees the tree and leaves a null root, which makes UpdateClipFiles write
    // the sidecar alone.
    if (!openForUpdate || !clipXML.wellFormed || !clipXML.root)
        clipXML = {};
}

void UpdateClipFiles(SXMPMeta& xmp, LegacyXML& clipXML, XMP_StringPtr digestField, XMP_OptionBits serializeOptions,
                     std::string* packet, const ClipFiles& files)
{
    const std::string legacyNS = clipXML.root ? clipXML.root->namespaceURI : std::string();
    const bool xmlChanged = clipXML.root && SetLegacyMetadata(clipXML.root, &xmp, legacyNS.c_str());
    // The digest is taken from the edited tree and stored before the packet is serialized, because
    // the packet must carry the value that ReadClipXML compares on the next read. Without a kept
    // tree it is the empty text.
    const std::string digest = MakeLegacyDigest(clipXML.root, legacyNS);
    xmp.SetStructField(kXMP_NS_XMP, "NativeDigests", kXMP_NS_XMP, digestField, digest.c_str(), kXMP_DeleteExisting);
    xmp.SerializeToBuffer(packet, serializeOptions, 0);

    // Both files are always replaced through temps, so a failure half-way leaves each as it was.
    CameraCard_Support::TextFileBatch batch;
    // Staged first, so the sidecar is also renamed first. If staging the clip XML throws, the
    // batch ends without Commit and neither file is replaced.
    batch.Stage(files.sidecarPath, *packet, files.sidecarRefused);
    if (xmlChanged)
        batch.Stage(files.clipXMLPath, SerializeLegacyXML(clipXML), files.clipXMLRefused);
    batch.Commit();
}

} // namespace XDCAM_Support
