#pragma once

// Picks registered services for new menu entries and, per service, the rights the new
// entry grants. The rights can follow the service's own selection.

#include <QtCore/QStringList>
#include <QtWidgets/QDialog>

#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
namespace db {
class DataSet;
class Session;
}

struct TSrvItem
{
    int ITEMID = 0;
    bool CreateBtn = false;
    QString GUID;
    QString DLLName;
    QString SrvName;
};

class TSelSrv : public QDialog
{
    Q_OBJECT
public:
    // Services: the editor's services (ITEMID, SRVNAME, DLLNAME, CREATEBTN, GUID); a
    // row is offered when Filter accepts its ITEMID.
    TSelSrv(db::Session *Session, db::DataSet *Services, std::function<bool(int)> Filter, QWidget *Parent = nullptr);

    struct TOffered
    {
        int F_SEL = 0;
        QString SrvName;
        QString DLLName;
        int ITEMID = 0;
        int CREATEBTN = 0;
        QString GUID;
    };
    struct TRight
    {
        int ITEMID = 0;
        int SORT_ORDER = 0;
        QString NAME;
        int F_CHECK = 0;
    };

    int OfferedCount() const { return int(m_offered.size()); }
    const TOffered &Offered(int Row) const { return m_offered.at(size_t(Row)); }

    void ToggleService(int Row);
    void SelectServices(int Op);
    // The chosen services and, in the same order, "1" and one digit per right.
    std::vector<TSrvItem> ChosenItems() const;
    QStringList ChosenModes() const;

    QTableWidget *DBGrid1 = nullptr;
    QListWidget *RightList = nullptr;
    QCheckBox *chRightsAll = nullptr;
    QLabel *laRights = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QAction *acSinhr = nullptr;

    void done(int Result) override;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void ReadRights(db::Session *Session);
    void ReadServices(db::DataSet *Services, const std::function<bool(int)> &Filter);
    void ShowService(int Row);
    void FillRights();
    void RightChanged(int Entry);
    void Sync(int ItemId, int Value);
    void CheckRights(int Op);
    int CurrentItemId() const;

    std::vector<TOffered> m_offered;
    std::vector<TRight> m_rights;
    std::vector<size_t> m_shownRights;
    bool m_filling = false;
};

// Runs the dialog; False when nothing is offered (after saying so) or it was cancelled.
bool ChooseServices(std::vector<TSrvItem> &Items, QStringList &Modes, const std::function<bool(int)> &Filter,
                    db::DataSet *Services, db::Session *Session);
