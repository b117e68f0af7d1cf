#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "config/authzsections.h"
#include "config/text.h"

// svnserve's reading of its configuration files, the password file and the access file alike:
// the one parse loop that every listing, reader, editor and check of the program goes through.
namespace orvane {

struct Entry {
    enum class Kind : unsigned char { Empty, Comment, Section, Option, Bad };
    Kind kind;
    unsigned count;          // its lines: an option takes its continuation lines along
    std::size_t line;        // the number of its first line, from 0
    std::string_view whole;  // its lines as they stand in the file, line ends included
    std::string_view name;   // section: the text between "[" and "]"; option: the name
    std::string_view value;  // option: the value as svnserve assembles it
    const char* fault;       // bad: why svnserve refuses the line (UTF-8)
};

// The text of the first of `lines`, without its line end.
std::string_view firstline(std::string_view lines);
// The text of an entry's first line, without its line end.
inline std::string_view firstline(const Entry& entry) {
    return firstline(entry.whole);
}

// Calls `each` with every entry of `content`, in file order: every line belongs to exactly one
// entry, and a bad line is one entry of its own after which reading goes on, although
// svnserve would stop there. The views point into `content`, except the value of an option
// over several lines, which lives only during the call. Nothing is kept: one pass over the
// bytes, however large the file.
void readconfig(std::string_view content, const std::function<void(const Entry&)>& each);
// The same, with `each` called directly: for the readers that every edit goes through.
template <class Each>
void readentries(std::string_view content, Each&& each);

// `text` up to its first NUL byte: where svnserve, reading it as a C string, sees it end.
inline std::string_view beforenul(std::string_view text) {
    return text.substr(0, firstof(text.data(), text.size(), '\0', '\0'));
}

// Where an option line's name ends: at its first "=" or ":", as svnserve finds it (the first
// "=", unless a ":" stands before it). One pass, inline: every option line is cut here.
inline std::size_t separatorof(std::string_view line) {
    // In the line as a C string, which ends at a NUL byte.
    const std::size_t at = firstof(line.data(), line.size(), '=', ':', '\0');
    if (at == line.size() || line[at] == '\0') return std::string_view::npos;
    return at;
}

// Without svnserve's whitespace at its end.
inline std::string_view svnstrippedend(std::string_view text) {
    std::size_t last = text.size();
    while (last > 0 && issvnspace(text[last - 1])) --last;
    return text.substr(0, last);
}

// Without svnserve's whitespace at either end.
inline std::string_view svnstripped(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && issvnspace(text[first])) ++first;
    return svnstrippedend(text.substr(first));
}

inline char asciilower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

namespace detail {
// Eight bytes with their ASCII capitals made small, the others as they are.
inline std::uint64_t asciilowerword(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    const std::uint64_t low = word & ~highs;  // each byte's lower seven bits: no carry between
    const std::uint64_t fromA = low + ones * (0x80 - 'A');
    const std::uint64_t beyondZ = low + ones * (0x80 - 'Z' - 1);
    const std::uint64_t capitals = (fromA ^ beyondZ) & ~word & highs;
    return word | (capitals >> 2);  // 0x80 >> 2 is the bit that makes a capital small
}
// equalsnocase() of two names of the same size.
bool equalsnocasewords(std::string_view a, std::string_view b);
}  // namespace detail

// ASCII letters compared without case, as svnserve compares the password file's names. Every
// edit compares the user's name with every name in its file: most names differ in their size or
// in their last byte, which are looked at inline; the rest is compared eight bytes at a time.
[[gnu::always_inline]] inline bool equalsnocase(std::string_view a, std::string_view b) {
    const std::size_t size = a.size();
    if (size != b.size()) return false;
    if (size == 0) return true;
    // Bytes that differ in more than the bit that makes a capital small differ in any case.
    const char x = a[size - 1], y = b[size - 1];
    if (x != y && ((x ^ y) != 0x20 || asciilower(x) != asciilower(y))) return false;
    return detail::equalsnocasewords(a, b);
}
// `name` with its ASCII letters in lower case: the key under which svnserve keeps it.
std::string folded(std::string_view name);

