#pragma once

// The editor's page of registered services: registers new services found in the
// program folder's modules, deletes services with their menu entries, and keeps each
// service's tool-button flag. Everything goes through MENUPACK and is committed at once.

#include <QtWidgets/QWidget>

class QAction;
class QVariant;
class QTableWidget;
class TMenuConfig;
class TQRByDataSet;

class TSrvItemsPage : public QWidget
{
    Q_OBJECT
public:
    explicit TSrvItemsPage(TMenuConfig *Editor);

    // Reads the services query into the grid, on the row of service ItemId when given,
    // else keeping the current row.
    void Fill(const QVariant &ItemId = {});
    void SetActive(bool Active);
    void Refresh();
    void ToggleButton(int Row);
    // 1 all, 0 none, -1 invert.
    void SetButtons(int Value);
    void AddServices();
    bool ConfirmDeleteService(int Row);
    void DeleteService();
    void DeleteEntries();
    bool GUIDExists(const QString &GUID);
    void Print();

    QTableWidget *dbgServices = nullptr;
    QAction *acAddSrv = nullptr;
    QAction *acDelSrv = nullptr;
    QAction *acRefreshSrv = nullptr;
    QAction *acDelEntires = nullptr;
    QAction *acSellAll = nullptr;
    QAction *acDeSellAll = nullptr;
    QAction *acInvSellAll = nullptr;
    QAction *acPrint = nullptr;

    TQRByDataSet *ViewDS = nullptr;

    bool EntriesConfirmed = false;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QAction *MakeAction(const char *Caption, const QKeySequence &Key, void (TSrvItemsPage::*Run)());
    void RegisterOne(const class TBaseService &Service);
    QString TranslatedName(const QString &Name) const;
    QVariant ValueAt(int Row, const char *Field) const;
    void DeleteEntriesOf(int Row);
    void UpdateEnabled();

    TMenuConfig *m_editor;
    bool m_active = false;
    bool m_langPack = false;
};
