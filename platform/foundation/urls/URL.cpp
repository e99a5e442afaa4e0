/*
 * Parses URL text into parts, and puts edited parts back together. URLWithString is the one place
 * where text becomes a filled URL: it checks characters and escapes, then cuts off scheme,
 * fragment, query and authority in that order and keeps the rest as the path. User info, path,
 * query and fragment are stored percent-encoded and decoded when asked for, while the host is
 * stored decoded and encoded again for URLComponents. The methods that derive a new URL edit the
 * encoded path in a URLComponents and parse its string() again, so their results pass the same
 * checks; a failed parse gives a default URL.
 */
#include "platform/foundation/urls/URL.h"

#include "platform/foundation/files/FileManager.h"

#include <unicode/utf8.h>

#include <cstring>
#include <unistd.h>

namespace ns {

namespace {

// Spelled out as ASCII ranges, so the process locale has no influence as it could with isalnum.
bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool isAllowed(unsigned char c, URLAllowed allowed)
{
    if (isUnreserved(c))
        return true;
    const char* extra = "";
    switch (allowed) {
    case URLAllowed::User:
    case URLAllowed::Password:
        extra = "!$&'()*+,;=";
        break;
    case URLAllowed::Host:
        extra = "!$&'()*+,:;=[]";
        break;
    case URLAllowed::Path:
        // "?" and "#" are absent here, so a file name holding them cannot start a query or
        // fragment: "a?b" becomes "a%3Fb".
        extra = "!$&'()*+,/:=@";
        break;
    case URLAllowed::PathSegment:
        // The path set without "/", so a slash inside a single segment becomes %2F.
        extra = "!$&'()*+,:=@";
        break;
    case URLAllowed::Query:
    case URLAllowed::Fragment:
        extra = "!$&'()*+,/:;=?@";
        break;
    case URLAllowed::QueryItem:
        // "&" and "=" are left out because queryItems() splits on them; "+" is left out as well
        // and is written %2B.
        extra = "!$'()*,/:;?@";
        break;
    case URLAllowed::Unreserved:
        break;
    }
    // strchr also finds the terminating zero of the set, so without the first test a zero byte
    // would count as allowed. Bytes from 0x80 up are in none of the sets and get escaped.
    return c != 0 && std::strchr(extra, c) != nullptr;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool urlIsValidUTF8(std::string_view s)
{
    int32_t i = 0, n = int32_t(s.size());
    while (i < n) {
        UChar32 c;
        U8_NEXT(s.data(), i, n, c);
        if (c < 0)
            return false;
    }
    return true;
}

// Characters a URL's text may hold: the reserved and unreserved sets and "%" for escapes.
bool isURLCharacter(unsigned char c)
{
    return isUnreserved(c) || (c != 0 && std::strchr(":/?#[]@!$&'()*+,;=%", c) != nullptr);
}

bool validEscapes(std::string_view s)
{
    // Both digits must exist at i + 1 and i + 2: "%41" passes with size 3, while "%4" fails the
    // length test before any digit is read.
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == '%' && (i + 2 >= s.size() || hexValue(s[i + 1]) < 0 || hexValue(s[i + 2]) < 0))
            return false;
    return true;
}

// Adds only the delimiters, so each part must already be percent-encoded. An absent query or
// fragment writes nothing, while an empty one still writes its "?" or "#".
std::string composeURL(const std::string& scheme, bool hasAuthority, const std::optional<std::string>& userInfo,
                       const std::string& host, std::optional<int> port, const std::string& path,
                       const std::optional<std::string>& query, const std::optional<std::string>& fragment)
{
    std::string out;
    if (!scheme.empty())
        out += scheme + ":";
    if (hasAuthority) {
        out += "//";
        if (userInfo)
            out += *userInfo + "@";
        out += host;
        if (port)
            out += ":" + std::to_string(*port);
    }
    out += path;
    if (query)
        out += "?" + *query;
    if (fragment)
        out += "#" + *fragment;
    return out;
}

} // namespace

std::string percentEncode(std::string_view text, URLAllowed allowed)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // The bytes are taken as unsigned so that c >> 4 stays within 0 to 15 as an index. "é" is C3
    // A9 and becomes "%C3%A9". "%" is in none of the sets, so text that is already encoded would
    // be encoded twice: "%41" becomes "%2541".
    for (unsigned char c : text) {
        if (isAllowed(c, allowed)) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::optional<std::string> percentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // Two digits make one byte: "C3" is 12 << 4 | 3, or 0xC3. "+" is not an escape here and
        // stays a plus.
        out += char(hi << 4 | lo);
        i += 2;
    }
    // Escapes can spell any bytes, so the check has to follow decoding: "%FF" is well formed as an
    // escape but not UTF-8.
    if (!urlIsValidUTF8(out))
        return std::nullopt;
    return out;
}

