/*
 * Edits a grid's columns through a dialog that shows a list of columns above a form for the
 * selected one. The constructor copies the grid's columns into a vector, the form reads and writes
 * the copy at the current list row, and apply() rebuilds the grid's columns from the vector.
 * Adding, deleting and moving change the vector first and then call refreshList(), so a list row
 * and a vector index always mean the same column. The flag showing separates values loaded into
 * the form from edits by the user.
 */
#include "columnseditordialog.h"

#include "picturebox.h"

#include "uPlusDBColumn.h"
#include "uPlusDBGridCustom.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include <vector>

namespace {
// Upper end of the width box. A column wider than this is shown as 10000 but keeps its own width
// until the user changes the value.
constexpr int kMaxWidth = 10000;
}

class ColumnsEditorDialogPrivate
{
public:
    ColumnsEditorDialogPrivate(ColumnsEditorDialog *dialog, TPlusDBGridCustom *grid) : q(dialog), grid(grid) {}

    void build();
    void buildList(QVBoxLayout *layout);
    void buildSettings(QVBoxLayout *layout);
    void buildTexts(QFormLayout *form);
    // The setter is a member pointer, so one function serves both the cell and the title
    // alignment.
    QComboBox *alignmentBox(QFormLayout *form, const char *name, void (TPlusDBColumn::*setter)(Qt::Alignment));
    void refreshList(int current);
    void showCurrent();
    TPlusDBColumn *current() const;
    QString itemText(int index) const;

    // Parent of the widgets built here and context object of their connections.
    ColumnsEditorDialog *q;
    // Not owned. It is read in the constructor and written in apply(), so it has to live at least
    // as long as the dialog is used.
    TPlusDBGridCustom *grid;
    // Working copies: the grid's columns change only on OK.
    std::vector<std::unique_ptr<TPlusDBColumn>> columns;
    // True while showCurrent() fills the form; handlers of signals that also fire on programmatic
    // changes must test it before writing to a column.
    bool showing = false;

    // The widget pointers are null until build() has run, and the dialog owns the widgets as their
    // parent.
    QListWidget *list = nullptr;
    QLineEdit *fieldName = nullptr;
    QLineEdit *caption = nullptr;
    QSpinBox *width = nullptr;
    QCheckBox *visible = nullptr;
    QCheckBox *canSort = nullptr;
    QCheckBox *canResize = nullptr;
    QCheckBox *canSearch = nullptr;
    QCheckBox *canRepresent = nullptr;
    QLineEdit *hint = nullptr;
    QComboBox *alignment = nullptr;
    QComboBox *titleAlignment = nullptr;
    PictureBox *image = nullptr;
};

void ColumnsEditorDialogPrivate::build()
{
    auto *layout = new QVBoxLayout(q);
    buildList(layout);
    buildSettings(layout);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, q);
    QObject::connect(buttons, &QDialogButtonBox::accepted, q, &ColumnsEditorDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, q, &ColumnsEditorDialog::reject);
    layout->addWidget(buttons);
}

void ColumnsEditorDialogPrivate::buildList(QVBoxLayout *layout)
{
    list = new QListWidget(q);
    layout->addWidget(list);
    // Connected before the form's widgets exist. That works because the list stays empty until the
    // constructor calls refreshList(), after build().
    QObject::connect(list, &QListWidget::currentRowChanged, q, [this] { showCurrent(); });
    auto *row = new QHBoxLayout;
    const auto button = [&](const QString &text, auto action) {
        auto *b = new QPushButton(text, q);
        // Buttons in a dialog are auto-default otherwise, and Enter in a text box could then press
        // one of them instead of OK.
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, q, action);
        row->addWidget(b);
    };
    button(ColumnsEditorDialog::tr("&Add"), [this] { q->addColumn(QString()); });
    button(ColumnsEditorDialog::tr("&Delete"), [this] { q->deleteCurrent(); });
    button(ColumnsEditorDialog::tr("Move &Up"), [this] { q->moveCurrent(-1); });
    button(ColumnsEditorDialog::tr("Move Dow&n"), [this] { q->moveCurrent(1); });
    layout->addLayout(row);
}

