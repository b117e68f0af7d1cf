/*
 * The table model behind the access dialog: one row per user, with two boxes and a note on what
 * svnserve really grants. Each row's state is one byte holding the ticks as they are now and,
 * shifted up by Loaded, the ticks as they were read; comparing the halves tells whether the row
 * was changed. Names, ticks and actual answers are matched by position, so they must keep the same
 * order. Edits come in through setData, the notes follow from them, and access gives back the
 * resulting rules.
 */
#include "ui/userrows.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "ui/localtext.h"

namespace orvane {

namespace {

// Only exactly "rw" and "r" have words of their own; anything else, "w" alone included, reads as
// no access.
QString accessword(const std::string& access) {
    if (access == "rw") return QString::fromUtf8("读写");
    if (access == "r") return QString::fromUtf8("只读");
    return QString::fromUtf8("无");
}

// The deciding rule lines on one line, however they were joined.
QString rulelines(const std::string& because) {
    // Blank lines and outer spaces are dropped: "[docs:/]\n  ann = r\n" becomes "[docs:/]；ann =
    // r".
    QStringList lines;
    for (const QString& line : localtext(because).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty()) lines.append(trimmed);
    }
    return lines.join(QString::fromUtf8("；"));
}

// The indexes of the `count` largest by `size`, largest first.
template <class Size>
std::vector<std::size_t> largest(std::size_t rows, int count, Size size) {
    std::vector<std::size_t> order(rows);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // A negative count gives no indexes, and one above the number of rows gives them all; only
    // this many are put in order, which spares sorting a long list for a few entries.
    const auto wanted = std::min<std::size_t>(rows, static_cast<std::size_t>(std::max(count, 0)));
    const auto bigger = [&](std::size_t a, std::size_t b) { return size(a) > size(b); };
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(wanted),
                      order.end(), bigger);
    order.resize(wanted);
    return order;
}

}  // namespace

UserRows::UserRows(std::vector<std::string> users, const RuleTable& rules,
                   std::vector<Effective> actual, QObject* parent)
    : QAbstractTableModel(parent),
      names_(std::move(users)),
      ticks_(names_.size(), 0),
      actual_(std::move(actual)) {
    // Answers are found by row number alone, so a list of another length cannot be matched; it is
    // dropped and no row has a note.
    if (actual_.size() != names_.size()) actual_.clear();
    std::unordered_map<std::string, unsigned char> granted;
    for (const Rule& rule : rules) {
        if (rule.name.empty()) continue;
        // Rules that repeat a name add up: "r" in one and "w" in another give both bits. Rules for
        // names not among the users have no effect on the rows.
        unsigned char& bits = granted[rule.name];
        if (rule.access.find('r') != std::string::npos) bits |= Read;
        if (rule.access.find('w') != std::string::npos) bits |= Write;
    }
    if (granted.empty()) return;
    for (std::size_t k = 0; k < names_.size(); ++k) {
        const auto found = granted.find(names_[k]);
        // The same bits go into both halves, so a row starts as unchanged; users without a rule
        // keep zero in both.
        if (found != granted.end())
            ticks_[k] = static_cast<unsigned char>(found->second | found->second << Loaded);
    }
}

int UserRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

int UserRows::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Columns;
}

bool UserRows::changed(std::size_t row) const {
    return (ticks_[row] & Ticks) != ((ticks_[row] >> Loaded) & Ticks);
}

// Write decides first, so a row with the write bit alone still gives "rw".
std::string UserRows::ticked(std::size_t row) const {
    if (ticks_[row] & Write) return "rw";  // what a save writes for it
    if (ticks_[row] & Read) return "r";
    return "";
}

// Shown when svnserve's answer is not what the row's ticks say. Once the row's own ticks have
// been changed, only an answer that other rules decide still holds after the save; one that
// the user's own rule decided is replaced by the new ticks.
QString UserRows::note(std::size_t row) const {
    if (actual_.empty()) return {};
    const Effective& actual = actual_[row];
    // For example, a user whose own rule gave "r" loses the note when write is ticked, as the
    // answer is out of date; if `because` names other rules, the note stays.
    if (changed(row) && actual.because.empty()) return {};
    return note(row, ticked(row));
}

