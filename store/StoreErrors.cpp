/*
 * Passes database errors on as a signal from one shared object, whose first use also registers
 * QSqlError for queued connections.
 */
#include "store/StoreErrors.h"

StoreErrors& StoreErrors::instance()
{
    static StoreErrors errors;
    static const int registered = qRegisterMetaType<QSqlError>();
    Q_UNUSED(registered);
    return errors;
}

bool StoreErrors::Report(const QSqlError& error)
{
    if (error.type() == QSqlError::NoError) return false;
    emit instance().Failed(error);
    return true;
}
