// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// One function per parser that reads outside input. libFuzzer drives them in the fuzz build; the normal
// test suite replays the inputs that ever crashed one (tests/fixtures/fuzz/<name>/). A target aborts,
// or a sanitizer stops it, on a fault; otherwise it returns 0.
namespace fuzz {

int settings(const uint8_t* data, size_t size);
int rules(const uint8_t* data, size_t size);
int desktopEntry(const uint8_t* data, size_t size);
int sensors(const uint8_t* data, size_t size);

struct Target {
    const char* name;
    int (*run)(const uint8_t* data, size_t size);
};
extern const Target targets[4];
const Target* find(std::string_view name);

} // namespace fuzz
