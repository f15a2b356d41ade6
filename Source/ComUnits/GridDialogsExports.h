#pragma once

// The C signatures of the shared forms library's exports that the common library
// binds by name. The library defines each as extern "C" with exactly this shape.
// Texts are the callers' QStrings passed by reference (the library never keeps them);
// "zero-terminated" texts are UTF-16 strings owned by the caller; date-times are day
// counts; objects are the caller's; out-arguments are pointers the library fills.

#include <QtCore/QString>

class QObject;
class QWidget;
class IDBGrid;
class IGifProgress;
class IProgress_001;

namespace db {
class DataSet;
class Session;
}

// The record picker's mode: 0 mark all records, 1 remove every mark, 3 invert the marks.
using TRSelect = int;

// Called for a record: the shape of a notify event.
using TRecordProc = void (*)(QObject *sender, void *context);

extern "C" {
using GetIProgressExProc = bool (*)(IProgress_001 **AProgress, const QString &ACaption, const QString &AText,
                                    int AMax, int AStep);
using ShowGIFExProc = QWidget *(*)(const QString &AText, int ATop, bool AProcessMessages);
using ShowGIFProc = QWidget *(*)(const QString &AText);
using SetApplicationHandleProc = void (*)(quintptr AHandle);
using ShowDataSetProc = void (*)(db::DataSet *ADataSet, const QString &ACaption);
using ShowDataSetDescProc = void (*)(db::DataSet *ADataSet, const QString &ACaption, const QString &ADesc);
using ShowDataSetRCProc = void (*)(db::DataSet *ADataSet, const QString &ACaption, int AHeight, int AWidth);
using ShowDataSetDescRCProc = void (*)(db::DataSet *ADataSet, const QString &ACaption, const QString &ADesc,
                                       int AHeight, int AWidth);
using ShowProgressExProc = QObject *(*)(const QString &ACaption, const QString &AText, int AMax, bool AUnused);
using ShowProgressProc = QObject *(*)(const QString &AText, int AMax);
using SetProgressProc = bool (*)(QObject *AProgress, const QString &AText, int APosition);
using SortDBGridProc = void (*)(db::DataSet *ADataSet, const QString &ACaption, bool UseIni, int LangID);
using FindByDBGridProc = void (*)(db::DataSet *ADataSet, QWidget *AGrid, const QString &ACaption, bool UseIni,
                                  int LangID);
using FindByDBGridExProc = void (*)(db::DataSet *ADataSet, QWidget *AGrid, const QString &ACaption,
                                    int *AFieldIndex, bool UseIni, int LangID);
using FilterByDBGridProc = void (*)(db::DataSet *ADataSet, const QString &ACaption, bool UseIni, int LangID);
using SortDBGridBProc = void (*)(db::DataSet *ADataSet, const QString &ACaption, db::Session *Session,
                                 const QString &Schema);
using FindByDBGridBProc = void (*)(db::DataSet *ADataSet, QWidget *AGrid, const QString &ACaption,
                                   db::Session *Session, const QString &Schema);
using FindByDBGridExBProc = void (*)(db::DataSet *ADataSet, QWidget *AGrid, const QString &ACaption,
                                     db::Session *Session, const QString &Schema, int *AFieldIndex);
using FilterByDBGridBProc = void (*)(db::DataSet *ADataSet, const QString &ACaption, db::Session *Session,
                                     const QString &Schema);
using FilterByDBGridCProc = void (*)(int *AShowOnOpen, db::DataSet *ADataSet, const QString &ACaption,
                                     db::Session *Session, const QString &Schema);
using GridReportProc = void (*)(db::DataSet *AParent, db::DataSet *AChild, const QString &AParentTitle,
                                const QString &AChildTitle, const QString &AUnused);
using GridReportIniProc = void (*)(db::DataSet *AParent, db::DataSet *AChild, const QString &AParentTitle,
                                   const QString &AChildTitle, const QString &AUnused, bool UseIni, int LangID);
using RSelectProc = void (*)(db::DataSet *ADataSet, TRSelect AAction, const QString &AFieldName);
using RSelectExProc = void (*)(db::DataSet *ADataSet, TRSelect AAction, const QString &AFieldName, bool AShowWait);
using RunSelectDSProc = void (*)(db::DataSet *ADataSet, TRSelect AAction, const QString &AFieldName,
                                 bool AShowWait);
using RunSelectGridProc = void (*)(IDBGrid *AGrid, TRSelect AAction, const QString &AFieldName, bool AShowWait);
using RunMySelectProc = void (*)(db::DataSet *ADataSet, TRSelect AAction, TRecordProc AMarkProc,
                                 void *AMarkContext, TRecordProc AMoveProc, void *AMoveContext,
                                 const QString &AFieldName, bool AShowWait);
using GetIGifProgressProc = bool (*)(IGifProgress **AProgress, const QString &AText);
using PeriodCheckProc = bool (*)(double *ABegin, double *AEnd, void *context);
using GetPeriodProc = bool (*)(double *ABegin, double *AEnd, db::Session *Session, const QString &Schema,
                               const char16_t *ACaption);
using GetPeriodExProc = bool (*)(double *ABegin, double *AEnd, db::Session *Session, const QString &Schema,
                                 PeriodCheckProc ACheck, void *ACheckContext, double AMin, double AMax,
                                 bool AShowNotLimited, const char16_t *ACaption);
using SelectDirProc = bool (*)(QString *ADir, db::Session *Session, const QString &Schema,
                               const char16_t *ATopText, const char16_t *ABrowseCaption);
using ShowMsgProc = void (*)(const char16_t *AText, quintptr AIcon, const char16_t *ACaption,
                             const char16_t *ATitle);
using SetDebugOptionsProc = int (*)();
}
