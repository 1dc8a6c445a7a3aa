// The grouping of unknown messages. Messages with the same content words are handled as one
// form, so a log full of repeats costs little; every key keeps the forms that hold it, so a key's
// count among the forms not yet grouped is one walk over its own list.
#include "tools/unknowngroups.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <queue>
#include <set>
#include <unordered_map>

#include "engine/matcher.h"

namespace tools {

namespace {

using WordId = std::uint32_t;
constexpr WordId kNoWord = UINT32_MAX;
// A long message adds the pairs of this many of its words only: a rant of 50 words would
// otherwise add more than a thousand pairs, none of them telling.
constexpr std::size_t kPairWordLimit = 12;

std::optional<UnknownMessage> ConversationLine(const std::string& line) {
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    const std::size_t open = line.find("] <");
    if (open == std::string::npos)
        return std::nullopt;
    const std::size_t close = line.find("> ", open + 3);
    if (close == std::string::npos)
        return std::nullopt;
    return UnknownMessage{line.substr(close + 2), line.substr(open + 3, close - open - 3)};
}

// Calls onWord for every word of the normalised message that is not a stop word, repeats included.
template <typename OnWord>
void ForEachContentWord(const std::string& message, const WordSet& stopWords, OnWord onWord) {
    const std::string normalised = engine::NormaliseMessage(message);
    std::size_t start = 0;
    while (start <= normalised.size()) {
        const std::size_t end = std::min(normalised.find(' ', start), normalised.size());
        const std::string word = normalised.substr(start, end - start);
        if (!word.empty() && !stopWords.contains(word))
            onWord(word);
        start = end + 1;
    }
}

// Messages with the same content words.
struct Form {
    std::vector<WordId> words;  // ascending
    std::vector<std::size_t> members;
    bool grouped = false;
};

// A pair of words, or one word when second is kNoWord.
struct Key {
    WordId first = kNoWord;
    WordId second = kNoWord;
    int Size() const { return second == kNoWord ? 1 : 2; }
};

struct Candidate {
    long long score = 0;  // content words covered: messages times key words
    int messages = 0;
    Key key;
    std::uint32_t postings = 0;  // the key's list of forms
};

// The best candidate first: most words covered, then most messages, then words met earliest.
struct Worse {
    bool operator()(const Candidate& a, const Candidate& b) const {
        if (a.score != b.score)
            return a.score < b.score;
        if (a.messages != b.messages)
            return a.messages < b.messages;
        if (a.key.first != b.key.first)
            return a.key.first > b.key.first;
        return a.key.second > b.key.second;
    }
};

class Grouper {
  public:
    Grouper(const std::vector<UnknownMessage>& messages, const WordSet& stopWords)
        : messages_(messages), stopWords_(stopWords) {}

    Grouping Run() {
        ReadForms();
        IndexKeys();
        std::vector<MessageGroup> groups;
        while (!queue_.empty()) {
            Candidate best = queue_.top();
            queue_.pop();
            const int messages = Ungrouped(postings_[best.postings]);
            if (messages < 2)
                continue;
            const long long score = static_cast<long long>(messages) * best.key.Size();
            if (score != best.score) {
                // Counts only fall as forms are grouped: the old score was an upper bound, and
                // the candidate goes back to wait for its turn under its true score.
                best.score = score;
                best.messages = messages;
                queue_.push(best);
                continue;
            }
            groups.push_back(Take(postings_[best.postings], best.key));
        }
        for (Form& form : forms_) {
            if (!form.grouped) {
                std::vector<std::uint32_t> single{
                    static_cast<std::uint32_t>(&form - forms_.data())};
                groups.push_back(Take(single, Key{}));
            }
        }
        std::stable_sort(groups.begin(), groups.end(),
                         [](const MessageGroup& a, const MessageGroup& b) {
                             if (a.members.size() != b.members.size())
                                 return a.members.size() > b.members.size();
                             return a.members.front() < b.members.front();
                         });
        Grouping grouping{std::move(groups), 0};
        if (hasUsers_) {
            std::set<std::string> users;
            for (const UnknownMessage& message : messages_)
                users.insert(message.user);
            grouping.users = static_cast<int>(users.size());
        }
        return grouping;
    }

