/*
 * Draws known pixels into small surfaces, runs one operation on them and compares what is read
 * back byte for byte: scratch loans, clearing, saved state, vector drawing and mementos. Surfaces
 * come from one factory, and their colour buffers are filled by direct upload. Uploads and reads
 * both count rows from the bottom, as GL does, so they compare without a flip; the vector test
 * alone turns the rows over to speak of the picture's top.
 */
#include "engine/renderer/testing/RendererTestSupport.h"

#include "engine/base/streams/DataProvider.h"
#include "engine/base/images/ImageDataProvider.h"
#include "engine/base/stores/KeyValueStore.h"
#include "engine/renderer/textured/TexturedSurface.h"
#include "platform/gl/GL.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace renderer::test {
namespace {

using gpu::RenderContext;
using V4 = geom::Vector<4, float>;

// Premultiplied pixels, different in every channel, row and column.
std::vector<Pixel> pattern(int width, int height)
{
    std::vector<Pixel> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The remainder keeps alpha between 255 and 255 - 9 * 15 = 120, and x / width and y /
            // height stay below one, so no colour exceeds its alpha. At x = 1, y = 0 in a width of
            // 16, alpha is 246 and red is 246 / 16 = 15.
            const std::uint8_t a = std::uint8_t(255 - 9 * ((x + 2 * y) % 16));
            pixels.push_back({std::uint8_t(a * x / width), std::uint8_t(a * y / height), std::uint8_t(a / 3), a});
        }
    }
    return pixels;
}

class SurfaceTest : public TargetTest {
protected:
    std::shared_ptr<TexturedSurface> make(int width = 16, int height = 8)
    {
        auto surface = factoryOfSurfaces.create(target(), width, height, true);
        EXPECT_TRUE(surface);
        return surface;
    }
    // Uploads the whole colour buffer without checking the vector's size, so it must hold at least
    // width * height pixels.
    void fill(TexturedSurface& surface, const std::vector<Pixel>& pixels)
    {
        gpu::Texture& color = *surface.colorBuffer();
        color.setPixels(context(), 0, 0, int(color.width()), int(color.height()), color.width() * 4, pixels.data());
    }

    TexturedSurface::Factory factoryOfSurfaces;
};

TEST_F(SurfaceTest, ScratchTexturesAreLentOneAtATime)
{
    auto surface = make();
    gpu::Texture* first = nullptr;
    {
        TexturedSurface::ScratchBuffer scratch(target(), *surface);
        first = scratch.texture();
        ASSERT_TRUE(first);
        gpu::Texture* other = nullptr;
        // The loan made above is still open, so each way of asking again is tried: the plain call
        // and acquire() return false, while the constructor, which has no return value, throws.
        EXPECT_FALSE(surface->acquireScratchBuffer(target(), other));
        EXPECT_THROW(TexturedSurface::ScratchBuffer(target(), *surface), std::bad_alloc);
        TexturedSurface::ScratchBuffer quiet;
        EXPECT_FALSE(quiet.acquire(target(), *surface));
    }
    // The end of the inner block returned the loan; the same pointer shows that the texture is
    // reused, not made anew.
    TexturedSurface::ScratchBuffer again(target(), *surface);
    EXPECT_EQ(again.texture(), first);
}

TEST_F(SurfaceTest, AScratchTextureMadeAtItsFirstLoanIsClearAndLeavesTheDrawsBindingsAlone)
{
    auto surface = make(4, 4);
    fill(*surface, pattern(4, 4));
    // Binding the colour buffer first gives the loan a state it could disturb; from default
    // bindings, code that simply reset them to zero would pass unnoticed.
    ASSERT_TRUE(context().bindBuffer(RenderContext::BufferName::Color, *surface->colorBuffer(), 0));
    GLint framebuffer = 0, texture = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    TexturedSurface::ScratchBuffer scratch(target(), *surface);
    ASSERT_TRUE(scratch.texture());
    GLint framebufferAfter = 0, textureAfter = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebufferAfter);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &textureAfter);
    EXPECT_EQ(framebufferAfter, framebuffer);
    EXPECT_EQ(textureAfter, texture);
    for (const Pixel& p : read(*scratch.texture())) {
        EXPECT_EQ(p, (Pixel{0, 0, 0, 0}));
    }
    // The colour buffer was bound when the scratch texture was made, so a clear sent to the wrong
    // target would have wiped this pattern.
    EXPECT_EQ(read(*surface->colorBuffer()), pattern(4, 4)) << "the colour buffer is not the one made";
}

