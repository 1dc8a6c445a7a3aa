// A count with its noun in the right number: "1 answer", "3 answers", "0 answers".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace app {

inline std::string CountText(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace app
