/*
 * Resolves a URL reference against a base by splitting both texts into parts, picking parts from
 * one or the other, and joining them into text that URL::URLWithString parses again. How much the
 * base supplies depends on the first part the reference has: scheme, authority, path or query.
 * Splitting works on the raw text, so percent escapes pass through undecoded.
 */
#include "platform/foundation/urls/URLResolution.h"

#include <string>

namespace ns {

namespace {

// An unset optional means the delimiter was absent; an empty string means nothing followed it.
// "a?" has an empty query, "a" has none.
struct Reference {
    std::optional<std::string> scheme, authority, query, fragment;
    std::string path;
};

// RFC 3986 appendix B, by hand.
Reference splitReference(std::string_view text)
{
    Reference r;
    // The fragment is cut first, then the query: a fragment may hold "?", and both may hold ":" or
    // "/", which would mislead the later searches.
    if (std::size_t hash = text.find('#'); hash != std::string_view::npos) {
        r.fragment = std::string(text.substr(hash + 1));
        text = text.substr(0, hash);
    }
    if (std::size_t mark = text.find('?'); mark != std::string_view::npos) {
        r.query = std::string(text.substr(mark + 1));
        text = text.substr(0, mark);
    }
    std::size_t colon = text.find(':');
    // A slash before the colon puts the colon in the path, so "a/b:c" has no scheme.
    if (colon != std::string_view::npos && colon > 0 && text.substr(0, colon).find('/') == std::string_view::npos) {
        r.scheme = std::string(text.substr(0, colon));
        text = text.substr(colon + 1);
    }
    if (text.rfind("//", 0) == 0) {
        std::size_t slash = text.find('/', 2);
        r.authority = std::string(text.substr(2, slash == std::string_view::npos ? std::string_view::npos : slash - 2));
        text = slash == std::string_view::npos ? std::string_view() : text.substr(slash);
    }
    r.path = std::string(text);
    return r;
}

std::string removeDotSegments(std::string input)
{
    std::string output;
    while (!input.empty()) {
        if (input.rfind("../", 0) == 0)
            input.erase(0, 3);
        else if (input.rfind("./", 0) == 0)
            input.erase(0, 2);
        else if (input.rfind("/./", 0) == 0)
            input.erase(0, 2);
        else if (input == "/.")
            input = "/";
        else if (input.rfind("/../", 0) == 0 || input == "/..") {
            // For "/b/c/../g", "/b" and "/c" have moved to the output; "/../g" becomes "/g" and
            // "/c" is dropped, giving "/b/g". With empty output there is nothing to drop, so
            // surplus ".." segments stop at the root.
            input = input == "/.." ? "/" : input.substr(3);
            std::size_t last = output.rfind('/');
            output.erase(last == std::string::npos ? 0 : last);
        } else if (input == "." || input == "..")
            input.clear();
        else {
            // The search skips a leading slash, so at least one character moves and the loop ends.
            std::size_t next = input.find('/', input[0] == '/' ? 1 : 0);
            output += input.substr(0, next);
            input.erase(0, next);
        }
    }
    return output;
}

} // namespace

std::optional<URL> URLWithStringRelativeToURL(std::string_view text, const URL& relativeToURL)
{
    Reference r = splitReference(text);
    Reference b = splitReference(relativeToURL.absoluteString());
    Reference t;
    if (r.scheme) {
        t = r;
        t.path = removeDotSegments(r.path);
    } else {
        if (r.authority) {
            t.authority = r.authority;
            t.path = removeDotSegments(r.path);
            t.query = r.query;
        } else {
            if (r.path.empty()) {
                t.path = b.path;
                // With base "/b?x", the reference "?y" gives "/b?y", and an empty reference keeps
                // "?x".
                t.query = r.query ? r.query : b.query;
            } else {
                if (r.path[0] == '/') {
                    t.path = removeDotSegments(r.path);
                } else {
                    // Merge: the base's path up to its last slash, or "/" under an authority with no path.
                    std::string merged;
                    if (b.authority && b.path.empty())
                        merged = "/" + r.path;
                    else {
                        std::size_t slash = b.path.rfind('/');
                        // Base path "/b/c" and reference "../g" merge to "/b/../g", which reduces
                        // to "/g".
                        merged = (slash == std::string::npos ? std::string() : b.path.substr(0, slash + 1)) + r.path;
                    }
                    t.path = removeDotSegments(merged);
                }
                t.query = r.query;
            }
            t.authority = b.authority;
        }
        t.scheme = b.scheme;
    }
    t.fragment = r.fragment;
    std::string out;
    if (t.scheme)
        out += *t.scheme + ":";
    if (t.authority)
        out += "//" + *t.authority;
    out += t.path;
    if (t.query)
        out += "?" + *t.query;
    if (t.fragment)
        out += "#" + *t.fragment;
    return URL::URLWithString(out);
}

} // namespace ns