void ColumnsEditorDialogPrivate::buildSettings(QVBoxLayout *layout)
{
    auto *form = new QFormLayout;
    fieldName = new QLineEdit(q);
    caption = new QLineEdit(q);
    width = new QSpinBox(q);
    width->setRange(0, kMaxWidth);
    form->addRow(QStringLiteral("FieldName"), fieldName);
    form->addRow(QStringLiteral("Caption"), caption);
    form->addRow(QStringLiteral("Width"), width);
    // Takes the box by reference to the member pointer, so the member is filled in here. The
    // setter is captured by value because the connection outlives this call.
    const auto check = [&](QCheckBox *&box, const char *name, void (TPlusDBColumn::*setter)(bool)) {
        box = new QCheckBox(QString::fromLatin1(name), q);
        QObject::connect(box, &QCheckBox::toggled, q, [this, setter](bool on) {
            if (TPlusDBColumn *column = current(); column && !showing)
                (column->*setter)(on);
        });
        form->addRow(box);
    };
    check(visible, "Visible", &TPlusDBColumn::setVisible);
    check(canSort, "CanSort", &TPlusDBColumn::setCanSort);
    check(canResize, "CanResize", &TPlusDBColumn::setCanResize);
    check(canSearch, "CanSearch", &TPlusDBColumn::setCanSearch);
    check(canRepresent, "CanRepresent", &TPlusDBColumn::setCanRepresent);
    buildTexts(form);
    // textEdited comes only from typing, not from setText(), so the text boxes need no test of
    // showing.
    QObject::connect(fieldName, &QLineEdit::textEdited, q, [this](const QString &text) {
        if (TPlusDBColumn *column = current()) {
            column->setFieldName(text.trimmed());
            // Only this row's text is renewed. refreshList() would reload the form and put the
            // trimmed text back under the user's cursor.
            list->currentItem()->setText(itemText(list->currentRow()));
        }
    });
    QObject::connect(caption, &QLineEdit::textEdited, q, [this](const QString &text) {
        if (TPlusDBColumn *column = current())
            column->setCaption(text);
    });
    // valueChanged also fires on setValue(). Without the test of showing, loading a width of 12000
    // would store the clamped 10000 in the column.
    QObject::connect(width, &QSpinBox::valueChanged, q, [this](int value) {
        if (TPlusDBColumn *column = current(); column && !showing)
            column->setWidth(value);
    });
    layout->addLayout(form);
}

void ColumnsEditorDialogPrivate::buildTexts(QFormLayout *form)
{
    hint = new QLineEdit(q);
    hint->setObjectName(QStringLiteral("Hint"));
    form->addRow(QStringLiteral("Hint"), hint);
    QObject::connect(hint, &QLineEdit::textEdited, q, [this](const QString &text) {
        if (TPlusDBColumn *column = current())
            column->setHint(text);
    });
    alignment = alignmentBox(form, "Alignment", &TPlusDBColumn::setAlignment);
    titleAlignment = alignmentBox(form, "TitleAlignment", &TPlusDBColumn::setTitleAlignment);
    // A column's title picture may be as large as the title's glyphs.
    image = new PictureBox(QSize(16, 16), QString::fromUtf8("Размер изображения не должен превышать 16х16"), q);
    image->setObjectName(QStringLiteral("Image"));
    form->addRow(QStringLiteral("Image"), image);
    QObject::connect(image, &PictureBox::changed, q, [this] {
        if (TPlusDBColumn *column = current()) {
            column->setImage(image->picture());
            showCurrent(); // the caption makes room for the picture or gives it back
        }
    });
}

// The three horizontal alignments of a cell or title text.
QComboBox *ColumnsEditorDialogPrivate::alignmentBox(QFormLayout *form, const char *name,
                                                    void (TPlusDBColumn::*setter)(Qt::Alignment))
{
    auto *box = new QComboBox(q);
    box->setObjectName(QLatin1String(name));
    // The entries go in before the signal is connected, since the first one added becomes current.
    // Their data are the alignment flags that showAlignment() searches for.
    box->addItem(QStringLiteral("taLeftJustify"), int(Qt::AlignLeft));
    box->addItem(QStringLiteral("taRightJustify"), int(Qt::AlignRight));
    box->addItem(QStringLiteral("taCenter"), int(Qt::AlignHCenter));
    form->addRow(QLatin1String(name), box);
    QObject::connect(box, &QComboBox::currentIndexChanged, q, [this, box, setter] {
        if (TPlusDBColumn *column = current(); column && !showing)
            (column->*setter)(Qt::Alignment(box->currentData().toInt()));
    });
    return box;
}

// Drops the vertical part before the search: AlignRight | AlignVCenter becomes AlignRight and
// selects row 1. A value without an entry, such as AlignJustify, gives -1 and is shown as the left
// entry.
static void showAlignment(QComboBox *box, Qt::Alignment value)
{
    box->setCurrentIndex(qMax(0, box->findData(int(value & Qt::AlignHorizontal_Mask))));
}

// Gives "0 - QTY" for a column of the field QTY, and the class name in place of an empty field
// name.
QString ColumnsEditorDialogPrivate::itemText(int index) const
{
    const QString name = columns[index]->FieldName();
    return QStringLiteral("%1 - %2").arg(index).arg(name.isEmpty() ? QStringLiteral("TPlusDBColumn") : name);
}

