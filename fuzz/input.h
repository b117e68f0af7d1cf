#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvane::fuzz {

// The byte between the parts of an input. Neither UTF-8 nor code page 936 ever uses it, so a
// real password or access file never holds it.
constexpr char Separator = '\xFF';

// An input is: password file, Separator, access file, Separator, then the script, whose parts
// are separated by Separator as well. Missing parts are empty.
struct Input {
    std::string passwd, authz;
    std::vector<std::string> script;
};

Input splitinput(const std::uint8_t* data, std::size_t size);

}  // namespace orvane::fuzz
