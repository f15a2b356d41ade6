#pragma once

// The host's small shared routines: message boxes, the choice between built-in Russian
// and English texts, translation through the language data module, the help text of
// the command line and the product title.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <functional>

class QWidget;

using TTranslator = std::function<void(QString &)>;

int MsgBox(const QString &Text, const QString &Caption, quint32 Flags);
int MsgBoxDef(const QString &Text, quint32 Flags);
// Russian when [START] LangID is 25, else English; the file is read at every call.
QString RuEn(const QString &Russian, const QString &English);

bool IsTranslationReady();
QString TranslateHostText(const QString &Text);
QString TranslateMarkedText(const QString &Text);
void TranslateMarked(QString &Text);
void TranslateInPlace(QString &Text);
QString TranslateByKey(const QString &Key, bool LowerFirst, const QString &Default);

QString FmtParamNotExtracted(const QString &Parameter, const QString &Name);
QString FmtParamNotCorrect(const QString &Name, const QString &Value);
QString GetHelpText();
// A server address as the operator sees it: an address in URL form without the login
// and password it may carry for the server's owner.
QString ServerShown(const QString &Server);
QString GetDefaultTitle();
void TranslateHostTexts();

// The shared forms library "GridDialogs", loaded from the program folder once at start
// and kept until the end. A missing file gives one message box and the host goes on;
// any other failure is logged.
void GridDialogsLoad();
void GridDialogsUnload();
bool IsGridDialogsLoaded();
// The procedure's address: False when the library is not loaded, or with a message box
// naming the procedure when the library lacks it.
bool GetGridDialogsProc(void *&Proc, const char *Name);

// The shared forms library's input query "zavInputQuery"; without it the class
// library's input query through the dialog service, whose confirmed text is cut to
// MaxLen characters when MaxLen is above 0.
bool InputQueryEx(const QString &Caption, const QString &Prompt, const QString &OkCaption,
                  const QString &CancelCaption, QString &Value, int MaxLen);

// Set by the data module: its last login succeeded.
void SetHostLoggedIn(bool LoggedIn);
bool HostLoggedIn();

// The host's shared texts, translated once after the first successful login.
namespace HostTexts {
extern QString IncorrectService;      // "Некорректный сервис"
extern QString LibraryLoadFailed;     // "Загрузка библиотеки \"%s\" не успешна"
extern QString FunctionNotExists;     // "Функция \"%s\" не существует"
extern QString ServiceListLoading;    // "Загрузка списка сервисов"
extern QString MenuConfigChanged;     // "Конфигурация меню была изменена"
extern QString AllLibraries;          // "Список всех библиотек"
extern QString CurrentServices;       // "Список сервисов текущей конфигурации"
extern QString ToTop;                 // "К верхнему краю"
extern QString HideMinimized;         // "Скрывать свернутое"
} // namespace HostTexts
