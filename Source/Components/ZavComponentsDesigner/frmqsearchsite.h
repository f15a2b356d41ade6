#pragma once

#include "componentsite.h"

#include "FrmQSearch.h"

// The form's place for a TFrmQSearch; see TComponentSite.
class ZAVCOMPONENTS_EXPORT TFrmQSearchSite : public TComponentSite
{
    Q_OBJECT
public:
    explicit TFrmQSearchSite(QWidget *parent = nullptr) : TComponentSite(parent) { setComponent(new TFrmQSearch(owner())); }

    TFrmQSearch *frmQSearch() const { return static_cast<TFrmQSearch *>(component()); }
};
