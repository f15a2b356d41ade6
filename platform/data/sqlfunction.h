#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>

#include <functional>

namespace db {

// A function called inside SQL text ("SELECT MYFUNC(X) FROM ..."). Call it without a
// schema prefix. On the embedded engine it runs in this process (evaluate); on the server
// engine the installer creates it in every schema from postgresDefinition: a complete
// "CREATE OR REPLACE FUNCTION &schema.NAME(...) ..." text.
struct SqlFunction
{
    QString name;
    int argumentCount = 0;
    bool deterministic = true;
    std::function<QVariant(const QVariantList &)> evaluate;
    QString postgresDefinition;
};

} // namespace db
