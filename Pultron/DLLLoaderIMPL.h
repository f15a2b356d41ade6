#pragma once

// Looks through the modules of the program folder, asks each for its services and
// offers those not registered yet; the caller registers the ones kept checked. Each
// module is loaded only for its probe.

#include "uBaseService.h"

#include <QtWidgets/QDialog>

#include <functional>

class QAction;
class QPushButton;
class QTreeWidget;

using TIsRegistered = std::function<bool(const QString &GUID)>;

class TLoader : public QDialog
{
    Q_OBJECT
public:
    explicit TLoader(TIsRegistered IsRegistered, QWidget *Parent = nullptr);

    // Scans Folder and fills the list; False when nothing new was found.
    bool ScanFolder(const QString &Folder);
    // Reads the services of one module (a bare file name of the program folder).
    void ReadModule(const QString &FileName);
    const TBaseServiceList &Found() const { return m_found; }
    // The services whose entries are checked, in list order.
    QList<const TBaseService *> Checked() const;

    QTreeWidget *ListView1 = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QAction *acSellAll = nullptr;
    QAction *acDeSellAll = nullptr;
    QAction *acInvSell = nullptr;

    void done(int Result) override;

private:
    std::unique_ptr<TBaseService> ReadService(void *Module, const QString &FileName, const char16_t *GUID);
    void FillList();

    TIsRegistered m_isRegistered;
    TBaseServiceList m_found;
    QList<QIcon> m_icons;
};

// Runs the dialog; on True List receives a copy of every checked service.
bool RegisterServices(TBaseServiceList &List, const TIsRegistered &IsRegistered);

// The services whose modules failed to load when the menu was built.
class TSrvList : public QDialog
{
    Q_OBJECT
public:
    explicit TSrvList(const TBaseServiceList *Services, QWidget *Parent = nullptr);

    QTreeWidget *ListView = nullptr;
    QPushButton *btClose = nullptr;
};

void ShowNotLoaded(const TBaseServiceList &Services);
