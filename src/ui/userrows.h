#pragma once

#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "config/access.h"
#include "config/authz.h"

namespace orvane {

// The rows of the access dialog: one per listed user, in the listing's order. Column 0 the
// name as listed, 1 and 2 the read and write ticks (check states, captioned "读权限" and "写权限"
// in the header), 3 what svnserve actually grants the user when it differs from the row's
// ticks. Names stay bytes; only the rows shown
// are turned into text, so that a hundred thousand users cost little more than their names.
class UserRows : public QAbstractTableModel {
public:
    enum Column { NameColumn, ReadColumn, WriteColumn, ActualColumn, Columns };

    // `rules` tick the rows: every rule of a name adds its lower-case r and w, none takes one
    // away. `actual` is svnserve's answer for each user, or empty when it is not known.
    UserRows(std::vector<std::string> users, const RuleTable& rules, std::vector<Effective> actual,
             QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // A check state set here acts like a click on the box: a tick for write ticks read too,
    // taking read away takes write away too.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const std::string& name(int row) const { return names_[static_cast<std::size_t>(row)]; }
    bool read(int row) const { return ticks_[static_cast<std::size_t>(row)] & Read; }
    bool write(int row) const { return ticks_[static_cast<std::size_t>(row)] & Write; }

    // As the save makes them: write ticks read as well.
    void tickreadwherewrite();
    // Name and "rw", "r" or "" of every row, in order.
    RuleTable access() const;

    // The texts a column would show at its widest, for sizing it: the longest few by length.
    QStringList longestnames(int count) const;
    QStringList longestnotes(int count) const;

private:
    // The ticks as they are, and as loaded four bits higher.
    enum : unsigned char { Read = 1, Write = 2, Ticks = Read | Write, Loaded = 4 };
    bool changed(std::size_t row) const;
    QString note(std::size_t row) const;
    QString note(std::size_t row, const std::string& ticked) const;
    std::string ticked(std::size_t row) const;

    std::vector<std::string> names_;
    std::vector<unsigned char> ticks_;
    std::vector<Effective> actual_;
};

}  // namespace orvane
