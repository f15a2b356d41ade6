#pragma once

// The find, sort, filter and report dialogs and the record picker of the shared forms
// library, bound by name at the moment of use (the library is loaded once per module
// from the program folder). Also the field tags that tell those dialogs what a field
// allows.

#include "DBGridInterface.h"
#include "GridDialogsExports.h"
#include "uFieldActions.h"

#include <QtCore/QString>


class QWidget;

namespace db {
class DataSet;
class Session;
}

extern "C" {
// The shapes of the three dialogs that take the caller's language and ini switch.
using SortDBGridBIniProc = void (*)(db::DataSet *ADataSet, const QString &ACaption, db::Session *Session,
                                    const QString &Schema, bool UseIni, int LangID);
using FindByDBGridExBIniProc = void (*)(db::DataSet *ADataSet, QWidget *AGrid, const QString &ACaption,
                                        db::Session *Session, const QString &Schema, int *AFieldIndex,
                                        bool UseIni, int LangID);
using FilterByDBGridBIniProc = void (*)(db::DataSet *ADataSet, const QString &ACaption, db::Session *Session,
                                        const QString &Schema, bool UseIni, int LangID);
}

void LoadLib();
void SortDBGridIni(db::DataSet *DataSet, const QString &Hint, db::Session *Session, const QString &Schema,
                   bool UseIni, int LangId);
void FindByDBGridExIni(db::DataSet *DataSet, QWidget *Grid, const QString &Hint, db::Session *Session,
                       const QString &Schema, int &FieldIndex, bool UseIni, int LangId);
void FilterByDBGridIni(db::DataSet *DataSet, const QString &Hint, db::Session *Session, const QString &Schema,
                       bool UseIni, int LangId);
void fGridReportIni(db::DataSet *Parent, db::DataSet *Child, const QString &Title, const QString &Text2,
                    const QString &Caption, bool UseIni, int LangId);
void fRunSelectDS(db::DataSet *DataSet, TRSelect Mode, const QString &FieldName, bool Flag);
void fRunSelectGrid(IDBGrid *Grid, TRSelect Mode, const QString &FieldName, bool Flag);
void fRunMySelect(db::DataSet *DataSet, TRSelect Mode, const TNotifyEvent &MarkProc, const TNotifyEvent &MoveProc,
                  const QString &FieldName, bool Flag);
