// Line splitting of received bytes. The buffer keeps a read offset and compacts only when the
// taken part is large, so taking many short lines from one big piece stays linear.
#include "irc/linebuffer.h"

#include <cstring>

#include "platform/error.h"

namespace irc {

namespace {

platform::Error MaxLineLengthExceeded() {
    return platform::Error("Max line length exceeded.");
}

std::size_t LimitOf(const LineLimits& limits) {
    // A limit of 0 or less means no limit.
    return limits.maxLineLength > 0 ? static_cast<std::size_t>(limits.maxLineLength)
                                    : static_cast<std::size_t>(-1);
}

}  // namespace

void LineBuffer::Append(std::string_view bytes) {
    // Compact before growing when the consumed front is at least half of the buffer.
    if (begin_ > 0 && begin_ >= data_.size() - begin_) {
        data_.erase(0, begin_);
        begin_ = 0;
    }
    data_.append(bytes.data(), bytes.size());
}

bool LineBuffer::TakeLine(std::string& line, const LineLimits& limits) {
    const std::size_t limit = LimitOf(limits);
    const std::size_t available = data_.size() - begin_;
    const char* start = data_.data() + begin_;
    const void* lf =
        scanned_ < available ? std::memchr(start + scanned_, '\n', available - scanned_) : nullptr;
    if (lf == nullptr) {
        scanned_ = available;
        if (available <= limit)
            return false;
    }
    // Without a line end here, what is buffered is already over the limit.
    const std::size_t length =
        lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : available;
    if (length > limit) {
        if (limits.action == maException)
            throw MaxLineLengthExceeded();
        line.assign(start, limit);
        begin_ += limit;
        scanned_ = 0;
        return true;
    }
    std::size_t kept = length;
    if (kept > 0 && start[kept - 1] == '\r')
        --kept;
    line.assign(start, kept);
    begin_ += length + 1;
    scanned_ = 0;
    if (begin_ == data_.size())
        Clear();
    return true;
}

void LineBuffer::Clear() {
    data_.clear();
    begin_ = 0;
    scanned_ = 0;
}

}  // namespace irc
