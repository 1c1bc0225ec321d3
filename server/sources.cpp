/*
 * Keeps one entry per source address, created on first use by an opened or a refused connection.
 * Opening and closing move its connection count, while two separate rates decide which event and
 * command lines are logged. The periodic sweep reports what was left out and removes idle entries.
 */
#include "sources.h"

namespace {
// Lines per source address and second; the rest are only counted. At about
// 80 bytes a line, one address fills at most a few MB of log a minute.
constexpr int kEventsLoggedPerSecond = 20;
constexpr int kCommandsLoggedPerSecond = 10;
constexpr const char *kEventsKind = "connects and closes";
constexpr const char *kCommandsKind = "commands";
}  // namespace

Sources::Source &Sources::find(const std::string &host)
{
    if (const auto it = sources_.find(host); it != sources_.end()) return it->second;
    // References to unordered_map elements survive rehashing, so a Source handed out stays valid
    // while other addresses are added.
    return sources_
        .try_emplace(host, Source{host, 0, LogRate(kEventsLoggedPerSecond),
                                  LogRate(kCommandsLoggedPerSecond)})
        .first->second;
}

Sources::Source *Sources::open(const std::string &host)
{
    Source &source = find(host);
    // With a limit of 64, the 64th connection finds 63 and is counted; the 65th finds 64 and gets
    // nullptr, though its entry remains to rate its refusal line.
    if (source.connections >= maxPerAddress_) return nullptr;
    ++source.connections;
    return &source;
}

void Sources::closed(Source &source) { --source.connections; }

bool Sources::admitEvent(const std::string &host, TimePoint now, ServerLog &log)
{
    return admitEvent(find(host), now, log);
}

bool Sources::admitEvent(Source &source, TimePoint now, ServerLog &log)
{
    return source.events.admit(now, log, kEventsKind, source.host);
}

bool Sources::admitCommand(Source &source, TimePoint now, ServerLog &log)
{
    return source.commands.admit(now, log, kCommandsKind, source.host);
}

void Sources::sweep(TimePoint now, ServerLog &log)
{
    for (auto it = sources_.begin(); it != sources_.end();) {
        Source &source = it->second;
        const bool eventsOver = source.events.windowOver(now);
        const bool commandsOver = source.commands.windowOver(now);
        if (eventsOver) source.events.report(log, kEventsKind, source.host);
        if (commandsOver) source.commands.report(log, kCommandsKind, source.host);
        // Waiting for both windows keeps an address from getting a fresh allowance by reconnecting
        // within the same second, and the reports above have already logged its counts.
        if (source.connections == 0 && eventsOver && commandsOver) {
            it = sources_.erase(it);
        } else {
            ++it;
        }
    }
}

void Sources::reportAll(ServerLog &log)
{
    for (auto &[host, source] : sources_) {
        source.events.report(log, kEventsKind, host);
        source.commands.report(log, kCommandsKind, host);
    }
}
