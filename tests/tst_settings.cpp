/*
 * Checks that Settings turns the rows of the configs table into typed fields when it is
 * constructed, and that its save methods write them back in the form it reads. The helpers store()
 * and rows() go to the table directly, so loading and saving are each checked against raw bytes
 * rather than against one another. The order matters: init() opens a database, a test puts rows in
 * place, and only then builds a Settings object, since a row written later would not reach its
 * fields. Tests of saving build a second object to show that the value went through the table.
 */
#include "store/Settings.h"
#include "support/TestData.h"

#include <QSqlQuery>
#include <QTest>

namespace {
// Runs on the default connection, which init() has to open first. A failing QVERIFY returns from
// this helper only: the test is marked as failed, but its caller goes on to the next line.
void store(const QString& key, const QByteArray& value)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("REPLACE INTO configs (key, val) VALUES (?, ?)"));
    q.addBindValue(key);
    q.addBindValue(value);
    QVERIFY(q.exec());
}

// Returns a list rather than one value so that a comparison with a single entry also fails on a
// duplicate row. An empty list means the key has no row.
QList<QByteArray> rows(const QString& key)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT val FROM configs WHERE key = ?"));
    q.addBindValue(key);
    q.exec();
    QList<QByteArray> values;
    while (q.next())
        values << q.value(0).toByteArray();
    return values;
}
} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void emptyTableGivesDefaults();
    void storedValuesLoad_data();
    void storedValuesLoad();
    void unknownKeysStayAndAreIgnored();
    void savingTwiceKeepsOneRowWithTheLaterValue();
    void valuesAreStoredAsTextBytes();
    void languageIsStoredAsUtf8();
    void everyKeyStoresWhatItLoads();

private:
    // Created by init() and deleted by cleanup() around each test function and each data row, so
    // no stored value carries over to the next one.
    TestData* data = nullptr;
};

void TestSettings::init()
{
    data = new TestData;
    QVERIFY(data->openDatabase());
}

void TestSettings::cleanup()
{
    delete data;
    data = nullptr;
}

void TestSettings::emptyTableGivesDefaults()
{
    // No setting has been stored yet, so these values come from Settings itself. Of the booleans
    // only pcont starts as true, and dlfrom starts at -1, the value for a window that is off.
    Settings s;
    QCOMPARE(s.vgpu, false);
    QCOMPARE(s.vhwd, false);
    QCOMPARE(s.vlow, false);
    QCOMPARE(s.ppause, false);
    QCOMPARE(s.pcont, true);
    QCOMPARE(s.pratea, false);
    QCOMPARE(s.ltr, false);
    QCOMPARE(s.prate, 5);
    QCOMPARE(s.pgain, 50);
    QCOMPARE(s.vquality, 1);
    QCOMPARE(s.pcache, 2);
    QCOMPARE(s.dlfrom, -1);
    QCOMPARE(s.dltill, 0);
    QCOMPARE(s.dlcap, 0);
    QCOMPARE(s.arate, 0);
    QCOMPARE(s.amono, 0);
    QCOMPARE(s.aamp, 0);
    QCOMPARE(s.vapi, QStringLiteral("Auto"));
    QCOMPARE(s.adevice, QStringLiteral("Default Output Device"));
    QCOMPARE(s.asample, QStringLiteral("Auto"));
    QVERIFY(s.plang.isEmpty());
    QVERIFY(s.precs.isEmpty());
    // get() hands out the object just built on the stack, so code that reaches the settings
    // through get() sees this test's values.
    QCOMPARE(&Settings::get(), &s);
}