TEST_F(SurfaceTest, AFailingPigmentBufferMeansNoSurface)
{
    // These local types make creation fail at one chosen point: the factory supplies a pigment
    // buffer whose acquire() refuses, and create() has to turn that into a null surface.
    struct Refusing : TexturedSurface::NullPigmentBuffer {
        bool acquire(GPUTarget&, gpu::Texture&, int, int) override { return false; }
    };
    struct RefusingFactory : TexturedSurface::Factory {
        TexturedSurface::PigmentBuffer* createPigmentBuffer() const override { return new Refusing; }
    };
    RefusingFactory refusing;
    EXPECT_FALSE(refusing.create(target(), 4, 4, true));
    EXPECT_TRUE(refusing.create(target(), 4, 4, false)) << "without pigment the null buffer is used";

    TexturedSurface::NullPigmentBuffer pigment;
    // Time does not run backwards: 2 followed by 1 leaves 2, and clear() returns it to 0. The
    // temporary surface from make() lives to the end of each statement, so the texture reference
    // holds during the call.
    pigment.advanceTimeTo(target(), *make()->colorBuffer(), 2);
    pigment.advanceTimeTo(target(), *make()->colorBuffer(), 1);
    EXPECT_EQ(pigment.time(), 2);
    pigment.clear(target());
    EXPECT_EQ(pigment.time(), 0);
}

TEST_F(SurfaceTest, ClearOpaqueWhitensTheColourBufferAndEmptiesTheScratch)
{
    auto surface = make(4, 4);
    fill(*surface, pattern(4, 4));
    surface->clear(target(), true);
    for (const Pixel& p : read(*surface->colorBuffer())) {
        EXPECT_EQ(p, (Pixel{255, 255, 255, 255}));
    }
    TexturedSurface::ScratchBuffer scratch(target(), *surface);
    for (const Pixel& p : read(*scratch.texture())) {
        EXPECT_EQ(p, (Pixel{0, 0, 0, 0}));
    }
}

TEST_F(SurfaceTest, SavedColourStateRestoresByteExactlyFromATIFFFile)
{
    const std::string root = testing::TempDir() + "/surface-state";
    auto store = base::FileSystemKeyValueStore::createTemporary(root);
    auto source = make(16, 8);
    const std::vector<Pixel> pixels = pattern(16, 8);
    fill(*source, pixels);
    TexturedSurface::StateMediator(target(), *source, false).save(*store);

    const std::string file = store->root() + "/color.tiff";
    // An outside program judges the file, so a mistake shared by save and restore cannot hide. It
    // has to be on the path, or the shell returns a nonzero status and the check fails. The quotes
    // keep a directory name with spaces in one argument.
    const std::string command = "tiffinfo '" + file + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "tiffinfo accepts " << file;

    for (bool blitRestore : {false, true}) {
        SCOPED_TRACE(blitRestore);
        auto restored = make(16, 8);
        TexturedSurface::StateMediator(target(), *restored, blitRestore).restore(*store);
        EXPECT_EQ(read(*restored->colorBuffer()), pixels);
    }
}

