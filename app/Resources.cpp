/*
 * Registers both resource collections from global scope, because Q_INIT_RESOURCE cannot be used
 * inside a namespace.
 */
#include "app/Resources.h"

#include <QtGlobal>

void InitResources()
{
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(translations);
}
