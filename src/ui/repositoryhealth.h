#pragma once

#include <QString>
#include <map>
#include <string>
#include <vector>

#include "tools/health.h"

namespace orvane {

// What the windows say about repositories that svnserve serves differently from what the
// program shows.

// Whether fixrepository can fix it.
bool canfix(Problem problem);

// The tree's note for each listed repository with problems, one line per problem.
std::map<std::string, QString> problemnotes(const std::vector<RepositoryProblem>& problems);

// The message: each repository, its problem and what it means for clients; then, when
// something can be fixed, what fixing does and the question.
QString problemsmessage(const std::vector<RepositoryProblem>& problems);

// Which fixes failed and the likely reason, for the message that says so.
QString fixfailedmessage(const std::vector<RepositoryProblem>& failed);

}  // namespace orvane
