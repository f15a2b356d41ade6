#include "uGridDialogsInt.h"

#include "uGridDialogsLib.h"

TFieldActions::TFieldActions(std::initializer_list<TFieldAction> actions)
{
    for (TFieldAction a : actions)
        *this << a;
}

TFieldActions &TFieldActions::operator<<(TFieldAction action)
{
    m_bits |= 1u << action;
    return *this;
}

quint16 FieldActionsToWord(const TFieldActions &Actions)
{
    if (Actions.contains(faNone))
        return 0;
    quint16 word = 0;
    if (Actions.contains(faSqlFiltered))
        word |= 249;
    if (Actions.contains(faSorted))
        word |= 250;
    if (Actions.contains(faSearhed))
        word |= 252;
    return word;
}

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
