/*
 * Loads the configs table into typed fields of one object and writes single fields back. The keys
 * table ties each name to a member pointer; load and Store both look names up there. The
 * constructor makes the object current before it loads, and get returns that object. Save and
 * SaveInt write the row alone and leave the field as it is, while SaveLanguage sets the field and
 * then stores it.
 */
#include "store/Settings.h"

#include <QSqlRecord>
#include <QVariant>

#include <algorithm>
#include <climits>
#include <type_traits>
#include <variant>

namespace {
Settings* current = nullptr;
}

Settings::Settings()
{
    current = this;
    load();
}

Settings::~Settings()
{
    // A newer record may have taken over as current; destroying an older one must not clear it.
    if (current == this) current = nullptr;
}

Settings& Settings::get()
{
    Q_ASSERT(current);
    return *current;
}

RunSettings Settings::ForRun() const
{
    // Filled field by field and returned by value, so assigning a setting later does not alter a
    // run's copy. A new preference for playback has to be added here too.
    RunSettings run;
    run.adevice = adevice;
    run.asample = asample;
    run.arate = arate;
    run.amono = amono;
    run.aamp = aamp;
    run.pcache = pcache;
    run.pcont = pcont;
    run.vlow = vlow;
    run.vgpu = vgpu;
    run.vquality = vquality;
    return run;
}

int Settings::parseInt(const QByteArray& value)
{
    bool ok = false;
    // The whole text must be a base 10 number: "010" gives 10, while "0x10" and "12abc" give 0.
    const int v = value.toInt(&ok, 10);
    return ok ? v : 0;
}

namespace {

// Every key of the record: its name in the table, the field it mirrors and, for numbers, the range a
// stored value is clamped to. Loading and saving both go through it, so the two cannot disagree.
struct Key
{
    const char* name;
    std::variant<bool Settings::*, int Settings::*, QString Settings::*, QByteArray Settings::*> field;
    int low = INT_MIN;
    int high = INT_MAX;
};

// The order here is the order Keys returns. A field without an entry is touched by neither load
// nor Store.
const Key keys[] = {
    {"plang", &Settings::plang},
    {"ppause", &Settings::ppause},
    {"pcont", &Settings::pcont},
    {"prate", &Settings::prate},
    {"pratea", &Settings::pratea},
    {"pgain", &Settings::pgain},
    {"pcache", &Settings::pcache, 1, 100},
    {"precs", &Settings::precs},
    {"dlfrom", &Settings::dlfrom},
    {"dltill", &Settings::dltill},
    // A limit below 0 reads as none.
    {"dlcap", &Settings::dlcap, 0},
    {"vlow", &Settings::vlow},
    {"vhwd", &Settings::vhwd},
    {"vgpu", &Settings::vgpu},
    {"vapi", &Settings::vapi},
    {"vquality", &Settings::vquality, 1, 3},
    {"adevice", &Settings::adevice},
    {"arate", &Settings::arate},
    {"asample", &Settings::asample},
    {"amono", &Settings::amono},
    {"aamp", &Settings::aamp},
};

const Key* findKey(const QString& name)
{
    for (const Key& key : keys)
        if (name == QLatin1String(key.name)) return &key;
    return nullptr;
}

} // namespace

QStringList Settings::Keys()
{
    QStringList names;
    for (const Key& key : keys)
        names << QLatin1String(key.name);
    return names;
}

void Settings::load()
{
    QSqlQuery rows;
    // When the table cannot be read, the fields keep the defaults from their declarations.
    if (!rows.exec(QStringLiteral("SELECT * FROM configs"))) return;
    // Columns are found by name, since SELECT * leaves their order to the table.
    const int keyColumn = rows.record().indexOf(QStringLiteral("key"));
    const int valColumn = rows.record().indexOf(QStringLiteral("val"));
    while (rows.next()) {
        const Key* key = findKey(rows.value(keyColumn).toString());
        if (!key) continue;
        const QByteArray val = rows.value(valColumn).toByteArray();
        // The visit supplies the member pointer in its real type, and that type picks the
        // conversion. Numbers are parsed first and clamped second: for pcache, "500" becomes 100,
        // and "abc" parses as 0 and becomes 1.
        std::visit(
            [&](auto field) {
                using Type = std::decay_t<decltype(this->*field)>;
                if constexpr (std::is_same_v<Type, bool>)
                    this->*field = parseInt(val) != 0;
                else if constexpr (std::is_same_v<Type, int>)
                    this->*field = std::max(key->low, std::min(parseInt(val), key->high));
                else if constexpr (std::is_same_v<Type, QString>)
                    this->*field = QString::fromUtf8(val);
                else
                    this->*field = val;
            },
            key->field);
    }
}

bool Settings::Store(const QString& name)
{
    const Key* key = findKey(name);
    if (!key) return false;
    const QByteArray value = std::visit(
        [this](auto field) -> QByteArray {
            using Type = std::decay_t<decltype(this->*field)>;
            // A bool is written as 1 or 0, which load reads back by testing for nonzero. The key's
            // range is not applied here, only on loading.
            if constexpr (std::is_same_v<Type, bool> || std::is_same_v<Type, int>)
                return QByteArray::number(int(this->*field));
            else if constexpr (std::is_same_v<Type, QString>)
                return (this->*field).toUtf8();
            else
                return this->*field;
        },
        key->field);
    Save(name, value);
    return true;
}

void Settings::Save(const QString& key, const QByteArray& value)
{
    query.prepare(QStringLiteral("REPLACE INTO configs (key, val) VALUES (?, ?)"));
    query.addBindValue(key);
    query.addBindValue(value);
    query.exec();
}

void Settings::SaveInt(const QString& key, int value)
{
    Save(key, QByteArray::number(value));
}

void Settings::SaveLanguage(const QString& name)
{
    // The field is set first because Store writes whatever the field holds at that moment.
    plang = name;
    Store(QStringLiteral("plang"));
}
