#include "platform/security/Keychain.h"

#include <libsecret/secret.h>

#include <mutex>

#include <pthread.h>
#include <signal.h>

namespace sec {

namespace {

// GLib starts its bus threads inside these calls, and a thread inherits the signal mask of the one that
// starts it: they are started with the process's signals blocked, so a termination request still reaches
// the thread that waits for it rather than killing the process.
class SignalsBlocked {
public:
    SignalsBlocked()
    {
        sigset_t all;
        sigfillset(&all);
        for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
            sigdelset(&all, fault);
        pthread_sigmask(SIG_BLOCK, &all, &previous_);
    }
    ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

private:
    sigset_t previous_;
};

// The calls share one service connection; one at a time keeps its set-up simple.
std::mutex& serviceMutex()
{
    static auto* m = new std::mutex;
    return *m;
}

class Attributes {
public:
    explicit Attributes(const GenericPasswordQuery& query) : table_(g_hash_table_new(g_str_hash, g_str_equal))
    {
        g_hash_table_insert(table_, const_cast<char*>("service"), const_cast<char*>(query.service.c_str()));
        g_hash_table_insert(table_, const_cast<char*>("account"), const_cast<char*>(query.account.c_str()));
        g_hash_table_insert(table_, const_cast<char*>("group"), const_cast<char*>(query.accessGroup.c_str()));
    }
    ~Attributes() { g_hash_table_unref(table_); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;
    GHashTable* get() const { return table_; }

private:
    GHashTable* table_;
};

// Items carry exactly the three attributes, without a schema name, so that they are the same items that
// other Secret Service clients (secret-tool) read and write with the same attributes.
// Without a session bus every attempt to reach one costs a bus autolaunch attempt, so the first failure
// stands for the rest of the process (the bus of a process does not come later). Called under the mutex.
SecretService* connect(OSStatus& status)
{
    static bool noBus = false;
    if (noBus) {
        status = errSecNotAvailable;
        return nullptr;
    }
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (error) {
        g_error_free(error);
        noBus = true;
        status = errSecNotAvailable;
        return nullptr;
    }
    if (!service)
        status = errSecNotAvailable;
    return service;
}

OSStatus statusOf(GError* error)
{
    const bool locked = error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED;
    g_error_free(error);
    return locked ? errSecInteractionNotAllowed : errSecNotAvailable;
}

} // namespace

OSStatus Keychain::copyMatching(const GenericPasswordQuery& query, std::string& data)
{
    Attributes attributes(query);
    GError* error = nullptr;
    std::lock_guard lock(serviceMutex());
    const SignalsBlocked blocked;
    OSStatus status = errSecSuccess;
    SecretService* service = connect(status);
    if (!service)
        return status;
    SecretValue* value = secret_service_lookup_sync(service, nullptr, attributes.get(), nullptr, &error);
    g_object_unref(service);
    if (error)
        return statusOf(error);
    if (!value)
        return errSecItemNotFound;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    data.assign(bytes ? bytes : "", bytes ? length : 0);
    secret_value_unref(value);
    return errSecSuccess;
}

OSStatus Keychain::store(const GenericPasswordQuery& query, std::string_view data)
{
    Attributes attributes(query);
    const std::string label = query.service + " " + query.account;
    SecretValue* value = secret_value_new(data.data(), gssize(data.size()), "text/plain");
    GError* error = nullptr;
    std::lock_guard lock(serviceMutex());
    const SignalsBlocked blocked;
    OSStatus status = errSecSuccess;
    SecretService* service = connect(status);
    if (!service) {
        secret_value_unref(value);
        return status;
    }
    const gboolean stored = secret_service_store_sync(service, nullptr, attributes.get(), SECRET_COLLECTION_DEFAULT,
                                                      label.c_str(), value, nullptr, &error);
    secret_value_unref(value);
    g_object_unref(service);
    if (error)
        return statusOf(error);
    return stored ? errSecSuccess : errSecNotAvailable;
}

OSStatus Keychain::deleteMatching(const GenericPasswordQuery& query)
{
    Attributes attributes(query);
    GError* error = nullptr;
    std::lock_guard lock(serviceMutex());
    const SignalsBlocked blocked;
    OSStatus status = errSecSuccess;
    SecretService* service = connect(status);
    if (!service)
        return status;
    const gboolean removed = secret_service_clear_sync(service, nullptr, attributes.get(), nullptr, &error);
    g_object_unref(service);
    if (error)
        return statusOf(error);
    return removed ? errSecSuccess : errSecItemNotFound;
}

} // namespace sec
