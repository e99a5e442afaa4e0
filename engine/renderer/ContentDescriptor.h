#pragma once

namespace renderer {

// The kind of render content of a layer; the two process-wide kinds are compared by address.
class ContentDescriptor {
public:
    virtual ~ContentDescriptor() = default;
    // True for the textured kind, drawn through the GPU paint interface.
    virtual bool preferredAPI() const = 0;
};

class VectorContentDescriptor : public ContentDescriptor {
public:
    bool preferredAPI() const override { return false; }
};

class TexturedContentDescriptor : public ContentDescriptor {
public:
    bool preferredAPI() const override { return true; }
};

extern const VectorContentDescriptor kVectorContent;
extern const TexturedContentDescriptor kTexturedContent;

} // namespace renderer
