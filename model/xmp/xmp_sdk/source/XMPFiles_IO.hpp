#pragma once

// XMP_IO over a file descriptor, with the temp file behind safe updates.

#include "model/xmp/xmp_sdk/source/Host_IO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"

#include <memory>
#include <string>

class GenericErrorCallback;
class XMP_ProgressTracker;

class XMPFiles_IO : public XMP_IO {
public:
    // Null for a missing file (error 111 reported as recoverable); 117 for a folder or other path.
    static std::unique_ptr<XMPFiles_IO> New_XMPFiles_IO(const char* filePath, bool readOnly,
                                                        GenericErrorCallback* errorCallback = nullptr,
                                                        XMP_ProgressTracker* progressTracker = nullptr);

    ~XMPFiles_IO() override;

    XMP_Uns32 Read(void* buffer, XMP_Uns32 count, bool readAll = false) override;
    void Write(const void* buffer, XMP_Uns32 count) override;
    XMP_Int64 Seek(XMP_Int64 offset, SeekMode mode) override;
    XMP_Int64 Length() override;
    void Truncate(XMP_Int64 length) override;
    XMP_IO* DeriveTemp() override;
    void AbsorbTemp() override;
    void DeleteTemp() override;

    // Copies length bytes from the source's offset to this stream's offset inside the kernel, both offsets moving
    // on; false, with nothing copied, where the kernel cannot copy between the two files.
    [[nodiscard]] bool CopyFrom(XMPFiles_IO& source, XMP_Int64 length, XMP_AbortProc abortProc, void* abortArg);

    void Close();
    // Takes a temp's lock for as long as this stream stays open (Host_IO::LockTemp), so that no other update
    // takes it for a killed one's litter; false when that cannot be.
    [[nodiscard]] bool LockAsTemp() { return Host_IO::LockTemp(fileRef, filePath.c_str()); }
    void SetProgressTracker(XMP_ProgressTracker* tracker) { progressTracker = tracker; }
    const std::string& FilePath() const { return filePath; }

private:
    XMPFiles_IO(Host_IO::FileRef fileRef, const std::string& filePath, bool readOnly,
                GenericErrorCallback* errorCallback, XMP_ProgressTracker* progressTracker);

    // Through the callback with severity 2, or thrown when there is none.
    [[noreturn]] void Fail(XMP_Error& error);
    template <class Body> auto Guarded(Body&& body);

    bool readOnly;
    std::string filePath;
    Host_IO::FileRef fileRef;
    XMP_Int64 currOffset = 0;
    XMP_Int64 currLength = 0;
    bool isTemp = false;
    std::unique_ptr<XMPFiles_IO> derivedTemp;
    XMP_ProgressTracker* progressTracker;
    GenericErrorCallback* errorCallback;
};
