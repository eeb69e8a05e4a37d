// Byte strings for the tests' file builders: one joined from its parts.
#ifndef SREADERS_TESTS_BYTE_BUILD_H
#define SREADERS_TESTS_BYTE_BUILD_H

#include <cstdint>
#include <initializer_list>
#include <vector>

using bytes = std::vector<uint8_t>;

bytes cat(std::initializer_list<bytes> parts);

#endif
