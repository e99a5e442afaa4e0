#include "platform/host/ContextThread.h"

#define EGL_NO_X11
#include <EGL/egl.h>

#include <utility>

namespace desktop {

ContextThread::ContextThread(void* display, void* surface, void* context)
{
    std::unique_lock<std::mutex> lock(mutex_);
    thread_ = std::thread([this, display, surface, context] { serve(display, surface, context); });
    // The thread says whether it bound the context as its first job's end.
    changed_.wait(lock, [this] { return done_; });
    done_ = false;
}

ContextThread::~ContextThread()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool ContextThread::run(const std::function<void()>& block)
{
    if (!bound_)
        return false;
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = &block;
    changed_.notify_all();
    changed_.wait(lock, [this] { return done_; });
    done_ = false;
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
    return true;
}

void ContextThread::serve(void* display, void* surface, void* context)
{
    const bool bound = eglBindAPI(EGL_OPENGL_ES_API) &&
                       eglMakeCurrent(static_cast<EGLDisplay>(display), static_cast<EGLSurface>(surface),
                                      static_cast<EGLSurface>(surface), static_cast<EGLContext>(context));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        bound_ = bound;
        done_ = true;
    }
    changed_.notify_all();
    for (;;) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return job_ || stopping_; });
        if (!job_)
            break;
        const std::function<void()>* job = std::exchange(job_, nullptr);
        // The caller waits, holding nothing: the block runs unlocked.
        lock.unlock();
        std::exception_ptr failure;
        try {
            (*job)();
        } catch (...) {
            failure = std::current_exception(); // thrown again on the caller's thread, which waits for it
        }
        lock.lock();
        failure_ = failure;
        done_ = true;
        lock.unlock();
        changed_.notify_all();
    }
    if (bound) {
        // The thread ends here: a release that fails leaves nothing bound that anyone could use again.
        (void)eglMakeCurrent(static_cast<EGLDisplay>(display), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        (void)eglReleaseThread();
    }
}

} // namespace desktop
