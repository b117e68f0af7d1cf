#include "tools/health.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <system_error>

#include "config/authz.h"
#include "config/authzsections.h"
#include "config/configfile.h"
#include "config/edit.h"
#include "config/faults.h"
#include "config/installation.h"

namespace orvane {

namespace {

namespace fs = std::filesystem;

fs::path svnroot() {
    return fs::path(apppath("/backupsys/svnroot"));
}

// One of the installation's shared files, as a repository's setting must name it; whether it
// exists is asked once for all repositories.
struct SharedFile {
    explicit SharedFile(const std::string& file) : path(file) {
        std::error_code error;
        exists = fs::exists(path, error);
    }
    fs::path path;
    bool exists = false;
};

// A folder that svnserve opens as a repository: it has the format file svnadmin writes. The
// entry of a folder's listing knows its kind already; only a link needs asking.
bool isrepository(const fs::directory_entry& folder) {
    std::error_code error;
    return folder.is_directory(error) && fs::is_regular_file(folder.path() / "format", error);
}

// A name that stands for one folder directly below the repository root.
bool isfoldername(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

std::set<std::string> repositoryfolders(const fs::path& root) {
    std::set<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error))
        if (isrepository(*it)) names.insert(it->path().filename().string());
    return names;
}

// The repositories the access file has a root section for; nothing when it cannot be read.
std::optional<std::set<std::string>> sectionnames(const std::string* content) {
    if (!content) return std::nullopt;
    std::set<std::string> names;
    readconfig(*content, [&](const Entry& entry) {
        std::string item;
        if (entry.kind == Entry::Kind::Section && isrootsection(entry.name, item))
            names.insert(std::move(item));
    });
    return names;
}

// A repository's svnserve.conf as svnserve reads it: section and option names without case,
// the last value of an option counting, [DEFAULT] behind every section, %(name)s expanded.
class Settings {
public:
    explicit Settings(std::string_view content) {
        std::string section;
        readconfig(content, [&](const Entry& entry) {
            if (entry.kind == Entry::Kind::Bad && !fault) fault = true;
            if (entry.kind == Entry::Kind::Section) section = folded(entry.name);
            if (entry.kind == Entry::Kind::Option)
                values_[section][folded(entry.name)] = std::string(entry.value);
        });
    }

    std::optional<std::string> get(const std::string& section, const std::string& option) const {
        return lookup(section, option, 0);
    }

    bool fault = false;  // svnserve refuses the file

private:
    std::optional<std::string> raw(const std::string& section, const std::string& option) const {
        for (const std::string& where : {section, std::string("default")}) {
            const auto found = values_.find(where);
            if (found == values_.end()) continue;
            const auto value = found->second.find(option);
            if (value != found->second.end()) return value->second;
        }
        return std::nullopt;
    }

    std::optional<std::string> lookup(const std::string& section, const std::string& option,
                                      int depth) const {
        auto value = raw(section, option);
        if (!value || depth > 16) return value;
        // "%(name)s" stands for the value of the option name, where there is one.
        std::string expanded;
        std::size_t at = 0;
        for (;;) {
            const auto start = value->find("%(", at);
            const auto close = start == std::string::npos ? start : value->find(")s", start + 2);
            if (close == std::string::npos) break;
            const auto inner =
                lookup(section, folded(value->substr(start + 2, close - start - 2)), depth + 1);
            expanded += value->substr(at, start - at);
            expanded += inner ? *inner : value->substr(start, close + 2 - start);
            at = close + 2;
        }
        expanded += value->substr(at);
        return expanded;
    }

