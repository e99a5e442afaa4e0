// The curl functions the program calls, each forwarding to curl's own, which is opened at the first of them. Only
// the program links these (its tests link curl itself), so that its start does not load curl's tree of libraries.
#include "platform/net/CurlOnDemand.h"

#include "platform/foundation/OnDemandLibrary.h"

#include <curl/curl.h>

#include <cstdarg>

namespace {

ns::OnDemandLibrary& curl()
{
    static ns::OnDemandLibrary library("libcurl.so.4");
    return library;
}

// Calls curl's function of `name`, found once; `Declared` is the forwarder of that name, which gives its type.
template <auto Declared, class... Arguments> decltype(auto) forward(const char* name, Arguments... arguments)
{
    static const auto found = reinterpret_cast<decltype(Declared)>(curl().symbol(name));
    return found(arguments...);
}

// The one value after an option or an information code: a long, a curl_off_t, an int-sized enum or a pointer to an
// object or a function, each passed in one integer register or stack slot, which is handed on as it came.
static_assert(sizeof(long) == sizeof(void*) && sizeof(curl_off_t) == sizeof(void*));
#define PELLOC_CURL_VALUE(last)                                                                                        \
    void* value;                                                                                                       \
    {                                                                                                                  \
        std::va_list values;                                                                                           \
        va_start(values, last);                                                                                        \
        value = va_arg(values, void*);                                                                                 \
        va_end(values);                                                                                                \
    }

// The functions forwarded below, looked up where curl is opened ahead: a lookup at a first call takes the loader's
// lock, which the loads after curl's hold meanwhile. One missing here is looked up at its first call.
constexpr const char* kForwarded[] = {
    "curl_easy_cleanup", "curl_easy_getinfo",     "curl_easy_init",     "curl_easy_setopt",
    "curl_global_init",  "curl_multi_add_handle", "curl_multi_cleanup", "curl_multi_info_read",
    "curl_multi_init",   "curl_multi_perform",    "curl_multi_poll",    "curl_multi_remove_handle",
    "curl_multi_setopt", "curl_multi_wakeup",     "curl_share_init",    "curl_share_setopt",
    "curl_slist_append", "curl_slist_free_all",
};

} // namespace

namespace ns {
void loadCurlAhead()
{
    curl().loadAhead(kForwarded);
}
} // namespace ns

extern "C" {

// The names are in parentheses where curl's header makes them macros of three arguments.
void curl_easy_cleanup(CURL* handle)
{
    forward<&curl_easy_cleanup>("curl_easy_cleanup", handle);
}
CURLcode(curl_easy_getinfo)(CURL* handle, CURLINFO info, ...)
{
    PELLOC_CURL_VALUE(info)
    return forward<&curl_easy_getinfo>("curl_easy_getinfo", handle, info, value);
}
CURL* curl_easy_init(void)
{
    return forward<&curl_easy_init>("curl_easy_init");
}
CURLcode(curl_easy_setopt)(CURL* handle, CURLoption option, ...)
{
    PELLOC_CURL_VALUE(option)
    return forward<&curl_easy_setopt>("curl_easy_setopt", handle, option, value);
}
CURLcode curl_global_init(long flags)
{
    return forward<&curl_global_init>("curl_global_init", flags);
}
CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle)
{
    return forward<&curl_multi_add_handle>("curl_multi_add_handle", multi, handle);
}
CURLMcode curl_multi_cleanup(CURLM* multi)
{
    return forward<&curl_multi_cleanup>("curl_multi_cleanup", multi);
}
CURLMsg* curl_multi_info_read(CURLM* multi, int* queued)
{
    return forward<&curl_multi_info_read>("curl_multi_info_read", multi, queued);
}
CURLM* curl_multi_init(void)
{
    return forward<&curl_multi_init>("curl_multi_init");
}
CURLMcode curl_multi_perform(CURLM* multi, int* running)
{
    return forward<&curl_multi_perform>("curl_multi_perform", multi, running);
}
CURLMcode curl_multi_poll(CURLM* multi, struct curl_waitfd extra[], unsigned int count, int timeout, int* ready)
{
    return forward<&curl_multi_poll>("curl_multi_poll", multi, extra, count, timeout, ready);
}
CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle)
{
    return forward<&curl_multi_remove_handle>("curl_multi_remove_handle", multi, handle);
}
CURLMcode(curl_multi_setopt)(CURLM* multi, CURLMoption option, ...)
{
    PELLOC_CURL_VALUE(option)
    return forward<&curl_multi_setopt>("curl_multi_setopt", multi, option, value);
}
CURLMcode curl_multi_wakeup(CURLM* multi)
{
    return forward<&curl_multi_wakeup>("curl_multi_wakeup", multi);
}
CURLSH* curl_share_init(void)
{
    return forward<&curl_share_init>("curl_share_init");
}
CURLSHcode(curl_share_setopt)(CURLSH* share, CURLSHoption option, ...)
{
    PELLOC_CURL_VALUE(option)
    return forward<&curl_share_setopt>("curl_share_setopt", share, option, value);
}
struct curl_slist* curl_slist_append(struct curl_slist* list, const char* text)
{
    return forward<&curl_slist_append>("curl_slist_append", list, text);
}
void curl_slist_free_all(struct curl_slist* list)
{
    forward<&curl_slist_free_all>("curl_slist_free_all", list);
}

} // extern "C"