std::optional<URL> URL::URLWithString(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    for (unsigned char c : text)
        if (!isURLCharacter(c))
            return std::nullopt;
    if (!validEscapes(text))
        return std::nullopt;

    URL url;
    url.text_ = std::string(text);
    std::string_view rest = text;

    // A scheme is letters first, then letters, digits, "+", "-", "." up to the first ":".
    auto colon = rest.find(':');
    // A colon after the first "/", "?" or "#" belongs to a later part: "a/b:c" has no scheme and
    // is all path.
    auto firstDelimiter = rest.find_first_of("/?#");
    if (colon != std::string_view::npos && colon > 0 &&
        (firstDelimiter == std::string_view::npos || colon < firstDelimiter)) {
        std::string_view scheme = rest.substr(0, colon);
        bool ok = std::isalpha(static_cast<unsigned char>(scheme[0]));
        for (char c : scheme)
            ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.');
        // When the part before the colon is no valid scheme, nothing is removed and the colon
        // stays in the text: "1a:b" becomes a path.
        if (ok) {
            url.scheme_ = std::string(scheme);
            rest.remove_prefix(colon + 1);
        }
    }
    // The fragment goes first because it may hold a "?": "p#b?c" has the fragment "b?c" and no
    // query. A bare "#" gives an empty fragment, not an absent one.
    auto hash = rest.find('#');
    if (hash != std::string_view::npos) {
        url.fragment_ = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    auto qmark = rest.find('?');
    if (qmark != std::string_view::npos) {
        url.query_ = std::string(rest.substr(qmark + 1));
        rest = rest.substr(0, qmark);
    }
    if (rest.substr(0, 2) == "//") {
        url.hasAuthority_ = true;
        rest.remove_prefix(2);
        auto slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        // Without a slash the authority takes everything that is left and the path is empty.
        // Otherwise the path keeps its leading slash.
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        // The last "@" ends the user info, so "u@x@h" has the user info "u@x" and the host "h".
        auto at = authority.rfind('@');
        if (at != std::string_view::npos) {
            url.userInfo_ = std::string(authority.substr(0, at));
            authority.remove_prefix(at + 1);
        }
        std::string_view hostPort = authority;
        std::size_t portColon = std::string_view::npos;
        // Colons inside brackets belong to the address, so the port is looked for only after "]".
        // In "[::1]:80" the bracket closes at 4 and the port colon is at 5; the brackets stay in
        // the host.
        if (!hostPort.empty() && hostPort[0] == '[') {
            auto close = hostPort.find(']');
            if (close == std::string_view::npos)
                return std::nullopt;
            if (close + 1 < hostPort.size()) {
                if (hostPort[close + 1] != ':')
                    return std::nullopt;
                portColon = close + 1;
            }
        } else {
            portColon = hostPort.rfind(':');
        }
        if (portColon != std::string_view::npos) {
            std::string_view portText = hostPort.substr(portColon + 1);
            hostPort = hostPort.substr(0, portColon);
            // "h:" is accepted and leaves the port unset.
            if (!portText.empty()) {
                long port = 0;
                for (char c : portText) {
                    if (!std::isdigit(static_cast<unsigned char>(c)))
                        return std::nullopt;
                    port = port * 10 + (c - '0');
                    // Tested after each digit, so the number cannot overflow however long the text
                    // is: it never goes beyond 65535 * 10 + 9.
                    if (port > 65535)
                        return std::nullopt;
                }
                url.port_ = int(port);
            }
        }
        // The colon test below looks at the decoded host, so an escaped colon as in "h%3Ap" is
        // refused too.
        auto host = percentDecode(hostPort);
        // Outside brackets a colon only ever starts the port: "h:p:" is no host.
        if (!host || (!hostPort.empty() && hostPort[0] != '[' && host->find(':') != std::string::npos))
            return std::nullopt;
        url.host_ = *host;
    }
    url.path_ = std::string(rest);
    return url;
}

URL URL::fileURLWithPath(std::string_view path, bool isDirectory)
{
    std::string absolute(path);
    // A relative or empty path is resolved against the current directory, or against "/" when
    // getcwd fails.
    if (absolute.empty() || absolute[0] != '/') {
        char cwd[4096];
        absolute = path::appendingComponent(::getcwd(cwd, sizeof cwd) ? cwd : "/", absolute);
    }
    if (isDirectory && absolute.back() != '/')
        absolute += '/';
    std::string encoded = percentEncode(absolute, URLAllowed::Path);
    return *URLWithString("file://" + encoded);
}

std::string URL::user() const
{
    if (!userInfo_)
        return {};
    auto colon = userInfo_->find(':');
    // Split before decoding, so an escaped colon stays in the name: "a%3Ab:c" has the user "a:b".
    // With no colon, substr takes the whole text.
    return percentDecode(userInfo_->substr(0, colon)).value_or(std::string());
}

std::string URL::password() const
{
    if (!userInfo_)
        return {};
    auto colon = userInfo_->find(':');
    // Only the first colon separates, so "u:p:q" has the password "p:q".
    return colon == std::string::npos ? std::string() : percentDecode(userInfo_->substr(colon + 1)).value_or("");
}

std::string URL::path() const
{
    // A path whose escapes are not UTF-8 is reported in its encoded form, not as empty.
    std::string p = percentDecode(path_).value_or(path_);
    // The platform drops a trailing slash from the path it reports.
    if (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

std::string URL::lastPathComponent() const
{
    return path::lastComponent(path());
}

std::string URL::pathExtension() const
{
    return path::extension(path());
}

URL URL::URLByAppendingPathComponent(std::string_view component, bool isDirectory) const
{
    URLComponents c = URLComponents::componentsWithURL(*this);
    // Starts from the encoded path, so its escapes are not encoded again; only the new component
    // is. "/a" with "b c" as a directory gives "/a/b%20c/". Slashes in the component are kept and
    // so add several segments.
    std::string p = path_;
    if (p.empty() || p.back() != '/')
        p += '/';
    p += percentEncode(component, URLAllowed::Path);
    if (isDirectory)
        p += '/';
    c.setPercentEncodedPath(p);
    return URLWithString(c.string()).value_or(URL());
}

URL URL::URLByDeletingLastPathComponent() const
{
    URLComponents c = URLComponents::componentsWithURL(*this);
    std::string p = path_;
    // Trailing slashes go first, otherwise "/a/b/" would keep its last component. It becomes
    // "/a/b" and then "/a/", while "/" stays "/".
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    auto slash = p.rfind('/');
    p = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
    c.setPercentEncodedPath(p);
    return URLWithString(c.string()).value_or(URL());
}

URL URL::URLByAppendingPathExtension(std::string_view ext) const
{
    URLComponents c = URLComponents::componentsWithURL(*this);
    std::string p = path_;
    // The slash is set aside so that the extension joins the name: "/a/" with "txt" gives
    // "/a.txt/".
    bool slash = p.size() > 1 && p.back() == '/';
    if (slash)
        p.pop_back();
    p += "." + percentEncode(ext, URLAllowed::Path);
    if (slash)
        p += '/';
    c.setPercentEncodedPath(p);
    return URLWithString(c.string()).value_or(URL());
}

std::optional<URLComponents> URLComponents::componentsWithString(std::string_view text)
{
    auto url = URL::URLWithString(text);
    if (!url)
        return std::nullopt;
    return componentsWithURL(*url);
}

URLComponents URLComponents::componentsWithURL(const URL& url)
{
    URLComponents c;
    c.scheme_ = url.scheme_;
    if (url.userInfo_) {
        auto colon = url.userInfo_->find(':');
        c.user_ = url.userInfo_->substr(0, colon);
        if (colon != std::string::npos)
            c.password_ = url.userInfo_->substr(colon + 1);
    }
    if (url.hasAuthority_)
        c.host_ = percentEncode(url.host_, URLAllowed::Host);
    c.port_ = url.port_;
    c.path_ = url.path_;
    c.query_ = url.query_;
    c.fragment_ = url.fragment_;
    return c;
}

std::optional<std::vector<URLQueryItem>> URLComponents::queryItems() const
{
    if (!query_)
        return std::nullopt;
    std::vector<URLQueryItem> items;
    std::string_view rest = *query_;
    // Runs at least once, so an empty query gives one item with an empty name. "a=1&b&c=" gives a
    // with "1", b without a value and c with an empty one.
    while (true) {
        auto amp = rest.find('&');
        std::string_view pair = rest.substr(0, amp);
        auto eq = pair.find('=');
        URLQueryItem item;
        // Names and values are decoded only after the split, so an escaped "&" or "=" stays part
        // of its text. A piece that cannot be decoded is kept encoded.
        item.name = percentDecode(pair.substr(0, eq)).value_or(std::string(pair.substr(0, eq)));
        if (eq != std::string_view::npos)
            item.value = percentDecode(pair.substr(eq + 1)).value_or(std::string(pair.substr(eq + 1)));
        items.push_back(std::move(item));
        if (amp == std::string_view::npos)
            break;
        rest.remove_prefix(amp + 1);
    }
    return items;
}

void URLComponents::setQueryItems(const std::optional<std::vector<URLQueryItem>>& items)
{
    if (!items) {
        query_.reset();
        return;
    }
    std::string q;
    for (const auto& item : *items) {
        // The second test covers a first item with an empty name and no value, which leaves q
        // empty: that item followed by "a" must give "&a". It compares addresses, so the loop has
        // to take its items by reference.
        if (!q.empty() || &item != &items->front())
            q += '&';
        q += percentEncode(item.name, URLAllowed::QueryItem);
        if (item.value)
            q += "=" + percentEncode(*item.value, URLAllowed::QueryItem);
    }
    // An empty list sets an empty query, which string() writes as a bare "?"; only nullopt removes
    // the query.
    query_ = q;
}

std::string URLComponents::string() const
{
    std::optional<std::string> userInfo;
    // A password without a user still gives user info, written ":pw".
    if (user_ || password_)
        userInfo = user_.value_or("") + (password_ ? ":" + *password_ : std::string());
    std::string p = path_;
    // With an authority the path must be empty or begin with "/".
    if (host_ && !p.empty() && p[0] != '/')
        p = "/" + p;
    // Without a host, composeURL writes no authority, so user info and port are dropped from the
    // text.
    return composeURL(scheme_, host_.has_value(), userInfo, host_.value_or(""), port_, p, query_, fragment_);
}

} // namespace ns
