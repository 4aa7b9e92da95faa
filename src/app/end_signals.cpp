// SPDX-License-Identifier: GPL-3.0-or-later
#include "end_signals.h"

#include <array>
#include <cerrno>
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace {

// Each of these gets the pipe handler; the destructor puts back its default action.
constexpr std::array kSignals = {SIGTERM, SIGINT, SIGHUP};
// The write end is all the handler touches: a write(2) is safe there.
int g_pipe[2] = {-1, -1};

void OnSignal(int signal)
{
    // write(2) may change errno, which the interrupted code could be reading.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

EndSignals::EndSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal))
{
    // Nonblocking ends: a full buffer fails the handler's write instead of blocking, and the read
    // loop below stops once the socket is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) {
        return;  // the signals keep their default actions
    }
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        while (::read(g_pipe[0], &byte, 1) == 1) {
            if (onSignal_) {
                onSignal_(byte);
            }
        }
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Calls interrupted by these signals resume rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

EndSignals::~EndSignals()
{
    // A failed socketpair installed no handlers to undo.
    if (notifier_ == nullptr) {
        return;
    }
    for (int signal : kSignals) {
        // Defaults come back before the descriptors close, so no late signal writes to a closed
        // one.
        std::signal(signal, SIG_DFL);
    }
    delete notifier_;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}
