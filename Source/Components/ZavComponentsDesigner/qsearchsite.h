#pragma once

#include "componentsite.h"

#include "uQSearch.h"

// The form's place for a TQSearch; see TComponentSite.
class ZAVCOMPONENTS_EXPORT TQSearchSite : public TComponentSite
{
    Q_OBJECT
public:
    explicit TQSearchSite(QWidget *parent = nullptr) : TComponentSite(parent) { setComponent(new TQSearch(owner())); }

    TQSearch *qSearch() const { return static_cast<TQSearch *>(component()); }
};
