// Reading the stop-word text.
#include "tools/stopwords.h"

#include "engine/delimitedlist.h"
#include "engine/matcher.h"
#include "tools/terminaltext.h"

namespace tools {

WordSet ParseStopWords(std::string_view text) {
    WordSet words;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        line = line.substr(0, line.find('#'));
        // A word such as "what's" or "o.k." normalises into one or more words; each is stopped.
        const std::string normalised = engine::NormaliseMessage(FromTerminal(line));
        const int count = engine::CountItems(normalised, ' ');
        for (int k = 1; k <= count; ++k) {
            std::string word = engine::GetItem(normalised, k, ' ');
            if (!word.empty())
                words.insert(std::move(word));
        }
    }
    return words;
}

const WordSet& StopWords() {
    static const WordSet words = ParseStopWords(kStopWordsText);
    return words;
}

}  // namespace tools