TEST_F(SurfaceTest, RestoreIgnoresAStateThatDoesNotFit)
{
    auto surface = make(4, 4);
    const std::vector<Pixel> kept = pattern(4, 4);
    // These bytes would show if they were copied as alpha: the pattern's alpha is 255 less a
    // multiple of 9, which never gives 0x7f = 127.
    std::vector<std::uint8_t> bytes(8 * 8 * 8, 0x7f);
    struct Case {
        const char* name;
        std::uint64_t x, y, z, xstep, ystep, bpc, size;
    };
    // Steps and sizes are in bytes. The first four images are consistent in themselves, such as 8
    // pixels * 4 bytes * 4 rows = 128, but do not match a 4 by 4 surface of four 8-bit components.
    // The last has the right shape, needs 16 * 4 = 64 bytes and brings 40.
    const Case cases[] = {
        {"wider", 8, 4, 4, 4, 32, 8, 128},
        {"taller", 4, 8, 4, 4, 16, 8, 128},
        {"three components", 4, 4, 3, 3, 12, 8, 48},
        {"sixteen bits", 4, 4, 4, 8, 32, 16, 128},
        {"rows short of the data", 4, 4, 4, 4, 16, 8, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill(*surface, kept);
        base::MemoryKeyValueStore store;
        auto data = std::make_shared<base::MemoryDataProvider>(bytes.data(), c.size, false);
        store.put("color.tiff", base::ImageDataProvider::create(c.x, c.y, c.z, c.xstep, c.ystep, c.bpc, false, data));
        TexturedSurface::StateMediator(target(), *surface, true).restore(store);
        EXPECT_EQ(read(*surface->colorBuffer()), kept);
    }
    base::MemoryKeyValueStore empty;
    TexturedSurface::StateMediator(target(), *surface, false).restore(empty);
    EXPECT_EQ(read(*surface->colorBuffer()), kept);
}

TEST_F(SurfaceTest, VectorDrawingKeepsItsColoursAndPlaceThroughSaveAndRestore)
{
    const int w = 16, h = 8;
    auto surface = make(w, h);
    surface->clear(target(), false);
    // Content space has y growing down the page; its top (y minimum) maps to +1.
    const geom::Affinity<float> contentToNDC{2.0f / w, 0, 0, -2.0f / h, -1, 1};
    {
        TexturedSurface::VectorContext vector;
        // The transform takes x = 0 to -1 and x = 16 to 1, y = 0 to 1 and y = 8 to -1. The
        // surrounding block ends the vector context before the pixels are read.
        ASSERT_TRUE(vector.acquire(target(), *surface, *surface->colorBuffer(), contentToNDC,
                                   geom::Box<float>{0, float(w), 0, float(h)}));
        vector.context()->fillRect(0, 0, w / 2.0f, h / 2.0f, V4{1, 0, 0, 1});
    }
    std::vector<Pixel> pixels = read(*surface->colorBuffer());
    // GL rows count from the bottom: the top left of the picture is the last row's first pixel.
    std::vector<Pixel> topDown;
    for (int y = h - 1; y >= 0; --y) {
        topDown.insert(topDown.end(), pixels.begin() + y * w, pixels.begin() + (y + 1) * w);
    }
    writeForInspection("surface_vector_top_left", topDown[0].data(), w, h);
    EXPECT_EQ(topDown[0], (Pixel{255, 0, 0, 255})) << "top left is red, not blue";
    // The rectangle covers x 0 to 8 and y 0 to 4, so its last pixel is 7 + 3 * 16 = 55. The next
    // two checks look just past its right and its bottom edge.
    EXPECT_EQ(topDown[w / 2 - 1 + (h / 2 - 1) * w], (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(topDown[w / 2], (Pixel{0, 0, 0, 0})) << "top right";
    EXPECT_EQ(topDown[(h / 2) * w], (Pixel{0, 0, 0, 0})) << "bottom left";

    base::MemoryKeyValueStore store;
    TexturedSurface::StateMediator(target(), *surface, false).save(store);
    auto image = store.get("color.tiff");
    ASSERT_TRUE(image);
    auto* bytes = dynamic_cast<base::RandomAccessDataProvider*>(image->data().get());
    ASSERT_TRUE(bytes);
    const auto* saved = static_cast<const std::uint8_t*>(bytes->data());
    // Saved rows start at the bottom too, so the picture's top left begins at 7 * ystep. Looking
    // at the stored bytes catches a red and blue swap that save and restore would both make and so
    // cancel.
    const std::size_t lastRow = std::size_t(h - 1) * image->ystep();
    EXPECT_EQ((Pixel{saved[lastRow], saved[lastRow + 1], saved[lastRow + 2], saved[lastRow + 3]}),
              (Pixel{255, 0, 0, 255}))
        << "stored red, green, blue, alpha";

    auto restored = make(w, h);
    TexturedSurface::StateMediator(target(), *restored, true).restore(store);
    EXPECT_EQ(read(*restored->colorBuffer()), pixels) << "no red and blue swap on restore";
}

TEST_F(SurfaceTest, MementoRestoresOnlyInsideTheScissor)
{
    auto surface = make(8, 8);
    const std::vector<Pixel> original = pattern(8, 8);
    fill(*surface, original);
    auto memento = surface->createMemento(target());
    ASSERT_TRUE(memento);
    context().enableScissor();
    context().setScissorRect(0, 0, 1, 1);
    // Saving under a one-pixel scissor checks that the whole surface is captured anyway, since the
    // part restored later lies outside that pixel.
    memento->save(target(), *surface);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST)) << "save puts the scissor state back";

    surface->clear(target(), true); // scissored: only the corner pixel whitens
    // The scissor limits drawing and clearing but not uploads, so this whitens all 64 pixels and
    // one that is not restored is known to be white.
    fill(*surface, std::vector<Pixel>(64, Pixel{255, 255, 255, 255}));
    context().setScissorRect(2, 2, 3, 3);
    memento->restore(target(), *surface);
    context().disableScissor();
    const std::vector<Pixel> after = read(*surface->colorBuffer());
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 2 && y < 5;
            const Pixel expected = inside ? original[y * 8 + x] : Pixel{255, 255, 255, 255};
            EXPECT_EQ(after[y * 8 + x], expected) << x << "," << y;
        }
    }
    memento->destroy();
}

} // namespace
} // namespace renderer::test
