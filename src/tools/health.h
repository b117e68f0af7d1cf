#pragma once

#include <memory>
#include <string>
#include <vector>

namespace orvane {

// Repositories that svnserve serves differently from what the program shows.
enum class Problem {
    NoSection,        // a repository folder below backupsys/svnroot without a [NAME:/] section
    NoFolder,         // a [NAME:/] section without a repository folder
    OwnSettings,      // its conf/svnserve.conf does not use the installation's conf/passwd and
                      // conf/authz (or is missing, unreadable or refused, or logs users in
                      // through SASL, or reads a groups file of its own)
    AnonymousAccess,  // its settings let anonymous users read or write
};
struct RepositoryProblem {
    std::string item;
    Problem problem;
};

// Sorted by item, then problem.
std::vector<RepositoryProblem> checkrepositories();

// Where a check looks, copied out of the installation's paths, and the access file as read
// when it was taken (nothing: it could not be read): a check of its own may then run on
// another thread while the program goes on, and finds the sections the trees were filled from.
struct CheckedInstallation {
    std::string svnroot, passwd, authz;
    std::shared_ptr<const std::string> authzcontent;
};
// With `authz`, that reading of the access file; else it is read (shared: see ReadOnce).
CheckedInstallation checkedinstallation(std::shared_ptr<const std::string> authz = nullptr);
std::vector<RepositoryProblem> checkrepositories(const CheckedInstallation& where);
// NoSection: adds the section; OwnSettings, AnonymousAccess: the template; else false.
bool fixrepository(const RepositoryProblem& problem);

}  // namespace orvane
