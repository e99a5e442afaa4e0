/*
 * Runs each pairing of the four variants and two laws through PenProgram::key and preprocess, and
 * pins the key's text and the exact defines. The programs are only constructed, never loaded, so
 * no GPU context is made here.
 */
#include "engine/operators/pen/PenStroker.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using Variant = renderer::PenProgram::Variant;
using Law = renderer::PenProgram::Law;

// Each variant and law has a program of its own, and its fragment stage is told which one it is right after
// the version line.
TEST(PenProgramTest, EachVariantAndLawHasItsOwnKeyAndDefines)
{
    struct Case {
        Variant variant;
        Law law;
        const char* key;
        const char* defines;
    };
    // The order of the defines is pinned too: the dots define comes before the square law's, the
    // interior and joins defines after it.
    const Case cases[] = {
        {Variant::Strips, Law::Gamma, "default.pen", ""},
        {Variant::Strips, Law::Square, "default.pen.square", "#define SWEPT_SQUARE_LAW 1\n"},
        {Variant::Dots, Law::Gamma, "default.pen.dots", "#define SWEPT_DOTS 1\n"},
        {Variant::Dots, Law::Square, "default.pen.dots.square", "#define SWEPT_DOTS 1\n#define SWEPT_SQUARE_LAW 1\n"},
        {Variant::Interior, Law::Gamma, "default.pen.interior", "#define SWEPT_INTERIOR 1\n"},
        {Variant::Interior, Law::Square, "default.pen.interior.square",
         "#define SWEPT_SQUARE_LAW 1\n#define SWEPT_INTERIOR 1\n"},
        {Variant::Joins, Law::Gamma, "default.pen.joins", "#define SWEPT_JOINS 1\n"},
        {Variant::Joins, Law::Square, "default.pen.joins.square",
         "#define SWEPT_SQUARE_LAW 1\n#define SWEPT_JOINS 1\n"},
    };
    // Holds addresses, not texts, so the final size check fails if two pairings return the same
    // Key object.
    std::set<const renderer::GPUTarget::Key*> keys;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const renderer::GPUTarget::Key& key = renderer::PenProgram::key(c.variant, c.law);
        EXPECT_EQ(key, renderer::GPUTarget::Key(c.key));
        keys.insert(&key);
        renderer::PenProgram program(c.variant, c.law);
        std::string vertex = "#version 300 es\nvoid main() {}\n";
        std::string fragment = "#version 300 es\nvoid main() {}\n";
        ASSERT_TRUE(program.preprocess(vertex, fragment));
        // The vertex stage must come back unchanged. In the fragment stage the defines follow the
        // first line because GLSL wants #version ahead of other code.
        EXPECT_EQ(vertex, "#version 300 es\nvoid main() {}\n");
        EXPECT_EQ(fragment, std::string("#version 300 es\n") + c.defines + "void main() {}\n");
    }
    EXPECT_EQ(keys.size(), std::size(cases));
}

} // namespace
