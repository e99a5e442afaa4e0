#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

struct _xmlParserCtxt;

namespace graphics::xml {

// Feeds one file to a libxml2 SAX push parser, chunk by chunk. Owns the open file and the parser context;
// both go when it does. Outside files keep libxml2's default limits: no network, no external DTD, no
// entity substitution.
class PushParser {
public:
    // libxml2's old, namespace-less SAX callbacks: names arrive as written, prefix included. Each finds the
    // reader's `user` in the context's `_private`.
    struct Callbacks {
        void (*startElement)(void* context, const unsigned char* name, const unsigned char** attrs) = nullptr;
        void (*endElement)(void* context, const unsigned char* name) = nullptr;
        void (*characters)(void* context, const unsigned char* text, int length) = nullptr;
        // Errors and fatal errors alike.
        void (*error)(void* context, const char* message, ...) = nullptr;
    };

    PushParser(const std::string& path, const Callbacks& callbacks, void* user);
    ~PushParser();
    PushParser(const PushParser&) = delete;
    PushParser& operator=(const PushParser&) = delete;

    // False when the file could not be opened or the context not made.
    bool isOpen() const { return file_ && context_; }
    _xmlParserCtxt* context() const { return context_.get(); }

    // Hands the file over in chunks of `chunkSize` bytes; after each one `proceed` sees libxml2's status for
    // it and says whether to go on. False when the file could not be read.
    bool feed(std::size_t chunkSize, const std::function<bool(int chunkStatus)>& proceed);

private:
    struct CloseFile {
        void operator()(std::FILE* file) const;
    };
    struct FreeContext {
        void operator()(_xmlParserCtxt* context) const;
    };

    std::unique_ptr<std::FILE, CloseFile> file_;
    std::unique_ptr<_xmlParserCtxt, FreeContext> context_;
};

} // namespace graphics::xml
