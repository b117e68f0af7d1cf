#include "config/configfile.h"

namespace orvane {

namespace {

// svnserve skips every CR as it reads, wherever it stands.
std::string_view withoutcr(std::string_view text, std::string& buffer) {
    if (text.find('\r') == std::string_view::npos) return text;
    buffer.clear();
    for (char c : text)
        if (c != '\r') buffer += c;
    return buffer;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool issvnspace(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

std::string_view svnstripped(std::string_view text) {
    std::size_t first = 0, last = text.size();
    while (first < last && issvnspace(text[first])) ++first;
    while (last > first && issvnspace(text[last - 1])) --last;
    return text.substr(first, last - first);
}

bool equalsnocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

ConfigFile readconfig(std::string_view content) {
    ConfigFile file;
    file.lines = splitlines(content);
    file.entries.reserve(file.lines.size());
    bool continuable = false;  // the last entry is an option that an indented line continues
    bool insection = false;    // a section with a non-empty name has begun
    std::string buffer;
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        const auto text = withoutcr(file.lines[i].text, buffer);
        std::size_t indent = 0;
        while (indent < text.size() && issvnspace(text[indent])) ++indent;
        const auto rest = text.substr(indent);
        auto bad = [&](const char* why) {
            file.entries.push_back({Entry::Kind::Bad, i, 1, {}, {}, why});
        };

        if (rest.empty()) {
            // A line of whitespace ends any value.
            file.entries.push_back({Entry::Kind::Empty, i});
            continuable = false;
            continue;
        }
        if (indent > 0 && continuable) {
            auto& option = file.entries.back();
            option.value = std::string(svnstripped(option.value + ' ' + std::string(rest)));
            ++option.count;
            continue;
        }
        continuable = false;
        if (indent > 0) {
            if (rest[0] == '[')
                bad("节的标题必须从第一列开始");
            else if (rest[0] == '#')
                bad("注释必须从第一列开始");
            else if (!insection)
                bad("这一行之前缺少节的标题");
            else
                bad("缩进的行只能接在一个选项后面，作为它的续行");
            continue;
        }
        if (rest[0] == '[') {
            const auto close = rest.find(']');
            if (close == std::string_view::npos) {
                bad("节的标题缺少“]”");
                continue;
            }
            file.entries.push_back(
                {Entry::Kind::Section, i, 1, std::string(rest.substr(1, close - 1))});
            insection = close > 1;
            continue;
        }
        if (rest[0] == '#') {
            file.entries.push_back({Entry::Kind::Comment, i});
            continue;
        }
        if (!insection) {
            bad("这一行之前缺少节的标题");
            continue;
        }
        const auto separator = rest.find_first_of(":=");
        if (separator == std::string_view::npos) {
            bad("选项缺少“=”或“:”");
            continue;
        }
        file.entries.push_back({Entry::Kind::Option, i, 1,
                                std::string(svnstripped(rest.substr(0, separator))),
                                std::string(svnstripped(rest.substr(separator + 1)))});
        continuable = true;
    }
    return file;
}

}  // namespace orvane
