#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

// The kit's own zip code: byte streams, entry records and the small helpers that the writer, the reader
// and the archiver share. zlib supplies deflate, inflate and CRC-32; everything else is here.
namespace twk::zippy {

// Intrusive, non-atomic count: an archive, its writer or reader and their streams stay on one thread.
class RefCountedObject {
public:
    RefCountedObject() = default;
    RefCountedObject(const RefCountedObject&) = delete;
    RefCountedObject& operator=(const RefCountedObject&) = delete;
    virtual ~RefCountedObject() = default;

    void AddRef() { ++refCount_; }
    void Release()
    {
        if (--refCount_ == 0) {
            delete this;
        }
    }
    std::int32_t RefCount() const { return refCount_; }

private:
    std::int32_t refCount_ = 1;
};

// Holds one reference or nothing. Constructing from a raw pointer adopts the reference a factory made.
template <class T> class SmartPtr {
public:
    SmartPtr() = default;
    explicit SmartPtr(T* adopted) : p_(adopted) {}
    SmartPtr(const SmartPtr& other) : p_(other.p_)
    {
        if (p_) {
            p_->AddRef();
        }
    }
    template <class U> SmartPtr(const SmartPtr<U>& other) : p_(other.get())
    {
        if (p_) {
            p_->AddRef();
        }
    }
    SmartPtr(SmartPtr&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    ~SmartPtr() { reset(); }

    // The new reference is taken before the old one goes, so self-assignment is safe.
    SmartPtr& operator=(const SmartPtr& other)
    {
        if (other.p_) {
            other.p_->AddRef();
        }
        T* old = p_;
        p_ = other.p_;
        if (old) {
            old->Release();
        }
        return *this;
    }
    SmartPtr& operator=(SmartPtr&& other) noexcept
    {
        if (this != &other) {
            T* old = p_;
            p_ = other.p_;
            other.p_ = nullptr;
            if (old) {
                old->Release();
            }
        }
        return *this;
    }

    void reset()
    {
        T* old = p_;
        p_ = nullptr;
        if (old) {
            old->Release();
        }
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

class Stream : public RefCountedObject {
public:
    enum Origin { kBegin = 0, kCurrent = 1, kEnd = 2 };
    virtual void Seek(std::int32_t offset, Origin origin) = 0;
    virtual long Mark() const = 0;
};

class ReadStream : public Stream {
public:
    // 0 at the end and on failure.
    virtual std::size_t ReadBytes(void* buffer, std::size_t count) = 0;
};

class WriteStream : public Stream {
public:
    // The number of bytes that reached the stream below.
    virtual std::size_t WriteBytes(const void* data, std::size_t count) = 0;
    // Ends the stream and reports, by throwing, what went wrong on the way down (a deflate tail that did
    // not fit, a size patch, a flush or a close). A stream that is only released ends quietly instead.
    virtual void Close() {}
};

class FileReadStream : public ReadStream {
public:
    explicit FileReadStream(const std::string& path);
    ~FileReadStream() override;
    void Seek(std::int32_t offset, Origin origin) override;
    long Mark() const override;
    std::size_t ReadBytes(void* buffer, std::size_t count) override;

private:
    std::FILE* file_;
};

// How a file write stream's bytes take the file's name once whole. Both go through a temporary beside the
// file, so a process that ends half-way leaves the old file (or none) under the name, never a torn one.
enum class FilePlacing {
    // Flushed to disk before the rename, and the folder after it: the file outlasts a power cut too.
    Flushed,
    // Left whole in the temporary, its writeback started, for the caller to place with others: one flush
    // of many files before their renames costs far less than a flush each (see PlacedFiles).
    ByCaller,
};

// Whether the stream clears its path's stale temporaries first, or its caller did that for the folder.
enum class StaleTemporaries { Remove, RemovedByCaller };

// Whole files waiting in their temporaries beside their names: placing them flushes every temporary to disk,
// renames each over its name in the order they came, then flushes each folder once, so that every file
// outlasts a power cut as its old bytes or its new ones, at one wait on the disk for the lot rather than two per
// file. Files never placed (a kill, an exception) leave only temporaries, which later writers clear as stale.
class PlacedFiles {
public:
    PlacedFiles() = default;
    PlacedFiles(const PlacedFiles&) = delete;
    PlacedFiles& operator=(const PlacedFiles&) = delete;
    // Places what is still waiting; a failure is logged.
    ~PlacedFiles();
    void Add(std::string temporaryPath, std::string path);
    // Throws "I/O Failure" after the first step that fails; what it could not place is removed.
    void Place();

private:
    std::vector<std::pair<std::string, std::string>> waiting_; // temporary, then final path
};

class FileWriteStream : public WriteStream {
public:
    explicit FileWriteStream(const std::string& path, FilePlacing placing = FilePlacing::Flushed,
                             StaleTemporaries stale = StaleTemporaries::Remove);
    ~FileWriteStream() override;
    void Seek(std::int32_t offset, Origin origin) override;
    long Mark() const override;
    std::size_t WriteBytes(const void* data, std::size_t count) override;
    // Puts the file in place of the one at the path; throws "I/O Failure" when that fails. Releasing the
    // stream does the same, unless a write failed.
    void Close() override;
    // Drops what was written: the path keeps what it held before.
    void Abandon();
    // With FilePlacing::ByCaller, once closed: the temporary holding the whole file.
    const std::string& temporaryPath() const { return temporaryPath_; }

private:
    [[nodiscard]] bool commit();

    std::string path_;
    std::string temporaryPath_;
    FilePlacing placing_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

using ReadStreamPtr = SmartPtr<ReadStream>;
using WriteStreamPtr = SmartPtr<WriteStream>;

class ZippyException : public std::exception {
public:
    explicit ZippyException(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

inline constexpr std::uint32_t kLocalSig = 0x04034B50;
inline constexpr std::uint32_t kCentralSig = 0x02014B50;
inline constexpr std::uint32_t kEndSig = 0x06054B50;
inline constexpr std::size_t kBufferSize = 1024;
// Reading an archive moves its bytes in larger blocks than the writer's: each block costs a read, a write
// and a CRC call, so the extraction copies 256 KiB at a time and the inflater takes 64 KiB of input.
inline constexpr std::size_t kExtractionBufferSize = 256 * 1024;
inline constexpr std::size_t kInflateInputSize = 64 * 1024;

struct ZipEntry {
    std::string name;
    std::uint32_t localHeaderOffset = 0;
    std::uint32_t localHeaderLength = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t crc32 = 0;
    std::uint16_t method = 0;
    std::uint16_t date = 0;
    std::uint16_t time = 0;
    std::vector<std::uint8_t> comment;
    std::vector<std::uint8_t> extraField;
    std::uint32_t externalAttributes = 0;

    bool operator==(const std::string& other) const { return name == other; }
};

struct DateAndTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
};

bool IsValidDateAndTime(const DateAndTime& dt);
bool DateAndTimeToDOSDateAndTime(const DateAndTime& dt, std::uint16_t& date, std::uint16_t& time);
// The local wall-clock time of ns::Clock: the system's wall clock under the system clock; under any other
// clock its reading counts as seconds since 1970, so a test that sets the clock and TZ knows the fields.
DateAndTime CurrentDateAndTime();

ReadStreamPtr OpenFileReadStream(const std::string& path);
WriteStreamPtr OpenFileWriteStream(const std::string& path);
bool CopyStreamToStream(ReadStream* from, WriteStream* to);

void* ZipAlloc(void* opaque, unsigned items, unsigned size);
void ZipFree(void* opaque, void* address);

} // namespace twk::zippy
