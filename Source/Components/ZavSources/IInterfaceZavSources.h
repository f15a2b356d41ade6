#pragma once

#include <QtCore/QObject>

class TZavSources;
class TZavSourcesReference;

// The contract between a text source reference and the controls that read their
// captions, hints and colours from it. Implementers are QObjects and are asked
// for the interface with qobject_cast; their lifetime belongs to their parent.
class IInterfaceZavSources
{
public:
    virtual ~IInterfaceZavSources() = default;

    // Re-read every text and colour from sources; nullptr means the built-in defaults.
    virtual void UpdateSource(TZavSources *sources) = 0;
    // The same as setting the control's SourceReference.
    virtual void SetSourcesReference(TZavSourcesReference *value) = 0;
};

#define IInterfaceZavSources_iid "{BF59D771-B2F8-4224-A697-9A947AAACCC2}"
Q_DECLARE_INTERFACE(IInterfaceZavSources, IInterfaceZavSources_iid)
