/*
 * Shows the terminals of one configuration in a read-only grid, either to pick one or only to look
 * at them. The constructor links query, data source and grid; OpenGroup then binds the
 * configuration, opens the query and returns the number of terminals. OK or a double click stores
 * the current terminal in SelectedTerminal and accepts the dialog. SetViewOnly takes both ways of
 * picking away.
 */
#include "uTerminalGoupView.h"
#include "uConfiguration.h"
#include "uGridColumns.h"

#include "uOraQuery.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uServiceFormTexts.h"
#include "uTranslationModule.h"

#include "datasource.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

namespace {

QString en(const char *text)
{
    return TranslateEnText(QLatin1String(text));
}

// The names of the load modes are bound as parameters, so they appear in the program's
// translation: a LastLoadMode of 2 shows the text of Mode2. The Cache field gives the grid column
// something to attach to, while its picture is chosen from CACHESTATE.
const QStringList s_listSql{
    QStringLiteral("SELECT vtg.*,"),
    QStringLiteral("       CASE vtg.LastLoadMode WHEN 1 THEN :Mode1 WHEN 2 THEN :Mode2 WHEN 3 THEN :Mode3 ELSE '' END"),
    QStringLiteral("       AS StrLastLoadMod,"),
    QStringLiteral("       '' AS Cache"),
    QStringLiteral("FROM   &shema.V_TERMINALGROUP vtg"),
    QStringLiteral("WHERE  vtg.TerminalConfigID = :AConfig"),
    QStringLiteral("&ORDER &FIELD"),
};

} // namespace

TfTerminalGoupView::TfTerminalGoupView(QWidget *AOwner, const QString &Schema, db::Session *Session)
    : TKivDlgBaseForm(AOwner, 0, false, Schema, Session)
{
    setObjectName(QStringLiteral("fTerminalGoupView"));
    qTerminals = new TOraQuery(this, QStringLiteral("qTerminals"));
    qTerminals->setSql(s_listSql);
    qTerminals->setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY "));
    qTerminals->setMacro(QStringLiteral("FIELD"), QStringLiteral("vtg.TerminalId"));
    m_source = std::make_unique<db::DataSource>(qTerminals);
    pdbgrSelectItemVal = new TPlusDBGrid(this);
    // The guard takes the grid over at once, so the grid is deleted together with the form's
    // members.
    m_gridGuard.grid = pdbgrSelectItemVal;
    pdbgrSelectItemVal->setObjectName(QStringLiteral("pdbgrSelectItemVal"));
    pdbgrSelectItemVal->setReadOnly(true);
    pdbgrSelectItemVal->setDataSource(m_source.get());
    AddGridColumns(pdbgrSelectItemVal, {
                                            {"TERMINALID", "Kiv Term ID", 70},
                                            {"TRADEMARKNAME", "Torgovoe nazvanie TO", 120},
                                            {"LASTDATEEXPORT", "Poslednjaja zagruzka parametrov", 0},
                                            {"LASTDATEEXPORT_SOFT", "Poslednjaja zagruzka PO", 0},
                                            {"STRLASTLOADMOD", "Rezhim poslednej zagruzki", 0},
                                            {"CACHE", "Kesh", 30},
                                            {"ADDRESS", "Adres TO", 130},
                                            {"LEGALENTITYNAME", "Juridicheskoe nazvanie", 125},
                                            {"TERMINALTYPENAME", "Model' terminala", 106},
                                        });
    FitToColumns(this, pdbgrSelectItemVal);
    // The cache column shows the picture of the row's cache state, as the list of
    // configurations and its legend do.
    pdbgrSelectItemVal->OnDrawColumnCell = [this](QObject *, TGridCanvas &canvas, const QRect &rect, int,
                                                  TPlusDBColumn *column, TGridDrawState) {
        // Other columns are left alone; case is ignored so that the match does not depend on how
        // the field name is spelled.
        if (!canvas.painter || !column || column->FieldName().compare(QLatin1String("CACHE"), Qt::CaseInsensitive) != 0)
            return;
        // The state is taken from the row being drawn; the query's current record would give the
        // same picture on every row.
        const QPixmap image =
            TfmConfiguration::CacheImage(pdbgrSelectItemVal->DrawnRowValue(QStringLiteral("CACHESTATE")).toInt());
        // Half the picture's size is taken off the cell's centre, so a 16 by 16 picture starts 8
        // pixels left of it and 8 above.
        canvas.painter->drawPixmap(rect.center() - QPoint(image.width() / 2, image.height() / 2), image);
    };
    barNavigation = new QToolBar(this);
    barNavigation->setObjectName(QStringLiteral("barNavigation"));
    barNavigation->setWindowTitle(QStringLiteral("Navigatsija"));
    barNavigation->setMovable(false);
    barNavigation->addActions({pFirst, pPrev, pNext, pLast, pRefresh});
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(0, barNavigation);
    // The stretch of 1 lets the grid take the spare height, and what the base form had in the
    // layout moves below it.
    box->insertWidget(1, pdbgrSelectItemVal, 1);

    // Connections the base class made from the button to this form are dropped, as one click would
    // otherwise run them besides OkBtnClick.
    disconnect(OkBtn, nullptr, this, nullptr);
    connect(OkBtn, &QPushButton::clicked, this, [this] { guarded([this] { OkBtnClick(); }); });
    connect(pdbgrSelectItemVal, &QAbstractItemView::doubleClicked, this, [this] {
        // The keyboard is asked for its present state, so a double click with Ctrl held down does
        // not pick.
        if (SelectMode && !(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier))
            guarded([this] { OkBtnClick(); });
    });
}

