// The per-user memory and log files and the debug log.
#include "app/userfiles.h"

#include <algorithm>

#include "platform/localtime.h"

namespace app {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// A memory file holds at least this many lines, the size it had when there were 100 groups.
constexpr int kClassicLines = 100;

void AppendEscaped(std::string& out, unsigned char byte) {
    out.push_back('%');
    out.push_back(kHexDigits[byte >> 4]);
    out.push_back(kHexDigits[byte & 0x0F]);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool NeedsEscape(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F || byte == '/' || byte == '\\' || byte == '%';
}

}  // namespace

std::string EscapeNick(std::string_view nick) {
    if (nick.empty()) {
        // "%" alone is never produced by escaping a non-empty nick (an escape has three bytes).
        return "%";
    }
    std::string name;
    name.reserve(nick.size());
    const bool dotName = nick == "." || nick == "..";
    for (const char c : nick) {
        const auto byte = static_cast<unsigned char>(c);
        if (dotName || NeedsEscape(byte)) {
            AppendEscaped(name, byte);
        } else {
            name.push_back(c);
        }
    }
    return name;
}

std::string UnescapeNick(std::string_view name) {
    if (name == "%")
        return {};
    std::string nick;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const int high = i + 2 < name.size() && name[i] == '%' ? HexValue(name[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(name[i + 2]) : -1;
        if (low >= 0) {
            nick.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            nick.push_back(name[i]);
        }
    }
    return nick;
}

std::string UserDir(const std::string& baseDir, const std::string& nick) {
    return baseDir + EscapeNick(nick);
}

std::string UserMemoryPath(const std::string& baseDir, const std::string& nick) {
    return UserDir(baseDir, nick) + "/memory.PM2";
}

std::string UserLogPath(const std::string& baseDir, const std::string& nick) {
    return UserDir(baseDir, nick) + "/" + EscapeNick(nick) + ".log";
}

void LoadUserMemory(const std::string& baseDir, const std::string& nick, engine::UsedFlags& flags,
                    const FileWrites& writes) {
    const platform::FileCalls& calls = writes.Calls();
    // A failed creation is not reported here: the file operation that follows fails instead,
    // with the more telling error.
    calls.mkdir(UserDir(baseDir, nick).c_str(), 0777);

    const std::string path = UserMemoryPath(baseDir, nick);
    if (platform::KindOf(calls, path) == platform::PathKind::Missing) {
        flags.Clear();
        writes.Attempt(path, [&] {
            platform::WriteFileAtomically(path, MemoryFileBytes(flags),
                                          platform::FileAccess::Inherited, calls);
        });
        return;
    }
    platform::TextReader reader(path, calls);
    std::string line;
    int group = 1;
    for (; group <= engine::UsedFlags::kCount && reader.ReadLine(line); ++group) {
        if (line.empty()) {
            continue;
        }
        if (line[0] == '0') {
            flags[group] = false;
        } else if (line[0] == '1') {
            flags[group] = true;
        }
    }
    // Files written before there were more groups than kClassicLines end there: the groups beyond
    // are new to this user, whatever the user before left in the flags.
    for (group = std::max(group, kClassicLines + 1); group <= engine::UsedFlags::kCount; ++group)
        flags[group] = false;
}

std::string MemoryFileBytes(const engine::UsedFlags& flags) {
    int lines = kClassicLines;
    for (int group = engine::UsedFlags::kCount; group > lines; --group) {
        if (flags[group]) {
            lines = group;
            break;
        }
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(lines) * 3);
    for (int group = 1; group <= lines; ++group) {
        bytes += flags[group] ? "1\r\n" : "0\r\n";
    }
    return bytes;
}

void SaveUserMemory(const std::string& baseDir, const std::string& nick,
                    const engine::UsedFlags& flags, const FileWrites& writes) {
    // Most replies leave the flags as they were: a file that already holds these bytes is not
    // written and renamed again for every message.
    const std::string path = UserMemoryPath(baseDir, nick);
    const std::string bytes = MemoryFileBytes(flags);
    writes.Attempt(path, [&] {
        if (!platform::FileHolds(path, bytes, writes.Calls()))
            platform::WriteFileAtomically(path, bytes, platform::FileAccess::Inherited,
                                          writes.Calls());
    });
}

platform::TextWriter OpenUserLog(const std::string& baseDir, const std::string& nick,
                                 const platform::FileCalls& calls) {
    return platform::TextWriter(UserLogPath(baseDir, nick), platform::TextWriter::Mode::Append,
                                calls);
}

std::string ConversationLogLine(std::string_view time, std::string_view nick,
                                std::string_view text) {
    std::string line;
    line.reserve(time.size() + nick.size() + text.size() + 6);
    line += '[';
    line += time;
    line += "] <";
    line += nick;
    line += "> ";
    line += text;
    return line;
}

std::string ConversationLogLine(std::string_view nick, std::string_view text) {
    return ConversationLogLine(platform::LocalLongTime(), nick, text);
}

void AppendUserLog(const std::string& baseDir, const std::string& nick, std::string_view line,
                   const FileWrites& writes) {
    // Opened for each line rather than held across an answer's delay: a thousand waiting answers
    // must not hold a thousand files open.
    writes.Attempt(UserLogPath(baseDir, nick), [&] {
        platform::TextWriter log = OpenUserLog(baseDir, nick, writes.Calls());
        log.WriteLine(line);
        log.Close();
    });
}

void AppendDebugLog(const std::string& baseDir, std::string_view text, const FileWrites& writes) {
    const std::string path = baseDir + "Debug.log";
    writes.Attempt(path, [&] { platform::AppendLine(path, text, writes.Calls()); });
}

}  // namespace app
