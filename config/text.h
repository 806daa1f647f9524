// Bounded text copies into fixed-capacity fields: the destination always ends in a terminator and
// nothing is written past its size.
#pragma once

#include <cstddef>

inline void CopyText(char* destination, std::size_t size, const char* source) {
    if (size == 0) return;
    std::size_t i = 0;
    if (source != nullptr)
        for (; i + 1 < size && source[i] != '\0'; ++i) destination[i] = source[i];
    destination[i] = '\0';
}

inline void AppendText(char* destination, std::size_t size, const char* source) {
    std::size_t used = 0;
    while (used < size && destination[used] != '\0') ++used;
    if (used == size) return; // not terminated: leave it alone rather than write past it
    CopyText(destination + used, size - used, source);
}
