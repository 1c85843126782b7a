#pragma once

#include <QObject>
#include <QSqlError>

// Where the store says that a statement whose failure matters went wrong. The window shows it (the
// database-error dialog); pages and workers only call the store, so none of them needs the window.
class StoreErrors : public QObject
{
    Q_OBJECT
public:
    static StoreErrors& instance();
    // Emits Failed unless the error says "no error"; returns whether it did.
    static bool Report(const QSqlError& error);

signals:
    void Failed(const QSqlError& error);

private:
    StoreErrors() = default;
};
Q_DECLARE_METATYPE(QSqlError)
