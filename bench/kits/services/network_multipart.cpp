// The boundary reader over a 64 MiB multipart file with a 32 KiB buffer, against read() of the same file
// through the same buffer with a memmem scan for the boundary; and the multipart body stream read
// through, against read() of its part files one after the other. Files stay in the page cache.
#include "model/network/VoruzaNetworkHTTPRequestMultipartBodyStream.h"
#include "model/network/VoruzaSearchInptStreamUtil.h"
#include "platform/foundation/files/Stream.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Measures two paths, each paired with a plain read() loop as its ceiling: finding boundaries in
// one file, and streaming a body assembled from parts. The four benchmarks share one BenchFiles,
// built on first use and removed at exit, and one 32 KiB buffer size. Each loop checks its own
// work, boundaries found or bytes delivered, and aborts on a mismatch, so a wrong result never
// becomes a timing. NullOutput takes the bytes that the boundary reader passes on.
constexpr std::size_t kBodySize = std::size_t(64) << 20;
constexpr std::size_t kBuffer = 32768;
// Must divide kBodySize evenly: BenchFiles gives every part kBodySize / kParts bytes, and the
// stream benchmarks require the parts to add up to exactly kBodySize. Here that is 64 MiB / 16 = 4
// MiB each.
constexpr std::size_t kParts = 16;
// 32 bytes long, counting both CRLF pairs. The generated content of each part is shortened by this
// length, so a longer boundary leaves the file sizes unchanged.
const std::string kBoundary = "\r\n--pelloc-bench-boundary-4f1c\r\n";

// Discards what it is given, as a sink that costs nothing.
class NullOutput : public ns::OutputStream {
public:
    void open() override { setStatus(ns::StreamStatus::Open); }
    void close() override { setStatus(ns::StreamStatus::Closed); }
    long write(const std::uint8_t*, std::size_t length) override
    {
        // Reporting the full length as taken means the writer has no short write to retry.
        written += length;
        return long(length);
    }
    std::size_t written = 0;
};

void writeFile(const std::string& path, const std::string& bytes)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // One write() has to take the whole string; a short write counts as failure, since a truncated
    // file would spoil the totals checked later.
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        std::abort();
    ::close(fd);
}

// The body as one file, and its parts (content files and boundary texts) for the body stream.
struct BenchFiles {
    BenchFiles()
    {
        // mkdtemp() replaces the X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/pelloc-multipart-bench-XXXXXX";
        dir = ::mkdtemp(pattern);
        std::string body;
        // Fixed start state for the xorshift generator below, so that each run measures the same
        // bytes. It must not be zero, because shifts and XORs of zero stay zero.
        std::uint64_t x = 0x9E3779B97F4A7C15ull;
        const std::size_t partSize = kBodySize / kParts;
        for (std::size_t i = 0; i < kParts; ++i) {
            // Content and boundary together fill one part: 4194304 - 32 = 4194272 bytes of
            // content.
            std::string content(partSize - kBoundary.size(), '\0');
            for (auto& c : content) {
                x ^= x << 13, x ^= x >> 7, x ^= x << 17;
                c = char(x);
            }
            const std::string path = dir + "/part" + std::to_string(i);
            writeFile(path, content);
            partFiles.push_back(path);
            // The boundary goes in front of its content, so the body opens with a boundary at
            // offset 0 and ends with content. BodyStream puts its parts in the same order.
            body += kBoundary;
            body += content;
        }
        bodyFile = dir + "/body";
        writeFile(bodyFile, body);
        boundaries = 0;
        // Counted from the finished body instead of taken as kParts, because random content could
        // hold the boundary by chance. Stepping past each hit by its full length counts without
        // overlap, as the scan in MemmemScan does.
        for (std::size_t at = 0; (at = body.find(kBoundary, at)) != std::string::npos; at += kBoundary.size())
            ++boundaries;
    }
    // The files go first, since rmdir() removes only an empty directory.
    ~BenchFiles()
    {
        for (const auto& p : partFiles)
            ::unlink(p.c_str());
        ::unlink(bodyFile.c_str());
        ::rmdir(dir.c_str());
    }
    std::string dir;
    std::string bodyFile;
    std::vector<std::string> partFiles;
    std::size_t boundaries = 0;
};

// The static is built at the first call. Each benchmark calls this before its timed loop, so
// writing the files stays out of the figures.
const BenchFiles& files()
{
    static const BenchFiles f;
    return f;
}

// A view into kBoundary that owns nothing; it stays valid because kBoundary lives as long as the
// program.
std::span<const std::uint8_t> boundaryBytes()
{
    return {reinterpret_cast<const std::uint8_t*>(kBoundary.data()), kBoundary.size()};
}

