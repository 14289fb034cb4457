#include "platform/Log.h"
#include "production/ProductionRecord.h"
#include "production/ProductionSettings.h"
#include "support/EventWait.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QDate day1(2026, 12, 9);
const QDate day2(2026, 12, 10);

QDateTime at(const QDate& day, int hour, int minute, int second = 0)
{
    return QDateTime(day, QTime(hour, minute, second));
}

LineRecord line(const QString& uid, const QDateTime& scannedAt, const QString& station = QString())
{
    LineRecord record;
    record.uid = uid;
    record.station = station;
    record.scannedAt = scannedAt;
    record.scanText = "SCAN-" + uid;
    record.program = "PROG-" + uid;
    record.fieldCode = "A1";
    record.position = 3;
    return record;
}

LineOutcome outcome(const QString& uid, const QString& lineUid, const QString& what, const QDateTime& start,
                    const QDateTime& end, qint64 holdMs = 0, const QString& message = QString())
{
    LineOutcome record;
    record.uid = uid;
    record.lineUid = lineUid;
    record.outcome = what;
    record.startedAt = start;
    record.endedAt = end;
    record.holdMs = holdMs;
    record.message = message;
    return record;
}

// Counts what the record tells, as the status line would show it.
struct Told {
    explicit Told(ProductionRecord& record)
    {
        QObject::connect(&record, &ProductionRecord::Trouble, &context, [this](const QString& text) { troubles << text; });
        QObject::connect(&record, &ProductionRecord::Recovered, &context, [this](const QString& text) { recoveries << text; });
    }
    QObject context;
    QStringList troubles;
    QStringList recoveries;
};

int logged(const TestEnvironment& env, const QString& words)
{
    int count = 0;
    for (const QString& line : env.LogLines())
        count += line.contains(words) ? 1 : 0;
    return count;
}

QStringList outcomes(const ReportResult& result)
{
    QStringList list;
    for (const ReportRow& row : result.rows)
        list << row.scanText + ":" + row.outcome;
    return list;
}

} // namespace

TEST(ProductionSettingsTest, EveryTextIsCheckedWhereItEnters)
{
    TestEnvironment env;
    struct Case {
        const char* database;
        QString host;
        int port;
        const char* problem; // a word of the problem; empty: none
    };
    const Case cases[] = {
        {"", "", 5432, ""},
        {"postgresql://shop@db.local/production", "db.local", 5432, ""},
        {"postgres://shop@10.0.0.5:6543/production", "10.0.0.5", 6543, ""},
        {"postgresql://shop:secret@db.local/production", "", 5432, "password"},
        {"postgresql://shop:@db.local/production", "", 5432, "password"},
        {"mysql://shop@db.local/production", "", 5432, "postgresql://"},
        {"postgresql://db.local/production", "", 5432, "postgresql://"},
        {"postgresql://shop@db.local/", "", 5432, "postgresql://"},
        {"postgresql://shop@db.local:99999/production", "", 5432, "postgresql://"},
        {"postgresql://shop@db.local:0/production", "", 5432, "port"},
        {"postgresql://shop@db.local/prod\x01", "", 5432, "control"},
        {"postgresql://shop@db.local/prod%01", "", 5432, "control"},
        {"just words", "", 5432, "postgresql://"},
    };
    for (const Case& c : cases) {
        const ProductionSettings settings(QString::fromLatin1(c.database), "ST1", QString());
        EXPECT_EQ(settings.Host(), c.host) << c.database;
        EXPECT_EQ(settings.Port(), c.port) << c.database;
        EXPECT_EQ(settings.Problem().isEmpty(), *c.problem == 0) << c.database << ": " << settings.Problem().toStdString();
        EXPECT_TRUE(settings.Problem().contains(QLatin1String(c.problem))) << c.database;
        EXPECT_FALSE(settings.Problem().contains("secret"));
    }
    EXPECT_EQ(ProductionSettings("", "", "").Station(), QSysInfo::machineHostName());
    const ProductionSettings control("", "ST\x1b" "1", "");
    EXPECT_EQ(control.Station(), QSysInfo::machineHostName());
    EXPECT_TRUE(control.Problem().contains("control characters"));

    // The password: the first line of a file that only its owner can read; anything else is
    // refused at once, without hanging on a pipe or reading a device without end.
    const QString url = "postgresql://shop@db.local/production";
    const QString good = env.Write(env.Root() + "/good", "s3cret\r\nsecond line\n");
    ::chmod(QFile::encodeName(good).constData(), 0600);
    EXPECT_EQ(ProductionSettings(url, "", good).Password(), "s3cret");
    EXPECT_TRUE(ProductionSettings(url, "", good).Problem().isEmpty());

    const QString open = env.Write(env.Root() + "/open", "s3cret\n");
    ::chmod(QFile::encodeName(open).constData(), 0640);
    const QString fifo = env.Root() + "/fifo";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = env.Root() + "/zero";
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    const QString huge = env.Write(env.Root() + "/huge", QByteArray(5000, 'x'));
    ::chmod(QFile::encodeName(huge).constData(), 0600);
    QDir().mkpath(env.Root() + "/folder");
    for (const QString& path : {open, fifo, zero, huge, env.Root() + "/folder"}) {
        const ProductionSettings settings(url, "", path);
        EXPECT_TRUE(settings.Password().isEmpty()) << path.toStdString();
        EXPECT_TRUE(settings.Problem().contains(path)) << settings.Problem().toStdString();
        EXPECT_TRUE(settings.UsesServer());
    }
    EXPECT_TRUE(ProductionSettings(url, "", open).Problem().contains("chmod 600 " + open));
    // No file: a server that asks for no password needs none.
    EXPECT_TRUE(ProductionSettings(url, "", env.Root() + "/missing").Problem().isEmpty());
}

