#pragma once

// A small configuration for the load server's tests: one application version, two
// terminals, one configuration with a module of plain parameters and two software files.

#include "session.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace lsfixture {

constexpr int Terminal = 1001;
constexpr int BigEndianTerminal = 1002;
constexpr int Config = 100;
constexpr int AppVer = 10;
constexpr int Build = 70;
constexpr int LoadedFile = 801;
constexpr int NotLoadedFile = 802;
constexpr int EmptyFile = 803;
inline const QString AppName = QStringLiteral("KivPay");

inline QByteArray fileBody(int fileId)
{
    QByteArray body;
    for (int i = 0; i < 3000; ++i)
        body.append(char((i * 7 + fileId) & 0xFF));
    return body;
}

inline void exec(db::Session &s, const QString &sql, const QVariantMap &params = {})
{
    s.execute(sql, params);
}

// Fills the tables; loadMode is the configuration's load mode.
inline void fill(db::Session &s, int loadMode)
{
    exec(s, QStringLiteral("INSERT INTO &schema.LS_TERMINAL (TERMINALID, TPID, TPIDENT, TTID, TTIDENT) "
                           "VALUES (1001, 2, 'PLAT2', 7, 'MODEL7')"));
    exec(s, QStringLiteral("INSERT INTO &schema.LS_TERMINAL (TERMINALID, TPID, TPIDENT, TTID, TTIDENT) "
                           "VALUES (1002, 4, 'PLAT4', 8, 'MODEL8')"));
    exec(s, QStringLiteral("INSERT INTO &schema.LS_APPVERSION (APPVERID, APPID, APPNAME, APPVER, CONVARRAYID) "
                           "VALUES (10, 5, 'KivPay', '1.0', 900)"));
    exec(s, QStringLiteral("INSERT INTO &schema.LS_SETTING (NAME, VALUE) VALUES ('KALVORO_APPID', '99')"));
    exec(s, QStringLiteral("INSERT INTO &schema.TERMINALCONFIG (TERMINALCONFIGID, TERMINALCONFIGNAME, TEMPLATECONFIGID, "
                           "APPVERID, BUILDID, BUILDCONF, LOADMODE) VALUES (100, 'Conf', 50, 10, 70, 7001, :MODE)"),
         {{QStringLiteral("MODE"), loadMode}});
    exec(s, QStringLiteral("INSERT INTO &schema.TERMINALGROUP (TERMINALCONFIGID, TERMINALID) VALUES (100, 1001)"));
    exec(s, QStringLiteral("INSERT INTO &schema.TERMINALGROUP (TERMINALCONFIGID, TERMINALID) VALUES (100, 1002)"));
    exec(s, QStringLiteral("INSERT INTO &schema.CONFIGMODULE (TERMINALCONFIGID, MODULEID, MODULEID_CONFIG) "
                           "VALUES (100, 1, 11)"));
    exec(s, QStringLiteral("INSERT INTO &schema.CONFIGPARAM (TERMINALCONFIGID, MODULEID, PARAMID, PARAMID_CONFIG, "
                           "TYPIFICATIONCLASS, BASETYPE, LENGTHVALUE, PARAMVALUE) VALUES (100, 1, 501, 5001, 'PARAM', "
                           "'UINT32', NULL, '42')"));
    const struct { int id; const char *name; int seq; int loadType; bool body; } files[] = {
        {LoadedFile, "boot.bin", 1, 1, true}, {NotLoadedFile, "notes.txt", 2, 0, true}, {EmptyFile, "empty.bin", 3, 1, false}};
    for (const auto &f : files) {
        const QByteArray body = f.body ? fileBody(f.id) : QByteArray();
        exec(s, QStringLiteral("INSERT INTO &schema.LS_BUILDFILE (FILEID, BUILDID, APPVERID, FILENAME, FILESIZE, FILESEQ, "
                               "FILECRC32, LOADTYPE, BODY) VALUES (:ID, 70, 10, :NAME, :SIZE, :SEQ, 'ABCDEF01', :LT, :BODY)"),
             {{QStringLiteral("ID"), f.id},
              {QStringLiteral("NAME"), QString::fromLatin1(f.name)},
              {QStringLiteral("SIZE"), body.size()},
              {QStringLiteral("SEQ"), f.seq},
              {QStringLiteral("LT"), f.loadType},
              {QStringLiteral("BODY"), f.body ? QVariant(body) : QVariant(QMetaType(QMetaType::QByteArray))}});
        exec(s, QStringLiteral("INSERT INTO &schema.CONFIGFILE (TERMINALCONFIGID, FILEID) VALUES (100, :ID)"),
             {{QStringLiteral("ID"), f.id}});
    }
    s.commit();
}

} // namespace lsfixture
