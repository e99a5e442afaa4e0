#pragma once

#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/files/UserDefaults.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// Shared by the fuzz targets and the suite's short replays: what the readers accept must never block a
// later write, and any failure other than a refusal aborts.
namespace ns::fuzz {

inline void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

// A property list read in either form is written back in that form, and writing that again gives the same
// bytes; a dictionary read by user defaults can be changed and saved.
inline void checkPropertyList(const std::uint8_t* data, std::size_t size, const std::string& scratch)
{
    const Data bytes(data, size);
    PropertyListFormat format{};
    const auto value = PropertyListSerialization::propertyListWithData(bytes, nullptr, &format);
    if (!value)
        return;
    const auto written = PropertyListSerialization::dataWithPropertyList(*value, format);
    require(bool(written), "what was read cannot be written back");
    const auto reread = PropertyListSerialization::propertyListWithData(*written);
    require(bool(reread), "what was written cannot be read");
    const auto again = PropertyListSerialization::dataWithPropertyList(*reread, format);
    require(again && *again == *written, "writing is not stable");
    const auto other = format == PropertyListFormat::XML ? PropertyListFormat::Binary : PropertyListFormat::XML;
    if (PropertyListSerialization::isValidForFormat(*value, other))
        require(bool(PropertyListSerialization::dataWithPropertyList(*value, other)), "valid but not written");

    if (!value->isDictionary())
        return;
    std::FILE* f = std::fopen(scratch.c_str(), "wb");
    require(f != nullptr, "scratch file");
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    {
        auto defaults = UserDefaults::create(scratch);
        for (const auto& [key, item] : *value->dictionary())
            (void)defaults->objectForKey(key);
        defaults->setObject(Value("fuzz"), "fuzz.key");
        require(defaults->synchronize(), "user defaults read from the file cannot be saved");
    }
    ::unlink(scratch.c_str());
}

// A URL that parses reads back from its own text as the same URL, and its path edits never fail.
inline void checkURL(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto url = URL::URLWithString(text);
    if (!url)
        return;
    const auto again = URL::URLWithString(url->absoluteString());
    require(again && *again == *url && again->host() == url->host() && again->path() == url->path(),
            "a URL does not read back from its text");
    (void)url->user();
    (void)url->password();
    (void)url->lastPathComponent();
    (void)url->pathExtension();
    for (const URL& edited : {url->URLByDeletingLastPathComponent(), url->URLByAppendingPathComponent("a b"),
                              url->URLByAppendingPathComponent("d", true), url->URLByAppendingPathExtension("x")}) {
        if (!edited.absoluteString().empty())
            require(bool(URL::URLWithString(edited.absoluteString())), "an edited URL is no URL");
    }
    (void)URLComponents::componentsWithURL(*url).string();
}

} // namespace ns::fuzz