// Refills the list from the vector and selects a row. With three columns a request for row 5 ends
// at row 2; with none the upper bound is -1, which means no selection.
void ColumnsEditorDialogPrivate::refreshList(int currentRow)
{
    list->clear();
    for (int i = 0; i < int(columns.size()); ++i)
        list->addItem(itemText(i));
    list->setCurrentRow(qBound(-1, currentRow, int(columns.size()) - 1));
    // Called even if the selected row did not change: for an empty list no signal comes, and the
    // form still has to be disabled.
    showCurrent();
}

// The row is checked against the vector because deleteCurrent() shortens the vector while the list
// still has its old rows.
TPlusDBColumn *ColumnsEditorDialogPrivate::current() const
{
    const int row = list->currentRow();
    return row >= 0 && row < int(columns.size()) ? columns[row].get() : nullptr;
}

// Without a column the form is disabled and keeps the values shown last.
void ColumnsEditorDialogPrivate::showCurrent()
{
    TPlusDBColumn *column = current();
    showing = true;
    for (QWidget *w : {static_cast<QWidget *>(fieldName), static_cast<QWidget *>(caption),
                       static_cast<QWidget *>(width), static_cast<QWidget *>(visible),
                       static_cast<QWidget *>(canSort), static_cast<QWidget *>(canResize),
                       static_cast<QWidget *>(canSearch), static_cast<QWidget *>(canRepresent),
                       static_cast<QWidget *>(hint), static_cast<QWidget *>(alignment),
                       static_cast<QWidget *>(titleAlignment), static_cast<QWidget *>(image)})
        w->setEnabled(column != nullptr);
    if (column) {
        fieldName->setText(column->FieldName());
        caption->setText(column->Caption());
        width->setValue(column->Width());
        visible->setChecked(column->Visible());
        canSort->setChecked(column->CanSort());
        canResize->setChecked(column->CanResize());
        canSearch->setChecked(column->CanSearch());
        canRepresent->setChecked(column->CanRepresent());
        hint->setText(column->Hint());
        showAlignment(alignment, column->Alignment());
        showAlignment(titleAlignment, column->TitleAlignment());
        image->setPicture(column->Image());
    }
    showing = false;
}

// The grid must not be null. build() comes before refreshList(), which uses the list and the
// form's widgets.
ColumnsEditorDialog::ColumnsEditorDialog(TPlusDBGridCustom *grid, QWidget *parent)
    : QDialog(parent), d(std::make_unique<ColumnsEditorDialogPrivate>(this, grid))
{
    setWindowTitle(tr("Editing %1.Columns").arg(grid->objectName()));
    d->build();
    for (int i = 0; i < grid->ColumnsCount(); ++i) {
        auto copy = std::make_unique<TPlusDBColumn>(grid, grid->Columns(i)->FieldName());
        copy->assign(*grid->Columns(i));
        d->columns.push_back(std::move(copy));
    }
    d->refreshList(d->columns.empty() ? -1 : 0);
}

// Defined here because unique_ptr needs the complete private class to delete it.
ColumnsEditorDialog::~ColumnsEditorDialog() = default;

int ColumnsEditorDialog::count() const
{
    return int(d->columns.size());
}

int ColumnsEditorDialog::currentIndex() const
{
    return d->list->currentRow();
}

void ColumnsEditorDialog::setCurrentIndex(int index)
{
    d->list->setCurrentRow(index);
}

void ColumnsEditorDialog::addColumn(const QString &fieldName)
{
    d->columns.push_back(std::make_unique<TPlusDBColumn>(d->grid, fieldName));
    d->refreshList(count() - 1);
}

// The column after the deleted one moves into its row and is selected. Deleting row 2 of three
// selects row 1, and deleting the last remaining column gives -1.
void ColumnsEditorDialog::deleteCurrent()
{
    const int row = currentIndex();
    if (row < 0 || row >= count())
        return;
    d->columns.erase(d->columns.begin() + row);
    d->refreshList(qMin(row, count() - 1));
}

// A step past either end does nothing. Only the owning pointers are swapped, so the settings
// travel with their column.
void ColumnsEditorDialog::moveCurrent(int step)
{
    const int row = currentIndex();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= count())
        return;
    std::swap(d->columns[row], d->columns[to]);
    d->refreshList(to);
}

// The grid's columns are made anew in list order: addColumn() gives the field name and assign()
// the other settings.
void ColumnsEditorDialog::apply()
{
    d->grid->clearColumns();
    for (const auto &column : d->columns)
        d->grid->addColumn(column->FieldName())->assign(*column);
}

// The grid is written before the base class closes the dialog. Cancel goes to reject() and drops
// the copies with the dialog.
void ColumnsEditorDialog::accept()
{
    apply();
    QDialog::accept();
}
