/*
 * Checks the key-value set that configures strokes: how each kind of value is stored, copied and
 * read back, and what a Stroker makes of it. Reads name a key and a fallback, and the tests pin
 * down when the fallback is used and when a present value is converted instead. Setup applies
 * those reads together with rules of its own, such as limits tied to the version. Ownership is
 * checked through image reference counts and by comparing payload addresses: images are shared,
 * while nested sets and arrays are copied.
 */
#include "engine/brushengine/Parameters.h"
#include "engine/brushengine/Stroker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using namespace BrushEngine;

// A new ImageRef already holds an image, so it can be resized at once. Pixels get 4 channels.
ImageRef imageOfSize(std::uint32_t width, std::uint32_t height)
{
    ImageRef image;
    image->ResizeImage(width, height, 4);
    return image;
}

// One table row: fill writes the keys into a new set, and check looks at the Stroker after Setup.
// The set is passed to check too, so that a row can also read it directly.
struct KeyCase {
    const char* name;
    std::function<void(Parameters&)> fill;
    std::function<void(const Stroker&, const Parameters&)> check;
};

TEST(BrushParameters, KeysReadWithTheirKindsAndDefaults)
{
    const KeyCase cases[] = {
        {"ribbon reads as ended", [](Parameters& p) { p["mode"] = "ribbon"; },
         [](const Stroker& s, const Parameters&) { EXPECT_EQ(s.mode(), kStrokeModeEnded); }},
        {"splat", [](Parameters& p) { p["mode"] = "splat"; },
         [](const Stroker& s, const Parameters&) { EXPECT_EQ(s.mode(), kStrokeModeSplat); }},
        {"vector", [](Parameters& p) { p["mode"] = "vector"; },
         [](const Stroker& s, const Parameters&) { EXPECT_EQ(s.mode(), kStrokeModeVector); }},
        {"Splat is not splat", [](Parameters& p) { p["mode"] = "Splat"; },
         [](const Stroker& s, const Parameters& p) {
             // The stroker falls back to the ended mode for unknown text, while a direct read
             // returns whatever fallback it was given. Matching is case-sensitive.
             EXPECT_EQ(s.mode(), kStrokeModeEnded);
             EXPECT_EQ(p.ReadStrokeMode("mode", kStrokeModeNone), kStrokeModeNone);
         }},
        {"width as a string reads as absent", [](Parameters& p) { p["width"] = "3"; },
         [](const Stroker& s, const Parameters&) { EXPECT_EQ(s.width(), 1.0f); }},
        {"negative colour reads 0", [](Parameters& p) { p["color"].SetNumber(-1); },
         [](const Stroker& s, const Parameters&) { EXPECT_EQ(s.color(), 0u); }},
        {"colour above 32 bits saturates", [](Parameters& p) { p["color"].SetNumber(4294967296.0); },
         [](const Stroker& s, const Parameters&) { EXPECT_EQ(s.color(), 4294967295u); }},
        {"colour is truncated", [](Parameters& p) { p["color"].SetNumber(4278190080.9); },
         [](const Stroker& s, const Parameters&) { EXPECT_EQ(s.color(), 0xFF000000u); }},
        {"not monochrome gives grey", [](Parameters& p) { p["monochrome"].SetBoolean(false); },
         [](const Stroker& s, const Parameters&) { EXPECT_EQ(s.color(), 0xFF7F7F7Fu); }},
        {"monochrome absent gives black", [](Parameters&) {},
         [](const Stroker& s, const Parameters&) { EXPECT_EQ(s.color(), 0xFF000000u); }},
        {"aspect from the texture",
         [](Parameters& p) {
             // An aspect of 0 counts as not given, so it is taken from the texture as height over
             // width: 128 / 64 = 2.
             p["sourceaspect"].SetNumber(0);
             p["maintexture"].SetImage(imageOfSize(64, 128));
         },
         [](const Stroker& s, const Parameters&) { EXPECT_EQ(s.aspect(), 2.0f); }},
        {"aspect given",
         [](Parameters& p) {
             // A given aspect wins over the texture, which alone would have given 2.
             p["sourceaspect"].SetNumber(0.25);
             p["maintexture"].SetImage(imageOfSize(64, 128));
         },
         [](const Stroker& s, const Parameters&) { EXPECT_EQ(s.aspect(), 0.25f); }},
        {"aspect of an empty image reference",
         [](Parameters& p) {
             ImageRef none;
             // Leaves the reference without an image. The key is then present but has no size to
             // read, and the aspect is 1.
             none.SetInvalid();
             p["maintexture"].SetImage(none);
         },
         [](const Stroker& s, const Parameters&) { EXPECT_EQ(s.aspect(), 1.0f); }},
        {"seed below version 2 is 0", [](Parameters& p) { p["randseed"].SetNumber(7); },
         [](const Stroker& s, const Parameters&) { EXPECT_EQ(s.randomSeed(), 0u); }},
        {"seed with version 2",
         [](Parameters& p) {
             p["randseed"].SetNumber(7);
             // The seed takes effect only with this version; the row before stores the same 7 and
             // gets 0.
             p["version"].SetNumber(2);
         },
         [](const Stroker& s, const Parameters&) { EXPECT_EQ(s.randomSeed(), 7u); }},
        {"percentages and the half-width floor",
         [](Parameters& p) {
             p["opacity"].SetNumber(50);
             p["width"].SetNumber(8);
             p["minwidth"].SetNumber(25);
         },
         [](const Stroker& s, const Parameters&) {
             EXPECT_EQ(s.opacity(), 0.5f);
             // The minimum is a percentage of the width and is kept as a half-width: 25% of 8 is
             // 2, and half of that is 1.
             EXPECT_EQ(s.minimumHalfWidth(), 1.0f);
         }},
        {"wrap and split",
         [](Parameters& p) {
             p["wrapmode"] = "stretch";
             p["split"] = "hard";
         },
         [](const Stroker& s, const Parameters& p) {
             EXPECT_EQ(s.wrapMode(), kWrapModeStretch);
             EXPECT_EQ(p.ReadSplitMode("split", kSplitModeNone), kSplitModeHard);
             // A key that is not there returns the fallback unchanged.
             EXPECT_EQ(p.ReadWrapMode("missing", kWrapModeMirror), kWrapModeMirror);
         }},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own set and stroker, so no key or state leaks from one row into the
        // next.
        Parameters p;
        c.fill(p);
        Stroker stroker;
        // Construction alone does not count as set up; only the Setup call below changes that.
        EXPECT_FALSE(stroker.isSetUp());
        EXPECT_TRUE(stroker.Setup(p));
        EXPECT_TRUE(stroker.isSetUp());
        c.check(stroker, p);
    }
}

