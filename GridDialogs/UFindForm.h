#pragma once

// The find dialog: moves the caller's data set to the first, next or previous record
// whose chosen field matches a text (whole value, beginning or any part; inverted,
// case-sensitive, trimmed, display or stored text as the options say). Keeps the
// history of texts and the options in the registry and toggles the current record's mark.

#include "uFindHistory.h"
#include "uGridDialogForm.h"

#include <QtCore/QHash>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QPushButton;
class QTextEdit;
class QTimer;
class QToolButton;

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

    // The current-record view: the data-set index of the field it shows, -1 when none.
    int ViewFieldIndex() const;
    // Steps the view to the prior (-1) or next (+1) entry of the field list.
    void StepView(int ADelta);
    // A fixed view stays on its field when a search moves the data set.
    void SetFixedView(bool AFixed);
    bool FixedView() const { return m_fixedView; }
    // The view shows display texts (true) or stored texts (false).
    void SetViewFormatted(bool AFormatted);
    bool ViewFormatted() const { return m_viewFormatted; }

protected:
    void showEvent(QShowEvent *event) override;
    // Enter in the view box runs the search of the last pressed direction.
    bool eventFilter(QObject *watched, QEvent *event) override;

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
    void BuildViewControls();
    void BuildNavigator();
    QLayout *ViewLayout();
    QLayout *NavigatorLayout();
    QLayout *StatusLayout();
    void Navigate(int AStep);
    db::Field *ViewField() const;
    QString ViewFieldText(const db::Field *field) const;
    void HighlightMatch(const QString &text);
    void ShowStatus(const db::Field *field);
    void FollowSearchField();
    void Blink(QWidget *AControl, int ATimes);
    void BlinkStep(QWidget *AControl);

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
    QLabel *lbViewCaption = nullptr;
    QToolButton *btnL = nullptr;
    QToolButton *btnR = nullptr;
    QToolButton *btnFixView = nullptr;
    QToolButton *btnViewValue = nullptr;
    QList<QToolButton *> m_navigator;
    QLabel *lbStatusField = nullptr;
    QLabel *lbStatusData = nullptr;
    QLabel *lbStatusValue = nullptr;
    int m_viewEntry = -1;
    bool m_fixedView = false;
    bool m_viewFormatted = false;
    QHash<QWidget *, int> m_blinkSteps; // hide and show steps left per blinking control
    QHash<QWidget *, QTimer *> m_blinkTimers;
};

// The dialog as the find exports open it. AFieldIndex: the field to preselect on entry
// (nullptr: index 0), the chosen one on return.
void RunFindDialog(db::DataSet *ADataSet, QWidget *AGrid, const QString &ACaption, bool ATagged, bool UseIni,
                   int LangID, int *AFieldIndex);
