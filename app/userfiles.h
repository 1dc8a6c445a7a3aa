// The per-user files (a folder per nick under BaseDir with the memory file and the conversation
// log) and the debug log. A nick comes from the network, so it is escaped into exactly one
// folder name directly under BaseDir before it touches the file system.
#pragma once

#include <string>
#include <string_view>

#include "app/filewrites.h"
#include "engine/usedflags.h"
#include "platform/textfile.h"

namespace app {

// The nick as one file-system name: bytes that are safe in a name stay; "/", "\", NUL, control
// bytes (below 0x20 and 0x7F) and "%" become "%" + two upper-case hex digits; "." and ".." have
// every byte escaped; the empty nick becomes "%". Different nicks always give different names.
std::string EscapeNick(std::string_view nick);
// The nick whose folder (and log) name is the escaped form name ("%2F" back to "/").
std::string UnescapeNick(std::string_view name);

// BaseDir + the escaped nick (no trailing separator).
std::string UserDir(const std::string& baseDir, const std::string& nick);
// UserDir + "/memory.PM2"
std::string UserMemoryPath(const std::string& baseDir, const std::string& nick);
// UserDir + "/" + the escaped nick + ".log"
std::string UserLogPath(const std::string& baseDir, const std::string& nick);

// Creates the user's folder when missing, then fills flags from the memory file: line n sets
// flag n on "1", clears it on "0" and leaves it on anything else; lines after the 1000th are
// ignored. Flags 1 to 100 without a line keep their value; flags above 100 without a line are
// cleared (a file of 100 lines is one written before there were more groups). Without a memory
// file all flags are cleared and a file of 100 "0" lines is created; a failed creation goes where
// writes tells. Reading errors raise platform::Error.
void LoadUserMemory(const std::string& baseDir, const std::string& nick, engine::UsedFlags& flags,
                    const FileWrites& writes = {});

// Replaces the memory file with the flags, one "0"/"1" line each, through a temporary file and a
// rename so that a crash never leaves a cut file. A file that already holds exactly these bytes
// is left as it is. A failure goes where writes tells.
void SaveUserMemory(const std::string& baseDir, const std::string& nick,
                    const engine::UsedFlags& flags, const FileWrites& writes = {});

// The bytes of a memory file holding these flags: 100 lines (300 bytes), or as many lines as the
// highest group whose flag is set when that is above 100, so a base of 100 groups keeps the
// files it always had.
std::string MemoryFileBytes(const engine::UsedFlags& flags);

// The conversation log opened for appending (created when missing); the caller writes its lines
// and closes it. The calls must outlive the writer.
platform::TextWriter OpenUserLog(const std::string& baseDir, const std::string& nick,
                                 const platform::FileCalls& calls = platform::SystemFileCalls());

// "[" + time + "] <" + nick + "> " + text
std::string ConversationLogLine(std::string_view time, std::string_view nick,
                                std::string_view text);
// The same with the local time of this moment.
std::string ConversationLogLine(std::string_view nick, std::string_view text);

// Appends one line to the conversation log; a failure goes where writes tells.
void AppendUserLog(const std::string& baseDir, const std::string& nick, std::string_view line,
                   const FileWrites& writes = {});

// Appends text as one line to BaseDir + "Debug.log"; a failure goes where writes tells.
void AppendDebugLog(const std::string& baseDir, std::string_view text,
                    const FileWrites& writes = {});

}  // namespace app
