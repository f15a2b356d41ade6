#pragma once

// The operator's layout file "UserSaves.ini" beside the executable: window positions,
// column orders, visibilities and widths, tool-bar toggles and combo boxes, per
// database user and form class. Every access goes straight to the file, so the forms
// and modules of one process see each other's writes at once. A write that fails
// raises Exception naming the file.

#include <QtCore/QList>
#include <QtCore/QString>

struct TRecColumns
{
    int Position = 0;
    int ColumnId = -1;
};
using TArrColumns = QList<TRecColumns>;

struct TRecColumnsGrd
{
    int Position = 0;
    QString FieldName;
};
using TArrColumnsGrd = QList<TRecColumnsGrd>;

// Full path of the layout file.
QString UserSavesFileName();

// Component keys live in section S + "." + Name.
bool ReadColumnVisible(const QString &s, const QString &name, const QString &key);
void WriteColumnVisible(const QString &s, const QString &name, const QString &key, bool value);
int ReadColumnWidth(const QString &s, const QString &name, const QString &key);
void WriteColumnWidth(const QString &s, const QString &name, const QString &key, int value);
// The ORDER_ keys in ascending key order; a position that is no integer raises EConvertError.
void ReadColumnsOrder(const QString &s, const QString &name, TArrColumns &arr);
void WriteColumnOrder(const QString &s, const QString &name, const QString &key, int columnId);
void ReadFieldsOrder(const QString &s, const QString &name, TArrColumnsGrd &arr);
void WriteFieldOrder(const QString &s, const QString &name, const QString &key, const QString &fieldName);
bool ReadToggleCheck(const QString &s, const QString &name);
void WriteToggleCheck(const QString &s, const QString &name, bool value);
int ReadComboIndex(const QString &s, const QString &name);
void WriteComboIndex(const QString &s, const QString &name, int value);
void WriteSplitLen(const QString &s, const QString &name, int value);

// Form keys of section S; readers give Default when the key is absent.
int ReadFormLeft(const QString &s, int defaultValue);
int ReadFormTop(const QString &s, int defaultValue);
int ReadFormWidth(const QString &s, int defaultValue);
int ReadFormHeight(const QString &s, int defaultValue);
int ReadTreeWidth(const QString &s, int defaultValue);
void WriteFormLeft(const QString &s, int value);
void WriteFormTop(const QString &s, int value);
void WriteFormWidth(const QString &s, int value);
void WriteFormHeight(const QString &s, int value);
void WriteTreeWidth(const QString &s, int value);
bool ReadFormAlign(const QString &s);
void WriteFormAlign(const QString &s, bool value);
