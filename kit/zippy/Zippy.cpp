#include "kit/zippy/Zippy.h"

#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/files/TemporaryFiles.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <utility>
#include <fcntl.h>
#include <unistd.h>

namespace twk::zippy {

namespace {

int originToWhence(Stream::Origin origin)
{
    switch (origin) {
    case Stream::kCurrent:
        return SEEK_CUR;
    case Stream::kEnd:
        return SEEK_END;
    default:
        return SEEK_SET;
    }
}

} // namespace

FileReadStream::FileReadStream(const std::string& path) : file_(std::fopen(path.c_str(), "rb"))
{
    if (!file_) {
        throw std::runtime_error("Failed to open file");
    }
}

FileReadStream::~FileReadStream()
{
    std::fclose(file_);
}

void FileReadStream::Seek(std::int32_t offset, Origin origin)
{
    if (std::fseek(file_, offset, originToWhence(origin)) != 0) {
        throw std::runtime_error("I/O Failure");
    }
}

long FileReadStream::Mark() const
{
    return std::ftell(file_);
}

std::size_t FileReadStream::ReadBytes(void* buffer, std::size_t count)
{
    return std::fread(buffer, 1, count, file_);
}

FileWriteStream::FileWriteStream(const std::string& path, FilePlacing placing, StaleTemporaries stale)
    : path_(path), placing_(placing)
{
    // The bytes go to a temporary beside the file, which takes the file's name only once it is whole: a kill
    // half-way leaves the old file (or none), never a torn one under the final name.
    if (stale == StaleTemporaries::Remove)
        ns::temporaries::removeStaleBeside(path);
    for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
        temporaryPath_ = ns::temporaries::uniqueBeside(path);
        const int fd = ::open(temporaryPath_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            break;
        }
        file_ = ::fdopen(fd, "w+b");
        if (!file_) {
            ::close(fd);
            ::unlink(temporaryPath_.c_str());
            break;
        }
    }
    if (!file_) {
        throw std::runtime_error("Failed to open file");
    }
}

FileWriteStream::~FileWriteStream()
{
    // Released without Close, as the zip writer releases its archive stream at the end: the file is put in
    // place, unless a write failed, which leaves the old file as it was rather than a short one.
    if (!file_) {
        return;
    }
    if (failed_) {
        Abandon();
    } else if (!commit()) {
        ns::logWarning("Could not put " + path_ + " in place");
    }
}

void FileWriteStream::Abandon()
{
    if (!file_)
        return;
    std::fclose(file_);
    file_ = nullptr;
    ::unlink(temporaryPath_.c_str());
}

bool FileWriteStream::commit()
{
    if (placing_ == FilePlacing::ByCaller) {
        bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
        // The disk starts on the bytes now, so the caller's one flush of many files finds most of them written.
        if (ok)
            (void)::sync_file_range(::fileno(file_), 0, 0, SYNC_FILE_RANGE_WRITE); // a hint: the flush still waits
        ok = std::fclose(file_) == 0 && ok;
        file_ = nullptr;
        if (!ok)
            ::unlink(temporaryPath_.c_str());
        return ok;
    }
    bool ok = std::fflush(file_) == 0 && !std::ferror(file_) && ::fsync(::fileno(file_)) == 0;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    ok = ok && ::rename(temporaryPath_.c_str(), path_.c_str()) == 0;
    if (!ok) {
        ::unlink(temporaryPath_.c_str());
        return false;
    }
    return ns::temporaries::syncFolderOf(path_) == 0;
}

PlacedFiles::~PlacedFiles()
{
    if (waiting_.empty())
        return;
    try {
        Place();
    } catch (const std::exception& e) {
        // A destructor has no caller to tell: the files stay as they were, and the log says so.
        ns::logWarning(std::string("Could not place extracted files: ") + e.what());
    }
}

void PlacedFiles::Add(std::string temporaryPath, std::string path)
{
    waiting_.emplace_back(std::move(temporaryPath), std::move(path));
}

