// The model of the access dialog's rows on its own: ticks from rules, a tick set through the
// model acting like a click, the rows a save writes, and the note of svnserve's actual access
// from given answers.
#include <QSignalSpy>
#include <QTest>

#include "ui/userrows.h"

using namespace orvane;

namespace {

// The expected notes hold non-ASCII text, so the literal's bytes are decoded explicitly as UTF-8.
QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Only a full Qt::Checked counts as ticked. A cell with no check state at all also reads as
// unticked, because value() then yields the enum's zero value, so a false result doesn't prove
// that the cell has a box.
bool ticked(const UserRows& rows, int row, int column) {
    return rows.index(row, column).data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
}

// A failing QVERIFY here returns from this helper only. The calling test is marked as failed but
// still runs its next lines.
void set(UserRows& rows, int row, int column, bool tick) {
    QVERIFY(rows.setData(rows.index(row, column), tick ? Qt::Checked : Qt::Unchecked,
                         Qt::CheckStateRole));
}

// A row without a note gives an empty string, whether the model returns an empty text or an
// invalid QVariant.
QString note(const UserRows& rows, int row) {
    return rows.index(row, UserRows::ActualColumn).data().toString();
}

}  // namespace

// QTest runs each private slot as a test. A slot ending in _data only fills the table for the test
// of the same name, which then runs once per table row.
class UserRowsTest : public QObject {
    Q_OBJECT

private slots:
    void rowsfollowthelistingandtherules() {
        // The input covers the awkward cases: a user listed twice, two rules for one name, a
        // letter other than r and w, a rule whose name differs from a user's only by case, and a
        // rule with an empty name.
        UserRows rows({"alice", "bob", "alice", "Carol"},
                      {{"alice", "r"}, {"bob", "w"}, {"alice", "xw"}, {"carol", "rw"}, {"", "rw"}},
                      {}, nullptr);
        QCOMPARE(rows.rowCount(), 4);
        QCOMPARE(rows.columnCount(), 4);
        QCOMPARE(rows.index(3, UserRows::NameColumn).data().toString(), QStringLiteral("Carol"));
        QCOMPARE(rows.index(3, UserRows::NameColumn).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Carol"));
        // Read and write for each row in turn. The rules "r" and "xw" add up, so both alice rows
        // have both ticks. bob's "w" leaves read unticked, and Carol gets nothing from "carol" or
        // from the nameless rule.
        const QList<bool> expected{true, true, false, true, true, true, false, false};
        QList<bool> seen;
        for (int row = 0; row < 4; ++row)
            seen << ticked(rows, row, UserRows::ReadColumn)
                 << ticked(rows, row, UserRows::WriteColumn);
        QCOMPARE(seen, expected);
        QCOMPARE(rows.index(0, UserRows::ReadColumn).flags() & Qt::ItemIsUserCheckable,
                 Qt::ItemIsUserCheckable);
        QVERIFY(!(rows.index(0, UserRows::NameColumn).flags() & Qt::ItemIsUserCheckable));
        QVERIFY(
            !rows.setData(rows.index(0, UserRows::NameColumn), Qt::Checked, Qt::CheckStateRole));
        // Even a tickable column takes a value only through the check state role.
        QVERIFY(!rows.setData(rows.index(0, UserRows::ReadColumn), false, Qt::DisplayRole));
    }

    void asettickactslikeaclick_data() {
        QTest::addColumn<QString>("loaded");  // the row's rule
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("saved");  // what a save writes for it
        QTest::newRow("write ticks read") << "" << int(UserRows::WriteColumn) << true << "rw";
        QTest::newRow("read alone") << "" << int(UserRows::ReadColumn) << true << "r";
        // Write can't stay without read when the user unticks read, so "rw" becomes empty and not
        // "w".
        QTest::newRow("read off takes write") << "rw" << int(UserRows::ReadColumn) << false << "";
        QTest::newRow("write off keeps read") << "rw" << int(UserRows::WriteColumn) << false << "r";
        // A loaded "w" is kept as it is until something is ticked. Adding read then gives "rw".
        QTest::newRow("read on keeps write") << "w" << int(UserRows::ReadColumn) << true << "rw";
    }
    void asettickactslikeaclick() {
        QFETCH(QString, loaded);
        QFETCH(int, column);
        QFETCH(bool, tick);
        QFETCH(QString, saved);
        UserRows rows({"alice", "bob"}, {{"alice", loaded.toStdString()}}, {}, nullptr);
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        set(rows, 0, column, tick);
        // One tick must give a single signal reaching from the read column to the note, since it
        // can change the other tick and the note as well.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].value<QModelIndex>(), rows.index(0, UserRows::ReadColumn));
        QCOMPARE(changed[0][1].value<QModelIndex>(), rows.index(0, UserRows::ActualColumn));
        const RuleTable access = rows.access();
        // A save has an entry for each user in row order, so bob appears with empty access
        // although no rule named him.
        QCOMPARE(access.size(), std::size_t{2});
        QCOMPARE(QString::fromStdString(access[0].access), saved);
        QCOMPARE(access[1].access, std::string());
        QCOMPARE(access[1].name, std::string("bob"));
    }

    void asavetickswriteasreadwrite() {
        UserRows rows({"alice", "bob"}, {{"alice", "w"}}, {}, nullptr);
        // Loading doesn't tick read for a write-only rule. That happens only in the call below,
        // and bob, who has no write, stays without read.
        QVERIFY(!ticked(rows, 0, UserRows::ReadColumn));
        rows.tickreadwherewrite();
        QVERIFY(ticked(rows, 0, UserRows::ReadColumn));
        QVERIFY(!ticked(rows, 1, UserRows::ReadColumn));
    }

    void thenotesaysthedifference_data() {
        QTest::addColumn<QString>("rule");  // the row's own rule
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("because");
        QTest::addColumn<QString>("expected");
        QTest::newRow("as ticked") << "rw"
                                   << "rw"
                                   << "" << QString();
        QTest::newRow("more through a group")
            << "r"
            << "rw"
            << "@team = rw" << utf8("实际权限：读写（@team = rw）");
        QTest::newRow("less than ticked") << "rw"
                                          << "r"
                                          << "* = r" << utf8("实际权限：只读（* = r）");
        QTest::newRow("nothing") << "r"
                                 << ""
                                 << "~alice = r" << utf8("实际权限：无（~alice = r）");
        // The reasons come one per line and are joined with a full-width semicolon. The space
        // after "* =" is trimmed, and the final line break adds no empty entry.
        QTest::newRow("several lines") << ""
                                       << "r"
                                       << "@a = r\n* = \n"
                                       << utf8("实际权限：只读（@a = r；* =）");
        // With no reason given, the note ends after the access and has no empty brackets.
        QTest::newRow("own rule svnserve reads otherwise") << "w"
                                                           << ""
                                                           << "" << utf8("实际权限：无");
    }
    void thenotesaysthedifference() {
        QFETCH(QString, rule);
        QFETCH(QString, access);
        QFETCH(QString, because);
        QFETCH(QString, expected);
        UserRows rows({"alice"}, {{"alice", rule.toStdString()}},
                      {{access.toStdString(), because.toStdString()}}, nullptr);
        QCOMPARE(note(rows, 0), expected);
        QCOMPARE(rows.index(0, UserRows::ActualColumn).data(Qt::ToolTipRole).toString(), expected);
        if (!expected.isEmpty()) QVERIFY(rows.longestnotes(4).contains(expected));
    }

    // svnserve's answer is for the file as it is: it still holds after a save where other
    // rules decide it, and gives way to the new ticks where the row's own rule decided it.
    void thenotefollowstheticks() {
        UserRows rows({"alice", "bob"}, {{"alice", "r"}, {"bob", "r"}},
                      {{"rw", "@team = rw"}, {"r", ""}}, nullptr);
        const QString alice = utf8("实际权限：读写（@team = rw）");
        QCOMPARE(note(rows, 0), alice);
        set(rows, 0, UserRows::WriteColumn, true);
        // The ticks now say "rw", the same as the answer, so there is nothing to note.
        QCOMPARE(note(rows, 0), QString());
        set(rows, 0, UserRows::ReadColumn, false);
        // Unticking read takes write with it. The row now has no access against an actual "rw", so
        // the first note returns unchanged.
        QCOMPARE(note(rows, 0), alice);
        QCOMPARE(note(rows, 1), QString());
        set(rows, 1, UserRows::WriteColumn, true);
        // bob's answer has an empty reason, meaning his own rule decided it. The ticks now say
        // "rw" against an answer of "r", yet no note may appear.
        QCOMPARE(note(rows, 1), QString());
        set(rows, 1, UserRows::WriteColumn, false);  // back as loaded
        QCOMPARE(note(rows, 1), QString());
    }

    void withoutanswersthereisnonote() {
        // One answer for two users. alice's "r" against "rw" would give a note if the list were
        // used in part, so this shows that it is dropped as a whole.
        UserRows rows({"alice", "bob"}, {{"alice", "r"}}, {{"rw", "@x = rw"}}, nullptr);
        QCOMPARE(note(rows, 0), QString());  // answers for fewer rows than users are none
        QVERIFY(rows.longestnotes(5).isEmpty());
    }

    void thelongesttextsforthecolumnwidths() {
        UserRows rows({"al", "bobbybob", "c", "dave"}, {{"", ""}}, {}, nullptr);
        // Longest first. A limit above the row count returns all the names, and zero returns none.
        QCOMPARE(rows.longestnames(2), QStringList({"bobbybob", "dave"}));
        QCOMPARE(rows.longestnames(10).size(), 4);
        QCOMPARE(rows.longestnames(0), QStringList());
    }

    // The rows cost their names, not widgets: a hundred thousand are made and read at once.
    void ahundredthousandrows() {
        std::vector<std::string> users;
        for (int i = 0; i < 100000; ++i) users.push_back("user" + std::to_string(i));
        // The only rule names the last user, so the tick checked below shows that rules reach the
        // end of the list. The vector is moved in, so users must not be read afterwards.
        UserRows rows(std::move(users), {{"user99999", "rw"}}, {}, nullptr);
        QCOMPARE(rows.rowCount(), 100000);
        QVERIFY(ticked(rows, 99999, UserRows::WriteColumn));
        QCOMPARE(rows.index(99999, UserRows::NameColumn).data().toString(),
                 QStringLiteral("user99999"));
    }
};

// The class with Q_OBJECT is defined in this source file, so moc's output has to be included here,
// after the class, for the test to link.
QTEST_MAIN(UserRowsTest)
#include "userrows_test.moc"