    std::map<std::string, std::map<std::string, std::string>> values_;
};

// Whether a setting names `file`, resolved from the repository's conf/ folder as svnserve
// resolves it.
bool names(const std::optional<std::string>& value, const fs::path& conf, const SharedFile& file) {
    if (!value || value->empty()) return false;
    // A URL (file://, or ^/ inside the repository) is never the installation's file.
    if (value->find("://") != std::string::npos || value->rfind("^/", 0) == 0) return false;
    std::error_code error;
    const fs::path given = conf / fs::path(*value);
    // The system's own resolution, links and ".." after missing folders included.
    if (file.exists) return fs::equivalent(given, file.path, error);
    const auto a = fs::weakly_canonical(given, error);
    if (error) return false;
    const auto b = fs::weakly_canonical(file.path, error);
    return !error && a == b;
}

// A yes of svnserve's boolean options, in any letter case.
bool istrue(const std::string& value) {
    const std::string word = folded(value);
    return word == "true" || word == "yes" || word == "on" || word == "1";
}

void checksettings(const fs::path& root, const std::string& item, const SharedFile& passwd,
                   const SharedFile& authz, std::vector<RepositoryProblem>& problems) {
    const fs::path conf = root / item / "conf";
    std::string content;
    try {
        content = readfile((conf / "svnserve.conf").string());
    } catch (const FileError&) {
        // svnserve serves nothing of a repository whose settings it cannot read.
        problems.push_back({item, Problem::OwnSettings});
        return;
    }
    const Settings settings(content);
    // With SASL svnserve logs users in through SASL's own accounts, and a groups file of its own
    // changes what the shared access file grants.
    const bool sasl = istrue(settings.get("sasl", "use-sasl").value_or(""));
    const bool groupsfile = !settings.get("general", "groups-db").value_or("").empty();
    if (settings.fault || !names(settings.get("general", "password-db"), conf, passwd) ||
        !names(settings.get("general", "authz-db"), conf, authz) || sasl || groupsfile)
        problems.push_back({item, Problem::OwnSettings});
    if (settings.fault) return;
    // svnserve's default is read, and only "read" and "write" grant anything.
    const auto anonymous = settings.get("general", "anon-access").value_or("read");
    if (anonymous == "read" || anonymous == "write")
        problems.push_back({item, Problem::AnonymousAccess});
}

}  // namespace

CheckedInstallation checkedinstallation(std::shared_ptr<const std::string> authz) {
    CheckedInstallation where{apppath("/backupsys/svnroot"), PasswdPath, AuthzPath,
                              std::move(authz)};
    if (where.authzcontent) return where;
    try {
        where.authzcontent = readshared(AuthzPath);
    } catch (const FileError&) {
    }
    return where;
}

std::vector<RepositoryProblem> checkrepositories() {
    return checkrepositories(checkedinstallation());
}

std::vector<RepositoryProblem> checkrepositories(const CheckedInstallation& where) {
    std::vector<RepositoryProblem> problems;
    const fs::path root(where.svnroot);
    const auto folders = repositoryfolders(root);
    // Without the access file no one can say which sections there are.
    if (const auto sections = sectionnames(where.authzcontent.get())) {
        for (const auto& folder : folders)
            if (!sections->count(folder)) problems.push_back({folder, Problem::NoSection});
        for (const auto& section : *sections)
            if (!folders.count(section)) problems.push_back({section, Problem::NoFolder});
    }
    const SharedFile passwd(where.passwd), authz(where.authz);
    for (const auto& folder : folders) checksettings(root, folder, passwd, authz, problems);
    std::sort(problems.begin(), problems.end(),
              [](const RepositoryProblem& a, const RepositoryProblem& b) {
                  return a.item != b.item ? a.item < b.item : a.problem < b.problem;
              });
    return problems;
}

bool fixrepository(const RepositoryProblem& problem) {
    if (!isfoldername(problem.item)) return false;
    std::error_code error;
    const fs::directory_entry folder(svnroot() / problem.item, error);
    if (error || !isrepository(folder)) return false;
    try {
        switch (problem.problem) {
            case Problem::NoSection: {
                // Only a name that reads back as that repository's root section.
                std::string read;
                if (problem.item.find_first_of("\r\n") != std::string::npos ||
                    !isrootsection(rootsectionof(problem.item), read) || read != problem.item)
                    return false;
                // A file that svnserve refuses already is the administrator's to mend first.
                if (authzfault(readfile(AuthzPath))) return false;
                additemsection(problem.item);
                return true;
            }
            case Problem::OwnSettings:
            case Problem::AnonymousAccess: {
                std::error_code ignored;
                fs::create_directory(svnroot() / problem.item / "conf", ignored);
                copytemplate(problem.item);
                return true;
            }
            case Problem::NoFolder:
                break;
        }
    } catch (const FileError&) {
    } catch (const RefusedEdit&) {
    }
    return false;
}

}  // namespace orvane
