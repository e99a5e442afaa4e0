#pragma once

#include <memory>

namespace gles {

class ShareGroup;

// An OpenGL ES context on the process's one headless EGL display. Contexts of one share group see the
// same textures, programs and sync objects. A context is current on at most one thread at a time and
// never needs a surface: rendering goes to framebuffer objects.
class Context {
public:
    // A context with a share group of its own; empty when no context can be made.
    static std::shared_ptr<Context> create();
    // A context in `group`; empty when `group` is null or no context can be made.
    static std::shared_ptr<Context> create(const std::shared_ptr<ShareGroup>& group);

    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    const std::shared_ptr<ShareGroup>& sharegroup() const { return group_; }
    // The EGLContext, for code that talks to EGL directly.
    void* nativeHandle() const { return handle_; }

    // Makes `context` current on the calling thread (null: none). The thread keeps a reference to its
    // current context. False when the context is current on another thread or EGL refuses; the
    // thread's current context is then unchanged.
    static bool setCurrentContext(const std::shared_ptr<Context>& context);
    static std::shared_ptr<Context> currentContext();

private:
    Context(std::shared_ptr<ShareGroup> group, void* handle);

    std::shared_ptr<ShareGroup> group_;
    void* handle_;
};

// The objects a set of contexts share. It keeps a base context of its own (never made current) that
// every member is created against, so the group lives on whichever members come and go.
class ShareGroup {
public:
    ~ShareGroup();
    ShareGroup(const ShareGroup&) = delete;
    ShareGroup& operator=(const ShareGroup&) = delete;

private:
    friend class Context;
    explicit ShareGroup(void* base) : base_(base) {}
    void* base_;
};

} // namespace gles
