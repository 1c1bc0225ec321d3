/*
 * Plays a fixed list of steps against a single TCP client on a worker thread while the test thread
 * watches the outcome. run() accepts the client, walks the steps and finally publishes the result;
 * pump() is where client bytes are taken in, and waiting steps go through it while the client's
 * side is open. The mutex guards the received bytes, failures and result flags that both threads
 * touch, whereas connFd_ needs none because the destructor reads it only after joining. Once a
 * step fails, the remaining ones are skipped.
 */
#include "scriptedserver.h"

#include <algorithm>
#include <cstdio>

#include "loopback.h"

namespace {

// Length of the next poll in ms, capped so that stop_ is looked at often: with 50 ms left it gives
// 20, with 7 left it gives 7, and at or past the deadline 0.
int SliceUntil(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return 0;
    return static_cast<int>(std::min<long long>(left.count(), kPollSliceMs));
}

// Makes bytes fit for a failure message: the letters OK followed by a line feed become OK\x0A.
std::string Printable(const std::string &bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace

ScriptedServer::ScriptedServer(std::vector<Step> script, std::chrono::milliseconds limit)
    : limit_(limit)
{
    // Listening starts before the thread does, so port_ is ready and a client can connect as soon
    // as the constructor returns.
    const LoopbackListener listener = ListenOnLoopback();
    listenFd_ = listener.fd;
    port_ = listener.port;
    thread_ = std::thread([this, s = std::move(script)]() mutable { run(std::move(s)); });
}

ScriptedServer::~ScriptedServer()
{
    // The thread must see stop_ and end before the sockets are closed, since it may be polling
    // either of them.
    stop_ = true;
    thread_.join();
    if (connFd_ != kNoTestSocket) TestSockets::Close(connFd_);
    TestSockets::Close(listenFd_);
}

std::uint16_t ScriptedServer::unusedPort() { return TestSockets::UnusedPort(); }

bool ScriptedServer::waitDone(std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    // Waits for finished_, not done_, so a failed script wakes the caller at once instead of using
    // up the limit.
    doneChanged_.wait_for(lock, limit, [this] { return finished_; });
    return done_;
}

std::string ScriptedServer::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

bool ScriptedServer::sawEndOfStream() const
{
    std::lock_guard lock(mutex_);
    return endOfStream_;
}

std::vector<std::string> ScriptedServer::failures() const
{
    std::lock_guard lock(mutex_);
    return failures_;
}

void ScriptedServer::recordFailure(std::string what)
{
    std::lock_guard lock(mutex_);
    failures_.push_back(std::move(what));
}

bool ScriptedServer::acceptClient(Clock::time_point deadline)
{
    while (!stop_ && Clock::now() < deadline) {
        if (TestSockets::WaitReadable(listenFd_, SliceUntil(deadline))) {
            connFd_ = TestSockets::Accept(listenFd_);
            return connFd_ != kNoTestSocket;
        }
    }
    return false;
}

bool ScriptedServer::pump(Clock::time_point deadline, std::size_t until)
{
    char chunk[65536];
    while (!stop_ && Clock::now() < deadline) {
        if (until > 0) {
            std::lock_guard lock(mutex_);
            if (received_.size() >= until) return true;
        }
        if (!TestSockets::WaitReadable(connFd_, SliceUntil(deadline))) continue;
        const long long n = TestSockets::Receive(connFd_, chunk, sizeof chunk);
        std::lock_guard lock(mutex_);
        if (n <= 0) {
            // End of stream, or a reset, which also ends the client's side.
            endOfStream_ = endOfStream_ || n == 0;
            return false;
        }
        received_.append(chunk, static_cast<std::size_t>(n));
    }
    // Reaching the deadline or stop_ ends up here too, so true does not prove that the wanted
    // bytes came; callers must check them.
    return true;
}

void ScriptedServer::closeConnection(bool reset)
{
    if (reset) {
        TestSockets::ResetOnClose(connFd_);
    } else {
        // Unread bytes at close would turn it into a reset; record them first.
        pump(Clock::now(), 0);
    }
    TestSockets::Close(connFd_);
    // Tells run() to end the script and the destructor not to close the descriptor twice.
    connFd_ = kNoTestSocket;
}

void ScriptedServer::run(std::vector<Step> script)
{
    const auto deadline = Clock::now() + limit_;
    bool ok = acceptClient(deadline);
    if (!ok) recordFailure("no client connected");
    bool clientOpen = ok;
    std::size_t expected = 0;  // bytes of received_ matched by expect steps
    int holds = 0;             // hold steps passed
    for (std::size_t i = 0; ok && i < script.size(); ++i) {
        const Step &step = script[i];
        const std::string where = "step " + std::to_string(i) + ": ";
        switch (step.kind) {
            case Step::Send: {
                std::size_t done = 0;
                while (done < step.bytes.size()) {
                    const long long n = TestSockets::Send(connFd_, step.bytes.data() + done,
                                                          step.bytes.size() - done);
                    if (n <= 0) {
                        recordFailure(where + "send failed: " + TestSockets::LastErrorText());
                        ok = false;
                        break;
                    }
                    done += static_cast<std::size_t>(n);
                }
                break;
            }
            case Step::Expect: {
                // expected counts the bytes already matched: after expecting AB, a following CD
                // waits for 4 recorded bytes and compares the two from offset 2. Bytes that
                // arrived during earlier steps count too. A mismatch stops the script, so expected
                // never passes the recorded size and substr cannot throw.
                const std::size_t want = expected + step.bytes.size();
                if (clientOpen) clientOpen = pump(deadline, want);
                const std::string got = received().substr(expected, step.bytes.size());
                if (got != step.bytes) {
                    recordFailure(where + "expected \"" + Printable(step.bytes) + "\", got \"" +
                                  Printable(got) + "\"");
                    ok = false;
                }
                expected = want;
                break;
            }
            case Step::Close:
            case Step::Reset:
                closeConnection(step.kind == Step::Reset);
                clientOpen = false;
                break;
            case Step::HalfClose:
                TestSockets::ShutdownSend(connFd_);
                break;
            case Step::Pause:
                if (connFd_ != kNoTestSocket && clientOpen) {
                    clientOpen = pump(Clock::now() + std::chrono::milliseconds(step.millis), 0);
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(step.millis));
                }
                break;
            case Step::Hold:
                ++holds;
                // releases_ only grows, so the second hold needs a count of 2 and an early release
                // still counts. Short slices let a release be noticed within about 20 ms.
                while (!stop_ && releases_ < holds && Clock::now() < deadline) {
                    const auto slice = Clock::now() + std::chrono::milliseconds(kPollSliceMs);
                    if (clientOpen) {
                        clientOpen = pump(std::min(slice, deadline), 0);
                    } else {
                        std::this_thread::sleep_until(std::min(slice, deadline));
                    }
                }
                if (releases_ < holds) {
                    recordFailure(where + "never released");
                    ok = false;
                }
                break;
        }
        if (connFd_ == kNoTestSocket) break;  // closed: later steps have nothing to act on
    }
    // Keep recording until the client closes its side.
    if (ok && connFd_ != kNoTestSocket && clientOpen) clientOpen = pump(deadline, 0);
    std::lock_guard lock(mutex_);
    // Success needs no failed step and a connection that is over, from either end; finished_ is
    // set even on failure so that waitDone() wakes.
    done_ = ok && (connFd_ == kNoTestSocket || !clientOpen);
    finished_ = true;
    doneChanged_.notify_all();
}
