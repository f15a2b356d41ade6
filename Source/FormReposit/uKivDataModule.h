#pragma once

// Helpers the service modules share outside their own forms: the module-wide data
// module with the stored procedures that several services call, one value read by SQL,
// and the small dialog and control-style routines of the edit forms.

#include "uZavBaseDM.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

class QAbstractButton;
class QWidget;
class TOraStoredProc;

namespace db {
class Session;
}

// The file and terminal-type routines. Every call moves its stored procedure to the
// caller's schema and session first, so one instance serves every form of the module.
// Database errors reach the caller unchanged.
class TdmKivDataModule : public TZavBaseDM
{
    Q_OBJECT
public:
    explicit TdmKivDataModule(QObject *AOwner = nullptr);
    ~TdmKivDataModule() override;

    // True exactly when pck_Config.f_RubberArray answers 1.
    bool IsRubberArray(db::Session *Session, const QString &Schema, int ParamId, int VersionId);
    // pck_ExportXML.f_GetFileData: the size it reports; when above 0 the returned data is
    // written to FileName (a file that cannot be written throws), otherwise no file is
    // touched.
    int GetFileData(db::Session *Session, const QString &Schema, int FileId, const QString &FileName);
    // pck_Terminal.f_DefineTT: the terminal type of a platform and a model.
    int DefineTT(db::Session *Session, const QString &Schema, int Platform, int Model);

    TOraStoredProc *ospRubberArray = nullptr;
    TOraStoredProc *ospGetFileData = nullptr;
    TOraStoredProc *ospDefineTT = nullptr;

private:
    TOraStoredProc *addProc(const QString &name, const QString &routine);
    void bindProc(TOraStoredProc *proc, db::Session *session, const QString &schema, const char *where);

    QHash<const TOraStoredProc *, QString> m_routines;
};

// The module's data module: made on first use, freed when the module unloads.
TdmKivDataModule *dmKivDataModule();

// Runs SQL on Session with Params bound by position (integers, Booleans, characters,
// floating-point numbers and texts; other values leave their parameter unbound) and
// Macros set by position, and returns the first field of the first row. Without a row,
// or when that value is null, the default of the variant type code ResultType: 0 for
// numbers, "" for texts (8, 72, 256), false for Boolean (11), 0 otherwise. Database
// errors reach the caller.
QVariant GetValueBySQL(db::Session *session, const QString &sql, const QVariantList &params,
                       const QStringList &macros, int resultType);

// The close glyph of the resource module (when loaded) and the translated "Закрыть".
void SetCloseButton(QAbstractButton *button);
// Entry controls look and act read-only in the read-only colour; others are left alone.
void SetReadOnlyStyle(QWidget *control);
// A box with an OK button over Parent with the translated text and caption.
void ShowNotAllowed(QWidget *parent, const QString &text, const QString &caption);
// A box over Parent with the translated text and caption and the caller's button and
// icon flags (win::MessageBoxFlag); returns the button pressed (win::DialogAnswer number).
int AskDeleteRecord(QWidget *parent, const QString &text, const QString &caption, quint32 flags);
