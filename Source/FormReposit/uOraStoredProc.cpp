#include "uOraStoredProc.h"

TOraStoredProc::TOraStoredProc(QObject *owner, const QString &name)
    : QObject(owner)
{
    setObjectName(name);
    setName(name);
}

TOraStoredProc::~TOraStoredProc() = default;
