// Where the chat console keeps the user's memory file, the conversation log and
// "UnknownReply.log": a scratch folder of its own that goes away with the session, or a folder the
// author names, which is then used like the robot's working folder and kept.
#pragma once

#include <string>

namespace tools {

class ChatHome {
  public:
    // A fresh folder under the system's temporary folder (TMPDIR), removed with everything in it
    // when this object goes. Raises platform::Error when it cannot be made.
    static ChatHome Scratch();
    // dir, created with its parents when missing, never removed. Raises platform::Error when it
    // cannot be made.
    static ChatHome Kept(const std::string& dir);

    ChatHome(ChatHome&& other) noexcept;
    ChatHome& operator=(ChatHome&&) = delete;
    ChatHome(const ChatHome&) = delete;
    ChatHome& operator=(const ChatHome&) = delete;
    ~ChatHome();

    // The folder with a trailing "/", as the per-user files and the reply engine take it.
    const std::string& BaseDir() const { return baseDir_; }

  private:
    ChatHome(std::string baseDir, bool scratch) : baseDir_(std::move(baseDir)), scratch_(scratch) {}

    std::string baseDir_;
    bool scratch_;
};

}  // namespace tools
