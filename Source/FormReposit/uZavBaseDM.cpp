#include "uZavBaseDM.h"

#include "uScrollComponents.h"

TZavBaseDM::TZavBaseDM(QObject *AOwner)
    : QObject(AOwner)
    , m_groups(std::make_unique<TScrollComponentList>(this))
{
}

TZavBaseDM::~TZavBaseDM() = default;

void TZavBaseDM::AfterConstruction()
{
    AfterCreate();
}

void TZavBaseDM::SetNotifyEvents(TNotifyEvent First, TNotifyEvent Second)
{
    m_firstNotify = std::move(First);
    m_secondNotify = std::move(Second);
}
