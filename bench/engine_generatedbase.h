// A generated knowledge base for the reply-engine benchmarks: 100 groups of 20 patterns of one
// to three words, 100 answer lists of 20 answers and a reaction per group, written as the three
// knowledge files, the shipped substitutions when asked for; and messages that do or do not
// match a pattern.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace enginebench {

inline std::string PatternWord(int n) {
    return "word" + std::to_string(n);
}
// Filler words never occur in a pattern.
inline std::string FillerWord(int n) {
    return "filler" + std::to_string(n);
}

struct GeneratedBase {
    std::string folder;                 // ends with "/"; holds the three files
    std::vector<std::string> patterns;  // all patterns, for building matching messages

    // withPlaceholders: every answer names the persona ([NAME], [AGE]), so filling reads the
    // profile twice per answer.
    explicit GeneratedBase(bool withPlaceholders = false) {
        std::string path = (std::filesystem::temp_directory_path() / "parlo-bench-XXXXXX").string();
        if (::mkdtemp(path.data()) == nullptr)
            std::abort();
        folder = path + "/";

        std::mt19937 random(1);
        std::string keywords = "Generated keywords\r\n";
        for (int g = 1; g <= 100; ++g) {
            keywords += std::to_string(g) + " = ";
            for (int p = 0; p < 20; ++p) {
                std::string pattern;
                const int words = 1 + static_cast<int>(random() % 3);
                for (int w = 0; w < words; ++w) {
                    if (w)
                        pattern += "*";
                    pattern += PatternWord(static_cast<int>(random() % 3000));
                }
                patterns.push_back(pattern);
                keywords += (p ? ";" : "") + pattern;
            }
            keywords += "\r\n";
        }
        std::string answers = "Generated answers\r\n";
        for (int n = 1; n <= 100; ++n) {
            answers += std::to_string(n) + " = ";
            for (int a = 0; a < 20; ++a) {
                answers += (a ? ";" : "") + std::string("This is answer ") + std::to_string(a) +
                           " of list " + std::to_string(n) +
                           (withPlaceholders ? ", said [NAME] at [AGE]." : ", said the robot.");
            }
            answers += "\r\n";
        }
        std::string reactions = "Generated reactions\r\n";
        for (int g = 1; g <= 100; ++g)
            reactions += std::to_string(g) + " = " + std::to_string(g) + ";" + std::to_string(g) +
                         "+" + std::to_string(g % 100 + 1) + "\r\n";
        Write("KeyWords.PM2", keywords);
        Write("Answers.PM2", answers);
        Write("Reactions.PM2", reactions);
    }
    ~GeneratedBase() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    GeneratedBase(const GeneratedBase&) = delete;
    GeneratedBase& operator=(const GeneratedBase&) = delete;

    // Puts the shipped short forms beside the generated files, as a robot with the default
    // substitutions has them.
    void CopyShippedSubstitutions() const {
        std::filesystem::copy_file(std::string(PARLO_DATA_DIR) + "/Substitutions.PM2",
                                   folder + "Substitutions.PM2");
    }

    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(folder + name, std::ios::binary);
        out << bytes;
    }

    // count messages of the given number of words, every second one holding the words of a
    // pattern among filler words and punctuation, the others filler only.
    std::vector<std::string> Messages(int words, int count) const {
        std::mt19937 random(2);
        std::vector<std::string> messages;
        for (int m = 0; m < count; ++m) {
            std::vector<std::string> parts;
            if (m % 2 == 0) {
                std::string pattern = patterns[random() % patterns.size()];
                std::size_t start = 0;
                while (true) {
                    const std::size_t star = pattern.find('*', start);
                    std::string word = pattern.substr(start, star - start);
                    word[0] = static_cast<char>(word[0] - 'a' + 'A');  // matching lowers it
                    parts.push_back(word);
                    if (star == std::string::npos)
                        break;
                    start = star + 1;
                }
            }
            while (static_cast<int>(parts.size()) < words)
                parts.insert(parts.begin() + static_cast<long>(random() % (parts.size() + 1)),
                             FillerWord(static_cast<int>(random() % 5000)));
            std::string message;
            for (const std::string& part : parts)
                message += (message.empty() ? "" : ", ") + part;
            messages.push_back(message + "?");
        }
        return messages;
    }
};

}  // namespace enginebench
