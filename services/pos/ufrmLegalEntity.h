#pragma once

// The legal entities: list, picker and manager, reached from the point-of-sale editor.
// A legal entity that points of sale refer to is not deleted.

#include "uPosRefList.h"

class TfrmLegalEntity : public TPosRefList
{
    Q_OBJECT
public:
    TfrmLegalEntity(QWidget *AOwner, const QString &Schema, db::Session *Session);

    // The picker on Id: the chosen legal entity, or Id when the operator cancelled.
    // NoInnCheck is handed to every editor the list opens.
    static int Pick(QWidget *Owner, db::Session *Session, const QString &Schema, int Id, bool NoInnCheck);
    // Shows the legal entity Id read-only, without showing the list; nothing for an Id
    // that is no legal entity (0 for none).
    static void View(db::Session *Session, const QString &Schema, int Id);

    QAction *actLegalEntityReadOnly = nullptr;
    void ReadOnlyExecute();
    void SetNoInnCheck(bool Value) { m_noInnCheck = Value; }

protected:
    bool RunEditor(bool Add, int &Id) override;
    TDeleteSteps DeleteSteps() override;

private:
    bool runEditor(int Mode, int &Id, const QString &Caption);
    void UpdateViewAction();

    bool m_noInnCheck = false;
};
