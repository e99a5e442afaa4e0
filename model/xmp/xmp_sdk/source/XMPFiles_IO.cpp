/*
 * Implements a file stream over a POSIX descriptor that keeps its own currOffset and currLength
 * beside the descriptor's position. Bounds are judged from these two fields, so whatever moves or
 * resizes the file must keep them and the descriptor in step. The reading, writing and temp
 * operations run inside Guarded, which sends a failure through Fail to the client's callback and
 * on to the caller. A safe update calls DeriveTemp, writes the new version to the returned stream,
 * then calls AbsorbTemp to swap it in; a temp that is not absorbed is removed with its owner.
 */
#include "model/xmp/xmp_sdk/source/XMPFiles_IO.hpp"

#include "model/xmp/xmp_sdk/source/XMP_ProgressTracker.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

// Only XMP_Error is reported to the client; an exception of another type passes straight through.
template <class Body> auto XMPFiles_IO::Guarded(Body&& body)
{
    try {
        return body();
    } catch (XMP_Error& error) {
        Fail(error);
    }
}

void XMPFiles_IO::Fail(XMP_Error& error)
{
    if (errorCallback)
        errorCallback->NotifyClient(kXMPErrSev_FileFatal, error);
    throw error;
}

// Null means there is no file, which is reported as recoverable. A path that names something other
// than a file throws instead, without a call to errorCallback.
std::unique_ptr<XMPFiles_IO> XMPFiles_IO::New_XMPFiles_IO(const char* filePath, bool readOnly,
                                                          GenericErrorCallback* errorCallback,
                                                          XMP_ProgressTracker* progressTracker)
{
    auto reportMissing = [&] {
        if (errorCallback) {
            XMP_Error error(kXMPErr_NoFile, "New_XMPFiles_IO, file does not exist");
            errorCallback->NotifyClient(kXMPErrSev_Recoverable, error);
        }
    };
    const Host_IO::FileMode mode = Host_IO::GetFileMode(filePath);
    if (mode == Host_IO::kFMode_DoesNotExist) {
        reportMissing();
        return nullptr;
    }
    if (mode != Host_IO::kFMode_IsFile)
        XMP_Throw("New_XMPFiles_IO, path must be a file or not exist", kXMPErr_NotAFile);
    Host_IO::FileRef fileRef = Host_IO::noFileRef;
    try {
        fileRef = Host_IO::Open(filePath, readOnly);
        // The file can vanish between the mode check and the open, so absence is handled a second
        // time.
        if (fileRef == Host_IO::noFileRef) {
            reportMissing();
            return nullptr;
        }
        Host_IO::Seek(fileRef, 0, kXMP_SeekFromStart);
        std::unique_ptr<XMPFiles_IO> stream(
            new XMPFiles_IO(fileRef, filePath, readOnly, errorCallback, progressTracker));
        stream->currLength = Host_IO::Length(fileRef);
        return stream;
    } catch (XMP_Error& error) {
        if (fileRef != Host_IO::noFileRef)
            ::close(fileRef);
        if (errorCallback)
            errorCallback->NotifyClient(kXMPErrSev_FileFatal, error);
        throw;
    }
}

XMPFiles_IO::XMPFiles_IO(Host_IO::FileRef fileRef, const std::string& filePath, bool readOnly,
                         GenericErrorCallback* errorCallback, XMP_ProgressTracker* progressTracker)
    : readOnly(readOnly), filePath(filePath), fileRef(fileRef), progressTracker(progressTracker),
      errorCallback(errorCallback)
{
}

// Drops an unabsorbed temp first, then its own descriptor, and removes its own file only when this
// stream is itself a temp. A failure is told to the client as recoverable and goes no further,
// since throwing from a destructor would end the process.
XMPFiles_IO::~XMPFiles_IO()
{
    try {
        DeleteTemp();
        Close();
        if (isTemp && !filePath.empty())
            Host_IO::Delete(filePath.c_str());
    } catch (XMP_Error& error) {
        if (errorCallback) {
            try {
                errorCallback->NotifyClient(kXMPErrSev_Recoverable, error);
            } catch (const XMP_Error&) {
                // A destructor cannot pass the failure on; the client has been told.
            }
        }
    }
}

// With currLength 100 and currOffset 90, a request for 20 returns 10, or throws before reading
// anything when readAll is set.
XMP_Uns32 XMPFiles_IO::Read(void* buffer, XMP_Uns32 count, bool readAll)
{
    return Guarded([&] {
        XMP_Uns32 amount = count;
        if (currLength - currOffset < XMP_Int64(count))
            amount = static_cast<XMP_Uns32>(currLength - currOffset);
        if (readAll && amount < count)
            XMP_Throw("XMPFiles_IO::Read, not enough data", kXMPErr_EnforceFailure);
        XMP_Uns32 amountRead = 0;
        // One host read may deliver less than asked, so the rest is requested until the amount is
        // complete or the file ends.
        while (amountRead < amount) {
            const XMP_Uns32 got = Host_IO::Read(fileRef, static_cast<char*>(buffer) + amountRead, amount - amountRead);
            if (got == 0)
                break;
            amountRead += got;
        }
        count = amount;
        XMP_Enforce(amountRead == count);
        currOffset += amountRead;
        return amountRead;
    });
}

