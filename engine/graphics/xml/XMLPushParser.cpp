#include "engine/graphics/xml/XMLPushParser.h"

#include <libxml/parser.h>

#include <cstring>
#include <vector>

namespace graphics::xml {

void PushParser::CloseFile::operator()(std::FILE* file) const
{
    std::fclose(file);
}

void PushParser::FreeContext::operator()(_xmlParserCtxt* context) const
{
    xmlFreeParserCtxt(context);
}

PushParser::PushParser(const std::string& path, const Callbacks& callbacks, void* user)
    : file_(std::fopen(path.c_str(), "rb"))
{
    if (!file_) {
        return;
    }
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.startElement = callbacks.startElement;
    sax.endElement = callbacks.endElement;
    sax.characters = callbacks.characters;
    sax.error = callbacks.error;
    sax.fatalError = callbacks.error;
    // libxml2 copies the handler into the context.
    context_.reset(xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, path.c_str()));
    if (!context_) {
        return;
    }
    context_->_private = user;
    // Deliberately without XML_PARSE_HUGE, XML_PARSE_NOENT or XML_PARSE_DTDLOAD.
    xmlCtxtUseOptions(context_.get(), XML_PARSE_NONET);
}

PushParser::~PushParser() = default;

bool PushParser::feed(std::size_t chunkSize, const std::function<bool(int chunkStatus)>& proceed)
{
    if (!isOpen()) {
        return false;
    }
    std::vector<char> buffer(chunkSize);
    bool more = true;
    while (more) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file_.get());
        more = n == buffer.size();
        if (!more && std::ferror(file_.get())) {
            return false;
        }
        int status = xmlParseChunk(context_.get(), buffer.data(), int(n), more ? 0 : 1);
        // libxml2 moves what it has not read yet to the front of its buffer before it reads on. Asked to read on
        // with nothing new, it does so now, when only the unfinished end of this chunk is left, rather than after
        // the next chunk is added, when the whole of that would move too.
        if (more && status == 0)
            status = xmlParseChunk(context_.get(), nullptr, 0, 0);
        if (!proceed(status)) {
            break;
        }
    }
    return true;
}

} // namespace graphics::xml
