#pragma once

// What differs between AIFF and RIFF files (valid top-level chunks, size limits, filler chunks, where new
// chunks go) and the layout both share: unmovable chunks (audio data, format) keep their offsets while
// metadata chunks grow, shrink, move into filler space or move to the end.

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/Chunk.h"

#include <memory>
#include <vector>

class XMP_IO;

namespace IFF_RIFF {

class IChunkBehavior {
public:
    virtual ~IChunkBehavior() = default;

    // The size behind a header's 0xFFFFFFFF; 108 "Unknown size value" when there is none.
    virtual XMP_Uns64 getRealSize(XMP_Uns64 size, const ChunkIdentifier& id, Chunk& tree, XMP_IO* stream) = 0;
    virtual XMP_Uns64 getMaxChunkSize() const = 0;
    virtual bool isValidTopLevelChunk(const ChunkIdentifier& id, XMP_Uns32 chunkNo) = 0;
    virtual void fixHierarchy(Chunk& tree) = 0;
    // Places a new chunk in the tree and answers where it is.
    virtual Chunk* insertChunk(Chunk& tree, std::unique_ptr<Chunk> chunk) = 0;
    // Takes a loaded chunk out of the tree (a filler of its size may take its place) and hands it back.
    virtual std::unique_ptr<Chunk> removeChunk(Chunk& tree, Chunk& chunk) = 0;
    // A filler of this padded size with header, marked changed.
    virtual std::unique_ptr<Chunk> createFREE(XMP_Uns64 chunkSize) = 0;
    virtual bool isFREEChunk(const Chunk& chunk) const = 0;
    virtual XMP_Uns64 getMinFREESize() const = 0;

    void setMovablePaths(const std::vector<ChunkPath>* paths) { mMovablePaths = paths; }

    void arrangeChunksInPlace(Chunk& srcTree, Chunk& destTree);
    void arrangeChunksInTree(Chunk& srcTree, Chunk& destTree);
    bool isMovable(const Chunk& chunk) const;
    // The one filler left of the run of fillers around the index, or none when the chunk there is no filler.
    Chunk* mergeFreeChunks(Chunk& tree, XMP_Uns32 index);
    Chunk* findFREEChunk(const Chunk& tree, XMP_Uns64 requiredSize) const;
    void validateOffsets(const Chunk& tree, XMP_Uns64 startOffset = 0) const;
    void moveChunks(Chunk& srcTree, Chunk& destTree, XMP_Uns32 start);

protected:
    // The shared steps of fixHierarchy for the one top-level chunk, after the format's checks: the chunks added
    // in this update are laid out with the rest and a filler at the end is dropped.
    void arrangeTopLevel(Chunk& topLevel);
    // The chunk replaced by a filler of its padded size (merged with its neighbours), or just removed when last.
    std::unique_ptr<Chunk> replaceByFREE(Chunk& topLevel, XMP_Uns32 index);

    XMP_Uns32 mChunksAdded = 0;

private:
    const std::vector<ChunkPath>* mMovablePaths = nullptr;
};

// The chunk's index among the container's children, or the count when it is not there.
XMP_Uns32 getIndex(const Chunk& container, const Chunk* chunk);

} // namespace IFF_RIFF
