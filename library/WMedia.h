#pragma once

#include "library/WContent.h"

#include <QDir>
#include <QPair>
#include <QString>
#include <QVector>

class SCourse;

// A video or audio lesson. The engine reads its values when it opens the entry.
class WMedia : public WContent
{
    Q_OBJECT
public:
    explicit WMedia(QWidget* parent = nullptr);

    // 0 the normal file, 1 the low-complexity one: the latter when preferred and offered.
    int Variant(bool preferLow) const { return preferLow && sizes[1] != 0 ? 1 : 0; }
    // "<24 lower-case hex digits>[L].orvo"
    QString FileName(int variant) const;

    bool audio = false;
    qint64 sizes[2] = {0, 0};
    int masks[2] = {0, 0};
    QString title;
    QString picture;
    SCourse* page = nullptr;
    QDir folder;
    QVector<QPair<QString, int>> chapters; // title, start in seconds
};