QString UserRows::note(std::size_t row, const std::string& ticked) const {
    const Effective& actual = actual_[row];
    if (actual.access == ticked) return {};
    QString result = QString::fromUtf8("实际权限：") + accessword(actual.access);
    if (!actual.because.empty())
        result += QString::fromUtf8("（") + rulelines(actual.because) + QString::fromUtf8("）");
    return result;
}

QVariant UserRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    switch (index.column()) {
        case NameColumn:
            if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return localtext(names_[row]);
            break;
        case ReadColumn:
        case WriteColumn: {
            const bool ticked = ticks_[row] & (index.column() == ReadColumn ? Read : Write);
            if (role == Qt::CheckStateRole) return ticked ? Qt::Checked : Qt::Unchecked;
            break;
        }
        case ActualColumn:
            if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
                QString shown = note(row);
                // An empty result becomes no value at all for the tooltip, while the cell's text
                // may be an empty string.
                if (role == Qt::ToolTipRole && shown.isEmpty()) return {};
                return shown;
            }
            break;
        default:
            break;
    }
    return {};
}

QVariant UserRows::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // The boxes' captions stand once above their columns.
    static const char* const captions[] = {"用户", "读权限", "写权限", "实际权限"};
    if (section < 0 || section >= Columns) return {};
    return QString::fromUtf8(captions[section]);
}

bool UserRows::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole || index.row() >= rowCount() ||
        (index.column() != ReadColumn && index.column() != WriteColumn))
        return false;
    const auto row = static_cast<std::size_t>(index.row());
    const bool tick = value.value<Qt::CheckState>() == Qt::Checked;
    unsigned char& bits = ticks_[row];
    // Write never stays without read after an edit: clearing read clears both boxes, and ticking
    // write sets both. The masks touch the current half only, so the loaded ticks remain to
    // compare with.
    if (index.column() == ReadColumn)
        bits = static_cast<unsigned char>(tick ? (bits | Read) : (bits & ~Ticks));
    else
        bits = static_cast<unsigned char>(tick ? (bits | Ticks) : (bits & ~Write));
    // One click can change the other box and the note as well, so the whole stretch from the read
    // column to the note is repainted.
    emit dataChanged(this->index(index.row(), ReadColumn), this->index(index.row(), ActualColumn));
    return true;
}

Qt::ItemFlags UserRows::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    if (index.column() == ReadColumn || index.column() == WriteColumn)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled;
}

// Completes rows whose rule had "w" without "r". The loaded half is left alone, so such a row
// counts as changed afterwards. One signal covers all rows, however many were completed.
void UserRows::tickreadwherewrite() {
    bool changed = false;
    for (unsigned char& bits : ticks_) {
        if ((bits & Write) && !(bits & Read)) {
            bits |= Read;
            changed = true;
        }
    }
    if (changed && !names_.empty())
        emit dataChanged(index(0, ReadColumn), index(rowCount() - 1, ActualColumn));
}

// Every user is listed, in row order, those without a tick with an empty access.
RuleTable UserRows::access() const {
    RuleTable rows;
    rows.reserve(names_.size());
    for (std::size_t k = 0; k < names_.size(); ++k) rows.push_back({names_[k], ticked(k)});
    return rows;
}

// Length is counted in bytes of the stored name, which only roughly follows the drawn width;
// asking for several gives the caller candidates to measure.
QStringList UserRows::longestnames(int count) const {
    QStringList result;
    for (std::size_t k :
         largest(names_.size(), count, [this](std::size_t k) { return names_[k].size(); }))
        result.append(localtext(names_[k]));
    return result;
}

QStringList UserRows::longestnotes(int count) const {
    QStringList result;
    if (actual_.empty()) return result;
    // Whatever the ticks, a row's note is at most its answer and the deciding lines.
    for (std::size_t k : largest(names_.size(), count,
                                 [this](std::size_t k) { return actual_[k].because.size(); })) {
        // "-" equals none of the values ticked can return, so the note comes out in full even for
        // a row whose ticks agree with the answer now but may not after an edit.
        const QString widest = note(k, "-");
        if (!widest.isEmpty()) result.append(widest);
    }
    return result;
}

}  // namespace orvane
