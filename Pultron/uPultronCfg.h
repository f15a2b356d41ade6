#pragma once

// The host's settings file "Pultron.ini" beside the executable and the open language
// file of "Res". Every read and write goes straight to the file.

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace rtl {
class IniFile;
}

enum TLangSection { WRD_WORDS = 0, WRD_HELP = 1, WRD_MESSAGE = 2 };

extern const QString DefaultScheme; // "DORVALEX5"

rtl::IniFile &PultronIni();
// Opens the settings file again (the program folder changed; tests).
void ResetPultronCfg();

int GetLangId(int Default = 25);
QString GetServer();
void SetServer(const QString &Value);
QString GetUser();
void SetUser(const QString &Value);
int GetHome();
void SetHome(int Value);
bool IsUseOCI7();
bool IsEncode();
bool IsStoreInReg();

QString GetActiveScheme();
void SetActiveScheme(const QString &Scheme);
void AddScheme(const QString &Scheme, bool Active);
void GetSchemes(QStringList *SchemesList);
void DeleteScheme(const QString &Scheme);

bool IsHideMinimized();
void SetHideMinimized(bool Value);
bool IsMiniTB();
void SetMiniTB(bool Value);
bool IsCreateSeps();
void SetCreateSeps(bool Value);
bool IsFormTop();
void SetFormTop(bool Value);
bool IsViewLogo();
void SetViewLogo(bool Value);

QString GetAppTitle();
QString GetLangText(const QString &Key, const QString &Default, int Section);

// Chooses the language and opens its file; returns the chosen id text (Warnings go
// through the dialog service).
QString SelectLanguage(const QString &PrevIdText, const QString &NewIdText, QString &LangName);
// The language the host runs in: the one SelectLanguage chose, else [START] LangID.
int SelectedLangId(int Default);
bool IsLanguageFileOpen();
QString LanguageFileName();
// Whether the host has its texts in language LangId: Russian, its own, always; another
// language when Res/Langs.ini names its file and the file is there.
bool HasLanguageTexts(int LangId);
// Writes the language the user works in to [START] LangID; 0 or less, or a language
// without its texts, deletes the key, so that the next start is in Russian.
void WriteLangId(int LangId);