TfTerminalGoupView::~TfTerminalGoupView() = default;

TfTerminalGoupView::GridGuard::~GridGuard()
{
    // Members are destroyed before the QWidget base deletes its children, and a deleted child
    // leaves its parent's list, so the grid is not deleted twice.
    delete grid;
}

void TfTerminalGoupView::FormCreate()
{
    TKivDlgBaseForm::FormCreate();
    SetAplTranslation(true);
    TranslateServiceBars(this);
    SetServiceGridTexts(pdbgrSelectItemVal);
}

int TfTerminalGoupView::OpenGroup(int ConfigId)
{
    // The form can be pointed at another configuration by a further call, so an open result is
    // closed before the parameters change.
    qTerminals->close();
    qTerminals->setParamValue(QStringLiteral("Mode1"), en("Parametry"));
    qTerminals->setParamValue(QStringLiteral("Mode2"), en("PO"));
    qTerminals->setParamValue(QStringLiteral("Mode3"), en("Parametry+PO"));
    qTerminals->setParamValue(QStringLiteral("AConfig"), ConfigId);
    qTerminals->open();
    SetCurrentQuery(qTerminals);
    // All rows are fetched before counting, so that the result does not depend on how many have
    // been read so far.
    qTerminals->fetchAll();
    return qTerminals->recordCount();
}

void TfTerminalGoupView::SetViewOnly()
{
    // Hiding the button alone would still let a double click pick a terminal, so the mode is
    // cleared too.
    SelectMode = false;
    OkBtn->hide();
    OkBtn->setEnabled(false);
    CancelBtn->setText(TranslatedOrSame(QStringLiteral("Закрыть")));
    ExcludeFromTranslation(CancelBtn);
}

void TfTerminalGoupView::acSelectExecute()
{
    // A query that is closed or has no rows gives an empty string, never the terminal of an
    // earlier selection.
    SelectedTerminal = qTerminals->isActive() && !qTerminals->isEmpty()
        ? qTerminals->value(QStringLiteral("TERMINALID")).toString()
        : QString();
}

void TfTerminalGoupView::OkBtnClick()
{
    // The terminal is stored before accept, so it is in place when the caller learns the outcome.
    acSelectExecute();
    accept();
}
