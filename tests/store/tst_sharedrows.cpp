#include "Backend.h"
#include "CursorModel.h"
#include "Engine.h"
#include "Table.h"
#include "TestSupport.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>

// Several cursors of one process on one table (the data module's ladder cursors beside the main
// window's): the rows are read once, each cursor keeps its own order, place and filter, and a
// write through one is seen by the others at once.
class TestSharedRows : public QObject {
    Q_OBJECT

private:
    static int addLadder(Table& t, int nr, const QString& text)
    {
        t.append();
        t.setValue("Nr", nr);
        t.setValue("KurzBez", text);
        t.post();
        return t.field("ID").asInteger();
    }

    static QList<int> numbersInOrder(Table& t)
    {
        QList<int> out;
        for (int r = 0; r < t.viewRowCount(); ++r)
            out << t.valueAt(r, t.field("Nr").index()).toInt();
        return out;
    }


    // Rows read before the rest and in every chunk after it, for as long as a test runs.
    struct SmallChunks {
        explicit SmallChunks(int rows) { qputenv("HW_TEST_LOAD_ROWS", QByteArray::number(rows)); }
        ~SmallChunks() { qunsetenv("HW_TEST_LOAD_ROWS"); }
    };

    // Ladders whose numbers run against the order they were written in (ID 1 has the largest
    // number), so the first screen by number is not the start of the table.
    static QList<int> writeLadders(int count)
    {
        Table t("LT_LEIT");
        t.open();
        QList<int> numbers;
        for (int i = 0; i < count; ++i) {
            const int nr = 1000 - 7 * i;
            addLadder(t, nr, QString("L%1").arg(nr));
            numbers << nr;
        }
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }

    // The data module's cursor that starts the read, the window's that shows the first rows, and
    // one in another order.
    struct LoadingCursors {
        Table numbers{"LT_LEIT"}, window{"LT_LEIT"}, byId{"LT_LEIT"};
        LoadingCursors()
        {
            numbers.setIndexFieldNames("Nr");
            numbers.setReadRestLater(true);
            window.setIndexFieldNames("Nr");
            window.setShowWhileLoading(true);
            byId.setIndexFieldNames("ID");
            numbers.open();
            byId.open();
            window.open();
        }
    };

private slots:
    // A second cursor opened on an unchanged table reads nothing: it shows the rows the first
    // one read (a write that bypasses the program is not seen). Once the table's change counter
    // moved, a newly opened cursor reads the rows that changed.
    void secondCursorReadsNothing()
    {
        TestDataDir dir;
        Table first("LT_LEIT");
        first.open();
        addLadder(first, 1, "A");
        Engine::instance().backend().exec("UPDATE LT_LEIT SET KurzBez = 'unbemerkt'");
        Table second("LT_LEIT");
        second.setIndexFieldNames("Nr");
        second.open();
        QCOMPARE(second.value("KurzBez").toString(), QString("A"));

        dir.addAlias("ZWEITER");
        Table elsewhere("LT_LEIT");
        elsewhere.setAlias("ZWEITER");
        elsewhere.open();
        addLadder(elsewhere, 2, "B");
        Table third("LT_LEIT");
        third.setIndexFieldNames("Nr");
        third.open();
        QCOMPARE(third.recordCount(), 2);
        third.last();
        QCOMPARE(third.value("KurzBez").toString(), QString("B"));
        // The cursors already open got the re-read rows too, each in its own order.
        QCOMPARE(second.recordCount(), 2);
        QCOMPARE(numbersInOrder(second), (QList<int>{1, 2}));
        QCOMPARE(first.recordCount(), 2);
    }

