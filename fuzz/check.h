// The fuzz targets' check of a property: a failed one stops the run as a crash, which the fuzzer
// reports with the input that caused it.
#pragma once

namespace fuzzcheck {

inline void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

}  // namespace fuzzcheck
