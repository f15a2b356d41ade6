/*
 * Shows the job titles by name and turns the chosen record into a list item. The constructor
 * builds the query, data source and grid and places them in the layout made by the base form.
 * InitForm then hands the query to the base, which runs the selection, and FormShow fits the
 * window to single or multiple selection.
 */
#include "uFormJobTitleSel.h"

#include "uItemID.h"
#include "uOraQuery.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uPlusDBGridMark.h"
#include "uTranslationModule.h"

#include "datasource.h"
#include "field.h"

#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

TFormJobTitleSel::TFormJobTitleSel(QWidget *AOwner, bool MultiSelect, const QString &Schema, db::Session *Session)
    : TSelectBaseFrm(AOwner, MultiSelect, Schema, Session)
{
    setObjectName(QStringLiteral("FormJobTitleSel"));
    KeepFormCaption();
    setWindowTitle(TranslatedOrSame(QStringLiteral("Должности")));
    SetAplTranslation(true);
    qJobTitle = new TOraQuery(this, QStringLiteral("qJobTitle"));
    qJobTitle->setSql(QStringLiteral("SELECT ID, NAME FROM &shema.V_JOBTITLE &ORDER &FIELD"));
    qJobTitle->setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY"));
    qJobTitle->setMacro(QStringLiteral("FIELD"), QStringLiteral("NAME"));
    qJobTitle->addClientField(QStringLiteral("RCHECK"), db::FieldType::String, 1);
    m_source = std::make_unique<db::DataSource>(qJobTitle);
    grdJobTitle = new TPlusDBGrid(this);
    grdJobTitle->setObjectName(QStringLiteral("grdJobTitle"));
    grdJobTitle->Mark()->setPrimaryField(QStringLiteral("ID"));
    grdJobTitle->setDataSource(m_source.get());
    // The mark column must be added first, because FormShow finds it by index 0.
    grdJobTitle->addColumn(QStringLiteral("RCHECK"));
    grdJobTitle->addColumn(QStringLiteral("NAME"))->setCaption(TranslatedOrSame(QStringLiteral("Должность")));
    // The cast relies on the base form having set a vertical layout. Only the grid gets a stretch
    // factor, so it takes the spare height.
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(0, ToolBar3);
    box->insertWidget(1, grdJobTitle, 1);
    KeyFieldName = QStringLiteral("ID");
}

TFormJobTitleSel::~TFormJobTitleSel()
{
    // The grid links to the data source, which dies before the form's children.
    delete grdJobTitle;
}

void TFormJobTitleSel::InitForm()
{
    // The base is initialised before it receives the query.
    TSelectBaseFrm::InitForm();
    SetCurrentQuery(qJobTitle);
}

// In single selection the bar shrinks to half its height less 6: 40 becomes 14. Heights whose half
// is under 6 stop at 0.
void TFormJobTitleSel::FormShow()
{
    TSelectBaseFrm::FormShow();
    if (TPlusDBColumn *mark = grdJobTitle->Columns(0))
        mark->setVisible(MultiSelect());
    // Without the mark commands only the navigator remains on the bar.
    if (!MultiSelect())
        ToolBar3->setFixedHeight(std::max(0, int(std::lround(ToolBar3->height() / 2.0)) - 6));
}

TDBItem *TFormJobTitleSel::GetDBItem()
{
    // The key is a list of one value, the ID, and the name becomes the caption. Each call
    // allocates a new item for the caller.
    return new TDBItem(QVariantList{qJobTitle->value(QStringLiteral("ID"))}, QString(),
                       qJobTitle->value(QStringLiteral("NAME")).toString());
}
