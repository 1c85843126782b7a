#pragma once

#include "engine/RunSettings.h"

#include <QByteArray>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

// The user's preferences, mirrored from the "configs" table; one record per process.
// Worker threads read single fields without locking: each is one aligned word or byte,
// and a change applies to the next use.
class Settings
{
public:
    Settings();
    ~Settings();

    // The record created last; start-up creates one after the database is open.
    static Settings& get();

    // Every key the record mirrors, in table order.
    static QStringList Keys();
    // Writes the field of a key as it is now, in the key's encoding; false for a key the record does not
    // know.
    bool Store(const QString& key);
    void Save(const QString& key, const QByteArray& value);
    void SaveInt(const QString& key, int value);
    void SaveLanguage(const QString& name);

    // The preferences a playback run reads, as they are now.
    RunSettings ForRun() const;

    // Decimal text, 0 when it does not parse (the loading rule for int and bool keys).
    static int parseInt(const QByteArray& value);

    bool vgpu = false;
    bool vhwd = false;
    bool vlow = false;
    bool ppause = false;
    bool pcont = true;
    bool pratea = false;
    bool ltr = false;
    int prate = 5;
    int pgain = 50;
    int vquality = 1;
    int pcache = 2;
    int dlfrom = -1;
    int dltill = 0;
    // The download list's storage limit in gigabytes (10^9 bytes), 0 off; a number of gigabytes keeps the
    // value in an int as the other numbers are stored.
    int dlcap = 0;
    int arate = 0;
    int amono = 0;
    int aamp = 0;
    QString vapi = QStringLiteral("Auto");
    QString adevice = QStringLiteral("Default Output Device");
    QString asample = QStringLiteral("Auto");
    QString plang;
    QByteArray precs;

private:
    void load();

    QSqlQuery query;
};