    // A number changed, a ladder added and a ladder deleted through one cursor: every other
    // cursor finds them by its own index at once, keeps its current row and its filter.
    void writesReachTheOtherCursors()
    {
        TestDataDir dir;
        Table byId("LT_LEIT");
        byId.setIndexFieldNames("ID");
        byId.open();
        for (int nr : {30, 10, 20})
            addLadder(byId, nr, QString("L%1").arg(nr));
        Table byNr("LT_LEIT");
        byNr.setIndexFieldNames("Nr");
        byNr.open();
        Table filtered("LT_LEIT");
        filtered.setIndexFieldNames("Nr");
        filtered.onFilterRecord = [](DataSet& d) { return d.field("Nr").asInteger() < 100; };
        filtered.setFiltered(true);
        filtered.open();
        QVERIFY(byNr.findKey({20}));
        QVERIFY(filtered.findKey({30}));

        byId.first();                                   // Nr 30
        byId.edit();
        byId.setValue("Nr", 500);
        byId.post();
        QCOMPARE(numbersInOrder(byNr), (QList<int>{10, 20, 500}));
        QVERIFY(!byNr.findKey({30}));
        QVERIFY(byNr.findKey({500}));
        QCOMPARE(numbersInOrder(filtered), (QList<int>{10, 20}));
        QCOMPARE(filtered.field("Nr").asInteger(), 20);  // its row left the filter: the one in its place

        QSignalSpy reset(&byNr, &DataSet::rowsReset);
        byNr.findKey({20});
        addLadder(byId, 15, "neu");
        QVERIFY(reset.count() > 0);
        QCOMPARE(numbersInOrder(byNr), (QList<int>{10, 15, 20, 500}));
        QCOMPARE(byNr.field("Nr").asInteger(), 20);
        QCOMPARE(numbersInOrder(filtered), (QList<int>{10, 15, 20}));

        QVERIFY(byId.locate("Nr", {20}));
        QSignalSpy moved(&byNr, &DataSet::currentChanged);
        byId.remove();
        QCOMPARE(numbersInOrder(byNr), (QList<int>{10, 15, 500}));
        QVERIFY(moved.count() > 0);
        QCOMPARE(byNr.field("Nr").asInteger(), 500);     // the row now in the deleted row's place
        QVERIFY(!byNr.findKey({20}));
    }

    // A cursor editing a row that another cursor of this process saves meanwhile must not
    // overwrite that save, although both show the same shared row.
    void editWhileAnotherCursorSaves_data()
    {
        QTest::addColumn<bool>("deleteInstead");
        QTest::newRow("changed") << false;
        QTest::newRow("deleted") << true;
    }

    void editWhileAnotherCursorSaves()
    {
        QFETCH(bool, deleteInstead);
        TestDataDir dir;
        Table mine("LT_LEIT");
        mine.open();
        addLadder(mine, 1, "Original");
        addLadder(mine, 2, "Zwei");
        mine.first();
        Table theirs("LT_LEIT");
        theirs.open();
        theirs.first();
        mine.edit();
        mine.setValue("KurzBez", "Meine");
        if (deleteInstead) {
            theirs.remove();
        } else {
            theirs.edit();
            theirs.setValue("KurzBez", "Ihre");
            theirs.post();
        }
        try {
            mine.post();
            QFAIL("lost update");
        } catch (const EngineError& e) {
            QCOMPARE(e.code(), deleteInstead ? EngineCode::RecordDeleted : EngineCode::RecordChanged);
        }
        QCOMPARE(mine.state(), DataSetState::Edit);
        mine.cancel();
        auto c = Engine::instance().backend().select("SELECT KurzBez FROM LT_LEIT ORDER BY Nr");
        QVERIFY(c->next());
        QCOMPARE(c->textValue(0), deleteInstead ? QString("Zwei") : QString("Ihre"));
        // After the edit ended the cursor shows the stored rows.
        QCOMPARE(mine.recordCount(), deleteInstead ? 1 : 2);
        mine.first();
        QCOMPARE(mine.value("KurzBez").toString(), deleteInstead ? QString("Zwei") : QString("Ihre"));
    }