TEST(ProductionRecordTest, EveryKindOfRecordComesBackAsReportRowsByDayAndStation)
{
    TestEnvironment env;
    const QString path = env.DataFolder() + "/production.sqlite";
    {
        ProductionRecord record(ProductionSettings("", "ST1", ""), path);
        LineRecord first = line("L1", at(day1, 8, 0));
        first.mirrored = true;
        first.sizeX = "600";
        first.sizeY = "400";
        first.sizeZ = "19.5";
        first.listFile = "C:\\LISTS\\MONDAY.LST";
        first.csvMoved = true;
        record.Add(first);
        record.Add(line("L2", at(day1, 8, 5)));
        record.Add(line("L3", at(day1, 9, 0)));
        record.Add(line("L4", at(day2, 7, 0)));
        record.Add(line("L5", at(day1, 8, 30), "ST2"));
        // Added out of order: the report orders a line's runs by their start.
        record.Add(outcome("O2", "L1", "done", at(day1, 8, 20), at(day1, 8, 31), 30000));
        record.Add(outcome("O1", "L1", "failed", at(day1, 8, 1), at(day1, 8, 2), 0, "E-STOP pressed"));
        record.Add(outcome("O3", "L2", "cleared", QDateTime(), at(day1, 8, 10)));
        RefusalRecord refusal;
        refusal.uid = "R1";
        refusal.at = at(day1, 8, 15);
        refusal.scanText = "GARBAGE";
        refusal.reason = "not a label";
        record.Add(refusal);
        // The same record twice is kept once.
        record.Add(line("L3", at(day1, 9, 0)));
        ASSERT_TRUE(record.WaitWritten(10000));
    }

    // A new record on the same file: everything was kept.
    ProductionRecord record(ProductionSettings("", "ST1", ""), path);
    const ReportResult day = record.AskNow({day1, day1, QString()});
    EXPECT_TRUE(day.problem.isEmpty()) << day.problem.toStdString();
    EXPECT_EQ(day.stations, QStringList({"ST1", "ST2"}));
    EXPECT_EQ(outcomes(day), QStringList({"SCAN-L1:failed", "SCAN-L1:done", "SCAN-L2:cleared", "GARBAGE:refused",
                                          "SCAN-L5:waiting", "SCAN-L3:waiting"}));
    ASSERT_EQ(day.rows.size(), 6);
    const ReportRow& failed = day.rows[0];
    EXPECT_EQ(failed.station, "ST1");
    EXPECT_EQ(failed.scannedAt, at(day1, 8, 0));
    EXPECT_EQ(failed.program, "PROG-L1");
    EXPECT_EQ(failed.fieldCode, "A1");
    EXPECT_EQ(failed.position, 3);
    EXPECT_TRUE(failed.mirrored);
    EXPECT_EQ(failed.sizeX + " " + failed.sizeY + " " + failed.sizeZ, "600 400 19.5");
    EXPECT_EQ(failed.listFile, "C:\\LISTS\\MONDAY.LST");
    EXPECT_TRUE(failed.csvMoved);
    EXPECT_EQ(failed.message, "E-STOP pressed");
    EXPECT_EQ(failed.durationMs, 60000);
    const ReportRow& done = day.rows[1];
    EXPECT_EQ(done.startedAt, at(day1, 8, 20));
    EXPECT_EQ(done.endedAt, at(day1, 8, 31));
    EXPECT_EQ(done.durationMs, 11 * 60000);
    EXPECT_EQ(done.holdMs, 30000);
    const ReportRow& cleared = day.rows[2];
    EXPECT_FALSE(cleared.startedAt.isValid());
    EXPECT_EQ(cleared.endedAt, at(day1, 8, 10));
    EXPECT_EQ(cleared.durationMs, -1);
    EXPECT_FALSE(cleared.mirrored);
    EXPECT_FALSE(cleared.csvMoved);
    EXPECT_EQ(day.rows[3].message, "not a label");
    EXPECT_EQ(day.rows[3].station, "ST1");
    EXPECT_EQ(day.rows[5].durationMs, -1);

    EXPECT_EQ(outcomes(record.AskNow({day1, day2, "ST2"})), QStringList({"SCAN-L5:waiting"}));
    EXPECT_EQ(record.AskNow({day1, day2, "ST1"}).rows.size(), 6);
    EXPECT_EQ(outcomes(record.AskNow({day2, day2, QString()})), QStringList({"SCAN-L4:waiting"}));

    // Asked without waiting: the answer comes on this thread, with what was added before.
    record.Add(line("L6", at(day2, 9, 0)));
    ReportResult answer;
    bool answered = false;
    record.Ask({day2, day2, QString()}, [&](const ReportResult& result) {
        answer = result;
        answered = true;
    });
    ASSERT_TRUE(EventWait::Until([&] { return answered; }, 10000));
    EXPECT_EQ(outcomes(answer), QStringList({"SCAN-L4:waiting", "SCAN-L6:waiting"}));
}