void XMPFiles_IO::Write(const void* buffer, XMP_Uns32 count)
{
    Guarded([&] {
        if (readOnly)
            XMP_Throw("New_XMPFiles_IO, write not permitted on read only file", kXMPErr_FilePermission);
        try {
            Host_IO::Write(fileRef, buffer, count);
            // Inside the try on purpose: if the tracker throws, the bytes are already in the file,
            // and the handler below takes the offset and length from the file again.
            if (progressTracker)
                progressTracker->AddWorkDone(static_cast<float>(count));
        } catch (const XMP_Error&) {
            // Keep the bookkeeping in step with what reached the file before the failure goes on.
            try {
                currOffset = Host_IO::Seek(fileRef, 0, kXMP_SeekFromCurrent);
                currLength = Host_IO::Length(fileRef);
            } catch (const XMP_Error&) {
                // The original failure is the one to report.
            }
            throw;
        }
        currOffset += count;
        if (currOffset > currLength)
            currLength = currOffset;
    });
}

// Copies from the source's current position to this stream's, advancing both. It returns false
// only when the kernel refuses before the first byte, with both positions unchanged so the caller
// can copy through a buffer instead. Once bytes have moved, a failure throws. Errors go to this
// stream's callback, a short source included.
bool XMPFiles_IO::CopyFrom(XMPFiles_IO& source, XMP_Int64 length, XMP_AbortProc abortProc, void* abortArg)
{
    return Guarded([&] {
        if (readOnly)
            XMP_Throw("New_XMPFiles_IO, write not permitted on read only file", kXMPErr_FilePermission);
        if (source.currLength - source.currOffset < length)
            XMP_Throw("XMPFiles_IO::Read, not enough data", kXMPErr_EnforceFailure);
        // This is 8 MiB, so 20 MiB takes at least three calls; the kernel may copy less than
        // asked, and the loop counts what it did copy.
        constexpr XMP_Int64 kChunk = 8 << 20; // between abort checks
        loff_t from = source.currOffset;
        loff_t to = currOffset;
        // The kernel copies at explicit offsets; the descriptors' own positions follow for later reads and writes.
        const auto settle = [&] {
            source.currOffset = from;
            currOffset = to;
            currLength = std::max(currLength, currOffset);
            Host_IO::Seek(source.fileRef, from, kXMP_SeekFromStart);
            Host_IO::Seek(fileRef, to, kXMP_SeekFromStart);
        };
        XMP_Int64 done = 0;
        while (done < length) {
            if (abortProc && abortProc(abortArg)) {
                settle();
                XMP_Throw("XIO::Copy, user abort", kXMPErr_UserAbort);
            }
            const ssize_t copied =
                ::copy_file_range(source.fileRef, &from, fileRef, &to, size_t(std::min(length - done, kChunk)), 0);
            if (copied < 0 && errno == EINTR)
                continue;
            // These errors say that this pair of files cannot be copied this way, such as EXDEV
            // for different file systems or ENOSYS for a missing call.
            if (copied < 0 && done == 0 &&
                (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF))
                return false;
            if (copied <= 0) {
                // Saved first, because the seeks in settle may change errno.
                const int cause = errno;
                settle();
                if (copied == 0)
                    XMP_Throw("XMPFiles_IO::Read, not enough data", kXMPErr_EnforceFailure);
                if (cause == ENOSPC)
                    XMP_Throw("Host_IO::Write, disk full", kXMPErr_DiskSpace);
                XMP_Throw("Host_IO::Write, write failure", kXMPErr_WriteError);
            }
            done += copied;
            if (progressTracker)
                progressTracker->AddWorkDone(static_cast<float>(copied));
        }
        settle();
        return true;
    });
}

// Seeking can resize the file: at offset 90 of 100 bytes, 20 from the current position makes a
// writable file 110 bytes long, while a read-only one throws. Seeking exactly to the end changes
// no length.
XMP_Int64 XMPFiles_IO::Seek(XMP_Int64 offset, SeekMode mode)
{
    return Guarded([&] {
        XMP_Int64 newOffset = offset;
        if (mode == kXMP_SeekFromCurrent)
            newOffset += currOffset;
        else if (mode == kXMP_SeekFromEnd)
            newOffset += currLength;
        XMP_Enforce(newOffset >= 0);
        if (newOffset <= currLength) {
            newOffset = Host_IO::Seek(fileRef, newOffset, kXMP_SeekFromStart);
        } else {
            if (readOnly)
                XMP_Throw("XMPFiles_IO::Seek, read-only seek beyond EOF", kXMPErr_EnforceFailure);
            Host_IO::SetEOF(fileRef, newOffset);
            currLength = newOffset;
            newOffset = Host_IO::Seek(fileRef, 0, kXMP_SeekFromEnd);
        }
        currOffset = newOffset;
        return currOffset;
    });
}

