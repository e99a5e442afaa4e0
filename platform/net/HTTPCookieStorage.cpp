/*
 * Keeps one cookie jar inside a libcurl share handle and offers its content as plain structs. The
 * constructor sets up the share with its locks and attaches one easy handle to it; listing and
 * editing go through that handle under readerMutex_. Reading turns libcurl's text lines into
 * cookies, and cookiesForURL then drops those that are expired or don't fit the host, path or
 * scheme. Deleting goes the other way and hands libcurl a text line or a command.
 */
#include "platform/net/HTTPCookieStorage.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <sstream>

namespace ns {

namespace {

// The lock callbacks index shareLocks_, which has 8 mutexes, by libcurl's kind of data, so a
// libcurl with more kinds must fail to build rather than index past the end.
static_assert(CURL_LOCK_DATA_LAST <= 8, "one lock per kind of shared data");

std::string lowercased(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// One line of libcurl's Netscape cookie list: domain, subdomains, path, secure, expiry, name, value.
bool parseCookieLine(const std::string& line, HTTPCookie& cookie)
{
    std::string text = line;
    const std::string httpOnlyPrefix = "#HttpOnly_";
    if (text.compare(0, httpOnlyPrefix.size(), httpOnlyPrefix) == 0) {
        cookie.httpOnly = true;
        text.erase(0, httpOnlyPrefix.size());
    }
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        std::size_t tab = text.find('\t', from);
        fields.push_back(text.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos)
            break;
        from = tab + 1;
    }
    // The split keeps empty fields, so a cookie with an empty value still has seven; a line with
    // more or fewer is refused.
    if (fields.size() != 7)
        return false;
    cookie.domain = fields[0];
    if (!cookie.domain.empty() && cookie.domain[0] == '.')
        cookie.domain.erase(0, 1);
    cookie.hostOnly = fields[1] != "TRUE";
    cookie.path = fields[2];
    cookie.secure = fields[3] == "TRUE";
    cookie.expiresDate = double(std::strtoll(fields[4].c_str(), nullptr, 10));
    cookie.name = fields[5];
    cookie.value = fields[6];
    return true;
}

bool domainMatches(const HTTPCookie& cookie, const std::string& host)
{
    const std::string domain = lowercased(cookie.domain);
    if (host == domain)
        return true;
    // The character before the suffix must be a dot: for the domain example.com, a.example.com
    // matches and badexample.com doesn't.
    return !cookie.hostOnly && host.size() > domain.size() &&
           host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

// RFC 6265's path-match.
bool pathMatches(const std::string& cookiePath, const std::string& requestPath)
{
    if (requestPath == cookiePath)
        return true;
    if (requestPath.compare(0, cookiePath.size(), cookiePath) != 0)
        return false;
    // The cookie path is a true prefix here, so the request path is longer and the index is in
    // range. /docs matches /docs/a but not /docsearch.
    return (!cookiePath.empty() && cookiePath.back() == '/') || requestPath[cookiePath.size()] == '/';
}

} // namespace

HTTPCookieStorage& HTTPCookieStorage::sharedHTTPCookieStorage()
{
    static auto* storage = new HTTPCookieStorage(); // never released
    return *storage;
}

HTTPCookieStorage::HTTPCookieStorage()
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURLSH* share = curl_share_init();
    // The locks must be in place before transfers use the share from several threads. The plus
    // turns each lambda into a plain function pointer, as this variadic call needs.
    curl_share_setopt(
        share, CURLSHOPT_LOCKFUNC, +[](CURL*, curl_lock_data data, curl_lock_access, void* context) {
            static_cast<HTTPCookieStorage*>(context)->shareLocks_[std::size_t(data)].lock();
        });
    curl_share_setopt(
        share, CURLSHOPT_UNLOCKFUNC, +[](CURL*, curl_lock_data data, void* context) {
            static_cast<HTTPCookieStorage*>(context)->shareLocks_[std::size_t(data)].unlock();
        });
    curl_share_setopt(share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    share_ = share;
    CURL* reader = curl_easy_init();
    curl_easy_setopt(reader, CURLOPT_SHARE, share);
    curl_easy_setopt(reader, CURLOPT_COOKIEFILE, "");
    reader_ = reader;
}

std::vector<HTTPCookie> HTTPCookieStorage::allCookies() const
{
    std::vector<HTTPCookie> cookies;
    curl_slist* list = nullptr;
    {
        // The list is the caller's own copy, so only fetching it needs the lock; it is freed below
        // once its lines are parsed.
        std::lock_guard lock(readerMutex_);
        curl_easy_getinfo(static_cast<CURL*>(reader_), CURLINFO_COOKIELIST, &list);
    }
    for (curl_slist* item = list; item; item = item->next) {
        HTTPCookie cookie;
        if (parseCookieLine(item->data, cookie))
            cookies.push_back(std::move(cookie));
    }
    curl_slist_free_all(list);
    return cookies;
}

std::vector<HTTPCookie> HTTPCookieStorage::cookiesForURL(const URL& url) const
{
    const std::string host = lowercased(url.host());
    const std::string path = url.path().empty() ? "/" : url.path();
    // As the engine does, the loopback host is a secure place for secure cookies even over http.
    const bool secureScheme = url.scheme() == "https" || host == "localhost" || host == "::1" || host == "[::1]" ||
                              host.compare(0, 4, "127.") == 0;
    // Expiry is the wall clock's business, as for the server that set it.
    const double now = double(std::time(nullptr));
    std::vector<HTTPCookie> matching;
    for (HTTPCookie& cookie : allCookies()) {
        // Zero marks a session cookie, which the clock can't expire. At time 1000 an expiry of
        // 1000 is already over.
        if (cookie.expiresDate != 0 && cookie.expiresDate <= now)
            continue;
        if (!domainMatches(cookie, host) || !pathMatches(cookie.path, path) || (cookie.secure && !secureScheme))
            continue;
        matching.push_back(std::move(cookie));
    }
    return matching;
}

void HTTPCookieStorage::deleteCookie(const HTTPCookie& cookie)
{
    // The same cookie again, long expired: libcurl replaces the stored one and then drops it.
    std::ostringstream line;
    // Domain, flag and path must take the form parseCookieLine reads, or libcurl would not find
    // the stored cookie to replace. A host-only cookie gives example.com with FALSE, any other
    // .example.com with TRUE.
    line << (cookie.httpOnly ? "#HttpOnly_" : "") << (cookie.hostOnly ? "" : ".") << cookie.domain << '\t'
         << (cookie.hostOnly ? "FALSE" : "TRUE") << '\t' << cookie.path << '\t' << (cookie.secure ? "TRUE" : "FALSE")
         << "\t1\t" << cookie.name << '\t' << cookie.value;
    std::lock_guard lock(readerMutex_);
    curl_easy_setopt(static_cast<CURL*>(reader_), CURLOPT_COOKIELIST, line.str().c_str());
}

void HTTPCookieStorage::deleteAllCookies()
{
    std::lock_guard lock(readerMutex_);
    curl_easy_setopt(static_cast<CURL*>(reader_), CURLOPT_COOKIELIST, "ALL");
}

} // namespace ns
