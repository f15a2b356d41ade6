#pragma once

#include "zavcomponents_global.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

class IInterfaceZavSources;

// Lines "ID=Text" from which the localisable controls read their texts. Every
// addition goes through SetSource, so an identifier occurs at most once and the
// lines keep the order in which they were added.
class ZAVCOMPONENTS_EXPORT TZavSources : public QObject
{
    Q_OBJECT
public:
    explicit TZavSources(QObject *owner = nullptr);
    ~TZavSources() override;

    int GetLocalId(int id) const;
    QString GetSource(int id) const;
    void SetSource(int id, const QString &text);

    // The text a missing identifier starts with when SetSource adds it. The base
    // has none: adding an identifier to a plain TZavSources is a programming error.
    virtual QString GetDefSource(int id) const;
    // Called after every SetSource that found or added its entry; pushes nothing.
    virtual void ChangeSource(int id);

    const QStringList &lines() const { return m_lines; }

private:
    int _AddDefSource(int id);
    void _ChangeLocalSource(int index, const QString &text);

    QStringList m_lines;
};

// Links one text source to the controls of a form. It owns neither the source
// nor the controls; a control unlinks itself when it is destroyed, and the
// reference unlinks every control (telling each to show its defaults) when it is.
class ZAVCOMPONENTS_EXPORT TZavSourcesReference : public QObject
{
    Q_OBJECT
public:
    explicit TZavSourcesReference(QObject *owner = nullptr);
    ~TZavSourcesReference() override;

    TZavSources *ZavSources() const { return m_sources.data(); }
    void SetZavSources(TZavSources *value);

    void UpdateLinkSources();
    void AddLinkSource(QObject *obj, IInterfaceZavSources *intf);
    void DelLinkSource(QObject *obj, IInterfaceZavSources *intf, bool update);
    void ClearLinksSource();
    void AssignSourcesReference(QObject *obj, TZavSourcesReference *&ref);
    void ReAssignSourcesReference(QObject *obj, TZavSourcesReference *&ref, bool update);

    const QList<QObject *> &links() const { return m_links; }

private:
    QPointer<TZavSources> m_sources;
    QList<QObject *> m_links;
};