TEST(ProductionRecordTest, ALineCarriedOverARestartKeepsItsEarlierRecord)
{
    TestEnvironment env;
    const QString path = env.DataFolder() + "/production.sqlite";
    {
        // The earlier run: two equal lines and another, all still waiting when it ended.
        ProductionRecord record(ProductionSettings("", "ST1", ""), path);
        for (const char* uid : {"E1", "E2", "E3"}) {
            LineRecord earlier = line(uid, at(day1, 8, 0));
            earlier.program = QString::fromLatin1(uid) == "E3" ? "OTHER" : "P1";
            record.Add(earlier);
        }
        ASSERT_TRUE(record.WaitWritten(10000));
    }
    // This run sees them on the saved list: the two equal ones run, the other is cleared.
    ProductionRecord record(ProductionSettings("", "ST1", ""), path);
    for (const char* uid : {"N1", "N2", "N3"}) {
        LineRecord carried = line(uid, at(day2, 7, 0));
        carried.program = QString::fromLatin1(uid) == "N3" ? "OTHER" : "P1";
        carried.scanText.clear();
        carried.carriedOver = true;
        record.Add(carried);
    }
    record.Add(outcome("O1", "N1", "done", at(day2, 7, 1), at(day2, 7, 2)));
    record.Add(outcome("O2", "N2", "failed", at(day2, 7, 3), at(day2, 7, 4)));
    record.Add(outcome("O3", "N3", "cleared", QDateTime(), at(day2, 7, 5)));
    ASSERT_TRUE(record.WaitWritten(10000));

    // No second line: each outcome is on an earlier line, the scan it came from kept.
    EXPECT_TRUE(record.AskNow({day2, day2, QString()}).rows.isEmpty());
    const QStringList found = outcomes(record.AskNow({day1, day1, QString()}));
    ASSERT_EQ(found.size(), 3) << found.join(' ').toStdString();
    EXPECT_TRUE(found.contains("SCAN-E3:cleared"));
    // The two equal lines are two records, one run each.
    ASSERT_EQ(found.filter(":done").size(), 1);
    ASSERT_EQ(found.filter(":failed").size(), 1);
    EXPECT_NE(found.filter(":done")[0].section(':', 0, 0), found.filter(":failed")[0].section(':', 0, 0));
}

