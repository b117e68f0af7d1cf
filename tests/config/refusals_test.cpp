// The checker's refusals, one row for each reason Subversion 1.14's parsers have to refuse an
// access file or a password file (config_file.c for lines, sections and options, authz_parse.c
// for rules, groups and aliases): the line the checker names, its reason, and Subversion's
// own error for the same bytes, asked of libsvn in the test itself.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "config/faults.h"
#include "support/configgrammar.h"
#include "support/svnoracle.h"

namespace orvane {
namespace {

using namespace std::string_literals;
using test::grammar::escaped;
namespace svn = test::svn;

struct Refusal {
    std::string bytes;
    std::size_t line;    // the line the checker names, from 1
    std::string reason;  // the checker's reason
    // Subversion's error chain, outermost first, as libsvn gives it; after "...", its end only
    // (an assertion names the file it was built from).
    std::string error;
};

bool sameerror(const std::string& error, const std::string& expected) {
    if (expected.compare(0, 3, "...") != 0) return error == expected;
    const auto end = expected.substr(3);
    return error.size() >= end.size() &&
           error.compare(error.size() - end.size(), end.size(), end) == 0;
}

// Line `number` (from 1) of `bytes` without its line end, counted as svnserve counts lines;
// the file's byte-order mark belongs to no line.
std::string lineof(const std::string& bytes, std::size_t number) {
    std::size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (std::size_t i = 1; i < number; ++i) start = bytes.find('\n', start) + 1;
    std::string text = bytes.substr(start, bytes.find('\n', start) - start);
    if (!text.empty() && text.back() == '\r' && start + text.size() < bytes.size()) text.pop_back();
    return text;
}

void expectrefused(const std::optional<Fault>& fault, const std::optional<std::string>& error,
                   const Refusal& row) {
    SCOPED_TRACE(escaped(row.bytes));
    ASSERT_TRUE(error) << "libsvn accepts the file";
    EXPECT_TRUE(sameerror(*error, row.error)) << *error;
    ASSERT_TRUE(fault) << "the checker accepts the file";
    EXPECT_EQ(fault->line, row.line);
    EXPECT_EQ(fault->reason, row.reason);
    EXPECT_EQ(fault->text, lineof(row.bytes, row.line));
}

// libsvn counts no section header line in its line numbers: its "line 1" after "[users]" is
// the file's second line, which is the one the checker names.
const std::vector<Refusal> passwordrefusals = {
    // A section without a name opens no section: the option after it has none.
    {"[users]\nharry = x\n[]\nsally = y\n", 4, "这一行之前缺少节的标题",
     "line 2: Section header expected"},
    {"[]\nharry = x\n", 2, "这一行之前缺少节的标题", "line 1: Section header expected"},
    {"[users]\nharry = x\n[]\n  more\n", 4, "这一行之前缺少节的标题",
     "line 2: Section header expected"},
    {"harry = x\n", 1, "这一行之前缺少节的标题", "line 1: Section header expected"},
    // The byte-order mark is skipped at the file's start only, even after CRs.
    {"\n\xEF\xBB\xBF[users]\n", 2, "这一行之前缺少节的标题", "line 2: Section header expected"},
    {"\xEF\xBB\xBF\r\xEF\xBB\xBF[users]\n", 1, "这一行之前缺少节的标题",
     "line 1: Section header expected"},
    {"[users]\nharry = x\n\r\xEF\xBB\xBF[groups]\n", 3, "选项缺少“=”或“:”",
     "line 2: Option must end with ':' or '='"},
    {" [users]\n", 1, "节的标题必须从第一列开始",
     "line 1: Section header must start in the first column"},
    {"[users]\n #c\n", 2, "注释必须从第一列开始", "line 1: Comment must start in the first column"},
    {"[users]\nharry = x\n\n  more\n", 4, "缩进的行只能接在一个选项后面，作为它的续行",
     "line 3: Option expected"},
    {"[users]\nbad line\n", 2, "选项缺少“=”或“:”", "line 1: Option must end with ':' or '='"},
    // The separators are looked for in the line as a C string, which ends at a NUL byte.
    {"[users]\nha\0rry = x\n"s, 2, "选项缺少“=”或“:”", "line 1: Option must end with ':' or '='"},
    {"[users]\n\0\n"s, 2, "选项缺少“=”或“:”", "line 1: Option must end with ':' or '='"},
    {"[users\n", 1, "节的标题缺少“]”", "line 1: Section header must end with ']'"},
    {"[use\0rs]\nharry = x\n"s, 1, "节的标题缺少“]”", "line 1: Section header must end with ']'"},
    // libsvn is never asked about a nameless option: it reads before its buffer there.
    {"[users]\n= x\n", 2, "选项缺少名字",
     "line 2: an option without a name, which Subversion reads outside its buffer"},
    {"[users]\n\r: x\n", 2, "选项缺少名字",
     "line 2: an option without a name, which Subversion reads outside its buffer"},
};

TEST(Refusals, PasswordFileAsSvnserveRefusesIt) {
    for (const auto& row : passwordrefusals)
        expectrefused(passwdfault(row.bytes), svn::readpasswd(row.bytes).error, row);
}

// Read without error, but no [users] section: nobody can log in.
TEST(Refusals, PasswordFileWithoutUsersSection) {
    for (const std::string bytes : {"[general]\nx = y\n", "", "[ users ]\nharry = x\n",
                                    "# [users]\n", "[user]\nharry = x\n", "[]\n"}) {
        SCOPED_TRACE(escaped(bytes));
        const auto reading = svn::readpasswd(bytes);
        EXPECT_FALSE(reading.error);
        EXPECT_FALSE(reading.hasusers);
        const auto fault = passwdfault(bytes);
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->line, 0u);
        EXPECT_EQ(fault->reason, "文件里没有 [users] 段");
    }
}

const std::vector<Refusal> accessrefusals = {
    // config_file.c
    {"[repo:/]\n harry = rw\n", 2, "缩进的行只能接在一个选项后面，作为它的续行",
     "line 1: Option expected"},
    {"[repo:/]\nharry = r\n[B:/]\n[C:/]\n\n harry = rw\n", 6,
     "缩进的行只能接在一个选项后面，作为它的续行", "line 3: Option expected"},
    {"harry = rw\n", 1, "这一行之前缺少节的标题", "line 1: Section header expected"},
    {"[/]\n* = r\n\r\xEF\xBB\xBF[repo:/]\n", 3, "权限只能是 r、rw 或空",
     "The access mode '/' in access entry '\xEF\xBB\xBF[repo' of rule [/] is not valid"},
    {"\xEF\xBB\xBF\r\xEF\xBB\xBF[repo:/]\n", 1, "这一行之前缺少节的标题",
     "line 1: Section header expected"},
    {"[/]\n  [repo:/]\n", 2, "节的标题必须从第一列开始",
     "line 1: Section header must start in the first column"},
    {"[/]\n\t# note\n", 2, "注释必须从第一列开始",
     "line 1: Comment must start in the first column"},
    {"[/]\nharry\n", 2, "选项缺少“=”或“:”", "line 1: Option must end with ':' or '='"},
    {"[repo:/]\nh\0arry = r\n"s, 2, "选项缺少“=”或“:”", "line 1: Option must end with ':' or '='"},
    {"[repo:/\n", 1, "节的标题缺少“]”", "line 1: Section header must end with ']'"},
    {"[repo:/x\0]\n"s, 1, "节的标题缺少“]”", "line 1: Section header must end with ']'"},
    {"[:glob:/a[b\n", 1, "节的标题缺少“]”", "line 1: Section header must end with ']'"},
    {"\xEF\xBB\xBF=r\n", 1, "这一行之前缺少节的标题",
     "line 1: an option without a name, which Subversion reads outside its buffer"},
    {"[/]\n:r\n", 2, "选项缺少名字",
     "line 2: an option without a name, which Subversion reads outside its buffer"},

    // authz_parse.c: sections
    {"[repo:/]\nharry = r\n[repo:/]\n", 3, "同一个节出现了不止一次",
     "Section appears more than once in the authz file: [repo:/]"},
    {"[repo:/]\n[groups]\n[B:/]\n[groups]\n", 4, "同一个节出现了不止一次",
     "Section appears more than once in the authz file: [groups]"},
    {"[foo]\n", 1, "这个节的名称既不是 [groups]、[aliases]，也不是一条路径规则",
     "Section is not valid in the authz file: [foo]"},
    {"[repo:/]\n[]\nharry = r\n", 2, "这个节的名称既不是 [groups]、[aliases]，也不是一条路径规则",
     "Section is not valid in the authz file: []"},
    {"[repo:]\n", 1, "这个节的名称既不是 [groups]、[aliases]，也不是一条路径规则",
     "Section is not valid in the authz file: [repo:]"},
    {"[:glob:repo]\n", 1, "这个节的名称既不是 [groups]、[aliases]，也不是一条路径规则",
     "Section is not valid in the authz file: [:glob:repo]"},
    {"[Groups]\n", 1, "这个节的名称既不是 [groups]、[aliases]，也不是一条路径规则",
     "Section is not valid in the authz file: [Groups]"},
    {"[repo:/trunk/.]\n", 1, "规则的路径不规范：含有“.”",
     "Non-canonical path '/trunk/.' in authz rule [repo:/trunk/.]: "
     "Found '.' in authz rule path"},
    {"[repo:/./trunk]\n", 1, "规则的路径不规范：含有“.”",
     "Non-canonical path '/./trunk' in authz rule [repo:/./trunk]: "
     "Found '.' in authz rule path"},
    {"[:glob:repo:/trunk/.]\n", 1, "规则的路径不规范：含有“.”",
     "Non-canonical path '/trunk/.' in authz rule [:glob:repo:/trunk/.]: "
     "Found '.' in authz rule path"},
    {"[repo:/trunk/..]\n", 1, "规则的路径不规范：含有“..”",
     "Non-canonical path '/trunk/..' in authz rule [repo:/trunk/..]: "
     "Found '..' in authz rule path"},
    {"[:glob:/../x]\n", 1, "规则的路径不规范：含有“..”",
     "Non-canonical path '/../x' in authz rule [:glob:/../x]: Found '..' in authz rule path"},
    {"[repo:/trunk//src]\n", 1, "规则的路径不规范：含有空的部分",
     "Non-canonical path '/trunk//src' in authz rule [repo:/trunk//src]: "
     "Found empty name in authz rule path"},
    {"[repo:/trunk/]\n", 1, "规则的路径不规范：含有空的部分",
     "Non-canonical path '/trunk/' in authz rule [repo:/trunk/]: "
     "Found empty name in authz rule path"},
    {"[:glob:/a?b/]\n", 1, "规则的路径不规范：含有空的部分",
     "Non-canonical path '/a?b/' in authz rule [:glob:/a?b/]: "
     "Found empty name in authz rule path"},
    {"[:glob:repo:/trunk]\n[repo:/trunk]\n", 2, "这个节与前面的一个节描述的是同一条规则",
     "Section [repo:/trunk] describes the same rule as section [:glob:repo:/trunk]"},
    {"[/]\n[//]\n", 2, "这个节与前面的一个节描述的是同一条规则",
     "Section [//] describes the same rule as section [/]"},
    {"[/]\n[:glob:/]\n", 2, "这个节与前面的一个节描述的是同一条规则",
     "Section [:glob:/] describes the same rule as section [/]"},
    {"[repo:/]\n[repo://x]\n", 2, "这个节与前面的一个节描述的是同一条规则",
     "Section [repo://x] describes the same rule as section [repo:/]"},
    // A glob segment without a wildcard is literal once its escapes are gone.
    {"[:glob:repo:/a\\b]\n[repo:/ab]\n", 2, "这个节与前面的一个节描述的是同一条规则",
     "Section [repo:/ab] describes the same rule as section [:glob:repo:/a\\b]"},
    {"[:glob:/a\\*]\n[/a*]\n", 2, "这个节与前面的一个节描述的是同一条规则",
     "Section [/a*] describes the same rule as section [:glob:/a\\*]"},
    {"[:glob:/\\*x]\n[/*x]\n", 2, "这个节与前面的一个节描述的是同一条规则",
     "Section [/*x] describes the same rule as section [:glob:/\\*x]"},
    {"[:glob:/a\\]\n[/a\\]\n", 2, "这个节与前面的一个节描述的是同一条规则",
     "Section [/a\\] describes the same rule as section [:glob:/a\\]"},
    {"[:glob:/a[b]\n[/a[b]\n", 2, "这个节与前面的一个节描述的是同一条规则",
     "Section [/a[b] describes the same rule as section [:glob:/a[b]"},
    // "**/**" is "**", and "**/*" is "*/**".
    {"[:glob:/**/**/x]\n[:glob:/**/x]\n", 2, "这个节与前面的一个节描述的是同一条规则",
     "Section [:glob:/**/x] describes the same rule as section [:glob:/**/**/x]"},
    {"[:glob:/**/*]\n[:glob:/*/**]\n", 2, "这个节与前面的一个节描述的是同一条规则",
     "Section [:glob:/*/**] describes the same rule as section [:glob:/**/*]"},
    {"[:glob:/*/**/*]\n[:glob:/*/*/**]\n", 2, "这个节与前面的一个节描述的是同一条规则",
     "Section [:glob:/*/*/**] describes the same rule as section [:glob:/*/**/*]"},
    {"[:glob]\n", 1, "节的名称中缺少库名", "Empty repository name in authz rule [:glob]"},
    {"[:/x]\n", 1, "节的名称中缺少库名", "Empty repository name in authz rule [:/x]"},
    {"[:glob::/x]\n", 1, "节的名称中缺少库名", "Empty repository name in authz rule [:glob::/x]"},
    {"[:blob:repo:/x]\n", 1, "节的名称中有无效的类型标记",
     "Invalid type token 'blob' in authz rule [:blob:repo:/x]"},
    {"[:repo:/]\n", 1, "节的名称中有无效的类型标记",
     "Invalid type token 'repo' in authz rule [:repo:/]"},

    // authz_parse.c: groups and aliases
    {"[groups]\n@g = a\n", 2, "组名不能为空，也不能以 @ $ & * ~ 开头",
     "Group name '@g' may not begin with '@'"},
    {"[groups]\n$g = a\n", 2, "组名不能为空，也不能以 @ $ & * ~ 开头",
     "Group name '$g' may not begin with '$'"},
    {"[groups]\n&g = a\n", 2, "组名不能为空，也不能以 @ $ & * ~ 开头",
     "Group name '&g' may not begin with '&'"},
    {"[groups]\n*g = a\n", 2, "组名不能为空，也不能以 @ $ & * ~ 开头",
     "Group name '*g' may not begin with '*'"},
    {"[groups]\n~g = a\n", 2, "组名不能为空，也不能以 @ $ & * ~ 开头",
     "Group name '~g' may not begin with '~'"},
    {"[groups]\ng = a\ng = b\n", 3, "同一个组定义了不止一次",
     "Can't override definition of group '@g'"},
    {"[aliases]\n@a = harry\n", 2, "别名不能为空，也不能以 @ $ & * ~ 开头",
     "Alias name '@a' may not begin with '@'"},
    {"[aliases]\n~a = harry\n", 2, "别名不能为空，也不能以 @ $ & * ~ 开头",
     "Alias name '~a' may not begin with '~'"},
    {"[aliases]\na = harry\na = sally\n", 3, "同一个别名定义了不止一次",
     "Can't override definition of alias '&a'"},
    {"[groups]\ng = @g\n", 2, "组的定义是循环的", "Recursive definition of group '@g'"},
    {"[groups]\ng = harry, @g\n", 2, "组的定义是循环的", "Recursive definition of group '@g'"},
    {"[groups]\ng = &a\n", 2, "组的成员里有未定义的别名", "Alias '&a' was never defined"},
    {"[groups]\ng = &\n", 2, "组的成员里有未定义的别名", "Alias '&' was never defined"},
    {"[groups]\ng = @h\n", 2, "组的成员里有未定义的组", "Undefined group '@h'"},
    {"[groups]\ng = @\n", 2, "组的成员里有未定义的组", "Undefined group '@'"},

    // authz_parse.c: access entries
    {"[repo:/]\n~~harry = r\n", 2, "规则里的“~”只能有一个",
     "Access entry '~~harry' has more than one inversion; double negatives are not permitted"},
    {"[repo:/]\n** = r\n", 2, "“*”只能单独使用",
     "Access entry '**' is not valid; it must be a single '*'"},
    {"[repo:/]\n~*x = r\n", 2, "“*”只能单独使用",
     "Access entry '~*x' is not valid; it must be a single '*'"},
    {"[repo:/]\n~* = r\n", 2, "规则“~*”永远不会生效", "Access entry '~*' will never match"},
    {"[repo:/]\n$foo = r\n", 2, "以“$”开头的只能是 $anonymous 或 $authenticated",
     "Access entry token '$foo' is not valid; should be '$anonymous' or '$authenticated'"},
    {"[repo:/]\n~$foo = r\n", 2, "以“$”开头的只能是 $anonymous 或 $authenticated",
     "Access entry token '~$foo' is not valid; should be '$anonymous' or '$authenticated'"},
    {"[repo:/]\n$Anonymous = r\n", 2, "以“$”开头的只能是 $anonymous 或 $authenticated",
     "Access entry token '$Anonymous' is not valid; should be '$anonymous' or '$authenticated'"},
    {"[repo:/]\nharry = x\n", 2, "权限只能是 r、rw 或空",
     "The access mode 'x' in access entry 'harry' of rule [repo:/] is not valid"},
    {"[repo:/]\nhar=ry = r\n", 2, "权限只能是 r、rw 或空",
     "The access mode 'y' in access entry 'har' of rule [repo:/] is not valid"},
    {"[repo:/]\nharry = r\n  # no comment\n", 2, "权限只能是 r、rw 或空",
     "The access mode '#' in access entry 'harry' of rule [repo:/] is not valid"},
    // libsvn prints the NUL it refuses, which ends its message.
    {"[repo:/]\nharry = r\0\n"s, 2, "权限只能是 r、rw 或空", "The access mode '"},
    {"[repo:/]\nharry = w\n", 2, "只写权限（w 而没有 r）无效",
     "Write-only access entry 'harry' of rule [repo:/] is not valid"},
    {"[repo:/]\n&a = r\n", 2, "规则引用了未定义的别名", "Alias '&a' was never defined"},
    {"[repo:/]\n~&h = r\n", 2, "规则引用了未定义的别名", "Alias '&h' was never defined"},
    {"[repo:/]\n@g = r\n", 2, "规则引用了未定义的组",
     "Access entry refers to undefined group '@g'"},
    {"[repo:/]\n~@g = r\n", 2, "规则引用了未定义的组",
     "Access entry refers to undefined group '@g'"},
    // An alias rule stands for the alias's value: "@name" is a group there.
    {"[aliases]\nh = @ally\n[repo:/]\n&h = r\n", 4, "规则的别名代表一个未定义的组",
     "Access entry refers to undefined group '@ally'"},
    {"[aliases]\nh = @a b\n[groups]\na = x\n[repo:/]\n~&h = r\n", 6, "规则的别名代表一个未定义的组",
     "Access entry refers to undefined group '@a b'"},
    // ... and "~name" is no inversion, yet takes the key of the section's rule "~name":
    // svnserve aborts on its own assertion.
    {"[aliases]\nh = ~x\n[repo:/]\n~x = r\n&h = rw\n", 5,
     "别名代表的“~”名字与本节一条“~”规则相撞，svnserve 读到这里会异常退出",
     "...assertion failed (!ace->inverted == !aliased_ace->inverted)"},
    {"[aliases]\nh = ~x\ng = x\n[repo:/]\n&h = r\n~&g = r\n", 5,
     "别名代表的“~”名字与本节一条“~”规则相撞，svnserve 读到这里会异常退出",
     "...assertion failed (!ace->inverted == !aliased_ace->inverted)"},
};

TEST(Refusals, AccessFileAsSvnserveRefusesIt) {
    for (const auto& row : accessrefusals)
        expectrefused(authzfault(row.bytes), svn::authzerror(row.bytes), row);
}

// What looks close to a refusal and is none.
const std::vector<std::string> accessaccepted = {
    // A glob rule with a wildcard and a literal rule are different rules.
    "[:glob:/a?b]\n[/a?b]\n",
    "[:glob:/a*b]\n[/a*b]\n",
    "[:glob:/*x]\n[/*x]\n",
    "[:glob:/*]\n[:glob:/**]\n",
    "[:glob:/a?b]\n[:glob:/a\\?b]\n",
    "[:glob:/a\\**]\n[:glob:/a\\*\\*]\n",
    "[:glob:/*\\]\n[/*\\]\n",
    "[:glob:/x/.*]\n[/x/.*]\n",
    // Only "." and ".." are refused, not names that start with a dot.
    "[repo:/x/...]\n[repo:/x/.a]\n[repo:/.svn]\n",
    // A mark after CRs at the file's start is skipped like one at the start.
    "\r\xEF\xBB\xBF[repo:/]\nharry = r\n",
    "\r\r\xEF\xBB\xBF\r[repo:/]\nharry = r\n",
    // Groups and aliases without members, and a NUL that ends a member list before "@ghost".
    "[groups]\ng =\n[repo:/]\n@g = r\n",
    "[aliases]\nh =\n[repo:/]\n&h = r\n",
    "[groups]\ng = a\0, @ghost\n[repo:/]\n@g = r\n"s,
    "[groups]\ng = ~x, $anonymous\n[repo:/]\n@g = r\n",
    "[repo:/]\n~ = r\n",
    // An alias for a defined group, and aliases for "~name" where no inverted rule meets them.
    "[groups]\nally = harry\n[aliases]\nh = @ally\n[repo:/]\n&h = r\n~&h = r\n",
    "[aliases]\nh = ~x\n[repo:/]\n&h = r\n~y = r\n",
    "[aliases]\nh = ~x\n[repo:/]\n~x = r\n[B:/]\n&h = r\n",
    "[aliases]\nh = ~x\n[repo:/]\n~&h = r\n~x = r\n",
    "[repo:/]\nharry = r\n\f w\n",
    "[repo:/]\nharry:r\nsally r = r\n",
};

TEST(Refusals, AccessFilesThatSvnserveAccepts) {
    for (const auto& bytes : accessaccepted) {
        SCOPED_TRACE(escaped(bytes));
        EXPECT_EQ(svn::authzerror(bytes), std::nullopt);
        const auto fault = authzfault(bytes);
        EXPECT_FALSE(fault) << fault->line << ": " << fault->reason;
    }
}

TEST(Refusals, PasswordFilesThatSvnserveAccepts) {
    // An empty section name opens nothing, but refuses nothing by itself; a password ends at
    // a NUL byte.
    for (const std::string& bytes : std::vector<std::string>{
             "[users]\nharry = x\n[]\n", "\r\xEF\xBB\xBF[users]\nharry = x\n",
             "[users]\nharry = x\n[]\n[users]\nsally = y\n", "[USERS]\nharry = x\0y\n"s}) {
        SCOPED_TRACE(escaped(bytes));
        const auto reading = svn::readpasswd(bytes);
        EXPECT_FALSE(reading.error) << *reading.error;
        EXPECT_TRUE(reading.hasusers);
        const auto fault = passwdfault(bytes);
        EXPECT_FALSE(fault) << fault->line << ": " << fault->reason;
    }
}

}  // namespace
}  // namespace orvane
