#pragma once

// The filter dialog: one row per offered field with an operator and a value (two
// comparisons for date fields), a free condition over the list's fields and an AND/OR
// choice between the two parts. Apply turns them into the query's server filter, whose
// values the data-access layer binds; a condition the query refuses is reported and the
// previous one put back. Opening the dialog again reads the current filter into the rows.

#include "uGridDialogForm.h"

class QCheckBox;
class QFormLayout;
class QLabel;
class QVBoxLayout;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QStatusBar;
class QToolButton;

namespace db {
class DataSet;
class Field;
class Query;
}

class TFilterForm : public TGridDialogForm
{
    Q_OBJECT
public:
    TFilterForm(db::Query *AQuery, bool ATagged, const gd::DialogTexts &ATexts, QWidget *AParent = nullptr);

    static gd::TextDefaults Defaults();
    static bool IsDateField(const db::Field *field);

    // The condition the rows, the memo and the join make, without the outer parentheses
    // that Apply adds. Throws for a date the dialog cannot read.
    QString BuildCondition() const;
    // Sets the filter and reopens the query; on failure the warning, the old filter
    // back, and false.
    bool ApplyFilter();
    void Reset();
    // Reads the query's current filter into the rows, the memo and the join.
    void ReadCondition();
    // The row limit typed or chosen: 0 for all rows. Throws for text that is no number.
    int RowLimit() const;

    void ShowOnOpenBox(bool AVisible, bool AChecked);
    bool ShowOnOpenChecked() const;
    // Inserts the text at the caret of the free condition (menu items, field labels).
    void InsertIntoMemo(const QString &AText);

    // The hint the status bar shows (a menu item's or a control's, while it is pointed at).
    QString StatusText() const;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    bool event(QEvent *AEvent) override;

private:
    void BuildButtons(QVBoxLayout *AMain);
    void BuildJoinAndMenus(QVBoxLayout *AMain);
    void BuildRowLimit(QVBoxLayout *AMain);
    bool Offered(const db::Field *field) const;
    void BuildRows();
    QLabel *FieldLabel(const db::Field *field, QWidget *parent);
    void AddPlainRow(const db::Field *field, QFormLayout *layout);
    void AddDateRow(const db::Field *field, QFormLayout *layout);
    void ApplyPiece(const QString &piece);
    QString RowsPart() const;

    db::Query *m_query;
    bool m_tagged;
    QPlainTextEdit *Memo = nullptr;
    QComboBox *cbRowLimit = nullptr;
    QToolButton *sbAnd = nullptr;
    QToolButton *sbOr = nullptr;
    QCheckBox *cbShowOnOpen = nullptr;
    QStatusBar *StatusBar = nullptr;
};

// The dialog as the filter exports open it. AShowOnOpen: nullptr or 2 hides the box.
void RunFilterDialog(db::DataSet *ADataSet, const QString &ACaption, bool ATagged, bool UseIni, int LangID,
                     int *AShowOnOpen = nullptr);
