#pragma once

// The settings file "ComFormGFG.INI" beside the executable: per schema and module, the
// ORDER BY list the operator last chose for each query and the query's designed list.
// Every access goes straight to the file; a write that fails raises Exception.

#include "uBaseForm.h"

#include <QtCore/QString>

QString ComFormGFGFileName();
// Name in upper case + "/" + module (the file name of the module holding this code when
// empty) + "/" + Suffix.
QString MakeSettingsSection(const QString &name, const QString &suffix, const QString &moduleName = {});
QString GetOrderSection(const QString &schema);
// "SAVE" of section SCHEMA_ORDERBY, true when absent.
bool IsOrderSaveOn(const QString &schema);
void WriteDefaultOrder(const QString &schema, const QString &key, const QString &value);
bool ReadDefaultOrder(const QString &schema, const QString &key, QString &value);
void DeleteDefaultOrder(const QString &schema, const QString &key);
void WriteSavedOrder(const QString &schema, const QString &key, const QString &value);
bool ReadSavedOrder(const QString &schema, const QString &key, QString &value);
void DeleteSavedOrder(const QString &schema, const QString &key);

// The form base's order store over the order section of one schema. While the schema's
// saving is switched off it holds nothing and keeps nothing.
class TComFormGFGStore : public TQueryOrderStore
{
public:
    explicit TComFormGFGStore(const QString &schema);
    bool ValueExists(const QString &key) override;
    QString ReadValue(const QString &key) override;
    void WriteValue(const QString &key, const QString &value) override;
    void DeleteKey(const QString &key) override;

private:
    QString m_schema;
};

// The module's store of a schema; it lives as long as the module, so forms that save
// their orders while being destroyed can still reach it.
TQueryOrderStore *ComFormGFGStore(const QString &schema);
