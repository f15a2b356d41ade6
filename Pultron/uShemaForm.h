#pragma once

// The list of database schemas of Pultron.ini with the active one marked. It runs
// before any login too, so its texts come from the language file, not the database.

#include <QtCore/QStringList>
#include <QtWidgets/QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TShemaForm : public QDialog
{
    Q_OBJECT
public:
    explicit TShemaForm(QWidget *Parent = nullptr);

    QTreeWidget *tvSchemeList = nullptr;
    QLabel *lblActiveScheme = nullptr;
    QLabel *StaticText1 = nullptr;
    QPushButton *btnNewScheme = nullptr;
    QPushButton *btnDelScheme = nullptr;
    QPushButton *btnActivateScheme = nullptr;
    QPushButton *btnExit = nullptr;

    void FillList();
    void NewScheme();
    void DeleteScheme();
    void ActivateScheme();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    void SelectionChanged();
    QTreeWidgetItem *SelectedScheme() const;

    QStringList m_schemes;
    QTreeWidgetItem *m_root = nullptr;
};

// Shows the dialog and returns the active schema it leaves.
QString ShowSchemeDialog();