// Keeps an entry's lines in a rebuild; a blank line goes, as on every rebuild. Inline: an edit
// keeps most lines of its file.
inline void keepentry(Rebuild& output, const Entry& entry) {
    if (entry.kind == Entry::Kind::Empty && isblank(firstline(entry)))
        output.blank(entry.whole);
    else
        output.keep(entry.whole);
}

// The entry that `line` (one line, without its line end) is on its own, as a line that is not
// the file's first, after a section header when `insection`. Continuation lines do not apply.
Entry readline(std::string_view line, bool insection);

namespace detail {

// A user's own rule that grants "r" or "rw": most lines of a large access file.
inline bool isplainrule(std::string_view name, std::string_view value) {
    const bool granted = value.size() == 1
                             ? value[0] == 'r'
                             : value.size() == 2 && value[0] == 'r' && value[1] == 'w';
    return granted && !isdecorated(name);
}

// Told every entry of one reading of `content` by whichever reader reads it first: so an edit
// gets the checked state of the file it read from the editor's own pass over it.
struct ReadWatch {
    std::string_view content;
    bool finished = false;  // one whole pass was seen
    // The options that the watch is not told of, as they tell it nothing: most lines of a
    // large file, and a call for each would cost more than reading it.
    enum class Deaf : unsigned char {
        None,
        Options,
        UserRules  // an undecorated name granted "r" or "rw" on one line
    } deaf = Deaf::None;
    bool hears(const Entry& entry) const {
        if (entry.kind != Entry::Kind::Option || deaf == Deaf::None) return true;
        if (deaf == Deaf::Options) return false;
        return entry.count != 1 || !isplainrule(entry.name, entry.value);
    }
    virtual void see(const Entry& entry) = 0;
    virtual ~ReadWatch() = default;
};
extern thread_local ReadWatch* readwatch;

// Whether a reader's `each` may be handed runs of one-line options as one block of lines:
// it has keepsplainoptions(), which says whether it keeps the options that follow as they
// stand, wantsname(), the one name, compared as equalsnocase() compares, of the options that
// it wants to see on their own all the same (empty for none), and plainoptions(lines), which
// takes such a block.
template <class T, class = void>
struct TakesRuns : std::false_type {};
template <class T>
struct TakesRuns<T, std::void_t<decltype(std::declval<T&>().keepsplainoptions())>>
    : std::true_type {};

// The reader, split as svnserve's own: what kind a line is, then a section's name, an
// option's name and value, and the continuation lines of a value.
template <class Each, bool Shortcut = true>
class Reader {
public:
    Reader(std::string_view content, Each& each) : content_(content), each_(each) {
        ReadWatch* const watch = readwatch;
        if (watch && !watch->finished && watch->content.data() == content.data() &&
            watch->content.size() == content.size())
            watch_ = watch;
    }

    void run() {
        std::size_t start = byteordermark(content_).size();
        for (std::size_t i = 0; start < content_.size(); ++i) {
            number_ = i;
            if (Shortcut && i > 0) {
                if (content_[start] == '[') {
                    if (shortheader(start)) continue;
                } else if (insection_) {
                    if (const std::size_t lines = plainrun(start)) {
                        i += lines - 1;
                        continue;
                    }
                    if (shortoption(start)) continue;
                }
            }
            line_ = nextline(content_, start);
            line(i == 0);
        }
        flush();
        if (watch_) watch_->finished = true;
    }

    // One line, not the first, in a section or not.
    void single(bool insection) {
        insection_ = insection;
        std::size_t start = 0;
        line_ = nextline(content_, start);
        line(false);
        flush();
    }

private:
    enum class Kind { Blank, Indented, Section, Comment, Option };

