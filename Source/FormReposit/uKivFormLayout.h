#pragma once

// What the service main forms and dialogs share: the operator's layout kept in
// "UserSaves.ini" (window, grid columns, tool-bar toggles and combo boxes, split
// lengths), the record found again after a refresh, and the column chooser command of
// the focused grid.

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>

class QAction;
class QWidget;
class TPlusDBGridCustom;

namespace db {
class DataSet;
class Session;
}

class TKivFormLayout
{
public:
    // Form: the form whose children are laid out.
    explicit TKivFormLayout(QWidget *form);

    // False leaves the window's own position and size alone.
    bool LayoutFlag = true;
    // Dialogs set Left and Top before the size; main forms the size first.
    bool PositionFirst = false;

    void SaveLayout(const QString &section);
    void RestoreLayout(const QString &section);
    // A window that no saved layout sized grows, within the screen, to show its tool bars
    // whole and its grids' columns and a dozen rows. Run once its lists are open.
    void FitWindow();
    // The tool bars' state (which bars show) in "UserBars.ini" beside the executable,
    // one key per form.
    void SaveBarsState(const QString &formKey);
    void RestoreBarsState(const QString &formKey);
    static QString UserBarsFileName();

    // Installs the refresh handlers on the data set of every grid; the key field is
    // the record-mark key of the last grid.
    void HookRefreshEvents();

    QString KeyFieldName() const { return m_keyField; }
    QVariant RememberedKey() const { return m_remembered; }

    // The column chooser of the focused grid, and whether it may be offered.
    void ExecuteColumnSee();
    bool ColumnSeeAllowed() const;
    // The form's column chooser command "actGetColumnSee" (Ctrl+Shift+V); Guard runs
    // the chooser with the form's own error display.
    using Guard = std::function<void(const std::function<void()> &)>;
    QAction *AddColumnSeeAction(const Guard &guard);

    // The layout section of the form: the session's user name, "." and the form's class.
    QString Section(const db::Session *session) const;

private:
    QList<TPlusDBGridCustom *> grids() const;
    QList<TPlusDBGridCustom *> plainGrids() const;
    int columnId(TPlusDBGridCustom *grid, const QString &fieldName);
    void saveWindow(const QString &section);
    void restoreWindow(const QString &section);
    void saveGrid(const QString &section, TPlusDBGridCustom *grid);
    void restoreGrid(const QString &section, TPlusDBGridCustom *grid);
    void savePlainGrid(const QString &section, TPlusDBGridCustom *grid);
    void restorePlainGrid(const QString &section, TPlusDBGridCustom *grid);
    void saveBars(const QString &section);
    void restoreBars(const QString &section);
    void beforeRefresh(db::DataSet &dataSet);
    void afterRefresh(db::DataSet &dataSet);

    QWidget *m_form;
    QString m_keyField;
    QVariant m_remembered;
    bool m_windowRestored = false;
    // Column identifiers: a column's field name, in the order first seen.
    QHash<QString, QStringList> m_columnIds;
};
