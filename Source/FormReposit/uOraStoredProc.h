#pragma once

// A stored procedure placed on a form or data module, found through the form's object
// tree like TOraQuery. Its name carries a schema prefix ("SCHEMA.PACKAGE.ROUTINE").

#include "storedproc.h"

#include <QtCore/QObject>

class TOraStoredProc : public QObject, public db::StoredProc
{
    Q_OBJECT
public:
    explicit TOraStoredProc(QObject *owner = nullptr, const QString &name = {});
    ~TOraStoredProc() override;
};
