#pragma once

// The terminal-model picker of the import: asked for when a file names no models. The
// framework's picker in multiple choice over the models the application type allows;
// the operator marks models in the column "Choose". A double click without Ctrl, or
// Ctrl+Enter, on the list confirms as OK does, taking the current model when none is
// marked.

#include "uImportTypes.h"
#include "uSelectBaseFrm.h"

#include <memory>

class TOraQuery;
class TPlusDBGrid;
namespace db {
class DataSource;
class Session;
}

class TfmSelectTerminalTypes : public TSelectBaseFrm
{
    Q_OBJECT
public:
    // Lists the models AppType allows.
    TfmSelectTerminalTypes(QWidget *AOwner, const QString &Schema, db::Session *Session, int AppType);
    ~TfmSelectTerminalTypes() override;

    // Keyed by the pair (TPID, TTID).
    TDBItem *GetDBItem() override;
    void GetFieldNames(QStringList &Names) override;

    TOraQuery *qTerminalTypes = nullptr;
    TPlusDBGrid *grdTerminalTypes = nullptr;

protected:
    void InitForm() override;
    void FormShow() override;

private:
    void ConfirmCurrent();

    std::unique_ptr<db::DataSource> m_source;
    int m_appType;
};

// The models of a list of chosen items, in list order, as (platform, model).
TArrTT TerminalTypesOf(const TDBItemList &List);

// Tells the operator the models are missing and lets them choose; true with the chosen
// models when the operator confirmed a choice.
bool SelectTerminalTypes(db::Session &session, const QString &schema, int appType, TArrTT &models);
