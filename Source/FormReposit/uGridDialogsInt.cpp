#include "uGridDialogsInt.h"

#include "uGridDialogsLib.h"

namespace {

// Carries a notify event through the library's plain callback.
void callNotify(QObject *sender, void *context)
{
    const auto *event = static_cast<const TNotifyEvent *>(context);
    if (event && *event)
        (*event)(sender);
}

} // namespace

void LoadLib()
{
    TGridDialogsLibrary::load();
}

void SortDBGridIni(db::DataSet *DataSet, const QString &Hint, db::Session *Session, const QString &Schema,
                   bool UseIni, int LangId)
{
    TGridDialogsLibrary::procedure<SortDBGridBIniProc>("_SortDBGridBIni")(DataSet, Hint, Session, Schema, UseIni,
                                                                           LangId);
}

void FindByDBGridExIni(db::DataSet *DataSet, QWidget *Grid, const QString &Hint, db::Session *Session,
                       const QString &Schema, int &FieldIndex, bool UseIni, int LangId)
{
    TGridDialogsLibrary::procedure<FindByDBGridExBIniProc>("_FindByDBGridExBIni")(DataSet, Grid, Hint, Session,
                                                                                   Schema, &FieldIndex, UseIni,
                                                                                   LangId);
}

void FilterByDBGridIni(db::DataSet *DataSet, const QString &Hint, db::Session *Session, const QString &Schema,
                       bool UseIni, int LangId)
{
    TGridDialogsLibrary::procedure<FilterByDBGridBIniProc>("_FilterByDBGridBIni")(DataSet, Hint, Session, Schema,
                                                                                   UseIni, LangId);
}

void fGridReportIni(db::DataSet *Parent, db::DataSet *Child, const QString &Title, const QString &Text2,
                    const QString &Caption, bool UseIni, int LangId)
{
    TGridDialogsLibrary::procedure<GridReportIniProc>("GridReportIni")(Parent, Child, Title, Text2, Caption, UseIni,
                                                                        LangId);
}

void fRunSelectDS(db::DataSet *DataSet, TRSelect Mode, const QString &FieldName, bool Flag)
{
    TGridDialogsLibrary::procedure<RunSelectDSProc>("RunSelectDS")(DataSet, Mode, FieldName, Flag);
}

void fRunSelectGrid(IDBGrid *Grid, TRSelect Mode, const QString &FieldName, bool Flag)
{
    TGridDialogsLibrary::procedure<RunSelectGridProc>("RunSelectGrid")(Grid, Mode, FieldName, Flag);
}

void fRunMySelect(db::DataSet *DataSet, TRSelect Mode, const TNotifyEvent &MarkProc, const TNotifyEvent &MoveProc,
                  const QString &FieldName, bool Flag)
{
    auto proc = TGridDialogsLibrary::procedure<RunMySelectProc>("RunMySelect");
    proc(DataSet, Mode, callNotify, const_cast<TNotifyEvent *>(&MarkProc), callNotify,
         const_cast<TNotifyEvent *>(&MoveProc), FieldName, Flag);
}
