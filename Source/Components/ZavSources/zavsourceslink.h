#pragma once

#include "zavcomponents_global.h"

class QObject;
class TZavSources;
class TZavSourcesReference;

// The SourceReference member that every control taking part in the text sources
// carries, with the linking rules they all share. The owning control forwards its
// SetSourcesReference/AssignSourcesReference/GetSources to it and calls
// release() first thing in its destructor.
class ZAVCOMPONENTS_EXPORT TZavSourcesLink
{
public:
    explicit TZavSourcesLink(QObject *owner) : m_owner(owner) {}
    TZavSourcesLink(const TZavSourcesLink &) = delete;
    TZavSourcesLink &operator=(const TZavSourcesLink &) = delete;

    TZavSourcesReference *reference() const { return m_ref; }
    TZavSources *sources() const;
    void assign(TZavSourcesReference *value);
    void release();

private:
    void assign(TZavSourcesReference *value, bool destroying);

    QObject *m_owner;
    TZavSourcesReference *m_ref = nullptr;
};