    // What the short path asks of single bytes, a table for all of them: a call or a test of
    // each case for every line costs more than the rest of its reading.
    enum ByteClass : unsigned char {
        Opens = 1,      // may begin an option that starts in the first column
        Decorates = 2,  // begins a rule's name that is no user's
        Continues = 4,  // begins a line that continues the value above it: whitespace, not LF
        Space = 8       // svnserve's whitespace
    };
    static constexpr std::array<unsigned char, 256> byteclasses() {
        std::array<unsigned char, 256> classes{};
        for (int c = 0; c < 256; ++c) {
            const char byte = static_cast<char>(c);
            const bool space = issvnspace(byte);
            const bool opens =
                !space && byte != '[' && byte != '#' && byte != '=' && byte != ':' && byte != '\0';
            classes[c] = static_cast<unsigned char>((opens ? Opens : 0) | (space ? Space : 0) |
                                                    (space && byte != '\n' ? Continues : 0));
        }
        for (const char decoration : RuleDecorations)
            classes[static_cast<unsigned char>(decoration)] |= Decorates;
        return classes;
    }
    static bool is(char c, ByteClass which) {
        static constexpr std::array<unsigned char, 256> classes = byteclasses();
        return (classes[static_cast<unsigned char>(c)] & which) != 0;
    }

    // Where lines end and where separators stand in 64 bytes of the content, a bit for each
    // byte: one look serves the short lines that begin in its first half.
    struct Block {
        std::size_t base = 0;
        std::uint64_t ends = 0, separators = 0;
    };

    // Where the parts of a short option line lie, from its first byte.
    struct Short {
        std::size_t end;        // its LF
        std::size_t separator;  // the first "=" or ":"
    };

#if defined(__SSE2__)
    Block look(std::size_t start) const {
        const char* const at = content_.data() + start;
        Block block{start, 0, 0};
        for (int part = 0; part < 4; ++part) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
            const __m128i separators =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('=')),
                                          _mm_cmpeq_epi8(chunk, _mm_set1_epi8(':'))),
                             _mm_cmpeq_epi8(chunk, _mm_setzero_si128()));
            const __m128i ends = _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n'));
            const int shift = 16 * part;
            block.ends |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(ends))} << shift;
            block.separators |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(separators))}
                                << shift;
        }
        return block;
    }
