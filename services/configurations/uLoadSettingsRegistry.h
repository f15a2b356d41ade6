#pragma once

// Which parameters of one configuration are sent to its terminals, as the body editor
// shows and changes them: a working copy in the session (X$PARAM_LOAD_SETTINGS) that
// starts from the stored flags and is written back only by Save, and the flags of the
// section on show.

#include <QtCore/QList>
#include <QtCore/QString>

namespace db {
class Session;
}

class TLoadSettingsRegistry
{
public:
    struct Entry
    {
        qint32 ParamId = 0;
        bool NeedToLoad = false;
    };

    TLoadSettingsRegistry(db::Session *Session, int ConfigId, const QString &Schema);

    int ConfigId() const { return m_configId; }
    // Refills the working copy from the stored flags of the configuration's version.
    void Load();
    // The flags of one section of a module; a section of 0 or less changes nothing.
    void LoadSection(int ModuleId, int SectionId);
    const QList<Entry> &Entries() const { return m_entries; }
    // False for a parameter the section on show does not list.
    bool IsOn(int ParamId) const;
    // The section whose flags show the parameter; 0 when it has none.
    int PoolSectionOf(int ParamId);
    // Asks to switch the parameter's pool to NewState; Done tells whether the operator
    // agreed. The section of the parameter is shown again either way.
    void TogglePool(int ModuleId, int ParamId, bool &Done, bool NewState);
    void Save();
    void PoolCounts(int &Pools, int &Unloaded);
    // Every parameter of the configuration on (1) or off (0) in the working copy.
    void SetAll(int Value);

private:
    db::Session *m_session;
    int m_configId;
    QString m_schema;
    QList<Entry> m_entries;
};