void BoundaryReader(benchmark::State& state)
{
    const auto& f = files();
    for (auto _ : state) {
        // A reader consumes its input, so each iteration opens the file from the start with a new
        // one. That set-up is inside the timing, as open() is in MemmemScan.
        auto reader = VoruzaSearchInptStreamUtil::createWithInputStream(
            ns::InputStream::inputStreamWithFileAtPath(f.bodyFile), kBuffer);
        NullOutput out;
        out.open();
        std::size_t found = 0;
        // Each true return is counted as one boundary, and the first false ends the loop. The
        // check below therefore fails if the reader misses a boundary or reports one too many.
        while (reader->copyInputIntoStream(&out, boundaryBytes()))
            ++found;
        if (found != f.boundaries)
            std::abort();
        benchmark::DoNotOptimize(out.written);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBodySize));
}
BENCHMARK(BoundaryReader)->Unit(benchmark::kMillisecond);

// The ceiling: read() into the same buffer, keeping P-1 bytes across reads, and memmem over it.
void MemmemScan(benchmark::State& state)
{
    const auto& f = files();
    std::vector<std::uint8_t> buffer(kBuffer);
    // The buffer must be larger than p - 1. Otherwise the kept bytes could fill it, read() would
    // be asked for nothing, and its 0 would look like the end of the file.
    const std::size_t p = kBoundary.size();
    for (auto _ : state) {
        int fd = ::open(f.bodyFile.c_str(), O_RDONLY);
        std::size_t kept = 0;
        std::size_t found = 0;
        for (;;) {
            // New bytes land behind the tail kept from the previous round, so a boundary split
            // between two reads becomes contiguous before memmem() sees it.
            ssize_t n = ::read(fd, buffer.data() + kept, buffer.size() - kept);
            if (n <= 0)
                break;
            std::size_t length = kept + std::size_t(n);
            std::size_t at = 0;
            while (const void* hit = ::memmem(buffer.data() + at, length - at, kBoundary.data(), p)) {
                ++found;
                // The search goes on after the whole hit, so no byte belongs to two boundaries.
                at = std::size_t(static_cast<const std::uint8_t*>(hit) - buffer.data()) + p;
            }
            // A split boundary has at most p - 1 = 31 bytes in this round, so a longer tail is not
            // needed. Bytes up to the last hit are left out: with no hit in 32768 bytes 31 are
            // kept and the next read asks for 32737, while a hit ending 10 bytes before the end
            // keeps just 10.
            kept = std::min(p - 1, length - at);
            // After a short read the tail can overlap the front of the buffer, which memmove()
            // allows and memcpy() does not.
            std::memmove(buffer.data(), buffer.data() + length - kept, kept);
        }
        ::close(fd);
        if (found != f.boundaries)
            std::abort();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBodySize));
}
BENCHMARK(MemmemScan)->Unit(benchmark::kMillisecond);

void BodyStream(benchmark::State& state)
{
    const auto& f = files();
    std::vector<std::uint8_t> buffer(kBuffer);
    for (auto _ : state) {
        // The list is moved into the body stream and its inputs are read to their end, so it is
        // rebuilt for each iteration, within the timing.
        VoruzaNetworkHTTPRequestMultipartBodyStream::Parts parts;
        for (const auto& path : f.partFiles) {
            parts.push_back(ns::InputStream::inputStreamWithData(ns::Data::fromString(kBoundary)));
            parts.push_back(ns::InputStream::inputStreamWithFileAtPath(path));
        }
        auto stream =
            VoruzaNetworkHTTPRequestMultipartBodyStream::multipartbodyStreamWithInputStreams(std::move(parts));
        stream->open();
        std::size_t total = 0;
        // Zero and negative returns both end the loop. A read error is still caught, because the
        // total then falls short of 16 * (32 + 4194272) = 67108864.
        for (long n; (n = stream->read(buffer.data(), buffer.size())) > 0;)
            total += std::size_t(n);
        stream->close();
        if (total != kBodySize)
            std::abort();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBodySize));
}
BENCHMARK(BodyStream)->Unit(benchmark::kMillisecond);

// The ceiling: the boundary texts copied and the part files read() in turn through the same buffer.
void ReadParts(benchmark::State& state)
{
    const auto& f = files();
    std::vector<std::uint8_t> buffer(kBuffer);
    for (auto _ : state) {
        std::size_t total = 0;
        for (const auto& path : f.partFiles) {
            // The first read() of the part overwrites these bytes; only the cost of the copy
            // matters here, and the total counts them as delivered.
            std::memcpy(buffer.data(), kBoundary.data(), kBoundary.size());
            total += kBoundary.size();
            int fd = ::open(path.c_str(), O_RDONLY);
            for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
                total += std::size_t(n);
            ::close(fd);
        }
        if (total != kBodySize)
            std::abort();
        // Lets the buffer's address escape, so the compiler cannot drop the copies into it as
        // unused.
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBodySize));
}
BENCHMARK(ReadParts)->Unit(benchmark::kMillisecond);

} // namespace
