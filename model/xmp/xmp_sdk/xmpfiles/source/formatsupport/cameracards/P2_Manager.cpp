/*
 * Reads a clip XML into a tree, picks out the elements that describe the clip and its neighbours,
 * and gathers the clips of one recording into an ordered span. P2_Manager::ProcessClip comes
 * first: it parses the opened file and, when that clip is linked to others, offers the clip files
 * of its folder to AddIfRelated. The sidecar path, duration and clip names of a span depend on
 * IsComplete, and fall back to the opened clip while the chain has gaps. Lookups fill a cache on
 * first use and keep pointers into the tree that the clip's parser owns.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/cameracards/P2_Manager.hpp"

#include "model/xmp/xmp_sdk/source/Host_IO.hpp"
#include "model/xmp/xmp_sdk/source/IOUtils.hpp"
#include "model/xmp/xmp_sdk/source/XMPFiles_IO.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/MD5.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/cameracards/CameraCardXML_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/cameracards/CameraCard_Support.hpp"

#include <algorithm>

namespace {

constexpr XMP_StringPtr kNoAdapter = "P2_MetaHandler: Can't create Expat adapter";

// The text of a leaf element that has a text node.
const std::string* TextOf(XML_Node* element)
{
    // Null is accepted, so callers can pass a cached node or a lookup result unchecked.
    if (!element || !element->IsLeafContentNode())
        return nullptr;
    return element->GetLeafContentPtr();
}

// Two absent texts don't match, so a clip without IDs is not taken for a top clip or for another's
// neighbour.
bool SameText(const std::string* a, const std::string* b)
{
    return a && b && *a == *b;
}

void Feed(MD5_CTX& md5, const std::string& text)
{
    // Bytes go in without separator or length, so an empty text and an absent one leave the digest
    // the same.
    if (!text.empty())
        MD5Update(&md5, reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned>(text.size()));
}

void Feed(MD5_CTX& md5, const std::string* text)
{
    if (text)
        Feed(md5, *text);
}

// A sibling can only name the span's top clip when that ID's text is in its bytes: this holds for an ID of
// plain printable ASCII in a file without references, CDATA sections or zero bytes (UTF-16), whose text the
// parser hands on unchanged. Other files and IDs are always parsed.
bool MayNameTopClip(const std::string& path, const std::string& topClipId)
{
    const bool plainID = !topClipId.empty() && std::all_of(topClipId.begin(), topClipId.end(), [](char c) {
        return c >= 0x20 && c <= 0x7E && c != '&' && c != '<';
    });
    if (!plainID)
        return true;
    std::unique_ptr<XMPFiles_IO> file = XMPFiles_IO::New_XMPFiles_IO(path.c_str(), true);
    if (!file)
        return true; // the parse reports why it can't be read
    const XMP_Int64 length = file->Length();
    // At most 16777216 bytes are loaded for this look, so the casts of the length lose nothing; a
    // longer file goes straight to the parser.
    constexpr XMP_Int64 kLookLimit = 16 * 1024 * 1024;
    if (length > kLookLimit)
        return true;
    std::string bytes(static_cast<size_t>(length), '\0');
    if (length > 0)
        file->Read(bytes.data(), static_cast<XMP_Uns32>(length), true);
    if (bytes.find('&') != std::string::npos || bytes.find('\0') != std::string::npos ||
        bytes.find("CDATA") != std::string::npos)
        return true;
    // A hit only admits the file to the parse, as the ID may stand in some other element;
    // AddIfRelated compares the real top clip ID.
    return bytes.find(topClipId) != std::string::npos;
}

} // namespace

// ---- P2_Clip

P2_Clip::P2_Clip(const std::string& path) : xmlPath(path)
{
    // ReadXMLFile answers without an adapter when the path is not a file or can't be opened, and
    // that becomes the exception here. Malformed XML still makes a clip from the part of the tree
    // that was built, so the root can be null.
    parser = XDCAM_Support::ReadXMLFile(path, kNoAdapter);
    if (!parser.adapter)
        XMP_Throw("P2_Clip: the clip XML can't be opened", kXMPErr_FilePermission);
}

P2_Clip::~P2_Clip() = default;

XML_Node* P2_Clip::GetP2RootNode()
{
    if (p2Root)
        return p2Root;
    // The root is matched by its local name, so its prefix doesn't matter; its namespace then
    // serves the lookups below it.
    if (parser.root && XDCAM_Support::LocalName(*parser.root) == "P2Main") {
        p2Root = parser.root;
        p2NS = p2Root->namespaceURI;
    }
    return p2Root;
}

const std::string& P2_Clip::GetP2Namespace()
{
    // The namespace is set as a side effect of finding the root, so the root must be looked for
    // first.
    GetP2RootNode();
    return p2NS;
}

// Stops at the first missing container and leaves the later fields null or zero: without
// "Connection" there is no top, next or previous ID, which makes IsSpannedClip false.
void P2_Clip::CacheClipContent()
{
    if (contentCached)
        return;
    // Set before the lookups, so a file without the expected elements isn't searched again by each
    // getter.
    contentCached = true;
    XML_Node* root = GetP2RootNode();
    if (!root)
        return;
    const char* ns = p2NS.c_str();
    auto leaf = [&](XML_Node* parent, const char* name) -> XML_Node* {
        XML_Node* element = parent->GetNamedElement(ns, name);
        return element && element->IsLeafContentNode() ? element : nullptr;
    };
    // Numbers are copied, so unlike the texts they don't follow a later edit of the tree. A
    // missing element counts as 0.
    auto number = [&](XML_Node* parent, const char* name) -> XMP_Uns32 {
        XML_Node* element = leaf(parent, name);
        return element ? CameraCardXML_Support::AtoiUns32(element->GetLeafContentValue()) : 0;
    };
    clipContent = root->GetNamedElement(ns, "ClipContent");
    if (!clipContent)
        return;
    clipId = leaf(clipContent, "GlobalClipID");
    clipTitle = leaf(clipContent, "ClipName");
    duration = number(clipContent, "Duration");
    editUnit = leaf(clipContent, "EditUnit");
    clipMetadata = clipContent->GetNamedElement(ns, "ClipMetadata");
    essenceList = clipContent->GetNamedElement(ns, "EssenceList");
    XML_Node* relation = clipContent->GetNamedElement(ns, "Relation");
    if (!relation)
        return;
    offsetInShot = number(relation, "OffsetInShot");
    shotId = leaf(relation, "GlobalShotID");
    XML_Node* connection = relation->GetNamedElement(ns, "Connection");
    if (!connection)
        return;
    auto linked = [&](const char* name) -> XML_Node* {
        XML_Node* container = connection->GetNamedElement(ns, name);
        return container ? leaf(container, "GlobalClipID") : nullptr;
    };
    topClipId = linked("Top");
    nextClipId = linked("Next");
    previousClipId = linked("Previous");
}

const std::string* P2_Clip::GetClipId()
{
    CacheClipContent();
    return TextOf(clipId);
}

const std::string* P2_Clip::GetTopClipId()
{
    CacheClipContent();
    return TextOf(topClipId);
}

const std::string* P2_Clip::GetNextClipId()
{
    CacheClipContent();
    return TextOf(nextClipId);
}

const std::string* P2_Clip::GetPreviousClipId()
{
    CacheClipContent();
    return TextOf(previousClipId);
}

const std::string* P2_Clip::GetShotId()
{
    CacheClipContent();
    return TextOf(shotId);
}

const std::string* P2_Clip::GetEditUnit()
{
    CacheClipContent();
    return TextOf(editUnit);
}

XML_Node* P2_Clip::GetClipContentNode()
{
    CacheClipContent();
    return clipContent;
}

XML_Node* P2_Clip::GetClipMetadataNode()
{
    CacheClipContent();
    return clipMetadata;
}

XML_Node* P2_Clip::GetEssenceListNode()
{
    CacheClipContent();
    return essenceList;
}

XMP_Uns32 P2_Clip::GetOwnDuration()
{
    CacheClipContent();
    return duration;
}

XMP_Uns32 P2_Clip::GetDuration()
{
    return GetOwnDuration();
}

XMP_Uns32 P2_Clip::GetOffsetInShot()
{
    CacheClipContent();
    return offsetInShot;
}

bool P2_Clip::IsValidClip()
{
    return GetClipId() != nullptr;
}

bool P2_Clip::IsSpannedClip()
{
    // One link is enough beside the two IDs, since the first clip of a span may have only a next
    // link and the last only a previous one.
    return GetClipId() && GetTopClipId() && (GetPreviousClipId() || GetNextClipId());
}

bool P2_Clip::IsTopClip()
{
    return SameText(GetClipId(), GetTopClipId());
}

std::string P2_Clip::GetClipTitle()
{
    CacheClipContent();
    // The handler may have given a new ClipName its text since the cache was filled.
    const std::string* text = TextOf(clipTitle);
    if (!text && clipContent)
        text = TextOf(clipContent->GetNamedElement(p2NS.c_str(), "ClipName"));
    return text ? *text : std::string();
}

const std::string& P2_Clip::GetClipName()
{
    if (clipName.empty()) {
        const size_t slash = xmlPath.rfind('/');
        clipName = slash == std::string::npos ? xmlPath : xmlPath.substr(slash + 1);
        // Only the last extension is cut: "CLIP/0001.XML" gives "0001".
        const size_t dot = clipName.rfind('.');
        if (dot != std::string::npos)
            clipName.resize(dot);
    }
    return clipName;
}

std::string P2_Clip::GetXMPFilePath()
{
    const size_t slash = xmlPath.rfind('/');
    const size_t dot = xmlPath.rfind('.');
    // A dot counts only behind the last slash: "CLIP/0001.XML" becomes "CLIP/0001.XMP", and
    // "card.1/0001" becomes "card.1/0001.XMP" without losing part of its folder name.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? xmlPath.substr(0, dot) : xmlPath) + ".XMP";
}

void P2_Clip::DigestElement(MD5_CTX& md5, XML_Node* parent, const char* name)
{
    if (parent)
        Feed(md5, TextOf(parent->GetNamedElement(p2NS.c_str(), name)));
}

void P2_Clip::CreateDigest(std::string* digest)
{
    digest->clear();
    XML_Node* metadata = GetClipMetadataNode();
    if (!metadata)
        return;
    const char* ns = p2NS.c_str();
    MD5_CTX md5;
    // One MD5 runs over the texts in a fixed order, so moving, adding or dropping a feed changes
    // the digest of clips that have that text.
    MD5Init(&md5);
    Feed(md5, GetClipTitle());
    Feed(md5, GetClipId());
    // The call is virtual: a complete span feeds the sum of its members, a single clip its own
    // duration. It goes in as decimal text, and 0 is left out.
    if (const XMP_Uns32 total = GetDuration())
        Feed(md5, CameraCardXML_Support::Decimal(total));
    for (const std::string* text : {GetEditUnit(), GetShotId(), GetTopClipId(), GetPreviousClipId(), GetNextClipId()})
        Feed(md5, text);
    if (XML_Node* essence = GetEssenceListNode()) {
        XML_Node* video = essence->GetNamedElement(ns, "Video");
        for (const char* name : {"AspectRatio", "Codec", "FrameRate", "StartTimecode"})
            DigestElement(md5, video, name);
        XML_Node* audio = essence->GetNamedElement(ns, "Audio");
        for (const char* name : {"SamplingRate", "BitsPerSample"})
            DigestElement(md5, audio, name);
    }
    DigestElement(md5, metadata, "UserClipName");
    DigestElement(md5, metadata, "ShotMark");
    XML_Node* access = metadata->GetNamedElement(ns, "Access");
    // Texts have been fed by now, but the digest stays the empty string set at the start; the
    // context is finished into a throwaway buffer.
    if (!access) {
        unsigned char unused[16];
        MD5Final(unused, &md5);
        return;
    }
    for (const char* name : {"Creator", "CreationDate", "LastUpdateDate"})
        DigestElement(md5, access, name);
    if (XML_Node* shoot = metadata->GetNamedElement(ns, "Shoot")) {
        DigestElement(md5, shoot, "Shooter");
        XML_Node* location = shoot->GetNamedElement(ns, "Location");
        for (const char* name : {"PlaceName", "Longitude", "Latitude", "Altitude"})
            DigestElement(md5, location, name);
    }
    XML_Node* scenario = metadata->GetNamedElement(ns, "Scenario");
    for (const char* name : {"SceneNo.", "TakeNo."})
        DigestElement(md5, scenario, name);
    XML_Node* device = metadata->GetNamedElement(ns, "Device");
    for (const char* name : {"Manufacturer", "SerialNo.", "ModelName"})
        DigestElement(md5, device, name);
    unsigned char bytes[16];
    MD5Final(bytes, &md5);
    *digest = CameraCard_Support::UpperHex(bytes, sizeof bytes);
}

void P2_Clip::SerializeP2ClipContent(std::string& text)
{
    text = XDCAM_Support::SerializeLegacyXML(parser);
}

// ---- P2_SpannedClip

P2_SpannedClip::P2_SpannedClip(const std::string& path) : P2_Clip(path)
{
    // The span is its own first member and is not put in owned, as it must not delete itself. Its
    // ID goes into idSet, so AddIfRelated refuses the opened file when the folder listing brings
    // it up again.
    members.push_back(this);
    CacheClipContent();
    if (const std::string* id = GetClipId())
        idSet.insert(*id);
}

P2_SpannedClip::~P2_SpannedClip() = default;

// On false the clip stays with the caller; on true the span owns it and the caller's pointer is
// empty.
bool P2_SpannedClip::AddIfRelated(std::unique_ptr<P2_Clip>& clip)
{
    const std::string* top = clip->GetTopClipId();
    if (!top || !SameText(top, GetTopClipId()))
        return false;
    const std::string* id = clip->GetClipId();
    if (!id || idSet.count(*id))
        return false;
    const XMP_Uns32 offset = clip->GetOffsetInShot();
    // The clip goes behind members of equal offset: with offsets 0, 100 and 300, a new 100 lands
    // at index 2.
    const auto at = std::upper_bound(members.begin(), members.end(), offset, [](XMP_Uns32 value, P2_Clip* member) {
        return value < member->GetOffsetInShot();
    });
    idSet.insert(*id);
    // Room is made first, so the push_back below can't throw and leave members pointing to a clip
    // the caller then frees.
    owned.reserve(owned.size() + 1);
    members.insert(at, clip.get());
    owned.push_back(std::move(clip));
    return true;
}

// The first member must be the top clip, and the links must join the members in one direction. For
// A, B, C the forward pass wants A to name B, B to name C and C to name none; failing that, the
// backward pass wants B to name A and C to name B.
bool P2_SpannedClip::IsComplete()
{
    if (!members.front()->IsTopClip())
        return false;
    bool forward = true;
    for (size_t i = 0; i < members.size() && forward; ++i) {
        const std::string* next = members[i]->GetNextClipId();
        if (i + 1 == members.size())
            forward = next == nullptr;
        else
            forward = SameText(next, members[i + 1]->GetClipId());
    }
    if (forward)
        return true;
    for (size_t i = 1; i < members.size(); ++i) {
        if (!SameText(members[i]->GetPreviousClipId(), members[i - 1]->GetClipId()))
            return false;
    }
    return true;
}

std::string P2_SpannedClip::GetXMPFilePath()
{
    // P2_Clip's version is named outright because the first member may be this object, whose
    // override would call itself without end.
    if (IsComplete())
        return members.front()->P2_Clip::GetXMPFilePath();
    return P2_Clip::GetXMPFilePath();
}

XMP_Uns32 P2_SpannedClip::GetDuration()
{
    if (!IsComplete())
        return GetOwnDuration();
    XMP_Uns32 total = 0;
    // GetOwnDuration is used because this object is a member too, and GetDuration would recurse
    // into this sum.
    for (P2_Clip* member : members)
        total += member->GetOwnDuration(); // unsigned: a sum past 32 bits wraps as the camera's would
    return total;
}

void P2_SpannedClip::GetAllClipNames(std::vector<std::string>& names)
{
    names.clear();
    if (!IsComplete()) {
        names.push_back(GetClipName());
        return;
    }
    for (P2_Clip* member : members)
        names.push_back(member->GetClipName());
}

// ---- P2_Manager

P2_Manager::P2_Manager() = default;
P2_Manager::~P2_Manager() = default;

void P2_Manager::ProcessClip(const std::string& xmlPath)
{
    // The span of an earlier call is destroyed here with the clips it owned, so pointers taken
    // from it no longer hold.
    spannedClip = std::make_unique<P2_SpannedClip>(xmlPath);
    if (!spannedClip->IsSpannedClip())
        return;
    const size_t slash = xmlPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : xmlPath.substr(0, slash);
    std::vector<std::string> siblings;
    IOUtils::GetMatchingChildren(siblings, folder,
                                 {"^\\d\\d\\d\\d\\d\\d.XML$", "^\\d\\d\\d\\d\\W\\W.XML$", "^\\d\\d\\d\\d\\d\\W.XML$",
                                  "^\\d\\d\\d\\d\\W\\d.XML$"},
                                 IOUtils::ChildKinds::Files, IOUtils::NameForm::PrefixedWithFolder);
    // IsSpannedClip has already established that this ID is present.
    const std::string topClipId = *spannedClip->GetTopClipId();
    for (const std::string& path : siblings) {
        // Parsing every sibling of a full card would cost a parse per clip on it; most can't be related.
        if (!MayNameTopClip(path, topClipId))
            continue;
        auto clip = std::make_unique<P2_Clip>(path);
        (void)spannedClip->AddIfRelated(clip);
    }
}

// Needs a span from ProcessClip, which IsValidP2 tells. The manager keeps ownership. The first
// member may be a plain P2_Clip, whose duration and sidecar path are then its own and not the
// span's.
P2_Clip* P2_Manager::GetManagedClip()
{
    if (spannedClip->IsComplete() && spannedClip->Members().size() >= 2)
        return spannedClip->Members().front();
    return spannedClip.get();
}
