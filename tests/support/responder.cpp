#include "responder.h"

#include <sys/socket.h>
#include <unistd.h>

#include <utility>

#include "loopback.h"

namespace {

// Writes all of `bytes` with write() (see the class comment); false when the
// connection fails or takes only part of them.
bool WriteAll(int fd, const std::string &bytes)
{
    return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

}  // namespace

Responder::Responder(std::string answer, std::string greeting)
    : answer_(std::move(answer)), greeting_(std::move(greeting))
{
    const LoopbackListener listener = ListenOnLoopback();
    listenFd_ = listener.fd;
    port_ = listener.port;
    thread_ = std::thread([this] { serve(); });
}

Responder::~Responder()
{
    // Wakes an accept() still waiting, so a client that never connected
    // cannot hang the destructor; an accepted connection goes on until the
    // client closes it.
    ::shutdown(listenFd_, SHUT_RDWR);
    thread_.join();
    ::close(listenFd_);
}

void Responder::serve()
{
    const int fd = ::accept(listenFd_, nullptr, nullptr);
    if (fd < 0) return;
    bool open = greeting_.empty() || WriteAll(fd, greeting_);
    char buf[4096];
    while (open) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        for (ssize_t i = 0; open && i < n; ++i) {
            if (buf[i] == '\n') open = WriteAll(fd, answer_);
        }
    }
    ::close(fd);
}
