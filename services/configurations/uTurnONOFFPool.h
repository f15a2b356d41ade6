#pragma once

// Switching one parameter's transfer to the terminal switches its whole pool: this
// dialog lists the parameters of the pool and, on OK, switches them all on or off in
// the session's working copy of the load flags.

#include "uDlgBaseForm.h"

#include <memory>

class QLabel;
class TPlusDBGrid;
namespace db {
class DataSource;
class Query;
}

class TTurnOnOffPool : public TDlgBaseForm
{
    Q_OBJECT
public:
    TTurnOnOffPool(QWidget *AOwner, const QString &Schema, db::Session *Session);
    ~TTurnOnOffPool() override;

    // Sets the caption and the question for switching on (true) or off.
    void SetNewState(bool Value);
    bool NewState() const { return m_newState; }
    // Lists the pool of the parameter in the module of the configuration.
    void OpenPool(int ConfigId, int ModuleId, int ParamId);
    void actOKExecute();

    QLabel *lblPrompt = nullptr;
    TPlusDBGrid *grdParams = nullptr;
    // The pool's parameters (PARAMID, PARAM_PATH); null before OpenPool.
    db::Query *Params() const { return m_rows.get(); }

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    std::unique_ptr<db::Query> m_rows;
    std::unique_ptr<db::DataSource> m_source;
    // The grid links to the data source, so it goes first, also when creation fails.
    struct GridGuard
    {
        QWidget *grid = nullptr;
        ~GridGuard();
    } m_gridGuard;
    bool m_newState = false;
    int m_configId = 0;
    int m_moduleId = 0;
    int m_paramId = 0;
};

// Shows the dialog; true when the operator switched the pool.
bool RunTurnOnOffPool(db::Session *Session, const QString &Schema, int ConfigId, bool NewState, int ParamId, int ModuleId);
