#include "connection.h"

#include <sys/epoll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "commands.h"
#include "exception.h"
#include "gbk.h"

namespace {
constexpr std::size_t kDiscardChunk = 16384;
// Input buffers that grew for a long line give their memory back once empty.
constexpr std::size_t kKeptInputCapacity = 256;
}  // namespace

Connection::Connection(std::uint64_t id, UniqueFd fd, std::string peer, Sources::Source &source,
                       std::size_t maxLine, std::size_t maxOutput)
    : id_(id),
      fd_(std::move(fd)),
      peer_(std::move(peer)),
      source_(source),
      maxLine_(maxLine),
      in_(maxLine + 1),
      out_(maxOutput)
{
}

Connection::Received Connection::receive(std::size_t limit)
{
    char chunk[kDiscardChunk];
    const bool serving = phase == Phase::Serving;
    // The longest acceptable line and its LF, so that the bytes held never
    // pass one line's worth: more is refused before it is received.
    const std::size_t room = maxLine_ + 1 - in_.Size();
    const std::size_t want = std::min({limit, sizeof chunk, serving ? room : sizeof chunk});
    if (want == 0) return Received::Nothing;  // a zero-byte receive would look like the end
    const ssize_t n = recv(fd_.get(), chunk, want, 0);
    if (n < 0) {
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Received::Nothing
                                                                         : Received::Failed;
    }
    if (n == 0) {
        peerClosed = true;
        return Received::EndOfStream;
    }
    if (serving) in_.Feed(std::string_view(chunk, static_cast<std::size_t>(n)));
    return Received::Data;
}

Connection::Answered Connection::answer(int budget, TimePoint now, ServerLog &log)
{
    if (phase != Phase::Serving) return Answered::NeedMore;
    std::optional<Clock> clock;
    for (int done = 0; done < budget; ++done) {
        std::optional<std::string_view> line;
        try {
            line = in_.ReadLine(maxLine_, maException);
        } catch (const Exception &) {
            return Answered::TooLong;  // over the limit: the client is refused
        }
        if (!line) {
            in_.Trim(kKeptInputCapacity);
            return Answered::NeedMore;
        }
        if (Sources::admitCommand(source_, now, log)) log.line(commandLogLine(peer_, *line));
        if (!clock) clock = Clock::current();
        if (const Answered a = answerOne(*line, *clock); a != Answered::NeedMore) return a;
    }
    return Answered::LinesLeft;
}

// NeedMore: answered, go on.
Connection::Answered Connection::answerOne(std::string_view line, const Clock &clock)
{
    const Answer answer = answerCommand(line, clock);
    if (!out_.append(answer.bytes)) {
        // Make room by sending; a client that still has not taken enough
        // is not reading its answers.
        if (send() == Sent::Failed) return Answered::Failed;
        if (!out_.append(answer.bytes)) return Answered::OutputFull;
    }
    return answer.close ? Answered::Quit : Answered::NeedMore;
}

Connection::Sent Connection::send()
{
    while (!out_.empty()) {
        const std::string_view bytes = out_.pending();
        const ssize_t n = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? Sent::Blocked : Sent::Failed;
        }
        out_.consume(static_cast<std::size_t>(n));
    }
    if (phase == Phase::Finishing) {
        // Closing while the client still sends would reset the connection
        // and could destroy the last answer on its way; so only our side is
        // shut here, and the close waits for the client's (or the deadline).
        shutdown(fd_.get(), SHUT_WR);
        phase = Phase::Draining;
    }
    return Sent::All;
}

std::uint32_t Connection::wantedEvents() const
{
    std::uint32_t want = 0;
    if (!peerClosed) want |= EPOLLIN;
    if (!out_.empty()) want |= EPOLLOUT;
    return want;  // errors and hang-ups are reported in any case
}
