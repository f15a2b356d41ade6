/*
 * Lists the terminal models linked to one application type and turns the marked ones into pairs of
 * platform and model numbers. SelectTerminalTypes drives it: it creates the form, fills an item
 * list through GetList and converts that list with TerminalTypesOf. The constructor only builds
 * the query and the grid, and InitForm binds the application type and opens the query. GetDBItem,
 * GetFieldNames and TerminalTypesOf share one key order, TPID then TTID, and have to change
 * together. Confirming on the list runs ConfirmCurrent, which marks a row if none is marked and
 * then accepts.
 */
#include "uSelectTerminalTypes.h"

#include "uImportRun.h"

#include "uGridConfirm.h"
#include "uItemID.h"
#include "uOraQuery.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uPlusDBGridMark.h"
#include "uServiceFormTexts.h"

#include "datasource.h"
#include "dialogs.h"
#include "field.h"

#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

namespace {

// About fifty characters of the list's font.
constexpr int s_nameChars = 50;

} // namespace

TfmSelectTerminalTypes::TfmSelectTerminalTypes(QWidget *AOwner, const QString &Schema, db::Session *Session,
                                               int AppType)
    : TSelectBaseFrm(AOwner, true, Schema, Session), m_appType(AppType)
{
    setObjectName(QStringLiteral("fmSelectTerminalTypes"));
    setWindowTitle(QStringLiteral("Vybor modelej terminalov"));
    SetAplTranslation(true);
    qTerminalTypes = new TOraQuery(this, QStringLiteral("qTerminalTypes"));
    // The join keeps only models linked to the application type. TERMINALPLATFORMID is renamed to
    // TPID, the name the columns and the key methods use.
    qTerminalTypes->setSql(QStringLiteral(
        "SELECT t.TERMINALTYPENAME, t.TERMINALPLATFORMID AS TPID, t.TTID "
        "FROM &shema.V_TERMINALTYPE t JOIN &shema.V_APPTYPE_TERMINALTYPE a ON a.TERMINALTYPEID = t.TERMINALTYPEID "
        "WHERE a.APPLICATIONTYPEID = :AppType ORDER BY t.TERMINALPLATFORMID, t.TTID"));
    // The operator's marks live in the list alone.
    qTerminalTypes->addClientField(CheckFieldName, db::FieldType::String, 1);
    m_source = std::make_unique<db::DataSource>(qTerminalTypes);
    grdTerminalTypes = new TPlusDBGrid(this);
    grdTerminalTypes->setObjectName(QStringLiteral("grdTerminalTypes"));
    grdTerminalTypes->setDataSource(m_source.get());
    // Space marks the model in the mark column, as a click on its cell does.
    grdTerminalTypes->Mark()->setShortCut(0);
    const auto column = [this](const QString &field, const QString &caption) {
        TPlusDBColumn *c = grdTerminalTypes->addColumn(field);
        c->setCaption(TranslateEnText(caption));
        return c;
    };
    column(CheckFieldName, QStringLiteral("Vybrat'"));
    column(QStringLiteral("TERMINALTYPENAME"), QStringLiteral("Nazvanie modeli terminala"))
        ->setWidth(grdTerminalTypes->fontMetrics().averageCharWidth() * s_nameChars);
    // The key columns stay hidden from the operator; GetDBItem takes both values from the query,
    // not from the grid.
    column(QStringLiteral("TPID"), QStringLiteral("Platforma"))->setVisible(false);
    column(QStringLiteral("TTID"), QStringLiteral("Tip terminala"))->setVisible(false);
    // The cast is unchecked and relies on the base form using a QVBoxLayout. Positions 0 and 1 put
    // the list and then the toolbar above what the base has already laid out.
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(0, grdTerminalTypes, 1);
    box->insertWidget(1, ToolBar3);
    ConfirmOnGrid(grdTerminalTypes, [this] { guarded([this] { ConfirmCurrent(); }); });
}

// Deleting the grid also removes it from the form's children, so the later child cleanup does not
// delete it again.
TfmSelectTerminalTypes::~TfmSelectTerminalTypes()
{
    // The grid links to the data source, which dies before the form's children.
    delete grdTerminalTypes;
}

// Open before the framework sets up the list, which gives a list with a visible mark
// column its marking by click and Space.
void TfmSelectTerminalTypes::InitForm()
{
    TSelectBaseFrm::InitForm();
    // The parameter is set before open because the WHERE clause filters by it.
    qTerminalTypes->setParamValue(QStringLiteral("AppType"), m_appType);
    qTerminalTypes->open();
    SetCurrentQuery(qTerminalTypes);
    SetServiceGridTexts(grdTerminalTypes);
}

void TfmSelectTerminalTypes::FormShow()
{
    TSelectBaseFrm::FormShow();
    grdTerminalTypes->setFocus();
}

// Describes the query's current record, so the query must stand on the wanted row. A row with TPID
// 2 and TTID 15 gives the keys {2, 15} and the model name as text. The item is not kept here; it
// passes to the caller.
TDBItem *TfmSelectTerminalTypes::GetDBItem()
{
    return new TDBItem(QVariantList{qTerminalTypes->value(QStringLiteral("TPID")), qTerminalTypes->value(QStringLiteral("TTID"))},
                       QString(), qTerminalTypes->value(QStringLiteral("TERMINALTYPENAME")).toString());
}

void TfmSelectTerminalTypes::GetFieldNames(QStringList &Names)
{
    Names = {QStringLiteral("TPID"), QStringLiteral("TTID")};
}

void TfmSelectTerminalTypes::ConfirmCurrent()
{
    // With an empty list there is nothing to choose, so the window stays open.
    if (!HasRecords())
        return;
    // A double click on one model chooses it when nothing is marked yet.
    bool marked = false;
    // The scan moves the current record. Going back to the bookmark matters beyond the display,
    // since the row marked below must be the one the operator stood on.
    const db::Bookmark current = qTerminalTypes->bookmark();
    qTerminalTypes->disableControls();
    // Stops after the first marked row; one is enough to leave the operator's choice as it is.
    for (qTerminalTypes->first(); !qTerminalTypes->isEof() && !marked; qTerminalTypes->next())
        marked = GetCheckFldValue(qTerminalTypes->fieldByName(CheckFieldName));
    qTerminalTypes->gotoBookmark(current);
    qTerminalTypes->enableControls();
    if (!marked)
        SetRCheck(qTerminalTypes);
    accept();
}

// Reads the keys by position. A missing key becomes 0, and duplicates are kept.
TArrTT TerminalTypesOf(const TDBItemList &List)
{
    TArrTT models;
    for (int i = 0; i < List.GetCount(); ++i) {
        const QVariantList keys = List.GetItems(i)->keys().toList();
        models.append({keys.value(0).toInt(), keys.value(1).toInt()});
    }
    return models;
}

bool SelectTerminalTypes(db::Session &session, const QString &schema, int appType, TArrTT &models)
{
    win::Dialogs::instance().messageDlg(ImportTr("Модели терминалов не определены!") + QLatin1Char('\n')
                                            + ImportTr("Выберите из списка."),
                                        win::MessageDlgType::Information, {win::DialogAnswer::Ok});
    std::unique_ptr<TfmSelectTerminalTypes> form(CreateForm<TfmSelectTerminalTypes>(nullptr, schema, &session, appType));
    TDBItemList chosen;
    // Cancelling leaves the caller's models untouched; past this point they are replaced, even by
    // an empty list, which also returns false.
    if (!form->GetList(&chosen))
        return false;
    models = TerminalTypesOf(chosen);
    return !models.isEmpty();
}