void TestSettings::storedValuesLoad_data()
{
    // The stored column holds raw table bytes. The expected column is a QVariant because the
    // fields differ in type: int, bool, QString and QByteArray.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QVariant>("expected");

    // pcache is held within 1 to 100: 0 and -4 are raised to 1, 250 is lowered to 100, and 99
    // passes unchanged.
    QTest::newRow("pcache 0 clamps to 1") << "pcache" << QByteArray("0") << QVariant(1);
    QTest::newRow("pcache 250 clamps to 100") << "pcache" << QByteArray("250") << QVariant(100);
    QTest::newRow("pcache 99") << "pcache" << QByteArray("99") << QVariant(99);
    QTest::newRow("pcache negative") << "pcache" << QByteArray("-4") << QVariant(1);
    QTest::newRow("vquality 7 clamps to 3") << "vquality" << QByteArray("7") << QVariant(3);
    // Text that is no number reads as 0 first, and the lower bound of 1 then applies, so the
    // result is 1 and not an error.
    QTest::newRow("vquality abc reads 0, clamps to 1") << "vquality" << QByteArray("abc") << QVariant(1);
    QTest::newRow("vquality 2") << "vquality" << QByteArray("2") << QVariant(2);
    QTest::newRow("dlfrom -1 keeps the window off") << "dlfrom" << QByteArray("-1") << QVariant(-1);
    QTest::newRow("dltill 24") << "dltill" << QByteArray("24") << QVariant(24);
    QTest::newRow("dlcap 5 gigabytes") << "dlcap" << QByteArray("5") << QVariant(5);
    // Any positive limit is kept as stored, even one such as 3 that the settings page does not
    // normally list. Negative numbers and text both end as 0, which is off.
    QTest::newRow("dlcap not offered stays") << "dlcap" << QByteArray("3") << QVariant(3);
    QTest::newRow("dlcap negative reads off") << "dlcap" << QByteArray("-2") << QVariant(0);
    QTest::newRow("dlcap garbage reads off") << "dlcap" << QByteArray("lots") << QVariant(0);
    QTest::newRow("prate is not clamped") << "prate" << QByteArray("40") << QVariant(40);
    QTest::newRow("pgain is not clamped") << "pgain" << QByteArray("250") << QVariant(250);
    QTest::newRow("pgain garbage reads 0") << "pgain" << QByteArray("loud") << QVariant(0);
    QTest::newRow("pcont 0") << "pcont" << QByteArray("0") << QVariant(false);
    // Booleans are read as numbers. The word "true" is not a number, so it gives 0 and therefore
    // false, although pcont defaults to true; 7 gives true.
    QTest::newRow("pcont text reads false") << "pcont" << QByteArray("true") << QVariant(false);
    QTest::newRow("ppause any non-zero") << "ppause" << QByteArray("7") << QVariant(true);
    QTest::newRow("vgpu 1") << "vgpu" << QByteArray("1") << QVariant(true);
    QTest::newRow("vlow 1") << "vlow" << QByteArray("1") << QVariant(true);
    QTest::newRow("vhwd 1") << "vhwd" << QByteArray("1") << QVariant(true);
    QTest::newRow("pratea 1") << "pratea" << QByteArray("1") << QVariant(true);
    QTest::newRow("arate 44100") << "arate" << QByteArray("44100") << QVariant(44100);
    QTest::newRow("amono 1") << "amono" << QByteArray("1") << QVariant(1);
    QTest::newRow("aamp 1") << "aamp" << QByteArray("1") << QVariant(1);
    QTest::newRow("plang Persian text")
        << "plang" << QStringLiteral("فارسی").toUtf8() << QVariant(QStringLiteral("فارسی"));
    QTest::newRow("adevice") << "adevice" << QByteArray("ci_out") << QVariant(QStringLiteral("ci_out"));
    QTest::newRow("asample") << "asample" << QByteArray("Float") << QVariant(QStringLiteral("Float"));
    QTest::newRow("vapi") << "vapi" << QByteArray("OpenGL") << QVariant(QStringLiteral("OpenGL"));
    // The length is passed because the bytes contain a zero: without it the array would end at
    // that zero and hold one byte instead of three.
    QTest::newRow("precs raw bytes") << "precs" << QByteArray("\x01\x00\xff", 3)
                                     << QVariant(QByteArray("\x01\x00\xff", 3));
}

void TestSettings::storedValuesLoad()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, stored);
    QFETCH(QVariant, expected);
    // The row has to exist before the next line, because Settings reads the table while it is
    // constructed.
    store(key, stored);
    Settings s;
    // Gathers the fields under their table keys so that one test body serves every data row. A key
    // used in the data function must also be listed here.
    const QMap<QString, QVariant> fields{
        {"pcache", s.pcache}, {"vquality", s.vquality}, {"dlfrom", s.dlfrom},   {"dltill", s.dltill},
        {"dlcap", s.dlcap},   {"prate", s.prate},       {"pgain", s.pgain},     {"pcont", s.pcont},
        {"ppause", s.ppause}, {"vgpu", s.vgpu},         {"vlow", s.vlow},       {"vhwd", s.vhwd},
        {"pratea", s.pratea}, {"arate", s.arate},       {"amono", s.amono},     {"aamp", s.aamp},
        {"plang", s.plang},   {"adevice", s.adevice},   {"asample", s.asample}, {"vapi", s.vapi},
        {"precs", s.precs},
    };
    // value() gives an invalid QVariant for a missing key; this check names the real cause before
    // the comparison fails.
    QVERIFY(fields.contains(key));
    QCOMPARE(fields.value(key), expected);
}

void TestSettings::unknownKeysStayAndAreIgnored()
{
    store(QStringLiteral("colour"), "blue");
    store(QStringLiteral("pgain"), "70");
    Settings s;
    QCOMPARE(s.pgain, 70);
    QCOMPARE(rows(QStringLiteral("colour")), QList<QByteArray>{"blue"});
    // The test does not write ver itself; the row is there with the value 1 and loading leaves it
    // alone.
    QCOMPARE(rows(QStringLiteral("ver")), QList<QByteArray>{"1"});
}

