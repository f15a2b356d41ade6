/*
 * Lists active terminals whose type suits an application version, and a build if one is given, and
 * returns the chosen one as a list of field values. SetConfigFilter and SetExcludedFilter differ
 * only in the exclusion condition they hand to SetListSql, which puts it into the shared SELECT
 * and binds the common parameters. One of them should be called before the dialog is shown, as
 * FormShow opens the query as it stands. The ISUSED column drives both the colouring of rows and
 * the refusal in TakeResult.
 */
#include "uSelectTerminal.h"

#include "uOraQuery.h"
#include "uPlusDBGrid.h"
#include "uTranslationModule.h"

#include "dialogs.h"

#include <QtGui/QColor>
#include <QtWidgets/QPushButton>

namespace {

// A terminal that belongs to several active configurations names the first of them.
const QString s_listSql = QStringLiteral(
    "SELECT t.TERMINALID, t.TERMINALTYPEID, t.SERIALNUMBER, t.SERIALNUMBERPINPAD, t.TERMINALDESC, t.ISACTIVE, "
    "t.POSID, t.TRADEMARKNAME, t.TERMINALTYPENAME, t.TERMINALPLATFORMID, t.TERMINALPLATFORMNAME, "
    "p.LEGALENTITYNAME, p.LOCATION, "
    "(SELECT MIN(tg.TERMINALCONFIGID) FROM &shema.TERMINALCONFIG tc, &shema.TERMINALGROUP tg "
    " WHERE tc.TERMINALCONFIGID = tg.TERMINALCONFIGID AND tg.TERMINALID = t.TERMINALID AND tc.LOADMODE > 0) ISUSED "
    "FROM &shema.V_TERMINAL t LEFT JOIN &shema.V_POS p ON p.POSID = t.POSID "
    "WHERE %1 "
    "AND t.ISACTIVE >= 1 "
    "AND t.TERMINALTYPEID IN (SELECT vt.TTID FROM &shema.V_VERSION_TERMINALTYPE vt WHERE vt.APPVERID = :APPVER) "
    "AND (:BUILDID = 0 OR t.TERMINALTYPEID IN (SELECT abt.TERMINALTYPEID FROM &shema.V_APPBUILD_TERMINALTYPE abt "
    " WHERE abt.APPLICATIONVERSIONID = :APPVER AND abt.APPBUILDID = :BUILDID)) "
    "&ORDER &FIELD");

} // namespace

TfmSelectTerminal::TfmSelectTerminal(QWidget *AOwner, const QString &Schema, db::Session *Session)
    : TParamPicker(AOwner, Schema, Session)
{
    setObjectName(QStringLiteral("fmSelectTerminal"));
    SetAplTranslation(true);
    AddColumn(QStringLiteral("TERMINALID"), QStringLiteral("Kiv Term ID"), 70);
    AddColumn(QStringLiteral("TERMINALDESC"), QStringLiteral("Opisanie terminala"), 150);
    AddColumn(QStringLiteral("TERMINALTYPENAME"), QStringLiteral("Model' terminala"), 106);
    AddColumn(QStringLiteral("SERIALNUMBER"), QStringLiteral("Serijnyj nomer"), 100);
    AddColumn(QStringLiteral("SERIALNUMBERPINPAD"), QStringLiteral("Serijnyj nomer PINPAD"), 135);
    AddColumn(QStringLiteral("TRADEMARKNAME"), QStringLiteral("Torgovoe nazvanie"), 120);
    AddColumn(QStringLiteral("LEGALENTITYNAME"), QStringLiteral("Juridicheskoe nazvanie"), 130);
    AddColumn(QStringLiteral("LOCATION"), QStringLiteral("Adres"), 350);
    OkBtn->setText(QStringLiteral("Vybrat'"));
    OkBtn->setEnabled(false);
    // A terminal already in a group is drawn in its own row's colour, whichever is current.
    grdList->OnGetCellParams = [this](QObject *, db::Field *, QFont &, QColor &, QColor &background, bool highlight) {
        // ISUSED is null for a terminal in no active configuration, which converts to 0 and leaves
        // the background alone. Highlighted cells keep the selection colour.
        if (!highlight && grdList->DrawnRowValue(QStringLiteral("ISUSED")).toInt() > 0)
            background = UsedColor();
    };
    // Tied to the query itself, so OK follows the list whenever it opens or closes, including the
    // close in SetListSql.
    qList->setAfterOpen([this](db::DataSet &) { UpdateOk(); });
    qList->setAfterClose([this](db::DataSet &) { UpdateOk(); });
    // Gives the query a complete text and a value for each parameter from the start; the pickers'
    // callers replace it with their own filter.
    SetConfigFilter(-1, 0, 0);
    // Set once here; SetListSql replaces the text later but does not set the macros again.
    qList->setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY"));
    qList->setMacro(QStringLiteral("FIELD"), QStringLiteral("TERMINALID"));
}

