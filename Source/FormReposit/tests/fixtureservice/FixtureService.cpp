// A service module for the framework's tests: one main form with a grid over a table
// of the schema, two access items and texts of every kind the framework translates.
// It is not a service of the system.

#include "ServiceIntUnit.h"
#include "uMainBaseForm.h"
#include "uOraQuery.h"
#include "uTranslationModule.h"

#include "uPlusDBGrid.h"

#include "datasource.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

class TFixtureMainForm : public TMainBaseForm
{
public:
    TFixtureMainForm(const QString &accessMode, const char16_t *guid, TICallback *callback)
        : TMainBaseForm(accessMode, u"FIXTUREICON", guid, callback)
    {
        setObjectName(QStringLiteral("FixtureMainForm"));
        auto *box = static_cast<QVBoxLayout *>(layout());
        lblTitle = new QLabel(this);
        lblTitle->setObjectName(QStringLiteral("lblTitle"));
        lblList = new QLabel(QStringLiteral("Terminaly | Spisok"), this);
        lblList->setObjectName(QStringLiteral("lblList"));
        lblMissing = new QLabel(this);
        lblMissing->setObjectName(QStringLiteral("lblMissing"));
        btnAdd = new QPushButton(QStringLiteral("Dobavit"), this);
        btnAdd->setObjectName(QStringLiteral("btnAdd"));
        btnDelete = new QPushButton(QStringLiteral("Udalit"), this);
        btnDelete->setObjectName(QStringLiteral("btnDelete"));
        qItems = new TOraQuery(this, QStringLiteral("qItems"));
        qItems->setSql(QStringLiteral("SELECT ID, NAME FROM &shema.T_ITEM &ORDER &FIELD"));
        qItems->setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY"));
        qItems->setMacro(QStringLiteral("FIELD"), QStringLiteral("ID"));
        qItems->addClientField(QStringLiteral("RCHECK"), db::FieldType::String, 1);
        dsItems = std::make_unique<db::DataSource>(qItems);
        grdItems = new TPlusDBGrid(this);
        grdItems->setObjectName(QStringLiteral("grdItems"));
        grdItems->setToolTip(QStringLiteral("Позиции"));
        grdItems->setDataSource(dsItems.get());
        for (QWidget *w : {static_cast<QWidget *>(lblTitle), static_cast<QWidget *>(lblList),
                           static_cast<QWidget *>(lblMissing), static_cast<QWidget *>(btnAdd),
                           static_cast<QWidget *>(btnDelete), static_cast<QWidget *>(grdItems)})
            box->insertWidget(box->count() - 1, w);
    }

    // The grid holds a link in the data source: it goes before the source does.
    ~TFixtureMainForm() override { delete grdItems; }

    QLabel *lblTitle;
    QLabel *lblList;
    QLabel *lblMissing;
    QPushButton *btnAdd;
    QPushButton *btnDelete;
    TOraQuery *qItems;
    std::unique_ptr<db::DataSource> dsItems;
    TPlusDBGrid *grdItems;

protected:
    void InitAccessList() override
    {
        FuncAccessList()->Add([this](bool on) { btnAdd->setEnabled(on); });
        FuncAccessList()->Add([this](bool on) { btnDelete->setVisible(on); });
    }
    void InitTexts() override
    {
        TMainBaseForm::InitTexts();
        lblTitle->setText(TranslatedOrSame(QStringLiteral("Позиции")));
        lblMissing->setText(TranslatedOrSame(QStringLiteral("Без перевода")));
        ExcludeFromTranslation(lblTitle);
        ExcludeFromTranslation(lblMissing);
    }
    void InitForm() override
    {
        TMainBaseForm::InitForm();
        qItems->open();
        SetCurrentQuery(qItems);
    }
};

} // namespace

extern "C" Q_DECL_EXPORT QWidget *InitServiceForm(const char16_t *GUID, const QString &AccessMode,
                                                  TICallback *Callback)
{
    auto *form = CreateForm<TFixtureMainForm>(AccessMode, GUID, Callback);
    form->setWindowTitle(QStringLiteral("Fixture"));
    return form;
}
