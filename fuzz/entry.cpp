// The libFuzzer entry points of one target. CMake builds this file once per target, with
// ORVANE_FUZZ_OPERATIONS set to the letters of the operations that target runs (script.h).
#include <cstddef>
#include <cstdint>

#include "input.h"
#include "sandbox.h"
#include "script.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    orvane::fuzz::makesandbox();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orvane::fuzz::runscript(orvane::fuzz::splitinput(data, size), ORVANE_FUZZ_OPERATIONS);
    return 0;
}
