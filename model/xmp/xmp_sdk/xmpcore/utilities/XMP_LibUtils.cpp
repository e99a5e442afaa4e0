/*
 * Turns failed conditions and pthread errors into thrown XMP_Error values, and builds the
 * reader/writer lock, scoped holders, client error notification and pattern matcher on top of
 * that. One mutex guards the lock's counters, and two condition variables queue writers and
 * readers apart. XMP_ReadWriteLock remembers which kind of hold is active, so one Release serves
 * both, and the scoped holders call it on leaving. Messages are interned because XMP_Error is
 * handed a bare pointer.
 */
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"

#include <mutex>
#include <set>

namespace {

XMP_AssertNotifyProc sAssertNotify = nullptr;
void* sAssertRefCon = nullptr;

// Pthread calls return their error number instead of setting errno, so a nonzero result goes
// straight to the enforce path and throws.
void CheckPosix(int err)
{
    XMP_Enforce(err == 0);
}

} // namespace

XMP_StringPtr XMP_InternMessage(std::string_view message)
{
    // Never freed: an error may still be in flight, or held by a client, when the process ends.
    static auto* messages = new std::set<std::string, std::less<>>();
    static std::mutex guard;
    std::lock_guard<std::mutex> hold(guard);
    // The transparent comparator looks the view up without building a string. Set nodes don't move
    // on later insertions, so pointers already handed out stay valid.
    auto pos = messages->find(message);
    if (pos == messages->end())
        pos = messages->emplace(message).first;
    return pos->c_str();
}

void XMP_EnforceFailed(const char* condition, const char* file, int line)
{
    // Name the file from the toolkit's own folder down, as its messages always have.
    std::string_view path(file);
    // The 8 is the length of "xmp_sdk/": "model/xmp/xmp_sdk/xmpcore/a.cpp" becomes
    // "xmpcore/a.cpp". A path without that folder is kept whole.
    if (auto at = path.find("xmp_sdk/"); at != std::string_view::npos)
        path.remove_prefix(at + 8);
    std::string text = "XMP_Enforce failed: (";
    text += condition;
    text += ") in ";
    text += path;
    text += " at line ";
    text += std::to_string(line);
    XMP_StringPtr message = XMP_InternMessage(text);
    if (sAssertNotify)
        sAssertNotify(sAssertRefCon, message);
    throw XMP_Error(kXMPErr_EnforceFailure, message);
}

void XMP_GetAssertNotify(XMP_AssertNotifyProc* notifyProc, void** refCon)
{
    if (notifyProc)
        *notifyProc = sAssertNotify;
    if (refCon)
        *refCon = sAssertRefCon;
}

bool Initialize_LibUtils()
{
    return true;
}

// ---- Locks.

XMP_HomeGrownLock::XMP_HomeGrownLock()
{
    CheckPosix(pthread_mutex_init(&queueMutex, nullptr));
    CheckPosix(pthread_cond_init(&writerQueue, nullptr));
    CheckPosix(pthread_cond_init(&readerQueue, nullptr));
}

XMP_HomeGrownLock::~XMP_HomeGrownLock()
{
    // Results are ignored here because a destructor is noexcept by default, and throwing from it
    // would end the process.
    pthread_mutex_destroy(&queueMutex);
    pthread_cond_destroy(&writerQueue);
    pthread_cond_destroy(&readerQueue);
}

void XMP_HomeGrownLock::AcquireForWrite()
{
    XMP_AutoMutex hold(&queueMutex);
    // Counted before the wait, so readers arriving from now on queue behind this writer even while
    // older readers still hold the lock.
    ++writersWaiting;
    // The loop tests again after each wake-up: a wake-up can be spurious, or come while other
    // readers still hold the lock.
    while (lockCount != 0)
        CheckPosix(pthread_cond_wait(&writerQueue, &queueMutex));
    --writersWaiting;
    // A writer counts as one hold; readers add one each. Zero therefore means free in both modes.
    lockCount = 1;
    beingWritten = true;
}

void XMP_HomeGrownLock::AcquireForRead()
{
    XMP_AutoMutex hold(&queueMutex);
    ++readersWaiting;
    while (beingWritten || writersWaiting != 0)
        CheckPosix(pthread_cond_wait(&readerQueue, &queueMutex));
    --readersWaiting;
    ++lockCount;
}

// Call with queueMutex held, after the counters are updated. One writer is signalled since only
// one can enter; readers are all woken because they can share. With two readers inside and a
// writer waiting, the first release wakes the writer, which sees lockCount 1 and waits again.
void XMP_HomeGrownLock::WakeNext()
{
    if (writersWaiting != 0)
        CheckPosix(pthread_cond_signal(&writerQueue));
    else if (readersWaiting != 0)
        CheckPosix(pthread_cond_broadcast(&readerQueue));
}

void XMP_HomeGrownLock::ReleaseFromWrite()
{
    XMP_AutoMutex hold(&queueMutex);
    --lockCount;
    beingWritten = false;
    WakeNext();
}

void XMP_HomeGrownLock::ReleaseFromRead()
{
    XMP_AutoMutex hold(&queueMutex);
    --lockCount;
    WakeNext();
}

