#include "tools/health.h"

namespace orvane {

// Placeholder until the checks are built.
std::vector<RepositoryProblem> checkrepositories() {
    return {};
}

bool fixrepository(const RepositoryProblem&) {
    return false;
}

}  // namespace orvane