    // The number operations ask whether the table changed and must find a ladder another
    // workstation added a moment ago, whichever cursor of this process read it first.
    void otherWorkstationSeenByEveryCursor()
    {
        TestDataDir dir;
        Table numbers("LT_LEIT");
        numbers.setIndexFieldNames("Nr");
        numbers.open();
        addLadder(numbers, 1, "A");
        Table window("LT_LEIT");
        window.open();
        dir.addAlias("ZWEITER");
        Table elsewhere("LT_LEIT");
        elsewhere.setAlias("ZWEITER");
        elsewhere.open();
        addLadder(elsewhere, 7, "fremd");
        QTRY_VERIFY_WITH_TIMEOUT(window.changedElsewhere(), 3000);
        QVERIFY(window.refreshIfChanged());
        QCOMPARE(window.recordCount(), 2);
        // The other cursor still learns that the table changed since it looked, and finds the row.
        QVERIFY(numbers.changedElsewhere());
        QVERIFY(numbers.refreshIfChanged());
        QVERIFY(numbers.findKey({7}));
        QVERIFY(!numbers.changedElsewhere());
        // A write of this process: the cursor that wrote is up to date, the other one is told.
        addLadder(window, 8, "eigen");
        QVERIFY(!window.changedElsewhere());
        QVERIFY(numbers.findKey({8}));
    }

