#pragma once

#include "IInterfaceZavSources.h"
#include "zavcomponents_global.h"
#include "zavsourceslink.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>

#include <functional>

class QFrame;
class QLabel;

enum TLocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

using TBeforeSearch = std::function<void(QObject *sender, QString &field, bool &cancel)>;
using TOnSearch = std::function<void(QObject *sender, const QString &fieldName, const QString &value)>;

// The edit box of the search panel. Typing goes on while Alt is still held.
class ZAVCOMPONENTS_EXPORT TSearchEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TSearchEdit(QWidget *parent = nullptr);

    // Every change of the text, with the whole text.
    std::function<void(QObject *sender, const QString &text)> OnFind;
    // Enter, Escape or leaving the box.
    std::function<void(QObject *sender)> OnFinish;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void finish();
};

// The quick search of one grid: Alt and a letter or digit on the grid opens a
// panel under it, and the grid's data set follows what is typed.
class ZAVCOMPONENTS_EXPORT TQSearch : public QObject, public IInterfaceZavSources
{
    Q_OBJECT
    Q_INTERFACES(IInterfaceZavSources)
public:
    explicit TQSearch(QObject *owner);
    ~TQSearch() override;

    TZavSourcesReference *SourceReference() const { return m_link.reference(); }
    void SetSourcesReference(TZavSourcesReference *value) override { AssignSourcesReference(value); }
    void AssignSourcesReference(TZavSourcesReference *value) { m_link.assign(value); }
    TZavSources *GetSources() const { return m_link.sources(); }
    void UpdateSource(TZavSources *sources) override;

    QWidget *Grid() const { return m_grid.data(); }
    void SetGrid(QWidget *value);
    QString SearchField() const { return m_searchField; }
    void SetSearchField(const QString &value) { m_searchField = value; }
    TLocateOptions LocateOptions() const { return m_locateOptions; }
    void SetLocateOptions(TLocateOptions value) { m_locateOptions = value; }
    bool UseSelectedColumn() const { return m_useSelectedColumn; }
    void SetUseSelectedColumn(bool value);
    bool SearchEnabled() const { return m_searchEnabled; }
    void SetSearchEnabled(bool value) { m_searchEnabled = value; }
    TOnSearch OnSearch() const { return m_onSearch; }
    // An empty handler restores the built-in search.
    void SetOnSearch(TOnSearch value);

    TBeforeSearch OnBeforeSearch;

    void SetShowPanel(bool show);
    bool PanelShown() const { return m_shown; }
    QFrame *Panel() const { return m_panel; }
    TSearchEdit *Edit() const { return m_edit; }

    // The steps of a search; RunFind throws std::runtime_error for a missing field.
    void Find(const QString &text);
    void RunFind(const QString &text);
    void Search(QObject *sender, const QString &fieldName, const QString &value);

    // Whether Alt with this character opens the search: its Windows-1251 code
    // lies in 48-90, 96-122 or 193-255.
    static bool IsSearchChar(QChar c);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPanel();
    void placePanel();
    void editExit();
    void startSearch(const QString &text);
    class IZavDataGrid *dataGrid() const;

    TZavSourcesLink m_link;
    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_grid;
    QString m_searchField;
    TLocateOptions m_locateOptions = TLocateOptions(loCaseInsensitive | loPartialKey);
    bool m_useSelectedColumn = true;
    bool m_searchEnabled = true;
    TOnSearch m_onSearch;
    QPointer<QFrame> m_panel;
    QLabel *m_label = nullptr;
    QPointer<TSearchEdit> m_edit;
    bool m_shown = false;
};
