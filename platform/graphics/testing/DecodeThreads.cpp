/*
 * Counts image decodes by whether they run on the main thread. The linker sends calls of four
 * decoding entry points to the wrappers here, which add to one of two counters and then hand the
 * arguments to the codec. DecodeThreads objects only read and reset those counters, which belong
 * to the whole process, so two objects in use at once share and clear the same counts.
 */
#include "platform/graphics/testing/DecodeThreads.h"

#include "platform/foundation/runloop/RunLoop.h"
#include "platform/graphics/ImageIO.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Atomic, because decodes may run on several threads at once.
std::atomic<std::size_t> gOnMain{0};
std::atomic<std::size_t> gOffMain{0};

// Runs before the codec, so a decode that throws is counted too.
void record()
{
    (ns::RunLoop::isMainThread() ? gOnMain : gOffMain).fetch_add(1, std::memory_order_relaxed);
}

} // namespace

// The link seam: with --wrap=<symbol>, every call of the entry point from another object reaches its __wrap_
// form, which counts and calls the codec itself through __real_. The names are those of the entry points' mangled
// symbols (cmake pelloc_record_decode_threads lists the same).
cg::Image realDecodeImageBytes(const std::uint8_t* bytes, std::size_t size) __asm__("__real__ZN2cg11decodeImageEPKhm");
cg::Image
realDecodeImageVector(const std::vector<std::uint8_t>& bytes) __asm__("__real__ZN2cg11decodeImageERKSt6vectorIhSaIhEE");
cg::Image realDecodeImageFile(const std::string& path) __asm__(
    "__real__ZN2cg15decodeImageFileERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE");
std::vector<cg::ImageFrame> realDecodeImageFrames(const std::vector<std::uint8_t>& bytes) __asm__(
    "__real__ZN2cg17decodeImageFramesERKSt6vectorIhSaIhEE");

// A change to an entry point's signature changes its mangled name, so both its strings here and
// the linker option must follow.
cg::Image wrapDecodeImageBytes(const std::uint8_t* bytes, std::size_t size) __asm__("__wrap__ZN2cg11decodeImageEPKhm");
cg::Image
wrapDecodeImageVector(const std::vector<std::uint8_t>& bytes) __asm__("__wrap__ZN2cg11decodeImageERKSt6vectorIhSaIhEE");
cg::Image wrapDecodeImageFile(const std::string& path) __asm__(
    "__wrap__ZN2cg15decodeImageFileERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE");
std::vector<cg::ImageFrame> wrapDecodeImageFrames(const std::vector<std::uint8_t>& bytes) __asm__(
    "__wrap__ZN2cg17decodeImageFramesERKSt6vectorIhSaIhEE");

cg::Image wrapDecodeImageBytes(const std::uint8_t* bytes, std::size_t size)
{
    record();
    return realDecodeImageBytes(bytes, size);
}

cg::Image wrapDecodeImageVector(const std::vector<std::uint8_t>& bytes)
{
    record();
    return realDecodeImageVector(bytes);
}

cg::Image wrapDecodeImageFile(const std::string& path)
{
    record();
    return realDecodeImageFile(path);
}

std::vector<cg::ImageFrame> wrapDecodeImageFrames(const std::vector<std::uint8_t>& bytes)
{
    record();
    return realDecodeImageFrames(bytes);
}

namespace cg::testing {

// Starts from zero, leaving out decodes made before construction.
DecodeThreads::DecodeThreads()
{
    reset();
}

DecodeThreads::~DecodeThreads() = default;

std::size_t DecodeThreads::onMainThread() const
{
    return gOnMain.load();
}

std::size_t DecodeThreads::offMainThread() const
{
    return gOffMain.load();
}

// Clears the counters one after the other, so a decode running meanwhile may still be counted.
void DecodeThreads::reset()
{
    gOnMain.store(0);
    gOffMain.store(0);
}

} // namespace cg::testing
