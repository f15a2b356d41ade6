#pragma once

// Where writeLog (uComFunctions) puts "Kiverror.log" when the program folder cannot take
// it: a folder of the user's own data. writeLog never throws; when neither folder can be
// written, the line goes to the standard error.

#include <QtCore/QString>

QString errorLogFallbackFolder();
