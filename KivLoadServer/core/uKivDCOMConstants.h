#pragma once

#include <QtCore/QString>

// Registry keys of the load server's options (below HKEY_LOCAL_MACHINE) and the names of
// its working folders, which all lie in the folder of the server executable.
namespace KivDCOM {

inline const QString RegKeyBase = QStringLiteral("SOFTWARE\\KIV\\DCOM");
inline const QString RegKeyDBServer = RegKeyBase + QStringLiteral("\\DBServer");
inline const QString RegKeyLog = RegKeyBase + QStringLiteral("\\Log");

inline const QString FolderTaskList = QStringLiteral("TaskList");
inline const QString FolderTaskData = QStringLiteral("TaskData");
inline const QString FolderFilesData = QStringLiteral("FilesData");
inline const QString FolderLog = QStringLiteral("Log");
inline const QString FolderZipLog = QStringLiteral("ZipLog");

inline const QString ServerVersion = QStringLiteral("%1.%2").arg(3).arg(2);

} // namespace KivDCOM
