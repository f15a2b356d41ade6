#pragma once

// The developers' phrase collection (Ctrl+Shift+F12 on any form): the Russian texts a
// form shows go into the translators' tables of a schema of their own, so that a
// translator can see each form's phrases. Only where the workstation's setting names
// that schema (Settings.ini, [COM_SETTINGS] PhraseSchema); elsewhere the command does
// nothing.

#include <QtCore/QString>
#include <QtCore/QStringList>

class QWidget;
class TComBaseForm;

namespace db {
class Session;
}

// The trimmed texts with Cyrillic letters the form shows: its caption, the caption,
// hint and text of each control (report settings and date scrollers aside), the lines
// of lists, combo boxes and memos, the column titles of grids, and Extra; sorted, each once.
QStringList CollectFormPhrases(QWidget *form, const QStringList &extra);

// Writes the phrases of the form FormClass of module ModuleFile (its ".so" or ".dll"
// named ".dpr") into Schema: the rows of "dpr" and "dfm" (added when missing), one
// LANG_PACK.SAVE_RUSSIAN_PHRASE per phrase, and "is_translit" 1 once done. Commits.
// Returns the form's id_dfm. Database errors pass to the caller.
int SaveFormPhrases(db::Session &session, const QString &schema, const QString &moduleFile, const QString &formClass,
                    const QStringList &phrases);

// The file of the module this code is linked into (the program or a service module).
QString CurrentModuleFile();

// [COM_SETTINGS] PhraseSchema of Settings.ini: the schema of the developers' phrase
// collection on a translator's workstation; empty elsewhere.
QString GetPhraseSchema();

// The form's command (acTraceOptsExist): collects and saves the form's phrases when
// the setting names a schema and the operator works in Russian.
void CollectPhrasesOfForm(TComBaseForm *form);
