#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Small helpers shared by the readers and editors of the configuration files.
namespace orvane {

// Without leading and trailing spaces (code 32 only).
std::string trimmed(std::string_view text);
bool isasciiletter(char c);
bool isasciiletters(std::string_view name);  // one or more A-Z, a-z

// The whitespace of svnserve's parser: space, tab, LF, VT, FF, CR. Inline, as the readers
// test it for every character they skip.
constexpr bool issvnspace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
// Without the CRs at its start, which svnserve skips where it starts reading a line; later
// CRs it keeps, and counts as whitespace.
inline std::string_view skipcr(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && text[first] == '\r') ++first;
    return text.substr(first);
}

// One line of a configuration file. Lines end at LF, alone or after CR, as svnserve reads them.
struct Line {
    std::string_view text;   // without its line end
    std::string_view whole;  // as it stands in the file, line end included
};

// A UTF-8 byte-order mark at the start of `content`, or nothing. It belongs to no line.
std::string_view byteordermark(std::string_view content);
// The place of the first of the bytes `a`, `b` or `c` in data[0..size), or `size`. Sixteen or
// eight bytes at a time, in the registers, the last block overlapping the one before: the
// readers look for line ends and separators in every line, and most lines are short enough
// that a call per line, or a loop over their last bytes, would cost more than the search.
inline std::size_t firstof(const char* data, std::size_t size, char a, char b, char c) {
#if defined(__SSE2__)
    if (size >= 16) {
        const __m128i wanta = _mm_set1_epi8(a), wantb = _mm_set1_epi8(b), wantc = _mm_set1_epi8(c);
        for (std::size_t i = 0;; i += 16) {
            // The bytes before the last block were looked at already, and hold none of them.
            if (i + 16 > size) i = size - 16;
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            const int found = _mm_movemask_epi8(_mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(block, wanta), _mm_cmpeq_epi8(block, wantb)),
                _mm_cmpeq_epi8(block, wantc)));
            if (found) return i + static_cast<std::size_t>(__builtin_ctz(found));
            if (i + 16 == size) return size;
        }
    }
#endif
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (size >= 8) {
        constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
        const std::uint64_t wanta = ones * static_cast<unsigned char>(a);
        const std::uint64_t wantb = ones * static_cast<unsigned char>(b);
        const std::uint64_t wantc = ones * static_cast<unsigned char>(c);
        for (std::size_t i = 0;; i += 8) {
            if (i + 8 > size) i = size - 8;
            std::uint64_t word;
            std::memcpy(&word, data + i, 8);
            // A byte of x is zero where the word holds the byte looked for; the lowest byte
            // flagged is always a true one.
            const std::uint64_t xa = word ^ wanta, xb = word ^ wantb, xc = word ^ wantc;
            const std::uint64_t found = ((xa - ones) & ~xa & highs) | ((xb - ones) & ~xb & highs) |
                                        ((xc - ones) & ~xc & highs);
            if (found) return i + static_cast<std::size_t>(__builtin_ctzll(found)) / 8;
            if (i + 8 == size) return size;
        }
    }
#endif
    for (std::size_t i = 0; i < size; ++i)
        if (data[i] == a || data[i] == b || data[i] == c) return i;
    return size;
}

inline std::size_t firstof(const char* data, std::size_t size, char a, char b) {
    return firstof(data, size, a, b, b);
}

// The line of `content` that begins at `start`, which moves on to where the next one begins
// (the size of `content` after the last line). `start` must be below that size. The one place
// where lines are cut: inline, since every reading of a file calls it once per line.
inline Line nextline(std::string_view content, std::size_t& start) {
    const char* const bytes = content.data();
    const std::size_t begin = start;
    const std::size_t length = firstof(bytes + begin, content.size() - begin, '\n', '\n');
    if (begin + length == content.size()) {
        start = content.size();
        const std::string_view rest(bytes + begin, content.size() - begin);
        return {rest, rest};
    }
    start = begin + length + 1;
    std::size_t textend = start - 1;
    if (textend > begin && bytes[textend - 1] == '\r') --textend;
    return {std::string_view(bytes + begin, textend - begin),
            std::string_view(bytes + begin, start - begin)};
}
// The lines after the byte-order mark. A last line without line end counts; a content that
// ends with a line end has no empty line after it.
std::vector<Line> splitlines(std::string_view content);
// The line end that lines added to `content` get: LF when its first line ends with a lone LF,
// otherwise (and for a file without line ends) CR LF.
std::string_view lineendof(std::string_view content);
// Empty or spaces only; the CRs that svnserve skips do not count.
bool isblank(std::string_view text);

