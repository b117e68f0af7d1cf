/*
 * Turns a list of repository problems into Chinese text for the windows: notes keyed by
 * repository, one long message that may end in a question, and a report of repairs that failed.
 * The first two share their phrases for what is wrong and what clients meet, so both say the same.
 * The kind of problem also decides the repair: a missing section is added to the access file, the
 * two settings problems share the template, and a missing folder has none.
 */
#include "ui/repositoryhealth.h"

#include <QStringList>

#include "ui/localtext.h"

namespace orvane {

namespace {

// Gives the section header of the repository's root: the item "docs" becomes "[docs:/]".
QString section(const std::string& item) {
    return QStringLiteral("[") + localtext(item) + QStringLiteral(":/]");
}

// What is wrong, in a few words. The texts are decoded once: a large installation may have a
// note for each of thousands of repositories.
QString what(const RepositoryProblem& problem) {
    switch (problem.problem) {
        case Problem::NoSection: {
            static const QString before = QString::fromUtf8("库文件夹存在，但访问权限文件里没有 ");
            static const QString after = QString::fromUtf8(" 节，所以列表里没有它");
            return before + section(problem.item) + after;
        }
        case Problem::NoFolder: {
            static const QString before = QString::fromUtf8("访问权限文件里有 ");
            static const QString after =
                QString::fromUtf8(" 节，但 backupsys/svnroot 下没有这个库");
            return before + section(problem.item) + after;
        }
        case Problem::OwnSettings: {
            static const QString text = QString::fromUtf8(
                "它的 conf/svnserve.conf 没有使用这里的 conf/passwd 和 conf/authz"
                "（或者缺失、无法读取）");
            return text;
        }
        case Problem::AnonymousAccess: {
            static const QString text = QString::fromUtf8("它的设置允许不登录的匿名用户访问");
            return text;
        }
    }
    return {};
}

// What it means for the people who check out.
QString meaning(const RepositoryProblem& problem) {
    // The order matters: the switch below picks a text by its position, so a text added or moved
    // here needs its case changed as well.
    static const QString texts[] = {
        QString::fromUtf8("svnserve 照样提供这个库，但这里无法给它设置用户权限"),
        QString::fromUtf8("客户端连接它时，svnserve 回答没有这个库"),
        QString::fromUtf8("这里设置的用户、密码和权限对它不起作用，它只认自己的"),
        QString::fromUtf8("任何能连到服务器的人不用密码就能读取（甚至修改）它"),
    };
    switch (problem.problem) {
        case Problem::NoSection:
            return texts[0];
        case Problem::NoFolder:
            return texts[1];
        case Problem::OwnSettings:
            return texts[2];
        case Problem::AnonymousAccess:
            return texts[3];
    }
    return {};
}

// One copy of the template cures both settings problems, which is why a repository with both gets
// a single repair line.
bool takestemplate(Problem problem) {
    return problem == Problem::OwnSettings || problem == Problem::AnonymousAccess;
}

}  // namespace

bool canfix(Problem problem) {
    return problem == Problem::NoSection || takestemplate(problem);
}

std::map<std::string, QString> problemnotes(const std::vector<RepositoryProblem>& problems) {
    static const QString note = QString::fromUtf8("注意："), colon = QString::fromUtf8("："),
                         stop = QString::fromUtf8("。");
    std::map<std::string, QString> notes;
    for (const RepositoryProblem& problem : problems) {
        // The first problem of a repository creates its empty text here; each later one goes on a
        // new line below, in the order of the list.
        QString& text = notes[problem.item];
        if (!text.isEmpty()) text += QChar('\n');
        text += note + what(problem) + colon + meaning(problem) + stop;
    }
    return notes;
}

QString problemsmessage(const std::vector<RepositoryProblem>& problems) {
    QString text = QString::fromUtf8("下面这些库，svnserve 提供的和这里显示的不一样：\n");
    QStringList fixes;
    std::string templated;  // the last repository whose fix is the template, said once
    for (const RepositoryProblem& problem : problems) {
        // All texts go into one arg call, so a "%1" inside a repository's name is not taken for a
        // placeholder by a later replacement.
        text += QString::fromUtf8("\n%1：%2。\n    对客户端：%3。\n")
                    .arg(localtext(problem.item), what(problem), meaning(problem));
        if (problem.problem == Problem::NoSection)
            fixes << QString::fromUtf8(
                         "%1：在访问权限文件里添加 %2 节，之后它出现在列表里，可以设置权限。")
                         .arg(localtext(problem.item), section(problem.item));
        // Only the previous name is remembered, so the line is said once when a repository's
        // problems are neighbours: OwnSettings followed by AnonymousAccess for "docs" gives one
        // line.
        if (takestemplate(problem.problem) && templated != problem.item) {
            templated = problem.item;
            fixes
                << QString::fromUtf8(
                       "%1：把它的 conf/svnserve.conf 换成模板的设置，从此它使用这里的用户和权限，"
                       "不允许匿名访问；它自己原来的用户从此不能再登录。")
                       .arg(localtext(problem.item));
        }
    }
    // With NoFolder problems alone there is nothing to offer, so the message ends here without
    // asking.
    if (fixes.isEmpty()) return text;
    text += QString::fromUtf8("\n可以修复的：\n");
    for (const QString& fix : fixes) text += QStringLiteral("  ") + fix + QChar('\n');
    return text + QString::fromUtf8("\n现在修复这些问题吗？");
}

QString fixfailedmessage(const std::vector<RepositoryProblem>& failed) {
    QString text = QString::fromUtf8("有些问题没能修复：\n");
    for (const RepositoryProblem& problem : failed) {
        if (problem.problem == Problem::NoSection)
            text += QString::fromUtf8(
                        "\n%1：没能在访问权限文件里添加 %2 节：这个文件无法修改，"
                        "或者 svnserve 拒绝这个文件，需要先修正它。")
                        .arg(localtext(problem.item), section(problem.item));
        else
            text += QString::fromUtf8(
                        "\n%1：没能把模板复制成它的 conf/svnserve.conf：这个文件无法写入。")
                        .arg(localtext(problem.item));
    }
    return text;
}

}  // namespace orvane
