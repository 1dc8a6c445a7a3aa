// Helpers for the reply-engine tests: a fresh folder removed afterwards, raw file bytes, a
// random source whose draws the test fixes, and an assertion on an error's message.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/randomsource.h"
#include "platform/error.h"

namespace enginetesting {

class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "parlo-engine-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "cannot create a temporary folder";
        path_ = pattern + "/";
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Ends with "/".
    const std::string& Path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + std::string(name); }

  private:
    std::string path_;
};

inline void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

inline bool FileExists(const std::string& path) {
    return std::filesystem::exists(path);
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Hands out the draws the test lists, in order, for every draw over one or more items; a draw
// over no items gives 0 without using one. Records what was asked for.
class ScriptedRandom : public engine::RandomSource {
  public:
    explicit ScriptedRandom(std::vector<int> draws = {}) : draws_(std::move(draws)) {}

    void Seed() override { ++seeds; }
    int DrawIndex(int n) override {
        asked.push_back(n);
        if (n <= 0)
            return 0;
        const int value = next_ < draws_.size() ? draws_[next_++] : 0;
        if (value >= n)
            ADD_FAILURE() << "scripted draw " << value << " is not below " << n;
        return value;
    }

    int seeds = 0;
    std::vector<int> asked;  // the n of every DrawIndex call

  private:
    std::vector<int> draws_;
    std::size_t next_ = 0;
};

}  // namespace enginetesting

// Expects statement to raise platform::Error with exactly the given message.
#define EXPECT_ERROR_MSG(statement, expected)                            \
    do {                                                                 \
        try {                                                            \
            statement;                                                   \
            ADD_FAILURE() << "no platform::Error raised by " #statement; \
        } catch (const platform::Error& error) {                         \
            EXPECT_EQ(std::string(error.what()), std::string(expected)); \
        }                                                                \
    } while (false)