TEST(BrushParameters, FlagsAreTrueOnlyForBooleans)
{
    Parameters p;
    p["yes"].SetBoolean(true);
    p["no"].SetBoolean(false);
    p["number"].SetNumber(1);
    EXPECT_TRUE(p.ReadFlag("yes", false));
    EXPECT_FALSE(p.ReadFlag("no", true));
    // The number 1 is not taken as true. A value of another kind gives the fallback, so the same
    // key reads false here and true on the next line.
    EXPECT_FALSE(p.ReadFlag("number", false));
    EXPECT_TRUE(p.ReadFlag("number", true));
    EXPECT_TRUE(p.ReadFlag("missing", true));
    EXPECT_EQ(p.ReadUnsigned("nan", 0), 0u);
    // NaN is a number that is present, so the result is 0 and not the fallback 5. Converting NaN
    // to an integer directly would be undefined behaviour.
    p["nan"].SetNumber(std::nan(""));
    EXPECT_EQ(p.ReadUnsigned("nan", 5), 0u);
}

TEST(BrushParameters, ReadIsStringComparesBytes)
{
    Parameters p;
    p["guid"] = std::string("ab\0c", 4).c_str(); // a C string stops at the NUL
    // Unlike the assignment above, this keeps all 7 bytes, including the NUL. The comparison with
    // the 5 bytes of "ended" therefore fails, where a C string comparison would have stopped early
    // and matched.
    p["mode"].SetString(std::string("ended\0x", 7));
    EXPECT_TRUE(p.ReadIsString("guid", "ab"));
    EXPECT_FALSE(p.ReadIsString("mode", "ended"));
    EXPECT_FALSE(p.ReadIsString("missing", ""));
    p["width"].SetNumber(3);
    // Numbers are not turned into text for the comparison.
    EXPECT_FALSE(p.ReadIsString("width", "3"));
}

