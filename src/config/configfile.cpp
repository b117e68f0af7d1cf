#include "config/configfile.h"

#include <algorithm>
#include <cstring>

namespace orvane {

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string_view beforenul(std::string_view text) {
    const auto* nul = static_cast<const char*>(std::memchr(text.data(), '\0', text.size()));
    return nul ? text.substr(0, static_cast<std::size_t>(nul - text.data())) : text;
}

std::size_t separatorof(std::string_view line) {
    // As svnserve finds it: the first "=", unless a ":" stands before it, in the line as a C
    // string, which ends at a NUL byte. (find_first_of would call memchr once for every
    // character.)
    line = beforenul(line);
    const char* const data = line.data();
    const auto* equals = static_cast<const char*>(std::memchr(data, '=', line.size()));
    const std::size_t before = equals ? static_cast<std::size_t>(equals - data) : line.size();
    const auto* colon = static_cast<const char*>(std::memchr(data, ':', before));
    if (colon) return static_cast<std::size_t>(colon - data);
    return equals ? before : std::string_view::npos;
}

std::string_view svnstripped(std::string_view text) {
    std::size_t first = 0, last = text.size();
    while (first < last && issvnspace(text[first])) ++first;
    while (last > first && issvnspace(text[last - 1])) --last;
    return std::string_view(text.data() + first, last - first);
}

bool equalsnocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::string folded(std::string_view name) {
    std::string key(name);
    for (char& c : key) c = lower(c);
    return key;
}

void keepentry(Rebuild& output, const Entry& entry) {
    if (entry.kind == Entry::Kind::Empty && isblank(firstline(entry)))
        output.blank(entry.whole);
    else
        output.keep(entry.whole);
}

std::string_view firstline(const Entry& entry) {
    auto text = entry.whole.substr(0, entry.whole.find('\n'));
    if (!text.empty() && text.back() == '\r' && text.size() < entry.whole.size())
        text.remove_suffix(1);
    return text;
}

void readconfig(std::string_view content, const std::function<void(const Entry&)>& each) {
    // An option waits for its continuation lines before it is handed on.
    Entry option{};
    bool pending = false;
    std::string joined;
    auto flush = [&] {
        if (pending) each(option);
        pending = false;
    };

    bool insection = false;  // a section with a non-empty name has begun
    const char* const bytes = content.data();
    const std::size_t size = content.size();
    const std::size_t mark = byteordermark(content).size();
    std::size_t start = mark;
    for (std::size_t i = 0; start < size; ++i) {
        // The lines as splitlines cuts them, without keeping them all.
        const auto* found =
            static_cast<const char*>(std::memchr(bytes + start, '\n', size - start));
        const std::size_t feed = found ? found - bytes : size;
        const std::size_t end = found ? feed + 1 : size;
        std::size_t textend = feed;
        if (found && textend > start && bytes[textend - 1] == '\r') --textend;
        const Line line{std::string_view(bytes + start, textend - start),
                        std::string_view(bytes + start, end - start)};
        start = end;
        auto text = line.text;
        if (!text.empty() && text[0] == '\r') text = skipcr(text);
        // svnserve skips one byte-order mark, after the CRs that start the file: a file that
        // begins with a mark has none after its CRs.
        if (i == 0 && mark == 0 && text.size() < line.text.size() &&
            text.substr(0, 3) == "\xEF\xBB\xBF")
            text = skipcr(text.substr(3));
        std::size_t indent = 0;
        while (indent < text.size() && issvnspace(text[indent])) ++indent;
        const std::string_view rest(text.data() + indent, text.size() - indent);
        auto add = [&](Entry::Kind kind, std::string_view name = {}, std::string_view value = {},
                       const char* fault = nullptr) {
            flush();
            each({kind, 1, i, line.whole, name, value, fault});
        };

        if (rest.empty()) {
            // A line of whitespace ends any value.
            add(Entry::Kind::Empty);
            continue;
        }
        if (indent > 0 && pending) {
            if (option.value.data() != joined.data()) joined.assign(option.value);
            joined.append(1, ' ').append(svnstripped(rest));
            option.value = joined;
            option.whole =
                std::string_view(option.whole.data(), option.whole.size() + line.whole.size());
            ++option.count;
            continue;
        }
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
            // The name ends at the first "]" of the line as a C string.
            const auto close = beforenul(name).find(']');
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
        flush();
        option = {Entry::Kind::Option,
                  1,
                  i,
                  line.whole,
                  svnstripped(rest.substr(0, separator)),
                  svnstripped(rest.substr(separator + 1)),
                  nullptr};
        pending = true;
    }
    flush();
}

}  // namespace orvane
