/*
 * Lets the user choose the sort fields of a query and their directions, and reopens the query in
 * that order. The order lives in the query's FIELD macro: ReadCurrentOrder parses it into the
 * right-hand list and fills the left-hand one with the remaining offered fields. AddField and
 * RemoveField move entries between the lists by display label, while the real field name travels
 * along as item data. BuildOrder turns the right-hand rows back into macro text, and ApplyOrder
 * writes it with the query closed. RunSortDialog applies the order only if the dialog was
 * accepted.
 */
#include "USortForm.h"

#include "dataset.h"
#include "dialogs.h"
#include "field.h"
#include "query.h"
#include "uGridDialogsCommon.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

namespace {
// Item data slot for the real field name, since the item text is the display label. An empty name
// marks an order entry that matches no field of the query.
constexpr int FieldNameRole = Qt::UserRole + 1;
// The leading space is part of the suffix, so a field whose name merely ends in DESC is not taken
// for a descending one. Used both to parse and to build the order.
const QString DescSuffix = QStringLiteral(" DESC");
} // namespace

// Built-in texts by key, used by the form for its labels and hints and by RunSortDialog for the
// title and the warning.
gd::TextDefaults TSortForm::Defaults()
{
    return {{QStringLiteral("rstrSrtFrmLabel1"), QStringLiteral("Доступные поля")},
            {QStringLiteral("rstrSrtFrmLabel2"), QStringLiteral("Сортировка по полям")},
            {QStringLiteral("rstrSrtFrmSpd1"), QStringLiteral("Добавить выбранное поле в сортировку")},
            {QStringLiteral("rstrSrtFrmSpd3"), QStringLiteral("Убрать выбранное поле из сортировки")},
            {QStringLiteral("rstrSrtFrmSpd4"), QStringLiteral("Добавить все поля в сортировку")},
            {QStringLiteral("rstrSrtFrmSpd5"), QStringLiteral("Убрать все поля из сортировки")},
            {QStringLiteral("rstrSrtFrmLabel3"), QStringLiteral("- возрастающая сортировка")},
            {QStringLiteral("rstrSrtFrmLabel4"), QStringLiteral("- убывающая сортировка")},
            {QStringLiteral("rstrSrtFrmBBtn1"), QStringLiteral("Применить")},
            {QStringLiteral("rstrSrtFrmBBtn2"), QStringLiteral("Отменить")},
            {QStringLiteral("rstrMsgNDS"), QStringLiteral("Не задан набор данных (DataSet = nil)!")},
            {QStringLiteral("rstrMsgDSNO"), QStringLiteral("Набор данных не открыт")},
            {QStringLiteral("rstrmsgSortImp"), QStringLiteral("Сортировка невозможна")},
            {QStringLiteral("rstrmsgSortDBG"), QStringLiteral("SortDBGrid (сортировка по набору данных)")},
            {QStringLiteral("rstrSort"), QStringLiteral("Сортировка")},
            {QStringLiteral("rstrSortForm"), QStringLiteral("Сортировка")}};
}

