// The other copy of the program in the lock, kill and stale-save tests: it saves, holds a lock,
// stops inside a replace, rewrites a file over and over, or deletes, until done or killed.
//   save APPPATH PREFIX COUNT GOFILE: COUNT saves of users PREFIX0..., once GOFILE exists
//   hold PATH MARKER MILLISECONDS: holds PATH's lock, MARKER made once it is held
//   try PATH: exit 0 when PATH's lock is taken, 1 when refused
//   pause APPPATH MARKER: a save that stops after writing its temporary file
//   churn PATH VERSION MARKER: rewrites PATH with VERSION, VERSION+1, ...
//   churnedits PATH VERSION MARKER: saves the section of repository "churn" into the access file
//     PATH with VERSION, VERSION+1, ...
//   delete APPPATH NAME: deletes user NAME
//   saveuser APPPATH NAME REPORT: one save of NAME; what it showed goes to REPORT
//   editor PATH MARKER: rewrites PATH in place, in two pieces, for ever
//   timed APPPATH PREFIX COUNT GOFILE REPORT: COUNT saves of repository sections PREFIX0...,
//     once GOFILE exists; REPORT gets the number refused and the longest in microseconds
//   deletions APPPATH USERS ITEMS GOFILE MARKERS: once GOFILE exists, deletes users and
//     repositories as the main window does, and now and then holds a file's lock for a while,
//     as a slow save would. USERS and ITEMS are comma-separated names, deleted in that order,
//     one repository after every few users; each deletion that has ended leaves a marker
//     "user-NAME" or "item-NAME" in the folder MARKERS.
// The exit code is the number of failed operations (at most 100); 101 is a wrong call.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/authz.h"
#include "config/filelock.h"
#include "config/filesystem.h"
#include "config/installation.h"
#include "config/messages.h"
#include "config/passwd.h"
#include "config/versions.h"
#include "tools/repository.h"

namespace {

using namespace orvane;
using std::chrono::milliseconds;

void touch(const std::string& path) {
    std::ofstream(path, std::ios::binary) << "x";
}

bool exists(const std::string& path) {
    return std::ifstream(path).good();
}

void useinstallation(const std::string& folder) {
    AppPath = folder;
    setpaths();
}

// Whether GOFILE came within about `limit` milliseconds: the copies start together, so that
// their saves overlap.
bool waitforgo(const std::string& go, int limit) {
    for (int waited = 0; !exists(go); ++waited) {
        if (waited > limit) return false;
        std::this_thread::sleep_for(milliseconds(1));
    }
    return true;
}

int save(const std::string& folder, const std::string& prefix, int count, const std::string& go) {
    useinstallation(folder);
    if (!waitforgo(go, 20000)) return 100;
    int failed = 0;
    for (int i = 0; i < count; ++i)
        if (!saveuser(prefix + std::to_string(i), "pw" + std::to_string(i), "")) ++failed;
    return failed < 100 ? failed : 100;
}

int hold(const std::string& path, const std::string& marker, int milliseconds) {
    FileLock lock(path);
    touch(marker);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return 0;
}

int trylock(const std::string& path) {
    try {
        FileLock lock(path);
        return 0;
    } catch (const FileError& error) {
        std::cerr << "lockchild: " << error.what() << '\n';
        return 1;
    }
}

std::string pausemarker;

int pause(const std::string& folder, const std::string& marker) {
    useinstallation(folder);
    pausemarker = marker;
    detail::replacehook = [](const char* step) {
        if (std::string(step) != "written") return;
        touch(pausemarker);
        // Killed here; should nobody come, the save is given up.
        std::this_thread::sleep_for(std::chrono::seconds(60));
        std::_Exit(100);
    };
    return saveuser("paused", "pw", "") ? 0 : 1;
}

int deleteuser(const std::string& folder, const std::string& name) {
    useinstallation(folder);
    return saveuser(name, "x", "Yes") ? 0 : 1;
}

int churn(const std::string& path, unsigned version, const std::string& marker) {
    touch(marker);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (; std::chrono::steady_clock::now() < end; ++version)
        rewrite(path, test::versiontext(version));
    return 0;
}

// The same with edits: one repository's section saved into the access file again and again.
int churnedits(const std::string& path, unsigned version, const std::string& marker) {
    AuthzPath = path;
    touch(marker);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (; std::chrono::steady_clock::now() < end; ++version)
        saveitemsection("churn", test::churnsection(version));
    return 0;
}

int saveone(const std::string& folder, const std::string& name, const std::string& report) {
    useinstallation(folder);
    static std::string shown;
    setmessagehandler([](const Message& message) { shown += message.text + message.filebytes; });
    const bool saved = saveuser(name, "pw", "");
    std::ofstream(report, std::ios::binary) << shown;
    return saved ? 0 : 1;
}

// Another program that writes the file where it is, as many editors do: the file is cut to
// nothing, then filled again in two pieces with a pause between them.
int editor(const std::string& path, const std::string& marker) {
    touch(marker);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (unsigned version = 0; std::chrono::steady_clock::now() < end; ++version) {
        const std::string text = test::editorversion(version);
        const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
        if (fd < 0) return 1;
        const std::size_t half = text.size() / 2;
        bool ok = write(fd, text.data(), half) == static_cast<ssize_t>(half);
        std::this_thread::sleep_for(milliseconds(1));
        ok = ok && write(fd, text.data() + half, text.size() - half) ==
                       static_cast<ssize_t>(text.size() - half);
        close(fd);
        if (!ok) return 1;
        std::this_thread::sleep_for(milliseconds(10 * (version % 7)));
    }
    return 0;
}

int timed(const std::string& folder, const std::string& prefix, int count, const std::string& go,
          const std::string& report) {
    useinstallation(folder);
    setmessagehandler([](const Message&) {});
    if (!waitforgo(go, 20000)) return 100;
    int failed = 0;
    std::chrono::microseconds longest{0};
    for (int i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const std::string item = prefix + std::to_string(i);
        if (!saveitemsection(item, "[" + item + ":/]\r\nalice = rw")) ++failed;
        longest = std::max(longest, std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now() - start));
    }
    std::ofstream(report, std::ios::binary) << failed << ' ' << longest.count() << '\n';
    return failed < 100 ? failed : 100;
}

