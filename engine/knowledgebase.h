// The knowledge base: 100 keyword groups, 100 answer lists and 100 reaction texts, each numbered
// 1 to 1000, loaded once at start from "KeyWords.PM2", "Answers.PM2" and "Reactions.PM2", and the
// short forms of "Substitutions.PM2" when that file exists; only read afterwards. Every pattern is
// also kept in a prepared form (lower-cased and split into its words) so that matching a message
// does not redo that work for every pattern and every reply, and its words are indexed for the
// repair of stretched words and typos.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/captures.h"
#include "engine/messagereading.h"
#include "engine/patternindex.h"
#include "engine/substitutions.h"
#include "engine/worddictionary.h"
#include "engine/wordrepair.h"

namespace engine {

using TextList = std::vector<std::string>;

class KnowledgeBase {
  public:
    KnowledgeBase() = default;

    // Keyword group g (1 to 1000): its pattern texts as read, in file order.
    const TextList& Keywords(int group) const;
    // All patterns of all groups, prepared for matching messages quickly.
    const PatternIndex& Patterns() const { return patterns_; }
    // Answer list n (1 to 1000), in file order.
    const TextList& Answers(int list) const;
    // The reaction text of group g (1 to 1000); empty until set.
    const std::string& Reaction(int group) const;
    const engine::Substitutions& Substitutions() const { return substitutions_; }
    // The capture that ends the pattern, or nullptr for a pattern without one (see captures.h).
    const Capture* CaptureOf(const PatternRef& pattern) const;

    // The message as the patterns are matched against it (see ReadMessage); repairTypos is
    // asked only when a typo would be mended, dictionaryNames (empty: kDefaultDictionaries) only
    // when a word would change, and then opened on the shelf given to UseDictionaries.
    MessageReading Read(std::string_view message, const std::function<bool()>& repairTypos,
                        const std::function<std::string()>& dictionaryNames = {}) const;

    // Where the dictionaries that tell words from typos come from; kept by Clear and loading.
    // Without a shelf (or when it opens nothing) no typo is mended.
    void UseDictionaries(std::shared_ptr<DictionaryShelf> shelf) { shelf_ = std::move(shelf); }

    // Filling the tables (the loader, tests and tools). Numbers outside 1 to 1000 raise
    // "List index out of bounds (n)"; the loader checks its numbers before it gets here. A
    // pattern's capture is matched apart from its words.
    void AddKeyword(int group, std::string pattern);
    void AddAnswer(int list, std::string answer);
    void SetReaction(int group, std::string reaction);
    // False when the rule is left out (see Substitutions::Add).
    bool AddSubstitution(std::string_view shortForm, std::string_view replacement);

    // Empties all tables and the substitutions (start of loading, shut-down); the dictionaries
    // stay.
    void Clear();

  private:
    friend void LoadKnowledgeBase(KnowledgeBase&, const std::string&, std::string*);

    // On the heap: a thousand entries each are too much for a stack, where tests and Clear put
    // whole knowledge bases.
    std::vector<TextList> keywordTable_ = std::vector<TextList>(kTableSize);
    PatternIndex patterns_;
    std::vector<TextList> answerTable_ = std::vector<TextList>(kTableSize);
    std::vector<std::string> reactionTable_ = std::vector<std::string>(kTableSize);
    engine::Substitutions substitutions_;
    WordRepair repair_;
    std::shared_ptr<DictionaryShelf> shelf_;
    std::vector<std::pair<PatternRef, Capture>> captures_;
};

// Empties the knowledge base, then reads "KeyWords.PM2", "Answers.PM2", "Reactions.PM2" and,
// when it exists, "Substitutions.PM2" from dir (the current directory when dir is empty; a
// missing trailing "/" is added), each completely before the next. The first failure (a missing or
// unreadable file, a number that is not a whole number or not from 1 to 1000) is raised; what was
// stored before it stays. When readingFile is given it names the file being read, so after a
// failure it names the one that failed.
void LoadKnowledgeBase(KnowledgeBase& knowledge, const std::string& dir = "",
                       std::string* readingFile = nullptr);

}  // namespace engine
