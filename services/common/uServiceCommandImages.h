#pragma once

// The pictures of the service windows' commands. Every list shows a command of one kind
// with one picture, so that an operator who knows one service's bar knows them all.

#include <QtCore/QList>
#include <QtGui/QIcon>

#include <initializer_list>
#include <utility>

class QAction;
class QToolBar;

enum class TServiceCommand {
    Add,
    Edit,
    Delete,
    View,         // opens the record read-only
    Info,         // shows or hides the additional information
    LoadParamFile,
    LoadSoftware,
    Releases,     // a version's software releases, or the contents of one
    Legend,
    Copy,
    Body,         // the parameters a template or configuration holds
    TerminalList,
    Find,
    Export,       // writes files for a terminal
    Cache,
    ChangeTemplate,
    ChangeVersion,
    FileOperations,
};

QIcon ServiceCommandImage(TServiceCommand Command);

// Each action takes its command's picture.
void SetServiceCommandImages(std::initializer_list<std::pair<QAction *, TServiceCommand>> Commands);

// The bar's buttons show pictures only; each command's caption becomes its button's hint.
void ShowBarPictures(QToolBar *Bar);

// Puts Commands into a drop-down of Lead's button on Bar: pressing the button runs Lead,
// its arrow offers the others. Lead must be on Bar already.
void AddBarDropDown(QToolBar *Bar, QAction *Lead, const QList<QAction *> &Commands);

// A yes-or-no mark drawn in a list: a right granted, a point active, a file available.
QIcon ServiceStateImage(bool On);