std::vector<std::string> names(const std::string& list) {
    std::vector<std::string> result;
    std::stringstream in(list);
    for (std::string name; std::getline(in, name, ',');)
        if (!name.empty()) result.push_back(name);
    return result;
}

bool deletionfailed;

int deletions(const std::string& folder, const std::string& userlist, const std::string& itemlist,
              const std::string& go, const std::string& markers) {
    // A repository that is gone already is no failure of its deletion.
    setmessagehandler([](const Message& message) {
        if (message.text.rfind("库已经被移除", 0) != 0) deletionfailed = true;
    });
    useinstallation(folder);
    const auto users = names(userlist);
    const auto items = names(itemlist);
    if (!waitforgo(go, 30000)) return 100;
    int failures = 0;
    std::size_t item = 0;
    try {
        for (std::size_t i = 0; i < users.size(); ++i) {
            if (!saveuser(users[i], "x", "Yes")) ++failures;
            touch(markers + "/user-" + users[i]);
            if (i % 5 == 4 && item < items.size()) {
                deletionfailed = false;
                deleteitem(items[item], [] { return true; });
                if (deletionfailed) ++failures;
                touch(markers + "/item-" + items[item++]);
            }
            // A busy lock now and then: the other copy's saves wait for it.
            if (i % 7 == 3) {
                FileLock held(i % 2 ? AuthzPath : PasswdPath);
                std::this_thread::sleep_for(milliseconds(25));
            }
            std::this_thread::sleep_for(milliseconds(4));
        }
    } catch (const FileError& error) {
        std::cerr << "lockchild: " << error.what() << '\n';
        return 100;
    }
    return failures < 100 ? failures : 100;
}

}  // namespace

int main(int argc, char** argv) {
    setmessagehandler([](const Message& message) {
        std::cerr << "lockchild: " << message.title << ": " << message.text << '\n';
    });
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "save" && argc == 6)
            return save(argv[2], argv[3], std::atoi(argv[4]), argv[5]);
        if (command == "hold" && argc == 5) return hold(argv[2], argv[3], std::atoi(argv[4]));
        if (command == "try" && argc == 3) return trylock(argv[2]);
        if (command == "pause" && argc == 4) return pause(argv[2], argv[3]);
        if (command == "saveuser" && argc == 5) return saveone(argv[2], argv[3], argv[4]);
        if (command == "editor" && argc == 4) return editor(argv[2], argv[3]);
        if (command == "timed" && argc == 7)
            return timed(argv[2], argv[3], std::atoi(argv[4]), argv[5], argv[6]);
        if (command == "delete" && argc == 4) return deleteuser(argv[2], argv[3]);
        if (command == "deletions" && argc == 7)
            return deletions(argv[2], argv[3], argv[4], argv[5], argv[6]);
        if (command == "churn" && argc == 5)
            return churn(argv[2], static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)),
                         argv[4]);
        if (command == "churnedits" && argc == 5)
            return churnedits(argv[2], static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)),
                              argv[4]);
    } catch (const FileError& error) {
        std::cerr << "lockchild: " << error.what() << '\n';
        return 1;
    }
    std::cerr << "lockchild: wrong call\n";
    return 101;
}