TfmSelectTerminal::~TfmSelectTerminal() = default;

QColor TfmSelectTerminal::UsedColor()
{
    return QColor(0, 128, 128);
}

void TfmSelectTerminal::SetListSql(const QString &exclusion, qint32 Version, qint32 BuildID)
{
    AppVer = Version;
    qList->close();
    // The exclusion takes the place of %1 right after WHERE, with AND following it, so it must be
    // a full condition and can never be empty.
    qList->setSql(s_listSql.arg(exclusion));
    qList->setParamValue(QStringLiteral("APPVER"), Version);
    // A build id of 0 makes the first half of the build condition true, so terminals are then
    // limited by version only.
    qList->setParamValue(QStringLiteral("BUILDID"), BuildID);
}

void TfmSelectTerminal::SetConfigFilter(qint32 Config, qint32 Version, qint32 BuildID)
{
    SetListSql(QStringLiteral("t.TERMINALID NOT IN (SELECT tg.TERMINALID FROM &shema.TERMINALGROUP tg "
                              "WHERE tg.TERMINALCONFIGID = :ACONFIG)"),
               Version, BuildID);
    // ACONFIG exists only in this variant's text, so it is bound after SetListSql has put that
    // text in place.
    qList->setParamValue(QStringLiteral("ACONFIG"), Config);
}

void TfmSelectTerminal::SetExcludedFilter(const QList<qint32> &Excluded, qint32 Version, qint32 BuildID)
{
    QStringList names;
    // Excluded ids 12 and 15 give NOT IN (:EXCL0, :EXCL1), and the loop at the end binds EXCL0 =
    // 12 and EXCL1 = 15. Both loops must build the names the same way. An empty list gives 1 = 1,
    // which excludes nothing and keeps the WHERE clause valid.
    for (int i = 0; i < Excluded.size(); ++i)
        names << QStringLiteral(":EXCL%1").arg(i);
    SetListSql(names.isEmpty() ? QStringLiteral("1 = 1")
                               : QStringLiteral("t.TERMINALID NOT IN (%1)").arg(names.join(QStringLiteral(", "))),
               Version, BuildID);
    for (int i = 0; i < Excluded.size(); ++i)
        qList->setParamValue(QStringLiteral("EXCL%1").arg(i), Excluded[i]);
}

void TfmSelectTerminal::FormShow()
{
    TParamPicker::FormShow();
    if (OpenList() && PositionTerminalID != 0)
        qList->locate(QStringLiteral("TERMINALID"), PositionTerminalID);
    // Needed besides the query's own hooks: if the list was open already, OpenList does not open
    // it again and no hook runs.
    UpdateOk();
}

void TfmSelectTerminal::UpdateOk()
{
    OkBtn->setEnabled(HasRecords());
}

bool TfmSelectTerminal::TakeResult()
{
    if (!HasRecords())
        return false;
    // The value is the smallest id among the terminal's configurations with a load mode above 0.
    // For configurations 8 and 5 it is 5, and the message names group 5.
    const int used = qList->value(QStringLiteral("ISUSED")).toInt();
    if (used >= 1) {
        ShowText(TranslatedOrSame(QStringLiteral("Терминал уже добавлен в группу №%1")).arg(used),
                 TranslatedOrSame(QStringLiteral("Выбор терминала")), 2);
        // False keeps the picker open, so another terminal can be chosen.
        return false;
    }
    m_result.clear();
    // The order of the fields is what callers of Result index by; a new field belongs at the end.
    for (const char *field : {"TERMINALID", "TERMINALTYPENAME", "TRADEMARKNAME", "LEGALENTITYNAME", "SERIALNUMBER",
                              "LOCATION", "TERMINALTYPEID"})
        m_result << qList->value(QString::fromLatin1(field));
    return true;
}