  private:
    WordId IdOf(const std::string& word) {
        const auto [at, added] = vocabulary_.try_emplace(word, static_cast<WordId>(words_.size()));
        if (added) {
            words_.push_back(word);
            wordPostings_.emplace_back();
        }
        return at->second;
    }

    void ReadForms() {
        std::unordered_map<std::string, std::uint32_t> formOf;
        formOf.reserve(messages_.size());
        std::string formKey;
        for (std::size_t i = 0; i < messages_.size(); ++i) {
            hasUsers_ = hasUsers_ || !messages_[i].user.empty();
            std::vector<WordId> words;
            ForEachContentWord(messages_[i].text, stopWords_,
                               [&](const std::string& word) { words.push_back(IdOf(word)); });
            std::sort(words.begin(), words.end());
            words.erase(std::unique(words.begin(), words.end()), words.end());
            // Messages of stop words alone are alike only when they read alike.
            formKey = words.empty() ? "\x01" + engine::NormaliseMessage(messages_[i].text)
                                    : std::string(reinterpret_cast<const char*>(words.data()),
                                                  words.size() * sizeof(WordId));
            const auto [at, added] =
                formOf.try_emplace(formKey, static_cast<std::uint32_t>(forms_.size()));
            if (added) {
                for (const WordId word : words)
                    wordPostings_[word].push_back(at->second);
                forms_.push_back(Form{std::move(words), {}, false});
            }
            forms_[at->second].members.push_back(i);
        }
        holderCounts_.assign(words_.size(), 0);
    }

    template <typename OnPair>
    static void ForEachPair(const Form& form, OnPair onPair) {
        const std::size_t n = std::min(form.words.size(), kPairWordLimit);
        for (std::size_t a = 0; a < n; ++a)
            for (std::size_t b = a + 1; b < n; ++b)
                onPair(static_cast<std::uint64_t>(form.words[a]) << 32 | form.words[b]);
    }

    // Every single word and every pair that at least two messages hold becomes a candidate. The
    // pairs are gathered with their forms and sorted, which gives each pair's forms in order.
    void IndexKeys() {
        for (WordId word = 0; word < words_.size(); ++word) {
            const int messages = Ungrouped(wordPostings_[word]);
            if (messages >= 2)
                Push(Key{word, kNoWord}, messages, wordPostings_[word]);
        }
        std::vector<std::pair<std::uint64_t, std::uint32_t>> pairs;
        for (std::uint32_t f = 0; f < forms_.size(); ++f)
            ForEachPair(forms_[f], [&](std::uint64_t pair) { pairs.emplace_back(pair, f); });
        std::sort(pairs.begin(), pairs.end());
        for (std::size_t begin = 0; begin < pairs.size();) {
            std::size_t end = begin;
            int messages = 0;
            for (; end < pairs.size() && pairs[end].first == pairs[begin].first; ++end)
                messages += static_cast<int>(forms_[pairs[end].second].members.size());
            if (messages >= 2) {
                std::vector<std::uint32_t> forms;
                forms.reserve(end - begin);
                for (std::size_t k = begin; k < end; ++k)
                    forms.push_back(pairs[k].second);
                const std::uint64_t pair = pairs[begin].first;
                Push(Key{static_cast<WordId>(pair >> 32), static_cast<WordId>(pair)}, messages,
                     std::move(forms));
            }
            begin = end;
        }
    }

    void Push(const Key& key, int messages, std::vector<std::uint32_t> forms) {
        queue_.push(Candidate{static_cast<long long>(messages) * key.Size(), messages, key,
                              static_cast<std::uint32_t>(postings_.size())});
        postings_.push_back(std::move(forms));
    }

    int Ungrouped(const std::vector<std::uint32_t>& forms) const {
        int messages = 0;
        for (const std::uint32_t f : forms)
            messages += forms_[f].grouped ? 0 : static_cast<int>(forms_[f].members.size());
        return messages;
    }

    MessageGroup Take(const std::vector<std::uint32_t>& forms, const Key& key) {
        MessageGroup group;
        Holders holders(holderCounts_);
        for (const std::uint32_t f : forms) {
            Form& form = forms_[f];
            if (form.grouped)
                continue;
            form.grouped = true;
            group.members.insert(group.members.end(), form.members.begin(), form.members.end());
            for (const WordId word : form.words)
                holders.Add(word, static_cast<int>(form.members.size()));
        }
        std::sort(group.members.begin(), group.members.end());
        Describe(group, key, holders);
        return group;
    }

