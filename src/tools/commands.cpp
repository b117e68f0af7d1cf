#include "tools/commands.h"

#include "config/installation.h"
#include "tools/toolpath.h"

namespace orvane {

namespace {

const std::string quote = "\"";
const std::string escapedquote = "\\\"";

}  // namespace

// The Windows texts use AppPath exactly as it is, followed by backslash parts; the argument
// vectors use the platform's own paths.

// A repository is made in the staging folder, which svnserve does not serve, and moved below
// the repository root only once it has the template's settings.
Command createrepositoryline(const std::string& name) {
    return createrepositoryline(name, {});
}

Command createrepositoryline(const std::string& name, const std::string& attempt) {
    const std::string folder = attempt.empty() ? name : attempt + "/" + name;
    std::string windowsfolder = folder;
    for (char& c : windowsfolder)
        if (c == '/') c = '\\';
    return {quote + AppPath + "\\backupsys\\svn\\bin\\svnadmin.exe" + quote +
                " create --fs-type fsfs " + quote + AppPath + "\\backupsys\\staging\\" +
                windowsfolder + quote,
            {toolpath("svnadmin"), "create", "--fs-type", "fsfs",
             apppath("/backupsys/staging/" + folder)}};
}

Command removerepositoryline(const std::string& name) {
    return {"cmd.exe /c rd /S/Q " + quote + AppPath + "\\backupsys\\svnroot\\" + name + quote,
            {"rm", "-rf", "--", apppath("/backupsys/svnroot/" + name)}};
}

Command removestagingline(const std::string& attempt) {
    return {"cmd.exe /c rd /S/Q " + quote + AppPath + "\\backupsys\\staging\\" + attempt + quote,
            {"rm", "-rf", "--", apppath("/backupsys/staging/" + attempt)}};
}

// The service lines name Windows tools only; elsewhere the service binding does their work,
// so they carry no argument vector.

Command createserviceline() {
    return {"sc create orvane_n binpath= " + quote + escapedquote + AppPath +
                "\\backupsys\\svn\\bin\\svnserve.exe" + escapedquote + " --service -r " +
                escapedquote + AppPath + "\\backupsys\\svnroot" + escapedquote + quote +
                " start= auto",
            {}};
}

Command startserviceline() {
    return {"net start orvane_n", {}};
}

Command stopserviceline() {
    return {"net stop orvane_n", {}};
}

Command deleteserviceline() {
    return {"sc delete orvane_n", {}};
}

Command queryserviceline() {
    return {"sc query orvane_n", {}};
}

}  // namespace orvane
