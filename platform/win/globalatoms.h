#pragma once

#include "win_global.h"

#include <QtCore/QString>

#include <memory>

namespace win {

class GlobalAtomsPrivate;

// A table of named, reference-counted 16-bit atoms shared by all processes of the
// user, kept in a file of the user's runtime folder. Atoms count from 0xC000; names
// compare ignoring case; 0 means none.
class WIN_EXPORT GlobalAtoms
{
public:
    using Atom = quint16;

    GlobalAtoms();
    // A table in the given folder (tests).
    explicit GlobalAtoms(const QString &folder);
    ~GlobalAtoms();

    Atom add(const QString &name);
    Atom find(const QString &name) const;
    // Drops one reference; the atom goes with the last. Returns false for an unknown atom.
    bool remove(Atom atom);
    QString name(Atom atom) const;
    QString errorString() const;

    static QString defaultFolder();

private:
    std::unique_ptr<GlobalAtomsPrivate> d;
};

} // namespace win
