#pragma once

// Parses an AIFF or RIFF file into a chunk tree, loading only the chunks on registered paths, and writes it
// back in place: only changed chunks are written, at their offsets, and the file is cut or grown to fit.

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/Chunk.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/IChunkBehavior.h"

#include <memory>
#include <vector>

class XMP_IO;
class XMP_ProgressTracker;

namespace IFF_RIFF {

enum class ByteOrder { Little, Big };

class ChunkController {
public:
    ChunkController(IChunkBehavior& chunkBehavior, ByteOrder byteOrder);
    ChunkController(const ChunkController&) = delete;
    ChunkController& operator=(const ChunkController&) = delete;

    void addChunkPath(const ChunkPath& path);
    // From the stream's position; open flags, when given, decide how a chunk past the file's end is taken.
    void parseFile(XMP_IO* stream, const XMP_OptionBits* options = nullptr);
    void writeFile(XMP_IO* stream, XMP_ProgressTracker* progressTracker = nullptr);

    Chunk* getChunk(const ChunkPath& path, bool last = false) const;
    const std::vector<Chunk*>& getChunks(const ChunkPath& path);
    std::vector<XMP_Uns32> getTopLevelTypes() const;

    std::unique_ptr<Chunk> createChunk(XMP_Uns32 id, XMP_Uns32 type = kType_NONE) const;
    // Places the chunk through the behaviour and answers where it went.
    Chunk* insertChunk(std::unique_ptr<Chunk> chunk);
    void removeChunk(Chunk* chunk);
    void cleanupTree();

    Chunk& root() const { return *mRoot; }
    XMP_Uns64 trailingGarbageSize() const { return mTrailingGarbageSize; }

private:
    void parseChunks(XMP_IO* stream, ChunkPath& currentPath, const XMP_OptionBits* options, Chunk& parent);
    // How parsing settled a chunk's size: changed from its header, cut to the file's end, read past by the format's
    // size rule.
    struct SizeSettling {
        bool settled = false;
        bool cut = false;
        bool positionMoved = false;
    };
    SizeSettling settleChunkSize(XMP_IO* stream, Chunk& current, XMP_Uns64 pos, const XMP_OptionBits* options);
    ChunkPath::MatchResult matchOf(const ChunkPath& currentPath) const;
    void passOverChunk(XMP_IO* stream, Chunk& current, const SizeSettling& settling, const XMP_OptionBits* options);
    Chunk* findChunk(const ChunkPath& pattern, ChunkPath& current, const Chunk& node, bool last) const;
    void findChunks(const ChunkPath& pattern, ChunkPath& current, const Chunk& node);
    bool isInTree(const Chunk& chunk) const;

    const IEndian& mEndian;
    IChunkBehavior& mChunkBehavior;
    std::vector<ChunkPath> mChunkPaths;
    XMP_Uns64 mFileSize = 0;
    XMP_Uns64 mChunkCount = 0; // walked by the current parse
    std::unique_ptr<Chunk> mRoot;
    XMP_Uns64 mTrailingGarbageOffset = 0;
    XMP_Uns64 mTrailingGarbageSize = 0;
    std::vector<Chunk*> mSearchResults;
    // Chunks whose sizes parsing settled differently from their headers: they are written at the next update.
    std::vector<Chunk*> mSettled;
    // Headers of chunks left in the file (audio data above all) that a repair cut to the file's end.
    struct RepairedHeader {
        XMP_Uns64 offset;
        XMP_Uns32 id;
        XMP_Uns64 size;
    };
    std::vector<RepairedHeader> mRepairedHeaders;
};

// Gives the chunk these bytes as its data (after its type with WriteType::Yes) unless it holds them already, so
// an update that changes nothing writes nothing.
void ReplaceChunkData(Chunk& chunk, const XMP_Uns8* data, XMP_Uns64 size, WriteType writeType = WriteType::No);

// writeFile under the tracker's work, begun and completed here unless the caller's work is in progress.
void WriteFileWithProgress(ChunkController& controller, XMP_IO* stream, XMP_ProgressTracker* progressTracker);

} // namespace IFF_RIFF