void PlacedFiles::Place()
{
    auto waiting = std::exchange(waiting_, {});
    auto dropFrom = [&](std::size_t first) {
        for (std::size_t i = first; i < waiting.size(); ++i)
            ::unlink(waiting[i].first.c_str());
    };
    // Every temporary reaches the disk before any name changes: a power cut then leaves each name with its
    // old bytes or its new ones.
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        const int fd = ::open(waiting[i].first.c_str(), O_RDONLY | O_CLOEXEC);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!synced) {
            dropFrom(0);
            throw std::runtime_error("I/O Failure");
        }
    }
    // One file of each folder stands for the folder whose renames are flushed.
    std::map<std::string, const std::string*> folders;
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        if (::rename(waiting[i].first.c_str(), waiting[i].second.c_str()) != 0) {
            dropFrom(i);
            throw std::runtime_error("I/O Failure");
        }
        folders.emplace(ns::path::deletingLastComponent(waiting[i].second), &waiting[i].second);
    }
    for (const auto& [folder, path] : folders)
        if (ns::temporaries::syncFolderOf(*path) != 0)
            throw std::runtime_error("I/O Failure");
}

void FileWriteStream::Seek(std::int32_t offset, Origin origin)
{
    if (!file_ || std::fseek(file_, offset, originToWhence(origin)) != 0) {
        throw std::runtime_error("I/O Failure");
    }
}

long FileWriteStream::Mark() const
{
    return file_ ? std::ftell(file_) : -1;
}

std::size_t FileWriteStream::WriteBytes(const void* data, std::size_t count)
{
    if (!file_ || count == 0) {
        return 0;
    }
    const std::size_t written = std::fwrite(data, 1, count, file_);
    if (written != count) {
        failed_ = true;
    }
    return written;
}

void FileWriteStream::Close()
{
    if (file_ && !commit()) {
        throw std::runtime_error("I/O Failure");
    }
}

bool IsValidDateAndTime(const DateAndTime& dt)
{
    return dt.year >= 1980 && dt.month >= 1 && dt.month <= 12 && dt.hour <= 23 && dt.minute <= 59 && dt.second <= 59;
}

bool DateAndTimeToDOSDateAndTime(const DateAndTime& dt, std::uint16_t& date, std::uint16_t& time)
{
    date = 0;
    time = 0;
    if (!IsValidDateAndTime(dt)) {
        return false;
    }
    date = std::uint16_t(((dt.year - 1980) * 512) | (dt.month * 32) | dt.day);
    time = std::uint16_t((dt.hour * 2048) | (dt.minute * 32) | (dt.second / 2));
    return true;
}

DateAndTime CurrentDateAndTime()
{
    auto clock = ns::Clock::current();
    std::time_t seconds;
    if (!clock || dynamic_cast<ns::SystemClock*>(clock.get())) {
        seconds = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    } else {
        seconds =
            std::time_t(std::chrono::duration_cast<std::chrono::seconds>(clock->now().time_since_epoch()).count());
    }
    std::tm local{};
    if (!localtime_r(&seconds, &local)) {
        return {};
    }
    DateAndTime dt;
    dt.year = std::uint16_t(local.tm_year + 1900);
    dt.month = std::uint16_t(local.tm_mon + 1);
    dt.day = std::uint16_t(local.tm_mday);
    dt.hour = std::uint16_t(local.tm_hour);
    dt.minute = std::uint16_t(local.tm_min);
    dt.second = std::uint16_t(local.tm_sec);
    return dt;
}

ReadStreamPtr OpenFileReadStream(const std::string& path)
{
    return ReadStreamPtr(new FileReadStream(path));
}

WriteStreamPtr OpenFileWriteStream(const std::string& path)
{
    return WriteStreamPtr(new FileWriteStream(path));
}

bool CopyStreamToStream(ReadStream* from, WriteStream* to)
{
    if (!from || !to) {
        return false;
    }
    std::uint8_t buffer[kBufferSize];
    for (;;) {
        std::size_t got = from->ReadBytes(buffer, sizeof buffer);
        if (got == 0) {
            return true;
        }
        if (to->WriteBytes(buffer, got) != got) {
            return false;
        }
    }
}

void* ZipAlloc(void*, unsigned items, unsigned size)
{
    return std::calloc(items, size);
}

void ZipFree(void*, void* address)
{
    std::free(address);
}

} // namespace twk::zippy
