#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// The applet's own texts in its four interface languages. The interface language is
// the registry value ILang, which the server never reads.
struct TAppletTexts
{
    QString pgboxConfig;
    QString laShema;
    QString pgboxLog;
    QString laEntryParams;
    QString laInternalParams;
    QString laOptionParams;
    QString laExitParams;
    QString laArc;
    QString Label1;
    QString Caption;
    QString Label2;
    QString Label3;
    QString laServerName;
    QString laCallMethod;
    QStringList Languages; // items of both language lists, in list order
    QString btnOK;
    QString btnExportRegKey;
    QString btnCancel;
    QStringList Periods;   // items of the period list
    QString ExportRefused;
    // The server's own settings file: where agents reach it.
    QString pgboxServer;
    QString laAddress;
    QString laPort;
    QString laTlsCertificate;
    QString laTlsKey;
    // The file dialog of the settings' export: its title and its filter.
    QString ExportTitle;
    QString ExportFilter;

    // The table of a language id (9, 10, 12, 25); any other id gives the Russian one.
    static const TAppletTexts &ofLanguage(int langId);
};

// The language lists hold English, French, Russian, Spanish in this order.
namespace AppletLanguages {
// The list index of a language id; -1 for an id that has no item.
int indexOf(int langId);
// The language id of a list index; English for an index outside the list.
int idAt(int index);
} // namespace AppletLanguages