// AQuery must not be null: the constructor ends by reading its macro and fields. The query is only
// referenced, and must outlive the form.
TSortForm::TSortForm(db::Query *AQuery, bool ATagged, const gd::DialogTexts &ATexts, QWidget *AParent)
    : TGridDialogForm(ATexts, AParent), m_query(AQuery), m_tagged(ATagged)
{
    setObjectName(QStringLiteral("SortForm"));
    auto *grid = new QGridLayout(this);
    lbAvailable = new QListWidget(this);
    lbAvailable->setObjectName(QStringLiteral("lbAvailable"));
    lbOrder = new QListWidget(this);
    lbOrder->setObjectName(QStringLiteral("lbOrder"));
    // Dragging rows within the list changes the sort priority, because BuildOrder reads the rows
    // from top to bottom.
    lbOrder->setDragDropMode(QAbstractItemView::InternalMove);
    // The arrows stand for the glyphs of the move buttons; their hints say what they do.
    auto button = [this](const char *name, const QString &glyph, const QString &hintKey) {
        auto *b = new QPushButton(glyph, this);
        b->setObjectName(QString::fromLatin1(name));
        Hint(b, hintKey);
        return b;
    };
    QPushButton *add = button("spdAdd", QStringLiteral(">"), QStringLiteral("rstrSrtFrmSpd1"));
    QPushButton *remove = button("spdRemove", QStringLiteral("<"), QStringLiteral("rstrSrtFrmSpd3"));
    QPushButton *addAll = button("spdAddAll", QStringLiteral(">>"), QStringLiteral("rstrSrtFrmSpd4"));
    QPushButton *removeAll = button("spdRemoveAll", QStringLiteral("<<"), QStringLiteral("rstrSrtFrmSpd5"));
    // Names the control and gives it its text. It returns a plain QObject, so the callers cast
    // back to the type they have just created.
    auto said = [this](QObject *control, const char *name, const QString &key) {
        control->setObjectName(QString::fromLatin1(name));
        Say(control, key);
        return control;
    };
    auto *ok = static_cast<QPushButton *>(said(new QPushButton(this), "btnApply", QStringLiteral("rstrSrtFrmBBtn1")));
    auto *cancel = static_cast<QPushButton *>(said(new QPushButton(this), "btnCancel", QStringLiteral("rstrSrtFrmBBtn2")));
    grid->addWidget(static_cast<QLabel *>(said(new QLabel(this), "Label1", QStringLiteral("rstrSrtFrmLabel1"))), 0, 0);
    grid->addWidget(static_cast<QLabel *>(said(new QLabel(this), "Label2", QStringLiteral("rstrSrtFrmLabel2"))), 0, 2);
    // Both lists span rows 1 to 4, beside the four move buttons.
    grid->addWidget(lbAvailable, 1, 0, 4, 1);
    grid->addWidget(add, 1, 1);
    grid->addWidget(remove, 2, 1);
    grid->addWidget(addAll, 3, 1);
    grid->addWidget(removeAll, 4, 1);
    grid->addWidget(lbOrder, 1, 2, 4, 1);
    auto legend = [this](const QString &arrow, const QString &key) {
        auto *line = new QHBoxLayout;
        line->addWidget(new QLabel(arrow, this));
        auto *text = new QLabel(this);
        Say(text, key);
        line->addWidget(text, 1);
        return line;
    };
    grid->addLayout(legend(QStringLiteral("↑"), QStringLiteral("rstrSrtFrmLabel3")), 5, 0);
    grid->addLayout(legend(QStringLiteral("↓"), QStringLiteral("rstrSrtFrmLabel4")), 5, 2);
    grid->addWidget(ok, 6, 0);
    grid->addWidget(cancel, 6, 2);
    connect(add, &QPushButton::clicked, this, [this] {
        // Without a current row there is nothing to move and the click is ignored.
        if (auto *item = lbAvailable->currentItem())
            AddField(item->text());
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        if (auto *item = lbOrder->currentItem())
            RemoveField(item->text());
    });
    // text() gives a copy of the label, which matters because AddField deletes the item it came
    // from.
    connect(lbAvailable, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) { AddField(item->text()); });
    connect(lbOrder, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) { RemoveField(item->text()); });
    connect(addAll, &QPushButton::clicked, this, &TSortForm::AddAll);
    connect(removeAll, &QPushButton::clicked, this, &TSortForm::RemoveAll);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last, as it fills both list widgets.
    ReadCurrentOrder();
}

// Decides which fields may be sorted by. In tagged mode the field's tag alone decides; otherwise
// it must be a plain data field, pass VisibleOrNational and not be the check field. A visible
// field with tag 250 is thus left out, and so is one named "rcheck" with tag 0.
bool TSortForm::Offered(const db::Field *field) const
{
    if (m_tagged)
        return gd::ExistsFieldAction(gd::FieldAction::Sorted, field->tag());
    // Every data field but the check field, which carries one of the tags 249, 250 or 252.
    const quint16 tag = field->tag();
    const bool checkField = tag == 249 || tag == 250 || tag == 252
        || field->fieldName().compare(QLatin1String("RCHECK"), Qt::CaseInsensitive) == 0;
    return gd::IsPlainDataField(field) && !checkField && gd::VisibleOrNational(field);
}

// Appends a row, which makes it the last sort key so far; the list owns the item. The check box
// holds the direction: ticked means descending.
void TSortForm::AddOrderEntry(const QString &text, const QString &fieldName, bool descending)
{
    auto *item = new QListWidgetItem(text, lbOrder);
    item->setData(FieldNameRole, fieldName);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
    item->setCheckState(descending ? Qt::Checked : Qt::Unchecked);
}

// Fills both lists from the query. For the macro value "name, city desc" the text becomes "NAME,
// CITY DESC", which gives the rows NAME unticked and CITY ticked, each shown by its display label
// if the query has that field.
void TSortForm::ReadCurrentOrder()
{
    // Upper case lets a suffix written as "desc" match DescSuffix.
    const QString value = m_query->macroByName(QStringLiteral("FIELD")).value().trimmed().toUpper();
    QStringList used;
    // Skipping empty parts means that an empty macro yields no rows, rather than one blank row.
    for (const QString &rawPart : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString part = rawPart.trimmed();
        const bool descending = part.endsWith(DescSuffix);
        if (descending)
            part.chop(DescSuffix.size());
        // Trimmed again because several spaces may stand before the suffix: "CITY  DESC" loses
        // five characters and leaves "CITY " with a space at the end.
        part = part.trimmed();
        const db::Field *field = m_query->findField(part);
        const QString text = field ? field->displayLabel() : part;
        // A part that matches no field is shown as written but stored with an empty name, so
        // BuildOrder will leave it out. For a known field the name comes from the field itself,
        // not from the upper-cased text.
        AddOrderEntry(text, field ? field->fieldName() : QString(), descending);
        used << text;
    }
    const auto offered = gd::OfferedFields(m_query, [this](const db::Field *field) { return Offered(field); });
    for (const db::Field *field : offered) {
        // Fields already in the order are recognised by their display label, the same key that
        // AddField and RemoveField search by.
        if (!used.contains(field->displayLabel())) {
            auto *item = new QListWidgetItem(field->displayLabel(), lbAvailable);
            item->setData(FieldNameRole, field->fieldName());
        }
    }
    SortAvailable();
}

