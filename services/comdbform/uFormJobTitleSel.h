#pragma once

// The job-title picker: the framework's selection dialog over the job titles, the mark
// column and the mark commands shown only in multiple selection.

#include "uSelectBaseFrm.h"

#include <memory>

class TOraQuery;
class TPlusDBGrid;

class TFormJobTitleSel : public TSelectBaseFrm
{
    Q_OBJECT
public:
    TFormJobTitleSel(QWidget *AOwner, bool MultiSelect, const QString &Schema, db::Session *Session);
    ~TFormJobTitleSel() override;

    TDBItem *GetDBItem() override;

    TOraQuery *qJobTitle = nullptr;
    TPlusDBGrid *grdJobTitle = nullptr;

protected:
    void InitForm() override;
    void FormShow() override;

private:
    std::unique_ptr<db::DataSource> m_source;
};