// Answers from the cached length, so growth made through another descriptor does not show here.
XMP_Int64 XMPFiles_IO::Length()
{
    return currLength;
}

// Can only shorten the file. With 100 bytes and the offset at 80, cutting to 50 moves the offset
// to 50; an offset inside the new length stays.
void XMPFiles_IO::Truncate(XMP_Int64 length)
{
    Guarded([&] {
        if (readOnly)
            XMP_Throw("New_XMPFiles_IO, truncate not permitted on read only file", kXMPErr_FilePermission);
        XMP_Enforce(length <= this->currLength);
        Host_IO::SetEOF(fileRef, length);
        currLength = length;
        if (currOffset > currLength)
            currOffset = currLength;
        Host_IO::Seek(fileRef, currOffset, kXMP_SeekFromStart);
    });
}

// Repeated calls return the same temp until it is absorbed or deleted. This stream keeps
// ownership, so the caller must not delete the pointer.
XMP_IO* XMPFiles_IO::DeriveTemp()
{
    if (derivedTemp)
        return derivedTemp.get();
    return Guarded([&]() -> XMP_IO* {
        if (readOnly)
            XMP_Throw("XMPFiles_IO::DeriveTemp, can't derive from read-only", kXMPErr_InternalFailure);
        const std::string tempPath = Host_IO::CreateTemp(filePath.c_str());
        std::unique_ptr<XMPFiles_IO> temp;
        try {
            // The new version gets the file's permissions before any byte of it is written.
            struct stat info;
            // The mask keeps the permission, set-id and sticky bits and drops the file type that
            // st_mode also carries.
            if (::stat(filePath.c_str(), &info) == 0)
                (void)::chmod(tempPath.c_str(), info.st_mode & 07777);
            // Opened without a callback, so a failure reaches the client once, through this
            // stream's own Guarded.
            temp = New_XMPFiles_IO(tempPath.c_str(), false, nullptr, nullptr);
        } catch (const XMP_Error& error) {
            // Reported below as the temporary that could not be opened; the log keeps the cause.
            ns::logDebug(std::string("Temporary ") + tempPath + " not opened: " + error.GetErrMsg());
            temp.reset();
        }
        if (!temp) {
            Host_IO::Delete(tempPath.c_str());
            XMP_Throw("XMPFiles_IO::DeriveTemp, can't open temp file", kXMPErr_InternalFailure);
        }
        if (!temp->LockAsTemp()) {
            // Taken for litter by another update between its creation and here: that name is no longer ours.
            temp->filePath.clear();
            XMP_Throw("XMPFiles_IO::DeriveTemp, can't open temp file", kXMPErr_InternalFailure);
        }
        // Set only after the lock is held, since from here on the temp's destructor removes the
        // file under its name.
        temp->isTemp = true;
        temp->progressTracker = progressTracker;
        derivedTemp = std::move(temp);
        return derivedTemp.get();
    });
}

// Puts the temp's content under this stream's name and leaves the stream open at offset 0. The
// pointer that DeriveTemp returned is invalid afterwards, because the temp is destroyed here.
void XMPFiles_IO::AbsorbTemp()
{
    Guarded([&] {
        if (!derivedTemp)
            XMP_Throw("XMPFiles_IO::AbsorbTemp, no temp to absorb", kXMPErr_InternalFailure);
        Close();
        // The temp stays open, and so locked, until its name is given up: until then no other update may take it
        // for a killed one's copy.
        Host_IO::SwapData(filePath.c_str(), derivedTemp->filePath.c_str());
        DeleteTemp();
        // The name now belongs to another file than the descriptor closed above, so it has to be
        // opened anew; only a writable stream can have derived a temp.
        fileRef = Host_IO::Open(filePath.c_str(), false);
        if (fileRef == Host_IO::noFileRef)
            XMP_Throw("XMPFiles_IO::AbsorbTemp, cannot reopen the file", kXMPErr_ExternalFailure);
        // A temp that took in its own temp (a layout rewrite during a safe update) is still a live update's.
        if (isTemp)
            (void)LockAsTemp(); // unlocked, another update may only take it for litter: the swap then fails whole
        currOffset = 0;
        currLength = Host_IO::Length(fileRef);
    });
}

// Ownership moves to a local first, so derivedTemp is empty even if a step throws. If Close
// throws, the temp still has its path and its destructor removes the file; once the path is
// cleared, the destructor will not try a second delete.
void XMPFiles_IO::DeleteTemp()
{
    if (!derivedTemp)
        return;
    std::unique_ptr<XMPFiles_IO> temp = std::move(derivedTemp);
    temp->Close();
    if (!temp->filePath.empty()) {
        const std::string path = temp->filePath;
        temp->filePath.clear();
        Host_IO::Delete(path.c_str());
    }
}

void XMPFiles_IO::Close()
{
    if (fileRef == Host_IO::noFileRef)
        return;
    const Host_IO::FileRef open = fileRef;
    // Cleared before the close, so that a failing close is not repeated later on a descriptor
    // number the system may have given to another file.
    fileRef = Host_IO::noFileRef;
    Host_IO::Close(open);
}