    // A large table opens with its first rows; the counter counts all of them at once, and
    // whatever needs the whole table reads the rest first, on any cursor: it finds a ladder not
    // read yet, never a row twice.
    void wholeSetWaitsForTheRest_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("findKey") << "findKey";
        QTest::newRow("locate") << "locate";
        QTest::newRow("filter") << "filter";
        QTest::newRow("last") << "last";
        QTest::newRow("past the rows read") << "moveBy";
        QTest::newRow("other order") << "byId";
        QTest::newRow("other cursor by number") << "numbers";
        QTest::newRow("sort change") << "sort";
    }

    void wholeSetWaitsForTheRest()
    {
        QFETCH(QString, action);
        TestDataDir dir;
        const QList<int> numbers = writeLadders(20);
        SmallChunks chunks(3);
        LoadingCursors c;
        QVERIFY(c.window.rowsPending());
        QCOMPARE(c.window.recordCount(), 20);
        QCOMPARE(c.window.viewRowCount(), 3);
        QCOMPARE(numbersInOrder(c.window), numbers.mid(0, 3));
        QCOMPARE(c.window.recNo(), 1);

        const int lastNr = numbers.last();                 // ID 1, read last by number
        if (action == "findKey") {
            QVERIFY(c.window.findKey({lastNr}));
            QCOMPARE(c.window.value("KurzBez").toString(), QString("L%1").arg(lastNr));
        } else if (action == "locate") {
            QVERIFY(c.window.locate("KurzBez", {QString("L%1").arg(numbers[10])}));
            QCOMPARE(c.window.recNo(), 11);
        } else if (action == "filter") {
            c.window.onFilterRecord = [](DataSet& d) { return d.field("Nr").asInteger() > 900; };
            c.window.setFiltered(true);
            QCOMPARE(c.window.recordCount(), int(std::count_if(numbers.begin(), numbers.end(), [](int n) { return n > 900; })));
        } else if (action == "last") {
            c.window.last();
            QCOMPARE(c.window.field("Nr").asInteger(), lastNr);
        } else if (action == "moveBy") {
            c.window.moveBy(5);
            QCOMPARE(c.window.field("Nr").asInteger(), numbers[5]);
        } else if (action == "byId") {
            c.byId.first();
            QCOMPARE(c.byId.field("ID").asInteger(), 1);
            QCOMPARE(c.byId.field("Nr").asInteger(), lastNr);
        } else if (action == "numbers") {
            QCOMPARE(c.numbers.recordCount(), 20);
            c.numbers.last();
            QCOMPARE(c.numbers.field("Nr").asInteger(), lastNr);
        } else if (action == "sort") {
            c.window.setIndexFieldNames("ID");
            c.window.first();
            QCOMPARE(c.window.field("ID").asInteger(), 1);
        }
        QVERIFY(!c.window.rowsPending());
        QVERIFY(!c.byId.rowsPending());
        c.window.setFiltered(false);
        c.window.setIndexFieldNames("Nr");
        QCOMPARE(numbersInOrder(c.window), numbers);
        QCOMPARE(numbersInOrder(c.byId).size(), 20);
    }

    // While the rest is read on the event loop: the first row edited and a ladder added through
    // the window, another workstation changing a ladder not read yet and adding one. Every
    // ladder is there once, each with its last stored text, once the load and the refresh are done.
    void writesDuringTheLoad()
    {
        TestDataDir dir;
        const QList<int> numbers = writeLadders(20);
        SmallChunks chunks(3);
        LoadingCursors c;
        QVERIFY(c.window.rowsPending());

        c.window.first();
        c.window.edit();
        c.window.setValue("KurzBez", "eigen geändert");
        c.window.post();
        c.window.append();
        c.window.setValue("Nr", 5000);
        c.window.setValue("KurzBez", "eigen neu");
        c.window.post();
        QVERIFY(c.window.rowsPending());

        dir.addAlias("ZWEITER");
        {
            Table elsewhere("LT_LEIT");
            elsewhere.setAlias("ZWEITER");
            elsewhere.setIndexFieldNames("Nr");
            elsewhere.open();
            QVERIFY(elsewhere.findKey({numbers.last()}));
            elsewhere.edit();
            elsewhere.setValue("KurzBez", "fremd geändert");
            elsewhere.post();
            addLadder(elsewhere, 6000, "fremd neu");
        }
        QTRY_VERIFY_WITH_TIMEOUT(!c.window.rowsPending(), 10000);
        QVERIFY(!c.numbers.rowsPending());
        // The counter was read before the first rows: the next refresh brings the other's rows.
        QVERIFY(c.window.refreshIfChanged());

        QList<int> expected = numbers;
        expected << 5000 << 6000;
        QCOMPARE(numbersInOrder(c.window), expected);
        QCOMPARE(numbersInOrder(c.byId).size(), expected.size());
        QVERIFY(c.window.findKey({numbers.first()}));
        QCOMPARE(c.window.value("KurzBez").toString(), QString("eigen geändert"));
        QVERIFY(c.window.findKey({numbers.last()}));
        QCOMPARE(c.window.value("KurzBez").toString(), QString("fremd geändert"));
        auto stored = Engine::instance().backend().select("SELECT COUNT(*) FROM LT_LEIT");
        QVERIFY(stored->next());
        QCOMPARE(int(stored->intValue(0)), expected.size());
    }

    // While the rest is read the window's rows grow chunk by chunk, always the start of its
    // order: a user scrolling down sees more ladders, never one out of place, and the grid keeps
    // its row. A ladder added meanwhile stays after the rows read. Also with ladders without a
    // number (first in the order) and in key order.
    void rowsGrowWithEachChunk_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("withoutNumber");
        QTest::newRow("by number") << "Nr" << 0;
        QTest::newRow("empty numbers first") << "Nr" << 4;
        QTest::newRow("by key") << "ID" << 0;
    }

    void rowsGrowWithEachChunk()
    {
        QFETCH(QString, order);
        QFETCH(int, withoutNumber);
        TestDataDir dir;
        const QList<int> numbers = writeLadders(20);
        for (int i = 0; i < withoutNumber; ++i)
            Engine::instance().backend().exec("INSERT INTO LT_LEIT (KurzBez) VALUES (?)", {QString("ohne %1").arg(i)});
        QList<int> all;                                 // the window's numbers in its order (0: none)
        {
            Table t("LT_LEIT");
            t.setIndexFieldNames(order);
            t.open();
            all = numbersInOrder(t);
        }
        SmallChunks chunks(3);
        qputenv("HW_TEST_LOAD_DELAY_MS", "20");
        struct Unset {
            ~Unset() { qunsetenv("HW_TEST_LOAD_DELAY_MS"); }
        } unset;
        Table loader("LT_LEIT"), window("LT_LEIT");
        loader.setIndexFieldNames(order);
        loader.setReadRestLater(true);
        window.setIndexFieldNames(order);
        window.setShowWhileLoading(true);
        loader.open();
        window.open();
        CursorModel model(&window);
        QCOMPARE(numbersInOrder(window), all.mid(0, 3));
        window.moveBy(2);
        const int stay = window.field("ID").asInteger();
        addLadder(window, 5000, "eigen neu");
        QCOMPARE(window.field("Nr").asInteger(), 5000);
        window.moveBy(-1);                              // back on a row read before
        QCOMPARE(window.field("ID").asInteger(), stay);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

        int steps = 0;
        int shown = window.viewRowCount();
        while (window.rowsPending()) {
            QTRY_VERIFY_WITH_TIMEOUT(window.viewRowCount() != shown || !window.rowsPending(), 5000);
            if (!window.rowsPending())
                break;
            shown = window.viewRowCount();
            ++steps;
            QList<int> expected = all.mid(0, shown - 1);
            expected << 5000;
            QCOMPARE(numbersInOrder(window), expected);
            QCOMPARE(model.rowCount(), shown);
            QCOMPARE(window.field("ID").asInteger(), stay);
            QCOMPARE(window.recordCount(), all.size() + 1);
            // Moving over the rows read does not wait for the rest.
            QVERIFY(window.rowsPending());
        }
        QVERIFY2(steps >= 2, qPrintable(QString("grew %1 times").arg(steps)));
        QVERIFY(inserted.size() >= steps);
        QCOMPARE(resets.size(), 1);                     // once, when every row is there
        QList<int> expected = all;
        expected << 5000;
        QCOMPARE(numbersInOrder(window), expected);
        QCOMPARE(window.recordCount(), all.size() + 1);
        QCOMPARE(window.field("ID").asInteger(), stay);
    }

    // The rest is read in parts of its order side by side, on connections of their own, and
    // joins the rows in order: every ladder once, in the window's order, for each kind of order
    // (a number with empty ones first, the key, a date that repeats, several columns read in key
    // order). When the reading connections fail (none can be opened, or the server ends them
    // during the load) the rest is read on the program's own connection from the last row joined.
    void restReadInParts_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("readersFail");
        for (const bool fail : {false, true}) {
            const char* how = fail ? ", readers fail" : "";
            QTest::newRow(qPrintable(QString("by number%1").arg(how))) << "Nr" << fail;
            QTest::newRow(qPrintable(QString("by key%1").arg(how))) << "ID" << fail;
            QTest::newRow(qPrintable(QString("by due date%1").arg(how))) << "PruefTermin" << fail;
            QTest::newRow(qPrintable(QString("two columns%1").arg(how))) << "PruefTermin;Nr" << fail;
        }
    }

    void restReadInParts()
    {
        QFETCH(QString, order);
        QFETCH(bool, readersFail);
        TestDataDir dir;
        writeLadders(40);
        Backend& db = Engine::instance().backend();
        for (int i = 0; i < 3; ++i)
            db.exec("INSERT INTO LT_LEIT (KurzBez) VALUES (?)", {QString("ohne %1").arg(i)});
        // Due dates that repeat across the chunks' borders, some empty.
        db.exec("UPDATE LT_LEIT SET PruefTermin = ? WHERE ID % 4 = 1", {QDate(2025, 3, 1)});
        db.exec("UPDATE LT_LEIT SET PruefTermin = ? WHERE ID % 4 = 2", {QDate(2025, 1, 15)});
        db.exec("UPDATE LT_LEIT SET PruefTermin = ? WHERE ID % 4 = 3", {QDate(2026, 7, 31)});
        QList<int> all;
        {
            Table t("LT_LEIT");
            t.setIndexFieldNames(order);
            t.open();
            all = numbersInOrder(t);
        }
        const bool onServer = db.description() == "PostgreSQL";
        SmallChunks chunks(3);
        // Slow enough on the server for its reading connections to be ended during the load.
        qputenv("HW_TEST_LOAD_DELAY_MS", readersFail && onServer ? "200" : "5");
        struct Unset {
            ~Unset() { qunsetenv("HW_TEST_LOAD_DELAY_MS"); }
        } unset;
        const QString file = dir.location() + "/tarvino.sqlite";
        Table loader("LT_LEIT"), window("LT_LEIT");
        loader.setIndexFieldNames(order);
        loader.setReadRestLater(true);
        window.setIndexFieldNames(order);
        window.setShowWhileLoading(true);
        loader.open();
        window.open();
        QVERIFY(window.rowsPending());
        struct PutBack {
            QString file;
            ~PutBack()
            {
                if (!file.isEmpty())
                    QFile::rename(file + ".weg", file);
            }
        } putBack;
        if (readersFail && !onServer) {
            // The open file stays readable here; a second connection finds nothing to open.
            QVERIFY(QFile::rename(file, file + ".weg"));
            putBack.file = file;
        } else if (readersFail) {
            const QString readers = "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                    "AND application_name LIKE '%-lesen'";
            const auto count = [&] {
                auto c = db.select(readers);
                return c->next() ? int(c->intValue(0)) : -1;
            };
            QTRY_VERIFY_WITH_TIMEOUT(count() >= 2, 5000);
            QVERIFY(window.rowsPending());
            db.select("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
                      "AND application_name LIKE '%-lesen'");
        }
        QTRY_VERIFY_WITH_TIMEOUT(!window.rowsPending(), 10000);
        QCOMPARE(numbersInOrder(window), all);
        QCOMPARE(numbersInOrder(loader), all);
        QCOMPARE(window.recordCount(), all.size());
    }

    // Read in number order, a ladder renumbered after it was read comes again under its new
    // number: once the rest is there it is held once, with the new number. The check for such
    // doubles is left out only when no other workstation wrote the table during the load; a save
    // through the window moves the table's counter too and must not hide one from elsewhere.
    void renumberedDuringTheLoad_data()
    {
        QTest::addColumn<bool>("elsewhere");        // the first ladder, by another workstation
        QTest::addColumn<bool>("here");             // the second one, through the window
        QTest::newRow("elsewhere") << true << false;
        QTest::newRow("here") << false << true;
        QTest::newRow("elsewhere, then here") << true << true;
    }

    void renumberedDuringTheLoad()
    {
        QFETCH(bool, elsewhere);
        QFETCH(bool, here);
        TestDataDir dir;
        const QList<int> numbers = writeLadders(20);
        SmallChunks chunks(3);
        LoadingCursors c;
        QList<int> expected = numbers;
        if (elsewhere) {
            dir.addAlias("ZWEITER");
            Table other("LT_LEIT");
            other.setAlias("ZWEITER");
            other.setIndexFieldNames("Nr");
            other.open();
            QVERIFY(other.findKey({numbers.at(0)}));
            other.edit();
            other.setValue("Nr", 9999);
            other.post();
            expected.removeOne(numbers.at(0));
            expected << 9999;
        }
        if (here) {
            QVERIFY(c.window.rowsPending());
            c.window.first();
            c.window.moveBy(1);
            QCOMPARE(c.window.field("Nr").asInteger(), numbers.at(1));
            c.window.edit();
            c.window.setValue("Nr", 8888);
            c.window.post();
            QVERIFY(c.window.rowsPending());
            expected.removeOne(numbers.at(1));
            expected << 8888;
        }
        std::sort(expected.begin(), expected.end());
        QTRY_VERIFY_WITH_TIMEOUT(!c.window.rowsPending(), 10000);
        QCOMPARE(numbersInOrder(c.window), expected);
        QCOMPARE(numbersInOrder(c.numbers), expected);
        QCOMPARE(numbersInOrder(c.byId).size(), 20);
        QCOMPARE(c.window.refreshIfChanged(), elsewhere);
        QCOMPARE(numbersInOrder(c.window), expected);
        QCOMPARE(c.window.recordCount(), 20);
    }

    // Bookmarks stay on their row across re-reads of the shared rows.
    void bookmarkSurvivesReread()
    {
        TestDataDir dir;
        Table t("LT_LEIT");
        t.setIndexFieldNames("Nr");
        t.open();
        for (int nr = 1; nr <= 5; ++nr)
            addLadder(t, nr, QString("L%1").arg(nr));
        QVERIFY(t.findKey({4}));
        const DataSet::Bookmark mark = t.bookmark();
        dir.addAlias("ZWEITER");
        Table elsewhere("LT_LEIT");
        elsewhere.setAlias("ZWEITER");
        elsewhere.setIndexFieldNames("Nr");
        elsewhere.open();
        elsewhere.findKey({2});
        elsewhere.remove();
        addLadder(elsewhere, 0, "davor");
        t.refresh();
        t.first();
        QVERIFY(t.gotoBookmark(mark));
        QCOMPARE(t.field("Nr").asInteger(), 4);
        QCOMPARE(numbersInOrder(t), (QList<int>{0, 1, 3, 4, 5}));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestSharedRows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharedrows.moc"
