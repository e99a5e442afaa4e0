#pragma once

// Panasonic P2 clip XML files: one clip (P2_Clip), the clips of one recording spanned across files or cards
// (P2_SpannedClip), and the loader that gathers a span's members from the CLIP folder (P2_Manager).

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/cameracards/XDCAM_Support.hpp"

#include <memory>
#include <set>
#include <string>
#include <vector>

struct MD5_CTX;

class P2_Clip {
public:
    // Parses the clip XML; a file that can't be opened or read throws the framework's error.
    explicit P2_Clip(const std::string& xmlPath);
    virtual ~P2_Clip();
    P2_Clip(const P2_Clip&) = delete;
    P2_Clip& operator=(const P2_Clip&) = delete;

    // The legacy digest, 32 upper-case hexadecimal digits: empty without "ClipMetadata" and "Access".
    virtual void CreateDigest(std::string* digest);
    // The sidecar beside the clip XML.
    virtual std::string GetXMPFilePath();
    // The duration the digest and the import use: the clip's own.
    virtual XMP_Uns32 GetDuration();

    XML_Node* GetP2RootNode();
    void CacheClipContent();

    bool IsValidClip();
    bool IsSpannedClip();
    bool IsTopClip();

    // The texts, null when absent; each reads the tree as it now is.
    const std::string* GetClipId();
    const std::string* GetTopClipId();
    const std::string* GetNextClipId();
    const std::string* GetPreviousClipId();
    const std::string* GetShotId();
    const std::string* GetEditUnit();
    XML_Node* GetClipContentNode();
    XML_Node* GetClipMetadataNode();
    XML_Node* GetEssenceListNode();
    XMP_Uns32 GetOwnDuration();
    XMP_Uns32 GetOffsetInShot();

    std::string GetClipTitle();
    const std::string& GetClipName();
    const std::string& GetXMLPath() const { return xmlPath; }
    // The namespace of the "P2Main" root, empty without one.
    const std::string& GetP2Namespace();

    // The tree, kept for the update; a tree cut short by a fault is never written back.
    XDCAM_Support::LegacyXML& GetLegacyXML() { return parser; }
    void SerializeP2ClipContent(std::string& text);

protected:
    // Feeds the digest the text of the child element of parent, when it is a leaf with text.
    void DigestElement(MD5_CTX& md5, XML_Node* parent, const char* name);

private:
    // Element nodes, not texts, are kept, so that texts the handler edits or adds are read as they now are.
    XML_Node* clipTitle = nullptr;
    XML_Node* clipId = nullptr;
    XML_Node* editUnit = nullptr;
    XMP_Uns32 duration = 0;
    XMP_Uns32 offsetInShot = 0;
    XML_Node* topClipId = nullptr;
    XML_Node* nextClipId = nullptr;
    XML_Node* previousClipId = nullptr;
    XML_Node* shotId = nullptr;
    XML_Node* clipMetadata = nullptr;
    XML_Node* essenceList = nullptr;
    bool contentCached = false;
    XDCAM_Support::LegacyXML parser;
    XML_Node* p2Root = nullptr;
    XML_Node* clipContent = nullptr;
    std::string xmlPath;
    std::string clipName;
    std::string p2NS;
};

class P2_SpannedClip : public P2_Clip {
public:
    explicit P2_SpannedClip(const std::string& xmlPath);
    ~P2_SpannedClip() override;

    // Takes the clip when it belongs to the span and is not yet a member.
    bool AddIfRelated(std::unique_ptr<P2_Clip>& clip);
    bool IsComplete();
    std::string GetXMPFilePath() override;
    // The sum of the members' durations when complete, else the clip's own.
    XMP_Uns32 GetDuration() override;
    void GetAllClipNames(std::vector<std::string>& names);
    // The members in span order (lowest offset in shot first); the span itself is one of them.
    const std::vector<P2_Clip*>& Members() const { return members; }

private:
    std::set<std::string> idSet;
    // Ordered by offset in shot; equal offsets keep the order they were added in.
    std::vector<P2_Clip*> members;
    std::vector<std::unique_ptr<P2_Clip>> owned;
};

class P2_Manager {
public:
    P2_Manager();
    ~P2_Manager();
    P2_Manager(const P2_Manager&) = delete;
    P2_Manager& operator=(const P2_Manager&) = delete;

    // Loads the clip and, when it is spanned, the siblings that belong to its span. Throws the framework's
    // errors; the members taken before an error stay.
    void ProcessClip(const std::string& xmlPath);
    bool IsValidP2() const { return spannedClip != nullptr; }
    // The span's first clip when it is complete and has two members or more, else the opened clip.
    P2_Clip* GetManagedClip();
    P2_SpannedClip* GetSpannedClip() { return spannedClip.get(); }

private:
    std::unique_ptr<P2_SpannedClip> spannedClip;
};
