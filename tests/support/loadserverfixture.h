#pragma once

// A small configuration for the load server's tests (the task object, the export, the
// agent, the cache routines and the benchmark): one application version, two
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

// Fills the tables: the parameter model's rows the configuration stands on (an
// application with its version, module and build, the terminals' models), then the
// configuration. loadMode is the configuration's load mode. The files' ids are their
// bodies' ids, which is what agents are given.
inline void fillModel(db::Session &s)
{
    exec(s, QStringLiteral("INSERT INTO &schema.TERMINALPLATFORM (TERMINALPLATFORMID, TERMINALPLATFORMNAME) VALUES (2, 'PLAT2')"));
    exec(s, QStringLiteral("INSERT INTO &schema.TERMINALPLATFORM (TERMINALPLATFORMID, TERMINALPLATFORMNAME) VALUES (4, 'PLAT4')"));
    exec(s, QStringLiteral("INSERT INTO &schema.TERMINALTYPE (TERMINALTYPEID, TERMINALTYPENAME, TERMINALPLATFORMID, TTID) "
                           "VALUES (71, 'MODEL7', 2, 7)"));
    exec(s, QStringLiteral("INSERT INTO &schema.TERMINALTYPE (TERMINALTYPEID, TERMINALTYPENAME, TERMINALPLATFORMID, TTID) "
                           "VALUES (81, 'MODEL8', 4, 8)"));
    exec(s, QStringLiteral("INSERT INTO &schema.LS_TERMINAL (TERMINALID, TPID, TPIDENT, TTID, TTIDENT, TERMINALTYPEID) "
                           "VALUES (1001, 2, 'PLAT2', 7, 'MODEL7', 71)"));
    exec(s, QStringLiteral("INSERT INTO &schema.LS_TERMINAL (TERMINALID, TPID, TPIDENT, TTID, TTIDENT, TERMINALTYPEID) "
                           "VALUES (1002, 4, 'PLAT4', 8, 'MODEL8', 81)"));
    exec(s, QStringLiteral("INSERT INTO &schema.APPLICATION (APPID, APPNAME, APPTYPEID) VALUES (5, 'KivPay', 1)"));
    exec(s, QStringLiteral("INSERT INTO &schema.APPLICATION (APPID, APPNAME, APPTYPEID) VALUES (99, 'Kalvoro', 2)"));
    exec(s, QStringLiteral("INSERT INTO &schema.APPLICATIONVERSION (APPLICATIONVERSIONID, APPID, APPVERSION, VERSIONLETTER, "
                           "CONVARRAYID) VALUES (10, 5, '1.0', '', 900)"));
    exec(s, QStringLiteral("INSERT INTO &schema.MODULE (MODULEID, APPID, MODULECONFIGID) VALUES (1, 5, 11)"));
    exec(s, QStringLiteral("INSERT INTO &schema.APPBUILD (APPBUILDID, APPID, BUILDCONFIGID, APPBUILDNAME) "
                           "VALUES (70, 5, 7001, 'KivPay 1.0')"));
}

inline void fill(db::Session &s, int loadMode)
{
    fillModel(s);
    exec(s, QStringLiteral("INSERT INTO &schema.TERMINALCONFIG (TERMINALCONFIGID, TERMINALCONFIGNAME, TEMPLATECONFIGID, "
                           "APPLICATIONVERSIONID, APPBUILDID, LOADMODE) VALUES (100, 'Conf', 50, 10, 70, :MODE)"),
         {{QStringLiteral("MODE"), loadMode}});
    exec(s, QStringLiteral("INSERT INTO &schema.TERMINALGROUP (TERMINALCONFIGID, TERMINALID) VALUES (100, 1001)"));
    exec(s, QStringLiteral("INSERT INTO &schema.TERMINALGROUP (TERMINALCONFIGID, TERMINALID) VALUES (100, 1002)"));
    exec(s, QStringLiteral("INSERT INTO &schema.CONFIGMODULE (TERMINALCONFIGID, MODULEID) VALUES (100, 1)"));
    exec(s, QStringLiteral("INSERT INTO &schema.CONFIGPARAM (TERMINALCONFIGID, MODULEID, PARAMID, PARAMID_CONFIG, "
                           "TYPIFICATIONCLASS, BASETYPE, LENGTHVALUE, PARAMVALUE) VALUES (100, 1, 501, 5001, 'PARAM', "
                           "'UINT32', NULL, '42')"));
    const struct { int id; const char *name; int seq; int loadType; bool body; } files[] = {
        {LoadedFile, "boot.bin", 1, 1, true}, {NotLoadedFile, "notes.txt", 2, 0, true}, {EmptyFile, "empty.bin", 3, 1, false}};
    for (const auto &f : files) {
        const QByteArray body = f.body ? fileBody(f.id) : QByteArray();
        const QVariantMap values{{QStringLiteral("ID"), f.id},
                                 {QStringLiteral("NAME"), QString::fromLatin1(f.name)},
                                 {QStringLiteral("SIZE"), body.size()},
                                 {QStringLiteral("SEQ"), QString::number(f.seq)},
                                 {QStringLiteral("LT"), f.loadType},
                                 {QStringLiteral("BODY"), f.body ? QVariant(body) : QVariant(QMetaType(QMetaType::QByteArray))}};
        exec(s, QStringLiteral("INSERT INTO &schema.FILEBODY (BODYID, BODYSIZE, CRC32, BODY) VALUES (:ID, :SIZE, 'ABCDEF01', :BODY)"),
             values);
        exec(s, QStringLiteral("INSERT INTO &schema.BUILDFILE (FILEID, APPID, CONFIGID) VALUES (:ID, 5, :SEQ)"), values);
        exec(s, QStringLiteral("INSERT INTO &schema.BUILDFILE_VER (FILEID, APPBUILDID, APPLICATIONVERSIONID, FILENAME, FILESEQ, "
                               "LOADTYPE, BODYID) VALUES (:ID, 70, 10, :NAME, :SEQ, :LT, :ID)"),
             values);
        exec(s, QStringLiteral("INSERT INTO &schema.CONFIGFILE (TERMINALCONFIGID, FILEID) VALUES (100, :ID)"),
             {{QStringLiteral("ID"), f.id}});
    }
    s.commit();
}

} // namespace lsfixture