void XMP_HomeGrownLock::GetWaiting(XMP_Int32* readers, XMP_Int32* writers)
{
    XMP_AutoMutex hold(&queueMutex);
    *readers = readersWaiting;
    *writers = writersWaiting;
}

// Only a writer touches the flag: readers share the lock, and one writing it under another's read
// would race. A reader sees it false, as the last writer left it.
void XMP_ReadWriteLock::Acquire(bool forWriting)
{
    if (forWriting) {
        lock.AcquireForWrite();
        beingWritten = true;
    } else {
        lock.AcquireForRead();
    }
}

void XMP_ReadWriteLock::Release()
{
    if (beingWritten) {
        // Cleared while the write hold still lasts; after the release another thread may already
        // own the lock and the flag.
        beingWritten = false;
        lock.ReleaseFromWrite();
    } else {
        lock.ReleaseFromRead();
    }
}

XMP_AutoLock::XMP_AutoLock(XMP_ReadWriteLock* lock, bool forWriting) : lock(lock)
{
    if (lock)
        lock->Acquire(forWriting);
}

XMP_AutoLock::~XMP_AutoLock()
{
    if (lock)
        lock->Release();
    lock = nullptr;
}

XMP_AutoMutex::XMP_AutoMutex(pthread_mutex_t* mutex) : mutex(mutex)
{
    CheckPosix(pthread_mutex_lock(mutex));
}

XMP_AutoMutex::~XMP_AutoMutex()
{
    if (mutex)
        pthread_mutex_unlock(mutex);
    mutex = nullptr;
}

void XMP_AutoMutex::Release()
{
    if (!mutex)
        return;
    // The member is cleared before the unlock is checked, so if the check throws, the destructor
    // won't unlock a second time.
    pthread_mutex_t* held = mutex;
    mutex = nullptr;
    CheckPosix(pthread_mutex_unlock(held));
}

// ---- Error notification.

bool GenericErrorCallback::CheckLimitAndSeverity(XMP_ErrorSeverity severity)
{
    // A limit of zero means unlimited, and nothing is counted.
    if (limit == 0)
        return true;
    if (severity < topSeverity)
        return false;
    // A worse severity starts a fresh count. With limit 1, the first error at a level is reported
    // and the second is not, but a more severe one is reported again. Errors below the highest
    // level seen stay silent.
    if (severity > topSeverity) {
        topSeverity = severity;
        notifications = 0;
    }
    ++notifications;
    return notifications <= limit;
}

void GenericErrorCallback::NotifyClient(XMP_ErrorSeverity severity, XMP_Error& error, XMP_StringPtr filePath)
{
    // Only a recoverable error can let the caller go on, and the client's answer can only withdraw
    // that. If the client isn't asked, because the error was already notified or the limit is
    // spent, a recoverable error passes quietly and others are thrown.
    bool goOn = (severity == kXMPErrSev_Recoverable);
    if (CanNotify() && !error.IsNotified()) {
        error.SetNotified();
        if (CheckLimitAndSeverity(severity)) {
            const bool clientGoesOn = ClientCallbackWrapper(filePath, severity, error.GetID(), error.GetErrMsg());
            goOn = goOn && clientGoesOn;
        }
    }
    if (goOn)
        return;
    throw XMP_Error(error);
}

// ---- Pattern matching.

namespace {

// Tests the pattern from index p against the start of text; without a closing $ the text may run
// on. For example, "a\d$" fails at the start of "xa7" but matches one character later: a, then 7,
// then the end.
bool MatchAt(const std::string& pattern, size_t p, XMP_StringPtr text)
{
    while (p < pattern.size()) {
        const char pc = pattern[p];
        // A dollar sign is an anchor only as the last pattern character; elsewhere it is matched
        // literally.
        if (pc == '$' && p + 1 == pattern.size())
            return *text == 0;
        if (pc == '\\' && p + 1 < pattern.size()) {
            const char cls = pattern[p + 1];
            // The terminator lies outside all three ranges, so a class fails at the end of the
            // text instead of stepping past it.
            const unsigned char tc = static_cast<unsigned char>(*text);
            bool ok;
            if (cls == 'W')
                ok = tc >= 'A' && tc <= 'Z';
            else if (cls == 'w')
                ok = tc >= 'a' && tc <= 'z';
            else if (cls == 'd')
                ok = tc >= '0' && tc <= '9';
            else {
                // An ordinary backslash, and the character after it is ordinary too.
                if (*text != '\\' || text[1] != cls)
                    return false;
                text += 2;
                p += 2;
                continue;
            }
            if (!ok)
                return false;
            ++text;
            p += 2;
            continue;
        }
        if (*text == 0 || *text != pc)
            return false;
        ++text;
        ++p;
    }
    return true;
}

} // namespace

bool XMP_RegExp::Match(XMP_StringPtr text) const
{
    if (regExpStr.empty())
        return true;
    if (!text)
        return false;
    // An anchored pattern gets one try, starting after the caret.
    if (regExpStr[0] == '^')
        return MatchAt(regExpStr, 1, text);
    // The terminator position is tried too, before giving up, so a pattern of just "$" matches any
    // text, even an empty one.
    for (XMP_StringPtr at = text;; ++at) {
        if (MatchAt(regExpStr, 0, at))
            return true;
        if (*at == 0)
            return false;
    }
}
