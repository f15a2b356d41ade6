#pragma once

// The main form of every service. InitServiceForm of a module creates it with
// CreateForm<TMyMainForm>(AccessMode, IconName, ServiceGUID, Callback). Its constructor
// first makes sure it runs inside an accepted host (the handshake), takes the host's
// schema and session, creates the module's translation module, then builds the form on
// them and applies the access-mode string. The host drives it through IDorvalex. Closed,
// it commits the shared session, frees itself and tells the host.
//
// A module's own export (a picker shown modally for a caller) creates the same form with
// CreateForm<TMyMainForm>(Owner, Schema, Session[, AccessMode]) instead: no handshake and
// no host callback; the form does not free itself when closed (its creator frees it), and
// closing still commits the given session.

#include "DorvalexInterface.h"
#include "uBaseForm.h"

class QPushButton;
class QWidget;
class TICallback;

class TMainBaseForm : public TBaseForm, public IDorvalex
{
    Q_OBJECT
    Q_INTERFACES(IDorvalex)
public:
    TMainBaseForm(const QString &AccessMode, const char16_t *IconName, const char16_t *ServiceGUID,
                  TICallback *Callback);
    TMainBaseForm(QWidget *AOwner, const QString &Schema, db::Session *Session, const QString &AccessMode = {});
    ~TMainBaseForm() override;

    // Throws unless the host answered the handshake and its version is accepted.
    static void CheckPultron();

    QString ServiceGUID() const { return m_serviceGUID; }
    TICallback *Callback() const { return m_callback; }
    bool OwnedByHost() const { return m_ownedByHost; }
    int RefCount() const { return m_refCount; }

    // IDorvalex
    int AddRef() override;
    int Release() override;
    void SetSession(db::Session *Session) override;
    void Find() override;
    void Sort() override;
    void Report() override;
    void Filter() override;
    void CloseService() override;
    void SetShema(const char16_t *Schema) override;
    using TBaseForm::SetShema;

    QWidget *Panel1 = nullptr;
    QPushButton *OkBtn = nullptr;

protected:
    void InitImages() override;
    void InitTexts() override;
    void FormClose(TCloseAction &Action) override;
    void OkBtnClick();

private:
    static QString prepareHost();
    static QString prepareDirect(const QString &schema, db::Session *session);
    void buildPanel();
    void loadIcon(const QString &iconName);

    QString m_serviceGUID;
    TICallback *m_callback = nullptr;
    bool m_ownedByHost = false;
    int m_refCount = 0;
};
