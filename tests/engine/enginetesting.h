// Helpers for the reply-engine tests: a random source whose draws the test fixes, a persona whose
// settings it gives, and a small dictionary of the words it lists.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/persona.h"
#include "engine/worddictionary.h"
#include "platform/randomsource.h"

namespace enginetesting {

// Hands out the draws the test lists, in order, for every draw over one or more items; a draw
// over no items gives 0 without using one. Records what was asked for.
class ScriptedRandom : public platform::RandomSource {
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

// A persona whose facts the test gives; a fact not given is empty.
class FixedPersona : public engine::Persona {
  public:
    std::string Fact(engine::PersonaFact fact) const override {
        const auto it = facts.find(fact);
        return it == facts.end() ? std::string() : it->second;
    }
    bool SpecificPatternsWin() const override { return specificPatternsWin; }
    bool RepairTypos() const override {
        ++repairTyposAsked;
        return repairTypos;
    }

    std::string Dictionaries() const override { return dictionaries; }

    std::map<engine::PersonaFact, std::string> facts;
    bool specificPatternsWin = true;
    bool repairTypos = true;
    mutable int repairTyposAsked = 0;
    std::string dictionaries = "en_US,de_DE";
};

// A dictionary of the words the test lists, opened under any names (or, when it does not load,
// under none). Records what it was asked.
class ListedWords : public engine::DictionaryShelf, public engine::WordDictionary {
  public:
    explicit ListedWords(std::set<std::string> words = {}, bool loads = true)
        : words_(std::move(words)), loads_(loads) {}

    const engine::WordDictionary* Open(std::string_view names) override {
        opened.emplace_back(names);
        return loads_ ? this : nullptr;
    }
    bool Accepts(std::string_view word) const override {
        asked.emplace_back(word);
        return words_.contains(std::string(word));
    }

    std::vector<std::string> opened;         // the names of every Open
    mutable std::vector<std::string> asked;  // every word asked about

  private:
    std::set<std::string> words_;
    bool loads_;
};

}  // namespace enginetesting