#endif

    // Most lines of a large file: an option of one short line in a section, which the block
    // holds with the byte after it. Read here as option() reads it; false for any other line,
    // which the general path then reads. Inline: a call for each line costs more than the look.
    // `block` is the reader's own, or a copy of it that a run keeps in registers.
    [[gnu::always_inline]] bool shortline(std::size_t start, Short& found, Block& block) {
#if defined(__SSE2__)
        const char* const at = content_.data() + start;
        if (!is(at[0], Opens)) return false;
        // A line that starts in the block's first half and ends within 32 bytes: its LF and the
        // byte after it lie in the block. A line past the first half takes a new look; a wider
        // window took fewer looks, but at an irregular pace that cost more than it saved.
        std::size_t offset = start - block.base;
        std::uint64_t ends = 0;
        if (start >= block.base && offset < 32) ends = (block.ends >> offset) & 0xFFFFFFFFull;
        if (ends == 0) {
            if (content_.size() - start < 64) return false;
            block = look(start);
            offset = 0;
            ends = block.ends & 0xFFFFFFFFull;
            if (ends == 0) return false;
        }
        const auto end = static_cast<std::size_t>(__builtin_ctzll(ends));
        const std::uint64_t line = (std::uint64_t{1} << end) - 1;
        // The separators before the line end: the first must be "=" or ":".
        const std::uint64_t separators = (block.separators >> offset) & line;
        if (separators == 0) return false;
        const auto separator = static_cast<std::size_t>(__builtin_ctzll(separators));
        if (at[separator] == '\0') return false;
        found = {end, separator};
        return true;
#else
        (void)start;
        (void)found;
        (void)block;
        return false;
#endif
    }

    // The name of the short option line at `at`, without svnserve's whitespace; it starts with
    // none. Most often one space stands before the separator.
    static std::string_view shortname(const char* at, const Short& found) {
        // The line's first byte is no whitespace: nothing here looks before it.
        std::size_t stop = found.separator;
        if (at[stop - 1] == ' ' && !is(at[stop - 2], Space))
            --stop;
        else
            while (is(at[stop - 1], Space)) --stop;
        return std::string_view(at, stop);
    }

    // The value of the short option line at `at`, without svnserve's whitespace. Most often one
    // space stands after the separator.
    static std::string_view shortvalue(const char* at, const Short& found) {
        std::size_t from = found.separator + 1;
        std::size_t to = at[found.end - 1] == '\r' ? found.end - 1 : found.end;
        if (from + 1 < to && at[from] == ' ' && !issvnspace(at[from + 1]))
            ++from;
        else
            while (from < to && issvnspace(at[from])) ++from;
        while (to > from && issvnspace(at[to - 1])) --to;
        return std::string_view(at + from, to - from);
    }

    // isplainrule() of the short option line at `at`, most often from one look at the bytes
    // between its separator and its LF when they are four at most: " r", "rw" and the like,
    // with or without CR. The look may reach back into the name, never before the content: a
    // header stands before any option, so the line begins four bytes into it at least.
    [[gnu::always_inline]] static bool isplainshort(const char* at, const Short& found) {
        // The bytes of `text` as the last of four before the LF read them, little end first.
        constexpr auto last = [](const char* text) {
            const std::size_t size = std::char_traits<char>::length(text);
            std::uint32_t value = 0;
            for (std::size_t i = size; i-- > 0;)
                value = (value << 8) | static_cast<unsigned char>(text[i]);
            return value << (8 * (4 - size));
        };
        // By the number of those bytes: which of the four they are, and what they may be.
        static constexpr std::uint32_t plain[4][4] = {
            {last("\xFF"), last("r"), last("r"), last("r")},
            {last("\xFF\xFF"), last(" r"), last("rw"), last("r\r")},
            {last("\xFF\xFF\xFF"), last(" rw"), last(" r\r"), last("rw\r")},
            {last("\xFF\xFF\xFF\xFF"), last(" rw\r"), last(" rw\r"), last(" rw\r")}};
        const std::size_t between = found.end - found.separator - 1;
        if (between - 1 < 4) {
            std::uint32_t value;
            std::memcpy(&value, at + found.end - 4, 4);
            const std::uint32_t* const forms = plain[between - 1];
            value &= forms[0];
            // A decoration is told by the name's first byte, which is the line's.
            if ((value == forms[1]) | (value == forms[2]) | (value == forms[3]))
                return !is(at[0], Decorates);
        }
        return isplainrule(shortname(at, found), shortvalue(at, found));
    }

    // A header line, not the file's first, whose name is not begun by a CR: read as section()
    // reads it, from one search for its "]" and one for its LF; false when the line has no
    // "]" before them and a NUL byte, or no LF, for the general path to read it.
    bool shortheader(std::size_t& start) {
        const char* const at = content_.data() + start;
        const std::size_t rest = content_.size() - start;
        if (rest < 2 || at[1] == '\r') return false;
        const std::size_t close = 1 + firstof(at + 1, rest - 1, ']', '\n', '\0');
        if (close == rest || at[close] != ']') return false;
        const std::size_t end = close + firstof(at + close, rest - close, '\n', '\n');
        if (end == rest) return false;
        flush();
        hand({Entry::Kind::Section,
              1,
              number_,
              std::string_view(at, end + 1),
              std::string_view(at + 1, close - 1),
              {},
              nullptr});
        insection_ = close > 1;
        start += end + 1;
        return true;
    }

    bool shortoption(std::size_t& start) {
        Short found;
        if (!shortline(start, found, block_)) return false;
        const char* const at = content_.data() + start;
        flush();
        option_ = {Entry::Kind::Option,
                   1,
                   number_,
                   std::string_view(at, found.end + 1),
                   shortname(at, found),
                   shortvalue(at, found),
                   nullptr};
        pending_ = true;
        start += found.end + 1;
        return true;
    }

    // Whether the name of the short option line at `at` may be `wanted`, which is not empty,
    // from two of its bytes: most names differ from it in the byte where it ends, or go on
    // after it. The name is cut only when it may.
    [[gnu::always_inline]] static bool maybenamed(const char* at, const Short& found,
                                                  std::string_view wanted) {
        const std::size_t size = wanted.size();
        if (size > found.separator) return false;
        if (size < found.separator && !is(at[size], Space)) return false;
        const char x = at[size - 1], y = wanted[size - 1];
        return x == y || (x ^ y) == 0x20;
    }

    // A run of short option lines that neither the reader's `each` nor its watch needs one by
    // one: `each` keeps them as they stand, the watch is deaf to them. Handed on as one block
    // of lines; the number of its lines, 0 when there is none here.
    std::size_t plainrun(std::size_t& start) {
        if constexpr (!TakesRuns<Each>::value) {
            (void)start;
            return 0;
        } else {
            if (!each_.keepsplainoptions()) return 0;
            const std::string_view wanted = each_.wantsname();
            if (watch_ && watch_->deaf == ReadWatch::Deaf::None) return 0;
            const bool rulesonly = watch_ && watch_->deaf == ReadWatch::Deaf::UserRules;
            // The reader's block in registers for the run, stored again after it.
            Block block = block_;
            std::size_t at = start, lines = 0;
            Short found;
            while (shortline(at, found, block)) {
                const char* const line = content_.data() + at;
                if (rulesonly && !isplainshort(line, found)) break;
                // A line indented after it would continue its value; the block holds that byte.
                const char after = line[found.end + 1];
                if (is(after, Continues)) break;
                // A line that `each` wants to see on its own ends the run.
                if (!wanted.empty() && maybenamed(line, found, wanted) &&
                    equalsnocase(shortname(line, found), wanted))
                    break;
                at += found.end + 1;
                ++lines;
            }
            block_ = block;
            if (lines == 0) return 0;
            flush();
            each_.plainoptions(content_.substr(start, at - start));
            start = at;
            return lines;
        }
    }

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
        const std::size_t length = firstof(name.data(), name.size(), ']', '\0');
        if (length == name.size() || name[length] == '\0') return bad("节的标题缺少“]”");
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
                   svnstrippedend(rest.substr(0, separator)),  // `rest` starts unindented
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
        hand({kind, 1, number_, line_.whole, name, {}, nullptr});
    }

    void bad(const char* fault) {
        flush();
        hand({Entry::Kind::Bad, 1, number_, line_.whole, {}, {}, fault});
    }

    void flush() {
        if (pending_) hand(option_);
        pending_ = false;
    }

    void hand(const Entry& entry) {
        if (watch_ && watch_->hears(entry)) watch_->see(entry);
        each_(entry);
    }

    std::string_view content_;
    Each& each_;
    ReadWatch* watch_ = nullptr;
    Line line_;
    std::size_t number_ = 0;
    Entry option_{};
    bool pending_ = false;
    std::string joined_;
    bool insection_ = false;  // a section with a non-empty name has begun
    Block block_;
};

}  // namespace detail

template <class Each>
void readentries(std::string_view content, Each&& each) {
    detail::Reader<std::remove_reference_t<Each>>(content, each).run();
}

namespace detail {
// The same reading, every line through the general path: for the tests that compare the two.
template <class Each>
void readentriesgenerally(std::string_view content, Each&& each) {
    Reader<std::remove_reference_t<Each>, false>(content, each).run();
}
}  // namespace detail

}  // namespace orvane