// Sorts the available list only. The order list must keep its row sequence, which is the user's
// sort priority.
void TSortForm::SortAvailable()
{
    lbAvailable->sortItems();
}

// Moves the first available row with exactly this label to the end of the order; false when there
// is none.
bool TSortForm::AddField(const QString &ADisplayName, bool ADescending)
{
    const auto found = lbAvailable->findItems(ADisplayName, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    QListWidgetItem *item = found.first();
    AddOrderEntry(item->text(), item->data(FieldNameRole).toString(), ADescending);
    // Deleting the item also takes it out of the list widget. It comes after AddOrderEntry, which
    // still needs its text and field name. The rows left behind stay sorted.
    delete item;
    return true;
}

// Takes the first row with this label out of the order; false when there is none. The direction is
// not kept for a later AddField.
bool TSortForm::RemoveField(const QString &ADisplayName)
{
    const auto found = lbOrder->findItems(ADisplayName, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    QListWidgetItem *item = found.first();
    // An entry without a field name was not an offered field, so it is dropped instead of going to
    // the available list.
    if (!item->data(FieldNameRole).toString().isEmpty()) {
        auto *back = new QListWidgetItem(item->text(), lbAvailable);
        back->setData(FieldNameRole, item->data(FieldNameRole));
    }
    delete item;
    // The returned row was appended at the end and has to be sorted into place.
    SortAvailable();
    return true;
}

// Moves row 0 until the list is empty; each call removes a row, so the loop ends. Entries already
// in the order stay in front: with C chosen and A and B available, the result is C, A, B.
void TSortForm::AddAll()
{
    while (lbAvailable->count() > 0)
        AddField(lbAvailable->item(0)->text());
}

// Also discards the entries without a field name, since RemoveField deletes the row in either
// case.
void TSortForm::RemoveAll()
{
    while (lbOrder->count() > 0)
        RemoveField(lbOrder->item(0)->text());
}

// Joins the rows from top to bottom: NAME unticked and CITY ticked give "NAME,CITY DESC". The
// result is empty when no row has a field name.
QString TSortForm::BuildOrder() const
{
    QStringList items;
    for (int i = 0; i < lbOrder->count(); ++i) {
        const QListWidgetItem *item = lbOrder->item(i);
        const QString name = item->data(FieldNameRole).toString();
        if (name.isEmpty())
            continue;
        items << (item->checkState() == Qt::Checked ? name + DescSuffix : name);
    }
    return items.join(QLatin1Char(','));
}

// Reopens the query with the chosen order. The macros are changed between close() and open(), so
// that the new opening works with the new values.
void TSortForm::ApplyOrder()
{
    const QString order = BuildOrder();
    m_query->close();
    m_query->macroByName(QStringLiteral("FIELD")).setValue(order);
    // FIELD and ORDER are switched together: both active with at least one sort field, both
    // inactive when the order is empty.
    m_query->macroByName(QStringLiteral("FIELD")).setActive(!order.isEmpty());
    m_query->macroByName(QStringLiteral("ORDER")).setActive(!order.isEmpty());
    m_query->open();
}

// Runs the dialog modally. It returns without showing it when CheckDataSet rejects the data set or
// the data set is not a query.
void RunSortDialog(db::DataSet *ADataSet, const QString &ACaption, bool ATagged, bool UseIni, int LangID)
{
    const gd::DialogTexts texts = gd::DialogTexts::choose(TSortForm::Defaults(), UseIni, LangID);
    if (!gd::CheckDataSet(ADataSet, texts, QStringLiteral("rstrmsgSortDBG")))
        return;
    // The order is kept in query macros, so another kind of data set cannot be sorted here and
    // gets a warning instead.
    auto *query = dynamic_cast<db::Query *>(ADataSet);
    if (!query) {
        gd::Warn(texts[QStringLiteral("rstrmsgSortImp")], texts[QStringLiteral("rstrmsgSortDBG")]);
        return;
    }
    TSortForm form(query, ATagged, texts);
    form.AfterConstruction();
    form.setWindowTitle(texts[QStringLiteral("rstrSort")] + QStringLiteral(": ") + ACaption);
    // Noted before the dialog runs and written back if it is cancelled. That path neither closes
    // the query nor touches the active flags of the macros.
    const QString kept = query->macroByName(QStringLiteral("FIELD")).value();
    if (win::Dialogs::instance().exec(&form) == QDialog::Accepted)
        form.ApplyOrder();
    else
        query->macroByName(QStringLiteral("FIELD")).setValue(kept);
}