TEST(ProductionRecordTest, AFullDiskIsToldOnceAndTheRecordsAreWrittenWhenThereIsRoom)
{
    TestEnvironment env;
    const QString path = env.DataFolder() + "/production.sqlite";
    ProductionRecord record(ProductionSettings("", "ST1", ""), path);
    record.SetRetryInterval(50);
    Told told(record);
    record.Add(line("first", at(day1, 7, 0)));
    ASSERT_TRUE(record.WaitWritten(10000));
    {
        // Writes past 64 KiB fail, as on a full disk; the log stays below it.
        FileSizeLimit full(64 * 1024);
        for (int i = 0; i < 400; ++i) {
            LineRecord big = line(QString::number(i), at(day1, 8, 0, i % 60));
            big.scanText = QString(1000, QLatin1Char('x'));
            record.Add(big);
        }
        EXPECT_FALSE(record.WaitWritten(1000));
        // Tried again every 50 ms meanwhile, and told once.
        EventWait::Until([] { return false; }, 300);
        EXPECT_EQ(told.troubles.size(), 1) << told.troubles.join("\n").toStdString();
        EXPECT_TRUE(told.recoveries.isEmpty());
    }
    ASSERT_TRUE(record.WaitWritten(10000));
    EXPECT_TRUE(EventWait::Until([&] { return told.recoveries.size() == 1; }));
    ASSERT_EQ(told.troubles.size(), 1);
    EXPECT_TRUE(told.troubles[0].contains("cannot write " + path)) << told.troubles[0].toStdString();
    EXPECT_TRUE(told.troubles[0].contains("at most 100000"));
    EXPECT_EQ(logged(env, "cannot write " + path), 1);
    EXPECT_EQ(logged(env, path + " is written again"), 1);
    EXPECT_EQ(record.AskNow({day1, day1, QString()}).rows.size(), 401);
}

TEST(ProductionRecordTest, WhatIsNoDatabaseAtThePathIsMovedAsideWithoutHanging)
{
    TestEnvironment env;
    const auto makeDamaged = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(QByteArray(8192, 'Z')) == 8192;
    };
    const auto makeTruncated = [&env](const QString& path) {
        // A real database cut short: its pages are gone.
        {
            ProductionRecord record(ProductionSettings("", "ST1", ""), path);
            for (int i = 0; i < 200; ++i)
                record.Add(line(QString::number(i), at(day1, 8, 0)));
            if (!record.WaitWritten(10000))
                return false;
        }
        QFile::remove(path + "-wal");
        QFile::remove(path + "-shm");
        return ::truncate(QFile::encodeName(path).constData(), 5000) == 0;
    };
    const auto makeFifo = [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; };
    const auto makeZero = [](const QString& path) { return QFile::link("/dev/zero", path); };
    const auto makeFolder = [](const QString& path) { return QDir().mkpath(path); };
    const std::pair<const char*, std::function<bool(const QString&)>> cases[] = {
        {"damaged", makeDamaged}, {"truncated", makeTruncated}, {"fifo", makeFifo}, {"zero", makeZero}, {"folder", makeFolder},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        const QString folder = env.DataFolder() + "/" + name;
        QDir().mkpath(folder);
        const QString path = folder + "/production.sqlite";
        ASSERT_TRUE(make(path));
        ProductionRecord record(ProductionSettings("", "ST1", ""), path);
        Told told(record);
        record.Add(line("after", at(day1, 9, 0)));
        ASSERT_TRUE(record.WaitWritten(10000));
        EXPECT_TRUE(EventWait::Until([&] { return told.troubles.size() == 1; }));
        ASSERT_EQ(told.troubles.size(), 1);
        EXPECT_TRUE(told.troubles[0].contains("moved aside as " + folder + "/production-damaged-")) << told.troubles[0].toStdString();
        EXPECT_EQ(QDir(folder).entryList({"production-damaged-*.sqlite"}, QDir::AllEntries | QDir::System).size(), 1);
        EXPECT_EQ(outcomes(record.AskNow({day1, day1, QString()})), QStringList({"SCAN-after:waiting"}));
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
    }
    EXPECT_EQ(logged(env, "moved aside as"), 5);
}

TEST(ProductionRecordTest, ADatabaseOfANewerVersionIsNotWritten)
{
    TestEnvironment env;
    const QString path = env.DataFolder() + "/production.sqlite";
    QDir().mkpath(env.DataFolder());
    const auto count = [&path](const QString& sql) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "newer");
        db.setDatabaseName(path);
        int value = -1;
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                value = query.value(0).toInt();
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("newer");
        return value;
    };
    EXPECT_EQ(count("CREATE TABLE schema_version (version INTEGER NOT NULL)"), -1);
    EXPECT_EQ(count("INSERT INTO schema_version VALUES (99)"), -1);
    {
        ProductionRecord record(ProductionSettings("", "ST1", ""), path);
        Told told(record);
        record.Add(line("L1", at(day1, 8, 0)));
        EXPECT_FALSE(record.WaitWritten(500));
        EXPECT_TRUE(EventWait::Until([&] { return !told.troubles.isEmpty(); }));
        ASSERT_EQ(told.troubles.size(), 1);
        EXPECT_TRUE(told.troubles[0].contains(path + " is of a newer version (99)")) << told.troubles[0].toStdString();
    }
    EXPECT_EQ(count("SELECT MAX(version) FROM schema_version"), 99);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'lines'"), 0);
    EXPECT_EQ(logged(env, "records could not be written to " + path + " and are lost"), 1);
}
