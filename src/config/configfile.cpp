#include "config/configfile.h"

#include <algorithm>

namespace orvane {

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Leading CRs, which svnserve skips where it starts reading a line; later CRs it keeps, and
// counts as whitespace.
std::string_view skipcr(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && text[first] == '\r') ++first;
    return text.substr(first);
}

}  // namespace

std::size_t separatorof(std::string_view line) {
    // A plain loop: find_first_of calls memchr once for every character.
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '=' || line[i] == ':') return i;
    return std::string_view::npos;
}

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

std::string_view firstline(const Entry& entry) {
    auto text = entry.whole.substr(0, entry.whole.find('\n'));
    if (!text.empty() && text.back() == '\r' && text.size() < entry.whole.size())
        text.remove_suffix(1);
    return text;
}

ConfigFile readconfig(std::string_view content) {
    ConfigFile file;
    file.entries.reserve(
        static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n')) + 1);

    bool continuable = false;  // the last entry is an option that an indented line continues
    bool insection = false;    // a section with a non-empty name has begun
    std::size_t start = byteordermark(content).size();
    for (std::size_t i = 0; start < content.size(); ++i) {
        // The lines as splitlines cuts them, without keeping them all.
        const auto feed = content.find('\n', start);
        const auto end = feed == std::string_view::npos ? content.size() : feed + 1;
        auto textend = feed == std::string_view::npos ? content.size() : feed;
        if (feed != std::string_view::npos && textend > start && content[textend - 1] == '\r')
            --textend;
        const Line line{content.substr(start, textend - start), content.substr(start, end - start)};
        start = end;
        auto text = skipcr(line.text);
        // Before the first line svnserve also skips a byte-order mark that follows CRs.
        if (i == 0 && text.size() < line.text.size() && text.substr(0, 3) == "\xEF\xBB\xBF")
            text = skipcr(text.substr(3));
        std::size_t indent = 0;
        while (indent < text.size() && issvnspace(text[indent])) ++indent;
        const auto rest = text.substr(indent);
        auto add = [&](Entry::Kind kind, std::string_view name = {}, std::string_view value = {},
                       const char* fault = nullptr) {
            file.entries.push_back({kind, 1, i, line.whole, name, value, fault});
        };

        if (rest.empty()) {
            // A line of whitespace ends any value.
            add(Entry::Kind::Empty);
            continuable = false;
            continue;
        }
        if (indent > 0 && continuable) {
            auto& option = file.entries.back();
            std::string& joined = file.assembled.emplace_back(option.value);
            joined.append(1, ' ').append(svnstripped(rest));
            option.value = joined;
            option.whole =
                std::string_view(option.whole.data(), option.whole.size() + line.whole.size());
            ++option.count;
            continue;
        }
        continuable = false;
        if (indent > 0) {
            if (rest[0] == '[')
                add(Entry::Kind::Bad, {}, {}, "节的标题必须从第一列开始");
            else if (rest[0] == '#')
                add(Entry::Kind::Bad, {}, {}, "注释必须从第一列开始");
            else if (!insection)
                add(Entry::Kind::Bad, {}, {}, "这一行之前缺少节的标题");
            else
                add(Entry::Kind::Bad, {}, {}, "缩进的行只能接在一个选项后面，作为它的续行");
            continue;
        }
        if (rest[0] == '[') {
            const auto name = skipcr(rest.substr(1));
            const auto close = name.find(']');
            if (close == std::string_view::npos) {
                add(Entry::Kind::Bad, {}, {}, "节的标题缺少“]”");
                continue;
            }
            add(Entry::Kind::Section, name.substr(0, close));
            insection = close > 0;
            continue;
        }
        if (rest[0] == '#') {
            add(Entry::Kind::Comment);
            continue;
        }
        if (!insection) {
            add(Entry::Kind::Bad, {}, {}, "这一行之前缺少节的标题");
            continue;
        }
        const auto separator = separatorof(rest);
        if (separator == std::string_view::npos) {
            add(Entry::Kind::Bad, {}, {}, "选项缺少“=”或“:”");
            continue;
        }
        if (separator == 0) {
            // svnserve reads before its buffer on such a line: never take it as an option.
            add(Entry::Kind::Bad, {}, {}, "选项缺少名字");
            continue;
        }
        add(Entry::Kind::Option, svnstripped(rest.substr(0, separator)),
            svnstripped(rest.substr(separator + 1)));
        continuable = true;
    }
    return file;
}

}  // namespace orvane
