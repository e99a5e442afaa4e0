/*
 * Builds errors in the URL domain and translates libcurl results into that domain's codes. The two
 * steps are separate: the session maps a result first, may replace the code with one it knows
 * better, such as for a size bound it enforced itself, and only then has the error built.
 */
#include "platform/net/URLError.h"

#include <curl/curl.h>

namespace ns {

namespace {

const char* descriptionFor(long code)
{
    switch (code) {
    case kURLErrorCancelled:
        return "cancelled";
    case kURLErrorBadURL:
        return "bad URL";
    case kURLErrorTimedOut:
        return "The request timed out.";
    case kURLErrorUnsupportedURL:
        return "unsupported URL";
    case kURLErrorCannotFindHost:
        return "A server with the specified hostname could not be found.";
    case kURLErrorCannotConnectToHost:
        return "Could not connect to the server.";
    case kURLErrorNetworkConnectionLost:
        return "The network connection was lost.";
    case kURLErrorHTTPTooManyRedirects:
        return "too many HTTP redirects";
    case kURLErrorNotConnectedToInternet:
        return "The Internet connection appears to be offline.";
    case kURLErrorBadServerResponse:
        return "The server returned an invalid response.";
    case kURLErrorCannotDecodeContentData:
        return "The data couldn't be decoded.";
    case kURLErrorDataLengthExceedsMaximum:
        return "The resource exceeds the maximum size.";
    case kURLErrorSecureConnectionFailed:
        return "An SSL error has occurred and a secure connection to the server cannot be made.";
    case kURLErrorServerCertificateUntrusted:
        return "The certificate for this server is invalid.";
    case kURLErrorClientCertificateRejected:
        return "The server did not accept the certificate.";
    case kURLErrorAppTransportSecurityRequiresSecureConnection:
        return "The resource could not be loaded because the App Transport Security policy requires the use of a "
               "secure connection.";
    // Codes without a text of their own keep their number and get this description:
    // kURLErrorCannotWriteToFile gives code -3003 with the unknown-error text.
    default:
        return "An unknown error occurred.";
    }
}

} // namespace

ErrorPtr URLErrorWithCode(long code, const std::string& failingURL)
{
    auto info = Dictionary::create({{kLocalizedDescriptionKey, descriptionFor(code)}});
    // With no address the key is left out, so a reader has to allow for its absence.
    if (!failingURL.empty())
        info->setObject(failingURL, kURLErrorFailingURLStringErrorKey);
    return Error::create(kURLErrorDomain, code, info);
}

// Takes an int so the header needs no curl include. Several libcurl results share a code, so the
// mapping cannot be reversed.
long URLErrorCodeForCurlCode(int curlCode)
{
    switch (CURLcode(curlCode)) {
    case CURLE_OK:
        return 0;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return kURLErrorUnsupportedURL;
    case CURLE_URL_MALFORMAT:
        return kURLErrorBadURL;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
        return kURLErrorCannotFindHost;
    case CURLE_COULDNT_CONNECT:
        return kURLErrorCannotConnectToHost;
    case CURLE_OPERATION_TIMEDOUT:
        return kURLErrorTimedOut;
    // The exchange broke off before it was complete; CURLE_PARTIAL_FILE, for one, means fewer
    // bytes came than were announced.
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2_STREAM:
        return kURLErrorNetworkConnectionLost;
    case CURLE_TOO_MANY_REDIRECTS:
        return kURLErrorHTTPTooManyRedirects;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
        return kURLErrorBadServerResponse;
    case CURLE_BAD_CONTENT_ENCODING:
        return kURLErrorCannotDecodeContentData;
    // Covers a declared length over the session's bound. When onData itself stops a body that
    // outgrew the bound, libcurl reports a write error, which the session turns into this same
    // code.
    case CURLE_FILESIZE_EXCEEDED:
        return kURLErrorDataLengthExceedsMaximum;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CIPHER:
    case CURLE_USE_SSL_FAILED:
        return kURLErrorSecureConnectionFailed;
    // These concern trust in the server's certificate, while CURLE_SSL_CERTPROBLEM below concerns
    // the client's own.
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return kURLErrorServerCertificateUntrusted;
    case CURLE_SSL_CERTPROBLEM:
        return kURLErrorClientCertificateRejected;
    case CURLE_ABORTED_BY_CALLBACK:
        return kURLErrorCancelled;
    // CURLE_WRITE_ERROR lands here, as when onData takes fewer bytes than offered; the session
    // replaces the code where it knows the cause.
    default:
        return kURLErrorUnknown;
    }
}

} // namespace ns
