#pragma once

#include "engine/operators/swept/TriDataReceiver.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace renderer {

struct SweptPoint {
    float x, y;
};

// Swept-curve strips on their way through the stages of a fringe (see SweptFringe): 8 floats a vertex, x, y at
// 0 and 1, u, v, w at 2, 3, 4, data at 5, 6, 7; the triangulator's vertices come in edges of two, plus side first,
// and what the stages add follows them.
struct SweptStrips {
    // Where the triangulator restarted a strip at a turn and the two strips now meet.
    struct Join {
        SweptPoint centre, tA, tB;
        float h, lengthA, lengthB;
        std::size_t a, b; // the last edge of the strip before, the first of the one after
        float angle;      // of the turn, from the strip before to the one after
        // How far the strips' coordinates towards the join run on past it: w of the strip before, u of the one
        // after.
        float onA = 0, onB = 0;
        // The codes the halves of the outer fan carry: their leg's, with this join's end as one that stops at it.
        float codeA = 0, codeB = 0;
        // Whether the join carries its turn in the strips' codes.
        bool coded = false;
        // How far each leg's inner side runs past the mitre line.
        float pastA = 0, pastB = 0;
    };

    // Takes a batch of the triangulator's; false when its vertices are not whole edges.
    [[nodiscard]] bool take(const float* vertices, std::size_t floatCount, const std::uint16_t* indices,
                            std::size_t indexCount);
    // Strips are runs of joined edges.
    bool isFirst(std::size_t e) const { return !joined[e]; }
    bool isLast(std::size_t e) const { return e + 1 == joined.size() || !joined[e + 1]; }

    std::vector<float> vertices;
    std::vector<std::uint16_t> indices;
    // Per edge of the triangulator's: whether a triangle joins it to the one before.
    std::vector<unsigned char> joined;
    // The triangulator's edges, and the vertex pairs of the rims once the cap centres are in.
    std::size_t edges = 0, pairs = 0;
    std::vector<Join> joins;
    // Whether data 7 holds each strip's join code in place of the stroke's distance.
    bool codesInData = false;
    // The triangles for the interior's receiver and for the joins'.
    std::vector<std::uint16_t> interiorIndices, joinedIndices;
};

// One stage of a fringe: reworks the strips and hands them on.
class SweptStage {
public:
    virtual void operator()(SweptStrips& strips) const = 0;

protected:
    ~SweptStage() = default;
};

// A capped end and a capped start about one stamp centre, each strip at least a quad long, become one join
// where their inner sides can meet at the mitre point: both caps go. Where it cannot (sharp turns, folds of a
// curve tighter than the half width) only the later cap goes.
class SweptJoinMerge final : public SweptStage {
public:
    SweptJoinMerge(const SweptStage& next, float fringe) : next_(next), fringe_(fringe) {}
    void operator()(SweptStrips& strips) const override;

private:
    const SweptStage& next_;
    float fringe_;
};

// Each strip's coordinate towards a gentle join runs on by a power of two past it; with codes in the data, each
// strip carries in place of the stroke's distance a code of how far it runs on and how each joined end turns
// (SweptFringe::joinCode), for joins of a stroke some dozen device pixels wide or wider.
class SweptJoinCodes final : public SweptStage {
public:
    enum class Codes { None, InData };
    SweptJoinCodes(const SweptStage& next, float fringe, Codes codes) : next_(next), fringe_(fringe), codes_(codes) {}
    void operator()(SweptStrips& strips) const override;

private:
    const SweptStage& next_;
    float fringe_;
    Codes codes_;
};

// The rim: a capped end's quad gets a centre edge (the end's width and flow stay on the body), every edge moves
// out by the fringe on both sides, its v with it, and capped ends move out along the strip, u and w with them.
class SweptRims final : public SweptStage {
public:
    SweptRims(const SweptStage& next, float fringe) : next_(next), fringe_(fringe) {}
    void operator()(SweptStrips& strips) const override;

private:
    void insertCapCentres(SweptStrips& s) const;
    void pushRims(SweptStrips& s) const;
    void pushCapEnds(SweptStrips& s) const;

    const SweptStage& next_;
    float fringe_;
};

// Each leg's inner side at a sharp join runs a fringe's width past the mitre line, so that the pixels of the
// concave corner see both legs' rims.
class SweptLegOverlap final : public SweptStage {
public:
    SweptLegOverlap(const SweptStage& next, float fringe) : next_(next), fringe_(fringe) {}
    void operator()(SweptStrips& strips) const override;

private:
    const SweptStage& next_;
    float fringe_;
};

// At each join the inner sides meet at the mitre point (or past it, by the leg overlap), and a fan closes the
// outer side.
class SweptJoinClose final : public SweptStage {
public:
    SweptJoinClose(const SweptStage& next, float fringe) : next_(next), fringe_(fringe) {}
    void operator()(SweptStrips& strips) const override;

private:
    void close(SweptStrips& s, const SweptStrips::Join& join) const;

    const SweptStage& next_;
    float fringe_;
};

// The body of a strip (where its coordinates read the tip's whole row) splits along its edges into a band
// along each rim, as deep as the antialiasing reaches, and the part between, whose fragments lie wholly inside
// the outline: that part goes to the interior's triangles.
class SweptInteriorSplit final : public SweptStage {
public:
    SweptInteriorSplit(const SweptStage& next, float fringe) : next_(next), fringe_(fringe) {}
    void operator()(SweptStrips& strips) const override;

    struct BodyQuad {
        std::size_t a, b;
        std::size_t t0, t1;
    };

private:
    void measure(const SweptStrips& s, std::vector<BodyQuad>& quads, std::vector<float>& from,
                 std::vector<float>& to) const;
    void cut(SweptStrips& s, const std::vector<BodyQuad>& quads, const std::vector<float>& from,
             const std::vector<float>& to) const;

    const SweptStage& next_;
    float fringe_;
};

// The triangles whose provoking vertex, the last, carries a code go to the joins' triangles.
class SweptJoinedRoute final : public SweptStage {
public:
    explicit SweptJoinedRoute(const SweptStage& next) : next_(next) {}
    void operator()(SweptStrips& strips) const override;

private:
    const SweptStage& next_;
};

// The end of the chain: the strips' triangles to the first receiver, then the joins' and the interior's to theirs.
class SweptStripsOut final : public SweptStage {
public:
    SweptStripsOut(const TriDataReceiver& next, const TriDataReceiver* interior, const TriDataReceiver* joined)
        : next_(next), interior_(interior), joined_(joined)
    {
    }
    void operator()(SweptStrips& strips) const override;

private:
    const TriDataReceiver& next_;
    const TriDataReceiver* interior_;
    const TriDataReceiver* joined_;
};

} // namespace renderer
