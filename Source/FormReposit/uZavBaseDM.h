#pragma once

// The base of the modules' data modules: a non-visual owner of queries and stored
// procedures with its own component groups. Create one with CreateDataModule<T>(...),
// which runs AfterCreate once the derived constructor has built its components.

#include "DBGridInterface.h"

#include <QtCore/QObject>

#include <memory>
#include <utility>

class TScrollComponentList;

class TZavBaseDM : public QObject
{
    Q_OBJECT
public:
    explicit TZavBaseDM(QObject *AOwner = nullptr);
    ~TZavBaseDM() override;

    // Finishes creation; CreateDataModule calls it once, after the constructors.
    void AfterConstruction();

    // The interface the data module holds; released when the data module dies.
    void SetHeldInterface(std::shared_ptr<QObject> Interface) { m_heldInterface = std::move(Interface); }
    QObject *HeldInterface() const { return m_heldInterface.get(); }
    // True from creation on.
    bool Option() const { return m_option; }
    void SetOption(bool Value) { m_option = Value; }

    virtual void DoNotify() {}
    virtual void SetNotifyEvents(TNotifyEvent First, TNotifyEvent Second);
    TNotifyEvent FirstNotify() const { return m_firstNotify; }
    TNotifyEvent SecondNotify() const { return m_secondNotify; }

    TScrollComponentList *ComponentGroups() const { return m_groups.get(); }

protected:
    // The data module's own set-up after its components exist.
    virtual void AfterCreate() {}

private:
    std::shared_ptr<QObject> m_heldInterface;
    bool m_option = true;
    TNotifyEvent m_firstNotify;
    TNotifyEvent m_secondNotify;
    std::unique_ptr<TScrollComponentList> m_groups;
};

// Creates a data module and finishes its creation; the caller owns it unless it gave an owner.
template<typename DataModule, typename... Args>
std::unique_ptr<DataModule> CreateDataModule(Args &&...args)
{
    auto dataModule = std::make_unique<DataModule>(std::forward<Args>(args)...);
    dataModule->AfterConstruction();
    return dataModule;
}
