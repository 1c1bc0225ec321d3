#include "responder.h"

#include <utility>

#include "loopback.h"

namespace {

// Writes all of `bytes` with the stream call (see the class comment); false
// when the connection fails or takes only part of them.
bool WriteAll(TestSocket s, const std::string &bytes)
{
    return TestSockets::WriteStream(s, bytes.data(), bytes.size()) ==
           static_cast<long long>(bytes.size());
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
    // Ends the wait for a client that never came; an accepted connection
    // goes on until the client closes it.
    stop_ = true;
    thread_.join();
    TestSockets::Close(listenFd_);
}

void Responder::serve()
{
    while (!stop_ && !TestSockets::WaitReadable(listenFd_, kPollSliceMs)) {
    }
    if (stop_) return;
    const TestSocket s = TestSockets::Accept(listenFd_);
    if (s == kNoTestSocket) return;
    bool open = greeting_.empty() || WriteAll(s, greeting_);
    char buf[4096];
    while (open) {
        const long long n = TestSockets::ReadStream(s, buf, sizeof buf);
        if (n <= 0) break;
        for (long long i = 0; open && i < n; ++i) {
            if (buf[i] == '\n') open = WriteAll(s, answer_);
        }
    }
    TestSockets::Close(s);
}