    // How many members of a group hold each word, counted in one array kept for all groups and
    // cleared after each, so that a group of one message costs no more than its words.
    class Holders {
      public:
        explicit Holders(std::vector<int>& counts) : counts_(counts) {}
        ~Holders() {
            for (const WordId word : words_)
                counts_[word] = 0;
        }
        void Add(WordId word, int members) {
            if (counts_[word] == 0)
                words_.push_back(word);
            counts_[word] += members;
        }
        int at(WordId word) const { return counts_[word]; }
        const std::vector<WordId>& Words() const { return words_; }

      private:
        std::vector<int>& counts_;
        std::vector<WordId> words_;
    };

    void Describe(MessageGroup& group, const Key& key, const Holders& holders) const {
        const int size = static_cast<int>(group.members.size());
        // The first member holds every word that all members hold, in the order it was written.
        std::vector<WordId> order;
        ForEachContentWord(messages_[group.members.front()].text, stopWords_,
                           [&](const std::string& word) {
                               const WordId id = vocabulary_.at(word);
                               if (std::find(order.begin(), order.end(), id) == order.end())
                                   order.push_back(id);
                           });
        for (const WordId word : holders.Words())
            if (std::find(order.begin(), order.end(), word) == order.end())
                order.push_back(word);

        std::vector<WordId> shared;
        for (const WordId word : order)
            if (2 * holders.at(word) > size)
                shared.push_back(word);
        std::stable_sort(shared.begin(), shared.end(),
                         [&](WordId a, WordId b) { return holders.at(a) > holders.at(b); });
        for (const WordId word : shared)
            group.sharedWords.push_back(words_[word]);

        std::vector<WordId> suggested;
        for (const WordId word : {key.first, key.second})
            if (word != kNoWord)
                suggested.push_back(word);
        for (const WordId word : shared) {
            if (suggested.size() >= 3 || holders.at(word) < size)
                break;
            if (std::find(suggested.begin(), suggested.end(), word) == suggested.end())
                suggested.push_back(word);
        }
        for (const WordId word : order)
            if (std::find(suggested.begin(), suggested.end(), word) != suggested.end())
                group.suggestedWords.push_back(words_[word]);

        if (hasUsers_) {
            std::set<std::string_view> users;
            for (const std::size_t m : group.members)
                users.insert(messages_[m].user);
            group.users = static_cast<int>(users.size());
        }
    }

    const std::vector<UnknownMessage>& messages_;
    const WordSet& stopWords_;
    bool hasUsers_ = false;
    std::unordered_map<std::string, WordId> vocabulary_;
    std::vector<std::string> words_;
    std::vector<std::vector<std::uint32_t>> wordPostings_;  // forms holding each word, ascending
    std::vector<int> holderCounts_;                         // for Holders, zero between groups
    std::vector<Form> forms_;
    std::vector<std::vector<std::uint32_t>> postings_;  // forms holding each candidate's key
    std::priority_queue<Candidate, std::vector<Candidate>, Worse> queue_;
};

}  // namespace

std::vector<UnknownMessage> ReadUnknownMessages(const std::vector<std::string>& lines) {
    std::vector<UnknownMessage> plain;
    std::vector<UnknownMessage> told;
    for (const std::string& line : lines) {
        if (line.empty())
            continue;
        plain.push_back({line, {}});
        if (told.size() + 1 == plain.size())
            if (auto message = ConversationLine(line))
                told.push_back(std::move(*message));
    }
    return told.size() == plain.size() ? told : plain;
}

std::vector<std::string> ContentWords(const std::string& message, const WordSet& stopWords) {
    std::vector<std::string> words;
    ForEachContentWord(message, stopWords, [&](const std::string& word) {
        if (std::find(words.begin(), words.end(), word) == words.end())
            words.push_back(word);
    });
    return words;
}

Grouping GroupMessages(const std::vector<UnknownMessage>& messages, const WordSet& stopWords) {
    if (messages.empty())
        return {};
    return Grouper(messages, stopWords).Run();
}

}  // namespace tools
