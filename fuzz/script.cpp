/*
 * Turns one input into files on disk and a run of checks against them. The files are written once,
 * and the operations then work on whatever the earlier ones left, so their order matters.
 */
#include "script.h"

#include <string>

#include "checks.h"
#include "failure.h"
#include "sandbox.h"

namespace orvane::fuzz {

namespace {

char operation(char first, std::string_view letters) {
    if (letters.find(first) != std::string_view::npos) return first;
    // With the letters "upsd", the byte 'a' (97) gives 97 % 4 = 1 and so 'p'. letters must not be
    // empty, or this divides by zero.
    return letters[static_cast<unsigned char>(first) % letters.size()];
}

}  // namespace

void runscript(const Input& input, std::string_view letters) {
    // Comes before putfiles, which can fail and would then print the previous input's journal.
    startjournal();
    putfiles(input.passwd, input.authz);
    journal("password file " + quoted(input.passwd));
    journal("access file " + quoted(input.authz));

    const auto& parts = input.script;
    static const std::string none;
    int operations = 0;
    for (std::size_t i = 0; i < parts.size() && operations < MaxOperations; ++i) {
        // Empty parts have no first byte to read and do not count as operations.
        if (parts[i].empty()) continue;
        ++operations;
        const std::string argument = parts[i].substr(1);
        const auto second = [&]() -> const std::string& {
            // Moves i on, so the loop does not run the argument as an operation too.
            return i + 1 < parts.size() ? parts[++i] : none;
        };
        switch (operation(parts[i][0], letters)) {
            case 'u':
                checklistusers();
                break;
            case 'p':
                checkgetpassword(argument);
                break;
            case 's':
                checksaveuser(argument, second());
                break;
            case 'd':
                checkdeleteuser(argument);
                break;
            case 'i':
                checklistitems();
                break;
            case 'g':
                checkgetitemrules(argument);
                break;
            case 'w':
                checksaveitemsection(argument, second());
                break;
            case 'x':
                checkdropitemsection(argument);
                break;
            case 'r':
                checkdropuserrules(argument);
                break;
            default:
                fail("the target names an operation that does not exist");
        }
    }
    checklistusers();
    checklistitems();
}

}  // namespace orvane::fuzz
