#pragma once

#include "platform/foundation/runloop/Clock.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class TestServer;

namespace voruza::testing {

class ScriptedStorageServer;

// How one answer of the image service is spoiled.
struct ImageServiceFault {
    int status = 0;                                // this status with a JSON error body instead of the answer (0: none)
    bool dropsConnection = false;                  // the connection closes with the answer half sent
    bool held = false;                             // the answer waits for a release() after failNext
    ns::Clock::Duration delay{};                   // the answer waits this long on the process clock first
    bool quotedBoundary = false;                   // the boundary parameter is a quoted string with a space in it
    std::optional<std::string> hostileContentId{}; // the first answered part takes this content id
};

// One request as the image service saw it.
struct ImageServiceRequest {
    std::string method;
    std::string path;                           // decoded, without the query
    std::string target;                         // as sent
    std::map<std::string, std::string> headers; // names lower-cased
    std::string body;
};

// The image service on the loopback address, over the files of a scripted storage server: what storage keeps,
// this service reads and writes (hrefs are store paths). Operations arrive as POST <base>/<name> with their
// JSON document alone or first in a multipart/related body; each is checked and answered multipart/related with
// the document of outputs and one part per output. Describe and render run tools/psd's psd_describe.py on the
// real PSD; a render that names no layer answers the document's picture, scaled to the width or height asked, and
// a group's render its members merged.
// "psd/<href>/manifest?dcx=<composite href>": GET gives the stored PSD's manifest with the MD5 of the
// PSD as its etag, and keeps its layer images in storage as the components of the composite the manifest names
// below that href (<href>/<id>/<component id>); PUT rebuilds the PSD with composite_to_psd.py from the manifest
// and the components stored under the composite href by their ids, honouring If-Match ("*" needs a PSD, an etag
// must be the PSD's; without it a PSD already there is a conflict, 409, as storage answers a plain PUT over a
// file). A "createln" output with a location is stored there instead of sent back (over a file only
// with "If-Match": "!"), and the answer names it by its href.
class ImageServiceTestServer {
public:
    explicit ImageServiceTestServer(ScriptedStorageServer& storage);
    ~ImageServiceTestServer();
    ImageServiceTestServer(const ImageServiceTestServer&) = delete;
    ImageServiceTestServer& operator=(const ImageServiceTestServer&) = delete;

    void start();
    void stop();
    // "http://127.0.0.1:<port>/api", the service's base URL.
    std::string baseURL() const;

    // The next answer for that operation name ("render", "introspect" …) or "manifest" carries the fault.
    void failNext(const std::string& name, ImageServiceFault fault);
    // False when fewer than `count` answers were held since the last release() within 20 seconds (wall clock): a
    // liveness bound for a failing test, far above the expected. An answer let go earlier and still on its way
    // out does not count.
    [[nodiscard]] bool waitUntilHeld(int count = 1);
    // Lets go every held answer of a fault asked for before it, held now or still on its way; a fault asked for
    // later holds again. Stopping the server lets every one go.
    void release();

    std::vector<ImageServiceRequest> requests() const;
    // Requests of that operation name or "manifest".
    std::vector<ImageServiceRequest> requestsTo(const std::string& name) const;
    // Render answers given so far, and the layer ids each returned (none for the document's picture).
    std::vector<std::vector<long>> renderedLayers() const;

    // The picture of a PSD's bytes as psd-tools makes it, a PNG; none when the bytes are no PSD.
    std::optional<std::string> pictureOfPSD(const std::string& bytes);

private:
    struct Answer;
    Answer operation(const std::string& name, const ImageServiceRequest& request);
    Answer manifest(const ImageServiceRequest& request, const std::string& href, const std::string& dcx);
    // A fault as asked for, with the releases that came before it was asked for: a hold lasts until a release
    // after that, so a release that comes before the held request reaches the server still lets it go.
    struct ArmedFault {
        ImageServiceFault fault;
        long releasesBefore = 0;
    };
    std::optional<ArmedFault> takeFault(const std::string& name);
    std::string scratchFolder();
    // Waits until a release() later than `releasesBefore`, or until the server stops.
    void hold(long releasesBefore);

    ScriptedStorageServer& storage_;
    std::unique_ptr<TestServer> server_;
    std::string work_;
    // Guards everything below.
    mutable std::mutex mutex_;
    std::vector<ImageServiceRequest> requests_;
    std::map<std::string, std::vector<ArmedFault>> faults_;
    std::vector<std::vector<long>> rendered_;
    long scratch_ = 0;
    // The held answers: how many were held since the last release, how many releases came, and whether the
    // server stops.
    std::condition_variable holdChanged_;
    int heldSinceRelease_ = 0;
    long releases_ = 0;
    bool stopping_ = false;
};

} // namespace voruza::testing