void TestSettings::savingTwiceKeepsOneRowWithTheLaterValue()
{
    Settings s;
    s.SaveInt(QStringLiteral("pgain"), 30);
    s.SaveInt(QStringLiteral("pgain"), 80);
    // The second save replaces the first, so one row with 80 remains, not 30 and 80 side by side.
    QCOMPARE(rows(QStringLiteral("pgain")), QList<QByteArray>{"80"});
    Settings again;
    QCOMPARE(again.pgain, 80);
}

void TestSettings::valuesAreStoredAsTextBytes()
{
    Settings s;
    s.SaveInt(QStringLiteral("dlfrom"), -1);
    s.SaveInt(QStringLiteral("vgpu"), 1);
    s.Save(QStringLiteral("adevice"), QByteArray("Speakers"));
    QCOMPARE(rows(QStringLiteral("dlfrom")), QList<QByteArray>{"-1"});
    QCOMPARE(rows(QStringLiteral("vgpu")), QList<QByteArray>{"1"});
    // rows() converts to bytes and so cannot tell text from a blob. SQLite's typeof() reports how
    // the value is really held.
    QSqlQuery q(QStringLiteral("SELECT typeof(val) FROM configs WHERE key = 'adevice'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("blob"));
}

void TestSettings::languageIsStoredAsUtf8()
{
    Settings s;
    s.SaveLanguage(QStringLiteral("Farsi"));
    // SaveLanguage() changes the field as well as the row, so the running program sees the new
    // language without loading again.
    QCOMPARE(s.plang, QStringLiteral("Farsi"));
    QCOMPARE(rows(QStringLiteral("plang")), QList<QByteArray>{"Farsi"});
    Settings again;
    QCOMPARE(again.plang, QStringLiteral("Farsi"));
}

void TestSettings::everyKeyStoresWhatItLoads()
{
    // Values unlike every default, so a key that is stored under another key's name or in another
    // encoding than it is read back in shows up.
    Settings s;
    s.plang = QStringLiteral("فارسی");
    s.ppause = true;
    s.pcont = false;
    s.prate = 17;
    s.pratea = true;
    s.pgain = 33;
    s.pcache = 9;
    s.precs = QByteArray("\x00\x01\xfe", 3);
    s.dlfrom = 22;
    s.dltill = 6;
    s.dlcap = 20;
    s.vlow = true;
    s.vhwd = true;
    s.vgpu = true;
    s.vapi = QStringLiteral("OpenGL");
    s.vquality = 3;
    s.adevice = QStringLiteral("ci_out");
    s.arate = 44100;
    s.asample = QStringLiteral("Int32");
    s.amono = 1;
    s.aamp = 1;
    const QStringList keys = Settings::Keys();
    // The fixed count ties this test to the key list: a key added to Settings fails here until its
    // field is set above and compared below.
    QCOMPARE(keys.size(), 21);
    for (const QString& key : keys)
        QVERIFY2(s.Store(key), qPrintable(key));
    // An unknown key is refused with false and leaves no row behind.
    QVERIFY(!s.Store(QStringLiteral("colour")));
    QVERIFY(rows(QStringLiteral("colour")).isEmpty());

    Settings loaded;
    QCOMPARE(loaded.plang, s.plang);
    QCOMPARE(loaded.ppause, s.ppause);
    QCOMPARE(loaded.pcont, s.pcont);
    QCOMPARE(loaded.prate, s.prate);
    QCOMPARE(loaded.pratea, s.pratea);
    QCOMPARE(loaded.pgain, s.pgain);
    QCOMPARE(loaded.pcache, s.pcache);
    QCOMPARE(loaded.precs, s.precs);
    QCOMPARE(loaded.dlfrom, s.dlfrom);
    QCOMPARE(loaded.dltill, s.dltill);
    QCOMPARE(loaded.dlcap, s.dlcap);
    QCOMPARE(loaded.vlow, s.vlow);
    QCOMPARE(loaded.vhwd, s.vhwd);
    QCOMPARE(loaded.vgpu, s.vgpu);
    QCOMPARE(loaded.vapi, s.vapi);
    QCOMPARE(loaded.vquality, s.vquality);
    QCOMPARE(loaded.adevice, s.adevice);
    QCOMPARE(loaded.arate, s.arate);
    QCOMPARE(loaded.asample, s.asample);
    QCOMPARE(loaded.amono, s.amono);
    QCOMPARE(loaded.aamp, s.aamp);
    // Booleans must be written as 1 and 0, since a stored word such as "true" would be read back
    // as false.
    QCOMPARE(rows(QStringLiteral("vgpu")), QList<QByteArray>{"1"});
    QCOMPARE(rows(QStringLiteral("pcont")), QList<QByteArray>{"0"});
    QCOMPARE(rows(QStringLiteral("dlcap")), QList<QByteArray>{"20"});
}

// Runs with a plain QCoreApplication, which is enough because no widget is created here.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
