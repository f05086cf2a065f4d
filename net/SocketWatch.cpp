// Socket readiness through the GLib main context.
#include "net/SocketWatch.h"

#include <glib-unix.h>

#include <memory>

namespace tarnview {

namespace {

gboolean dispatch(gint, GIOCondition, gpointer data) {
    // GLib holds the source while it dispatches, so the function outlives a watch it destroys.
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_CONTINUE;
}

void release(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

SocketWatch::SocketWatch(int fd, GIOCondition condition, std::function<void()> onReady) {
    // The source owns the function from here and releases it when it is finalised.
    auto function = std::make_unique<std::function<void()>>(std::move(onReady));
    source_ = g_unix_fd_add_full(G_PRIORITY_DEFAULT, fd, condition, &dispatch, function.release(), &release);
}

void SocketWatch::reset() noexcept {
    if (source_ != 0) g_source_remove(source_);
    source_ = 0;
}

}  // namespace tarnview
