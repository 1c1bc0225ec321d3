// One client's turn: at most one receive of a few KiB, at most a few dozen
// answers, one send; then the loop serves the others. Lines left over get
// the next pass, so a flood from one client never makes others wait long.

#include <cerrno>
#include <cstring>

#include "commands.h"
#include "commandserver.h"
#include "connection.h"

namespace {
constexpr std::size_t kTurnBytes = 4096;
constexpr int kTurnCommands = 32;
}  // namespace

void CommandServer::turn(Connection &c, bool readable)
{
    c.lastPass = pass_;
    if (readable && !c.peerClosed && !c.linesWaiting && !receiveOnce(c)) return;
    if (!answerLines(c) || !sendPending(c)) return;
    endTurn(c);
}

// Returns false when the connection was closed.
bool CommandServer::receiveOnce(Connection &c)
{
    const bool serving = c.phase == Connection::Phase::Serving;
    if (serving && !makeRoomForInput(c, kTurnBytes)) return false;
    switch (c.receive(kTurnBytes)) {
        case Connection::Received::Failed:
            close(c, "receive failed");
            return false;
        case Connection::Received::EndOfStream:
            if (serving) beginClosing(c, "closed by client");
            return true;
        case Connection::Received::Data:
        case Connection::Received::Nothing:
            return true;
    }
    return true;
}

// Keeps the unfinished input of all clients within the budget: while taking
// `bytes` more would pass it, the client holding the oldest unfinished line
// goes. Returns false when that is `c` itself.
bool CommandServer::makeRoomForInput(Connection &c, std::size_t bytes)
{
    while (!inputBudget_.fits(bytes)) {
        const auto oldest = inputBudget_.oldest();
        if (!oldest) return true;
        Connection &victim = *connections_.at(*oldest);
        close(victim, "dropped: input budget full and its unfinished line the oldest");
        if (&victim == &c) return false;
    }
    return true;
}

// Returns false when the connection was closed.
bool CommandServer::answerLines(Connection &c)
{
    const auto result = c.answer(kTurnCommands, std::chrono::steady_clock::now(), log_);
    c.linesWaiting = result == Connection::Answered::LinesLeft;
    switch (result) {
        case Connection::Answered::LinesLeft:
            queueForNextPass(c);
            break;
        case Connection::Answered::NeedMore:
            break;
        case Connection::Answered::Quit:
            beginClosing(c, "quit");
            break;
        case Connection::Answered::TooLong:
            c.queue(lineTooLongLine(options_.maxLine));
            beginClosing(c, "line too long");
            break;
        case Connection::Answered::OutputFull:
            close(c, "dropped: not reading its answers");
            return false;
        case Connection::Answered::Failed:
            close(c, "send failed");
            return false;
    }
    inputBudget_.update(c.inputHold, c.id(), c.inputHeld());
    return true;
}

void CommandServer::queueForNextPass(Connection &c)
{
    if (c.queued) return;
    c.queued = true;
    waiting_.push_back(c.id());
}

// Returns false when the connection was closed.
bool CommandServer::sendPending(Connection &c)
{
    if (c.send() != Connection::Sent::Failed) return true;
    close(c, "send failed");
    return false;
}

void CommandServer::endTurn(Connection &c)
{
    if (c.phase != Connection::Phase::Serving && !c.outputPending() && c.peerClosed) {
        close(c, c.closeReason);
        return;
    }
    watch(c);
}

void CommandServer::beginClosing(Connection &c, const char *reason)
{
    c.phase = Connection::Phase::Finishing;
    c.closeReason = reason;
    c.deadline = std::chrono::steady_clock::now() + options_.closeGrace;
    c.linesWaiting = false;
    c.stopReading();
    inputBudget_.update(c.inputHold, c.id(), 0);
    closing_.insert(c.id());
}

// Asks epoll for the events the connection waits for now. A failure drops
// this connection only. Returns false when it was closed.
bool CommandServer::watch(Connection &c)
{
    const std::uint32_t want = c.wantedEvents();
    if (c.registered && want == c.watched) return true;
    epoll_event ev{};
    ev.events = want;
    ev.data.u64 = c.id();
    if (epoll_ctl(epoll_.get(), c.registered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c.fd(), &ev) != 0) {
        close(c, std::string("dropped: epoll_ctl failed: ") + std::strerror(errno));
        return false;
    }
    c.registered = true;
    c.watched = want;
    return true;
}

void CommandServer::close(Connection &c, const std::string &reason)
{
    if (Sources::admitEvent(c.source(), std::chrono::steady_clock::now(), log_)) {
        log_.line(c.peer() + " close (" + reason + ")");
    }
    sources_.closed(c.source());
    inputBudget_.update(c.inputHold, c.id(), 0);
    closing_.erase(c.id());
    connections_.erase(c.id());  // destroys c and closes its socket
}
