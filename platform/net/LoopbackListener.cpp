#include "platform/net/LoopbackListener.h"

#include <httplib.h>

namespace ns {

std::unique_ptr<LoopbackListener> LoopbackListener::open(Handler handler)
{
    std::unique_ptr<LoopbackListener> listener(new LoopbackListener());
    listener->handler_ = std::move(handler);
    listener->server_ = std::make_unique<httplib::Server>();
    LoopbackListener* self = listener.get();
    const auto answer = [self](const httplib::Request& request, httplib::Response& response) {
        // A hit that races the closing one finds the door shut.
        if (self->closed_) {
            response.status = 410;
            return;
        }
        Request hit;
        hit.method = request.method;
        hit.path = request.path;
        hit.target = request.target;
        Answer out = self->handler_(hit);
        // Only one hit may close; the owner closing meanwhile (told by that very hit) does not take the
        // accepted hit's page away.
        if (out.ending == Ending::Close && self->closingHitAnswered_.exchange(true)) {
            response.status = 410;
            return;
        }
        if (out.ending == Ending::Close)
            self->closed_ = true;
        response.status = out.status;
        response.set_content(out.body, out.contentType.c_str());
        response.set_header("Cache-Control", "no-store");
        response.set_header("Connection", "close");
        if (out.ending == Ending::Close)
            self->server_->stop();
    };
    listener->server_->Get(".*", answer);
    listener->server_->Post(".*", answer);
    listener->server_->set_keep_alive_max_count(1);
    listener->port_ = listener->server_->bind_to_any_port("127.0.0.1");
    if (listener->port_ <= 0)
        return nullptr;
    listener->thread_ = std::thread([self] {
        self->server_->listen_after_bind();
        self->ended_ = true;
    });
    // A stop() that came before the loop began would be lost.
    while (!listener->server_->is_running() && !listener->ended_)
        std::this_thread::yield();
    return listener;
}

LoopbackListener::~LoopbackListener()
{
    close();
}

void LoopbackListener::close()
{
    closed_ = true;
    if (server_)
        server_->stop();
    if (thread_.joinable())
        thread_.join();
}

} // namespace ns