// A rebuilt content that is no longer needed: its memory serves the next Rebuild.
void giveback(std::string&& content);

// What a rebuild made of its content, in the order of the new content: blocks of whole lines
// kept from the old content, and added text.
struct RebuildPiece {
    enum Kind : unsigned char {
        Kept,
        Added,
        LineEnd  // the line end that a kept last line without one got
    } kind;
    std::size_t from;  // kept: where the block begins in the old content
    std::size_t at;    // where it begins in the new content
    std::size_t size;
};

struct RebuildRecord {
    std::string_view old, result;  // result: as it was returned
    std::vector<RebuildPiece> pieces;
    bool valid = false;
};

namespace detail {
// Where the rebuild of an edit's content hands on its new bytes once nothing later can change
// them, so that they are on their way to the disk while the rest is still being made.
struct Handover {
    explicit Handover(std::string_view edited) : content(edited) {}
    std::string_view content;  // only a rebuild of exactly these bytes hands over
    bool claimed = false;      // by the first such rebuild, which alone hands over
    std::string_view result;   // that rebuild's result, as it returned it
    // The next bytes of the result.
    virtual void take(std::string_view bytes) = 0;
    // What was taken is no longer the beginning of the result.
    virtual void drop() = 0;
    virtual ~Handover() = default;
};
extern thread_local Handover* handover;
// The bytes that a rebuild gathers before it hands them on. Test seam: a few bytes make every
// edit of a small file hand over as an edit of a large one does.
extern std::size_t handoverbytes;
}  // namespace detail

// The record of the last rebuild that this thread finished; it describes a result only when
// `result` still points at that result's bytes, so an editor returns a rebuild's result as
// finish() or take() gave it, never changed in place.
RebuildRecord& lastrebuild();

// The new content of a rebuilt file: its byte-order mark, the kept lines byte for byte with
// their own line ends, and the added lines in the file's style. Kept lines that follow each
// other in the old content are copied as one block, which keeps rebuilding a large file cheap.
class Rebuild {
public:
    // `content` must outlive the rebuild; `extra`: bytes to reserve beyond its size.
    explicit Rebuild(std::string_view content, std::size_t extra = 0);
    // Two rebuilds must never hand over the bytes of one edit.
    Rebuild(const Rebuild&) = delete;
    Rebuild& operator=(const Rebuild&) = delete;
    Rebuild(Rebuild&&) = default;
    Rebuild& operator=(Rebuild&&) = default;
    // Lines of `content` as they stand there, line ends included (a last line without one
    // gets one).
    void keep(std::string_view whole) {
        // Most often the line right after the block so far: the block only grows.
        if (blanks_.empty() && runbegin_ != runend_ && !whole.empty() && whole.back() == '\n' &&
            whole.data() == content_.data() + runend_) {
            runend_ += whole.size();
        } else {
            keepother(whole);
        }
        if (size() >= nexthandover_) handon();
    }
    // A blank line goes, unless an indented line follows it (without the blank line svnserve
    // would read that line as the continuation of the option above), or, at the start of a
    // file, a line that starts with a byte-order mark (it would become the file's mark).
    void blank(std::string_view whole);
    void add(std::string_view text);
    // Whole lines, line ends included, inserted at `at` of the bytes so far, which must be
    // where a line begins.
    void insert(std::size_t at, std::string_view lines);
    std::string_view lineend() const { return lineend_; }
    // The bytes so far, the block not yet copied included.
    std::size_t size() const { return output_.size() + (runend_ - runbegin_); }
    // Everything so far followed by one empty line, as every rebuild leaves a file.
    std::string finish();
    // Everything so far.
    std::string take();

private:
    void keepother(std::string_view whole);
    void handon();
    void flush();
    void record(RebuildPiece::Kind kind, std::size_t from, std::size_t size);
    std::string publish();
    std::string_view content_, lineend_;
    std::string output_;
    std::vector<RebuildPiece> pieces_;
    bool valid_ = true;
    std::vector<std::string_view> blanks_;   // blank lines that go unless an indented line follows
    std::size_t runbegin_ = 0, runend_ = 0;  // a block of `content_` not yet copied
    detail::Handover* handover_ = nullptr;
    std::size_t handed_ = 0;               // the bytes so far that were handed over
    std::size_t nexthandover_ = SIZE_MAX;  // hands over when the bytes so far reach it
};

}  // namespace orvane
