#pragma once

// The find dialog: moves the caller's data set to the first, next or previous record
// whose chosen field matches a text (whole value, beginning or any part; inverted,
// case-sensitive, trimmed, display or stored text as the options say). Keeps the
// history of texts and the options in the registry and toggles the current record's mark.

#include "uFindHistory.h"
#include "uGridDialogForm.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTextEdit;

namespace db {
class DataSet;
class Field;
}

class TFFindForm : public TGridDialogForm
{
    Q_OBJECT
public:
    enum Direction { sdFirst = 1, sdDown = 2, sdUp = 3 };
    enum MatchType { mtFull = 0, mtBegin = 1, mtAny = 2 };

    TFFindForm(db::DataSet *ADataSet, QWidget *AGrid, bool ATagged, const gd::DialogTexts &ATexts,
               QWidget *AParent = nullptr);
    ~TFFindForm() override;

    static gd::TextDefaults Defaults();

    // Offered fields in list order with their entries.
    QStringList Entries() const;
    void SelectField(int AFieldIndex);
    // The data-set index of the chosen field, 0 when none.
    int ChosenFieldIndex() const;

    void SetSearchText(const QString &AText);
    void SetMatchType(int AType);
    void SetOptions(const TFindSettings &ASettings);
    TFindSettings Options() const;

    // Runs a search as the button of that direction does; true when a record was found.
    bool Search(Direction ADirection);
    bool ButtonEnabled(Direction ADirection) const;
    const TFindHistory &History() const { return m_history; }
    QString ViewText() const;
    // Sets the current record's mark to its opposite.
    void ToggleMark();
    bool MarkButtonVisible() const;
    // False when no field is offered (the dialog then reports it and closes).
    bool HasFields() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool Offered(const db::Field *field, QWidget *grid) const;
    void BuildFieldList(QWidget *grid);
    void BuildControls();
    void LayOut();
    db::Field *SearchField() const;
    // The search text in the form the scan compares, nullopt when it cannot be searched.
    std::optional<QString> ConvertText(const db::Field *field, const QString &text) const;
    bool Matches(const db::Field *field, const QString &wanted) const;
    QString FieldText(const db::Field *field) const;
    QString Normalise(const QString &text) const;
    bool Scan(const db::Field *field, const QString &wanted, Direction ADirection);
    void NotFound(const db::Field *field, const QString &text);
    void EnableButtons();
    void RefreshView();

    db::DataSet *m_dataSet;
    bool m_tagged;
    TFindHistory m_history;
    db::Field *m_markField = nullptr;
    QList<db::Field *> m_fields;
    int m_failedDirection = 0;
    QComboBox *cbFields = nullptr;
    QComboBox *cbText = nullptr;
    QComboBox *cbMatch = nullptr;
    QCheckBox *cbInversion = nullptr;
    QCheckBox *cbFormatted = nullptr;
    QCheckBox *cbCaseSensitive = nullptr;
    QCheckBox *cbTrim = nullptr;
    QPushButton *btnFirst = nullptr;
    QPushButton *btnUp = nullptr;
    QPushButton *btnDown = nullptr;
    QPushButton *btnInvert = nullptr;
    QTextEdit *reView = nullptr;
    QLabel *lbRecNo = nullptr;
    QLabel *lbStatus = nullptr;
};

// The dialog as the find exports open it. AFieldIndex: the field to preselect on entry
// (nullptr: index 0), the chosen one on return.
void RunFindDialog(db::DataSet *ADataSet, QWidget *AGrid, const QString &ACaption, bool ATagged, bool UseIni,
                   int LangID, int *AFieldIndex);
