/*
 * Decides whether an error means a given network code, and the named checks pass their code to
 * that one test. The error itself is tried first, then its underlying error, then its HTTP status.
 * A null error matches nothing.
 */
#include "model/network/base/VoruzaNetworkError.h"

bool VoruzaNetworkError::isNetworkError(const ns::ErrorPtr& error, long forCode)
{
    if (!error)
        return false;
    if (error->domain() == VoruzaNetworkErrorDomain && error->code() == forCode)
        return true;
    // An underlying error settles the answer, so the HTTP status is consulted only when there is
    // none.
    if (auto underlying = error->underlyingError())
        return underlying->domain() == VoruzaNetworkErrorDomain && underlying->code() == forCode;
    if (error->userInfo()->containsKey(VoruzaNetworkHTTPStatusKey)) {
        // An HTTP "not found" is a missing file whatever domain the error was made in.
        const auto& status = error->userInfo()->objectForKey(VoruzaNetworkHTTPStatusKey);
        // Status 404 answers only the file-not-found question; asked about cancellation, the same
        // error gives false.
        return forCode == VoruzaNetworkErrorFileNotFound && status.isInteger() && status.integerValue() == 404;
    }
    return false;
}

bool VoruzaNetworkError::isCancelError(const ns::ErrorPtr& error)
{
    return isNetworkError(error, VoruzaNetworkErrorCancelled);
}

bool VoruzaNetworkError::isFileNotFoundError(const ns::ErrorPtr& error)
{
    return isNetworkError(error, VoruzaNetworkErrorFileNotFound);
}

bool VoruzaNetworkError::isDisconnectedServiceError(const ns::ErrorPtr& error)
{
    return isNetworkError(error, VoruzaNetworkErrorServiceDisconnected);
}

bool VoruzaNetworkError::isNetworkOfflineError(const ns::ErrorPtr& error)
{
    return isNetworkError(error, VoruzaNetworkErrorOffline) || isNetworkError(error, VoruzaNetworkErrorNetworkFailure);
}
