#include "store/Settings.h"

#include <QSqlRecord>
#include <QVariant>

#include <algorithm>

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
    if (current == this) current = nullptr;
}

Settings& Settings::get()
{
    Q_ASSERT(current);
    return *current;
}

int Settings::parseInt(const QByteArray& value)
{
    bool ok = false;
    const int v = value.toInt(&ok, 10);
    return ok ? v : 0;
}

void Settings::load()
{
    QSqlQuery rows;
    if (!rows.exec(QStringLiteral("SELECT * FROM configs"))) return;
    const int keyColumn = rows.record().indexOf(QStringLiteral("key"));
    const int valColumn = rows.record().indexOf(QStringLiteral("val"));
    while (rows.next()) {
        const QString key = rows.value(keyColumn).toString();
        const QByteArray val = rows.value(valColumn).toByteArray();
        const int number = parseInt(val);
        const QString text = QString::fromUtf8(val);
        // Keys are compared in this order; the first match decides.
        if (key == QLatin1String("plang"))
            plang = text;
        else if (key == QLatin1String("ppause"))
            ppause = number != 0;
        else if (key == QLatin1String("pcont"))
            pcont = number != 0;
        else if (key == QLatin1String("prate"))
            prate = number;
        else if (key == QLatin1String("pratea"))
            pratea = number != 0;
        else if (key == QLatin1String("pgain"))
            pgain = number;
        else if (key == QLatin1String("pcache"))
            pcache = std::max(1, std::min(number, 100));
        else if (key == QLatin1String("precs"))
            precs = val;
        else if (key == QLatin1String("dlfrom"))
            dlfrom = number;
        else if (key == QLatin1String("dltill"))
            dltill = number;
        else if (key == QLatin1String("vlow"))
            vlow = number != 0;
        else if (key == QLatin1String("vhwd"))
            vhwd = number != 0;
        else if (key == QLatin1String("vgpu"))
            vgpu = number != 0;
        else if (key == QLatin1String("vapi"))
            vapi = text;
        else if (key == QLatin1String("vquality"))
            vquality = std::max(1, std::min(number, 3));
        else if (key == QLatin1String("adevice"))
            adevice = text;
        else if (key == QLatin1String("arate"))
            arate = number;
        else if (key == QLatin1String("asample"))
            asample = text;
        else if (key == QLatin1String("amono"))
            amono = number;
        else if (key == QLatin1String("aamp"))
            aamp = number;
    }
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
    plang = name;
    Save(QStringLiteral("plang"), name.toUtf8());
}
