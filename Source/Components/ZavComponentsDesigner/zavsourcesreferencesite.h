#pragma once

#include "componentsite.h"

#include "uZavSourcesComponent.h"

// The form's place for a TZavSourcesReference; see TComponentSite.
class ZAVCOMPONENTS_EXPORT TZavSourcesReferenceSite : public TComponentSite
{
    Q_OBJECT
public:
    explicit TZavSourcesReferenceSite(QWidget *parent = nullptr) : TComponentSite(parent) { setComponent(new TZavSourcesReference(owner())); }

    TZavSourcesReference *sourcesReference() const { return static_cast<TZavSourcesReference *>(component()); }
};
