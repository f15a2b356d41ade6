#pragma once

#include "uQSearch.h"

using TGrdBeforeSearch =
    std::function<void(QObject *sender, QWidget *grid, QString &field, bool &cancel)>;
using TGrdOnSearch =
    std::function<void(QObject *sender, QWidget *grid, const QString &fieldName, const QString &value)>;

// Dropped once on a form: when the form is first shown, every grid on it gets a
// quick search with the options set here.
class ZAVCOMPONENTS_EXPORT TFrmQSearch : public QObject, public IInterfaceZavSources
{
    Q_OBJECT
    Q_INTERFACES(IInterfaceZavSources)
public:
    explicit TFrmQSearch(QObject *owner);
    ~TFrmQSearch() override;

    TZavSourcesReference *SourceReference() const { return m_link.reference(); }
    void SetSourcesReference(TZavSourcesReference *value) override { AssignSourcesReference(value); }
    void AssignSourcesReference(TZavSourcesReference *value) { m_link.assign(value); }
    TZavSources *GetSources() const { return m_link.sources(); }
    void UpdateSource(TZavSources *sources) override;

    bool AutoSearch() const { return m_autoSearch; }
    void SetAutoSearch(bool value);
    TLocateOptions LocateOptions() const { return m_locateOptions; }
    void SetLocateOptions(TLocateOptions value);
    bool UseSelectedColumn() const { return m_useSelectedColumn; }
    void SetUseSelectedColumn(bool value);
    TGrdBeforeSearch GrdBeforeSearch() const { return m_grdBeforeSearch; }
    void SetGrdBeforeSearch(TGrdBeforeSearch value);
    TGrdOnSearch GrdOnSearch() const { return m_grdOnSearch; }
    void SetGrdOnSearch(TGrdOnSearch value);

    // Gives each grid of the owner a quick search, once.
    void BrowseForGrdComponents();
    QList<TQSearch *> Items() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void routeItem(TQSearch *item);

    TZavSourcesLink m_link;
    QPointer<QWidget> m_owner;
    bool m_done = false;
    bool m_autoSearch = true;
    TLocateOptions m_locateOptions = TLocateOptions(loCaseInsensitive | loPartialKey);
    bool m_useSelectedColumn = true;
    TGrdBeforeSearch m_grdBeforeSearch;
    TGrdOnSearch m_grdOnSearch;
    QList<QPointer<TQSearch>> m_items;
};
