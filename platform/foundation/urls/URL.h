#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

// The characters a URL part may hold unescaped (the platform's URL...AllowedCharacterSet).
// PathSegment is Path without "/": one segment of a path built from outside text; Unreserved is letters,
// digits and "-._~" alone (RFC 3986's unreserved), for a query key or value that must keep every delimiter out.
enum class URLAllowed { User, Password, Host, Path, PathSegment, Query, Fragment, QueryItem, Unreserved };

// Escapes every byte outside `allowed` (and every non-ASCII byte) as %XX, upper-case.
std::string percentEncode(std::string_view text, URLAllowed allowed);
// nullopt for a broken escape or escapes that do not decode to UTF-8.
std::optional<std::string> percentDecode(std::string_view text);

class URLComponents;

// An absolute or relative URL reference (NSURL), kept as its text with the parts split out.
class URL {
public:
    URL() = default;
    // nullopt for text that is not a URL (characters a URL cannot hold, a bad escape, a bad port).
    static std::optional<URL> URLWithString(std::string_view text);
    // A file URL for an absolute path (relative paths are taken from the current folder).
    static URL fileURLWithPath(std::string_view path, bool isDirectory = false);

    const std::string& absoluteString() const { return text_; }
    const std::string& scheme() const { return scheme_; }
    const std::string& host() const { return host_; }
    std::optional<int> port() const { return port_; }
    std::string user() const;
    std::string password() const;
    // The path, percent escapes decoded.
    std::string path() const;
    const std::string& percentEncodedPath() const { return path_; }
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }
    bool isFileURL() const { return scheme_ == "file"; }

    std::string lastPathComponent() const;
    std::string pathExtension() const;
    // An empty URL when the result is no URL (deleting the only component of "a").
    URL URLByAppendingPathComponent(std::string_view component, bool isDirectory = false) const;
    URL URLByDeletingLastPathComponent() const;
    URL URLByAppendingPathExtension(std::string_view ext) const;

    bool operator==(const URL& other) const { return text_ == other.text_; }

private:
    friend class URLComponents;
    std::string text_;
    std::string scheme_;
    std::optional<std::string> userInfo_; // raw, before "@"
    std::string host_;
    std::optional<int> port_;
    bool hasAuthority_ = false;
    std::string path_; // raw
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

struct URLQueryItem {
    std::string name;
    std::optional<std::string> value;
    bool operator==(const URLQueryItem&) const = default;
};

// A URL taken apart for editing (NSURLComponents). Parts are kept percent-encoded; plain getters decode
// and plain setters encode, the `percentEncoded...` forms read and write the raw text.
class URLComponents {
public:
    URLComponents() = default;
    static std::optional<URLComponents> componentsWithString(std::string_view text);
    static URLComponents componentsWithURL(const URL& url);

    const std::string& scheme() const { return scheme_; }
    void setScheme(std::string scheme) { scheme_ = std::move(scheme); }
    std::optional<std::string> user() const { return decoded(user_); }
    void setUser(const std::optional<std::string>& v) { user_ = encoded(v, URLAllowed::User); }
    std::optional<std::string> password() const { return decoded(password_); }
    void setPassword(const std::optional<std::string>& v) { password_ = encoded(v, URLAllowed::Password); }
    std::optional<std::string> host() const { return decoded(host_); }
    void setHost(const std::optional<std::string>& v) { host_ = encoded(v, URLAllowed::Host); }
    std::optional<int> port() const { return port_; }
    void setPort(std::optional<int> port) { port_ = port; }
    std::string path() const { return decoded(path_).value_or(std::string()); }
    void setPath(std::string_view v) { path_ = percentEncode(v, URLAllowed::Path); }
    const std::string& percentEncodedPath() const { return path_; }
    void setPercentEncodedPath(std::string v) { path_ = std::move(v); }
    std::optional<std::string> query() const { return decoded(query_); }
    void setQuery(const std::optional<std::string>& v) { query_ = encoded(v, URLAllowed::Query); }
    const std::optional<std::string>& percentEncodedQuery() const { return query_; }
    void setPercentEncodedQuery(std::optional<std::string> v) { query_ = std::move(v); }
    std::optional<std::string> fragment() const { return decoded(fragment_); }
    void setFragment(const std::optional<std::string>& v) { fragment_ = encoded(v, URLAllowed::Fragment); }

    // Name=value pairs of the query; names and values are escaped so "&", "=", "+" and "#" survive.
    std::optional<std::vector<URLQueryItem>> queryItems() const;
    void setQueryItems(const std::optional<std::vector<URLQueryItem>>& items);

    std::string string() const;
    std::optional<URL> url() const { return URL::URLWithString(string()); }

private:
    static std::optional<std::string> decoded(const std::optional<std::string>& v)
    {
        return v ? percentDecode(*v) : std::nullopt;
    }
    static std::optional<std::string> encoded(const std::optional<std::string>& v, URLAllowed allowed)
    {
        return v ? std::optional<std::string>(percentEncode(*v, allowed)) : std::nullopt;
    }

    std::string scheme_;
    std::optional<std::string> user_, password_, host_;
    std::optional<int> port_;
    std::string path_;
    std::optional<std::string> query_, fragment_;
};

} // namespace ns
