// The other copy of the program in the stale-save test: it deletes users and repositories as
// the main window does, one after the other, and now and then holds a file's lock for a while,
// as a slow save would. Each deletion that has ended leaves a marker file.
//   deletechild APPPATH USERS ITEMS GOFILE MARKERS
// USERS and ITEMS are comma-separated names, deleted in that order, one repository after every
// few users; MARKERS is a folder for the markers "user-NAME" and "item-NAME". Exit code: the
// number of failed deletions (at most 100), 101 for a wrong call.
#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/filelock.h"
#include "config/installation.h"
#include "config/messages.h"
#include "config/passwd.h"
#include "tools/repository.h"

namespace {

using namespace orvane;
using std::chrono::milliseconds;

std::vector<std::string> names(const std::string& list) {
    std::vector<std::string> result;
    std::stringstream in(list);
    for (std::string name; std::getline(in, name, ',');)
        if (!name.empty()) result.push_back(name);
    return result;
}

void mark(const std::string& folder, const std::string& name) {
    std::ofstream(folder + "/" + name, std::ios::binary) << "x";
}

bool exists(const std::string& path) {
    return std::ifstream(path).good();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "deletechild: wrong call\n";
        return 101;
    }
    bool failed = false;
    setmessagehandler([&failed](const Message& message) {
        if (message.text.rfind("库已经被移除", 0) != 0) failed = true;
    });
    AppPath = argv[1];
    setpaths();
    const auto users = names(argv[2]);
    const auto items = names(argv[3]);
    const std::string go = argv[4], markers = argv[5];
    for (int waited = 0; !exists(go); ++waited) {
        if (waited > 30000) return 100;
        std::this_thread::sleep_for(milliseconds(1));
    }
    int failures = 0;
    std::size_t item = 0;
    try {
        for (std::size_t i = 0; i < users.size(); ++i) {
            if (!saveuser(users[i], "x", "Yes")) ++failures;
            mark(markers, "user-" + users[i]);
            if (i % 5 == 4 && item < items.size()) {
                failed = false;
                deleteitem(items[item], [] { return true; });
                if (failed) ++failures;
                mark(markers, "item-" + items[item++]);
            }
            // A busy lock now and then: the other copy's saves wait for it.
            if (i % 7 == 3) {
                FileLock held(i % 2 ? AuthzPath : PasswdPath);
                std::this_thread::sleep_for(milliseconds(25));
            }
            std::this_thread::sleep_for(milliseconds(4));
        }
    } catch (const FileError& error) {
        std::cerr << "deletechild: " << error.what() << '\n';
        return 100;
    }
    return failures < 100 ? failures : 100;
}
