/*
 * Splits and classifies configuration text, and assembles a file's new content from its old one.
 * Adjoining kept lines gather into one pending run of the old content, which flush() copies when
 * something else follows; blank lines wait until a later call decides on them. The pieces are
 * recorded with their positions, and finish() or take() publishes record and result. A handover
 * set for the same content gets the bytes in portions before the end.
 */
#include "config/text.h"

#include <algorithm>
#include <utility>

namespace orvane {

// Strips spaces only, so tabs stay: "  a b " gives first 2, last 4 and thus "a b".
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

bool isasciiletter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isasciiletters(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!isasciiletter(c)) return false;
    return true;
}

// The returned view points at the literal, so it stays valid after `content` is gone.
std::string_view byteordermark(std::string_view content) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    return content.substr(0, 3) == mark ? mark : std::string_view();
}

std::vector<Line> splitlines(std::string_view content) {
    std::vector<Line> lines;
    std::size_t start = byteordermark(content).size();
    while (start < content.size()) lines.push_back(nextline(content, start));
    return lines;
}

// The first line feed decides for the whole file, so "a\nb\r\n" gives "\n"; without any, CRLF.
std::string_view lineendof(std::string_view content) {
    const auto feed = content.find('\n');
    if (feed != std::string_view::npos && (feed == 0 || content[feed - 1] != '\r')) return "\n";
    return "\r\n";
}

bool isblank(std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\r') return false;
    return true;
}

namespace {

std::string& spare() {
    static thread_local std::string buffer;
    return buffer;
}

}  // namespace

namespace detail {
thread_local Handover* handover = nullptr;
std::size_t handoverbytes = 256 * 1024;
}  // namespace detail

RebuildRecord& lastrebuild() {
    static thread_local RebuildRecord record;
    return record;
}

// Keeps the larger buffer for the next Rebuild on this thread; a smaller one is left with the
// caller.
void giveback(std::string&& content) {
    if (content.capacity() > spare().capacity()) spare() = std::move(content);
}

Rebuild::Rebuild(std::string_view content, std::size_t extra)
    : content_(content), lineend_(lineendof(content)), output_(std::move(spare())) {
    output_.clear();
    output_.reserve(content.size() + extra + 4);
    output_.append(byteordermark(content));
    detail::Handover* const to = detail::handover;
    // Matched by address and size, not by comparing bytes; once claimed, no second Rebuild gets
    // it.
    if (to && !to->claimed && to->content.data() == content.data() &&
        to->content.size() == content.size()) {
        to->claimed = true;
        handover_ = to;
        nexthandover_ = detail::handoverbytes;
    }
}

void Rebuild::handon() {
    // The bytes so far: the copied ones, then the block not yet copied, which is still in
    // `content_`. Blank lines that may yet go are not among them.
    if (handed_ < output_.size()) {
        handover_->take(std::string_view(output_).substr(handed_));
        handed_ = output_.size();
    }
    // Part of the run may have been handed on already: with 100 bytes in output_, 130 handed and
    // runbegin_ 500, it resumes at 530.
    const std::size_t fromrun = runbegin_ + (handed_ - output_.size());
    handover_->take(content_.substr(fromrun, runend_ - fromrun));
    handed_ = size();
    nexthandover_ = handed_ + detail::handoverbytes;
}

void Rebuild::keepother(std::string_view whole) {
    if (whole.empty()) return;
    if (!blanks_.empty()) {
        // Indented: whitespace first (after the CRs that svnserve skips), then some text.
        const auto text = skipcr(whole);
        const bool indented = !text.empty() && issvnspace(text[0]) &&
                              !std::all_of(text.begin(), text.end(), issvnspace);
        // Nor does a byte-order mark that is no file's mark become the first bytes.
        const bool mark = size() == 0 && text.substr(0, 3) == "\xEF\xBB\xBF";
        // Moved out first, so that the nested calls find no blanks and do not recurse again.
        auto blanks = std::move(blanks_);
        blanks_.clear();
        if (indented || mark)
            for (const auto line : blanks) keepother(line);
    }
    const auto begin = static_cast<std::size_t>(whole.data() - content_.data());
    // A line that starts where the run ends only extends it; after a gap the old run must be
    // copied first.
    if (begin != runend_ || runbegin_ == runend_) {
        flush();
        runbegin_ = begin;
    }
    runend_ = begin + whole.size();
    if (whole.back() != '\n') {
        // The last line without line end: it gets one now.
        flush();
        record(RebuildPiece::LineEnd, 0, lineend_.size());
        output_.append(lineend_);
    }
}

void Rebuild::blank(std::string_view whole) {
    blanks_.push_back(whole);
}

void Rebuild::add(std::string_view text) {
    blanks_.clear();
    flush();
    record(RebuildPiece::Added, 0, text.size() + lineend_.size());
    output_.append(text).append(lineend_);
    if (size() >= nexthandover_) handon();
}

void Rebuild::insert(std::size_t at, std::string_view lines) {
    // Bytes handed on cannot be changed any more, so an insertion before their end gives up the
    // handover.
    if (handover_ && at < handed_) {
        handover_->drop();
        handover_ = nullptr;
        nexthandover_ = SIZE_MAX;
    }
    flush();
    std::size_t i = 0;
    while (i < pieces_.size() && pieces_[i].at + pieces_[i].size <= at) ++i;
    if (i < pieces_.size() && pieces_[i].at < at) {
        // Inside a piece: a kept block is cut in two; an added one cannot be told apart.
        RebuildPiece& piece = pieces_[i];
        if (piece.kind != RebuildPiece::Kept) valid_ = false;
        const std::size_t head = at - piece.at;
        // A kept piece of 100 bytes from 500, cut 40 bytes in, leaves 40 and a tail of 60 from
        // 540; the loop below then moves the tail behind the new lines.
        RebuildPiece tail{piece.kind, piece.from + head, at, piece.size - head};
        piece.size = head;
        pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(++i), tail);
    }
    for (std::size_t k = i; k < pieces_.size(); ++k) pieces_[k].at += lines.size();
    pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(i),
                   RebuildPiece{RebuildPiece::Added, 0, at, lines.size()});
    output_.insert(at, lines);
}

// Blank lines held at the end give way to a single line end, so repeated rebuilds do not pile them
// up.
std::string Rebuild::finish() {
    blanks_.clear();
    flush();
    record(RebuildPiece::Added, 0, lineend_.size());
    output_.append(lineend_);
    return publish();
}

std::string Rebuild::take() {
    blanks_.clear();
    flush();
    return publish();
}

std::string Rebuild::publish() {
    RebuildRecord& last = lastrebuild();
    last.old = content_;
    last.result = output_;
    last.pieces = std::move(pieces_);
    last.valid = valid_;
    pieces_.clear();
    std::string result = std::move(output_);
    if (handover_) handover_->result = result;
    handover_ = nullptr;
    nexthandover_ = SIZE_MAX;
    return result;
}

// Takes output_'s current end as the position, so it must run before the bytes are appended.
void Rebuild::record(RebuildPiece::Kind kind, std::size_t from, std::size_t size) {
    pieces_.push_back({kind, from, output_.size(), size});
}

void Rebuild::flush() {
    if (runend_ > runbegin_) record(RebuildPiece::Kept, runbegin_, runend_ - runbegin_);
    output_.append(content_.substr(runbegin_, runend_ - runbegin_));
    runbegin_ = runend_ = 0;
}

}  // namespace orvane
