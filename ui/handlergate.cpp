#include "handlergate.h"

#include <limits>

namespace {

// A press made while a handler ran: no count of started handlers reaches it.
constexpr std::uint64_t kStale = std::numeric_limits<std::uint64_t>::max();

// Lowers the running flag however the handler ends.
class Running {
public:
    explicit Running(bool &running) : running_(running) { running_ = true; }
    ~Running() { running_ = false; }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

private:
    bool &running_;
};

}  // namespace

void HandlerGate::Press(const TButton *button) { presses_[button] = running_ ? kStale : started_; }

bool HandlerGate::Click(const TButton *button, const std::function<void()> &handler)
{
    const auto press = presses_.find(button);
    // A click without a press seen (a kit that reports whole clicks) counts
    // as pressed now.
    const bool fresh = press == presses_.end() || press->second == started_;
    if (press != presses_.end()) presses_.erase(press);
    if (running_ || !fresh) return false;
    ++started_;
    const Running running(running_);
    handler();
    return true;
}
