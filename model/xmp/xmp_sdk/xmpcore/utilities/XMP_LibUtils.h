#pragma once

// The small library layer under the core and the file framework: the reader/writer lock, scoped
// holders, error notification, the consistency check and a tiny pattern matcher.

#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"

#include <pthread.h>

#include <string>
#include <string_view>

// Keeps a message made at run time for the life of the process, so an XMP_Error can point at it.
// Equal texts share one copy.
XMP_StringPtr XMP_InternMessage(std::string_view message);

// Raises 7 with "XMP_Enforce failed: (<condition>) in <file> at line <n>", after the assertion notifier.
[[noreturn]] void XMP_EnforceFailed(const char* condition, const char* file, int line);

#define XMP_Enforce(c)                                                                                                 \
    do {                                                                                                               \
        if (!(c))                                                                                                      \
            XMP_EnforceFailed(#c, __FILE__, __LINE__);                                                                 \
    } while (false)

void XMP_GetAssertNotify(XMP_AssertNotifyProc* notifyProc, void** refCon);

bool Initialize_LibUtils();

// Writer-preferring and not re-entrant: a waiting writer holds back new readers.
class XMP_HomeGrownLock {
public:
    XMP_HomeGrownLock();
    ~XMP_HomeGrownLock();
    XMP_HomeGrownLock(const XMP_HomeGrownLock&) = delete;
    XMP_HomeGrownLock& operator=(const XMP_HomeGrownLock&) = delete;

    void AcquireForRead();
    void AcquireForWrite();
    void ReleaseFromRead();
    void ReleaseFromWrite();

    // How many threads wait for each kind of hold, so a test can see a waiter without sleeping.
    void GetWaiting(XMP_Int32* readers, XMP_Int32* writers);

private:
    void WakeNext();

    pthread_mutex_t queueMutex;
    pthread_cond_t readerQueue;
    pthread_cond_t writerQueue;
    XMP_Int32 lockCount = 0;
    XMP_Int32 readersWaiting = 0;
    XMP_Int32 writersWaiting = 0;
    bool beingWritten = false;
};

class XMP_ReadWriteLock {
public:
    XMP_ReadWriteLock() = default;
    XMP_ReadWriteLock(const XMP_ReadWriteLock&) = delete;
    XMP_ReadWriteLock& operator=(const XMP_ReadWriteLock&) = delete;

    void Acquire(bool forWriting);
    void Release();

    void GetWaiting(XMP_Int32* readers, XMP_Int32* writers) { lock.GetWaiting(readers, writers); }

private:
    XMP_HomeGrownLock lock;
    bool beingWritten = false;
};

// Holds the lock for its scope. An owner that released early sets `lock` to null.
class XMP_AutoLock {
public:
    XMP_AutoLock(XMP_ReadWriteLock* lock, bool forWriting);
    ~XMP_AutoLock();
    XMP_AutoLock(const XMP_AutoLock&) = delete;
    XMP_AutoLock& operator=(const XMP_AutoLock&) = delete;

    XMP_ReadWriteLock* lock;
};

class XMP_AutoMutex {
public:
    explicit XMP_AutoMutex(pthread_mutex_t* mutex);
    ~XMP_AutoMutex();
    XMP_AutoMutex(const XMP_AutoMutex&) = delete;
    XMP_AutoMutex& operator=(const XMP_AutoMutex&) = delete;

    void Release();

private:
    pthread_mutex_t* mutex;
};

class GenericErrorCallback {
public:
    GenericErrorCallback() = default;
    virtual ~GenericErrorCallback() = default;

    virtual bool CanNotify() const = 0;
    virtual bool ClientCallbackWrapper(XMP_StringPtr filePath, XMP_ErrorSeverity severity, XMP_Int32 cause,
                                       XMP_StringPtr message) const = 0;

    // Returns when the caller may go on; raises a copy of the error otherwise.
    void NotifyClient(XMP_ErrorSeverity severity, XMP_Error& error, XMP_StringPtr filePath = nullptr);

    XMP_Uns32 limit = 1;
    XMP_Uns32 notifications = 0;
    XMP_ErrorSeverity topSeverity = 0;

private:
    bool CheckLimitAndSeverity(XMP_ErrorSeverity severity);
};

class XMP_RegExp {
public:
    explicit XMP_RegExp(XMP_StringPtr pattern) : regExpStr(pattern ? pattern : "") {}
    bool Match(XMP_StringPtr text) const;

private:
    std::string regExpStr;
};