TEST(BrushParameters, ReadImageSharesOrMakesOnePixel)
{
    Parameters p;
    ImageRef texture = imageOfSize(2, 2);
    p["maintexture"].SetImage(texture);
    // One reference is held by the local variable and one by the stored value; storing does not
    // copy the pixels.
    EXPECT_EQ(texture->references, 2);
    {
        // Reading adds a third reference to the same image, and the end of this block gives it
        // back.
        ImageRef read = p.ReadImage("maintexture", {});
        EXPECT_EQ(read.get(), texture.get());
        EXPECT_EQ(texture->references, 3);
    }
    EXPECT_EQ(texture->references, 2);

    // A missing key makes a new 1 × 1 image in the given colour. Its count is 1, so the caller
    // alone holds it and the set does not store it.
    const ImageRef white = p.ReadImage("missing", {255, 255, 255, 255});
    ASSERT_FALSE(white.empty());
    EXPECT_EQ(white->width, 1u);
    EXPECT_EQ(white->height, 1u);
    EXPECT_EQ(white->channels, 4u);
    EXPECT_EQ(white->references, 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(white->pixels[i], 255);
    }

    ImageRef none;
    none.SetInvalid();
    p["empty"].SetImage(none);
    EXPECT_TRUE(p.ReadImage("empty", {}).empty());
}

TEST(BrushParameters, ValuesOwnTheirPayloads)
{
    Parameters inner;
    inner["width"].SetNumber(4);
    Value nested;
    nested.SetParameters(&inner);
    // Changes only the original: the nested value took its own copy, so the clone below still
    // reads 4.
    inner["width"].SetNumber(5);

    Value clone;
    clone.SetClone(nested);
    ASSERT_NE(clone.parameters(), nullptr);
    EXPECT_NE(clone.parameters(), nested.parameters());
    EXPECT_EQ(clone.parameters()->ReadNumber("width", 0), 4);

    ImageRef image;
    Value picture;
    picture.SetImage(image);
    EXPECT_EQ(image->references, 2);
    {
        Value copy;
        copy.SetClone(picture);
        EXPECT_EQ(copy.image(), image.get());
        EXPECT_EQ(image->references, 3);
        copy.SetNumber(1); // releasing the image drops its reference
        EXPECT_EQ(image->references, 2);
    }
    // Clearing the value releases its reference, leaving the local one.
    picture.SetNull();
    EXPECT_EQ(image->references, 1);

    Value text;
    text.SetString("ended");
    // Points to the string object itself, not to its characters. Setting a longer text may move
    // the characters, but the object is reused, so the pointer stays valid for both assignments
    // below.
    const std::string* held = text.string();
    text.SetString("a much longer string than the first, so it cannot be the same buffer");
    EXPECT_EQ(text.string(), held);
    text = "splat";
    EXPECT_EQ(text.string(), held);
    EXPECT_EQ(*text.string(), "splat");

    Value list;
    Value element;
    element.SetParameters(&inner);
    list.SetArray({element});
    // Copying an array copies its elements deeply as well, so the nested sets have different
    // addresses.
    Value listCopy(list);
    ASSERT_NE(listCopy.array(), nullptr);
    ASSERT_EQ(listCopy.array()->size(), 1u);
    EXPECT_NE((*listCopy.array())[0].parameters(), (*list.array())[0].parameters());

    // A value may be set from what it holds.
    Parameters outer;
    outer["child"].SetParameters(&inner);
    Value& child = outer["child"];
    // The source is also the target here. Releasing the old payload before copying it would read
    // freed memory, so the copy has to come first. The width is 5 because inner was changed before
    // it was stored.
    child.SetClone(child);
    EXPECT_EQ(child.parameters()->ReadNumber("width", 0), 5);
}

TEST(BrushParameters, CopiesAreDeep)
{
    ImageRef image;
    Parameters inner;
    inner["n"].SetNumber(1);
    Parameters p;
    p["inner"].SetParameters(&inner);
    p["image"].SetImage(image);
    p["mode"] = "splat";

    Parameters copy(p);
    EXPECT_EQ(copy.size(), 3u);
    EXPECT_NE(copy.Find("inner")->parameters(), p.Find("inner")->parameters());
    EXPECT_EQ(copy.Find("image")->image(), image.get());
    // Held by the local variable, the original set and the copy. Nested sets are duplicated, but
    // images only gain a reference.
    EXPECT_EQ(image->references, 3);
    EXPECT_TRUE(copy.ReadIsString("mode", "splat"));

    // Replaces the contents instead of merging: the three old keys go, the image loses one
    // reference, and only "n" remains.
    copy.CopyFrom(inner);
    EXPECT_EQ(copy.size(), 1u);
    EXPECT_EQ(image->references, 2);
    EXPECT_EQ(copy.ReadNumber("n", 0), 1);
}

} // namespace
