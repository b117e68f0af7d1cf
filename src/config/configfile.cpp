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

namespace {

// The reader, split as svnserve's own: what kind a line is, then a section's name, an
// option's name and value, and the continuation lines of a value.
class Reader {
public:
    Reader(std::string_view content, const std::function<void(const Entry&)>& each)
        : content_(content), each_(each) {}

    void run() {
        std::size_t start = byteordermark(content_).size();
        for (std::size_t i = 0; start < content_.size(); ++i) {
            number_ = i;
            line_ = nextline(content_, start);
            line(i == 0);
        }
        flush();
    }

private:
    enum class Kind { Blank, Indented, Section, Comment, Option };

    // The kind of the current line, and in `rest` its text after the CRs that svnserve skips
    // and the indentation.
    Kind kindof(bool first, std::string_view& rest, bool& indented) const {
        auto text = line_.text;
        if (!text.empty() && text[0] == '\r') text = skipcr(text);
        // svnserve skips one byte-order mark, after the CRs that start the file: a file that
        // begins with a mark has none after its CRs.
        if (first && byteordermark(content_).empty() && text.size() < line_.text.size() &&
            text.substr(0, 3) == "\xEF\xBB\xBF")
            text = skipcr(text.substr(3));
        std::size_t indent = 0;
        while (indent < text.size() && issvnspace(text[indent])) ++indent;
        rest = text.substr(indent);
        indented = indent > 0;
        if (rest.empty()) return Kind::Blank;  // a line of whitespace ends any value
        if (indented) return Kind::Indented;
        if (rest[0] == '[') return Kind::Section;
        if (rest[0] == '#') return Kind::Comment;
        return Kind::Option;
    }

    void line(bool first) {
        std::string_view rest;
        bool indented = false;
        switch (kindof(first, rest, indented)) {
            case Kind::Blank:
                return add(Entry::Kind::Empty);
            case Kind::Indented:
                return indentedline(rest);
            case Kind::Section:
                return section(rest);
            case Kind::Comment:
                return add(Entry::Kind::Comment);
            case Kind::Option:
                return option(rest);
        }
    }

    void indentedline(std::string_view rest) {
        if (pending_) return continuation(rest);
        if (rest[0] == '[') return bad("节的标题必须从第一列开始");
        if (rest[0] == '#') return bad("注释必须从第一列开始");
        if (!insection_) return bad("这一行之前缺少节的标题");
        bad("缩进的行只能接在一个选项后面，作为它的续行");
    }

    void section(std::string_view rest) {
        const auto name = skipcr(rest.substr(1));
        // The name ends at the first "]" of the line as a C string.
        const auto before = beforenul(name);
        const auto* close = static_cast<const char*>(std::memchr(name.data(), ']', before.size()));
        if (!close) return bad("节的标题缺少“]”");
        const auto length = static_cast<std::size_t>(close - name.data());
        add(Entry::Kind::Section, name.substr(0, length));
        insection_ = length > 0;
    }

    void option(std::string_view rest) {
        if (!insection_) return bad("这一行之前缺少节的标题");
        const auto separator = separatorof(rest);
        if (separator == std::string_view::npos) return bad("选项缺少“=”或“:”");
        // svnserve reads before its buffer on such a line: never take it as an option.
        if (separator == 0) return bad("选项缺少名字");
        flush();
        // An option waits for its continuation lines before it is handed on.
        option_ = {Entry::Kind::Option,
                   1,
                   number_,
                   line_.whole,
                   svnstripped(rest.substr(0, separator)),
                   svnstripped(rest.substr(separator + 1)),
                   nullptr};
        pending_ = true;
    }

    void continuation(std::string_view rest) {
        if (option_.value.data() != joined_.data()) joined_.assign(option_.value);
        joined_.append(1, ' ').append(svnstripped(rest));
        option_.value = joined_;
        option_.whole =
            std::string_view(option_.whole.data(), option_.whole.size() + line_.whole.size());
        ++option_.count;
    }

    void add(Entry::Kind kind, std::string_view name = {}) {
        flush();
        each_({kind, 1, number_, line_.whole, name, {}, nullptr});
    }

    void bad(const char* fault) {
        flush();
        each_({Entry::Kind::Bad, 1, number_, line_.whole, {}, {}, fault});
    }

    void flush() {
        if (pending_) each_(option_);
        pending_ = false;
    }

    std::string_view content_;
    const std::function<void(const Entry&)>& each_;
    Line line_;
    std::size_t number_ = 0;
    Entry option_{};
    bool pending_ = false;
    std::string joined_;
    bool insection_ = false;  // a section with a non-empty name has begun
};

}  // namespace

void readconfig(std::string_view content, const std::function<void(const Entry&)>& each) {
    Reader(content, each).run();
}

}  // namespace orvane
